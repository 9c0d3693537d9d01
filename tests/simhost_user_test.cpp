// simhost as a user meets it: stopped by a signal, and given bad files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "zu/platform/ini_file.h"
#include "zu/platform/net_session.h"
#include "zu/platform/paths.h"
#include "zu/platform/sound_device.h"
#include "zu/simhost/cli.h"
#include "zu/simhost/instructor_failures.h"
#include "zu/simhost/panel_config.h"
#include "zu/simhost/progress.h"
#include "zu/simhost/saved_flights.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"
#include "zu/simhost/world.h"

namespace zu::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kBound = std::chrono::seconds(20);

// simhost running in the background, its standard output (and with
// `stderr_too` its standard error) on a pipe.
class Background {
  public:
    explicit Background(const std::vector<std::string>& args, bool stderr_too = false) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<std::string> store = {SimhostExe().string()};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(stderr_too ? out[1] : null, 2);
            ::close(out[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Background() {
        if (pid_ > 0 && code_ == kRunning) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // Reads standard output until it holds `text` `times` times (bounded); false when the
    // program ended or the bound passed first.
    bool WaitForOutput(const std::string& text, int times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        const auto seen = [&]() {
            int n = 0;
            for (size_t at = output_.find(text); at != std::string::npos && n < times;
                 at = output_.find(text, at + 1)) {
                ++n;
            }
            return n >= times;
        };
        while (!seen()) {
            if (out_ < 0 || std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            output_.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    // Closes the reading end of the output, as a terminal that went away:
    // the program's writes to it fail from now on.
    void CloseOutput() {
        if (out_ >= 0) ::close(out_);
        out_ = -1;
    }
    // Whether the program has ended by now (does not wait).
    bool Ended() {
        int status = 0;
        if (code_ == kRunning && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        return code_ != kRunning;
    }
    // The exit code once the program has ended (bounded: -1 when it has not,
    // -2 when it did not exit by itself).
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (code_ == kRunning && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        WaitForOutput("\x01");  // the rest of the output, up to its end
        return code_ == kRunning ? -1 : code_;
    }
    const std::string& output() const { return output_; }

  private:
    static constexpr int kRunning = -100;
    pid_t pid_ = -1;
    int out_ = -1;
    int code_ = kRunning;
    std::string output_;
};

// A stop signal ends a long real-time flight as its end would: the state
// file, the summary and a log whose last line is whole.
void StopsCleanlyOn(int signal, int expected_code) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path out = tmp.path() / "out";
    Background sim(
        {"--aircraft", aircraft.string(), "--realtime", "--seconds", "600", "--out", out.string()});
    // The audio line comes once the gauges are installed and the frames run.
    ASSERT_TRUE(sim.WaitForOutput("audio: ")) << sim.output();
    sim.Signal(signal);
    EXPECT_EQ(sim.Wait(), expected_code) << sim.output();
    EXPECT_NE(sim.output().find(" frames, "), std::string::npos) << sim.output();
    const nlohmann::json state = ReadJson(out / "state.json");
    EXPECT_GE(state["frames"].get<int>(), 0);  // however far it came
    EXPECT_FALSE(state["gauges"].empty());
    const std::string log = ReadFile(out / "simhost.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    EXPECT_NE(log.find("stopped by "), std::string::npos);
    EXPECT_NE(log.find(": stop\n"), std::string::npos);
}

TEST(SimhostStop, SigtermEndsTheFlightCleanlyWith143) {
    StopsCleanlyOn(SIGTERM, 143);
}

TEST(SimhostStop, SigintEndsTheFlightCleanlyWith130) {
    StopsCleanlyOn(SIGINT, 130);
}

// The highest frame of the event log's lines ("frame N: ...").
long LastLoggedFrame(const std::string& log) {
    long last = -1;
    for (size_t at = log.find("frame "); at != std::string::npos; at = log.find("\nframe ", at)) {
        at += log[at] == '\n' ? 7 : 6;
        last = std::max(last, std::strtol(log.c_str() + at, nullptr, 10));
    }
    return last;
}

// A flight killed without warning still leaves its log up to about a second
// before the kill: 6 s into a real-time flight at 30 frames a second, frame
// 120 (4 s) at least is on disk.
TEST(SimhostStop, AKilledFlightLeavesItsEventLogUpToTheLastSecond) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path out = tmp.path() / "out";
    Background sim({"--aircraft", aircraft.string(), "--realtime", "--seconds", "600", "--fps",
                    "30", "--no-audio", "--out", out.string()},
                   true);
    // Progress is reported once a second after the first 5 s of wall time:
    // its second line comes 6 s in.
    ASSERT_TRUE(sim.WaitForOutput("simhost: simulated ", 2)) << sim.output();
    sim.Signal(SIGKILL);
    EXPECT_EQ(sim.Wait(), -2);
    const std::string log = ReadFile(out / "simhost.log");
    EXPECT_GE(LastLoggedFrame(log), 120) << log.size() << " bytes";
}

TEST(SimhostStop, ASecondSignalEndsItAtOnce) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    Background sim({"--aircraft", aircraft.string(), "--realtime", "--seconds", "600", "--out",
                    (tmp.path() / "out").string()});
    ASSERT_TRUE(sim.WaitForOutput("audio: ")) << sim.output();
    sim.Signal(SIGINT);
    sim.Signal(SIGINT);
    EXPECT_EQ(sim.Wait(), 130);
}

// The keys of the module's section of a saved flight (0 without it).
size_t CockpitKeys(const fs::path& flight) {
    const std::vector<IniEntry> entries = ReadIniEntries(flight);
    return static_cast<size_t>(std::count_if(
        entries.begin(), entries.end(), [](const IniEntry& e) { return e.section == "zodudori"; }));
}

// Waits (bounded) for the saved flight `file` to be renamed into place with
// fewer cockpit keys than `at_least` after it held that many: a fresh save
// has replaced the complete one, and the module is adding its keys to it.
bool WaitForAFreshSave(const fs::path& file, size_t at_least) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    ::inotify_add_watch(watch, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    bool complete = false;
    bool fresh = false;
    while (!fresh && std::chrono::steady_clock::now() < deadline) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            alignas(inotify_event) char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
        const size_t keys = fs::exists(file) ? CockpitKeys(file) : 0;
        if (keys >= at_least) complete = true;
        fresh = complete && keys < at_least;
    }
    ::close(watch);
    return fresh;
}

// A flight stopped by `signal` `delay` after its second save's file is
// renamed into place, on the real clock; with `hang_up` its terminal (the
// pipe of its standard output and error) is closed first.
struct StopAfterSave {
    std::chrono::milliseconds delay{0};
    bool fresh = false;
    int code = 0;
    size_t keys = 0;
    bool state_valid = false;
    uint64_t finish_frames = 0;
    std::string log;
    std::string output;
};

// The sample cockpit saves 61 keys.
constexpr size_t kCockpitKeys = 61;

// Runs one flight per delay, side by side.
std::vector<StopAfterSave> StopsAfterASave(int signal,
                                           std::vector<std::chrono::milliseconds> delays,
                                           bool hang_up) {
    std::vector<StopAfterSave> runs(delays.size());
    for (size_t i = 0; i < runs.size(); ++i) runs[i].delay = delays[i];
    std::vector<std::thread> threads;
    for (StopAfterSave& run : runs) {
        threads.emplace_back([&run, signal, hang_up] {
            TempDir tmp;
            const fs::path aircraft = CopySampleAircraft(tmp.path());
            const fs::path documents = tmp.path() / "Documents";
            const fs::path flight = documents / simhost::kSavedFlightsFolder / "Base.FLT";
            fs::create_directories(flight.parent_path());
            const fs::path scenario = tmp.path() / "saves.txt";
            WriteFile(scenario, "at 3 save-flight Base\nat 7 save-flight Base\n");
            Background sim(
                {"--aircraft", aircraft.string(), "--realtime", "--seconds", "600", "--scenario",
                 scenario.string(), "--documents", documents.string(), "--link-port", "0",
                 "--no-audio", "--out", (tmp.path() / "out").string()},
                true);
            run.fresh = WaitForAFreshSave(flight, kCockpitKeys);
            if (hang_up) sim.CloseOutput();
            std::this_thread::sleep_for(run.delay);
            sim.Signal(signal);
            run.code = sim.Wait();
            run.output = sim.output();
            run.keys = CockpitKeys(flight);
            run.log = ReadFile(tmp.path() / "out" / "simhost.log");
            // A parse error thrown here would end the whole test program.
            const nlohmann::json state =
                nlohmann::json::parse(ReadFile(tmp.path() / "out" / "state.json"), nullptr, false);
            run.state_valid = state.is_object() && state.contains("frames");
            if (state.is_object()) run.finish_frames = state.value("save_finish_frames", 0u);
        });
    }
    for (std::thread& t : threads) t.join();
    return runs;
}

// A stop right after a save waits for the module to write its cockpit state
// into the flight file (ten groups, one per 64 ms tick, once it has read the
// save counter): the file it replaced held the cockpit, and so must it. The
// signal comes 0, 0.1, 0.3 and 0.6 s after the second save's file is
// renamed into place.
TEST(SimhostStop, AStopRightAfterASaveLeavesTheWholeCockpitInTheFile) {
    const std::vector<StopAfterSave> runs =
        StopsAfterASave(SIGTERM, {0ms, 100ms, 300ms, 600ms}, false);
    for (const StopAfterSave& run : runs) {
        SCOPED_TRACE("SIGTERM " + std::to_string(run.delay.count()) + " ms after the rename");
        ASSERT_TRUE(run.fresh) << run.output;
        EXPECT_EQ(run.code, 143) << run.output;
        EXPECT_EQ(run.keys, kCockpitKeys) << run.output;
    }
    // Right after the rename the module has written nothing yet: the user is
    // told why the run goes on, and the state file counts its frames.
    EXPECT_NE(runs[0].output.find("simhost: finishing the save: "), std::string::npos)
        << runs[0].output;
    EXPECT_GT(runs[0].finish_frames, 0u);
}

// The last line of `log` (without its line break).
std::string LastLine(const std::string& log) {
    if (log.empty() || log.back() != '\n') return log;
    const size_t begin = log.rfind('\n', log.size() - 2);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, log.size() - begin - 2);
}

// A terminal closed over ssh hangs up: SIGHUP, and every write to the
// terminal fails from then on. The flight ends as on SIGTERM, with 129: the
// save made just before is finished (it used to hold 1 of its 61 keys), the
// state file is written and the log says so and ends with `stop`.
TEST(SimhostStop, AHangUpRightAfterASaveWithTheTerminalGoneEndsTheFlightCleanly) {
    const std::vector<StopAfterSave> runs = StopsAfterASave(SIGHUP, {0ms, 100ms, 300ms}, true);
    for (const StopAfterSave& run : runs) {
        SCOPED_TRACE("SIGHUP " + std::to_string(run.delay.count()) + " ms after the rename");
        ASSERT_TRUE(run.fresh);
        EXPECT_EQ(run.code, 129);
        EXPECT_EQ(run.keys, kCockpitKeys);
        EXPECT_TRUE(run.state_valid);
        EXPECT_NE(run.log.find(": stopped by SIGHUP\n"), std::string::npos) << LastLine(run.log);
        const std::string last = LastLine(run.log);
        EXPECT_TRUE(last.size() >= 6 && last.compare(last.size() - 6, 6, ": stop") == 0) << last;
    }
}

// Started under nohup (SIGHUP ignored), simhost keeps flying when its
// terminal hangs up; otherwise the hang-up is its stop signal. A closed
// terminal's write fails instead of ending the process. In a child
// process, whose stop request stays its own.
TEST(SimhostStop, AHangUpStopsTheFlightUnlessStartedUnderNohup) {
    for (const bool nohup : {false, true}) {
        SCOPED_TRACE(nohup ? "under nohup" : "from a terminal");
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (nohup) ::signal(SIGHUP, SIG_IGN);
            simhost::InstallStopSignals();
            ::raise(SIGHUP);
            int pipe_ends[2];
            if (::pipe(pipe_ends) != 0) ::_exit(90);
            ::close(pipe_ends[0]);
            const bool write_failed = ::write(pipe_ends[1], "x", 1) < 0 && errno == EPIPE;
            ::_exit(!write_failed ? 91 : simhost::StopSignal() == (nohup ? 0 : SIGHUP) ? 0 : 92);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "91: the write did not fail; 92: the stop signal";
    }
}

// The settings file a start finds from an older installation: its stamp is
// not 15, its keys the user's own.
const char* const kStaleSettings =
    "[Dirarov]\nSTAMP=14\nSOUND_VOLUME=77\nSURROUND_SOUND=1\nNETWORK_SERVER=0\n"
    "SPLIT_PLS_SYNC_FACTOR=5\nAP_DISC_BUTTON_NUMBER=9\n"
    "[ThrottlesGnd]\nFS_TO_INTERNAL__OUT_4=20000\n[ThrottlesAir]\nFS_TO_INTERNAL__IN_3=1500\n";

// The keys of `entries` that do not hold their value of `wanted` (missing
// ones among them).
std::vector<std::string> KeysAmiss(const std::vector<IniEntry>& entries,
                                   const std::vector<IniEntry>& wanted) {
    std::vector<std::string> amiss;
    for (const IniEntry& w : wanted) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const IniEntry& e) {
            return e.section == w.section && e.key == w.key;
        });
        if (found == entries.end() || found->value != w.value) amiss.push_back(w.key);
    }
    return amiss;
}

