#include "core/settings_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/fsuipc_client.h"
#include "zu/platform/ini_file.h"
#include "zu/platform/load_problems.h"
#include "zu/platform/paths.h"

namespace zu {

char SettingsIniPath[300] = {};

uint8_t EPIC = 0;
int32_t EPIC_OUTPUT_SLOWDOWN = 0;
EpicTextSlot EpicTextSlots[kEpicTextSlots] = {
    {{}, EpicTextSlots[0].text},  {{}, EpicTextSlots[1].text},  {{}, EpicTextSlots[2].text},
    {{}, EpicTextSlots[3].text},  {{}, EpicTextSlots[4].text},  {{}, EpicTextSlots[5].text},
    {{}, EpicTextSlots[6].text},  {{}, EpicTextSlots[7].text},  {{}, EpicTextSlots[8].text},
    {{}, EpicTextSlots[9].text},  {{}, EpicTextSlots[10].text}, {{}, EpicTextSlots[11].text},
    {{}, EpicTextSlots[12].text}, {{}, EpicTextSlots[13].text}, {{}, EpicTextSlots[14].text},
    {{}, EpicTextSlots[15].text}, {{}, EpicTextSlots[16].text}, {{}, EpicTextSlots[17].text},
    {{}, EpicTextSlots[18].text}, {{}, EpicTextSlots[19].text}, {{}, EpicTextSlots[20].text},
    {{}, EpicTextSlots[21].text}, {{}, EpicTextSlots[22].text}, {{}, EpicTextSlots[23].text},
    {{}, EpicTextSlots[24].text}, {{}, EpicTextSlots[25].text}, {{}, EpicTextSlots[26].text},
    {{}, EpicTextSlots[27].text},
};
uint8_t SOUND_VOLUME = 255;
uint8_t MUSIC_VOLUME = 255;
uint8_t ENTERTAINMENT = 0;
int32_t SOUND_SPLIT_PLS = 0;
uint8_t VSI_HALF_SLOW = 0;
uint8_t HSI_HALF_SLOW = 0;
uint8_t FSUIPC_CALIBR_DISABLE = 1;
uint8_t SURROUND_SOUND = 0;
int32_t BRAKES_FAILURE_ENABLED = 1;
uint16_t AP_TCS_JOYSTICK_NUMBER = 0;
uint16_t AP_TCS_BUTTON_NUMBER = 0;
uint16_t AP_DISC_JOYSTICK_NUMBER = 0;
uint16_t AP_DISC_BUTTON_NUMBER = 0;
int32_t NETWORK_SERVER = 1;
uint16_t SPLIT_PLS_SYNC_FACTOR = 0;

float ThrottlesGndTable[16] = {-4096, 0,    128,  2000, 14157, 14157, 14157, 14157,
                               128,   3000, 3010, 3020, 24000, 24000, 24000, 24000};
float ThrottlesAirTable[16] = {-4096, 0,    128,  2000, 14157, 14157, 14157, 14157,
                               128,   3000, 3010, 3020, 24000, 24000, 24000, 24000};

double Throttles_delta = 12.0;

uint8_t DINPUT_USE = 0;
uint8_t DINPUT_elevator_device_num = 0;
uint8_t DINPUT_elevator_axis_num = 0;
int32_t DINPUT_elevator_axis_deadzone = 0;
double DINPUT_elevator_axis_dump = 0.0;
uint8_t DINPUT_ailerons_device_num = 0;
uint8_t DINPUT_ailerons_axis_num = 0;
int32_t DINPUT_ailerons_axis_deadzone = 0;
double DINPUT_ailerons_axis_dump = 0.0;
uint8_t DINPUT_rudder_device_num = 0;
uint8_t DINPUT_rudder_axis_num = 0;
int32_t DINPUT_rudder_axis_deadzone = 0;
double DINPUT_rudder_axis_dump = 0.0;

double HUD_RWY_EDGE_LINES_ZOOMx100 = 1.0;
double HUD_RWY_EDGE_LAT_ANGLEx100 = 46.0;
double HUD_RWY_EDGE_VERT_ANGLEx100 = 42.5;
double HUD_RWY_EDGE_CENTER_X = 576.0;
double HUD_RWY_EDGE_CENTER_Y = 277.0;
double HUD_RWY_CAMERA_X_SHIFT = 0.001;

namespace {

constexpr const char* kMain = "Dirarov";
constexpr const char* kDinput = "DINPUT";
constexpr const char* kHgs = "HGS";
constexpr const char* kThrottlePrefix = "FS_TO_INTERNAL_";

uint32_t ReadInt(const char* section, const char* key, int32_t def) {
    return platform::GetPrivateProfileInt(section, key, def, SettingsIniPath);
}

// A scaled integer setting. The profile integer comes back as the 32-bit
// pattern of the number written; it is taken as signed so that a negative
// entry stays negative.
double ReadScaled(const char* section, const char* key, int32_t def, double k) {
    return static_cast<double>(static_cast<int32_t>(ReadInt(section, key, def))) * k;
}

// The power-lever positions a throttle table maps onto: full reverse to
// maximum.
constexpr float kLeverPositionLowest = 128.0f;
constexpr float kLeverPositionHighest = 24000.0f;
// The lever step of the key events: at most the host axis' whole travel.
constexpr double kThrottlesDeltaHighest = 16383.0;
constexpr int32_t kThrottlesDeltaDefault = 12;

// The key of entry `j` of a throttle table (0..7 inputs, 8..15 outputs).
void ThrottleKey(const char* prefix, int j, char* key, size_t size) {
    std::snprintf(key, size, "%s_%s_%d", prefix, j < 8 ? "IN" : "OUT", j % 8);
}

void RecordSettingsProblem(const char* what) {
    platform::RecordLoadProblem(platform::ToHostPath(SettingsIniPath), what);
}

// `Throttles_delta`, the lever step, within 0..16383; outside it the
// default is kept and the key is named.
double ReadThrottlesDelta() {
    const double delta = ReadScaled("Throttles", "Throttles_delta", kThrottlesDeltaDefault, 1.0);
    if (delta >= 0.0 && delta <= kThrottlesDeltaHighest) return delta;
    char value[255];
    platform::GetPrivateProfileString("Throttles", "Throttles_delta", "", value, sizeof value,
                                      SettingsIniPath);
    char what[400];
    std::snprintf(what, sizeof what,
                  "[Throttles] Throttles_delta=%s: outside 0..16383; the default %d is kept", value,
                  kThrottlesDeltaDefault);
    RecordSettingsProblem(what);
    return kThrottlesDeltaDefault;
}

void Write(const char* key, const char* value) {
    platform::WritePrivateProfileString(kMain, key, value, SettingsIniPath);
}

void ReadCurrentFile() {
    EPIC = static_cast<uint8_t>(ReadInt(kMain, "EPIC", 0));
    EPIC_OUTPUT_SLOWDOWN = static_cast<int32_t>(ReadInt(kMain, "EPIC_OUTPUT_SLOWDOWN", 0));
    ReadThrottleTable("ThrottlesGnd", kThrottlePrefix, ThrottlesGndTable);
    ReadThrottleTable("ThrottlesAir", kThrottlePrefix, ThrottlesAirTable);
    Throttles_delta = ReadThrottlesDelta();
    SOUND_VOLUME = static_cast<uint8_t>(ReadInt(kMain, "SOUND_VOLUME", 235));
    MUSIC_VOLUME = static_cast<uint8_t>(ReadInt(kMain, "MUSIC VOLUME", 235));
    ENTERTAINMENT = static_cast<uint8_t>(ReadInt(kMain, "ENTERTAINMENT", 0));
    SOUND_SPLIT_PLS = static_cast<int32_t>(ReadInt(kMain, "SOUND_SPLIT_PLS", 0));
    VSI_HALF_SLOW = static_cast<uint8_t>(ReadInt(kMain, "VSI_HALF_SLOW", 0));
    HSI_HALF_SLOW = static_cast<uint8_t>(ReadInt(kMain, "HSI_HALF_SLOW", 0));
    FSUIPC_CALIBR_DISABLE = static_cast<uint8_t>(ReadInt(kMain, "FSUIPC_CALIBR_DISABLE", 1));
    SURROUND_SOUND = static_cast<uint8_t>(ReadInt(kMain, "SURROUND_SOUND", 1));
    BRAKES_FAILURE_ENABLED = static_cast<int32_t>(ReadInt(kMain, "BRAKES_FAILURE_ENABLED", 1));
    AP_TCS_JOYSTICK_NUMBER = static_cast<uint16_t>(ReadInt(kMain, "AP_TCS_JOYSTICK_NUMBER", 0));
    AP_TCS_BUTTON_NUMBER = static_cast<uint16_t>(ReadInt(kMain, "AP_TCS_BUTTON_NUMBER", 0));
    AP_DISC_JOYSTICK_NUMBER = static_cast<uint16_t>(ReadInt(kMain, "AP_DISC_JOYSTICK_NUMBER", 0));
    AP_DISC_BUTTON_NUMBER = static_cast<uint16_t>(ReadInt(kMain, "AP_DISC_BUTTON_NUMBER", 0));
    DINPUT_USE = static_cast<uint8_t>(ReadInt(kDinput, "USE", 0));
    DINPUT_elevator_device_num = static_cast<uint8_t>(ReadInt(kDinput, "elevator_device_num", 0));
    DINPUT_elevator_axis_num = static_cast<uint8_t>(ReadInt(kDinput, "elevator_axis_num", 0));
    DINPUT_elevator_axis_deadzone =
        static_cast<int32_t>(ReadInt(kDinput, "elevator_axis_deadzone ", 0));
    DINPUT_elevator_axis_dump = ReadScaled(kDinput, "elevator_axis_dump ", 0, 0.1);
    DINPUT_ailerons_device_num = static_cast<uint8_t>(ReadInt(kDinput, "ailerons_device_num", 0));
    DINPUT_ailerons_axis_num = static_cast<uint8_t>(ReadInt(kDinput, "ailerons_axis_num", 0));
    DINPUT_ailerons_axis_deadzone =
        static_cast<int32_t>(ReadInt(kDinput, "ailerons_axis_deadzone ", 0));
    DINPUT_ailerons_axis_dump = ReadScaled(kDinput, "ailerons_axis_dump", 0, 0.1);
    DINPUT_rudder_device_num = static_cast<uint8_t>(ReadInt(kDinput, "rudder_device_num", 0));
    DINPUT_rudder_axis_num = static_cast<uint8_t>(ReadInt(kDinput, "rudder_axis_num", 0));
    DINPUT_rudder_axis_deadzone =
        static_cast<int32_t>(ReadInt(kDinput, "rudder_axis_deadzone ", 0));
    DINPUT_rudder_axis_dump = ReadScaled(kDinput, "rudder_axis_dump", 0, 0.1);
    NETWORK_SERVER = static_cast<int32_t>(ReadInt(kMain, "NETWORK_SERVER", 0));
    SPLIT_PLS_SYNC_FACTOR = static_cast<uint16_t>(ReadInt(kMain, "SPLIT_PLS_SYNC_FACTOR", 0));
    HUD_RWY_EDGE_LINES_ZOOMx100 = ReadScaled(kHgs, "HUD_RWY_EDGE_LINES_ZOOMx100", 100, 0.01);
    HUD_RWY_EDGE_LAT_ANGLEx100 = ReadScaled(kHgs, "HUD_RWY_EDGE_LAT_ANGLEx100", 4600, 0.01);
    HUD_RWY_EDGE_VERT_ANGLEx100 = ReadScaled(kHgs, "HUD_RWY_EDGE_VERT_ANGLEx100", 4250, 0.01);
    HUD_RWY_EDGE_CENTER_X = ReadScaled(kHgs, "HUD_RWY_EDGE_CENTER_X", 576, 1.0);
    HUD_RWY_EDGE_CENTER_Y = ReadScaled(kHgs, "HUD_RWY_EDGE_CENTER_Y", 277, 1.0);
    HUD_RWY_CAMERA_X_SHIFT = ReadScaled(kHgs, "HUD_RWY_CAMERA_X_SHIFT", 0, 0.001);
}

// The defaults pass. Each key is its own rewrite of the file, so a start
// killed half-way leaves some keys written: the stamp that makes the file
// current is written last, once every other key holds its default. It
// first takes a value that is not current, keeping its place at the head
// of the section (an old file's stamp is not current either).
void WriteDefaults() {
    Write("STAMP", "0");
    Write("EPIC", "0");
    Write("EPIC_OUTPUT_SLOWDOWN", "0");
    WriteThrottleTable("ThrottlesGnd", kThrottlePrefix, ThrottlesGndTable);
    WriteThrottleTable("ThrottlesAir", kThrottlePrefix, ThrottlesGndTable);
    char volume[16];
    std::snprintf(volume, sizeof volume, "%u", static_cast<unsigned>(SOUND_VOLUME));
    Write("SOUND_VOLUME", volume);
    Write("SOUND_SPLIT_PLS", "0");
    Write("VSI_HALF_SLOW", "0");
    Write("HSI_HALF_SLOW", "0");
    Write("FSUIPC_CALIBR_DISABLE", "1");
    Write("SURROUND_SOUND", "0");
    Write("BRAKES_FAILURE_ENABLED", "1");
    Write("AP_TCS_JOYSTICK_NUMBER", "0");
    Write("AP_TCS_BUTTON_NUMBER", "0");
    Write("AP_DISC_JOYSTICK_NUMBER", "0");
    Write("AP_DISC_BUTTON_NUMBER", "0");
    Write("NETWORK_SERVER", "1");
    Write("SPLIT_PLS_SYNC_FACTOR", "2048");
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%d", static_cast<int>(kSettingsStamp));
    Write("STAMP", stamp);
}

}  // namespace

void WriteThrottleTable(const char* section, const char* prefix, const float* table) {
    char key[64];
    char value[32];
    for (int i = 0; i < 8; ++i) {
        for (const int j : {i, 8 + i}) {
            ThrottleKey(prefix, j, key, sizeof key);
            std::snprintf(value, sizeof value, "%.8g", static_cast<double>(table[j]));
            platform::WritePrivateProfileString(section, key, value, SettingsIniPath);
        }
    }
}

namespace {

// One throttle key's text as a float32; false when it is no finite float32
// (nan, inf, or beyond the float range such as 1e39), which is named as a
// load problem of the settings file with its section, key and text.
bool ThrottleValue(const char* section, const char* key, const char* text, float* out) {
    const double d = std::strtod(text, nullptr);
    if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX)) {
        *out = static_cast<float>(d);
        return true;
    }
    char what[400];
    std::snprintf(what, sizeof what,
                  "[%s] %s=%s: not a finite number; the throttle table keeps its values", section,
                  key, text);
    RecordSettingsProblem(what);
    return false;
}

