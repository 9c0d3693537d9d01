// The sample aircraft's whole flight, cold and dark to cold and dark, flown
// by its scenario through the simhost program in lockstep: the scenario's
// own checks at the end of each phase must hold, and the flight must last
// as long as the scenario says.
//
// The sanitizer build runs the flight's first phases only (the whole of it
// takes too long there): the commands up to the end of the instructor's
// pump failure, before the descent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/electrical_system.h"
#include "e2e_support.h"
#include "saved_keys_support.h"

namespace {

namespace fs = std::filesystem;
using namespace zu::e2e;

// The end of the instructor's pump failure (phase 7), where the sanitizer
// build stops.
constexpr double kShortFlightEnd = 592.5;
// The whole flight lasts at least this long, simulated.
constexpr double kWholeFlightSeconds = 25 * 60;

std::string Failures(const nlohmann::json& state) {
    std::string text;
    for (const auto& c : state["scenario"]["commands"]) {
        if (c["ok"].get<bool>() && c["ran"].get<bool>()) continue;
        text += "line " + std::to_string(c["line"].get<int>()) + ": " +
                c["command"].get<std::string>() + ": " + c["message"].get<std::string>() + "\n";
    }
    return text;
}

// The landing: on LIPO's runway 14 at the field's 355 ft, gear down, gently
// enough.
void ExpectLandedOnLipo14(const nlohmann::json& state) {
    const nlohmann::json& touchdown = state["aircraft"]["last_touchdown"];
    ASSERT_TRUE(touchdown.is_object()) << "no touchdown recorded";
    EXPECT_EQ(touchdown["airport"], "LIPO");
    EXPECT_EQ(touchdown["runway"], "14");
    EXPECT_NEAR(touchdown["altitude_ft"].get<double>(), 355.0, 5.0);
    EXPECT_TRUE(touchdown["gear_down"].get<bool>());
    EXPECT_GT(touchdown["vertical_speed_fpm"].get<double>(), -1000.0);
    EXPECT_FALSE(touchdown["crash"].get<bool>()) << touchdown["crash_reason"];
}

TEST(WholeFlight, ColdAndDarkToColdAndDarkFlownFromTheCockpit) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    fs::path scenario = aircraft / "scenarios" / "whole-flight.txt";
    ASSERT_TRUE(fs::exists(scenario));
    const std::string text = ReadFile(scenario);
    // The crew's flight sets nothing behind the cockpit's back.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string at, time, verb;
        if (!(words >> at >> time >> verb) || at != "at") continue;
        EXPECT_TRUE(verb != "var" && verb != "offset" && verb != "navaid") << line;
    }
    if (kSanitized) {
        scenario = tmp.path() / "first-phases.txt";
        WriteFile(scenario, LinesUpTo(text, kShortFlightEnd));
    }
    const fs::path out = tmp.path() / "out";
    const ProcessResult run =
        RunSimhost({"--aircraft", aircraft.string(), "--scenario", scenario.string(), "--out",
                    out.string(), "--link-port", "0", "--no-audio"});
    const nlohmann::json state = ReadJson(out / "state.json");
    EXPECT_EQ(run.exit_code, 0) << run.err << Failures(state);
    EXPECT_EQ(state["scenario"]["failures"].get<int>(), 0) << Failures(state);
    EXPECT_GE(state["simulated_seconds"].get<double>(),
              kSanitized ? kShortFlightEnd - 1 : kWholeFlightSeconds);
    if (kSanitized) return;
    ExpectLandedOnLipo14(state);
}

