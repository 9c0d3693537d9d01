// simhost's window mode losing its display: an X server of the test's own
// stopped under a flight, or the flight's window killed as xkill kills it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

extern char** environ;

namespace zu::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kBound = std::chrono::seconds(30);

// A child process's exit code, waited for at most `bound` (-1: still
// running, then killed; -2: it did not exit by itself).
int WaitBounded(pid_t pid, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
}

// Starts `argv` with the environment `env`, its output into `out` and `err`
// (/dev/null when empty) and `pass_fd`, when not -1, as its descriptor 3.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& out,
            const fs::path& err, int pass_fd = -1) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.empty() ? "/dev/null" : err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// This process's environment without the variables that choose a display.
std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

// An X server of the test's own (Xvfb) on the first free display number,
// which it tells through a pipe (-displayfd).
class XServer {
  public:
    XServer() {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return;
        pid_ =
            Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                  EnvironmentWithDisplay(""), {}, {}, pipe_fds[1]);
        ::close(pipe_fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (pid_ > 0 && number.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{pipe_fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c[16];
            const ssize_t n = ::read(pipe_fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        ::close(pipe_fds[0]);
        if (number.find('\n') != std::string::npos)
            display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool started() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        WaitBounded(pid_, 10s);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Kills the client that made the first top-level window of `display`, as
// xkill does: the server closes that client's connection.
bool KillFirstWindowsClient(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool killed = false;
    if (xcb_connection_has_error(c) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
        if (tree != nullptr && xcb_query_tree_children_length(tree) > 0) {
            xcb_generic_error_t* error =
                xcb_request_check(c, xcb_kill_client_checked(c, xcb_query_tree_children(tree)[0]));
            killed = error == nullptr;
            std::free(error);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return killed;
}

bool HasTemporaryFile(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Whole-file writes leave NAME.tmpPID-N, pictures NAME.png.part.
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos || name.ends_with(".part")) return true;
    }
    return false;
}

enum class Loss { kServerStopped, kWindowKilled };

// A window flight saves and takes a snapshot 1.5 simulated seconds in; as
// soon as the snapshot's state file is there (its pictures still being
// compressed, the module still writing its part of the save) the display
// goes away. The flight must end as a closed window ends it: the gauges
// killed (the log's last line is `stop`), a valid state file, the pictures
// finished with no temporary file left, the save whole, and an exit code of
// its own, 7.
void ALostDisplayEndsTheFlight(Loss loss) {
    if (!fs::exists(SimhostExe().parent_path() / "simhost_window.so")) {
        GTEST_SKIP() << "built without the window mode";
    }
    XServer x;
    if (!x.started()) GTEST_SKIP() << "no X server: Xvfb cannot be started here";
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path out = tmp.path() / "out";
    const fs::path scenario = tmp.path() / "snapshot.txt";
    WriteFile(scenario, "at 1.5 save-flight Base\nat 1.5 snapshot early\n");
    const pid_t sim = Spawn(
        {SimhostExe().string(), "--window", "--seconds", "600", "--aircraft", aircraft.string(),
         "--scenario", scenario.string(), "--link-port", "0", "--no-audio", "--out", out.string()},
        EnvironmentWithDisplay(x.display()), tmp.path() / "stdout", tmp.path() / "stderr");
    ASSERT_GT(sim, 0);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!fs::exists(out / "snapshots" / "early.json") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    const bool snapped = fs::exists(out / "snapshots" / "early.json");
    if (loss == Loss::kServerStopped) {
        x.Stop();
    } else {
        EXPECT_TRUE(KillFirstWindowsClient(x.display()));
    }
    const int code = WaitBounded(sim, kBound);
    const std::string err = ReadFile(tmp.path() / "stderr");
    ASSERT_TRUE(snapped) << err;
    EXPECT_EQ(code, 7) << err;
    EXPECT_NE(err.find("simhost: --window: the connection to the display broke"), std::string::npos)
        << err;
    const std::string log = ReadFile(out / "simhost.log");
    EXPECT_TRUE(log.ends_with(": stop\n"))
        << log.substr(log.size() - std::min<size_t>(log.size(), 300));
    EXPECT_FALSE(HasTemporaryFile(out));
    ASSERT_TRUE(fs::exists(out / "state.json")) << err;
    EXPECT_NO_THROW({
        const nlohmann::json state = ReadJson(out / "state.json");
        EXPECT_GT(state["frames"].get<int>(), 30);
    });
    EXPECT_TRUE(fs::exists(out / "snapshots" / "early-Main_Panel.png"));
    // The save made in the same frame is finished too: the module's 61 keys.
    const std::vector<IniEntry> keys =
        ReadIniEntries(out / "Documents" / "Flight Simulator X Files" / "Base.FLT");
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                            [](const IniEntry& e) { return e.section == "zodudori"; }),
              61);
}

TEST(SimhostWindow, AStoppedXServerEndsTheFlightAsAClosedWindowDoes) {
    ALostDisplayEndsTheFlight(Loss::kServerStopped);
}

TEST(SimhostWindow, AKilledWindowEndsTheFlightAsAClosedWindowDoes) {
    ALostDisplayEndsTheFlight(Loss::kWindowKilled);
}

}  // namespace
}  // namespace zu::e2e
