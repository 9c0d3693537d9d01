// Fuzzes the stand-in's reader of a saved flight's own sections ([Main],
// [Position] and the aircraft's [Motion], [Engine1], [Engine2], [Controls],
// [Radios]): the input is the whole file. The reader either refuses the file
// with a message, or gives a flight whose every value lies in its range; a
// flight it takes, written again, reads back the same.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "zu/simhost/saved_flights.h"

namespace {

namespace fs = std::filesystem;
using zu::simhost::SavedFlight;

// Prints which check failed and aborts, which the fuzzer reports as a crash together with the
// input that caused it.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "saved_flight_file_fuzz: %s\n", what);
        std::abort();
    }
}

// The fuzzer's own folder, made once and removed when it ends.
struct TemporaryFolder {
    // mkdtemp fills in the XXXXXX with a unique suffix and creates the folder. A failure aborts
    // through Check.
    TemporaryFolder() {
        char name[] = "/tmp/saved_flight_fuzz.XXXXXX";
        Check(mkdtemp(name) != nullptr, "no temporary folder");
        path = name;
    }
    // Uses the error_code form of remove_all, so a failing removal at exit reports through ec
    // instead of throwing.
    ~TemporaryFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The function-local static is made on the first call and shared by every input. Its destructor
// removes it at program exit.
const fs::path& Folder() {
    static const TemporaryFolder folder;
    return folder.path;
}

bool Within(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

// Optional sections are checked only when the reader gave them. Motion, engine and control levers
// need only be finite, while position, heading, speed, flaps, gear and radios have fixed bounds.
void CheckRanges(const SavedFlight& f) {
    Check(Within(f.latitude, -90, 90) && Within(f.longitude, -180, 180), "position");
    Check(Within(f.altitude_ft, zu::simhost::kLowestAltitudeFt, zu::simhost::kHighestAltitudeFt),
          "altitude");
    Check(Within(f.heading, 0, 360) && Within(f.speed_kt, 0, zu::simhost::kHighestSpeedKt),
          "heading or speed");
    if (f.motion) {
        Check(std::isfinite(f.motion->pitch) && std::isfinite(f.motion->bank) &&
                  std::isfinite(f.motion->vertical_speed_fpm),
              "motion");
    }
    for (const auto& e : f.engines) {
        if (!e) continue;
        for (double v : {e->power_lever, e->condition_lever, e->throttle, e->prop_lever,
                         e->condition, e->nh, e->nl, e->prop_rpm, e->torque, e->itt, e->oil_temp,
                         e->oil_press, e->blade_angle_deg, e->fuel_lb}) {
            Check(std::isfinite(v), "engine");
        }
    }
    if (f.controls) {
        const auto& c = *f.controls;
        Check(Within(c.flaps, 0, 1) && Within(c.gear, 0, 1), "flaps or gear");
        for (double v : {c.flap_lever, c.flap_handle, c.elevator_trim, c.rudder_trim}) {
            Check(std::isfinite(v), "controls");
        }
    }
    if (f.radios) {
        const auto& r = *f.radios;
        Check(Within(r.com1_mhz, 108, 138) && Within(r.com2_mhz, 108, 138) &&
                  Within(r.nav1_mhz, 108, 138) && Within(r.nav2_mhz, 108, 138),
              "radio frequency");
        Check(Within(r.adf1_khz, 190, 1800) && Within(r.adf2_khz, 190, 1800), "ADF frequency");
        Check(Within(r.obs1, 0, 360) && Within(r.obs2, 0, 360), "course");
    }
}

// Compares exactly. Each section's presence is compared first, so b's engine, controls and radios
// are dereferenced only when a has them too. Each present section is compared by one sample value.
bool SameNumbers(const SavedFlight& a, const SavedFlight& b) {
    return a.latitude == b.latitude && a.longitude == b.longitude &&
           a.altitude_ft == b.altitude_ft && a.heading == b.heading && a.speed_kt == b.speed_kt &&
           a.on_ground == b.on_ground && a.motion.has_value() == b.motion.has_value() &&
           a.engines[0].has_value() == b.engines[0].has_value() &&
           a.engines[1].has_value() == b.engines[1].has_value() &&
           a.controls.has_value() == b.controls.has_value() &&
           a.radios.has_value() == b.radios.has_value() &&
           (!a.engines[0] || a.engines[0]->nh == b.engines[0]->nh) &&
           (!a.controls || a.controls->flaps == b.controls->flaps) &&
           (!a.radios || a.radios->nav1_mhz == b.radios->nav1_mhz);
}

// Writes to the same file on every call and reads it back. Either step failing aborts, since a
// flight the reader accepted must survive its own writer.
SavedFlight WrittenAndReadBack(const SavedFlight& flight) {
    const fs::path again = Folder() / "Again.FLT";
    std::string error;
    Check(zu::simhost::WriteSavedFlight(again, flight, &error), "cannot write a flight it took");
    SavedFlight read_back;
    Check(zu::simhost::ReadSavedFlight(again, &read_back, &error), "a written flight is refused");
    return read_back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = Folder() / "Fuzz.FLT";
    // The reader takes a path, so the raw input is written out byte for byte; empty input gives an
    // empty file.
    FILE* out = std::fopen(file.c_str(), "wb");
    Check(out != nullptr, "cannot write the input");
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    SavedFlight flight;
    std::string error;
    // Refusing a file is allowed, but only with a message.
    if (!zu::simhost::ReadSavedFlight(file, &flight, &error)) {
        Check(!error.empty(), "refused without a message");
        return 0;
    }
    CheckRanges(flight);

    // The position is written to fixed decimals: once written, a flight
    // reads back as itself.
    const SavedFlight once = WrittenAndReadBack(flight);
    // The first write may round: the bounds allow 1e-6 in latitude and longitude and 0.051 in
    // altitude, heading and speed.
    Check(std::fabs(once.latitude - flight.latitude) <= 1e-6 &&
              std::fabs(once.longitude - flight.longitude) <= 1e-6 &&
              std::fabs(once.altitude_ft - flight.altitude_ft) <= 0.051 &&
              std::fabs(once.heading - flight.heading) <= 0.051 &&
              std::fabs(once.speed_kt - flight.speed_kt) <= 0.051,
          "a written flight moved");
    // A second write and read must then give exactly the same numbers and the same sections.
    Check(SameNumbers(once, WrittenAndReadBack(once)), "a written flight reads back otherwise");
    return 0;
}
