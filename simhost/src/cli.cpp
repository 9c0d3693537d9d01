// The simhost program (see cli.h and docs/simhost.md).
#include "zu/simhost/cli.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text_util.h"
#include "zu/platform/joystick.h"
#include "zu/platform/net_session.h"
#include "zu/platform/sound_device.h"
#include "zu/simhost/instructor_failures.h"
#include "zu/simhost/progress.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"
#include "zu/simhost/snapshot_index.h"
#include "zu/simhost/state_json.h"

namespace zu::simhost {
namespace {

namespace fs = std::filesystem;

// The flight's length when --seconds is not given. A scenario whose last command comes later
// lengthens it.
constexpr double kDefaultSeconds = 20.0;
constexpr int kDefaultFps = 30;
// The picture scale of the demonstration, used unless --scale is given.
constexpr double kDemonstrationScale = 2.0;

// Printed unchanged on `out` by --help.
const char kHelp[] =
    "simhost - a stand-in for the flight simulator, for developing and testing the gauge\n"
    "module ZeveridUvo. It loads the module, creates the gauges of an aircraft's panel\n"
    "configuration, calls them frame by frame, serves FSUIPC and records what the module\n"
    "does. It is a development tool, not part of the module.\n"
    "\n"
    "Usage: simhost [options]\n"
    "With no options, or only --out, --state-json, --snapshot-dir, --scale, --ambient\n"
    "and --quiet, simhost flies the sample aircraft's demonstration and takes its\n"
    "pictures; any other option makes a plain flight.\n"
    "\n"
    "  --module PATH       gauge module to load (default: ZeveridUvo.so beside simhost)\n"
    "  --aircraft DIR      aircraft folder; FSUIPC offset 0x3C00 holds the path of its\n"
    "                      .air file (default: the bundled sample aircraft)\n"
    "  --panel FILE        panel configuration (default: DIR/panel/panel.cfg)\n"
    "  --lockstep          simulated clock (the default): each frame advances it by\n"
    "                      1000/fps ms and runs the timer callbacks due; deterministic,\n"
    "                      as fast as the machine allows\n"
    "  --realtime          real clock; frames paced by sleeping\n"
    "  --fps N             frames per second (default 30)\n"
    "  --seconds S         length of the flight in seconds (default 20, longer when the\n"
    "                      scenario's last command comes later)\n"
    "  --scenario FILE     timed commands to run during the flight\n"
    "  --out DIR           output folder for the state file, the event log and snapshots\n"
    "                      (default ./simhost-out when no output option is given)\n"
    "  --state-json FILE   write the state file here\n"
    "  --snapshot-dir DIR  folder for the scenario's snapshots (state file, one PNG\n"
    "                      picture per panel window named by its title, and\n"
    "                      index.html showing every snapshot's windows)\n"
    "  --scale F           pixels per panel unit in pictures and windows (default 1;\n"
    "                      the demonstration's pictures 2)\n"
    "  --ambient L         ambient light 0 (dark) to 1 (daylight, the default): unlit\n"
    "                      artwork is darkened, lit artwork keeps its brightness\n"
    "  --window            show the panel windows live in desktop windows and forward\n"
    "                      the pointer to the gauges (runs until closed, or --seconds);\n"
    "                      needs a display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM)\n"
    "  --documents DIR     documents folder the module saves flights into (default:\n"
    "                      Documents in the output folder, never the user's own)\n"
    "  --flight FILE       saved flight loaded at start-up: the aircraft is placed from\n"
    "                      it and FSUIPC offset 0x3F04 holds its path\n"
    "  --joystick KIND     the joystick the module finds: scripted (the default, one\n"
    "                      centred stick moved by the scenario verb joystick), none,\n"
    "                      or evdev[:PATH] (the first listed joystick, or that device)\n"
    "  --no-fsuipc         create no FSUIPC window (the module's link never comes up)\n"
    "  --no-model          no aircraft model: variables and offsets hold only what is set\n"
    "  --uipcmain          also create an FSUIPC window of class \"UIPCMAIN\"\n"
    "  --sim-number N      simulator number in FSUIPC offset 0x3308 (default 7)\n"
    "  --link-port N       the module's instructor link listens on port N instead of\n"
    "                      its own (0: a free port; the verb instructor finds it)\n"
    "  --audio-out FILE    write everything the module played, mixed, as a WAV file\n"
    "                      (44.1 kHz stereo 16-bit; lockstep clock only)\n"
    "  --no-audio          mix no sound at all (sounds still start and end in time)\n"
    "  --quiet             no progress line (printed on stderr once a run takes more\n"
    "                      than 5 s: simulated time, speed, estimated end)\n"
    "  --list-gauges       print the module's gauges (index, name, default width in mm,\n"
    "                      tab-separated) and exit\n"
    "  --help              show this text\n"
    "\n"
    "Exit codes: 0 success; 1 a scenario check or command failed; 2 bad command line or\n"
    "scenario; 3 the module cannot be loaded; 4 aircraft, panel or start-up problem;\n"
    "5 outputs cannot be written; 6 --window with no display; 7 --window whose display\n"
    "went away (the X server stopped, the window killed; the flight ends as when its\n"
    "window is closed); 129, 130, 143 stopped by SIGHUP, SIGINT or SIGTERM (the flight\n"
    "ends cleanly, a save just made first finished, the log saying \"stopped by SIGHUP\"\n"
    "and so on; a second signal ends simhost at once). A closed terminal's writes fail\n"
    "without ending the flight (SIGPIPE is ignored); started under nohup, simhost flies\n"
    "on after SIGHUP. SIGQUIT keeps its default and ends simhost at once, leaving no\n"
    "state file.\n";

// Everything the command line sets. Empty paths mean the option was not given, and SimhostMain
// fills in the defaults.
struct Options {
    fs::path module;
    fs::path aircraft;
    fs::path panel;
    bool lockstep = true;
    int fps = kDefaultFps;
    // Unset means the default length, lengthened to the scenario's last command. In window mode it
    // also means the flight runs until its windows close.
    std::optional<double> seconds;
    fs::path scenario;
    fs::path out_dir;
    fs::path state_json;
    fs::path snapshot_dir;
    bool fsuipc = true;
    bool aircraft_model = true;
    bool uipcmain = false;
    uint16_t sim_number = 7;
    int32_t link_port = -1;  // -1: the module's own port
    fs::path audio_out;
    fs::path documents;
    fs::path flight;
    platform::JoystickKind joystick = platform::JoystickKind::kScripted;
    // The device given after "evdev:", empty for the first listed joystick.
    std::string joystick_path;
    bool no_audio = false;
    bool list_gauges = false;
    bool help = false;
    bool window = false;
    bool quiet = false;  // no progress line
    // An option that changes what is flown was given (anything but the
    // output options): no demonstration then.
    bool flight_options = false;
    RenderOptions render;
    // Tells the demonstration whether to keep the user's scale or use its own.
    bool scale_given = false;
};

// The command line, one argument at a time: the option's name and its value
// (the next argument, or after '=').
class ArgReader {
  public:
    // `error` must outlive the reader, because every failure writes its message there.
    ArgReader(int argc, const char* const* argv, std::string* error)
        : argc_(argc), argv_(argv), error_(error) {}