// Reads the sixteen keys in file order (IN_0, OUT_0, IN_1, ...) into `read`;
// `given` tells which keys hold a value (a missing key reads 0.0). False
// when a key holds no finite number (each such key named).
bool ReadThrottleKeys(const char* section, const char* prefix, float* read, bool* given) {
    char key[64];
    char value[255];
    bool finite = true;
    for (int i = 0; i < 8; ++i) {
        for (const int j : {i, 8 + i}) {
            ThrottleKey(prefix, j, key, sizeof key);
            platform::GetPrivateProfileString(section, key, "", value, sizeof value,
                                              SettingsIniPath);
            given[j] = value[0] != '\0';
            finite = ThrottleValue(section, key, value, &read[j]) && finite;
        }
    }
    return finite;
}

// The first entry, in file order, that the levers cannot be mapped by: an
// input or output below the one before it, or an output outside the lever's
// positions; or the last input, when the inputs span nothing (every lever
// position would map to one value). -1 when there is none; `why` tells
// which.
int ThrottleTableFault(const float* t, const char** why) {
    for (int i = 0; i < 8; ++i) {
        if (i > 0 && t[i] < t[i - 1]) {
            *why = "below the input before it";
            return i;
        }
        const float out = t[8 + i];
        if (out < kLeverPositionLowest || out > kLeverPositionHighest) {
            *why = "outside the lever's positions 128..24000";
            return 8 + i;
        }
        if (i > 0 && out < t[8 + i - 1]) {
            *why = "below the output before it";
            return 8 + i;
        }
    }
    if (t[7] == t[0]) {
        *why = "equal to the first input: the inputs span nothing";
        return 7;
    }
    return -1;
}