// Renames onto `name` that inotify `watch` reports within 20 ms.
int RenamesOnto(int watch, const std::string& name) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) return 0;
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    int renames = 0;
    for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        renames += e->len > 0 && name == e->name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    return renames;
}

// Starts killed at 30 moments of the settings file's defaults pass, each
// from the old file: a kill after the n-th replacement of the file the
// test sees, n drawn with a fixed seed (the start goes on writing while
// the kill is on its way). No file afterwards holds the stamp 15 unless it
// holds every key of the pass: a start once killed with the stamp written
// first left `STAMP=15` beside the old `SOUND_VOLUME=77`, which the next
// start took as current.
TEST(SimhostStop, AKillDuringTheSettingsDefaultsNeverLeavesTheStampOverOldKeys) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path ini = aircraft / "ini" / "Kvx4f700.ini";
    const std::vector<IniEntry> pass = DefaultSettingsFile();
    std::mt19937 draw(52);
    std::uniform_int_distribution<int> replacements(1, 50);
    int cut = 0;  // kills that left the old stamp
    for (int start = 0; start < 30; ++start) {
        WriteFile(ini, kStaleSettings);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, ini.parent_path().c_str(), IN_MOVED_TO), 0);
        const int kill_after = replacements(draw);
        Background sim({"--aircraft", aircraft.string(), "--seconds", "5", "--link-port", "0",
                        "--no-audio", "--quiet", "--out", (tmp.path() / "out").string()});
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        int seen = 0;
        while (seen < kill_after && !sim.Ended() && std::chrono::steady_clock::now() < deadline) {
            seen += RenamesOnto(watch, ini.filename().string());
        }
        sim.Signal(SIGKILL);
        sim.Wait();
        ::close(watch);
        const std::vector<IniEntry> left = ReadIniEntries(ini);
        const bool stamped = std::any_of(left.begin(), left.end(), [](const IniEntry& e) {
            return e.section == "Dirarov" && e.key == "STAMP" && e.value == "15";
        });
        SCOPED_TRACE("start " + std::to_string(start) + ", killed after " + std::to_string(seen) +
                     " replacements");
        if (stamped) {
            const std::vector<std::string> amiss = KeysAmiss(left, pass);
            EXPECT_TRUE(amiss.empty()) << "STAMP=15 beside " << amiss.size() << " keys amiss, "
                                       << (amiss.empty() ? "" : amiss[0]);
        } else {
            ++cut;
        }
    }
    // The kills came during the pass, not only after it.
    EXPECT_GT(cut, 0);
}

TEST(SimhostBadFiles, AnEmptyPanelConfigurationIsAnError) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    for (const std::string& text : {std::string(),
                                    std::string("\x7f"
                                                "ELF\x02\x01garbage\n"),
                                    std::string("[Window00]\nsize_mm=10,10\n")}) {
        WriteFile(aircraft / "panel" / "panel.cfg", text);
        const ProcessResult r = RunSimhost(
            {"--aircraft", aircraft.string(), "--state-json", (tmp.path() / "s.json").string()});
        EXPECT_EQ(r.exit_code, 4) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("panel.cfg"), std::string::npos) << r.err;
    }
}

