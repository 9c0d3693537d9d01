// The sample aircraft's whole flight, cold and dark to cold and dark, flown
// by its scenario through the simhost program in lockstep: the scenario's
// own checks at the end of each phase must hold, and the flight must last
// as long as the scenario says.
//
// The sanitizer build runs the flight's first phases only (the whole of it
// takes too long there): the commands up to the end of the instructor's
// pump failure, before the descent.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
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
              "at 100 expect shows ID809a_Panel \"IAS 156 KTS\"\n"
              "at 100 expect element Autopilot 1 shown\n");
    const fs::path again = tmp.path() / "again";
    run = RunSimhost({"--aircraft", aircraft.string(), "--flight", flight.string(), "--scenario",
                      checks.string(), "--out", again.string(), "--link-port", "0", "--no-audio",
                      "--seconds", "150"});
    const nlohmann::json state = ReadJson(again / "state.json");
    EXPECT_EQ(run.exit_code, 0) << run.err << Failures(state);
    const nlohmann::json& plane = state["aircraft"];
    for (const nlohmann::json& engine : plane["engines"])
        EXPECT_TRUE(engine["running"].get<bool>());
    EXPECT_NEAR(plane["indicated_airspeed_kt"].get<double>(), 156.0, 5.0);
    EXPECT_GT(plane["vertical_speed_fpm"].get<double>(), 300.0);

    // What the load or the climb changes, one a line.
    const std::set<std::string> moving = {
        "Powerplants_engine_ign1",          // an ignition selector above 0 loads as 2
        "Powerplants_engine_ign2",          // likewise
        "FGC_comp_FGC1_system_test_timer",  // the self-test counts down from power-up
        "FGC_comp_FGC2_system_test_timer",  // likewise
        "FGC_comp_AP_prog_alt",             // follows the altitude until ALT holds it
        "FGC_comp_AP1_ALT_value",           // the same altitude
        "FGC_comp_AP2_ALT_value",           // the same altitude
        // NAV on the FMS gives way to HDG with NAV armed: the flight plan and
        // the navigation-source selection are not kept with a saved flight.
        "FGC_comp_AP1_lateral_mode",
        "FGC_comp_AP2_lateral_mode",
        "FGC_comp_AP1_lateral_armed_mode",
        "FGC_comp_AP2_lateral_armed_mode",
    };
    const std::vector<RecordField> moving_fields = {
        {zu::MainBatteryCharge.offset, 4},   // charged by the generators
        {zu::AuxBatteryCharge.offset, 4},    // likewise
        {zu::MasterWarningFlash.offset, 1},  // flash phase: the tick counter's bit 1
        {zu::MasterCautionFlash.offset, 1},  // likewise
    };
    const fs::path resaved = again / "Documents" / "Flight Simulator X Files" / "Again.FLT";
    EXPECT_EQ(SavedKeyChanges(ModuleKeys(flight), ModuleKeys(resaved), moving, moving_fields),
              std::vector<std::string>{});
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