    // Moves to the next argument; false after the last.
    bool Next() {
        // i_ starts at 0, so the first call skips the program name in argv[0].
        if (++i_ >= argc_) return false;
        name_ = argv_[i_];
        inline_value_.reset();
        // Only "--" options may carry "=value": "--fps=60" reads as name "--fps" and value "60".
        // "-h=1" stays one whole name and is then unknown.
        if (name_.rfind("--", 0) == 0) {
            const size_t eq = name_.find('=');
            if (eq != std::string::npos) {
                // Everything after the first '=' is the value, later '=' signs included, and
                // "--out=" gives an empty value.
                inline_value_ = name_.substr(eq + 1);
                name_.resize(eq);
            }
        }
        return true;
    }
    const std::string& name() const { return name_; }
    // The argument as given, "=value" included, for error messages.
    const char* raw() const { return argv_[i_]; }
    bool Is(const char* option) const { return name_ == option; }

    bool Value(std::string* v) {
        if (inline_value_) {
            *v = *inline_value_;
            return true;
        }
        // Without an inline value, the next argument is taken whatever it is, so "--out --quiet"
        // uses "--quiet" as the folder. An option in last place has no value and fails.
        if (i_ + 1 >= argc_) return Fail(name_ + " needs a value");
        *v = argv_[++i_];
        return true;
    }
    // Flags refuse "=value", so "--quiet=1" is an error rather than being silently accepted.
    bool Flag() { return inline_value_ ? Fail(name_ + " takes no value") : true; }
    bool Number(double low, double high, double* out, const char* what) {
        std::string v;
        if (!Value(&v)) return false;
        const auto f = text::ParseDouble(v);
        // Written as !(f >= low) so that a parsed NaN also fails. Both bounds are inclusive.
        if (!f || !(*f >= low) || *f > high)
            return Fail(name_ + " needs " + what + ", not '" + v + "'");
        *out = *f;
        return true;
    }
    // Always returns false, so callers can return its result directly.
    bool Fail(const std::string& message) {
        *error_ = message;
        return false;
    }

