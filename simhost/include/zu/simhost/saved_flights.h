// The stand-in's saved flights: what the simulator writes when the pilot
// saves a flight and reads when one is loaded at start-up.
//
// A saved flight is an INI-format file "<documents>\Flight Simulator X
// Files\NAME.FLT". The stand-in writes its own sections and keeps none of an
// earlier file (a save writes a fresh file):
//
//   [Main]
//   Title=NAME
//   [Position]
//   Latitude=45.000000        degrees, north positive
//   Longitude=10.000000       degrees, east positive
//   Altitude=300.0            feet above sea level
//   Heading=90.0              degrees true
//   Speed=0.0                 knots indicated
//   OnGround=1                1 on the ground, 0 airborne
//
// and the aircraft a loaded flight flies on with: [Motion] (attitude and
// vertical speed), [Engine1] and [Engine2] (running or not, the pilot's levers,
// the simulator's commands, the engine's condition, the tank's fuel),
// [Controls] (flaps, gear, trims, parking brake) and [Radios] (the
// simulator's frequencies, courses and transponder code); docs/simhost.md
// lists their keys and ranges. A flight without one of them (an older save,
// a hand-written file) loads that part as the stand-in starts it.
//
// The gauge module adds its own section after the save (docs/simhost.md).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zu::simhost {

// [Motion]: how the aircraft lies and climbs in the air (degrees, feet per
// minute).
struct SavedMotion {
    double pitch = 0;               // nose up positive
    double bank = 0;                // right wing down positive
    double vertical_speed_fpm = 0;  // climbing positive
};

// [Engine1], [Engine2]: an engine and its tank.
struct SavedEngine {
    bool running = false;
    double power_lever = 0;          // the pilot's power lever (token 198/233)
    double condition_lever = -4096;  // the pilot's condition lever (199/234)
    double throttle = 0;             // the module's power command
    double prop_lever = -4096;       // the module's propeller demand
    double condition = 0;            // the module's fuel command
    double nh = 0;                   // percent
    double nl = 0;                   // percent
    double prop_rpm = 0;
    double torque = 0;  // percent
    double itt = 15;    // degrees Celsius
    double oil_temp = 15;
    double oil_press = 0;         // psi
    double blade_angle_deg = 80;  // degrees (80: feathered)
    double fuel_lb = 2500;        // the engine's tank
};

// [Controls]: the simulator's flaps, gear, trims and parking brake.
struct SavedControls {
    double flap_lever = 4096;  // the pilot's flap lever (token 328)
    double flap_handle = 0;    // the module's flap command, 0..16383
    double flaps = 0;          // the surfaces, 0 up .. 1 fully down
    bool gear_handle_down = true;
    double gear = 1;  // 0 up .. 1 down
    double elevator_trim = 0;
    double rudder_trim = 0;
    bool parking_brake = true;
};

// [Radios]: the simulator's radios (its FSUIPC words, decoded as the state
// file shows them).
struct SavedRadios {
    double com1_mhz = 118.0, com2_mhz = 118.25, nav1_mhz = 110.0, nav2_mhz = 110.0;
    double adf1_khz = 320.0, adf2_khz = 320.0;
    double transponder = 1200;  // the code's four octal digits, read as a decimal number
    double obs1 = 0, obs2 = 0;  // the NAV receivers' courses, degrees
};

struct SavedFlight {
    std::string title;
    double latitude = 0;
    double longitude = 0;
    double altitude_ft = 0;
    double heading = 0;
    double speed_kt = 0;
    bool on_ground = true;
    // The sections a file may lack.
    std::optional<SavedMotion> motion;
    std::array<std::optional<SavedEngine>, 2> engines;
    std::optional<SavedControls> controls;
    std::optional<SavedRadios> radios;
};

// The folder below the documents folder that holds the saved flights.
inline constexpr char kSavedFlightsFolder[] = "Flight Simulator X Files";

// The module's part of a save (Simulator::ModuleSaveUnderWay): it reads the
// save counter every 16th host pass (its answer comes with the next pass's
// batch) and then writes its groups over the ten ticks that follow; one
// tick more covers a tick that was running while the counter was read.
// Bounds past which the module is taken not to be saving: frames without
// its read of the new counter, and the clock's milliseconds after the read
// without its ticks.
inline constexpr uint64_t kModuleSaveTicks = 11;
inline constexpr uint64_t kModuleSaveReadFrames = 48;
inline constexpr uint64_t kModuleSaveTicksMs = 5000;

// Writes a fresh flight file (its folder is created): the whole file goes to
// a temporary file in the same folder, is flushed to the disk and renamed
// over the old one, so a failed or interrupted save leaves the old file
// whole. False with `error` (the step and the system's reason).
bool WriteSavedFlight(const std::filesystem::path& file, const SavedFlight& flight,
                      std::string* error);
// What a flight may place the aircraft at.
inline constexpr double kLowestAltitudeFt = -1500;
inline constexpr double kHighestAltitudeFt = 60000;
inline constexpr double kHighestSpeedKt = 1000;

// Reads the stand-in's sections of a flight file. False with `error` when the
// file cannot be read, a position value is missing, not a finite number or
// out of its range (latitude, longitude, altitude -1500 to 60000 ft, heading
// 0 to 360, speed 0 to 1000 kt), `OnGround` is there but neither 0 nor 1, a
// section is there twice, or a section of the aircraft is there with a key
// missing or out of its range (each named by its section and key); a missing
// title reads as the file's name without its extension, a missing
// `OnGround` as 1, a missing section of the aircraft as none.
bool ReadSavedFlight(const std::filesystem::path& file, SavedFlight* flight, std::string* error);

}  // namespace zu::simhost
