// Files a user may leave where the module and simhost expect their files: a
// named pipe, a folder that cannot be written, a damaged navigation file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace zu::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Far beyond a short flight's time, so that a run that waits for ever is
// killed and the test fails instead of hanging.
constexpr RunLimits kBounded{60s, false};
constexpr RunLimits kBoundedUnprivileged{60s, true};

nlohmann::json ProblemsOf(const nlohmann::json& state, const fs::path& file) {
    nlohmann::json found = nlohmann::json::array();
    for (const nlohmann::json& p : state.at("load_problems"))
        if (p.at("file") == file.string()) found.push_back(p);
    return found;
}

// Lines of `text` that hold `needle`.
size_t LinesWith(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
}

// A named pipe in place of the settings file or of a WAV file holds no
// flight: each is named in the state file as not a regular file, the pipe
// stays a pipe, and the flight runs to its end.
TEST(SimhostFiles, ANamedPipeForTheSettingsOrAWavFileIsNamedAndTheFlightFinishes) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path ini = aircraft / "ini" / "Kvx4f700.ini";
    const fs::path wav = aircraft / "sound" / "click_switch_small.wav";
    ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    ASSERT_TRUE(fs::remove(wav));
    ASSERT_EQ(::mkfifo(wav.c_str(), 0644), 0);
    const fs::path state = tmp.path() / "state.json";
    const ProcessResult r = RunSimhost(
        {"--aircraft", aircraft.string(), "--seconds", "2", "--state-json", state.string()},
        kBounded);
    ASSERT_FALSE(r.timed_out) << "simhost waited on a named pipe";
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json s = ReadJson(state);
    EXPECT_EQ(s.at("frames"), 60);
    for (const fs::path& pipe : {ini, wav}) {
        const nlohmann::json problems = ProblemsOf(s, pipe);
        ASSERT_FALSE(problems.empty()) << pipe << "\n" << s.at("load_problems");
        EXPECT_EQ(problems[0].at("what"), "not a regular file (a named pipe)");
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_EQ(LinesWith(r.err, "load problem: " + pipe.string() + ": not a regular file"), 1u)
            << r.err;
    }
}

// simhost's own inputs: a named pipe (or a folder) given as the start-up
// flight, the scenario, the panel configuration or the world file is
// refused at once with the input's usual exit code, and the message says
// it is not a regular file.
TEST(SimhostFiles, SimhostsOwnInputsThatAreNotRegularFilesAreRefusedAtOnce) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path pipe = tmp.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::vector<std::string> base = {"--aircraft",   aircraft.string(),
                                           "--seconds",    "1",
                                           "--state-json", (tmp.path() / "s.json").string()};
    struct Case {
        std::vector<std::string> more;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{"--flight", pipe.string()},
         4,
         "saved flight " + pipe.string() + " is not a regular file"},
        {{"--flight", tmp.path().string()}, 4, " is not a regular file"},
        {{"--scenario", pipe.string()}, 2, "not a regular file (a named pipe)"},
        {{"--panel", pipe.string()},
         4,
         "panel configuration " + pipe.string() + " is not a regular file (a named pipe)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ProcessResult r = RunSimhost(args, kBounded);
        ASSERT_FALSE(r.timed_out) << c.more[0] << " waited on a named pipe";
        EXPECT_EQ(r.exit_code, c.code) << c.more[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.more[0] << ": " << r.err;
        EXPECT_LT(r.took, 20s) << c.more[0];
    }
    // The world beside the FMS files.
    const fs::path world = aircraft / "FMS" / "stations.txt";
    fs::remove(world);
    ASSERT_EQ(::mkfifo(world.c_str(), 0644), 0);
    const ProcessResult r = RunSimhost(base, kBounded);
    ASSERT_FALSE(r.timed_out) << "the world file was waited on";
    EXPECT_EQ(r.exit_code, 4) << r.err;
    EXPECT_NE(r.err.find(world.string() + ": not a regular file (a named pipe)"), std::string::npos)
        << r.err;
}

