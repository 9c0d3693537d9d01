// Scenario verbs that act on the stand-in's aircraft as a pilot (or the
// weather and traffic of the simulated world) would. They join the verb
// table of scenario_commands.cpp.
#include "aircraft_model_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "text_util.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/simulator.h"

namespace zu::simhost {
namespace {

using Args = std::vector<std::string>;
using ModelAction = std::function<std::string(AircraftModel& model, Simulator& sim)>;

// Wraps a model action: fails when the simulator runs without the model.
ScenarioAction OnModel(ModelAction act) {
    // The check runs when the action runs, not when it is parsed, so a verb parses the same way
    // whether or not the model is switched on, and it fails only when the scenario reaches it.
    return [act](ScenarioContext& ctx, std::string* message) {
        if (!ctx.sim.config().aircraft_model) {
            *message = "the aircraft model is switched off";
            return false;
        }
        *message = act(ctx.sim.model(), ctx.sim);
        ctx.sim.LogEvent("scenario " + *message);
        return true;
    };
}

// Engine "1" maps to index 0 and "2" to index 1. "both" maps to -1, which is handed unchanged to
// the lever setter. Any other word gives nullopt, which the verbs report as a usage error.
std::optional<int> ParseEngine(const std::string& s) {
    if (s == "1") return 0;
    if (s == "2") return 1;
    if (s == "both") return -1;
    return std::nullopt;
}

// A missing index yields nullopt instead of reading past the end, so callers can probe optional
// trailing arguments by position. NaN and infinities are rejected here, so every range check below
// compares finite values.
std::optional<double> Number(const Args& args, size_t i) {
    if (i >= args.size()) return std::nullopt;
    auto v = text::ParseDouble(args[i]);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// "VERB ENGINE FRACTION" for the levers.
ScenarioVerb LeverVerb(const char* name, double lo, double hi,
                       void (AircraftModel::*set)(int, double)) {
    // The verb keeps only the name pointer, which is why callers pass string literals that outlive
    // the table.
    return {name, std::string(name) + " 1|2|both FRACTION",
            [name, lo, hi, set](const Args& args, std::string* error) -> ScenarioAction {
                // The engine is parsed only when there are exactly two arguments, so args[0] is
                // never read from a shorter list. A wrong count then falls into the same error as
                // a bad value.
                auto engine = args.size() == 2 ? ParseEngine(args[0]) : std::nullopt;
                auto v = Number(args, 1);
                // Both bounds are inclusive. For throttle, -0.25 and 1.0 pass and 1.01 fails.
                if (!engine || !v || *v < lo || *v > hi) {
                    *error = "needs 1, 2 or both and a fraction from " + std::to_string(lo) +
                             " to " + std::to_string(hi);
                    return {};
                }
                // The fraction is echoed through text::Echo because it is user text, while args[0]
                // has already been matched against the three known words.
                const std::string text =
                    std::string(name) + " " + args[0] + " " + text::Echo(args[1]);
                // Engine, value, setter and text are captured by value, so the action does not
                // depend on the argument vector after parsing.
                return OnModel([engine = *engine, v = *v, set, text](AircraftModel& m, Simulator&) {
                    (m.*set)(engine, v);
                    return text;
                });
            },
            false};
}

// "VERB FRACTION" for the pilot's axes.
ScenarioVerb AxisVerb(const char* name, void (AircraftModel::*set)(double)) {
    return {name, std::string(name) + " FRACTION (-1..1)",
            [name, set](const Args& args, std::string* error) -> ScenarioAction {
                // Exactly one argument is required. Values of -1 and 1 themselves are accepted.
                auto v = args.size() == 1 ? Number(args, 0) : std::nullopt;
                if (!v || *v < -1 || *v > 1) {
                    *error = "needs a fraction from -1 to 1";
                    return {};
                }
                const std::string text = std::string(name) + " " + text::Echo(args[0]);
                return OnModel([v = *v, set, text](AircraftModel& m, Simulator&) {
                    (m.*set)(v);
                    return text;
                });
            },
            false};
}

// "VERB on|off" (or up|down).
ScenarioVerb SwitchVerb(const char* name, const char* on_word, const char* off_word,
                        void (AircraftModel::*set)(bool)) {
    return {name, std::string(name) + " " + on_word + "|" + off_word,
            [name, on_word, off_word, set](const Args& args, std::string* error) -> ScenarioAction {
                // Only the two listed words are accepted, and the comparison is case-sensitive.
                if (args.size() != 1 || (args[0] != on_word && args[0] != off_word)) {
                    *error = std::string("needs ") + on_word + " or " + off_word;
                    return {};
                }
                // The first word always means true. For gear, "down" calls SetGear(true) and "up"
                // calls SetGear(false).
                const bool on = args[0] == on_word;
                const std::string text = std::string(name) + " " + args[0];
                return OnModel([on, set, text](AircraftModel& m, Simulator&) {
                    (m.*set)(on);
                    return text;
                });
            },
            false};
}

ScenarioAction ParseFlaps(const Args& args, std::string* error) {
    auto v = args.size() == 1 ? text::ParseInt(args[0]) : std::nullopt;
    // Only whole detents 0 through 4 pass. A value such as "2.5" fails to parse as an integer and
    // gets the same error.
    if (!v || *v < 0 || *v > 4) {
        *error = "needs a flap detent 0 to 4";
        return {};
    }
    // The narrowing cast is harmless because the value was checked to lie in 0..4.
    return OnModel([d = static_cast<int>(*v), text = "flaps " + text::Echo(args[0])](
                       AircraftModel& m, Simulator&) {
        m.SetFlaps(d);
        return text;
    });
}

ScenarioAction ParseBrakes(const Args& args, std::string* error) {
    // Both 0 and 1 are accepted. The Number helper has already excluded NaN, so the comparisons
    // cannot be bypassed.
    auto v = args.size() == 1 ? Number(args, 0) : std::nullopt;
    if (!v || *v < 0 || *v > 1) {
        *error = "needs a fraction from 0 to 1";
        return {};
    }
    return OnModel([v = *v, text = "brakes " + text::Echo(args[0])](AircraftModel& m, Simulator&) {
        m.SetBrakes(v);
        return text;
    });
}

ScenarioAction ParsePosition(const Args& args, std::string* error) {
    auto lat = Number(args, 0);
    auto lon = Number(args, 1);
    // When they are omitted, the elevation defaults to 300 ft and the heading to 90 degrees. A
    // malformed value that was actually given makes the optional empty and fails the check.
    auto elev = args.size() > 2 ? Number(args, 2) : std::optional<double>(300.0);
    auto hdg = args.size() > 3 ? Number(args, 3) : std::optional<double>(90.0);
    // The heading and elevation have no range limit here; only the count, latitude and longitude
    // are bounded.
    if (args.size() < 2 || args.size() > 4 || !lat || !lon || !elev || !hdg || *lat < -89 ||
        *lat > 89 || *lon < -180 || *lon > 180) {
        *error =
            "needs latitude (-89..89), longitude (-180..180) and optionally elevation (ft) "
            "and heading (degrees true)";
        return {};
    }
    return OnModel(
        [lat = *lat, lon = *lon, elev = *elev, hdg = *hdg](AircraftModel& m, Simulator&) {
            m.PlaceOnGround(lat, lon, elev, hdg);
            return std::string("aircraft placed on the ground");
        });
}

// The altitude within what a saved flight may place the aircraft at; one
// below the ground under the aircraft fails the command when it runs.
ScenarioAction ParseAirborne(const Args& args, std::string* error) {
    auto alt = Number(args, 0);
    auto speed = Number(args, 1);
    // The bounds on altitude and speed are checked at parse time. The terrain check has to wait
    // until the action runs, because the aircraft's position can change between parsing and
    // running.
    if (args.size() != 2 || !alt || !speed || *alt < kLowestAltitudeFt ||
        *alt > kHighestAltitudeFt || *speed < 80 || *speed > 300) {
        *error = "needs an altitude (-1500..60000 ft) and a speed (80..300 kt)";
        return {};
    }
    ScenarioAction place = OnModel([alt = *alt, speed = *speed](AircraftModel& m, Simulator&) {
        m.PlaceAirborne(alt, speed);
        return std::string("aircraft flying");
    });
    // The returned action first checks the terrain and then delegates to the wrapped placement,
    // which handles the model-off case and the logging.
    return [alt = *alt, text = text::Echo(args[0]), place](ScenarioContext& ctx,
                                                           std::string* message) {
        // With the model switched off, the terrain check is skipped, and the call to place reports
        // that the model is off.
        if (ctx.sim.config().aircraft_model) {
            const AircraftState& s = ctx.sim.model().state();
            const double ground = ctx.sim.model().GroundElevationAt(s.latitude, s.longitude);
            // Suppose the ground under the aircraft is 1234.6 ft and the command asks for 1000 ft.
            // The action fails and reports "1000" against 1235, the ground height rounded by
            // lround.
            if (alt < ground) {
                *message = "the altitude " + text + " ft is below the ground there, " +
                           std::to_string(std::lround(ground)) + " ft";
                return false;
            }
        }
        return place(ctx, message);
    };
}

ScenarioAction ParseTraffic(const Args& args, std::string* error) {
    // The word "clear" is recognised only as the sole argument. With other arguments present it
    // fails to parse as a slot number.
    if (args.size() == 1 && args[0] == "clear") {
        return OnModel([](AircraftModel& m, Simulator&) {
            m.ClearTraffic();
            return std::string("traffic cleared");
        });
    }
    const char* usage =
        "needs 'clear', or a slot (0..31), an identifier (not 0), latitude, longitude, "
        "altitude (ft) and optionally heading, ground speed (kt), vertical speed (ft/min)";
    if (args.size() < 5 || args.size() > 8) {
        *error = usage;
        return {};
    }
    // A slot or identifier that fails to parse becomes -1 or 0, and both of those are rejected by
    // the range check below, so there is no separate parse error.
    const int64_t slot_number = text::ParseInt(args[0]).value_or(-1);
    const uint64_t id_number = text::ParseUnsigned(args[1]).value_or(0);
    double v[6] = {0, 0, 0, 0, 0, 0};
    bool numbers = true;
    // Arguments 2 through 7 fill v[0..5] as latitude, longitude, altitude, heading, ground speed
    // and vertical speed. Optional values that are not given stay 0.
    for (size_t i = 2; i < args.size(); ++i) {
        auto n = Number(args, i);
        numbers = numbers && n.has_value() && std::isfinite(*n);
        if (n) v[i - 2] = *n;
    }
    // Every identifier that passes fits in 32 bits, so the cast below loses nothing. Heading and
    // altitude are not range-checked.
    if (slot_number < 0 || slot_number >= static_cast<int64_t>(kTrafficSlots) || id_number == 0 ||
        id_number > 0xFFFFFFFFu || !numbers || std::fabs(v[0]) > 90.0 || v[4] < 0 ||
        v[4] > 65535.0 || std::fabs(v[5]) > 32767.0) {
        *error = usage;
        return {};
    }
    TrafficTarget target;
    target.identifier = static_cast<uint32_t>(id_number);
    target.latitude = v[0];
    // Longitude is wrapped rather than rejected. For example, 190 becomes -170 and 540 becomes
    // 180.
    target.longitude = std::remainder(v[1], 360.0);
    target.altitude_ft = v[2];
    target.heading = v[3];
    target.ground_speed = v[4];
    target.vertical_speed = v[5];
    const auto slot = static_cast<uint32_t>(slot_number);
    return OnModel(
        [slot, target, text = "traffic slot " + text::Echo(args[0])](AircraftModel& m, Simulator&) {
            m.SetTraffic(slot, target);
            return text;
        });
}

ScenarioAction ParseWeather(const Args& args, std::string* error) {
    if (args.size() == 1 && args[0] == "clear") {
        return OnModel([](AircraftModel& m, Simulator&) {
            m.ClearWeather();
            return std::string("weather cleared");
        });
    }
    // The last element is preset to 3, so a five-argument weather cell gets intensity 3.
    double v[6] = {0, 0, 0, 0, 0, 3};
    bool numbers = args.size() >= 5 && args.size() <= 6;
    // The loop stops at the first argument that is not a number, and it does not run at all when
    // the argument count is wrong.
    for (size_t i = 0; numbers && i < args.size(); ++i) {
        auto n = Number(args, i);
        numbers = n.has_value();
        if (n) v[i] = *n;
    }
    // The radius must be positive and the top strictly above the base. For example, a base of 2000
    // ft with a top of 2000 ft fails.
    if (!numbers || v[2] <= 0 || v[4] <= v[3] || v[5] < 1 || v[5] > 5) {
        *error =
            "needs 'clear', or latitude, longitude, radius (nm), cloud base and top (ft) and "
            "optionally an intensity 1..5";
        return {};
    }
    // The cloud heights and intensity are truncated toward zero, so an intensity of 2.9 becomes 2.
    WeatherCell cell{
        v[0], v[1], v[2], static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5])};
    return OnModel([cell](AircraftModel& m, Simulator&) {
        m.AddWeatherCell(cell);
        return std::string("weather cell added");
    });
}

// "navaid vor|ils|ndb FREQ LAT LON [ELEV_FT [COURSE [IDENT]]]"; MHz for VOR
// and ILS, kHz for an NDB.
ScenarioAction ParseNavaid(const Args& args, std::string* error) {
    if (args.size() == 1 && args[0] == "clear") {
        return OnModel([](AircraftModel& m, Simulator&) {
            m.ClearStations();
            return std::string("radio stations cleared");
        });
    }
    // The kind is preset to VOR, but it is always overwritten, because a first word that is not
    // one of the three known kinds fails the command.
    RadioStation st{RadioStation::kVor, 0, 0, 0, 0, 0, ""};
    bool ok = args.size() >= 4 && args.size() <= 7;
    if (ok) {
        if (args[0] == "vor") {
            st.kind = RadioStation::kVor;
        } else if (args[0] == "ils") {
            st.kind = RadioStation::kIls;
        } else if (args[0] == "ndb") {
            st.kind = RadioStation::kNdb;
        } else {
            ok = false;
        }
    }
    double v[5] = {0, 0, 0, 0, 0};
    // Only args[1] through args[5] are parsed as numbers. args[6], when present, is the text
    // ident, so the loop stops before it.
    for (size_t i = 1; ok && i < std::min<size_t>(args.size(), 6); ++i) {
        auto n = Number(args, i);
        ok = n.has_value();
        if (n) v[i - 1] = *n;
    }
    if (ok) {
        const bool ndb = st.kind == RadioStation::kNdb;
        // The frequency is stored as an integer in hundredths of a MHz, or tenths of a kHz for an
        // NDB. For example, 110.50 MHz is stored as 11050 and 350 kHz as 3500.
        st.frequency = static_cast<int32_t>(std::lround(v[0] * (ndb ? 10.0 : 100.0)));
        // The lower bounds are inclusive and the upper bounds exclusive, so 117.99 MHz is accepted
        // but 118.00 is not.
        ok = ndb ? (v[0] >= 100.0 && v[0] < 1800.0) : (v[0] >= 108.0 && v[0] < 118.0);
        ok = ok && std::fabs(v[1]) <= 90.0 && std::fabs(v[2]) <= 180.0;
    }
    if (!ok) {
        *error =
            "needs 'clear', or vor, ils or ndb, a frequency (MHz; kHz for an NDB), latitude and "
            "longitude, and optionally elevation (ft), course and ident";
        return {};
    }
    st.latitude = v[1];
    st.longitude = v[2];
    st.elevation_ft = v[3];
    st.course = v[4];
    // The ident is cut to its first 25 characters, and it stays empty when it is not given.
    if (args.size() == 7) st.ident = args[6].substr(0, 25);
    return OnModel([st](AircraftModel& m, Simulator&) {
        m.AddStation(st);
        return std::string("radio station added");
    });
}

// "button tcs|disconnect on|off": the joystick button of the first or second
// button slot the module claimed (0x2910..0x29FF, four bytes each, a
// claimed slot's first byte non-zero). The state byte's bit 0 marks a
// change, bit 1 the button held.
ScenarioAction ParseButton(const Args& args, std::string* error) {
    const bool ok = args.size() == 2 && (args[0] == "tcs" || args[0] == "disconnect") &&
                    (args[1] == "on" || args[1] == "off");
    if (!ok) {
        *error = "needs tcs or disconnect, and on or off";
        return {};
    }
    // The index counts claimed slots, not raw slots. "tcs" means the first claimed slot and
    // "disconnect" the second.
    const int wanted = args[0] == "tcs" ? 0 : 1;
    const bool on = args[1] == "on";
    const std::string text = "button " + args[0] + " " + args[1];
    // This action reads and writes the FSUIPC offsets directly instead of going through OnModel,
    // so it does not check whether the aircraft model is switched on.
    return [wanted, on, text](ScenarioContext& ctx, std::string* message) {
        int seen = 0;
        // The scan covers 60 four-byte slots, from 0x2910 through 0x29FC.
        for (uint32_t offset = 0x2910; offset < 0x2A00; offset += 4) {
            uint8_t slot[4] = {};
            ctx.sim.fsuipc().Peek(offset, slot, 4);
            if (slot[0] == 0) continue;
            // The claimed slots before the wanted one are counted and skipped. With only one
            // claimed slot, "disconnect" finds nothing and the action fails.
            if (seen++ != wanted) continue;
            // Pressing writes 0x03, which marks a change with the button held. Releasing writes
            // 0x01, which marks a change with the button not held.
            const uint8_t state = on ? 0x03 : 0x01;
            ctx.sim.fsuipc().Poke(offset + 3, &state, 1);
            *message = text;
            ctx.sim.LogEvent("scenario " + text);
            return true;
        }
        *message = "the module has not claimed that button's slot";
        return false;
    };
}

}  // namespace