  private:
    int argc_;
    const char* const* argv_;
    std::string* error_;
    // Index of the current argument in argv.
    int i_ = 0;
    std::string name_;
    std::optional<std::string> inline_value_;
};

// Each option group: kNotMine when the argument is none of its options,
// else whether it was read.
enum class Read { kNotMine, kOk, kBad };
// Turns a reader check's success into kOk or kBad, for handlers that end in such a check.
Read Result(bool ok) {
    return ok ? Read::kOk : Read::kBad;
}

// What is flown: the module, the aircraft and its panel, the start-up
// flight, the documents folder, the scenario.
Read ReadFlightOption(ArgReader& a, Options* o) {
    std::string v;
    // Each of these options takes one path. Given twice, the later one wins.
    fs::path* path = a.Is("--module")      ? &o->module
                     : a.Is("--aircraft")  ? &o->aircraft
                     : a.Is("--panel")     ? &o->panel
                     : a.Is("--scenario")  ? &o->scenario
                     : a.Is("--documents") ? &o->documents
                     : a.Is("--flight")    ? &o->flight
                                           : nullptr;
    if (path == nullptr) return Read::kNotMine;
    if (!a.Value(&v)) return Read::kBad;
    *path = v;
    return Read::kOk;
}

// The clock and the flight's length.
Read ReadClockOption(ArgReader& a, Options* o, bool* clock_given) {
    if (a.Is("--lockstep") || a.Is("--realtime")) {
        if (!a.Flag()) return Read::kBad;
        const bool lockstep = a.Is("--lockstep");
        // Repeating the same clock option is allowed. Only the two together fail, in either order.
        if (*clock_given && lockstep != o->lockstep) {
            return Result(a.Fail("--lockstep and --realtime exclude each other"));
        }
        *clock_given = true;
        o->lockstep = lockstep;
        return Read::kOk;
    }
    if (a.Is("--fps")) {
        std::string v;
        if (!a.Value(&v)) return Read::kBad;
        auto n = text::ParseInt(v);
        if (!n || *n < 1 || *n > 1000) {
            return Result(a.Fail("--fps needs a whole number from 1 to 1000, not '" + v + "'"));
        }
        o->fps = static_cast<int>(*n);
        return Read::kOk;
    }
    if (a.Is("--seconds")) {
        double s = 0;
        // 0 is allowed and gives a flight of no frames, because a length that was given is never
        // lengthened by the scenario.
        if (!a.Number(0, 1e6, &s, "a number of seconds from 0 to 1000000")) return Read::kBad;
        o->seconds = s;
        return Read::kOk;
    }
    return Read::kNotMine;
}

// The simulator's side of the module: FSUIPC, the aircraft model, the
// joystick, sound.
Read ReadSimulatorOption(ArgReader& a, Options* o) {
    std::string v;
    // The four flags share the no-value check, and then each sets its own field.
    if (a.Is("--no-fsuipc") || a.Is("--no-model") || a.Is("--uipcmain") || a.Is("--no-audio")) {
        if (!a.Flag()) return Read::kBad;
        if (a.Is("--no-fsuipc")) o->fsuipc = false;
        if (a.Is("--no-model")) o->aircraft_model = false;
        if (a.Is("--uipcmain")) o->uipcmain = true;
        if (a.Is("--no-audio")) o->no_audio = true;
        return Read::kOk;
    }
    if (a.Is("--sim-number")) {
        if (!a.Value(&v)) return Read::kBad;
        auto n = text::ParseUnsigned(v);
        if (!n || *n > 0xFFFF) {
            return Result(a.Fail("--sim-number needs a number from 0 to 65535, not '" + v + "'"));
        }
        o->sim_number = static_cast<uint16_t>(*n);
        return Read::kOk;
    }
    if (a.Is("--link-port")) {
        if (!a.Value(&v)) return Read::kBad;
        auto n = text::ParseUnsigned(v);
        if (!n || *n > 0xFFFF) {
            return Result(a.Fail("--link-port needs a number from 0 to 65535, not '" + v + "'"));
        }
        // 0 is kept apart from the default -1: 0 asks for a free port, while -1 leaves the
        // module's own.
        o->link_port = static_cast<int32_t>(*n);
        return Read::kOk;
    }
    if (a.Is("--joystick")) {
        if (!a.Value(&v)) return Read::kBad;
        if (v == "scripted") {
            o->joystick = platform::JoystickKind::kScripted;
        } else if (v == "none") {
            o->joystick = platform::JoystickKind::kNone;
        } else if (v == "evdev" || v.rfind("evdev:", 0) == 0) {
            o->joystick = platform::JoystickKind::kEvdev;
            // "evdev" and "evdev:" both leave the path empty. "evdev:PATH" keeps everything after
            // the first six characters.
            o->joystick_path = v.size() > 6 ? v.substr(6) : "";
        } else {
            return Result(
                a.Fail("--joystick needs scripted, none, evdev or evdev:PATH, not '" + v + "'"));
        }
        return Read::kOk;
    }
    if (a.Is("--audio-out")) {
        if (!a.Value(&v)) return Read::kBad;
        o->audio_out = v;
        return Read::kOk;
    }
    return Read::kNotMine;
}

// Where the outputs go and how the pictures look; these leave the flight
// as it is (the demonstration stays the demonstration).
Read ReadOutputOption(ArgReader& a, Options* o) {
    std::string v;
    fs::path* path = a.Is("--out")            ? &o->out_dir
                     : a.Is("--state-json")   ? &o->state_json
                     : a.Is("--snapshot-dir") ? &o->snapshot_dir
                                              : nullptr;
    if (path != nullptr) {
        if (!a.Value(&v)) return Read::kBad;
        *path = v;
        return Read::kOk;
    }
    if (a.Is("--scale")) {
        // Set before the number is checked; a bad value fails the whole command line anyway.
        o->scale_given = true;
        return Result(a.Number(0.1, 8, &o->render.scale, "a number from 0.1 to 8"));
    }
    if (a.Is("--ambient"))
        return Result(a.Number(0, 1, &o->render.ambient, "a number from 0 to 1"));
    if (a.Is("--quiet")) {
        if (!a.Flag()) return Read::kBad;
        o->quiet = true;
        return Read::kOk;
    }
    return Read::kNotMine;
}

// What simhost does instead of a flight, and the live window.
Read ReadModeOption(ArgReader& a, Options* o) {
    // "-h" is the only short option. It never carries an inline value, so Flag always accepts it.
    bool* flag = a.Is("--help") || a.Is("-h") ? &o->help
                 : a.Is("--list-gauges")      ? &o->list_gauges
                 : a.Is("--window")           ? &o->window
                                              : nullptr;
    if (flag == nullptr) return Read::kNotMine;
    if (!a.Flag()) return Read::kBad;
    *flag = true;
    return Read::kOk;
}

// Parses the command line; false with `error`.
bool ParseOptions(int argc, const char* const* argv, Options* o, std::string* error) {
    ArgReader a(argc, argv, error);
    bool clock_given = false;
    while (a.Next()) {
        // Output options are tried first. Any other argument, even an unknown one, marks the run
        // as a plain flight before the other groups are tried, so "--window" or "--lockstep" alone
        // flies no demonstration.
        Read r = ReadOutputOption(a, o);
        if (r == Read::kNotMine) {
            o->flight_options = true;
            r = ReadFlightOption(a, o);
        }
        if (r == Read::kNotMine) r = ReadClockOption(a, o, &clock_given);
        if (r == Read::kNotMine) r = ReadSimulatorOption(a, o);
        if (r == Read::kNotMine) r = ReadModeOption(a, o);
        if (r == Read::kNotMine) {
            return a.Fail("unknown option '" + std::string(a.raw()) + "' (see --help)");
        }
        // The first bad argument stops parsing. The options read before it stay set, but the
        // caller exits with a usage error.
        if (r == Read::kBad) return false;
    }
    // These checks come after the loop, so the options may be given in any order.
    if (!o->audio_out.empty() && o->no_audio) {
        *error = "--audio-out and --no-audio exclude each other";
        return false;
    }
    if (!o->audio_out.empty() && !o->lockstep) {
        *error = "--audio-out needs the lockstep clock (the real clock plays on the audio device)";
        return false;
    }
    return true;
}

// A desktop to show windows on: a display named, or a Qt platform chosen.
bool DisplayNamed() {
    // A variable set to the empty string counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return true;
    }
    return false;
}

// The first stop signal received; a second ends the process at once.
std::atomic<int> g_stop_signal{0};
// The handler touches only this atomic, which must be lock-free for use in a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
    int none = 0;
    // Only the first signal is stored. A second finds the value non-zero and leaves at once with
    // 128 plus its own number, so a second SIGINT gives 130. _exit runs no destructors and flushes
    // no stream buffers.
    if (!g_stop_signal.compare_exchange_strong(none, signal)) ::_exit(128 + signal);
}