// Names a table that cannot map the levers once, by its first fault.
bool ThrottleTableMaps(const char* section, const char* prefix, const float* read,
                       const bool* given) {
    const char* why = nullptr;
    const int j = ThrottleTableFault(read, &why);
    if (j < 0) return true;
    char key[64];
    ThrottleKey(prefix, j, key, sizeof key);
    char value[48];
    if (given[j]) {
        std::snprintf(value, sizeof value, "=%.8g", static_cast<double>(read[j]));
    } else {
        std::snprintf(value, sizeof value, " (missing, read as 0)");
    }
    char what[400];
    std::snprintf(what, sizeof what, "[%s] %s%s: %s; the throttle table keeps its values", section,
                  key, value, why);
    RecordSettingsProblem(what);
    return false;
}

}  // namespace

// A table that holds a value that is no finite number (a lever position
// computed from it would be no number, and the engines would go to full
// reverse) keeps its values whole, and so does one that cannot map the
// levers: inputs or outputs that fall, outputs beyond the lever's positions
// (a missing output reads 0, full reverse and beyond), inputs that span
// nothing. Each is named. A file without the table's keys keeps it silently.
void ReadThrottleTable(const char* section, const char* prefix, float* table) {
    float read[16];
    bool given[16];
    if (!ReadThrottleKeys(section, prefix, read, given)) return;
    if (std::none_of(given, given + 16, [](bool g) { return g; })) return;
    if (!ThrottleTableMaps(section, prefix, read, given)) return;
    std::copy(read, read + 16, table);
}

void ReadSettingsIni() {
    std::snprintf(SettingsIniPath, sizeof SettingsIniPath, "%sini\\Kvx4f700.ini",
                  AircraftFolderPath);
    if (static_cast<int32_t>(ReadInt(kMain, "STAMP", 0)) == kSettingsStamp) {
        ReadCurrentFile();
    } else {
        WriteDefaults();
    }
    EPIC = 0;
}

}  // namespace zu