// A magnetic model with one coefficient that is no number is no model: the
// flight flies as it does without one (every variation 0.0), with no more
// failed checks than that flight, and lands on LIPO's runway 14; the
// model's load problem names its damage.
TEST(WholeFlight, ANanCoefficientInTheMagneticModelFliesAsNoModel) {
    if (kSanitized) GTEST_SKIP() << "two whole flights, flown by the normal build";
    TempDir tmp;
    auto fly = [&tmp](const std::string& name, bool with_nan) {
        fs::create_directories(tmp.path() / name);
        const fs::path aircraft = CopySampleAircraft(tmp.path() / name);
        const fs::path model = aircraft / "FMS" / "Fmsmgv.dat";
        if (with_nan) {
            std::string text = ReadFile(model);
            const size_t g20 = text.find("-2556.6", text.find("\n  2  0 "));  // line 4
            text.replace(g20, 7, "nan");
            WriteFile(model, text);
        } else {
            fs::remove(model);
        }
        const fs::path out = tmp.path() / name / "out";
        RunSimhost({"--aircraft", aircraft.string(), "--scenario",
                    (aircraft / "scenarios" / "whole-flight.txt").string(), "--out", out.string(),
                    "--link-port", "0", "--no-audio"});
        return ReadJson(out / "state.json");
    };
    std::future<nlohmann::json> no_model = std::async(std::launch::async, fly, "none", false);
    const nlohmann::json state = fly("nan", true);
    const nlohmann::json without = no_model.get();
    EXPECT_LE(state["scenario"]["failures"].get<int>(), without["scenario"]["failures"].get<int>())
        << Failures(state) << "without a model:\n"
        << Failures(without);
    EXPECT_GE(state["simulated_seconds"].get<double>(), kWholeFlightSeconds);
    ExpectLandedOnLipo14(state);
    bool named = false;
    for (const auto& p : state["load_problems"])
        named |=
            fs::path(p["file"].get<std::string>()).filename() == "Fmsmgv.dat" &&
            p["what"] == "damaged: line 4 (degree 2 order 0): the g coefficient nan is not finite";
    EXPECT_TRUE(named) << state["load_problems"];
}

