/*
 * Implements the helpers behind the end-to-end tests: launching a program with its output
 * captured, preparing aircraft folders, parsing scenario and INI text, and driving an in-process
 * Simulator that has the linked module attached. Both RunProgram overloads send the child's stdout
 * and stderr to files in a throwaway TempDir, then read them back with ReadFile before that folder
 * is removed. The limited overload uses fork and execve so that it can drop to uid/gid 65534 and
 * poll against a deadline. NonFiniteWrites occupies the simulator's FSUIPC write logger from its
 * construction until its destruction.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/module_frame.h"
#include "core/powerplant.h"
#include "panels/engine_start_panels.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"

// The process environment, passed unchanged to every child so it sees the test's variables.
extern char** environ;

namespace zu::e2e {

namespace fs = std::filesystem;

// Each path comes from a macro set when the test target is compiled.
fs::path SimhostExe() {
    return ZU_SIMHOST_EXE;
}
fs::path ModuleFile() {
    return ZU_MODULE_FILE;
}
fs::path SampleAircraft() {
    return ZU_SAMPLE_AIRCRAFT_DIR;
}

TempDir::TempDir() {
    // mkdtemp fills in the trailing XXXXXX in place, so it needs the writable buffer of `pattern`,
    // and path_ takes the finished name.
    std::string pattern = (fs::temp_directory_path() / "zu_e2e_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind without any report.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path CopySampleAircraft(const fs::path& parent) {
    const fs::path dest = parent / "Zuvav";
    fs::copy(SampleAircraft(), dest, fs::copy_options::recursive);
    // Removing and then recreating ini leaves an empty folder even when the sample ships files
    // there.
    fs::remove_all(dest / "ini");
    fs::create_directories(dest / "ini");
    fs::create_directories(dest / "sound");
    return dest;
}

ProcessResult RunProgram(const fs::path& program, const std::vector<std::string>& args) {
    // `capture` lives until the return, so both output files are read before the folder is
    // deleted.
    TempDir capture;
    const std::string out_file = (capture.path() / "out").string();
    const std::string err_file = (capture.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These file actions run in the child only, reopening fds 1 and 2 on truncated capture files.
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // argv points into argv_store's strings, so argv_store must outlive the spawn call.
    std::vector<std::string> argv_store = {program.string()};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] serves as both the path and the program name; posix_spawn does not search PATH.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    // On a failed spawn, exit_code stays -1, out stays empty, and err carries the message.
    if (rc != 0) {
        result.err = "cannot start " + program.string();
        return result;
    }
    int status = 0;
    // Retries while waitpid returns an error, such as an interrupting signal.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal reports -1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out_file);
    result.err = ReadFile(err_file);
    return result;
}

ProcessResult RunSimhost(const std::vector<std::string>& args) {
    return RunProgram(SimhostExe(), args);
}

ProcessResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                         const RunLimits& limits) {
    TempDir capture;
    const fs::path out_file = capture.path() / "out";
    const fs::path err_file = capture.path() / "err";
    // O_CLOEXEC keeps these fds out of the exec'd program; the dup2 copies onto 1 and 2 do not
    // inherit that flag, so the child keeps them.
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> argv_store = {program.string()};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The drop only happens when the tests run as root; otherwise `unprivileged` changes nothing.
    const bool drop = limits.unprivileged && ::getuid() == 0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Supplementary groups and gid must change before setuid, because after it the process can
        // no longer change them. A failed drop exits 126 and a failed execve exits 127, so a test
        // can tell these cases apart.
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
    ProcessResult result;
    if (pid < 0) {
        result.err = "cannot start " + program.string();
        return result;
    }
    int status = 0;
    for (;;) {
        // WNOHANG lets the loop check the deadline, sleeping 2 ms between polls.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // A bound of 0 means no limit. With a 500 ms bound and a child still running at 502 ms,
        // the child is sent SIGKILL, reaped by the blocking waitpid, and marked timed_out.
        if (limits.bound.count() > 0 && std::chrono::steady_clock::now() - start > limits.bound) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        ::usleep(2000);
    }
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // The condition reads as (!timed_out && WIFEXITED), so a timed-out child always reports -1.
    result.exit_code = !result.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out_file);
    result.err = ReadFile(err_file);
    return result;
}

ProcessResult RunSimhost(const std::vector<std::string>& args, const RunLimits& limits) {
    return RunProgram(SimhostExe(), args, limits);
}

// lchown changes symlinks themselves rather than their targets. A failing ASSERT returns from this
// function at the first entry it cannot change.
void GiveToUnprivileged(const fs::path& dir) {
    if (::getuid() != 0) return;
    ASSERT_EQ(::lchown(dir.c_str(), 65534, 65534), 0) << dir;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
}

std::string ReadFile(const fs::path& file) {
    // A file that cannot be opened yields an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string LinesUpTo(const std::string& scenario, double end, bool snapshots) {
    std::istringstream in(scenario);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string at, verb;
        double time = 0;
        // The time is the number after a leading "at". With end 10, "at 12.5 click 3" is dropped,
        // while a line that has no leading "at" or no number is kept.
        if ((words >> at) && at == "at" && (words >> time) && time > end) continue;
        // The verb is the word after "at <time>". For example, "at 3 snapshot x" is dropped when
        // snapshots is false.
        if (!snapshots && (words >> verb) && verb == "snapshot") continue;
        out += line + "\n";
    }
    return out;
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

nlohmann::json ReadJson(const fs::path& file) {
    return nlohmann::json::parse(ReadFile(file));
}

std::vector<IniEntry> ReadIniEntries(const fs::path& file) {
    std::vector<IniEntry> entries;
    std::istringstream in(ReadFile(file));
    std::string line;
    std::string section;
    // Stripping \r as well lets files with CRLF line endings parse the same way.
    auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\r");
        const auto e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The section name is the text between '[' and the first ']'. Keys that come before
            // any header get an empty section.
            section = trim(line.substr(1, line.find(']') - 1));
            continue;
        }
        // The split is at the first '=', so "a = b=c" gives key "a" and value "b=c". Lines with no
        // '=' are skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        entries.push_back({section, trim(line.substr(0, eq)), trim(line.substr(eq + 1))});
    }
    return entries;
}

// The order matters because tests compare this list with operator== against ReadIniEntries. It
// holds 16 main keys, then 16 entries per throttle section with IN_i and OUT_i interleaved, 48 in
// all.
std::vector<IniEntry> DefaultSettingsFile() {
    std::vector<IniEntry> e;
    auto main = [&](const char* key, const char* value) { e.push_back({"Dirarov", key, value}); };
    main("STAMP", "15");
    main("EPIC", "0");
    main("EPIC_OUTPUT_SLOWDOWN", "0");
    main("SOUND_VOLUME", "255");
    main("SOUND_SPLIT_PLS", "0");
    main("VSI_HALF_SLOW", "0");
    main("HSI_HALF_SLOW", "0");
    main("FSUIPC_CALIBR_DISABLE", "1");
    main("SURROUND_SOUND", "0");
    main("BRAKES_FAILURE_ENABLED", "1");
    main("AP_TCS_JOYSTICK_NUMBER", "0");
    main("AP_TCS_BUTTON_NUMBER", "0");
    main("AP_DISC_JOYSTICK_NUMBER", "0");
    main("AP_DISC_BUTTON_NUMBER", "0");
    main("NETWORK_SERVER", "1");
    main("SPLIT_PLS_SYNC_FACTOR", "2048");
    const char* in[8] = {"-4096", "0", "128", "2000", "14157", "14157", "14157", "14157"};
    const char* out[8] = {"128", "3000", "3010", "3020", "24000", "24000", "24000", "24000"};
    for (const char* section : {"ThrottlesGnd", "ThrottlesAir"}) {
        for (int i = 0; i < 8; ++i) {
            e.push_back({section, "FS_TO_INTERNAL__IN_" + std::to_string(i), in[i]});
            e.push_back({section, "FS_TO_INTERNAL__OUT_" + std::to_string(i), out[i]});
        }
    }
    return e;
}

void RunCommand(simhost::Simulator& sim, const std::string& command) {
    simhost::Scenario scenario;
    std::string error;
    // The command is wrapped as a scenario line at time 0. RunDue with a limit of 1e9 then runs it
    // at once.
    ASSERT_TRUE(simhost::Scenario::Parse("at 0 " + command + "\n", "test", &scenario, &error))
        << error;
    simhost::ScenarioContext ctx{sim, nullptr};
    for (const simhost::ScenarioResult& r : scenario.RunDue(ctx, 1e9)) {
        ASSERT_TRUE(r.ok) << command << ": " << r.message;
    }
}

// Attaching, loading and starting must happen in this order; the first failing step ends the
// function.
void StartLinkedModule(simhost::Simulator& sim) {
    std::string error;
    ASSERT_TRUE(sim.AttachModule(&Linkage, &ImportTable, &error)) << error;
    ASSERT_TRUE(sim.LoadAircraft(&error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
}

// Each pair of hex digits is one byte in memory order, and memcpy reinterprets the 8 bytes as a
// host double. On a little-endian host, "000000000000F03F" gives 1.0; a shorter string leaves the
// remaining bytes zero.
double WrittenDouble(const std::string& hex) {
    uint8_t bytes[8] = {};
    for (size_t b = 0; b < 8 && 2 * b + 2 <= hex.size(); ++b) {
        bytes[b] = static_cast<uint8_t>(std::stoul(hex.substr(2 * b, 2), nullptr, 16));
    }
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

NonFiniteWrites::NonFiniteWrites(simhost::Simulator& sim) : sim_(sim) {
    // The lambda captures `this`, which is why the destructor must clear the logger before the
    // object goes away.
    sim_.fsuipc().SetWriteLogger([this](const simhost::FsuipcWriteRecord& w) {
        if (w.size != 8) return;
        if (w.offset != 0x2418 && w.offset != 0x2518 && w.offset != 0x2EB0 && w.offset != 0x2EC0) {
            return;
        }
        const double v = WrittenDouble(w.hex);
        // Every non-finite write is counted, but only the first one, when count_ was still 0,
        // records its text.
        if (std::isfinite(v) || count_++ > 0) return;
        char text[64];
        std::snprintf(text, sizeof text, "0x%04X = %g at frame %llu", w.offset, v,
                      static_cast<unsigned long long>(w.frame));
        first_ = text;
    });
}

NonFiniteWrites::~NonFiniteWrites() {
    sim_.fsuipc().SetWriteLogger(nullptr);
}

int StartEngineFromPanel(simhost::Simulator& sim, int engine, int max_frames,
                         const std::function<void()>& each_frame) {
    simhost::GaugeInstance* panel = sim.FindGauge("EngineStartPanel");
    std::string error;
    if (panel == nullptr) {
        ADD_FAILURE() << "no EngineStartPanel on the panel";
        return -1;
    }
    auto frame = [&] {
        sim.RunFrame();
        if (each_frame) each_frame();
    };
    // The selector springs back while its return count runs: wait for it.
    for (int i = 0; i < 60 && SystemTimers.EngineStartReturn > 0; ++i) frame();
    // Rectangles: 7..9 the start selector on engine 1, off, engine 2; 10 START.
    EXPECT_TRUE(sim.Click(*panel, engine == 0 ? 7 : 9, false, &error)) << error;
    frame();
    EXPECT_TRUE(sim.Click(*panel, 10, false, &error)) << error;
    // The request is checked straight after the click, with no frame run in between.
    if (EngineStartRequest[engine] == 0) {
        ADD_FAILURE() << "START did not start engine " << engine + 1;
        return -1;
    }
    int frames = 0;
    // At least one frame always runs. If the request is still set after max_frames (1800 by
    // default), the selector still goes back to off and the result is -1.
    do {
        frame();
        ++frames;
    } while (EngineStartRequest[engine] != 0 && frames < max_frames);
    EXPECT_TRUE(sim.Click(*panel, 8, false, &error)) << error;
    frame();
    return EngineStartRequest[engine] == 0 ? frames : -1;
}

void PinRunningEngines(simhost::Simulator& sim) {
    // Each pair holds one token per engine, written once here through SetVariable.
    for (uint32_t token : {626u, 645u}) sim.SetVariable(token, 75.0);     // Nh
    for (uint32_t token : {700u, 708u}) sim.SetVariable(token, 1000.0);   // propeller rpm
    for (uint32_t token : {131u, 166u}) sim.SetVariable(token, 1.0);      // combustion
    for (uint32_t token : {199u, 234u}) sim.SetVariable(token, 16383.0);  // condition levers
}

double RadialBrightness(cairo_surface_t* s, double cx, double cy, double angle, int r0, int r1) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // 0° points up and angles grow clockwise. For example, at (100, 100) with angle 90 and r 10,
    // the sample is x 110, y 100.
    const double a = angle * 3.14159265358979 / 180.0;
    double sum = 0;
    for (int r = r0; r <= r1; ++r) {
        const int x = static_cast<int>(std::lround(cx + r * std::sin(a)));
        const int y = static_cast<int>(std::lround(cy - r * std::cos(a)));
        // Each pixel is read as a 32-bit word from row y. Its three low bytes are averaged and the
        // top byte is ignored.
        const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
        sum += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
    }
    // The mean is taken over r1 - r0 + 1 samples, both ends included.
    return sum / (r1 - r0 + 1);
}

}  // namespace zu::e2e
