// The simulator stand-in: module loading, gauge life cycle, frames and the
// simulator's state (see simulator.h).
#include "zu/simhost/simulator.h"

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "text_util.h"
#include "zu/platform/drawing.h"
#include "zu/platform/files.h"
#include "zu/platform/load_problems.h"
#include "zu/platform/net_session.h"
#include "zu/platform/paths.h"
#include "zu/platform/timer.h"
#include "zu/platform/window_timer.h"
#include "zu/simhost/cdu_keys.h"

namespace zu::simhost {
namespace {

namespace gauge = zu::gauge;
namespace platform = zu::platform;

// The simulator whose module is attached. The service table below holds plain
// function pointers, so it routes every call to this one simulator.
std::atomic<Simulator*> g_active{nullptr};
// A lookup while no simulator is attached still gets a valid pointer.
const double kZero = 0.0;

// Starts of a simulator in this process, and the number of the start whose
// gauges this thread runs (0: none). A start's number is never used again,
// so a thread that ran an earlier simulator's gauges is not taken for the
// gauge thread of a later one.
std::atomic<uint64_t> g_starts{0};
// Start sets this to the start's number on the thread that calls it. Start numbers begin at 1, so
// on any thread that never called Start it stays 0 and OnGaugeThread is false there.
thread_local uint64_t t_gauge_start = 0;

// The acquire load pairs with the compare-exchange in AttachModule. A thunk that finds the
// simulator also sees what was written to it before it was attached.
Simulator* Active() {
    return g_active.load(std::memory_order_acquire);
}

// One instantiation per slot, so a plain function pointer still carries the slot number it serves.
// With no simulator attached the call does nothing.
template <int Slot>
void ElementService(gauge::ElementHeader* first, uintptr_t arg) {
    if (Simulator* sim = Active()) sim->ElementListService(Slot, first, arg);
}

// Returns 0 while no simulator is attached, the same result a close service gives for a window
// that was not open.
template <int Slot>
int32_t WindowService(uint32_t ident) {
    Simulator* sim = Active();
    return sim != nullptr ? sim->PanelWindowService(Slot, ident) : 0;
}

// Events arriving through the table are recorded as coming from the module (the third argument).
// Scenario events reach ReceiveKeyEvent with false.
void TriggerKeyEvent(uint32_t event, uint32_t value) {
    if (Simulator* sim = Active()) sim->ReceiveKeyEvent(event, value, true);
}

// A null variable is ignored. Without a simulator the variable is pointed at kZero, so the module
// can still dereference value_ptr and read 0.
void LookupVariableThunk(gauge::HostVariable* var) {
    if (var == nullptr) return;
    if (Simulator* sim = Active()) {
        sim->LookupVariable(var);
    } else {
        var->value_ptr = &kZero;
        var->value_type = 0;
        var->value = 0;
    }
}

// -1 is also what a simulator returns for an unknown name, so the module cannot tell the two
// apart.
int32_t CheckNamedThunk(const char* name) {
    Simulator* sim = Active();
    return sim != nullptr ? sim->CheckNamedVariable(name) : -1;
}

// -1 without a simulator, the same as a refused registration.
int32_t RegisterNamedThunk(const char* name) {
    Simulator* sim = Active();
    return sim != nullptr ? sim->RegisterNamedVariable(name) : -1;
}

void SetNamedThunk(int32_t id, double value) {
    if (Simulator* sim = Active()) sim->SetNamedVariable(id, value);
}

// Reads 0 without a simulator, as an unknown id does.
double GetNamedThunk(int32_t id) {
    Simulator* sim = Active();
    return sim != nullptr ? sim->GetNamedVariable(id) : 0.0;
}

// Value-initialising the table leaves every slot not set below null. The module finds each service
// by its slot index and casts the pointer back to that service's signature.
gauge::PanelServiceTable BuildServiceTable() {
    gauge::PanelServiceTable t{};
    // Generic over the thunks' differing function types. Each is stored as a void* in its numbered
    // slot.
    auto put = [&t](int slot, auto fn) { t.slot[slot] = reinterpret_cast<void*>(fn); };
    put(gauge::kSlotPanelWindowCloseIdent, &WindowService<gauge::kSlotPanelWindowCloseIdent>);
    put(gauge::kSlotElementListQuery, &ElementService<gauge::kSlotElementListQuery>);
    put(gauge::kSlotElementListInstall, &ElementService<gauge::kSlotElementListInstall>);
    put(gauge::kSlotElementListInitialise, &ElementService<gauge::kSlotElementListInitialise>);
    put(gauge::kSlotElementListUpdate, &ElementService<gauge::kSlotElementListUpdate>);
    put(gauge::kSlotElementListGenerate, &ElementService<gauge::kSlotElementListGenerate>);
    put(gauge::kSlotElementListDraw, &ElementService<gauge::kSlotElementListDraw>);
    put(gauge::kSlotElementListKill, &ElementService<gauge::kSlotElementListKill>);
    put(gauge::kSlotTriggerKeyEvent, &TriggerKeyEvent);
    put(gauge::kSlotLookupVariable, &LookupVariableThunk);
    put(gauge::kSlotPanelWindowOpen, &WindowService<gauge::kSlotPanelWindowOpen>);
    put(gauge::kSlotPanelWindowClose, &WindowService<gauge::kSlotPanelWindowClose>);
    put(gauge::kSlotPanelWindowToggle, &WindowService<gauge::kSlotPanelWindowToggle>);
    put(gauge::kSlotCheckNamedVariable, &CheckNamedThunk);
    put(gauge::kSlotRegisterNamedVariable, &RegisterNamedThunk);
    put(gauge::kSlotSetNamedVariable, &SetNamedThunk);
    put(gauge::kSlotGetNamedVariable, &GetNamedThunk);
    return t;
}

// One table for the process: a module keeps the pointer it was given, so the
// table must outlive every Simulator.
gauge::PanelServiceTable g_service_table = BuildServiceTable();

// Labels for the log line that PanelWindowService writes. A slot not listed here prints as "?".
const char* WindowSlotName(int slot) {
    switch (slot) {
        case gauge::kSlotPanelWindowCloseIdent:
            return "is-open";
        case gauge::kSlotPanelWindowOpen:
            return "open";
        case gauge::kSlotPanelWindowClose:
            return "close";
        case gauge::kSlotPanelWindowToggle:
            return "toggle";
        default:
            return "?";
    }
}

// Caps BuildElements, so a huge or endless element graph is cut short with a warning.
constexpr size_t kMaxElementsPerGauge = 4096;
// Bounds the scan of one element's next-element array when no null end is found within it.
constexpr size_t kMaxNextEntries = 256;
// Bounds MouseRectCount for a list that lacks its End entry.
constexpr int kMaxMouseRects = 1024;

// `value` as printf's %X (uppercase hexadecimal) and %u write it, at `out`
// (room for ten characters); the number of characters.
size_t PutHex(char* out, uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The digit count is the bit width rounded up to whole nibbles. 500 (0x1F4) has bit width 9,
    // so (9 + 3) / 4 = 3 digits. 0 is written as the single digit "0". The largest value,
    // 0xFFFFFFFF, takes 8.
    const int size = value == 0 ? 1 : (std::bit_width(value) + 3) / 4;
    // Filled from the last digit back, one low nibble per step, so no reversal is needed.
    for (int i = size - 1; i >= 0; --i) {
        out[i] = kDigits[value & 15];
        value >>= 4;
    }
    return static_cast<size_t>(size);
}

size_t PutDecimal(char* out, uint32_t value) {
    // The largest uint32_t, 4294967295, has ten digits, so the ten characters of room always
    // suffice and to_chars cannot fail here.
    return static_cast<size_t>(std::to_chars(out, out + 10, value).ptr - out);
}

// A variable's value, written under the simulator's lock and read by
// lookups that take none.
void StoreValue(double* slot, double value) {
    // Relaxed: only the double itself is read and written whole; no other memory is ordered by it.
    std::atomic_ref<double>(*slot).store(value, std::memory_order_relaxed);
}

double LoadValue(double* slot) {
    return std::atomic_ref<double>(*slot).load(std::memory_order_relaxed);
}

// Whether the text held is the element's (NUL-terminated in its 64-byte
// field). Most texts are short: those with their end in the first 16 bytes
// are compared there as two words (a string's buffer holds at least 16
// bytes, and so does the field), bytes past the end masked off.
bool SameText(const std::string& held, const char* text) {
    // For held "ALT", n is 4 (three letters and the end). The low mask covers four bytes and the
    // high mask is 0, so only those four bytes are compared and whatever the element holds after
    // its end is ignored.
    const size_t n = held.size() + 1;  // with the end
    // Seventeen bytes or more (sixteen characters) go to memcmp, which compares the end too.
    if (n > 16) return std::memcmp(held.c_str(), text, n) == 0;
    uint64_t h[2];
    uint64_t t[2];
    std::memcpy(h, held.c_str(), 16);
    std::memcpy(t, text, 16);
    // For n = 12, low is all ones and high covers 12 - 8 = 4 bytes of the second word. For n = 16
    // both words are compared whole.
    const uint64_t low = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
    const uint64_t high = n <= 8 ? 0 : n == 16 ? ~uint64_t{0} : (uint64_t{1} << (8 * (n - 8))) - 1;
    return ((h[0] ^ t[0]) & low) == 0 && ((h[1] ^ t[1]) & high) == 0;
}

// Segment of named variable `id` and its place in it (see NamedSlot).
std::pair<size_t, size_t> NamedPlace(uint32_t id, uint32_t first_segment) {
    // Segments double in size: segment k holds first_segment << k ids and starts at first_segment
    // * (2^k - 1). With a first segment of 4, ids 0 to 3 are segment 0 and ids 4 to 11 are segment
    // 1. Id 11 gives q = 11 / 4 + 1 = 3, bit width 2, so segment 1, start 4 and place 7. Id 12
    // gives q = 4, so segment 2, start 12 and place 0.
    const uint64_t q = uint64_t{id} / first_segment + 1;
    const auto segment = static_cast<size_t>(std::bit_width(q) - 1);
    const uint64_t start = uint64_t{first_segment} * ((uint64_t{1} << segment) - 1);
    return {segment, static_cast<size_t>(id - start)};
}

}  // namespace

// A null header or a null list counts 0. Otherwise counting stops at the End entry or at
// kMaxMouseRects, whichever comes first.
int MouseRectCount(const gauge::GaugeHeader* header) {
    const gauge::MouseRect* list = header != nullptr ? header->mouse_rect : nullptr;
    int count = 0;
    while (list != nullptr && count < kMaxMouseRects &&
           list[count].kind != gauge::MouseRectKind::End) {
        ++count;
    }
    return count;
}

// A rectangle with no flags takes single clicks. Otherwise a single click is preferred to a
// repeat, and 0 means the button is not taken at all. A rectangle flagged only kMouseLeftRepeat
// gives the repeat flag for the left button and 0 for the right.
uint32_t PressFlag(uint32_t mouse_flags, bool right_button) {
    const uint32_t single = right_button ? gauge::kMouseRightSingle : gauge::kMouseLeftSingle;
    const uint32_t repeat = right_button ? gauge::kMouseRightRepeat : gauge::kMouseLeftRepeat;
    if (mouse_flags == 0 || (mouse_flags & single) != 0) return single;
    if ((mouse_flags & repeat) != 0) return repeat;
    return 0;
}

Simulator::Simulator(SimulatorConfig config) : config_(std::move(config)) {
    // BeginFrame divides by fps, so 0 or a negative value is raised to 1.
    if (config_.fps < 1) config_.fps = 1;
    fsuipc_.SetSimulatorNumber(config_.sim_number);
    fsuipc_.SetFrameCounter(&frame_);
    if (config_.event_log != nullptr) {
        // The logger exists only with an event log. The line is built in a fixed buffer: "fsuipc
        // write 0x" is 15 characters, plus at most 8 hex digits, a space, at most 10 decimal
        // digits and a space. That makes at most 35 of the 48, with the hex text appended behind
        // it.
        fsuipc_.SetWriteLogger([this](const FsuipcWriteRecord& w) {
            // "fsuipc write 0x%X %u %s"
            char head[48] = "fsuipc write 0x";
            size_t n = 15;
            n += PutHex(head + n, w.offset);
            head[n++] = ' ';
            n += PutDecimal(head + n, w.size);
            head[n++] = ' ';
            LogEventParts(std::string_view(head, n), w.hex);
        });
    }
}

Simulator::~Simulator() {
    // Stop runs while this simulator is still the active one, so the gauges' kill services still
    // reach it through the table.
    Stop();
    Simulator* self = this;
    // Cleared only if it still points here, so another simulator attached in the meantime is not
    // detached.
    g_active.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // A loaded module stays mapped until the process ends: code of it may
    // still be referenced (the service table's users, atexit handlers).
}

// ---------------------------------------------------------------------------
// Module

bool Simulator::LoadModule(const std::filesystem::path& file, std::string* error) {
    // Each failure sets *error and returns false before any member changes.
    if (!std::filesystem::exists(file)) {
        *error = "gauge module " + file.string() + " not found";
        return false;
    }
    // The clock is chosen before dlopen runs any of the module's initialisers. It fails once
    // timers are running, so it cannot be changed after that.
    if (!platform::SetClockMode(config_.lockstep ? platform::ClockMode::Lockstep
                                                 : platform::ClockMode::Real)) {
        *error = "cannot select the clock: timers are already running";
        return false;
    }
    // RTLD_NOW resolves every symbol of the module at load, so a missing import fails here instead
    // of at its first call. RTLD_LOCAL keeps its symbols from binding libraries loaded later.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        *error = "cannot load gauge module " + file.string() + ": " + (why ? why : "unknown error");
        return false;
    }
    // Both records are looked up by exported name, and both are required.
    auto* linkage = static_cast<gauge::LinkageRecord*>(::dlsym(handle, "Linkage"));
    auto* import = static_cast<gauge::ImportTableRecord*>(::dlsym(handle, "ImportTable"));
    if (linkage == nullptr || import == nullptr) {
        *error = "gauge module " + file.string() + " exports no " +
                 (linkage == nullptr ? "Linkage" : "ImportTable");
        return false;
    }
    // The handle is kept even if AttachModule then fails. The module is never unloaded.
    dl_handle_ = handle;
    // The module's name is the file's stem ("gauges.so" gives "gauges"). LoadAircraft compares
    // panel entries with it, ignoring case.
    return AttachModule(linkage, import, error, file.stem().string());
}

