// The stand-in's saved flights (see saved_flights.h).
#include "zu/simhost/saved_flights.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "text_util.h"
#include "zu/platform/files.h"
#include "zu/platform/ini_file.h"
#include "zu/platform/paths.h"

namespace zu::simhost {
namespace {

namespace fs = std::filesystem;

std::string Windows(const fs::path& file) {
    std::error_code ec;
    return platform::FromHostPath(fs::absolute(file, ec).string());
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = text::Lower(c);
    return out;
}

// A number of a section: its key, where it is kept, the range of what it
// sets and its unit as a message names it.
struct Number {
    const char* key;
    double* value;
    double lo;
    double hi;
    const char* unit;
};

// A switch of a section: "1" or "0", nothing else.
struct Flag {
    const char* key;
    bool* value;
};

struct Section {
    std::string name;
    std::vector<Number> numbers;
    std::vector<Flag> flags;
};

Section MotionSection(SavedMotion& m) {
    return {"Motion",
            {{"Pitch", &m.pitch, -90, 90, " degrees"},
             {"Bank", &m.bank, -180, 180, " degrees"},
             {"VerticalSpeed", &m.vertical_speed_fpm, -20000, 20000, " fpm"}},
            {}};
}

Section EngineSection(int engine, SavedEngine& e) {
    return {"Engine" + std::to_string(engine + 1),
            {{"PowerLever", &e.power_lever, -4096, 16383, ""},
             {"ConditionLever", &e.condition_lever, -4096, 16383, ""},
             {"Throttle", &e.throttle, -16383, 16383, ""},
             {"PropellerLever", &e.prop_lever, -4096, 16383, ""},
             {"Condition", &e.condition, 0, 19000, ""},
             {"Nh", &e.nh, 0, 120, " %"},
             {"Nl", &e.nl, 0, 120, " %"},
             {"PropellerRpm", &e.prop_rpm, 0, 1500, " rpm"},
             {"Torque", &e.torque, 0, 150, " %"},
             {"Itt", &e.itt, -60, 1200, " C"},
             {"OilTemperature", &e.oil_temp, -60, 200, " C"},
             {"OilPressure", &e.oil_press, 0, 200, " psi"},
             {"BladeAngle", &e.blade_angle_deg, -90, 90, " degrees"},
             {"Fuel", &e.fuel_lb, 0, 2800, " lb"}},
            {{"Running", &e.running}}};
}

Section ControlsSection(SavedControls& c) {
    return {"Controls",
            {{"FlapLever", &c.flap_lever, 0, 16383, ""},
             {"FlapHandle", &c.flap_handle, 0, 16383, ""},
             {"Flaps", &c.flaps, 0, 1, ""},
             {"Gear", &c.gear, 0, 1, ""},
             {"ElevatorTrim", &c.elevator_trim, -16383, 16383, ""},
             {"RudderTrim", &c.rudder_trim, 0, 16383, ""}},
            {{"GearHandleDown", &c.gear_handle_down}, {"ParkingBrake", &c.parking_brake}}};
}

// The frequencies span what the module tunes.
Section RadiosSection(SavedRadios& r) {
    return {"Radios",
            {{"Com1", &r.com1_mhz, 108, 137.95, " MHz"},
             {"Com2", &r.com2_mhz, 108, 137.95, " MHz"},
             {"Nav1", &r.nav1_mhz, 108, 137.95, " MHz"},
             {"Nav2", &r.nav2_mhz, 108, 137.95, " MHz"},
             {"Adf1", &r.adf1_khz, 190, 1700.5, " kHz"},
             {"Adf2", &r.adf2_khz, 190, 1700.5, " kHz"},
             {"Transponder", &r.transponder, 0, 7777, ""},
             {"Obs1", &r.obs1, 0, 360, " degrees"},
             {"Obs2", &r.obs2, 0, 360, " degrees"}},
            {}};
}

// The section as the file holds it, its numbers in their shortest exact
// form.
std::string SectionText(const Section& section) {
    std::string text = "[" + section.name + "]\n";
    for (const Flag& f : section.flags) text += std::string(f.key) + (*f.value ? "=1\n" : "=0\n");
    for (const Number& n : section.numbers)
        text += std::string(n.key) + "=" + text::Short(*n.value) + "\n";
    return text;
}

std::string PositionText(const SavedFlight& f) {
    return "[Position]\nLatitude=" + Fixed(f.latitude, 6) + "\nLongitude=" + Fixed(f.longitude, 6) +
           "\nAltitude=" + Fixed(f.altitude_ft, 1) + "\nHeading=" + Fixed(f.heading, 1) +
           "\nSpeed=" + Fixed(f.speed_kt, 1) + "\nOnGround=" + (f.on_ground ? "1" : "0") + "\n";
}

// The lines of each section header of the file, by the name as the INI
// reader matches it (trimmed, in lower case).
using SectionLines = std::map<std::string, std::vector<int>>;

SectionLines HeaderLines(const fs::path& file) {
    SectionLines lines;
    std::ifstream in(file, std::ios::binary);
    int line_no = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_no;
        std::string_view header = text::Trim(line);
        if (header.empty() || header.front() != '[') continue;
        header.remove_prefix(1);
        lines[Lowered(text::Trim(header.substr(0, header.find(']'))))].push_back(line_no);
    }
    return lines;
}

// Reads one section's keys; false with `error` naming the first that is
// missing, not a number, out of its range, or (a switch) neither 0 nor 1.
bool ReadSection(const fs::path& file, const std::string& path, const Section& section,
                 std::string* error) {
    char buf[256];
    const std::string where = file.string() + ": [" + section.name + "] ";
    for (const Flag& f : section.flags) {
        platform::GetPrivateProfileString(section.name.c_str(), f.key, "", buf, sizeof buf,
                                          path.c_str());
        const std::string_view v = text::Trim(buf);
        if (v != "0" && v != "1") {
            *error = where + f.key + " is \"" + text::Echo(v) + "\", not 0 or 1";
            return false;
        }
        *f.value = v == "1";
    }
    for (const Number& n : section.numbers) {
        platform::GetPrivateProfileString(section.name.c_str(), n.key, "", buf, sizeof buf,
                                          path.c_str());
        const auto v = text::ParseDouble(buf);
        if (!v || !std::isfinite(*v)) {
            *error = where + n.key + " is missing or not a number";
            return false;
        }
        if (*v < n.lo || *v > n.hi) {
            *error = where + n.key + " " + text::Short(*v) + n.unit + " is outside " +
                     text::Short(n.lo) + " to " + text::Short(n.hi) + n.unit;
            return false;
        }
        *n.value = *v;
    }
    return true;
}

// A section of the aircraft, which a file may lack: read into `out` when
// the file has it.
template <typename T>
bool ReadOptional(const fs::path& file, const std::string& path, const SectionLines& lines,
                  const Section& section, const T& read, std::optional<T>* out,
                  std::string* error) {
    if (lines.count(Lowered(section.name)) == 0) return true;
    if (!ReadSection(file, path, section, error)) return false;
    *out = read;
    return true;
}

// A transponder code is four octal digits.
bool OctalCode(double code) {
    if (code != std::floor(code)) return false;
    for (auto c = static_cast<int>(code); c > 0; c /= 10) {
        if (c % 10 > 7) return false;
    }
    return true;
}

}  // namespace