std::vector<ScenarioVerb> AircraftModelVerbs() {
    // A verb's bounds and words live in its builder or parser above. The usage strings here only
    // describe them, so changing one does not change the other.
    return {
        LeverVerb("throttle", -0.25, 1.0, &AircraftModel::SetThrottleLever),
        LeverVerb("condition", -1.0, 1.0, &AircraftModel::SetCondition),
        AxisVerb("elevator", &AircraftModel::SetElevator),
        AxisVerb("aileron", &AircraftModel::SetAileron),
        AxisVerb("rudder", &AircraftModel::SetRudder),
        {"flaps", "flaps DETENT (0..4)", ParseFlaps, false},
        SwitchVerb("gear", "down", "up", &AircraftModel::SetGear),
        {"brakes", "brakes FRACTION (0..1)", ParseBrakes, false},
        SwitchVerb("parking-brake", "on", "off", &AircraftModel::SetParkingBrake),
        SwitchVerb("pause", "on", "off", &AircraftModel::SetPaused),
        {"position", "position LAT LON [ELEVATION_FT [HEADING]]", ParsePosition, false},
        {"airborne", "airborne ALTITUDE_FT SPEED_KT", ParseAirborne, false},
        {"traffic", "traffic clear | traffic SLOT ID LAT LON ALT_FT [HEADING GS_KT VS_FPM]",
         ParseTraffic, false},
        {"weather", "weather clear | weather LAT LON RADIUS_NM BASE_FT TOP_FT [INTENSITY]",
         ParseWeather, false},
        {"navaid", "navaid clear | navaid vor|ils|ndb FREQ LAT LON [ELEV_FT [COURSE [IDENT]]]",
         ParseNavaid, false},
        {"button", "button tcs|disconnect on|off", ParseButton, false},
    };
}

}  // namespace zu::simhost