// Callable without LoadModule, for records already in memory. It repeats the clock choice so that
// path selects the clock too.
bool Simulator::AttachModule(gauge::LinkageRecord* linkage, gauge::ImportTableRecord* import,
                             std::string* error, std::string module_name) {
    if (!platform::SetClockMode(config_.lockstep ? platform::ClockMode::Lockstep
                                                 : platform::ClockMode::Real)) {
        *error = "cannot select the clock: timers are already running";
        return false;
    }
    // The audio mode is chosen from the configuration before the module's gauges can start sounds.
    SelectAudioMode();
    // CheckModule reads these fields, so they are set first and put back to null when a check
    // fails.
    linkage_ = linkage;
    import_ = import;
    module_name_ = std::move(module_name);
    if (!CheckModule(error)) {
        linkage_ = nullptr;
        import_ = nullptr;
        return false;
    }
    // Succeeds when no simulator is attached. Attaching the one already attached is accepted
    // (expected then equals this).
    Simulator* expected = nullptr;
    if (!g_active.compare_exchange_strong(expected, this, std::memory_order_acq_rel) &&
        expected != this) {
        *error = "another simulator is running in this process";
        linkage_ = nullptr;
        import_ = nullptr;
        return false;
    }
    // Written only after every check has passed and this simulator is active. From then on the
    // module's calls through the table reach this simulator.
    import_->panels = &g_service_table;
    return true;
}

// Every failure leaves *error naming the module. A gauge header of another version only warns, and
// loading goes on.
bool Simulator::CheckModule(std::string* error) {
    const std::string who = "gauge module " + module_name_ + ": ";
    if (linkage_ == nullptr || import_ == nullptr) {
        *error = who + "no linkage record or import table";
        return false;
    }
    if (linkage_->module_id != gauge::kModuleId) {
        *error = who + "module identifier " + text::HexWord(linkage_->module_id) + " is not " +
                 text::HexWord(gauge::kModuleId);
        return false;
    }
    if (linkage_->link_version != gauge::kLinkVersion) {
        *error = who + "link version " + text::HexWord(linkage_->link_version) + " is not " +
                 text::HexWord(gauge::kLinkVersion);
        return false;
    }
    if (import_->panel_services_id != gauge::kPanelServicesImportId) {
        *error = who + "import table asks for " + text::HexWord(import_->panel_services_id) +
                 ", not the panel services " + text::HexWord(gauge::kPanelServicesImportId);
        return false;
    }
    // The gauge list ends at its first null entry or after kGaugeCount entries.
    for (int i = 0; i < gauge::kGaugeCount && linkage_->gauges[i] != nullptr; ++i) {
        const gauge::GaugeHeader* h = linkage_->gauges[i];
        if (h->name == nullptr) {
            *error = who + "gauge header " + std::to_string(i) + " has no name";
            return false;
        }
        if (h->version != gauge::kGaugeHeaderVersion) {
            Warn(who + "gauge '" + h->name + "' has header version " + std::to_string(h->version));
        }
    }
    return true;
}

// Index i here is index i of linkage_->gauges. LoadAircraft relies on that when it takes the
// header by the found index.
std::vector<const gauge::GaugeHeader*> Simulator::GaugeTable() const {
    std::vector<const gauge::GaugeHeader*> table;
    if (linkage_ == nullptr) return table;
    for (int i = 0; i < gauge::kGaugeCount && linkage_->gauges[i] != nullptr; ++i) {
        table.push_back(linkage_->gauges[i]);
    }
    return table;
}

// ---------------------------------------------------------------------------
// Aircraft and panel