// A settings folder the flight cannot write (as the unprivileged user: root
// writes any folder): the settings pass's failed writes are one load
// problem, told on one line of stderr. Without an "ini" folder at all the
// same pass is the ordinary case and nothing is said.
TEST(SimhostFiles, ASettingsFolderThatCannotBeWrittenIsOneProblemAndAMissingOneIsSilent) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path ini = aircraft / "ini" / "Kvx4f700.ini";
    const fs::path state = tmp.path() / "state.json";
    const std::vector<std::string> args = {"--aircraft", aircraft.string(), "--seconds",
                                           "2",          "--state-json",    state.string()};
    ASSERT_NO_FATAL_FAILURE(GiveToUnprivileged(tmp.path()));
    ASSERT_EQ(::chmod((aircraft / "ini").c_str(), 0555), 0);
    const ProcessResult r = RunSimhost(args, kBoundedUnprivileged);
    ::chmod((aircraft / "ini").c_str(), 0755);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json problems = ProblemsOf(ReadJson(state), ini);
    ASSERT_EQ(problems.size(), 1u) << problems;
    EXPECT_EQ(problems[0].at("what"), "not written: Permission denied");
    EXPECT_GT(problems[0].at("count").get<int>(), 1);  // every key of the pass
    EXPECT_EQ(LinesWith(r.err, ini.string()), 1u) << r.err;
    EXPECT_FALSE(fs::exists(ini));

    fs::remove_all(aircraft / "ini");
    const ProcessResult quiet = RunSimhost(args, kBoundedUnprivileged);
    ASSERT_EQ(quiet.exit_code, 0) << quiet.err;
    EXPECT_TRUE(ProblemsOf(ReadJson(state), ini).empty());
    EXPECT_EQ(LinesWith(quiet.err, "Kvx4f700.ini"), 0u) << quiet.err;
}

// The sample waypoint file carries no variation, so each flight completes
// it into "Fmswpt2.dat". An FMS folder that cannot be written keeps the
// copy an earlier flight made byte for byte, and says so; a waypoint file
// cut short is named with its partial record and gives no copy at all.
TEST(SimhostFiles, TheCompletedWaypointCopyIsNeverWrittenFromADamagedFileOrInPlace) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path fms = aircraft / "FMS";
    const fs::path copy = fms / "Fmswpt2.dat";
    const fs::path state = tmp.path() / "state.json";
    const std::vector<std::string> args = {"--aircraft", aircraft.string(), "--seconds",
                                           "1",          "--state-json",    state.string()};
    const std::string old = "an earlier flight's completed copy";
    WriteFile(copy, old);
    ASSERT_NO_FATAL_FAILURE(GiveToUnprivileged(tmp.path()));
    ASSERT_EQ(::chmod(copy.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fms.c_str(), 0555), 0);
    const ProcessResult locked = RunSimhost(args, kBoundedUnprivileged);
    ::chmod(fms.c_str(), 0755);
    ASSERT_EQ(locked.exit_code, 0) << locked.err;
    EXPECT_TRUE(ReadFile(copy) == old) << "the old copy was rewritten";
    const nlohmann::json problems = ProblemsOf(ReadJson(state), copy);
    ASSERT_EQ(problems.size(), 1u) << ReadJson(state).at("load_problems");
    EXPECT_EQ(problems[0].at("what"), "not written: Permission denied");

    // 55-byte records: cutting 20 bytes off the last leaves 35 of it.
    const fs::path waypoints = fms / "Fmswpt.dat";
    const auto size = static_cast<uintmax_t>(fs::file_size(waypoints));
    ASSERT_EQ(size % 55, 0u);
    fs::resize_file(waypoints, size - 20);
    fs::remove(copy);
    const ProcessResult cut = RunSimhost(args, kBounded);
    ASSERT_EQ(cut.exit_code, 0) << cut.err;
    const uintmax_t last = size / 55 - 1;
    const nlohmann::json damaged = ProblemsOf(ReadJson(state), waypoints);
    ASSERT_EQ(damaged.size(), 1u) << ReadJson(state).at("load_problems");
    EXPECT_EQ(damaged[0].at("what"), "damaged: record " + std::to_string(last) + " (from byte " +
                                         std::to_string(last * 55) + ") is cut: 35 of 55 bytes");
    EXPECT_FALSE(fs::exists(copy));
}

// A garbage or a missing magnetic model beside an earlier flight's completed
// waypoint copy: the copy stays byte for byte, and the state file and
// stderr say that the variations were not computed.
TEST(SimhostFiles, AGarbageOrMissingMagneticModelNeverRewritesTheCompletedCopy) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path model = aircraft / "FMS" / "Fmsmgv.dat";
    const fs::path copy = aircraft / "FMS" / "Fmswpt2.dat";
    const fs::path state = tmp.path() / "state.json";
    const std::vector<std::string> args = {"--aircraft", aircraft.string(), "--seconds",
                                           "1",          "--state-json",    state.string()};
    const std::string old = "an earlier flight's completed copy";
    WriteFile(copy, old);
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "garbage");
        if (missing) {
            fs::remove(model);
        } else {
            WriteFile(model, "garbage\n");
        }
        const ProcessResult r = RunSimhost(args, kBounded);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(ReadFile(copy) == old) << "the completed copy was rewritten";
        const nlohmann::json problems = ProblemsOf(ReadJson(state), copy);
        ASSERT_EQ(problems.size(), 1u) << ReadJson(state).at("load_problems");
        const std::string what = problems[0].at("what");
        EXPECT_NE(what.find("not written: the magnetic variations were not computed"),
                  std::string::npos)
            << what;
        EXPECT_EQ(LinesWith(r.err, "were not computed"), 1u) << r.err;
    }
}