// Saved in the autopilot's IAS climb and loaded into a fresh simhost, the
// flight goes on climbing on both engines at the speed it held; saved again
// 20 s after the load, it carries the same keys but for those that move
// with the climb.
TEST(WholeFlight, TheClimbSavedAndLoadedHoldsItsSpeed) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path climb = tmp.path() / "climb.txt";
    WriteFile(climb, LinesUpTo(ReadFile(aircraft / "scenarios" / "whole-flight.txt"), 314) +
                         "at 315 save-flight Climb\n");
    const fs::path out = tmp.path() / "out";
    ProcessResult run =
        RunSimhost({"--aircraft", aircraft.string(), "--scenario", climb.string(), "--out",
                    out.string(), "--link-port", "0", "--no-audio", "--seconds", "316"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const fs::path flight = out / "Documents" / "Flight Simulator X Files" / "Climb.FLT";
    const std::string saved = ReadFile(flight);
    EXPECT_NE(saved.find("FGC_comp_AP1_IAS_speed=9C0000009C"), std::string::npos);  // 156 kt

    const fs::path checks = tmp.path() / "checks.txt";
    WriteFile(checks,
              "at 36 save-flight Again\n"
              "at 95 expect shows ID809a_Panel \"IAS 156 KTS\"\n"
              "at 95 expect element Autopilot 1 shown\n");
    // Climbing at take-off power, as saved, it reaches the preselected
    // 5,000 ft some 125 s into the loaded flight: the checks come before.
    const fs::path again = tmp.path() / "again";
    run = RunSimhost({"--aircraft", aircraft.string(), "--flight", flight.string(), "--scenario",
                      checks.string(), "--out", again.string(), "--link-port", "0", "--no-audio",
                      "--seconds", "100"});
    const nlohmann::json state = ReadJson(again / "state.json");
    EXPECT_EQ(run.exit_code, 0) << run.err << Failures(state);
    const nlohmann::json& plane = state["aircraft"];
    for (const nlohmann::json& engine : plane["engines"])
        EXPECT_TRUE(engine["running"].get<bool>());
    EXPECT_NEAR(plane["indicated_airspeed_kt"].get<double>(), 156.0, 5.0);
    EXPECT_GT(plane["vertical_speed_fpm"].get<double>(), 300.0);

    // What the load or the climb changes: the listed keys and the altitude
    // that follows the climb until ALT holds it.
    std::set<std::string> moving = KeysTheLoadOrTimeChanges();
    moving.insert({"FGC_comp_AP_prog_alt", "FGC_comp_AP1_ALT_value", "FGC_comp_AP2_ALT_value"});
    const fs::path resaved = again / "Documents" / "Flight Simulator X Files" / "Again.FLT";
    EXPECT_EQ(
        SavedKeyChanges(ModuleKeys(flight), ModuleKeys(resaved), moving, RecordFieldsTimeChanges()),
        std::vector<std::string>{});
}

// A number the stand-in keeps in its section of a saved flight.
double FlightValue(const fs::path& file, const std::string& section, const std::string& key) {
    for (const IniEntry& e : ReadIniEntries(file)) {
        if (e.section == section && e.key == key) return std::stod(e.value);
    }
    ADD_FAILURE() << file.filename() << " holds no [" << section << "] " << key;
    return 0;
}

// A key of the module that follows the aircraft's motion, and the figure of
// the aircraft it follows (section and key of the stand-in's sections).
struct FollowingKey {
    const char* key;
    bool whole;  // a 32-bit integer, else a 32-bit float
    const char* section;
    const char* figure;
    // What the module's own reading adds: a knot truncated, its vertical
    // speed filtered over its ticks, its barometric altitude against the
    // file's tenth of a foot.
    double spread;
};

// The whole flight saved while it taxis, in the cruise, on the approach and
// after landing; each flight loaded into a fresh simhost and saved again 20 s
// after its load (the load ends some 16 s after the start). The aircraft
// flies on as it was saved, and the cockpit comes back with it: the same
// keys, but for those a load or time changes and those that follow the
// aircraft's motion, which change no more than the aircraft did.
TEST(WholeFlight, SavedAnywhereItLoadsAndFliesOn) {
    struct Save {
        const char* name;
        double at;
    };
    std::vector<Save> saves = {
        {"Taxi", 215}, {"Cruise", 500}, {"Approach", 1660}, {"Landed", 1896}};
    if (kSanitized) saves.resize(1);  // the taxi only: the whole flight takes too long there
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    std::string scenario =
        LinesUpTo(ReadFile(aircraft / "scenarios" / "whole-flight.txt"), saves.back().at, false);
    for (const Save& s : saves) {
        scenario += "at " + std::to_string(s.at) + " save-flight " + s.name + "\n";
    }
    const fs::path flight = tmp.path() / "flight.txt";
    WriteFile(flight, scenario);
    const fs::path out = tmp.path() / "out";
    const ProcessResult run = RunSimhost(
        {"--aircraft", aircraft.string(), "--scenario", flight.string(), "--out", out.string(),
         "--link-port", "0", "--no-audio", "--seconds", std::to_string(saves.back().at + 1)});
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const fs::path checks = tmp.path() / "again.txt";
    WriteFile(checks, "at 36 save-flight Again\n");
    const std::vector<FollowingKey> following = {
        {"FGC_comp_AP1_IAS_speed", true, "Position", "Speed", 1},
        {"FGC_comp_AP2_IAS_speed", true, "Position", "Speed", 1},
        {"FGC_comp_AP1_VS_speed", false, "Motion", "VerticalSpeed", 50},
        {"FGC_comp_AP2_VS_speed", false, "Motion", "VerticalSpeed", 50},
        {"FGC_comp_AP_prog_alt", false, "Position", "Altitude", 5},
        {"FGC_comp_AP1_ALT_value", false, "Position", "Altitude", 5},
        {"FGC_comp_AP2_ALT_value", false, "Position", "Altitude", 5},
    };
    std::set<std::string> moving = KeysTheLoadOrTimeChanges();
    for (const FollowingKey& k : following) moving.insert(k.key);
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        const fs::path saved =
            out / "Documents" / "Flight Simulator X Files" / (s.name + std::string(".FLT"));
        const fs::path again_out = tmp.path() / s.name;
        const ProcessResult load =
            RunSimhost({"--aircraft", aircraft.string(), "--flight", saved.string(), "--scenario",
                        checks.string(), "--out", again_out.string(), "--link-port", "0",
                        "--no-audio", "--seconds", "37"});
        const nlohmann::json state = ReadJson(again_out / "state.json");
        EXPECT_EQ(load.exit_code, 0) << load.err << Failures(state);
        const nlohmann::json& plane = state["aircraft"];
        const std::string name = s.name;
        if (name == "Taxi" || name == "Landed") {
            // Both engines running, the generators on the DC bus at 28.0 V.
            for (const nlohmann::json& engine : plane["engines"])
                EXPECT_TRUE(engine["running"].get<bool>());
            EXPECT_EQ(state["summary"]["bus_volts"]["dc"], 28.0);
        }
        if (name == "Approach") {
            // Flaps 3 of 4 since 1630 s.
            EXPECT_EQ(FlightValue(saved, "Controls", "Flaps"), 0.75);
            EXPECT_NEAR(plane["flaps"].get<double>(), 0.75, 1e-9);
            EXPECT_NEAR(plane["indicated_airspeed_kt"].get<double>(),
                        FlightValue(saved, "Position", "Speed"), 10.0);
        }

        const fs::path resaved = again_out / "Documents" / "Flight Simulator X Files" / "Again.FLT";
        const std::map<std::string, std::string> first = ModuleKeys(saved);
        const std::map<std::string, std::string> again = ModuleKeys(resaved);
        EXPECT_EQ(SavedKeyChanges(first, again, moving, RecordFieldsTimeChanges()),
                  std::vector<std::string>{});
        for (const FollowingKey& k : following) {
            auto value = [&k](const std::map<std::string, std::string>& keys) {
                return k.whole ? SavedValue<int32_t>(keys, k.key)
                               : static_cast<double>(SavedValue<float>(keys, k.key));
            };
            const double moved = std::fabs(FlightValue(resaved, k.section, k.figure) -
                                           FlightValue(saved, k.section, k.figure));
            EXPECT_LE(std::fabs(value(again) - value(first)), moved + k.spread)
                << k.key << " " << value(first) << " -> " << value(again);
        }
    }
}