bool Simulator::LoadAircraft(std::string* error) {
    namespace fs = std::filesystem;
    // Each failure leaves *error set. The gauges, warnings and windows are replaced only once the
    // panel file has been read.
    if (linkage_ == nullptr) {
        *error = "no gauge module loaded";
        return false;
    }
    std::error_code ec;
    // The error-code overloads keep failures from throwing. A path that cannot be resolved simply
    // fails the folder test below.
    const fs::path dir = fs::weakly_canonical(fs::absolute(config_.aircraft_dir, ec), ec);
    // An empty setting is refused outright rather than resolved to some folder.
    if (config_.aircraft_dir.empty() || !fs::is_directory(dir, ec)) {
        *error = "aircraft folder " + config_.aircraft_dir.string() + " does not exist";
        return false;
    }
    std::vector<fs::path> air_files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string ext = entry.path().extension().string();
        // The extension is matched without case, so ".AIR" counts too.
        if (entry.is_regular_file(ec) && text::EqualNoCase(ext, ".air")) {
            air_files.push_back(entry.path());
        }
    }
    if (air_files.empty()) {
        *error = "no aircraft file (*.air) in " + dir.string();
        return false;
    }
    // Sorting makes the choice fixed when the folder holds several aircraft files: the first in
    // path order.
    std::sort(air_files.begin(), air_files.end());
    aircraft_file_ = air_files.front();
    const std::string windows_path = platform::FromHostPath(aircraft_file_.string());
    // The path must fit with its terminating NUL, hence >= rather than >.
    if (windows_path.size() >= kAircraftPathSize) {
        *error = "the aircraft file's path is longer than " +
                 std::to_string(kAircraftPathSize - 1) + " characters: " + aircraft_file_.string();
        return false;
    }
    // The field is zero-filled and poked whole, so no bytes of an earlier, longer path remain
    // behind the new one.
    char path_bytes[kAircraftPathSize] = {};
    std::memcpy(path_bytes, windows_path.data(), windows_path.size());
    fsuipc_.Poke(kOffsetAircraftPath, path_bytes, kAircraftPathSize);

    // Without a configured file, the panel is looked for at <aircraft>/panel/panel.cfg.
    panel_file_ = config_.panel_file.empty() ? dir / "panel" / "panel.cfg" : config_.panel_file;
    // (What is there but is neither a file nor a folder, LoadPanelConfig refuses.)
    if (!fs::exists(panel_file_, ec)) {
        *error = "panel configuration " + panel_file_.string() + " not found";
        return false;
    }
    if (fs::is_directory(panel_file_, ec)) {
        *error = "panel configuration " + panel_file_.string() + " is a folder, not a file";
        return false;
    }
    PanelConfig panel;
    if (!LoadPanelConfig(panel_file_, &panel, error)) return false;

    // Each warning starts with the panel file's name, and each gauge line's warning also with its
    // line number.
    const std::string where = panel_file_.filename().string() + " ";
    panel_warnings_.clear();
    panel_windows_ = panel.windows;
    for (const std::string& w : panel.warnings) panel_warnings_.push_back(where + w);
    const std::vector<const gauge::GaugeHeader*> table = GaugeTable();
    gauges_.clear();
    // Windows visible in the panel file start open. The set is published under the lock at the
    // very end.
    std::set<uint32_t> open;
    for (const PanelWindow& window : panel.windows) {
        if (window.visible) open.insert(window.ident);
        for (const PanelGaugeEntry& entry : window.gauges) {
            const std::string line = where + "line " + std::to_string(entry.line) + ": ";
            // Entries naming another module are skipped with a warning, since only one module is
            // attached.
            if (!text::EqualNoCase(entry.module, module_name_)) {
                panel_warnings_.push_back(line + "gauge '" + text::Echo(entry.module) + "!" +
                                          text::Echo(entry.name) + "' is not in module " +
                                          module_name_ + "; skipped");
                continue;
            }
            // An exact name match is looked for first; only then one that ignores case. An exact
            // name therefore wins over one that differs only in case.
            int found = -1;
            for (size_t i = 0; i < table.size() && found < 0; ++i) {
                if (entry.name == table[i]->name) found = static_cast<int>(i);
            }
            for (size_t i = 0; i < table.size() && found < 0; ++i) {
                if (text::EqualNoCase(entry.name, table[i]->name)) found = static_cast<int>(i);
            }
            if (found < 0) {
                panel_warnings_.push_back(line + "no gauge '" + text::Echo(entry.name) + "' in " +
                                          module_name_ + "; skipped");
                continue;
            }
            GaugeInstance g;
            // The instance's position in gauges_. This panel order is the order InstallAll and
            // RunGauges serve gauges in, and KillAll goes the reverse way.
            g.index = static_cast<int>(gauges_.size());
            g.name = table[found]->name;
            g.table_index = found;
            g.header = linkage_->gauges[found];
            g.window_number = window.number;
            g.window_ident = window.ident;
            g.x = entry.x;
            g.y = entry.y;
            g.width = entry.width;
            g.height = entry.height;
            g.height_given = entry.height_given;
            // PrepareHeader hands the module a pointer into this string before each call.
            g.parameters = entry.parameters;
            gauges_.push_back(std::move(g));
        }
    }
    for (const std::string& w : panel_warnings_) Warn(w);
    // Defined after the gauges are listed. A name already registered keeps its id.
    DefineAircraftNamedVariables(dir / kAircraftNamedVariablesFile);
    // The world the aircraft flies in: the station file beside its FMS
    // files, when it has one.
    const fs::path stations = dir / "FMS" / kStationFileName;
    World world;
    // No station file leaves the world empty. A station file that fails to load fails the whole
    // load.
    if (fs::exists(stations, ec) && !LoadWorld(stations, &world, error)) return false;
    model_.SetWorld(std::move(world));
    // Readers of open_windows_ (PanelWindowService, OpenPanelWindows) take the same lock.
    std::lock_guard<std::mutex> lock(mutex_);
    open_windows_ = std::move(open);
    return true;
}

// The named variables the aircraft's visual model and lever hardware define
// (one name a line; blank lines and lines starting with # are skipped).
void Simulator::DefineAircraftNamedVariables(const std::filesystem::path& file) {
    std::string text;
    const platform::HostFileRead read = platform::ReadWholeHostFile(file.string(), &text);
    if (read.result == platform::HostFileRead::Result::kNotRegular) {
        Warn(file.string() + " is " + read.not_regular +
             "; no named variables are defined from it");
    } else if (read.result == platform::HostFileRead::Result::kFailed) {
        Warn("cannot read " + file.string() + ": " + std::strerror(read.error) +
             "; no named variables are defined from it");
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // RegisterNamedVariable returns the existing id for a name already known in any case, so
        // duplicates register once.
        RegisterNamedVariable(line.c_str());
    }
}