bool WriteSavedFlight(const fs::path& file, const SavedFlight& flight, std::string* error) {
    // The whole file is built here and replaces the old one in one rename:
    // a full disk or a crash leaves the old file as it was.
    const std::string title = flight.title.substr(0, flight.title.find_first_of("\r\n"));
    SavedFlight f = flight;  // the sections' fields point into this copy
    std::string data = "[Main]\nTitle=" + title + "\n" + PositionText(f);
    if (f.motion) data += SectionText(MotionSection(*f.motion));
    for (int e = 0; e < 2; ++e) {
        if (f.engines[e]) data += SectionText(EngineSection(e, *f.engines[e]));
    }
    if (f.controls) data += SectionText(ControlsSection(*f.controls));
    if (f.radios) data += SectionText(RadiosSection(*f.radios));
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const platform::WholeFileWrite written =
        platform::WriteWholeHostFile(file.string(), data.data(), data.size(), true);
    if (!written) {
        *error = "cannot write the saved flight " + text::Echo(file.filename().string()) + " in " +
                 text::Echo(file.parent_path().string()) + ": " + written.Describe();
        return false;
    }
    return true;
}

bool ReadSavedFlight(const fs::path& file, SavedFlight* flight, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::is_regular_file(status)) {
        // (Never opened: a named pipe would hold the start-up for good.)
        *error = fs::exists(status) ? "saved flight " + file.string() + " is not a regular file"
                                    : "no saved flight " + file.string();
        return false;
    }
    // The INI reader takes a section's first header and would leave a
    // second one unread without a word: a flight has one of each.
    const SectionLines lines = HeaderLines(file);
    for (const char* name : {"Position", "Motion", "Engine1", "Engine2", "Controls", "Radios"}) {
        const auto it = lines.find(Lowered(name));
        if (it != lines.end() && it->second.size() > 1) {
            *error = file.string() + ": line " + std::to_string(it->second[1]) + ": a second [" +
                     name + "] section (a flight has one of each)";
            return false;
        }
    }
    const std::string path = Windows(file);
    char buf[256];
    platform::GetPrivateProfileString("Main", "Title", "", buf, sizeof buf, path.c_str());
    SavedFlight f;
    f.title = buf[0] != 0 ? buf : file.stem().string();
    const Section position = {
        "Position",
        {{"Latitude", &f.latitude, -90, 90, " degrees"},
         {"Longitude", &f.longitude, -180, 180, " degrees"},
         {"Altitude", &f.altitude_ft, kLowestAltitudeFt, kHighestAltitudeFt, " ft"},
         {"Heading", &f.heading, 0, 360, " degrees"},
         {"Speed", &f.speed_kt, 0, kHighestSpeedKt, " kt"}},
        {}};
    if (!ReadSection(file, path, position, error)) return false;
    // A flight without the key (an older save, a hand-written one) stands
    // on the ground.
    constexpr char kMissing[] = "\n";  // no value holds a line break
    platform::GetPrivateProfileString("Position", "OnGround", kMissing, buf, sizeof buf,
                                      path.c_str());
    if (std::string_view(buf) == kMissing) {
        f.on_ground = true;
    } else if (!ReadSection(file, path, {"Position", {}, {{"OnGround", &f.on_ground}}}, error)) {
        return false;
    }

    SavedMotion motion;
    std::array<SavedEngine, 2> engines;
    SavedControls controls;
    SavedRadios radios;
    if (!ReadOptional(file, path, lines, MotionSection(motion), motion, &f.motion, error) ||
        !ReadOptional(file, path, lines, EngineSection(0, engines[0]), engines[0], &f.engines[0],
                      error) ||
        !ReadOptional(file, path, lines, EngineSection(1, engines[1]), engines[1], &f.engines[1],
                      error) ||
        !ReadOptional(file, path, lines, ControlsSection(controls), controls, &f.controls, error) ||
        !ReadOptional(file, path, lines, RadiosSection(radios), radios, &f.radios, error)) {
        return false;
    }
    if (f.radios && !OctalCode(f.radios->transponder)) {
        *error = file.string() + ": [Radios] Transponder " + text::Short(f.radios->transponder) +
                 " is not a code of four digits 0 to 7";
        return false;
    }
    *flight = std::move(f);
    return true;
}

}  // namespace zu::simhost