const char* StopSignalName(int signal) {
    switch (signal) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            // Only SIGHUP, SIGINT and SIGTERM get the handler, so any other value is named
            // SIGTERM.
            return "SIGTERM";
    }
}

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // /proc/self/exe exists on Linux. When it cannot be read, the current folder is used instead.
    // The error code is reused, so if that also fails the result is an empty path.
    return ec ? fs::current_path(ec) : exe.parent_path();
}

// The sample aircraft assembled by the build beside the program's folder.
fs::path FindSampleAircraft(const fs::path& exe_dir) {
    // The parent folder's sample_aircraft is tried before the program's own folder. The first
    // existing directory wins, made absolute. The result is empty when neither exists.
    for (const fs::path& candidate :
         {exe_dir / ".." / "sample_aircraft", exe_dir / "sample_aircraft"}) {
        std::error_code ec;
        if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec);
    }
    return {};
}

// The flight's end, or its stop, waits for the module's part of a save
// made just before: a flight file left without its cockpit state would
// also have replaced a complete one.
void FinishSave(Simulator& sim, bool quiet, std::ostream& err) {
    // Returns at once when no module save is pending, so every end of the flight can call it.
    if (!sim.ModuleSaveUnderWay()) return;
    if (!quiet) {
        err << "simhost: finishing the save: the module writes its cockpit state into "
            << text::Echo(sim.last_saved_flight().filename().string())
            << " (about a second at 30 frames a second; a second signal ends at once)\n"
            << std::flush;
    }
    sim.FinishModuleSave();
}

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Not restarted: a call that waits (an open that hangs, say) returns
    // when the signal comes, so the flight can end.
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A closed terminal hangs up: the flight ends as on SIGTERM, unless
    // simhost was started to outlive its terminal (nohup ignores SIGHUP).
    struct sigaction hang_up {};
    ::sigaction(SIGHUP, nullptr, &hang_up);
    // The current SIGHUP handling is read first, since a null new action only queries it. An
    // inherited SIG_IGN is left in place.
    if (hang_up.sa_handler != SIG_IGN) ::sigaction(SIGHUP, &action, nullptr);
    // Writes to a closed terminal or pipe then fail instead of ending the
    // process, so the end of the flight is not cut. SIGQUIT keeps its
    // default: the user's way to end at once.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