TEST(SimhostBadFiles, DamagedPanelLinesAreWarnedWithTheirLineNumbers) {
    const std::string text = std::string(
                                 "[Window00]\n"
                                 "gauge00=ZeveridUvo!maingauge, 0, 0, 25\n"
                                 "gauge01=ZeveridUvo!Stby Altimeter, 10, ") +
                             '\0' +
                             "20, 124\n"
                             "[VCockpit01]\n"
                             "gauge00=ZeveridUvo!VSI1_VC, 0, 0, 163\n"
                             "[Window01]\n"
                             "stray text\n";
    const simhost::PanelConfig panel = simhost::ParsePanelConfig(text);
    ASSERT_EQ(panel.windows.size(), 2u);
    EXPECT_EQ(panel.windows[0].gauges.size(), 1u);
    ASSERT_EQ(panel.warnings.size(), 3u);
    EXPECT_EQ(panel.warnings[0], "line 3: holds a NUL byte; the line is skipped");
    EXPECT_EQ(panel.warnings[1], "line 5: gauge line outside a [WindowNN] section; skipped");
    EXPECT_EQ(panel.warnings[2], "line 7: line without '=' ignored");
}

TEST(SimhostBadFiles, AStartUpFlightOutsideTheFlyableRangeIsRefused) {
    TempDir tmp;
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Altitude", "1e308"}, {"Altitude", "-2000"}, {"Altitude", "60001"},
        {"Speed", "1000.5"},   {"Speed", "inf"},      {"Heading", "nan"},
        {"Heading", "1e39"},   {"Heading", "360.5"},  {"Heading", "-1"}};
    for (const auto& [key, value] : bad) {
        const fs::path file = tmp.path() / "Bad.FLT";
        std::string text = "[Main]\nTitle=Bad\n[Position]\nLatitude=45\nLongitude=10\n";
        for (const char* k : {"Altitude", "Heading", "Speed"}) {
            text += std::string(k) + "=" + (key == k ? value : std::string("100")) + "\n";
        }
        WriteFile(file, text);
        simhost::SavedFlight flight;
        std::string error;
        EXPECT_FALSE(simhost::ReadSavedFlight(file, &flight, &error)) << key << "=" << value;
        EXPECT_NE(error.find(key), std::string::npos) << error;
    }
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    WriteFile(tmp.path() / "High.FLT",
              "[Position]\nLatitude=45\nLongitude=10\nAltitude=1e308\nHeading=0\nSpeed=100\n");
    const ProcessResult r =
        RunSimhost({"--aircraft", aircraft.string(), "--flight", (tmp.path() / "High.FLT").string(),
                    "--out", (tmp.path() / "out").string()});
    EXPECT_EQ(r.exit_code, 4);
    // The value in its short form, not its 309 digits.
    EXPECT_NE(r.err.find("Altitude 1e+308 ft"), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 300u) << r.err;
}

// A flight's ground flag is 1 or 0: any other text, which was read as "on
// the ground", is refused by its key; a flight without it stands on the
// ground. In the air, a flight below the ground there is refused by its
// altitude.
TEST(SimhostBadFiles, AStartUpFlightsGroundFlagIsOneOrZeroAndInTheAirItIsAboveTheGround) {
    TempDir tmp;
    const fs::path file = tmp.path() / "Flag.FLT";
    const std::string position =
        "[Main]\nTitle=Flag\n[Position]\nLatitude=45\nLongitude=10\nAltitude=3000\nHeading=90\n"
        "Speed=150\n";
    for (const std::string value : {"nan", "0.0", "yes", "", "2"}) {
        WriteFile(file, position + "OnGround=" + value + "\n");
        simhost::SavedFlight flight;
        std::string error;
        EXPECT_FALSE(simhost::ReadSavedFlight(file, &flight, &error)) << value;
        EXPECT_NE(error.find("[Position] OnGround"), std::string::npos) << error;
    }
    for (const auto& [line, on_ground] : {std::pair<std::string, bool>{"OnGround=0\n", false},
                                          {"OnGround= 1\n", true},
                                          {"", true}}) {
        WriteFile(file, position + line);
        simhost::SavedFlight flight;
        std::string error;
        EXPECT_TRUE(simhost::ReadSavedFlight(file, &flight, &error)) << line << error;
        EXPECT_EQ(flight.on_ground, on_ground) << line;
    }

    // XZVA at 45 N 10 E lies at 300 ft.
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    WriteFile(file,
              "[Position]\nLatitude=45\nLongitude=10\nAltitude=100\nHeading=90\nSpeed=150\n"
              "OnGround=0\n");
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--flight", file.string(),
                                        "--out", (tmp.path() / "out").string()});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.err.find("[Position] Altitude 100 ft"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("below the ground there, 300 ft"), std::string::npos) << r.err;
}

// The aircraft's sections of a saved flight are checked as its position
// is: a value missing, not a finite number or outside what it sets, a
// switch neither 0 nor 1, a second section, each refused by its section and
// key (or line).
TEST(SimhostBadFiles, TheAircraftsSectionsOfAStartUpFlightAreRefusedByTheirKeys) {
    TempDir tmp;
    const fs::path file = tmp.path() / "Whole.FLT";
    simhost::SavedFlight whole;
    whole.title = "Whole";
    whole.latitude = 45;
    whole.longitude = 10;
    whole.altitude_ft = 300;
    whole.motion = simhost::SavedMotion{};
    whole.engines = {simhost::SavedEngine{}, simhost::SavedEngine{}};
    whole.controls = simhost::SavedControls{};
    whole.radios = simhost::SavedRadios{};
    struct Bad {
        const char* section;
        const char* key;
        const char* value;  // null: the key removed
    };
    const Bad bad[] = {
        {"Engine1", "Nh", "1e39"},
        {"Engine2", "BladeAngle", "329"},
        {"Engine2", "Running", "yes"},
        {"Engine1", "Fuel", "-1"},
        {"Controls", "Flaps", "nan"},
        {"Controls", "ElevatorTrim", "16384"},
        {"Controls", "ParkingBrake", "0.0"},
        {"Motion", "VerticalSpeed", nullptr},
        {"Motion", "Bank", "inf"},
        {"Radios", "Com1", "200"},
        {"Radios", "Adf2", "0"},
        {"Radios", "Transponder", "2890"},
    };
    for (const Bad& b : bad) {
        std::string error;
        ASSERT_TRUE(simhost::WriteSavedFlight(file, whole, &error)) << error;
        simhost::SavedFlight flight;
        ASSERT_TRUE(simhost::ReadSavedFlight(file, &flight, &error)) << error;
        platform::WritePrivateProfileString(b.section, b.key, b.value,
                                            platform::FromHostPath(file.string()).c_str());
        EXPECT_FALSE(simhost::ReadSavedFlight(file, &flight, &error)) << b.section << " " << b.key;
        EXPECT_NE(error.find("[" + std::string(b.section) + "] " + b.key), std::string::npos)
            << error;
    }
    std::string error;
    ASSERT_TRUE(simhost::WriteSavedFlight(file, whole, &error)) << error;
    const std::string text = ReadFile(file);
    const auto second = std::count(text.begin(), text.end(), '\n') + 1;
    WriteFile(file, text + "[Engine1]\nRunning=1\n");
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--flight", file.string(),
                                        "--out", (tmp.path() / "out").string()});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.err.find("Whole.FLT: line " + std::to_string(second) + ": a second [Engine1]"),
              std::string::npos)
        << r.err;
}

// The text between `open` and the next `close` of a message.
std::string Field(const std::string& message, const std::string& open, char close) {
    const size_t from = message.find(open);
    if (from == std::string::npos) return "(no " + open + ")";
    const size_t start = from + open.size();
    return message.substr(start, message.find(close, start) - start);
}

