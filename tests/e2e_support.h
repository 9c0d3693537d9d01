// Helpers shared by the end-to-end tests: temporary folders, a fresh copy of
// the sample aircraft, running the simhost program, reading its outputs.
#pragma once

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zu::simhost {
class Simulator;
}

namespace zu::e2e {

// Whether this build runs under the address sanitizer (slower, and its own
// memory use grows with the work done).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Paths of the built artefacts (compile definitions of the test target).
std::filesystem::path SimhostExe();
std::filesystem::path ModuleFile();
std::filesystem::path SampleAircraft();

// A folder below the system's temporary folder, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Copies the sample aircraft to `parent`/Zuvav with an empty ini folder (no
// settings file left over from an earlier run) and returns the copy's path.
std::filesystem::path CopySampleAircraft(const std::filesystem::path& parent);

struct ProcessResult {
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
    bool timed_out = false;             // killed at the run's bound (RunLimits)
    std::chrono::milliseconds took{0};  // wall time from start to end
};
// Runs the program with the arguments and waits for it.
ProcessResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& args);
ProcessResult RunSimhost(const std::vector<std::string>& args);

// How a run is bounded: a program still running after `bound` (when not 0)
// is killed, and the result says so; `unprivileged` runs it, when the tests
// run as root, as the unprivileged user 65534, so that file modes bind (give
// it its files with GiveToUnprivileged).
struct RunLimits {
    std::chrono::milliseconds bound{0};
    bool unprivileged = false;
};
ProcessResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const RunLimits& limits);
ProcessResult RunSimhost(const std::vector<std::string>& args, const RunLimits& limits);
// When the tests run as root: `dir` and everything below it become the
// unprivileged user's.
void GiveToUnprivileged(const std::filesystem::path& dir);

std::string ReadFile(const std::filesystem::path& file);
// A scenario's lines whose time is at most `end` (comments and blank lines
// kept), without its snapshots unless `snapshots`.
std::string LinesUpTo(const std::string& scenario, double end, bool snapshots = true);
void WriteFile(const std::filesystem::path& file, const std::string& text);
nlohmann::json ReadJson(const std::filesystem::path& file);

struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const IniEntry&) const = default;
};
// The keys of an INI file in file order.
std::vector<IniEntry> ReadIniEntries(const std::filesystem::path& file);
// The keys the settings pass writes into a new file, in file order, with
// their values (the built-in sound volume 255 among them).
std::vector<IniEntry> DefaultSettingsFile();

// The f64 of a logged FSUIPC write: its first 8 bytes, as the write
// record's hexadecimal text shows them in memory order.
double WrittenDouble(const std::string& hex);

// Every f64 the module writes to `sim` through FSUIPC while this lives (the
// blade angles 0x2418 and 0x2518, the trim hold 0x2EB0, the trim output
// 0x2EC0), seen through the server's write logger: how many were not
// finite numbers, and the first of them. It takes the logger's place (a
// flight's event log does not see the writes meanwhile); destroy it before
// the simulator.
class NonFiniteWrites {
  public:
    explicit NonFiniteWrites(simhost::Simulator& sim);
    ~NonFiniteWrites();
    NonFiniteWrites(const NonFiniteWrites&) = delete;
    NonFiniteWrites& operator=(const NonFiniteWrites&) = delete;
    uint64_t count() const { return count_; }
    const std::string& first() const { return first_; }

  private:
    simhost::Simulator& sim_;
    uint64_t count_ = 0;
    std::string first_;  // "0x2EC0 = nan at frame 2013"
};

// Attaches the module linked into this process to `sim`, loads the aircraft
// and starts the flight; a step that fails is a fatal test failure (call it
// through ASSERT_NO_FATAL_FAILURE to stop there).
void StartLinkedModule(simhost::Simulator& sim);

// Runs one of simhost's scenario commands ("instructor 5 4 255", "button
// disconnect on") on `sim` at once, as a scenario line would; a command that
// does not parse or fails is a fatal test failure.
void RunCommand(simhost::Simulator& sim, const std::string& command);

// Starts an engine (0 or 1) of the module linked into this process as the
// pilot does on the engine start panel: the selector on its engine, START
// pressed, then the selector back to off once the start has ended. Returns
// the frames the start took, or -1 when it did not end within `max_frames`.
// `each_frame`, when given, runs after each of its frames.
int StartEngineFromPanel(simhost::Simulator& sim, int engine, int max_frames = 30 * 60,
                         const std::function<void()>& each_frame = {});

// Pins the simulator's engine records of both engines as a running engine
// reports them (high-pressure spool 75 %, propeller 1000 rpm, combustion,
// condition levers forward); the module's engine model follows them.
void PinRunningEngines(simhost::Simulator& sim);

// Mean brightness (0..255) along a radius of a gauge drawn at its design
// size, from r0 to r1 design pixels out of (cx, cy) in the direction `angle`
// (degrees clockwise from up).
double RadialBrightness(cairo_surface_t* s, double cx, double cy, double angle, int r0, int r1);

}  // namespace zu::e2e
