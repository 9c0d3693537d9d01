// The simulator's radio words as its FSUIPC offsets hold them: COM and NAV
// frequencies as four BCD digits of 10 kHz above 100 MHz, an ADF frequency
// as a BCD main word (hundreds to units of kHz) and an extension word (the
// thousands digit in its high byte, the tenths in its low byte), the
// transponder code as four octal digits in BCD.
#pragma once

#include <cmath>
#include <cstdint>

namespace zu::simhost::radio {

inline constexpr uint32_t kCom1 = 0x034E;
inline constexpr uint32_t kCom2 = 0x3118;
inline constexpr uint32_t kNav1 = 0x0350;
inline constexpr uint32_t kNav2 = 0x0352;
inline constexpr uint32_t kAdf1 = 0x034C;
inline constexpr uint32_t kAdf1Extension = 0x0356;
inline constexpr uint32_t kAdf2 = 0x02D4;
inline constexpr uint32_t kAdf2Extension = 0x02D6;
inline constexpr uint32_t kTransponder = 0x0354;
inline constexpr uint32_t kObs1 = 0x0C4E;
inline constexpr uint32_t kObs2 = 0x0C5E;

inline int BcdValue(uint16_t bcd) {
    return ((bcd >> 12) & 0xF) * 1000 + ((bcd >> 8) & 0xF) * 100 + ((bcd >> 4) & 0xF) * 10 +
           (bcd & 0xF);
}

// Four decimal digits (0..9999) as BCD.
inline uint16_t Bcd(int value) {
    return static_cast<uint16_t>((value / 1000 % 10) << 12 | (value / 100 % 10) << 8 |
                                 (value / 10 % 10) << 4 | value % 10);
}

inline double MhzOf(uint16_t bcd) {
    return 100.0 + BcdValue(bcd) / 100.0;
}

inline uint16_t MhzWord(double mhz) {
    return Bcd(static_cast<int>(std::lround(mhz * 100.0)) - 10000);
}

inline double KhzOf(uint16_t main, uint16_t ext) {
    return BcdValue(main) + ((ext >> 8) & 0xFF) * 1000.0 + (ext & 0xFF) * 0.1;
}

// The main and extension words of a frequency in kHz (below 10000).
inline void KhzWords(double khz, uint16_t* main, uint16_t* ext) {
    const auto tenths = static_cast<int>(std::lround(khz * 10.0));
    *main = Bcd(tenths / 10 % 1000);
    *ext = static_cast<uint16_t>((tenths / 10000) << 8 | tenths % 10);
}

}  // namespace zu::simhost::radio