// Exact match first, then ignoring case. When a gauge is placed twice, the first in panel order is
// returned.
GaugeInstance* Simulator::FindGauge(const std::string& name) {
    for (GaugeInstance& g : gauges_) {
        if (g.name == name) return &g;
    }
    for (GaugeInstance& g : gauges_) {
        if (text::EqualNoCase(g.name, name)) return &g;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Life cycle and frames

bool Simulator::Start(std::string* error) {
    // A second Start is a no-op that reports success.
    if (started_) return true;
    // Active() differing from this means the module is attached to another simulator, or to none.
    if (linkage_ == nullptr || Active() != this) {
        *error = "no gauge module attached to this simulator";
        return false;
    }
    // These two can fail before any run state is reset.
    if (!PrepareSavedFlights(error)) return false;
    if (config_.fsuipc && !fsuipc_.Open(config_.uipcmain_window, error)) return false;
    // Every per-run counter is reset so a restarted simulator begins again at frame 0 and 0 ms.
    frame_.store(0, std::memory_order_relaxed);
    elapsed_ms_ = 0;
    model_ms_ = 0;
    ticks_ = 0;
    save_ = ModuleSave{};
    save_finish_frames_ = 0;
    timing_ = FrameTiming{};
    frame_start_ns_ = 0;
    // Null when the panel has no gauge of that name; main-gauge timing then stays 0.
    main_gauge_ = FindGauge("maingauge");
    // The origin of the real-time frame schedule in BeginFrame.
    real_start_ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    log_flushed_ns_ = static_cast<uint64_t>(real_start_ns_);
    // The thread calling Start becomes the gauge thread. Frames must run on it, or
    // ElementListService ignores the module's element calls and named sets count as coming from
    // elsewhere.
    start_number_ = g_starts.fetch_add(1, std::memory_order_relaxed) + 1;
    t_gauge_start = start_number_;
    // Baselines taken so that ReportHostings reports only this run's attempts.
    ended_sessions_before_ = platform::EndedSessionsTotal();
    hostings_seen_ = platform::HostingAttemptsTotal();
    link_announced_ = false;
    // The files this flight's module loads: their problems from here on.
    platform::ClearLoadProblems();
    load_problems_seen_ = 0;
    load_problems_told_ = 0;
    audio_frames_ = 0;
    audio_.clear();
    // started_ is still false on a first start, so leftover events are taken from the queue
    // without being logged, then dropped by the Clear below.
    CollectSoundEvents();  // what earlier runs left in the log is not this run's
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sound_events_.Clear();
    }
    platform::AudioSetFrame(0);
    started_ = true;
    LogEvent("start: " + std::to_string(gauges_.size()) + " gauges, " +
             (config_.lockstep ? "lockstep" : "real-time") + " clock, " +
             std::to_string(config_.fps) + " frames per second");
    // The order matters: the model takes its memory and attaches, the starting flight is
    // published, and only then are gauges installed, so their install services see that state.
    model_.TakeSimulatorMemory();
    if (config_.aircraft_model) model_.Attach(*this);
    PublishStartFlight();
    InstallAll();
    return true;
}

void Simulator::Stop() {
    // Gauges are killed before the FSUIPC link is closed and before the last sound events and load
    // problems are gathered.
    if (!started_) return;
    KillAll();
    CollectSoundEvents();
    ReportLoadProblems();  // the kill saves the module's settings
    fsuipc_.Close();
    started_ = false;
    LogEvent("stop");
    FlushEventLog();
}

// Only the gauges restart. The frame count, clocks and recorded events carry on.
void Simulator::Reload() {
    if (!started_) return;
    LogEvent("reload");
    KillAll();
    InstallAll();
}

namespace {

// How often the frames hand the event log's buffer on to its file.
constexpr uint64_t kEventLogFlushNs = 1000000000;

uint64_t MonotonicNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

// Compares against this start's number, so a thread that ran an earlier start, of this or another
// simulator, does not count.
inline bool Simulator::OnGaugeThread() const {
    return t_gauge_start == start_number_;
}

// Gauge headers are the module's static data, shared by every instance of a gauge. Each call first
// writes this instance's parameters, size and back pointer. The parameters pointer points into
// g.parameters.
inline void Simulator::PrepareHeader(GaugeInstance& g) {
    g.header->parameters = g.parameters.c_str();
    g.header->size_x = g.width;
    g.header->size_y = g.height;
    g.header->host_data = &g;
}

void Simulator::CallGauge(GaugeInstance& g, int32_t service, gauge::StandardRoutine routine,
                          uintptr_t arg) {
    // Saved and restored, so a call made while another gauge is being served returns to it
    // afterwards.
    GaugeInstance* previous = current_;
    current_ = &g;
    PrepareHeader(g);
    // The element records are the module's static data, shared by every
    // instance of a gauge: each instance's surfaces are handed over anew.
    for (const auto& s : g.surfaces) s->element->surface = &s->surface;
    // A negative service skips the callback; InstallAll passes -1 for initialise. The callback
    // runs before the routine.
    if (service >= 0 && g.header->gauge_callback != nullptr) {
        g.header->gauge_callback(g.header, service, 0);
    }
    if (routine != nullptr) routine(g.header, arg);
    if (!g.surfaces.empty()) TakePictures(g);  // most gauges draw no surface
    current_ = previous;
}

DrawnSurface::~DrawnSurface() {
    // Cleared only if the element still points at this surface, since another instance of the
    // gauge may have handed over its own since.
    if (element != nullptr && element->surface == &surface) element->surface = nullptr;
    platform::DrawContextDestroy(static_cast<platform::DrawContext*>(surface.context));
}

void Simulator::MakeSurfaces(GaugeInstance& g) {
    g.surfaces.clear();
    // Without a resource lookup or elements, the gauge gets no surfaces.
    const gauge::FindResourceRoutine find = linkage_ != nullptr ? linkage_->find_resource : nullptr;
    if (find == nullptr || g.elements.empty()) return;
    // The gauge's design size is its first bitmap's; a surface is its
    // element's bitmap scaled as the gauge is placed, times the pictures'
    // scale, so it is painted at the size it is shown.
    const gauge::BitmapResource* first = find(g.elements.front().element->resource_id);
    if (first == nullptr || first->width <= 0 || first->height <= 0) return;
    const double scale = std::clamp(config_.surface_scale, 0.1, 8.0);
    // Example: a first bitmap of 200x100, a gauge placed 400 wide with height 0, and scale 1 give
    // sx = 2.0 and sy = 1.0 (an unset size keeps the design size). An element bitmap of 50x20 then
    // gets a 100x20 surface.
    const double sx = (g.width > 0 ? static_cast<double>(g.width) / first->width : 1.0) * scale;
    const double sy = (g.height > 0 ? static_cast<double>(g.height) / first->height : 1.0) * scale;
    for (const ElementState& es : g.elements) {
        gauge::ElementHeader* e = es.element;
        if (e->type != gauge::ElementType::StaticImage ||
            (e->image_flags & gauge::kImageDrawnSurface) == 0) {
            continue;
        }
        const gauge::BitmapResource* r = find(e->resource_id);
        if (r == nullptr) continue;
        // Each side is kept within 1 to 4096 pixels.
        const int w = std::clamp(static_cast<int>(std::lround(r->width * sx)), 1, 4096);
        const int h = std::clamp(static_cast<int>(std::lround(r->height * sy)), 1, 4096);
        auto s = std::make_shared<DrawnSurface>();
        s->element = e;
        // Four bytes per pixel, so a row stride of w * 4. The shown picture starts as an equally
        // sized blank copy.
        s->pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        s->picture = s->pixels;
        s->texts.reserve(platform::kDrawTextCapacity);
        s->surface = {w,
                      h,
                      w * 4,
                      static_cast<uint32_t>(s->pixels.size()),
                      s->pixels.data(),
                      platform::DrawContextCreate(s->pixels.data(), w, h, w * 4)};
        g.surfaces.push_back(std::move(s));
    }
}

void Simulator::TakePictures(GaugeInstance& g) {
    for (const auto& s : g.surfaces) {
        // A surface whose element is already marked on screen is not taken again. The flag is set
        // below once its picture has been taken.
        if ((s->element->image_flags & gauge::kImageOnScreen) != 0) continue;
        const uint64_t start = MonotonicNs();
        {
            // Readers of picture and texts take mutex_, so the swap or copy is never seen half
            // done.
            std::lock_guard<std::mutex> lock(mutex_);
            auto* dc = static_cast<platform::DrawContext*>(s->surface.context);
            if (config_.copy_pictures) {
                s->picture = s->pixels;
            } else {
                // The new picture is shown as it is; the module paints its
                // next one into the other buffer.
                s->pixels.swap(s->picture);
                s->surface.pixels = s->pixels.data();
                platform::DrawContextSetPixels(dc, s->pixels.data());
            }
            const platform::DrawTextEntry* texts = platform::DrawTexts(dc);
            s->texts.assign(texts, texts + platform::DrawTextCount(dc));
        }
        ++s->pictures;
        s->element->image_flags |= gauge::kImageOnScreen;
        // Picture time is kept apart, and RunGauges subtracts it from the gauges' time.
        timing_.picture_ns += MonotonicNs() - start;
    }
}

void Simulator::InstallAll() {
    for (GaugeInstance& g : gauges_) {
        // Installed gauges are skipped, so only killed ones are installed again.
        if (g.installed) continue;
        // Install comes with its callback service. Initialise follows with none.
        CallGauge(g, gauge::kServiceInstall, g.header->install, 0);
        CallGauge(g, -1, g.header->initialise, 0);
        g.installed = true;
    }
}

void Simulator::KillAll() {
    // Reverse panel order, the mirror of installation.
    for (auto it = gauges_.rbegin(); it != gauges_.rend(); ++it) {
        if (!it->installed) continue;
        CallGauge(*it, gauge::kServiceKill, it->header->kill, 0);
        it->installed = false;
        // The first surface's last texts are kept before the surfaces are freed, so they can still
        // be read after the kill.
        if (!it->surfaces.empty()) it->final_texts = it->surfaces.front()->texts;
        it->surfaces.clear();
    }
}

void Simulator::BeginFrame() {
    frame_start_ns_ = MonotonicNs();
    // The frame number is raised before anything else, so the whole frame's logging and audio
    // carry the new number.
    const uint64_t frame = frame_.load(std::memory_order_relaxed) + 1;
    frame_.store(frame, std::memory_order_relaxed);
    platform::AudioSetFrame(frame);
    const uint64_t fps = static_cast<uint64_t>(config_.fps);
    if (config_.lockstep) {
        // Whole milliseconds, without drift: after N frames exactly
        // floor(N * 1000 / fps) ms have passed. The advance is timed from
        // the frame's start (the clock read once).
        const uint64_t target = frame * 1000 / fps;
        ticks_ += platform::LockstepAdvance(target - elapsed_ms_);
        timing_.tick_ns += MonotonicNs() - frame_start_ns_;
        elapsed_ms_ = target;
    } else {
        const auto start =
            std::chrono::steady_clock::time_point(std::chrono::nanoseconds(real_start_ns_));
        // Each due time is measured from the run's start, not from the last frame, so a late frame
        // does not delay later ones. At 30 frames a second, frame 30 is due 1 s after the start.
        const auto due = start + std::chrono::nanoseconds(frame * 1000000000ull / fps);
        std::this_thread::sleep_until(due);
        // In real time the elapsed milliseconds are what the clock says, not the schedule.
        elapsed_ms_ = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
        frame_start_ns_ = MonotonicNs();  // the sleep is no work
    }
    if (config_.aircraft_model) {
        // The model steps by the elapsed time since its last step, in seconds: 33 ms gives 0.033.
        model_.Step(*this, static_cast<double>(elapsed_ms_ - model_ms_) / 1000.0);
        model_ms_ = elapsed_ms_;
        // A change in the crash count means a new crash. It is logged once and warned once.
        if (model_.crashes() != crashes_logged_) {
            crashes_logged_ = model_.crashes();
            const Touchdown& t = *model_.last_touchdown();
            const std::string where =
                t.runway.empty() ? (t.airport.empty() ? std::string("away from the airports")
                                                      : "at " + t.airport + " off its runways")
                                 : "on " + t.airport + " runway " + t.runway;
            LogEvent("crash: " + t.crash_reason + ", " + where);
            Warn("crash at " + std::to_string(elapsed_seconds()) + " s: " + t.crash_reason + ", " +
                 where);
        }
    }
}

void Simulator::RunGauges() {
    // A queued CDU key is clicked before the updates, so its effects are seen in this frame.
    PressDueCduKey();
    const uint64_t pictures_before = timing_.picture_ns;
    const uint64_t gauges_start = MonotonicNs();
    bool served = false;  // a gauge was served since the clock was read
    // Every gauge's update, then every gauge's draw, in panel order.
    for (const bool draw : {false, true}) {
        for (GaugeInstance& g : gauges_) {
            if (!g.installed) continue;
            const bool main = &g == main_gauge_;
            // The first gauge served reuses the clock reading taken before the loop, saving a
            // read.
            const uint64_t main_start = !main ? 0 : served ? MonotonicNs() : gauges_start;
            served = true;
            if (draw) {
                drawing_ = &g;
                CallGauge(g, gauge::kServiceDraw, g.header->draw, 0);
                drawing_ = nullptr;
            } else {
                CallGauge(g, gauge::kServiceUpdate, g.header->update, 0);
            }
            if (main) timing_.main_gauge_ns += MonotonicNs() - main_start;
            if (draw) {
                ++g.draws;
                RecordFlags(g);
            } else {
                ++g.updates;
            }
        }
    }
    // Picture time taken during this loop is subtracted, so gauge_ns counts the module's own work.
    timing_.gauge_ns += MonotonicNs() - gauges_start - (timing_.picture_ns - pictures_before);
    // Window timers (the cabin music's) run here, on the gauge thread, as
    // the simulator's message loop would run them.
    platform::PumpWindowTimers();
    // Run only while a module save is in progress.
    if (save_.under_way) ModuleSaveUnderWay();  // notes the module's read of the counter
    RenderAudio();
    ReportHostings();
    ReportLoadProblems();
    // A crash or a kill loses at most the last second's lines.
    if (config_.event_log != nullptr) {
        const uint64_t now = MonotonicNs();
        // Flushes at most once a second of real time, however fast frames run.
        if (now - log_flushed_ns_ >= kEventLogFlushNs) {
            std::lock_guard<std::mutex> lock(log_mutex_);
            FlushEventLogLocked(now);
        }
    }
    // frame_start_ns_ is 0 when no frame was begun; RunGauges called without BeginFrame is then
    // not timed.
    if (frame_start_ns_ != 0) {
        timing_.frame_ns += MonotonicNs() - frame_start_ns_;
        ++timing_.frames;
        frame_start_ns_ = 0;
    }
}

// The problems the platform's file layers met loading what the module asked
// for: one line each, once (the state file has them with their counts).
void Simulator::ReportLoadProblems() {
    const uint64_t met = platform::LoadProblemsMet();
    // The cheap counter is checked first, so the list is copied only after a new problem.
    if (met == load_problems_seen_) return;
    load_problems_seen_ = met;
    const std::vector<platform::LoadProblem> problems = platform::LoadProblems();
    // load_problems_told_ is the index of the first entry not yet reported, so each entry is
    // reported once.
    for (; load_problems_told_ < problems.size(); ++load_problems_told_) {
        const platform::LoadProblem& p = problems[load_problems_told_];
        Warn("load problem: " + p.file + ": " + p.what);
        LogEvent("load problem: " + p.file + ": " + p.what);
    }
}

// The network sessions hosted in the process are the module's instructor
// link: the user hears once that it serves, and of every port it could not
// take.
void Simulator::ReportHostings() {
    if (platform::HostingAttemptsTotal() == hostings_seen_) return;
    uint64_t total = 0;
    const std::vector<platform::HostingAttempt> attempts = platform::HostingAttempts(&total);
    // The list may hold fewer attempts than the total counts. With 3 seen, 7 in all and 2 listed,
    // fresh is 2 and the last two are reported.
    const uint64_t fresh = std::min<uint64_t>(total - hostings_seen_, attempts.size());
    hostings_seen_ = total;
    for (size_t i = attempts.size() - fresh; i < attempts.size(); ++i) {
        const platform::HostingAttempt& a = attempts[i];
        const std::string port = std::to_string(a.port);
        if (a.result == platform::kSessionOk) {
            LogEvent("instructor link on port " + port);
            // Logged every time, but told on the notices stream only once per start.
            if (link_announced_ || config_.notices == nullptr) continue;
            link_announced_ = true;
            // Notices share the warnings' lock, so their lines do not interleave.
            std::lock_guard<std::mutex> lock(log_mutex_);
            *config_.notices << "instructor link on port " << port << '\n' << std::flush;
        } else if (a.result == platform::kSessionAddressInUse) {
            Warn("instructor link: port " + port + " is in use; the link is off");
        } else {
            Warn("instructor link: port " + port + " cannot be opened; the link is off");
        }
    }
}

// ---------------------------------------------------------------------------
// Sound

// The lockstep clock's mix is heard by nobody unless it is captured: then
// the sounds only need to start and end in time, which the silent engine
// does without mixing.
void Simulator::SelectAudioMode() {
    // Silent when sound is switched off, or when lockstep sound is not captured. Loopback for
    // captured lockstep sound. The device in real time.
    platform::AudioMode mode = platform::AudioMode::Device;
    if (config_.audio_silent || (config_.lockstep && !config_.capture_audio)) {
        mode = platform::AudioMode::Silent;
    } else if (config_.lockstep) {
        mode = platform::AudioMode::Loopback;
    }
    if (!platform::SetAudioMode(mode)) {
        Warn("sound devices of an earlier run are still open; the audio mode stays as it was");
    }
}

// After each frame: in lockstep the sound of the frame's simulated time is
// rendered (and kept when captured), so the mix depends on simulated time
// alone; then the buffers' events are collected.
void Simulator::RenderAudio() {
    if (config_.lockstep) {
        // The target is counted from the total elapsed time, so rounding never accumulates. At
        // 44100 frames a second, 33 ms gives 1455 (from 1455.3), and 66 ms gives 2910.
        const uint64_t target = elapsed_ms_ * platform::kAudioOutputRate / 1000;
        const auto frames = static_cast<uint32_t>(target - audio_frames_);
        if (frames > 0) {
            if (config_.capture_audio) {
                const size_t at = audio_.size();
                // Room for frames × channels samples is appended behind what was captured so far.
                audio_.resize(at + size_t{frames} * platform::kAudioOutputChannels);
                platform::AudioRender(audio_.data() + at, frames);
            } else {
                platform::AudioRender(nullptr, frames);
            }
            audio_frames_ = target;
        }
    }
    CollectSoundEvents();
}

void Simulator::CollectSoundEvents() {
    // Taken in batches of 64 until the platform queue is empty.
    platform::AudioEvent batch[64];
    for (;;) {
        const uint32_t n = platform::AudioTakeEvents(batch, 64);
        if (n == 0) break;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (uint32_t i = 0; i < n; ++i) sound_events_.Add(batch[i]);
        }
        // Events are always kept. They are logged only while running.
        if (config_.event_log == nullptr || !started_) continue;
        for (uint32_t i = 0; i < n; ++i) {
            static const char* const kKinds[] = {"play",   "stop", "end",
                                                 "volume", "pan",  "frequency"};
            // Kinds past the six named ones print as "other".
            const auto kind = static_cast<size_t>(batch[i].kind);
            const char* label = batch[i].label;
            // The label is bounded by its field, since it may fill it without a terminating NUL.
            LogEventf("sound %s %.*s %d", kind < 6 ? kKinds[kind] : "other",
                      static_cast<int>(strnlen(label, sizeof batch[i].label)), label,
                      batch[i].value);
        }
    }
}

// A copy taken under the lock.
std::vector<platform::AudioEvent> Simulator::SoundEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sound_events_.Items();
}