// Whatever a damaged file holds, a message echoes at most 80 characters of a
// field, with the bytes outside printable ASCII shown as \xNN.
TEST(SimhostBadFiles, EchoedFieldsAreCutAndEscaped) {
    std::string huge = "\x01\xB0";
    huge += std::string(2 << 20, 'G');
    const std::string cut = "\\x01\\xB0" + std::string(72, 'G') + "...";

    const simhost::PanelConfig panel =
        simhost::ParsePanelConfig("[Window00]\ngauge00=" + huge + ", 0, 0, 25\n");
    ASSERT_EQ(panel.warnings.size(), 1u);
    EXPECT_EQ(Field(panel.warnings[0], "gauge '", '\''), cut);

    simhost::World world;
    std::string error;
    EXPECT_FALSE(
        simhost::ParseWorld("\n\x7f"
                            "ELF\x02\x01" +
                                std::string(100000, 'x') + " 1\n",
                            &world, &error));
    EXPECT_EQ(error, "line 2: unknown entry \\x7FELF\\x02\\x01" + std::string(65, 'x') + "...");

    // Through the program: a gauge the module does not have, named by 2 MB.
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path cfg = aircraft / "panel" / "panel.cfg";
    WriteFile(cfg, ReadFile(cfg) + "[Window90]\ngauge00=ZeveridUvo!" + huge + ", 0, 0, 25\n");
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--seconds", "0.1",
                                        "--state-json", (tmp.path() / "s.json").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err.substr(0, 400);
    EXPECT_LT(r.err.size(), 2000u);
    EXPECT_EQ(Field(r.err, "no gauge '", '\''), cut) << r.err.substr(0, 400);
}

// A field of a scenario line: 3,000 characters with an escape sequence, a
// bell and a byte that is no character at its head.
const std::string kJunk = "\x1b[2J\x07\xff" + std::string(3000, 'Q');
const std::string kJunkEchoed = "\\x1B[2J\\x07\\xFF" + std::string(65, 'Q') + "...";

// What simhost writes for a scenario stays readable: printable ASCII, lines
// under 400 characters, no field echoed past 80 characters.
void ExpectReadable(const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_LT(line.size(), 400u) << what << ": " << line.substr(0, 400);
        for (const char c : line) {
            ASSERT_TRUE(c >= 0x20 && c < 0x7F)
                << what << ": byte " << int(c) << " in " << line.substr(0, 400);
        }
        EXPECT_EQ(line.find(std::string(81, 'Q')), std::string::npos) << what;
    }
}

TEST(SimhostBadFiles, ScenarioFieldsAreEchoedCutAndEscaped) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path scenario = tmp.path() / "junk.txt";
    // Lines refused when the scenario is read or checked against the panel:
    // each named by its line, the field echoed cut and escaped.
    for (const std::string& line : {
             "at 1 " + kJunk,                                 // no such command
             "at " + kJunk + " snapshot",                     // no time
             "at 1 cdu " + kJunk,                             // no key for ESC
             "at 1 cdu ENTER Q" + kJunk,                      // no key for ESC, later
             "at 1 click " + kJunk + " 0",                    // no such gauge
             "at 1 expect element FMS " + kJunk + " hidden",  // no element index
             "at 1 expect element FMS 0 " + kJunk,            // no such field
             "at 1 expect " + kJunk,                          // no such check
             "at 1 offset 0x100 u8 " + kJunk,                 // no value
         }) {
        WriteFile(scenario, "# junk\n" + line + "\n");
        const ProcessResult r =
            RunSimhost({"--aircraft", aircraft.string(), "--scenario", scenario.string(),
                        "--state-json", (tmp.path() / "refused.json").string()});
        const std::string what = line.substr(0, 40);
        EXPECT_EQ(r.exit_code, simhost::kExitUsage) << what;
        EXPECT_NE(r.err.find("junk.txt:2: "), std::string::npos) << what;
        ExpectReadable(r.err, what);
    }

    // Lines that run and fail, or run with a long number: stderr and the
    // state file's results alike.
    std::string fields;
    for (int i = 0; i < 4; ++i) fields += " " + kJunk.substr(0, 700);
    WriteFile(scenario, "at 0.1 expect shows FMS " + kJunk +
                            "\n"
                            "at 0.1 expect shows Torque1 " +
                            kJunk +
                            "\n"
                            "at 0.1 expect element " +
                            kJunk +
                            " 0 hidden\n"
                            "at 0.1 expect named " +
                            kJunk +
                            " 1\n"
                            "at 0.1 expect played " +
                            kJunk +
                            "\n"
                            "at 0.1 expect lit FMS" +
                            fields +
                            "\n"
                            "at 0.1 brakes 0.5" +
                            std::string(3000, '0') + "\n");
    const fs::path state = tmp.path() / "s.json";
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--scenario",
                                        scenario.string(), "--state-json", state.string()});
    EXPECT_EQ(r.exit_code, simhost::kExitCheckFailed) << r.err.substr(0, 400);
    ExpectReadable(r.err, "failed checks");
    for (int line = 1; line <= 6; ++line) {
        EXPECT_NE(r.err.find("junk.txt:" + std::to_string(line) + ": "), std::string::npos) << line;
    }
    EXPECT_NE(r.err.find("'" + kJunkEchoed + "'"), std::string::npos) << r.err.substr(0, 400);
    const nlohmann::json results = ReadJson(state)["scenario"]["commands"];
    ASSERT_EQ(results.size(), 7u);
    for (const nlohmann::json& result : results) {
        const std::string command = result["command"].get<std::string>();
        ExpectReadable(command, "command " + command.substr(0, 40));
        EXPECT_LE(command.size(), 83u) << command;
        const std::string message = result["message"].get<std::string>();
        EXPECT_EQ(message.find_first_of("\x1b\x07"), std::string::npos) << message;
        EXPECT_EQ(message.find(std::string(81, 'Q')), std::string::npos) << message;
    }
    EXPECT_EQ(results[0]["command"], "expect shows FMS " + kJunkEchoed.substr(0, 63) + "...");
}

// The scenario's own file name and a flight name that cannot be saved are
// shown as the fields are: escaped and cut.
TEST(SimhostBadFiles, TheScenarioNameAndAFailedSaveAreEchoedCutAndEscaped) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const std::string odd = "\x07\x1b" + std::string(200, 'N');
    const fs::path scenario = tmp.path() / (odd + ".txt");
    WriteFile(scenario, "at 1 nosuchthing\n");
    ProcessResult r =
        RunSimhost({"--aircraft", aircraft.string(), "--scenario", scenario.string()});
    EXPECT_EQ(r.exit_code, simhost::kExitUsage);
    EXPECT_NE(r.err.find("\\x07\\x1B" + std::string(72, 'N') + "...:1: "), std::string::npos)
        << r.err.substr(0, 400);
    ExpectReadable(r.err, "scenario name");

    // A folder where the flight would be saved: the save fails and says so.
    const std::string name = "\x07" + std::string(120, 'F');
    const fs::path out = tmp.path() / "out";
    fs::create_directories(out / "Documents" / simhost::kSavedFlightsFolder / (name + ".FLT") /
                           "inside");
    const fs::path save = tmp.path() / "save.txt";
    WriteFile(save, "at 1 save-flight " + name + "\n");
    r = RunSimhost({"--aircraft", aircraft.string(), "--seconds", "2", "--out", out.string(),
                    "--scenario", save.string()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("cannot write the saved flight \\x07" + std::string(76, 'F') + "..."),
              std::string::npos)
        << r.err.substr(0, 600);
    ExpectReadable(r.err, "failed save");
}

TEST(SimhostBadFiles, APanelConfigurationThatIsAFolderSaysSo) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    fs::remove(aircraft / "panel" / "panel.cfg");
    fs::create_directories(aircraft / "panel" / "panel.cfg");
    const ProcessResult r = RunSimhost(
        {"--aircraft", aircraft.string(), "--state-json", (tmp.path() / "s.json").string()});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.err.find("panel.cfg is a folder"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
}

// A flight has one position: a second [Position] section, which a reader
// taking the first would skip without a word, is refused with its line.
TEST(SimhostBadFiles, ASecondPositionSectionIsRefusedWithItsLine) {
    TempDir tmp;
    const fs::path file = tmp.path() / "Twice.FLT";
    const std::string position =
        "Latitude=45\nLongitude=10\nAltitude=3000\nHeading=90\nSpeed=150\nOnGround=0\n";
    WriteFile(file,
              "[Main]\nTitle=Twice\n[Position]\n" + position + "\n [ position ]\n" + position);
    simhost::SavedFlight flight;
    std::string error;
    EXPECT_FALSE(simhost::ReadSavedFlight(file, &flight, &error));
    EXPECT_NE(error.find("line 11"), std::string::npos) << error;
    EXPECT_NE(error.find("[Position]"), std::string::npos) << error;

    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--flight", file.string(),
                                        "--out", (tmp.path() / "out").string()});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.err.find("Twice.FLT: line 11"), std::string::npos) << r.err;

    // One [Position] beside other sections reads.
    WriteFile(file, "[Main]\nTitle=Once\n[Position]\n" + position + "[Positions]\nX=1\n");
    EXPECT_TRUE(simhost::ReadSavedFlight(file, &flight, &error)) << error;
    EXPECT_EQ(flight.altitude_ft, 3000.0);
}