// The settings file as the module writes it when it finds none (the link's
// server off, so that flights can run side by side), each throttle key of
// `section` holding `text(j)` for the j-th key in file order (IN_0, OUT_0,
// IN_1, ...), or its built-in value where `text` gives nothing.
template <typename Text>
std::string SettingsWithThrottleKeys(const std::string& section, Text text) {
    const char* in[8] = {"-4096", "0", "128", "2000", "14157", "14157", "14157", "14157"};
    const char* out[8] = {"128", "3000", "3010", "3020", "24000", "24000", "24000", "24000"};
    std::string file = "[Dirarov]\nSTAMP=15\nNETWORK_SERVER=0\n";
    for (const std::string table : {"ThrottlesGnd", "ThrottlesAir"}) {
        file += "[" + table + "]\n";
        for (int i = 0; i < 8; ++i) {
            for (int k = 0; k < 2; ++k) {
                const std::string given = table == section ? text(2 * i + k) : std::string();
                file += std::string("FS_TO_INTERNAL__") + (k == 0 ? "IN_" : "OUT_") +
                        std::to_string(i) + "=" +
                        (given.empty() ? (k == 0 ? in[i] : out[i]) : given) + "\n";
            }
        }
    }
    return file;
}

struct FlightEnd {
    double airspeed_kt = 0;
    double throttle[2] = {0, 0};
    nlohmann::json problems;
    std::string err;
};

// The sample's full-cockpit flight (engines started on the ground, then
// cruising at 10,000 ft) for 90 s with `settings` as the settings file.
FlightEnd FlyFullCockpit(const std::string& settings) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path ini = aircraft / "ini" / "Kvx4f700.ini";
    WriteFile(ini, settings);
    const fs::path state = tmp.path() / "state.json";
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--scenario",
                                        (aircraft / "scenarios" / "full-cockpit.txt").string(),
                                        "--seconds", "90", "--state-json", state.string()},
                                       kBounded);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    FlightEnd end;
    if (r.exit_code != 0) return end;
    const nlohmann::json s = ReadJson(state);
    const nlohmann::json& a = s.at("aircraft");
    end.airspeed_kt = a.at("indicated_airspeed_kt").get<double>();
    for (int e = 0; e < 2; ++e) end.throttle[e] = a.at("engines")[e].at("throttle").get<double>();
    end.problems = ProblemsOf(s, ini);
    end.err = r.err;
    return end;
}

// A throttle key holding text that is no finite number, as a user's editor
// or script may leave it: the engines keep the built-in lever mapping (one
// such key in the air table used to put both engines in full reverse at
// cruise, 109 kt where the flight flies 187), and each bad key is named
// once with its section and text. Every key of each table meets each of the
// five texts across the flights.
TEST(SimhostFiles, AThrottleKeyThatIsNoFiniteNumberKeepsTheBuiltInTableAndIsNamed) {
    const FlightEnd built_in =
        FlyFullCockpit(SettingsWithThrottleKeys("", [](int) { return std::string(); }));
    ASSERT_GT(built_in.airspeed_kt, 150.0);
    EXPECT_TRUE(built_in.problems.empty()) << built_in.problems;

    const std::string bad[5] = {"nan", "inf", "-inf", "1e308", "1e39"};
    for (const std::string section : {"ThrottlesAir", "ThrottlesGnd"}) {
        // One key alone among the built-in values.
        const FlightEnd one = FlyFullCockpit(SettingsWithThrottleKeys(
            section, [](int j) { return j == 9 ? std::string("nan") : std::string(); }));
        EXPECT_NEAR(one.airspeed_kt, built_in.airspeed_kt, 1.0) << section;
        EXPECT_EQ(one.problems.size(), 1u) << section << one.problems;
        const std::string told = "[" + section +
                                 "] FS_TO_INTERNAL__OUT_4=nan: not a finite number; the "
                                 "throttle table keeps its values";
        if (!one.problems.empty()) {
            EXPECT_EQ(one.problems[0].at("what"), told);
        }
        for (int shift = 0; shift < 5; ++shift) {
            const FlightEnd end = FlyFullCockpit(
                SettingsWithThrottleKeys(section, [&](int j) { return bad[(j + shift) % 5]; }));
            const std::string flight = section + " shift " + std::to_string(shift);
            EXPECT_NEAR(end.airspeed_kt, built_in.airspeed_kt, 1.0) << flight;
            for (int e = 0; e < 2; ++e) {
                EXPECT_NEAR(end.throttle[e], built_in.throttle[e], 1.0) << flight;
            }
            EXPECT_EQ(end.problems.size(), 16u) << flight << end.problems;
            for (int j = 0; j < static_cast<int>(std::min<size_t>(16, end.problems.size())); ++j) {
                const std::string key = std::string("FS_TO_INTERNAL__") +
                                        (j % 2 == 0 ? "IN_" : "OUT_") + std::to_string(j / 2);
                const std::string named = "[" + section + "] " + key + "=" + bad[(j + shift) % 5];
                const nlohmann::json& p = end.problems[j];
                EXPECT_EQ(p.at("what").get<std::string>().rfind(named + ": ", 0), 0u)
                    << flight << " " << p;
                EXPECT_EQ(p.at("count"), 1) << flight << " " << p;
                EXPECT_EQ(LinesWith(end.err, named + ":"), 1u) << flight << end.err;
            }
        }
    }
}