uint64_t Simulator::SoundEventsTotal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sound_events_.total();
}

uint64_t Simulator::SoundEventsDropped() const {
    return platform::AudioDroppedEvents();
}

bool Simulator::WriteAudio(const std::filesystem::path& file, std::string* error) const {
    const uint16_t channels = platform::kAudioOutputChannels;
    // 16-bit PCM: the byte rate is rate × channels × 2, and a block is channels × 2 bytes.
    const platform::WaveFormat format{platform::kWaveFormatPcm,
                                      channels,
                                      platform::kAudioOutputRate,
                                      platform::kAudioOutputRate * channels * 2,
                                      static_cast<uint16_t>(channels * 2),
                                      16,
                                      0};
    std::error_code ec;
    // A failure here is not reported itself; the write then fails and reports the file.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // All captured samples are written, as bytes.
    if (!platform::WriteWaveFile(file.string().c_str(), format, audio_.data(),
                                 static_cast<uint32_t>(audio_.size() * sizeof(int16_t)))) {
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void Simulator::RunFrame() {
    // A frame first advances clock, model and frame number, then serves the gauges.
    BeginFrame();
    RunGauges();
}

// ---------------------------------------------------------------------------
// Element lists

void Simulator::ElementListService(int slot, gauge::ElementHeader* first, uintptr_t arg) {
    // Element lists belong to the gauge being served on the simulator's
    // thread. The module's standard routines may hand over another gauge's
    // list; the gauge being served is the one meant. Calls from elsewhere
    // (another thread, outside any gauge service) have no gauge and are ignored.
    if (!OnGaugeThread()) return;
    // current_ is set only inside CallGauge, Click and MouseEvent, so outside them there is no
    // gauge to serve.
    GaugeInstance* g = current_;
    if (g == nullptr) return;
    switch (slot) {
        case gauge::kSlotElementListInstall:
            // Install rebuilds the instance's element list and its surfaces.
            BuildElements(*g);
            break;
        case gauge::kSlotElementListInitialise:
            // Initialise clears every element's recorded value, position and text.
            for (ElementState& e : g->elements) {
                e.value = e.x = e.y = 0;
                e.text.clear();
            }
            // Recorded right away, so the initial flags are known before the first frame.
            RecordFlags(*g);
            break;
        case gauge::kSlotElementListUpdate:
            UpdateElements(*g);
            break;
        case gauge::kSlotElementListDraw:
            // Within the frame's draw of this gauge the flags are recorded
            // when its draw is over; nothing reads them in between.
            if (g != drawing_) RecordFlags(*g);
            break;
        case gauge::kSlotElementListKill:
            RecordFlags(*g);
            break;
        default:  // query, generate: nothing to keep
            break;
    }
    (void)first;
    (void)arg;
}

// elements and element_flags are parallel arrays: index i of each is the same element.
// UpdateElements and RecordFlags rely on that.
void Simulator::BuildElements(GaugeInstance& g) {
    g.elements.clear();
    g.element_flags.clear();
    if (g.header->element_list == nullptr || g.header->element_list[0] == nullptr) return;
    // Depth-first along the next-element lists; entry 0 continues at the same
    // depth, further entries go one deeper. An element reached twice (shared
    // or a cycle) is listed once.
    std::set<gauge::ElementHeader*> seen;
    // Each stack entry pairs an element with its depth. The root starts at depth 0.
    std::vector<std::pair<gauge::ElementHeader*, int>> stack = {{g.header->element_list[0], 0}};
    while (!stack.empty() && g.elements.size() < kMaxElementsPerGauge) {
        auto [e, depth] = stack.back();
        stack.pop_back();
        // null entries and elements already listed are skipped.
        if (e == nullptr || !seen.insert(e).second) continue;
        ElementState s;
        s.element = e;
        s.depth = depth;
        s.type = e->type;
        s.image_flags = e->image_flags;
        s.hidden = (e->image_flags & gauge::kImageHidden) != 0;
        g.elements.push_back(std::move(s));
        g.element_flags.push_back(ElementFlags{e, e->image_flags});
        if (e->next_element == nullptr) continue;
        size_t n = 0;
        while (n < kMaxNextEntries && e->next_element[n] != nullptr) ++n;
        // Pushed last to first, so entry 0 is popped next and its subtree is walked before its
        // siblings. Root A with next [B, C] lists A (0), B (0), B's subtree, then C (1).
        for (size_t i = n; i-- > 0;) {
            stack.emplace_back(e->next_element[i], i == 0 ? depth : depth + 1);
        }
    }
    if (g.elements.size() >= kMaxElementsPerGauge) {
        Warn("gauge '" + g.name + "': element list longer than " +
             std::to_string(kMaxElementsPerGauge) + " elements; the rest is ignored");
    }
    // Built after the list, since surfaces are sized from the first element's bitmap.
    MakeSurfaces(g);
}

void Simulator::UpdateElements(GaugeInstance& g) {
    // Built here when the gauge never asked for it through install.
    if (g.elements.empty()) BuildElements(g);
    ElementFlags* const packed = g.element_flags.data();
    const size_t count = g.element_flags.size();
    // Walks the packed flags array; g.elements[i] is the same element.
    for (size_t i = 0; i < count; ++i) {
        ElementFlags& f = packed[i];
        gauge::ElementHeader* e = f.element;
        // A hidden element is not drawn, so its source variable and callback
        // are left alone; it keeps its last result until it is shown again.
        if ((e->image_flags & gauge::kImageHidden) != 0) {
            // For a hidden element only a change of its flags is recorded.
            if (f.image_flags != e->image_flags) {
                f.image_flags = e->image_flags;
                g.elements[i].image_flags = e->image_flags;
                g.elements[i].hidden = true;
            }
            continue;
        }
        ElementState& s = g.elements[i];
        // A token of 0 means the element has no source variable.
        if (e->source_token != 0) e->source_value = SourceValue(s, e->source_token);
        // A callback's result takes the place of the source value.
        const double v = e->callback != nullptr ? e->callback(e) : e->source_value;
        s.value = v;
        ++s.updates;
        switch (e->type) {
            case gauge::ElementType::Needle:
                // The result is written back into the module's record of each element type, as
                // that type keeps it.
                reinterpret_cast<gauge::NeedleElement*>(e)->last_angle = v;
                break;
            case gauge::ElementType::Icon:
                reinterpret_cast<gauge::IconElement*>(e)->last_value = v;
                break;
            case gauge::ElementType::String: {
                auto* str = reinterpret_cast<gauge::StringElement*>(e);
                // Terminated within its field, so SameText and assign never read past the 64
                // bytes.
                str->text[sizeof str->text - 1] = '\0';
                // Kept when unchanged: the text held (at most 63 characters,
                // taken from here) and its end match.
                if (!SameText(s.text, str->text)) s.text.assign(str->text);
                break;
            }
            case gauge::ElementType::Slider: {
                auto* sl = reinterpret_cast<gauge::SliderElement*>(e);
                // Slider and moving image both scale x from the value and y from their own
                // callback, or 0 without one.
                s.x = v * sl->x_scale;
                s.y = sl->y_callback != nullptr ? sl->y_callback(e) * sl->y_scale : 0.0;
                sl->last_x = s.x;
                sl->last_y = s.y;
                break;
            }
            case gauge::ElementType::MovingImage: {
                auto* mi = reinterpret_cast<gauge::MovingImageElement*>(e);
                s.x = v * mi->x_scale;
                s.y = mi->y_callback != nullptr ? mi->y_callback(e) * mi->y_scale : 0.0;
                mi->last_x = s.x;
                mi->last_y = s.y;
                break;
            }
            case gauge::ElementType::Sprite: {
                auto* sp = reinterpret_cast<gauge::SpriteElement*>(e);
                // A sprite's value is its angle. Its position comes from its two callbacks.
                s.x = sp->x_callback != nullptr ? sp->x_callback(e) : 0.0;
                s.y = sp->y_callback != nullptr ? sp->y_callback(e) : 0.0;
                sp->last_angle = v;
                sp->last_x = s.x;
                sp->last_y = s.y;
                break;
            }
            default:
                break;
        }
        // The flags as they stand after the callbacks, since these may change them.
        f.image_flags = e->image_flags;
        s.image_flags = e->image_flags;
        s.hidden = (e->image_flags & gauge::kImageHidden) != 0;
    }
}

void Simulator::RecordFlags(GaugeInstance& g) {
    // Mostly nothing changed since the last time: only changes are written.
    ElementFlags* const packed = g.element_flags.data();
    const size_t count = g.element_flags.size();
    for (size_t i = 0; i < count; ++i) {
        ElementFlags& f = packed[i];
        uint32_t flags = f.element->image_flags;
        // Whatever the element holds is on screen from now on (a drawn
        // surface's picture is taken after its service).
        if ((flags & (gauge::kImageDrawnSurface | gauge::kImageOnScreen)) == 0) {
            flags |= gauge::kImageOnScreen;
            f.element->image_flags = flags;
        }
        // Only a change is copied into the element's state.
        if (f.image_flags != flags) {
            f.image_flags = flags;
            ElementState& s = g.elements[i];
            s.image_flags = flags;
            s.hidden = (flags & gauge::kImageHidden) != 0;
        }
    }
}

// The element's source variable: its slot is looked up once it exists; a
// variable not made yet reads 0 and is looked up again once variables have
// been made.
double Simulator::SourceValue(ElementState& s, uint32_t token) {
    // The slot is looked up again when the token changes or no slot was found.
    if (s.source_token != token || s.source_slot == nullptr) {
        const uint64_t made = variables_made_.load(std::memory_order_acquire);
        // A miss costs no lock until some variable is made. A lookup that failed at generation 5
        // returns 0 at once while the count stays 5, and tries again at 6.
        if (s.source_token == token && s.source_generation == made) return 0.0;
        std::lock_guard<std::mutex> lock(mutex_);
        s.source_token = token;
        // The pointer stays valid afterwards, since map entries do not move when others are added.
        s.source_slot = FindVariableSlot(token);
        s.source_generation = variables_made_.load(std::memory_order_relaxed);
        if (s.source_slot == nullptr) return 0.0;
    }
    return *s.source_slot;
}

// ---------------------------------------------------------------------------
// Mouse

bool Simulator::Click(GaugeInstance& g, int rect_index, bool right_button, std::string* error) {
    // Every failure leaves *error set, and no handler runs.
    const int count = MouseRectCount(g.header);
    if (rect_index < 0 || rect_index >= count) {
        *error = "gauge '" + g.name + "' has " + std::to_string(count) +
                 " mouse rectangles; there is no rectangle " + std::to_string(rect_index);
        return false;
    }
    const gauge::MouseRect& r = g.header->mouse_rect[rect_index];
    const char* button = right_button ? "right" : "left";
    if (r.handler == nullptr) {
        *error = "mouse rectangle " + std::to_string(rect_index) + " of gauge '" + g.name +
                 "' has no handler";
        return false;
    }
    const uint32_t release = right_button ? gauge::kMouseRightRelease : gauge::kMouseLeftRelease;
    const uint32_t press = PressFlag(r.mouse_flags, right_button);
    if (press == 0) {
        *error = "mouse rectangle " + std::to_string(rect_index) + " of gauge '" + g.name +
                 "' takes no " + button + " clicks";
        return false;
    }
    GaugeInstance* previous = current_;
    // Set so element services called from the handler refer to this gauge.
    current_ = &g;
    PrepareHeader(g);
    // The click lands at the rectangle's centre: 40x20 gives (20, 10).
    gauge::Point at{r.width / 2, r.height / 2};
    const int32_t result = r.handler(&at, press);
    LogEvent("click '" + g.name + "' rectangle " + std::to_string(rect_index) + " " + button +
             " -> " + std::to_string(result));
    // A release follows only when the rectangle asks for releases.
    if ((r.mouse_flags & release) != 0) {
        gauge::Point up{r.width / 2, r.height / 2};
        r.handler(&up, release);
    }
    current_ = previous;
    return true;
}

bool Simulator::QueueCduKeys(const std::vector<int>& rects, std::string* error) {
    GaugeInstance* g = FindGauge(kCduKeyboardGauge);
    if (g == nullptr || !g->installed) {
        *error = std::string("gauge '") + kCduKeyboardGauge + "' is not on the panel";
        return false;
    }
    // With an empty queue the next key is due no earlier than now. A key pressed moments ago still
    // holds back the next by the full interval.
    if (cdu_keys_.empty()) cdu_next_key_ms_ = std::max(cdu_next_key_ms_, elapsed_ms_);
    cdu_keys_.insert(cdu_keys_.end(), rects.begin(), rects.end());
    return true;
}

void Simulator::PressDueCduKey() {
    // At most one key per frame, spaced kCduKeyIntervalMs of elapsed time apart.
    if (cdu_keys_.empty() || elapsed_ms_ < cdu_next_key_ms_) return;
    const int rect = cdu_keys_.front();
    cdu_keys_.pop_front();
    cdu_next_key_ms_ = elapsed_ms_ + kCduKeyIntervalMs;
    GaugeInstance* g = FindGauge(kCduKeyboardGauge);
    std::string error;
    if (g == nullptr || !g->installed) {
        error = std::string("gauge '") + kCduKeyboardGauge + "' is not on the panel";
    } else if (Click(*g, rect, false, &error)) {
        return;
    }
    // The failed key is dropped, not retried.
    Warn("CDU key not pressed: " + error);
}

bool Simulator::MouseEvent(GaugeInstance& g, int rect_index, gauge::Point relative,
                           uint32_t flags) {
    // Unlike Click, the caller's flags are passed unchanged and failures return false without a
    // message.
    if (rect_index < 0 || rect_index >= MouseRectCount(g.header)) return false;
    const gauge::MouseRect& r = g.header->mouse_rect[rect_index];
    if (r.handler == nullptr) return false;
    GaugeInstance* previous = current_;
    current_ = &g;
    PrepareHeader(g);
    const int32_t result = r.handler(&relative, flags);
    // Only presses are logged, not moves or releases.
    if ((flags & (gauge::kMouseLeftSingle | gauge::kMouseRightSingle)) != 0) {
        LogEvent("pointer '" + g.name + "' rectangle " + std::to_string(rect_index) + " flags " +
                 std::to_string(flags) + " -> " + std::to_string(result));
    }
    current_ = previous;
    return true;
}

// ---------------------------------------------------------------------------
// Simulator state reached through the service table

void Simulator::SetVariable(uint32_t token, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    StoreValue(VariableSlot(token), value);
    // Pinned: later PublishVariables calls skip this token, so the value set here holds.
    pinned_variables_.insert(token);
}

// Under mutex_: the slot of a variable, or null when it was not made yet.
// Small tokens find theirs by index.
const double* Simulator::FindVariableSlot(uint32_t token) const {
    // Tokens below kVariableIndexSize find their slot in the index array; others search the map.
    if (token < kVariableIndexSize) return variable_index_[token].load(std::memory_order_relaxed);
    auto it = variables_.find(token);
    return it != variables_.end() ? &it->second : nullptr;
}

// Under mutex_: the slot of a variable, made (reading 0) when absent.
double* Simulator::VariableSlot(uint32_t token) {
    if (token < kVariableIndexSize) {
        if (double* slot = variable_index_[token].load(std::memory_order_relaxed)) return slot;
    }
    // Counted only when the entry is new. SourceValue watches this count to retry lookups that
    // failed.
    const auto [it, made] = variables_.try_emplace(token, 0.0);
    if (made) variables_made_.fetch_add(1, std::memory_order_release);
    // Release store, so a lock-free reader in LookupVariable that sees the pointer sees the entry
    // it points at.
    if (token < kVariableIndexSize)
        variable_index_[token].store(&it->second, std::memory_order_release);
    return &it->second;
}

void Simulator::PublishVariable(uint32_t token, double value) {
    const std::pair<uint32_t, double> one(token, value);
    PublishVariables(&one, 1);
}

void Simulator::PublishVariables(const std::pair<uint32_t, double>* values, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < count; ++i) {
        const auto [token, value] = values[i];
        // The set lookup is skipped while nothing is pinned.
        if (!pinned_variables_.empty() && pinned_variables_.count(token) != 0) continue;
        StoreValue(VariableSlot(token), value);
    }
}

double Simulator::Variable(uint32_t token) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const double* slot = FindVariableSlot(token);
    return slot != nullptr ? *slot : 0.0;
}