// A settings file the module cannot read: the flight goes on with the
// defaults, the file is never written, and simhost tells which file and why.
TEST(SimhostBadFiles, AnUnreadableSettingsFileIsLeftAloneAndReported) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path ini = aircraft / "ini" / "Kvx4f700.ini";
    std::string settings = "[Dirarov]\nSTAMP=15\nNETWORK_SERVER=0\n";
    for (int i = 0; i < 60; ++i)
        settings += "KEY" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    WriteFile(ini, settings);
    ASSERT_EQ(::chmod(ini.c_str(), 0200), 0);
    const fs::path state = tmp.path() / "state.json";
    const std::vector<std::string> args = {"--aircraft", aircraft.string(), "--seconds",
                                           "10",         "--state-json",    state.string()};
    int code = -1;
    std::string err;
    if (::getuid() == 0) {
        // Root reads any file: the flight runs as another user.
        for (const auto& entry : fs::recursive_directory_iterator(tmp.path())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chown(tmp.path().c_str(), 65534, 65534), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open((tmp.path() / "err").c_str(), O_WRONLY | O_CREAT, 0644);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
            ::dup2(out, 2);
            std::vector<std::string> store = {SimhostExe().string()};
            store.insert(store.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : store) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        err = ReadFile(tmp.path() / "err");
    } else {
        const ProcessResult r = RunSimhost(args);
        code = r.exit_code;
        err = r.err;
    }
    ASSERT_EQ(code, 0) << err;
    ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(ini), settings);
    const nlohmann::json problems = ReadJson(state)["load_problems"];
    ASSERT_EQ(problems.size(), 2u) << problems;
    EXPECT_EQ(problems[0]["file"], ini.string());
    EXPECT_EQ(problems[0]["what"], "cannot be read: Permission denied");
    EXPECT_GT(problems[0]["count"].get<int>(), 1);
    EXPECT_EQ(problems[1]["what"], "not written: the file cannot be read");
    EXPECT_NE(err.find("load problem: " + ini.string() + ": cannot be read"), std::string::npos)
        << err;
}

// ---------------------------------------------------------------------------
// What simhost tells the user

// simhost with its module and a sample aircraft of its own (the module
// writes into the aircraft folder, which the build's copy must not see):
// the program, its libraries and the aircraft laid out as the build does.
fs::path PrivateSimhost(const fs::path& dir) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path built = SimhostExe().parent_path();
    for (const char* file : {"simhost", "ZeveridUvo.so", "libzu_platform.so"}) {
        std::error_code ec;
        fs::create_hard_link(built / file, bin / file, ec);
        if (ec) fs::copy_file(built / file, bin / file);
    }
    fs::rename(CopySampleAircraft(dir), dir / "sample_aircraft");
    return bin / "simhost";
}

// Width of a PNG picture, from its header.
uint32_t PngWidth(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return 0;
    uint32_t w = 0;
    for (int i = 16; i < 20; ++i) w = (w << 8) | static_cast<unsigned char>(bytes[i]);
    return w;
}

// Only output options: the demonstration still flies and takes its pictures
// into the folder given, at twice the panel's size, with one page showing
// them all; any other option makes a plain flight.
TEST(SimhostTellsTheUser, OutputOptionsKeepTheDemonstration) {
    TempDir tmp;
    const fs::path simhost = PrivateSimhost(tmp.path());
    const fs::path out = tmp.path() / "D";
    const ProcessResult demo = RunProgram(simhost, {"--out", out.string(), "--quiet"});
    ASSERT_EQ(demo.exit_code, 0) << demo.err;
    const fs::path shots = out / "snapshots";
    EXPECT_TRUE(fs::exists(shots / "cold-and-dark.json"));
    EXPECT_TRUE(fs::exists(shots / "cdu-flight-plan-Main_Panel.png"));
    EXPECT_TRUE(fs::exists(shots / "cdu-flight-plan-FMS-w04.png"));
    // The main panel is 1370 units wide.
    EXPECT_EQ(PngWidth(shots / "engines-running-Main_Panel.png"), 2740u);
    const nlohmann::json state = ReadJson(out / "state.json");
    EXPECT_EQ(state["scenario"]["file"], "demo.txt");
    EXPECT_EQ(state["scenario"]["failures"], 0);
    EXPECT_DOUBLE_EQ(state["simulated_seconds"].get<double>(), 78.0);

    // Every stage in the order flown, each with its windows' pictures.
    const std::string page = ReadFile(shots / "index.html");
    size_t at = 0;
    for (const char* stage : {"cold-and-dark", "on-batteries", "cdu-flight-plan",
                              "engines-starting", "engines-running"}) {
        const size_t heading = page.find("<h2>" + std::string(stage) + "</h2>", at);
        ASSERT_NE(heading, std::string::npos) << stage << " in order";
        at = heading;
        for (const char* window : {"Main_Panel", "Pedestal", "Overhead_Panel", "FMS-w04"}) {
            const std::string file = std::string(stage) + "-" + window + ".png";
            EXPECT_NE(page.find("src=\"./" + file + "\"", heading), std::string::npos) << file;
            EXPECT_TRUE(fs::exists(shots / file)) << file;
        }
    }
    EXPECT_EQ(page.find("<script"), std::string::npos);

    const fs::path plain = tmp.path() / "P";
    const ProcessResult flight = RunProgram(simhost, {"--out", plain.string(), "--seconds", "1"});
    ASSERT_EQ(flight.exit_code, 0) << flight.err;
    EXPECT_FALSE(ReadJson(plain / "state.json").contains("scenario"));
    EXPECT_FALSE(fs::exists(plain / "snapshots"));
}

// A scenario's snapshots: each window's picture named by its title (made a
// file name, kept apart from its namesakes and from the gauges' surface
// pictures), and the folder's page showing both snapshots in order, each
// picture under its window's title.
TEST(SimhostTellsTheUser, SnapshotPicturesAreNamedByWindowTitleAndShownOnOnePage) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path panel = tmp.path() / "panel.cfg";
    WriteFile(panel,
              "[Window Titles]\n"
              "Window00=Main Panel\n"
              "Window01=Main Panel\n"
              "Window02=FMS\n"
              "Window03=Lights & <Switches>\n"
              "\n"
              "[Window00]\nsize_mm=200,100\ngauge00=ZeveridUvo!maingauge, 0, 0, 25\n"
              "gauge01=ZeveridUvo!battery_panel, 0, 0, 200, 100\n"
              "[Window01]\nsize_mm=200,100\ngauge00=ZeveridUvo!Torque1, 0, 0, 100\n"
              "[Window02]\nsize_mm=300,300\ngauge00=ZeveridUvo!FMS, 0, 0, 300, 300\n"
              "[Window03]\nsize_mm=100,100\ngauge00=ZeveridUvo!Torque2, 0, 0, 100\n"
              "[Window04]\nsize_mm=100,100\ngauge00=ZeveridUvo!Oil1, 0, 0, 100\n");
    const fs::path scenario = tmp.path() / "two.txt";
    WriteFile(scenario, "at 0.5 snapshot first\nat 1 snapshot second\nat 1.5 snapshot first\n");
    const fs::path shots = tmp.path() / "shots";
    const ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--panel", panel.string(),
                                        "--scenario", scenario.string(), "--snapshot-dir",
                                        shots.string(), "--scale", "0.5", "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    const std::vector<std::pair<std::string, std::string>> windows = {
        {"Main Panel", "Main_Panel"},
        {"Main Panel", "Main_Panel-w01"},
        {"FMS", "FMS-w02"},
        {"Lights &amp; &lt;Switches&gt;", "Lights____Switches_"},
        {"", "w04"}};  // no title: the file's name is its caption
    const std::string page = ReadFile(shots / "index.html");
    // Taken again, "first" keeps its place before "second".
    const size_t first = page.find("<h2>first</h2>");
    const size_t second = page.find("<h2>second</h2>");
    ASSERT_NE(first, std::string::npos) << page;
    ASSERT_NE(second, std::string::npos) << page;
    EXPECT_LT(first, second);
    EXPECT_EQ(page.find("<h2>first</h2>", first + 1), std::string::npos);
    for (const auto& [stage, begin, end] :
         {std::tuple{"first", first, second}, std::tuple{"second", second, page.size()}}) {
        const std::string section = page.substr(begin, end - begin);
        size_t at = 0;
        for (const auto& [title, name] : windows) {
            const std::string file = std::string(stage) + "-" + name + ".png";
            EXPECT_GT(PngWidth(shots / file), 0u) << file;
            const size_t img = section.find("<img src=\"./" + file + "\"", at);
            ASSERT_NE(img, std::string::npos) << file << " in panel order\n" << section;
            at = img;
            const std::string caption = title.empty() ? file : title;
            EXPECT_NE(section.find("<figcaption>" + caption + "</figcaption>", img),
                      std::string::npos)
                << caption;
        }
    }
    for (const auto& entry : fs::directory_iterator(shots))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A picture's file name stays within the 255 bytes a file name may have: a