// Relaxed order is enough: the value is a flag polled each frame and at the end, and no other data
// is published through it.
int StopSignal() {
    return g_stop_signal.load(std::memory_order_relaxed);
}

int SimhostMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                WindowRunner window_runner) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, &o, &error)) {
        err << "simhost: " << error << '\n';
        return kExitUsage;
    }
    // Help wins over every other option, including --window without a display.
    if (o.help) {
        out << kHelp;
        return kExitOk;
    }
    if (o.window && !DisplayNamed()) {
        err << "simhost: no display: --window needs a desktop; use --out for pictures\n";
        return kExitNoDisplay;
    }
    // A null runner means this build has no window mode.
    if (o.window && window_runner == nullptr) {
        err << "simhost: --window: this simhost was built without the window mode (ZU_GUI=OFF)\n";
        return kExitUsage;
    }
    const fs::path exe_dir = ExecutableDir();
    // Other folders derive from the program's own location, not the current folder.
    if (o.module.empty()) o.module = exe_dir / "ZeveridUvo.so";

    Scenario scenario;
    bool has_scenario = !o.scenario.empty();
    // --list-gauges needs no scenario, so a given one is not loaded or checked there.
    if (has_scenario && !o.list_gauges && !Scenario::Load(o.scenario, &scenario, &error)) {
        err << "simhost: " << error << '\n';
        return kExitUsage;
    }

    // Outputs: the ones asked for; when none is, everything goes to
    // ./simhost-out.
    const bool outputs_given =
        !o.out_dir.empty() || !o.state_json.empty() || !o.snapshot_dir.empty();
    // With no output option, everything goes under simhost-out in the current folder. A lone
    // --state-json or --snapshot-dir leaves out_dir empty, so no event log is written.
    if (!outputs_given) o.out_dir = "simhost-out";
    if (!o.out_dir.empty()) {
        if (o.state_json.empty()) o.state_json = o.out_dir / "state.json";
        if (o.snapshot_dir.empty()) o.snapshot_dir = o.out_dir / "snapshots";
    }
    // With only --state-json, snapshots go in a "snapshots" folder beside it: "a/s.json" gives
    // "a/snapshots". With only --snapshot-dir, state_json stays empty and no state file is
    // written.
    if (o.snapshot_dir.empty() && !o.state_json.empty()) {
        o.snapshot_dir = o.state_json.parent_path() / "snapshots";
    }

    // Every frame logs a few dozen lines: the log goes out in large blocks,
    // and at least once a second (the simulator flushes it).
    constexpr size_t kEventLogBuffer = size_t{256} << 10;
    // Declared before the stream so that it is destroyed after it, since the stream writes into
    // this buffer until it is closed.
    std::unique_ptr<char[]> event_log_buffer;
    std::ofstream event_log;
    SimulatorConfig cfg;
    cfg.lockstep = o.lockstep;
    cfg.fps = o.fps;
    cfg.fsuipc = o.fsuipc;
    cfg.aircraft_model = o.aircraft_model;
    cfg.uipcmain_window = o.uipcmain;
    cfg.sim_number = o.sim_number;
    cfg.panel_file = o.panel;
    cfg.warnings = &err;
    cfg.notices = &out;
    cfg.audio_silent = o.no_audio;
    // Set again once the demonstration is chosen, because that may change the scale.
    cfg.surface_scale = o.render.scale;
    cfg.capture_audio = !o.audio_out.empty();
    cfg.flight_file = o.flight;
    // Chosen before any Simulator is created, the --list-gauges one included.
    platform::SelectJoystick(o.joystick, o.joystick_path);
    platform::SetSessionHostPort(o.link_port);
    cfg.documents_dir = o.documents;
    // Documents goes under the output folder, or beside the state file when only --state-json is
    // given. With only --snapshot-dir, both paths are empty and it becomes a relative "Documents".
    if (cfg.documents_dir.empty()) {
        cfg.documents_dir =
            !o.out_dir.empty() ? o.out_dir / "Documents" : o.state_json.parent_path() / "Documents";
    }

    // Listing needs only the module: no aircraft, no output folder and no event log.
    if (o.list_gauges) {
        Simulator sim(cfg);
        if (!sim.LoadModule(o.module, &error)) {
            err << "simhost: " << error << '\n';
            return kExitModule;
        }
        const auto table = sim.GaugeTable();
        for (size_t i = 0; i < table.size(); ++i) {
            out << i << '\t' << table[i]->name << '\t' << table[i]->default_width_mm << '\n';
        }
        return kExitOk;
    }

    if (o.aircraft.empty()) {
        o.aircraft = FindSampleAircraft(exe_dir);
        if (o.aircraft.empty()) {
            err << "simhost: no --aircraft given and the sample aircraft is not beside "
                << exe_dir.string() << '\n';
            return kExitAircraft;
        }
    }
    cfg.aircraft_dir = o.aircraft;

    // With no options but the output options, simhost flies the sample
    // aircraft's bundled demonstration, which takes the panel pictures along
    // the way.
    const fs::path demo = o.aircraft / "scenarios" / "demo.txt";
    // --aircraft is itself a flight option, so this only ever finds the sample aircraft's
    // demonstration. A missing demo.txt leaves a plain flight of the default length.
    if (!o.flight_options && fs::exists(demo)) {
        if (!Scenario::Load(demo, &scenario, &error)) {
            err << "simhost: " << error << '\n';
            return kExitUsage;
        }
        o.scenario = demo;
        has_scenario = true;
        // Its pictures are meant to be looked at: twice the panel's size.
        if (!o.scale_given) o.render.scale = kDemonstrationScale;
        cfg.surface_scale = o.render.scale;
    }

    std::error_code ec;
    if (!o.out_dir.empty()) {
        // A failure to create the folder is left to the open below, which fails when the folder is
        // missing.
        fs::create_directories(o.out_dir, ec);
        event_log_buffer = std::make_unique_for_overwrite<char[]>(kEventLogBuffer);
        // The buffer is set before the file is opened and before any output.
        event_log.rdbuf()->pubsetbuf(event_log_buffer.get(), kEventLogBuffer);
        event_log.open(o.out_dir / "simhost.log", std::ios::trunc);
        if (!event_log) {
            err << "simhost: cannot write to the output folder " << o.out_dir.string() << '\n';
            return kExitOutput;
        }
        cfg.event_log = &event_log;
    }

    Simulator sim(cfg);
    if (!sim.LoadModule(o.module, &error)) {
        err << "simhost: " << error << '\n';
        return kExitModule;
    }
    if (!sim.LoadAircraft(&error)) {
        err << "simhost: " << error << '\n';
        return kExitAircraft;
    }

    // What the scenario names must be on the panel, before anything flies.
    if (has_scenario) {
        // Every problem is printed before refusing, so a scenario's bad targets are all reported
        // in one run.
        const std::vector<std::string> problems = scenario.CheckTargets(sim);
        for (const std::string& p : problems) err << "simhost: " << p << '\n';
        if (!problems.empty()) return kExitUsage;
    }

    double seconds = o.seconds.value_or(kDefaultSeconds);
    // Example: a scenario whose last command is at 31.5 s lengthens the default 20 s to 31.5 s.
    if (!o.seconds && has_scenario) seconds = std::max(seconds, scenario.LastTime());
    // Rounded up so the frames cover the whole length, with the 1e-9 keeping 600.0000000001 from
    // becoming 601. Example: 20 s at 30 fps gives 600 frames; 0.05 s gives 1.5, so 2 frames ending
    // at 0.0667 s.
    const uint64_t frames = static_cast<uint64_t>(std::ceil(seconds * o.fps - 1e-9));
    const double flight_end = static_cast<double>(frames) / o.fps;
    // A window flight without --seconds runs until closed, so no command can be known to be late.
    if (has_scenario && (!o.window || o.seconds)) {
        for (const std::string& late : scenario.CommandsAfter(flight_end)) {
            err << "simhost: " << late << ": after the flight's end at " << flight_end
                << " s; it will not run\n";
        }
    }

    GaugeRenderer renderer(sim);
    // Snapshots' pictures are compressed while the flight goes on.
    renderer.set_pngs_written_behind(true);
    PointerRouter router(sim, renderer);
    SnapshotIndex snapshot_index;
    ScenarioContext ctx{
        sim,
        [&](const std::string& name, std::string* problem) {
            if (o.snapshot_dir.empty()) {
                *problem = "no snapshot folder (give --snapshot-dir)";
                return false;
            }
            std::vector<GaugeRenderer::WindowPicture> pictures;
            return WriteStateJson(o.snapshot_dir / (name + ".json"), sim,
                                  has_scenario ? &scenario : nullptr, problem) &&
                   renderer.WritePngs(o.snapshot_dir, name, o.render, problem, &pictures) &&
                   snapshot_index.Add(o.snapshot_dir, name, std::move(pictures), problem);
        },
        [] { return StopSignal() != 0; }};
    // Only failed results are printed, each as source:line: command: message.
    auto report = [&](const std::vector<ScenarioResult>& results) {
        for (const ScenarioResult& r : results) {
            if (r.ok) continue;
            err << "simhost: " << scenario.source_name() << ":" << r.line << ": " << r.command
                << ": " << r.message << '\n';
        }
    };
    // A crash of the aircraft fails the scenario.
    uint32_t crashes = 0;
    auto watch_crashes = [&]() {
        // Runs every frame but acts only when the model's crash count has changed since the last
        // look. Several crashes within one frame record a single failure.
        if (!has_scenario || sim.model().crashes() == crashes) return;
        crashes = sim.model().crashes();
        const Touchdown& t = *sim.model().last_touchdown();
        // Example: airport "X" with runway "27" gives "X runway 27", and an empty runway gives "X
        // off its runways".
        const std::string where =
            t.airport.empty()
                ? std::string("away from the airports")
                : t.airport + (t.runway.empty() ? " off its runways" : " runway " + t.runway);
        // (the simulator has told stderr already)
        scenario.RecordFailure(sim.elapsed_seconds(), sim.frame(), "crash",
                               t.crash_reason + ", " + where);
    };

    if (!sim.Start(&error)) {
        err << "simhost: " << error << '\n';
        return kExitAircraft;
    }
    if (!o.lockstep && !o.no_audio) {
        // The real clock plays on the machine's audio device when it has one.
        out << (platform::GetAudioBackend() == platform::AudioBackend::OpenAlDevice
                    ? "audio: playing on the machine's audio device\n"
                    : "audio: none found, mixing to memory\n")
            << std::flush;
    } else if (o.window && !o.no_audio) {
        // Someone watching the panels hears nothing on the lockstep clock.
        out << "audio: not played on the lockstep clock (--realtime plays it)\n" << std::flush;
    }
    // Set from the window runner's result and read by end_flight, which must therefore run after
    // the runner returns.
    bool window_failed = false;
    // The end of the flight: a save just made finished, the pictures, the
    // instructor's failures, the gauges killed, the state file, the summary;
    // returns the exit code. A window whose display is lost calls it itself
    // (the display's library then ends the process).
    const auto end_flight = [&](bool display_lost) -> int {
        if (display_lost) {
            sim.LogEvent("the display was lost");
            err << "simhost: --window: the connection to the display broke; the flight ends as "
                   "when its window is closed\n"
                << std::flush;
        }
        // The save is finished first, so its cockpit state is on disk before the gauges are
        // stopped.
        FinishSave(sim, o.quiet, err);
        // The pictures still being written are the flight's work: their wait
        // counts in its time.
        const auto pictures_start = std::chrono::steady_clock::now();
        std::string pictures_error;
        // Waits for every picture written behind.
        if (!renderer.FinishPngs(&pictures_error)) {
            // A snapshot's picture that could not be written fails the scenario.
            err << "simhost: " << pictures_error << '\n';
            if (has_scenario) {
                scenario.RecordFailure(sim.elapsed_seconds(), sim.frame(), "snapshot",
                                       pictures_error);
            }
        }
        // This wait is added to the frame time in the timing line below.
        const auto pictures_ns =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - pictures_start)
                                      .count());
        // Read once here, so the log line and the report agree. A signal arriving later is picked
        // up after the instructor query.
        int stop_signal = StopSignal();
        const auto log_stop = [&sim](int signal) {
            sim.LogEvent(std::string("stopped by ") + StopSignalName(signal));
        };
        if (stop_signal != 0) log_stop(stop_signal);
        // The flight is over: its lines go out before the waits that follow.
        sim.FlushEventLog();
        if (has_scenario) report(scenario.Finish());
        // What the instructor has failed, asked over the link while the module
        // still hosts it (killing the gauges closes it).
        InstructorFailures instructor_failures;
        // Asked only when there is a state file to hold the answer. A stop signal cuts the query
        // short.
        if (!o.state_json.empty()) {
            instructor_failures = AskInstructorFailures([] { return StopSignal() != 0; });
        }
        // A stop that came during the query cut it short: the run ends as stopped.
        if (stop_signal == 0 && (stop_signal = StopSignal()) != 0) log_stop(stop_signal);
        // Kills the gauges; the state file and audio below are written from what the simulator
        // kept.
        sim.Stop();

        // Precedence, lowest to highest: scenario failures, a window that could not be shown, a
        // lost display, then an output that could not be written. A stop signal overrides them all
        // at the return, so SIGTERM (15) gives 143.
        int code = has_scenario && scenario.failures() > 0 ? kExitCheckFailed : kExitOk;
        if (window_failed) code = kExitUsage;  // the window mode could not be shown
        if (display_lost) code = kExitDisplayLost;
        if (!o.state_json.empty() &&
            !WriteStateJson(o.state_json, sim, has_scenario ? &scenario : nullptr, &error,
                            &instructor_failures)) {
            err << "simhost: " << error << '\n';
            code = kExitOutput;
        }
        // Writes what the module played, captured in memory on the lockstep clock.
        if (!o.audio_out.empty() && !sim.WriteAudio(o.audio_out, &error)) {
            err << "simhost: " << error << '\n';
            code = kExitOutput;
        }
        // The audio engine's device is closed before the program ends.
        platform::AudioShutdown();
        const uint64_t module_keys = sim.ModuleKeyEventsTotal();
        out << "simhost: " << sim.frame() << " frames, " << sim.elapsed_seconds() << " s, ";
        if (o.lockstep) out << sim.ticks() << " ticks, ";
        out << sim.gauges().size() << " gauges, " << module_keys << " key events, "
            << sim.fsuipc().WritesTotal() << " FSUIPC writes";
        if (has_scenario) out << ", " << scenario.failures() << " scenario failures";
        out << '\n';
        Simulator::FrameTiming t = sim.frame_timing();
        // A flight of no frames, such as --seconds 0, prints no timing line.
        if (t.frames > 0) {
            t.frame_ns += pictures_ns;
            // Per-frame averages in microseconds: total nanoseconds / frames / 1000. The std::min
            // calls keep the unsigned subtractions from wrapping when a part exceeds its total.
            const double n = static_cast<double>(t.frames);
            const auto us = [n](uint64_t ns) { return static_cast<double>(ns) / n / 1000.0; };
            const uint64_t module_ns = t.gauge_ns + t.tick_ns;
            char line[320];
            std::snprintf(
                line, sizeof line,
                "simhost: per frame %.1f us: gauges %.1f us (main gauge %.1f us, the other "
                "gauges' painting %.1f us), ticks %.1f us, simhost's own %.1f us",
                us(t.frame_ns), us(t.gauge_ns), us(t.main_gauge_ns),
                us(t.gauge_ns - std::min(t.gauge_ns, t.main_gauge_ns)), us(t.tick_ns),
                us(t.frame_ns - std::min(t.frame_ns, module_ns)));
            out << line;
            // On the real clock the frames wait for their time (and the ticks run
            // on their own thread): only the lockstep clock's speed is a measure.
            if (o.lockstep && t.frame_ns > 0) {
                std::snprintf(line, sizeof line, "; %.1f x real time",
                              sim.elapsed_seconds() * 1e9 / static_cast<double>(t.frame_ns));
                out << line;
            }
            out << '\n';
        }
        if (!o.out_dir.empty()) {
            out << "simhost: outputs in " << fs::absolute(o.out_dir, ec).lexically_normal().string()
                << '\n';
        } else if (!o.state_json.empty()) {
            out << "simhost: state in " << o.state_json.string() << '\n';
        }
        // Closing writes the last buffered log lines while the buffer still exists.
        if (event_log.is_open()) event_log.close();
        return stop_signal != 0 ? 128 + stop_signal : code;
    };
    if (o.window) {
        // Live: until the windows are closed, or for --seconds when given.
        uint64_t f = 0;
        WindowSession session{sim,
                              renderer,
                              router,
                              o.render,
                              o.fps,
                              [&]() {
                                  // Called once per frame; returning false ends the live flight at
                                  // --seconds' length or on a stop signal. Unlike the batch loop,
                                  // it routes pointer input between the scenario and the gauges.
                                  if ((o.seconds && f >= frames) || StopSignal() != 0) return false;
                                  sim.BeginFrame();
                                  watch_crashes();
                                  if (has_scenario) {
                                      report(scenario.RunDue(ctx, sim.elapsed_seconds()));
                                  }
                                  router.Frame();
                                  sim.RunGauges();
                                  ++f;
                                  return true;
                              },
                              {}};
        // A lost display ends the flight from inside the runner, and the exit code is returned
        // there.
        session.display_lost = [&] { return end_flight(true); };
        // A non-zero result means the windows could not be shown, and end_flight turns that into
        // kExitUsage.
        window_failed = window_runner(session) != 0;
    } else {
        // Tells ProgressLine whether err is the real stderr and that is a terminal.
        const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
        std::optional<ProgressLine> progress;
        if (!o.quiet) progress.emplace(err, flight_end, terminal);
        // A stop signal ends the loop before the next frame starts; the current frame completes.
        for (uint64_t f = 0; f < frames && StopSignal() == 0; ++f) {
            sim.BeginFrame();
            watch_crashes();
            if (has_scenario) report(scenario.RunDue(ctx, sim.elapsed_seconds()));
            sim.RunGauges();
            if (progress) progress->Frame(sim.elapsed_seconds());
        }
        if (progress) progress->Finish();
    }
    // Reached after a normal return from the window runner as well as after the batch loop.
    return end_flight(false);
}

}  // namespace zu::simhost