// The cockpit checks the flight leans on fail where the cockpit disagrees,
// and the instructor's message reaches a link moved to a free port.
TEST(WholeFlightChecks, FailWhereTheCockpitDisagrees) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path scenario = tmp.path() / "checks.txt";
    WriteFile(scenario,
              "at 1 expect lit Caution\n"                             // 1: dark, unpowered
              "at 1 expect lit Caution \"PARKING BRAKE\"\n"           // 2: not lit
              "at 1 expect shows DcMeterPanel 28.0\n"                 // 3: blank
              "at 1 expect element Master_Caution_Light 1 shown\n"    // 4: dark
              "at 1 expect element Master_Caution_Light 1 hidden\n"   // 5
              "at 1 expect element Master_Caution_Light 40 hidden\n"  // 6: no such element
              "at 1 expect played GPWS_minimums\n"                    // 7: never played
              "at 1 instructor 1 3 2\n");                             // 8: taken by the link
    const fs::path out = tmp.path() / "out";
    const ProcessResult run =
        RunSimhost({"--aircraft", aircraft.string(), "--scenario", scenario.string(), "--out",
                    out.string(), "--link-port", "0", "--no-audio", "--seconds", "2"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const nlohmann::json state = ReadJson(out / "state.json");
    std::vector<int> failed;
    for (const auto& c : state["scenario"]["commands"]) {
        if (!c["ok"].get<bool>()) failed.push_back(c["line"].get<int>());
    }
    EXPECT_EQ(failed, (std::vector<int>{2, 3, 4, 6, 7})) << Failures(state);
    EXPECT_NE(run.err.find("Caution shows nothing"), std::string::npos) << run.err;
}

}  // namespace