// snapshot name that would pass them is refused with its line before the
// flight; a window title that long is cut in the picture's name, which its
// window number keeps apart from a namesake's.
TEST(SimhostTellsTheUser, SnapshotPictureNamesFitAFileName) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path scenario = tmp.path() / "long.txt";
    const fs::path shots = tmp.path() / "shots";
    WriteFile(scenario,
              "# names\nat 0.1 snapshot short\nat 0.2 snapshot " + std::string(250, 'n') + "\n");
    const ProcessResult refused =
        RunSimhost({"--aircraft", aircraft.string(), "--scenario", scenario.string(),
                    "--snapshot-dir", shots.string(), "--quiet"});
    EXPECT_EQ(refused.exit_code, simhost::kExitUsage) << refused.err;
    EXPECT_NE(refused.err.find("long.txt:3: "), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("too long"), std::string::npos) << refused.err;

    const std::string title(300, 'T');
    const fs::path panel = tmp.path() / "panel.cfg";
    WriteFile(panel, "[Window Titles]\nWindow00=" + title + "\nWindow01=" + title +
                         "U\n\n"
                         "[Window00]\nsize_mm=100,100\ngauge00=ZeveridUvo!Torque1, 0, 0, 100\n"
                         "[Window01]\nsize_mm=100,100\ngauge00=ZeveridUvo!Torque2, 0, 0, 100\n");
    const std::string name(150, 'n');
    WriteFile(scenario, "at 0.1 snapshot " + name + "\n");
    const ProcessResult r =
        RunSimhost({"--aircraft", aircraft.string(), "--panel", panel.string(), "--scenario",
                    scenario.string(), "--snapshot-dir", shots.string(), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> windows;
    for (const auto& entry : fs::directory_iterator(shots)) {
        const std::string file = entry.path().filename().string();
        EXPECT_LE(file.size(), 255u) << file;
        if (file.find("TTT") != std::string::npos) windows.push_back(file);
    }
    std::sort(windows.begin(), windows.end());
    ASSERT_EQ(windows.size(), 2u);
    for (int w = 0; w < 2; ++w) {
        const std::string tail = "-w0" + std::to_string(w) + ".png";
        EXPECT_EQ(windows[w].substr(0, name.size() + 4), name + "-TTT") << windows[w];
        EXPECT_EQ(windows[w].substr(windows[w].size() - tail.size()), tail) << windows[w];
        EXPECT_GT(PngWidth(shots / windows[w]), 0u) << windows[w];
        EXPECT_NE(ReadFile(shots / "index.html").find(windows[w]), std::string::npos);
    }
}

// Window titles as a panel file may hold them: the page shows at most the
// first 64 characters of each, its spaces and characters as they are and
// its control bytes and bytes that are no UTF-8 as \xNN, so that the page
// stays short and valid UTF-8.
TEST(SimhostTellsTheUser, SnapshotPageCaptionsAreCutAndValidUtf8) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path panel = tmp.path() / "panel.cfg";
    const std::string odd = "Cockpit \xC3\xA9\xC2\xB0 \x01\x7F\xFF\xC3(";
    WriteFile(panel, "[Window Titles]\nWindow00=" + odd + std::string(5000, 'T') +
                         "\nWindow01=Lamps\x1B"
                         "dials\n\n"
                         "[Window00]\nsize_mm=100,100\ngauge00=ZeveridUvo!Torque1, 0, 0, 100\n"
                         "[Window01]\nsize_mm=100,100\ngauge00=ZeveridUvo!Torque2, 0, 0, 100\n");
    const fs::path scenario = tmp.path() / "one.txt";
    WriteFile(scenario, "at 0.1 snapshot one\n");
    const fs::path shots = tmp.path() / "shots";
    const ProcessResult r =
        RunSimhost({"--aircraft", aircraft.string(), "--panel", panel.string(), "--scenario",
                    scenario.string(), "--snapshot-dir", shots.string(), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string page = ReadFile(shots / "index.html");
    // 11 characters, four escapes of four, "(": 28 of the 64.
    const std::string first =
        "Cockpit \xC3\xA9\xC2\xB0 \\x01\\x7F\\xFF\\xC3(" + std::string(36, 'T') + "...";
    EXPECT_NE(page.find("<figcaption>" + first + "</figcaption>"), std::string::npos) << page;
    EXPECT_NE(page.find("alt=\"one: " + first + "\""), std::string::npos) << page;
    EXPECT_NE(page.find("<figcaption>Lamps\\x1Bdials</figcaption>"), std::string::npos) << page;
    EXPECT_LT(page.size(), 4000u);
    for (size_t i = 0; i < page.size();) {
        const auto c = static_cast<unsigned char>(page[i]);
        ASSERT_TRUE(c >= 0x20 || c == '\n') << "control byte at " << i;
        const int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
        ASSERT_GT(n, 0) << "no UTF-8 at " << i;
        for (int k = 1; k < n; ++k) {
            ASSERT_EQ(static_cast<unsigned char>(page[i + k]) & 0xC0, 0x80) << "at " << i;
        }
        i += static_cast<size_t>(n);
    }
}

// Environment variables unset for one test and restored after it.
class Unset {
  public:
    explicit Unset(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.emplace_back(v != nullptr, v != nullptr ? v : "");
            ::unsetenv(n.c_str());
        }
    }
    ~Unset() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i].first) ::setenv(names_[i].c_str(), saved_[i].second.c_str(), 1);
        }
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::pair<bool, std::string>> saved_;
};