// A throttle table that falls, or whose outputs leave the power lever's
// positions 128..24000, as a user's edit may leave it: the engines keep the
// built-in mapping, and the table is named once. An output of 0, -1 or
// -3e38 in the air table used to fly both engines in full reverse (109 kt
// where the flight flies 187), 3e38 gave full power, and a current file
// missing one output read it as 0. A lever step (`Throttles_delta`) outside
// 0..16383 keeps its default: 2147483647 used to leave the throttles at
// idle.
TEST(SimhostFiles, AThrottleTableThatCannotMapTheLeversKeepsTheBuiltInOneAndIsNamed) {
    const auto settings = [](int key, const std::string& text) {
        return SettingsWithThrottleKeys("ThrottlesAir",
                                        [&](int j) { return j == key ? text : std::string(); });
    };
    const FlightEnd built_in = FlyFullCockpit(settings(-1, ""));
    ASSERT_GT(built_in.airspeed_kt, 150.0);
    EXPECT_TRUE(built_in.problems.empty()) << built_in.problems;

    struct Case {
        std::string settings;
        std::string named;  // how the problem begins
    };
    std::vector<Case> cases;
    // OUT_4 is key 9 in file order, IN_4 key 8.
    for (const char* out : {"0", "-1", "-3e38", "3e38", "24001"}) {
        cases.push_back({settings(9, out), std::string("[ThrottlesAir] FS_TO_INTERNAL__OUT_4=") +
                                               (out == std::string("-3e38")  ? "-3e+38"
                                                : out == std::string("3e38") ? "3e+38"
                                                                             : out) +
                                               ": outside"});
    }
    cases.push_back({settings(9, "3015"), "[ThrottlesAir] FS_TO_INTERNAL__OUT_4=3015: below"});
    cases.push_back({settings(8, "1000"), "[ThrottlesAir] FS_TO_INTERNAL__IN_4=1000: below"});
    std::string missing = settings(-1, "");
    const std::string out_4 = "FS_TO_INTERNAL__OUT_4=24000\n";
    missing.erase(missing.rfind(out_4), out_4.size());  // the air table's
    cases.push_back({missing, "[ThrottlesAir] FS_TO_INTERNAL__OUT_4 (missing, read as 0)"});
    for (const char* delta : {"2147483647", "-3"}) {
        cases.push_back({settings(-1, "") + "[Throttles]\nThrottles_delta=" + delta + "\n",
                         std::string("[Throttles] Throttles_delta=") + delta +
                             ": outside 0..16383; the default 12 is kept"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const FlightEnd end = FlyFullCockpit(c.settings);
        EXPECT_NEAR(end.airspeed_kt, built_in.airspeed_kt, 1.0);
        for (int e = 0; e < 2; ++e) EXPECT_NEAR(end.throttle[e], built_in.throttle[e], 1.0);
        EXPECT_EQ(end.problems.size(), 1u) << end.problems;
        if (end.problems.empty()) continue;
        const std::string what = end.problems[0].at("what");
        EXPECT_EQ(what.rfind(c.named, 0), 0u) << what;
        EXPECT_EQ(end.problems[0].at("count"), 1);
        EXPECT_EQ(LinesWith(end.err, c.named), 1u) << end.err;
    }
}

}  // namespace
}  // namespace zu::e2e