std::map<uint32_t, double> Simulator::Variables() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy of every variable made so far.
    return variables_;
}

void Simulator::LookupVariable(gauge::HostVariable* var) {
    // The module looks its variables up every frame: a slot once made is
    // found without the lock.
    double* slot = var->token < kVariableIndexSize
                       ? variable_index_[var->token].load(std::memory_order_acquire)
                       : nullptr;
    if (slot == nullptr) {
        // An unknown token reads 0; its entry is made so that the pointer
        // handed out stays valid and later follows the value.
        std::lock_guard<std::mutex> lock(mutex_);
        slot = VariableSlot(var->token);
    }
    // The module gets both the slot, which follows later values, and the value at lookup time.
    var->value_ptr = slot;
    var->value_type = 0;
    var->value = LoadValue(slot);
}

void Simulator::ReceiveKeyEvent(uint32_t id, uint32_t value, bool from_module) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stamped with the current frame and kept in both the event list and the per-id counts.
        const KeyEventRecord record{frame(), id, value, from_module};
        key_events_.Add(record);
        key_counts_.Add(id, record.frame, record);
        if (from_module) ++module_key_events_;
    }
    if (config_.event_log != nullptr) {
        // "%skey event 0x%X %u"
        char line[48];
        size_t n = 0;
        if (!from_module) {
            std::memcpy(line, "scenario ", 9);
            n = 9;
        }
        std::memcpy(line + n, "key event 0x", 12);
        n += 12;
        n += PutHex(line + n, id);
        line[n++] = ' ';
        n += PutDecimal(line + n, value);
        LogEventParts(std::string_view(line, n));
    }
    // The model hears key events only while the simulator runs.
    if (config_.aircraft_model && started_) model_.OnKeyEvent(id, value);
}