TEST(SimhostTellsTheUser, WindowWithoutADisplaySaysSoInOneLine) {
    const Unset no_display({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    TempDir tmp;
    const ProcessResult r = RunSimhost({"--window", "--out", (tmp.path() / "o").string()});
    EXPECT_EQ(r.exit_code, simhost::kExitNoDisplay);
    EXPECT_EQ(r.err, "simhost: no display: --window needs a desktop; use --out for pictures\n");
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(fs::exists(tmp.path() / "o"));
}

// The window mode lives in a plug-in that simhost loads only for --window:
// with a (screenless) display the flight runs in its windows to its end (a
// plug-in that cannot be loaded fails the run).
TEST(SimhostTellsTheUser, TheWindowModeFliesFromItsPlugIn) {
    if (!fs::exists(SimhostExe().parent_path() / "simhost_window.so")) {
        GTEST_SKIP() << "built without the window mode";
    }
    const Unset other_displays({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TempDir tmp;
    const ProcessResult r =
        RunSimhost({"--window", "--seconds", "1", "--out", (tmp.path() / "o").string()});
    ::unsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("simhost: 30 frames, 1 s"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("cannot load"), std::string::npos) << r.err;
}

// A scenario naming a gauge that is not on the panel stops simhost before
// the flight (no state file, no log of a start), with the file and line;
// a command after the flight's end is told on stderr and the flight goes on.
TEST(SimhostTellsTheUser, ScenarioIsCheckedAgainstThePanelBeforeTheFlight) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path scenario = tmp.path() / "typo.txt";
    WriteFile(scenario,
              "at 1 click battery_panel 3\n"
              "at 30 click NoSuchGauge 1\n"
              "at 31 click battery_panel 99\n");
    const fs::path out = tmp.path() / "out";
    const ProcessResult bad = RunSimhost(
        {"--aircraft", aircraft.string(), "--scenario", scenario.string(), "--out", out.string()});
    EXPECT_EQ(bad.exit_code, simhost::kExitUsage);
    EXPECT_NE(bad.err.find("typo.txt:2: click: gauge 'NoSuchGauge' is not on the panel"),
              std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("typo.txt:3: "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("no rectangle 99"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(out / "state.json"));
    EXPECT_EQ(ReadFile(out / "simhost.log").find("start: "), std::string::npos);

    WriteFile(scenario, "at 1 click battery_panel 3\nat 30 snapshot late\n");
    const ProcessResult late =
        RunSimhost({"--aircraft", aircraft.string(), "--scenario", scenario.string(), "--seconds",
                    "2", "--state-json", (tmp.path() / "s.json").string()});
    EXPECT_EQ(late.exit_code, 0) << late.err;
    EXPECT_NE(late.err.find("typo.txt:2: at 30 s: snapshot late: after the flight's end at 2 s"),
              std::string::npos)
        << late.err;
}

// The progress line, on a clock the test moves: nothing for the first five
// seconds of wall time, then at most one report a second with the simulated
// time, the speed and the time left.
int64_t g_fake_ns = 0;
int64_t FakeClock() {
    return g_fake_ns;
}

TEST(SimhostProgress, ALongRunReportsOnceASecondAfterFiveSeconds) {
    // A 600 s flight at 30 frames a second, 0.5 ms of wall time a frame: 9 s.
    std::ostringstream out;
    g_fake_ns = 1000;
    simhost::ProgressLine progress(out, 600, false, FakeClock);
    std::vector<uint64_t> report_frames;
    for (int f = 1; f <= 18000; ++f) {
        g_fake_ns += 500000;
        const uint64_t before = progress.reports();
        progress.Frame(f / 30.0);
        if (progress.reports() != before) report_frames.push_back(f);
    }
    progress.Finish();
    EXPECT_EQ(report_frames, (std::vector<uint64_t>{10000, 12000, 14000, 16000, 18000}));
    const std::string text = out.str();
    std::istringstream lines(text);
    std::string first;
    ASSERT_TRUE(std::getline(lines, first));
    // 10000 frames: 333 s simulated in 5 s, 66.7 times real time, 267 s left
    // at that speed, 4 s of wall time.
    EXPECT_EQ(first,
              "simhost: simulated 333 s of 600 s (56 %), 66.7x real time, ends in about 4 s");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);

    // On a terminal the line is rewritten in place and ended once.
    std::ostringstream tty;
    g_fake_ns = 0;
    simhost::ProgressLine live(tty, 0, true, FakeClock);
    g_fake_ns = 6000000000;
    live.Frame(100);
    live.Finish();
    EXPECT_EQ(tty.str(), "\rsimhost: simulated 100 s, 16.7x real time   \n");

    // A run shorter than five seconds says nothing.
    std::ostringstream quick;
    g_fake_ns = 0;
    simhost::ProgressLine short_run(quick, 600, true, FakeClock);
    for (int f = 1; f <= 18000; ++f) {
        g_fake_ns += 200000;
        short_run.Frame(f / 30.0);
    }
    short_run.Finish();
    EXPECT_TRUE(quick.str().empty());
}

// The program prints it on its own: a real-time 600 s flight passes five
// seconds of wall time.
TEST(SimhostProgress, ALongFlightPrintsProgressOnStderr) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    Background sim({"--aircraft", aircraft.string(), "--realtime", "--seconds", "600", "--out",
                    (tmp.path() / "out").string(), "--no-audio"},
                   true);
    ASSERT_TRUE(sim.WaitForOutput("simhost: simulated ")) << sim.output();
    ASSERT_TRUE(sim.WaitForOutput(" s of 600 s (")) << sim.output();
    EXPECT_NE(sim.output().find("x real time, ends in about "), std::string::npos) << sim.output();
    sim.Signal(SIGINT);
    EXPECT_EQ(sim.Wait(), 130);
}

// The state file's summary tells what the instructor has failed, as the
// module's instructor link answers at the end of the flight.
struct LinkFlight {
    ProcessResult run;
    nlohmann::json state;
};
LinkFlight FlyWithLink(const fs::path& dir, const std::string& scenario_text,
                       std::vector<std::string> more = {}) {
    fs::create_directories(dir);
    const fs::path aircraft = CopySampleAircraft(dir);
    const fs::path scenario = dir / "instructor.txt";
    WriteFile(scenario, scenario_text);
    std::vector<std::string> args = {
        "--aircraft",      aircraft.string(), "--scenario",
        scenario.string(), "--seconds",       "3",
        "--no-audio",      "--state-json",    (dir / "state.json").string()};
    args.insert(args.end(), more.begin(), more.end());
    if (std::find(more.begin(), more.end(), "--link-port") == more.end()) {
        args.insert(args.end(), {"--link-port", "0"});
    }
    LinkFlight f;
    f.run = RunSimhost(args);
    f.state = ReadJson(dir / "state.json");
    return f;
}

nlohmann::json Failure(int group, int index, nlohmann::json name, int state,
                       std::vector<std::string> failures) {
    return {{"group", group},
            {"index", index},
            {"name", std::move(name)},
            {"state", state},
            {"failures", std::move(failures)}};
}

TEST(SimhostInstructorFailures, TheSummaryListsWhatTheInstructorLeftFailed) {
    TempDir tmp;
    const LinkFlight f = FlyWithLink(tmp.path(),
                                     "at 1 instructor 3 0 8\n"      // elevators free floating
                                     "at 1 instructor 4 7 40\n"     // engine 1: fire, hot start
                                     "at 1 instructor 5 21 255\n"   // left DC generator
                                     "at 1 instructor 1 3 3\n"      // EDP 1: leak, inoperative
                                     "at 1 instructor 4 11 1234\n"  // an oil refill: no failure
                                     "at 1 instructor 1 19 80\n"    // leak rate: no failure
                                     "at 1 instructor 10 0 255\n"   // failed ...
                                     "at 2 instructor 10 0 0\n"     // ... and restored
                                     "at 3 instructor 3 2 4\n");    // in the very last frame
    ASSERT_EQ(f.run.exit_code, 0) << f.run.err;
    const nlohmann::json& summary = f.state.at("summary");
    // In group and index order; the second elevator fails with the first.
    const nlohmann::json expected = {
        Failure(1, 3, nullptr, 3, {"leak", "inoperative"}),
        Failure(3, 0, "elevator 1", 8, {"free floating"}),
        Failure(3, 1, "elevator 2", 8, {"free floating"}),
        Failure(3, 2, "rudder", 4, {"fully deflect right"}),
        Failure(4, 7, "engine 1", 40, {"fire", "hot start"}),
        Failure(5, 21, "left DC gen", 255, {"failed"}),
    };
    EXPECT_EQ(summary.at("instructor_failures"), expected) << summary.dump(2);
    EXPECT_TRUE(summary.at("instructor_failures_reason").is_null());
    // Asking takes no frame of the flight.
    EXPECT_EQ(f.state.at("frames"), 90);
    EXPECT_DOUBLE_EQ(f.state.at("simulated_seconds").get<double>(), 3.0);
}

TEST(SimhostInstructorFailures, NoneSetOrAllClearedIsAnEmptyList) {
    TempDir tmp;
    const LinkFlight cleared = FlyWithLink(tmp.path() / "a",
                                           "at 1 instructor 5 23 255\n"
                                           "at 1 instructor 4 21 768\n"
                                           "at 1 instructor 3 3 64\n"
                                           "at 2 instructor 5 23 0\n"
                                           "at 2 instructor 4 21 0\n"
                                           "at 2 instructor 3 3 0\n");
    ASSERT_EQ(cleared.run.exit_code, 0) << cleared.run.err;
    EXPECT_EQ(cleared.state.at("summary").at("instructor_failures"), nlohmann::json::array())
        << cleared.state.at("summary").dump(2);

    const LinkFlight none = FlyWithLink(tmp.path() / "b", "# no instructor\n");
    ASSERT_EQ(none.run.exit_code, 0) << none.run.err;
    EXPECT_EQ(none.state.at("summary").at("instructor_failures"), nlohmann::json::array())
        << none.state.at("summary").dump(2);
    EXPECT_TRUE(none.state.at("summary").at("instructor_failures_reason").is_null());
}

TEST(SimhostInstructorFailures, OnTheRealClockTheLinkAnswersToo) {
    TempDir tmp;
    const LinkFlight f =
        FlyWithLink(tmp.path(), "at 0.5 instructor 5 14 255\n", {"--realtime", "--seconds", "1"});
    ASSERT_EQ(f.run.exit_code, 0) << f.run.err;
    EXPECT_EQ(f.state.at("summary").at("instructor_failures"),
              nlohmann::json::array({Failure(5, 14, "TRU 1", 255, {"failed"})}))
        << f.state.at("summary").dump(2);
}

// Without a link the failures are unknown, not "none".
TEST(SimhostInstructorFailures, WithoutALinkTheSummarySaysWhyTheyAreUnknown) {
    TempDir tmp;
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const LinkFlight f =
        FlyWithLink(tmp.path(), "# no instructor\n", {"--link-port", port, "--seconds", "1"});
    ::close(holder);
    ASSERT_EQ(f.run.exit_code, 0) << f.run.err;
    const nlohmann::json& summary = f.state.at("summary");
    EXPECT_TRUE(summary.at("instructor_failures").is_null()) << summary.dump(2);
    EXPECT_EQ(summary.at("instructor_failures_reason"), "the module hosts no instructor link");
}

// A stop signal interrupts a call that waits, rather than having it
// restarted: an open that hangs (here on a named pipe nobody writes, opened
// as a plain blocking open would) returns, so the flight can end. Run in a
// child process, whose stop request stays its own.
TEST(SimhostStop, AStopSignalInterruptsACallThatWaits) {
    TempDir tmp;
    const fs::path fifo = tmp.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        simhost::InstallStopSignals();
        std::atomic<int> result{1};  // 1: still waiting
        std::thread opener([&] {
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            result = fd < 0 && errno == EINTR ? 0 : 2;
        });
        ::usleep(200000);
        ::pthread_kill(opener.native_handle(), SIGTERM);
        for (int i = 0; i < 200 && result == 1; ++i) ::usleep(10000);
        if (result == 1) {  // let the open go, so the child ends
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            opener.join();
            ::_exit(writer >= 0 ? 3 : 4);
        }
        opener.join();
        ::_exit(result == 0 && simhost::StopSignal() == SIGTERM ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the open was restarted and went on waiting";
}

// A link that never answers: a host of the test's own whose handler holds
// the link's thread at the first message, as a link stuck for good would.
// While it is held no message is taken in and no connection answered.
class StuckLink {
  public:
    // `on_message` (may be empty) runs when the first message has come,
    // before the thread is held.
    explicit StuckLink(std::function<void()> on_message = {})
        : released_(release_.get_future().share()), host_(platform::CreateSessionHost()) {
        platform::SessionLimits limits;
        ok_ = host_->Host(
                  0, platform::kInstructorAppId,
                  [this, on_message](platform::SessionEvent event, platform::PlayerId,
                                     const uint8_t*, size_t) {
                      if (event != platform::SessionEvent::Message) return;
                      if (on_message) on_message();
                      released_.wait();
                  },
                  limits) == platform::kSessionOk;
    }
    ~StuckLink() {
        release_.set_value();
        host_->Close();
    }
    bool ok() const { return ok_; }

  private:
    std::promise<void> release_;
    std::shared_future<void> released_;
    std::unique_ptr<platform::SessionHost> host_;
    bool ok_ = false;
};

// How long `body` takes to return once the stop is asked (the flag it is
// given is raised `before_stop` after it starts); `returned_early` when it
// returned before that.
template <typename Body>
std::chrono::milliseconds StopLatency(Body body, std::chrono::milliseconds before_stop,
                                      bool* returned_early) {
    std::atomic<bool> stop{false};
    std::future<void> done =
        std::async(std::launch::async, [&] { body([&stop] { return stop.load(); }); });
    *returned_early = done.wait_for(before_stop) == std::future_status::ready;
    const auto asked = std::chrono::steady_clock::now();
    stop = true;
    done.wait();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 asked);
}

// A SIGINT or SIGTERM ends a run within 2 s wherever it waits: the
// `instructor` verb's waits for a link that does not take its message or
// does not answer at all, and the end-of-flight failure query's. Each gives
// up within about half a second of the stop and says why.
TEST(SimhostStop, AStopEndsEveryWaitForALinkThatNeverAnswers) {
    ASSERT_TRUE(platform::HostedSessions().empty()) << "another link is hosted here";
    StuckLink link;
    ASSERT_TRUE(link.ok());
    const simhost::ScenarioVerb* verb = nullptr;
    for (const simhost::ScenarioVerb& v : simhost::ScenarioVerbs())
        if (v.name == "instructor") verb = &v;
    ASSERT_NE(verb, nullptr);
    std::string error;
    const simhost::ScenarioAction action = verb->parse({"3", "0", "8"}, &error);
    ASSERT_TRUE(action) << error;
    simhost::Simulator sim(simhost::SimulatorConfig{});

    // The message is sent; the link never takes it in.
    bool early = false;
    bool ok = true;
    std::string said;
    auto instructor = [&](std::function<bool()> stop) {
        simhost::ScenarioContext ctx{sim, nullptr, std::move(stop)};
        ok = action(ctx, &said);
    };
    std::chrono::milliseconds latency = StopLatency(instructor, 300ms, &early);
    EXPECT_FALSE(early) << said;
    EXPECT_LT(latency, 1500ms);
    EXPECT_FALSE(ok);
    EXPECT_NE(said.find("not taken: the run was stopped"), std::string::npos) << said;

    // The link's thread is held now: the next connection is never answered.
    latency = StopLatency(instructor, 300ms, &early);
    EXPECT_FALSE(early) << said;
    EXPECT_LT(latency, 1500ms);
    EXPECT_FALSE(ok);
    EXPECT_NE(said.find("cannot connect to the instructor link on port"), std::string::npos)
        << said;
    EXPECT_NE(said.find("(the run was stopped)"), std::string::npos) << said;

    simhost::InstructorFailures failures;
    latency = StopLatency(
        [&](std::function<bool()> stop) { failures = simhost::AskInstructorFailures(stop); }, 300ms,
        &early);
    EXPECT_FALSE(early) << failures.unknown;
    EXPECT_LT(latency, 1500ms);
    EXPECT_FALSE(failures.active.has_value());
    EXPECT_NE(failures.unknown.find("the run was stopped before the instructor link"),
              std::string::npos)
        << failures.unknown;
}

// A stop that comes while the end-of-flight failure query waits cuts the
// query short, and the run ends as a stopped one: 143 for SIGTERM, its
// event log saying so, the failures unknown and why. Without the module's
// link (no FSUIPC) the query finds the stuck link of the test, which sends
// the signal when the query's first request arrives. In a child process,
// whose stop request stays its own.
TEST(SimhostStop, AStopDuringTheEndOfFlightQueryEndsTheRunAsStopped) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path out = tmp.path() / "out";
    // The child starts a flight of its own: an audio engine an earlier test
    // left open would come with it without its mixing thread.
    platform::AudioShutdown();
    const pid_t pid = ::fork();
    if (pid == 0) {
        simhost::InstallStopSignals();
        platform::SetSessionHostPort(-1);
        StuckLink link([] { ::kill(::getpid(), SIGTERM); });
        if (!link.ok() || platform::HostedSessions().size() != 1) ::_exit(90);
        const std::vector<std::string> args = {
            "simhost",     "--aircraft", aircraft.string(), "--seconds", "0.2",
            "--no-fsuipc", "--no-audio", "--quiet",         "--out",     out.string()};
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        std::ostringstream said;
        const int code =
            simhost::SimhostMain(static_cast<int>(argv.size()), argv.data(), said, said);
        ::_exit(code == 143 ? 0 : code == 0 ? 91 : 92);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "91: the stopped run ended with 0";
    const nlohmann::json summary = ReadJson(out / "state.json").at("summary");
    EXPECT_TRUE(summary.at("instructor_failures").is_null());
    EXPECT_NE(summary.at("instructor_failures_reason")
                  .get<std::string>()
                  .find("the run was stopped before the instructor link"),
              std::string::npos)
        << summary.at("instructor_failures_reason");
    const std::string log = ReadFile(out / "simhost.log");
    EXPECT_NE(log.find(": stopped by SIGTERM\n"), std::string::npos);
    EXPECT_NE(log.find(": stop\n"), std::string::npos);
}

}  // namespace
}  // namespace zu::e2e