std::vector<KeyEventRecord> Simulator::KeyEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return key_events_.Items();
}

std::map<uint32_t, KeyCount<KeyEventRecord>> Simulator::KeyEventCounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return key_counts_.counts();
}

uint64_t Simulator::KeyEventsTotal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return key_events_.total();
}

uint64_t Simulator::ModuleKeyEventsTotal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return module_key_events_;
}

int32_t Simulator::PanelWindowService(int slot, uint32_t ident) {
    int32_t result = 0;
    // The slot's name notwithstanding, this service answers whether a window is open, and changes
    // nothing.
    if (slot == gauge::kSlotPanelWindowCloseIdent) {
        // A query without side effects (gauges ask it every frame): not
        // recorded, not logged.
        std::lock_guard<std::mutex> lock(mutex_);
        return open_windows_.count(ident) != 0 ? 1 : 0;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool was_open = open_windows_.count(ident) != 0;
        // Open and toggle always return 1. Toggle of an open window closes it.
        if (slot == gauge::kSlotPanelWindowOpen) {
            open_windows_.insert(ident);
            result = 1;
        } else if (slot == gauge::kSlotPanelWindowToggle) {
            if (was_open) {
                open_windows_.erase(ident);
            } else {
                open_windows_.insert(ident);
            }
            result = 1;
        } else {
            // Close services: 1 when a shown window was closed.
            open_windows_.erase(ident);
            // Closing an open window gives 1; closing one already closed gives 0.
            result = was_open ? 1 : 0;
        }
        window_calls_.Add(PanelWindowCall{frame(), slot, ident, result});
    }
    // Logged outside mutex_, under the log's own lock.
    LogEventf("panel window %s %u -> %d", WindowSlotName(slot), ident, result);
    return result;
}

std::vector<PanelWindowCall> Simulator::PanelWindowCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_calls_.Items();
}

uint64_t Simulator::PanelWindowCallsTotal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_calls_.total();
}

std::set<uint32_t> Simulator::OpenPanelWindows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_windows_;
}

// The segments are reached through a const method, since only their contents change.
inline Simulator::NamedSlot& Simulator::NamedAt(uint32_t id) const {
    const auto [segment, place] = NamedPlace(id, kNamedFirstSegment);
    return named_segments_[segment][place];
}

inline Simulator::NamedValue& Simulator::NamedValueAt(uint32_t id) const {
    const auto [segment, place] = NamedPlace(id, kNamedFirstSegment);
    return named_values_[segment][place];
}

// Under mutex_: the id of the named variable called `name` (any case), or -1.
int32_t Simulator::FindNamedLocked(std::string_view name) const {
    // A linear scan of every id, ignoring case.
    const uint32_t count = named_count_.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i) {
        if (text::EqualNoCase(NamedAt(i).name, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Simulator::FindNamedVariable(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindNamedLocked(name);
}

int32_t Simulator::CheckNamedVariable(const char* name) {
    if (name == nullptr) return -1;
    return FindNamedVariable(name);
}

int32_t Simulator::RegisterNamedVariable(const char* name) {
    // null and empty names are refused with -1.
    if (name == nullptr || name[0] == '\0') return -1;
    int32_t id = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = FindNamedLocked(name);
        // An existing name, in any case, keeps its id.
        if (id >= 0) return id;
        const uint32_t count = named_count_.load(std::memory_order_relaxed);
        const auto [segment, place] = NamedPlace(count, kNamedFirstSegment);
        // The segments hold every id an int32_t can name.
        if (count >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return -1;
        // A segment is allocated when its first id arrives. With a first segment of 4, id 4
        // allocates segment 1 with 8 slots.
        if (named_segments_[segment] == nullptr) {
            named_segments_[segment] =
                std::make_unique<NamedSlot[]>(size_t{kNamedFirstSegment} << segment);
            named_values_[segment] =
                std::make_unique<NamedValue[]>(size_t{kNamedFirstSegment} << segment);
        }
        named_segments_[segment][place].name = name;
        // The name is written before the count grows. Readers that load the count with acquire
        // then find the slot filled.
        named_count_.store(count + 1, std::memory_order_release);
        id = static_cast<int32_t>(count);
    }
    LogEvent("named variable " + std::to_string(id) + " registered: " + name);
    return id;
}

// The module sets its named variables every frame: no lock, as a
// registered variable never moves.
void Simulator::SetNamedVariable(int32_t id, double value) {
    // Ids at or past the published count are ignored.
    if (id < 0 || static_cast<uint32_t>(id) >= named_count_.load(std::memory_order_acquire)) return;
    NamedValue& v = NamedValueAt(static_cast<uint32_t>(id));
    v.value.store(value, std::memory_order_relaxed);
    if (OnGaugeThread()) {
        // Only the gauge thread writes host_sets, so a plain load and store suffice. Other threads
        // may race, so they use fetch_add on other_sets.
        v.host_sets.store(v.host_sets.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
    } else {
        NamedAt(static_cast<uint32_t>(id)).other_sets.fetch_add(1, std::memory_order_relaxed);
    }
}

double Simulator::GetNamedVariable(int32_t id) {
    if (id < 0 || static_cast<uint32_t>(id) >= named_count_.load(std::memory_order_acquire)) {
        return 0.0;
    }
    // Ids outside the registered range read 0.
    return NamedValueAt(static_cast<uint32_t>(id)).value.load(std::memory_order_relaxed);
}

std::vector<NamedVariable> Simulator::NamedVariables() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t count = named_count_.load(std::memory_order_relaxed);
    std::vector<NamedVariable> out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const NamedSlot& slot = NamedAt(i);
        const NamedValue& v = NamedValueAt(i);
        // The set count reported is the sum of both counters.
        out.push_back(NamedVariable{slot.name, v.value.load(std::memory_order_relaxed),
                                    v.host_sets.load(std::memory_order_relaxed) +
                                        slot.other_sets.load(std::memory_order_relaxed)});
    }
    return out;
}

// ---------------------------------------------------------------------------
// Logs

void Simulator::LogEvent(const std::string& text) {
    // Passed through "%s", so a % in the text is printed, not interpreted.
    LogEventf("%s", text.c_str());
}

// The line is made in a buffer kept for the next one, behind the frame's
// prefix made once a frame: logging the events of every frame allocates
// nothing once the longest line has been seen. Called under log_mutex_.
size_t Simulator::LogPrefix() {
    // The prefix is rebuilt only when the frame changes. Frame 42 gives "frame 42: ", 10
    // characters.
    const uint64_t now = frame();
    if (now != log_prefix_frame_) {
        // "frame %llu: " (the line buffer holds at least 256 characters)
        char* at = log_line_.data();
        std::memcpy(at, "frame ", 6);
        // A uint64_t has at most 20 digits, so the prefix takes at most 28 characters.
        at = std::to_chars(at + 6, at + 32, now).ptr;
        std::memcpy(at, ": ", 2);
        log_prefix_frame_ = now;
        log_prefix_size_ = static_cast<size_t>(at + 2 - log_line_.data());
    }
    return log_prefix_size_;
}

// Under log_mutex_: the line made, handed to the log's buffer directly (the
// stream's checks left out).
void Simulator::WriteLogLine(size_t size) {
    // sputn goes straight to the buffer, so the line is written without the stream's own
    // formatting.
    std::streambuf* buffer = config_.event_log->rdbuf();
    const auto n = static_cast<std::streamsize>(size);
    // A line not taken whole marks the stream failed, as its write would.
    if (buffer == nullptr || buffer->sputn(log_line_.data(), n) != n) {
        config_.event_log->setstate(std::ios::badbit);
    }
}

void Simulator::FlushEventLog() {
    if (config_.event_log == nullptr) return;
    std::lock_guard<std::mutex> lock(log_mutex_);
    FlushEventLogLocked(MonotonicNs());
}

// Under log_mutex_.
void Simulator::FlushEventLogLocked(uint64_t now_ns) {
    log_flushed_ns_ = now_ns;
    std::streambuf* buffer = config_.event_log->rdbuf();
    // A failed flush marks the stream bad, as its own flush would.
    if (buffer == nullptr || buffer->pubsync() != 0) config_.event_log->setstate(std::ios::badbit);
}

void Simulator::LogEventParts(std::string_view first, std::string_view second) {
    if (config_.event_log == nullptr) return;
    std::lock_guard<std::mutex> lock(log_mutex_);
    const size_t head = LogPrefix();
    // The prefix, both parts and the newline. The buffer only grows.
    const size_t size = head + first.size() + second.size() + 1;
    if (log_line_.size() < size) log_line_.resize(size);
    char* at = log_line_.data() + head;
    if (!first.empty()) std::memcpy(at, first.data(), first.size());
    at += first.size();
    if (!second.empty()) std::memcpy(at, second.data(), second.size());
    at[second.size()] = '\n';
    WriteLogLine(size);
}

void Simulator::LogEventf(const char* format, ...) {
    if (config_.event_log == nullptr) return;
    std::lock_guard<std::mutex> lock(log_mutex_);
    const int head = static_cast<int>(LogPrefix());
    // Retried after growing the buffer. va_start is repeated each pass, since a va_list cannot be
    // reused once vsnprintf has consumed it.
    for (;;) {
        const size_t room = log_line_.size() - static_cast<size_t>(head);
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(log_line_.data() + head, room, format, args);
        va_end(args);
        if (n < 0) return;
        // The text must fit with a byte to spare, which the newline replaces. With room 100 and a
        // 150-character text, n is 150. The buffer grows to head + 152, and the second pass fits
        // since 151 < 152.
        if (static_cast<size_t>(n) + 1 < room) {
            log_line_[static_cast<size_t>(head + n)] = '\n';
            WriteLogLine(static_cast<size_t>(head + n + 1));
            return;
        }
        log_line_.resize(static_cast<size_t>(head + n) + 2);
    }
}

void Simulator::Warn(const std::string& text) {
    // Warnings share log_mutex_ with the notices, so lines of the two streams do not interleave.
    if (config_.warnings == nullptr) return;
    std::lock_guard<std::mutex> lock(log_mutex_);
    *config_.warnings << "simhost: " << text << '\n';
}

}  // namespace zu::simhost
