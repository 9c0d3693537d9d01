/*
 * Checks the module frame against a recording panel service table and a scripted FSUIPC window:
 * the exported linkage and gauge table, the standard routines that hand a gauge's first element to
 * the host, element list walks, the systems tick masks, the host pass and the main gauge's
 * install, update, draw and kill. The tests share g_calls, g_close_window_answer and
 * ImportTable.panels, so each one clears the record and sets or resets the table it uses. The
 * MainGauge fixture runs the clock in lockstep, so timer ticks happen only when a test advances
 * it, and its TearDown kills the gauge so the next test starts from cleared flags.
 */
#include "core/module_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/fsuipc_client.h"
#include "core/fsuipc_script_window.h"
#include "core/gauge_table.h"
#include "core/host_panel_services.h"
#include "core/settings_file.h"
#include "core/systems_tick.h"
#include "zu/platform/paths.h"
#include "zu/platform/timer.h"

namespace zu {
namespace {

// ---------------------------------------------------------------------------
// A panel service table that records what the module asks of the simulator.

struct ServiceCall {
    int slot;
    gauge::ElementHeader* element;
    uintptr_t arg;
};
// Each recorded service call, in call order; tests clear it before counting.
std::vector<ServiceCall> g_calls;
// What the close-window service returns. MaingaugeKill calls the toggle service only when this is
// 0.
int32_t g_close_window_answer = 0;

// The slot as a template argument gives each slot its own function, so a record shows which slot
// was called.
template <int Slot>
void RecordElementService(gauge::ElementHeader* first, uintptr_t arg) {
    g_calls.push_back({Slot, first, arg});
}
int32_t CloseWindowService(uint32_t id) {
    g_calls.push_back({gauge::kSlotPanelWindowCloseIdent, nullptr, id});
    return g_close_window_answer;
}
int32_t ToggleWindowService(uint32_t id) {
    g_calls.push_back({gauge::kSlotPanelWindowToggle, nullptr, id});
    return 1;
}

// Fills only the slots the module calls; every other slot stays null from the value-initialised
// table.
gauge::PanelServiceTable MakeRecordingTable() {
    gauge::PanelServiceTable t{};
    t.slot[24] = reinterpret_cast<void*>(&RecordElementService<24>);
    t.slot[25] = reinterpret_cast<void*>(&RecordElementService<25>);
    t.slot[26] = reinterpret_cast<void*>(&RecordElementService<26>);
    t.slot[27] = reinterpret_cast<void*>(&RecordElementService<27>);
    t.slot[28] = reinterpret_cast<void*>(&RecordElementService<28>);
    t.slot[29] = reinterpret_cast<void*>(&RecordElementService<29>);
    t.slot[31] = reinterpret_cast<void*>(&RecordElementService<31>);
    t.slot[11] = reinterpret_cast<void*>(&CloseWindowService);
    t.slot[46] = reinterpret_cast<void*>(&ToggleWindowService);
    return t;
}

// ---------------------------------------------------------------------------
// Exported records and gauge table

TEST(ModuleRecords, LinkageListsTheGaugeTable) {
    EXPECT_EQ(ImportTable.panel_services_id, gauge::kPanelServicesImportId);
    EXPECT_EQ(Linkage.module_id, 0x13u);
    EXPECT_EQ(Linkage.link_version, 0x900u);
    ASSERT_NE(Linkage.module_init, nullptr);
    ASSERT_NE(Linkage.module_deinit, nullptr);
    // MakeLinkage ends the gauge list with a null after the last gauge.
    EXPECT_EQ(Linkage.gauges[gauge::kGaugeCount], nullptr);

    std::set<std::string> names;
    for (int i = 0; i < gauge::kGaugeCount; ++i) {
        const gauge::GaugeHeader* h = Linkage.gauges[i];
        ASSERT_EQ(h, &GaugeTable[i]);
        EXPECT_EQ(h->version, 800u);
        ASSERT_NE(h->name, nullptr);
        names.insert(h->name);
        EXPECT_EQ(h->query, &GaugeStandardQuery);
        EXPECT_EQ(h->install, &GaugeStandardInstall);
        EXPECT_EQ(h->kill, &GaugeStandardKill);
        EXPECT_GT(h->default_width_mm, 0u);
    }
    EXPECT_EQ(names.size(), 147u);

    struct Expect {
        int index;
        const char* name;
        uint32_t width;
    };
    // Spot checks of names and default widths at fixed indexes, so reordering GaugeTable shows up
    // here.
    for (const Expect& e : {Expect{0, "maingauge", 25}, Expect{49, "Stby Altimeter", 124},
                            Expect{64, "stormlights1", 1280}, Expect{111, "FirePanel", 455},
                            Expect{146, "CALLSIGN_gauge", 61}}) {
        EXPECT_STREQ(GaugeTable[e.index].name, e.name);
        EXPECT_EQ(GaugeTable[e.index].default_width_mm, e.width);
    }
    EXPECT_EQ(GaugeTable[kMaingaugeIndex].gauge_callback, &MaingaugeCallback);
}

TEST(ModuleRecords, StandardRoutinesForwardTheServicedGaugesOwnList) {
    gauge::PanelServiceTable table = MakeRecordingTable();
    ImportTable.panels = &table;
    g_calls.clear();

    gauge::ElementHeader first{};
    gauge::ElementHeader* list[] = {&first, nullptr};
    // A copy of a table gauge with a list of its own: it lies outside GaugeTable, so
    // ForwardElementList reads its element_list directly instead of the cached first elements.
    gauge::GaugeHeader g = GaugeTable[5];
    g.element_list = list;

    g.query(&g, 0);
    g.install(&g, 77);
    g.initialise(&g, 0);
    g.update(&g, 0);
    g.generate(&g, 5);
    g.draw(&g, 0);
    g.kill(&g, 0);
    ASSERT_EQ(g_calls.size(), 7u);
    // Query to kill map to slots 24 to 29 and 31 in that order; only install and generate pass
    // their argument through, which the 77 and 5 checks below confirm.
    const int slots[] = {24, 25, 26, 27, 28, 29, 31};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(g_calls[i].slot, slots[i]);
        EXPECT_EQ(g_calls[i].element, &first);
    }
    EXPECT_EQ(g_calls[1].arg, 77u);
    EXPECT_EQ(g_calls[4].arg, 5u);

    // The module's own gauges forward their own lists, frame after frame.
    for (int pass = 0; pass < 2; ++pass) {
        for (gauge::GaugeHeader& h : GaugeTable) {
            if (h.element_list == nullptr) continue;
            g_calls.clear();
            h.draw(&h, 0);
            h.update(&h, 0);
            ASSERT_EQ(g_calls.size(), 2u) << h.name;
            EXPECT_EQ(g_calls[0].element, h.element_list[0]) << h.name;
            EXPECT_EQ(g_calls[1].element, h.element_list[0]) << h.name;
        }
    }

    // A gauge without elements (the main gauge) asks nothing of the host,
    // and an empty service table is not called at all.
    g_calls.clear();
    GaugeTable[kMaingaugeIndex].update(&GaugeTable[kMaingaugeIndex], 0);
    EXPECT_TRUE(g_calls.empty());
    ImportTable.panels = nullptr;
    g.update(&g, 0);
    EXPECT_TRUE(g_calls.empty());
}

// A hand-built list a, b, c. Each next_element array holds the next element at [0]. None of them
// is in a gauge's list, so walks follow the links.
TEST(ModuleRecords, ElementListWalkAndFlags) {
    gauge::ElementHeader c{};
    gauge::ElementHeader* c_next[] = {nullptr};
    c.next_element = c_next;
    gauge::ElementHeader b{};
    gauge::ElementHeader* b_next[] = {&c, nullptr};
    b.next_element = b_next;
    gauge::ElementHeader a{};
    gauge::ElementHeader* a_next[] = {&b, nullptr};
    a.next_element = a_next;

    EXPECT_EQ(ElementListWalk(&a, 0), &a);
    EXPECT_EQ(ElementListWalk(&a, 2), &c);
    EXPECT_EQ(ElementListWalk(&a, 3), nullptr);
    // c's next list holds only null, so one step past c gives null.
    EXPECT_EQ(ElementListWalk(&c, 1), nullptr);
    // A null next_element ends the walk too.
    c.next_element = nullptr;
    EXPECT_EQ(ElementListWalk(&a, 3), nullptr);
    EXPECT_EQ(ElementListWalk(nullptr, 0), nullptr);

    SetElementFlags(&a, 1, gauge::kImageHidden | gauge::kImageLuminous);
    EXPECT_EQ(b.image_flags, gauge::kImageHidden | gauge::kImageLuminous);
    ClearElementFlags(&a, 1, gauge::kImageHidden);
    EXPECT_EQ(b.image_flags, gauge::kImageLuminous);
    // The walk returns null past the end, and the flag setters then change nothing.
    SetElementFlags(&a, 5, gauge::kImageHidden);  // past the end: nothing
    SetElementFlags(nullptr, 0, gauge::kImageHidden);
    EXPECT_EQ(a.image_flags, 0u);
    EXPECT_EQ(c.image_flags, 0u);
}

TEST(ModuleRecords, WalksFindWhatTheLinksReach) {
    // Every gauge's list, kept as an array, gives the elements its links
    // reach, and nothing past its end; so does a walk from its second
    // element (where some gauges number from).
    for (const gauge::GaugeHeader& g : GaugeTable) {
        gauge::ElementHeader* first = g.element_list != nullptr ? g.element_list[0] : nullptr;
        if (first == nullptr) continue;
        const ElementList list(first);
        gauge::ElementHeader* second = ElementListWalk(first, 1);
        // Add gives each element of a kept list a slot holding its place and its list's end, so a
        // view that starts at the second element is the list's tail.
        const ElementList from_second(second);
        int32_t n = 0;
        for (gauge::ElementHeader* e = first; e != nullptr; ++n) {
            ASSERT_EQ(ElementListWalk(first, n), e) << g.name << " " << n;
            ASSERT_EQ(list[n], e) << g.name << " " << n;
            if (n > 0) {
                ASSERT_EQ(from_second[n - 1], e) << g.name << " " << n;
            }
            e = e->next_element != nullptr ? e->next_element[0] : nullptr;
        }
        EXPECT_EQ(ElementListWalk(first, n), nullptr) << g.name;
        EXPECT_EQ(ElementListWalk(first, n + 100), nullptr) << g.name;
        EXPECT_EQ(list[n], nullptr) << g.name;
        // Walk returns the element itself when n is 0 or less.
        EXPECT_EQ(ElementListWalk(first, -1), first) << g.name;
        EXPECT_EQ(list[-1], first) << g.name;
    }

    // A list of 200 elements on the heap, the last without a next list, and
    // a second list of two.
    std::vector<gauge::ElementHeader> e(200);
    // These heap elements are in no gauge's list, so KeptLists finds none of them and Walk falls
    // back to FollowLinks. For example, at n = 260 the links run out after e[199], which has no
    // next list, and the walk gives null.
    std::vector<std::array<gauge::ElementHeader*, 2>> next(200);
    for (size_t i = 0; i < e.size(); ++i) {
        next[i] = {i + 1 < e.size() ? &e[i + 1] : nullptr, nullptr};
        e[i].next_element = i + 1 < e.size() ? next[i].data() : nullptr;
    }
    gauge::ElementHeader y{};
    gauge::ElementHeader x{};
    gauge::ElementHeader* x_next[] = {&y, nullptr};
    x.next_element = x_next;
    auto expected = [&](int32_t n) -> gauge::ElementHeader* {
        return n <= 0 ? &e[0] : n < 200 ? &e[static_cast<size_t>(n)] : nullptr;
    };
    for (int32_t n : {5, 3, 150, 127, 128, 0, -1, 199, 200, 260, 1}) {
        EXPECT_EQ(ElementListWalk(&e[0], n), expected(n)) << n;
    }
    EXPECT_EQ(ElementListWalk(&x, 1), &y);
    // A walk from a middle element counts from there: e[10] plus 2 steps gives e[12].
    EXPECT_EQ(ElementListWalk(&e[10], 2), &e[12]);
    const ElementList list(&e[0]);
    EXPECT_EQ(list[150], &e[150]);
    EXPECT_EQ(list[200], nullptr);
    EXPECT_EQ(ElementList(nullptr)[2], nullptr);
    SetElementFlags(&e[0], 77, gauge::kImageHidden);
    EXPECT_EQ(e[77].image_flags, gauge::kImageHidden);
    ClearElementFlags(&e[0], 77, gauge::kImageHidden);
    EXPECT_EQ(e[77].image_flags, 0u);
    // A list linked anew is followed as it now is.
    next[2][0] = &y;
    EXPECT_EQ(ElementListWalk(&e[0], 3), &y);
    EXPECT_EQ(ElementListWalk(&e[0], 4), nullptr);
    EXPECT_EQ(ElementListWalk(nullptr, 0), nullptr);
    EXPECT_EQ(ElementListWalk(nullptr, 3), nullptr);
}

// ---------------------------------------------------------------------------
// Systems tick and host pass

TEST(SystemsTickRates, MaskFollowsTheCounterAcrossTheWrap) {
    // Both counters start equal so the first tick compares against a known previous value.
    TickCounter = 0;
    TickCounterPrevious = 0;
    std::vector<uint32_t> masks;
    for (int i = 0; i < 16; ++i) {
        SystemsTick(0, 0, 0, 0, 0);
        masks.push_back(FrameChangeBits);
    }
    EXPECT_EQ(masks[0], 0x01u);          // tick 1: every-tick steps only
    EXPECT_EQ(masks[1] & 0x02u, 0x02u);  // tick 2: every 2nd
    EXPECT_EQ(masks[2] & 0x02u, 0u);
    EXPECT_EQ(masks[3] & 0x04u, 0x04u);  // tick 4: every 4th
    EXPECT_EQ(masks[7] & 0x10u, 0u);
    EXPECT_EQ(masks[15] & 0x1Fu, 0x1Fu);  // tick 16: all of 1st..16th

    // Two ticks from 2^32 - 2 reach 2^32 - 1 and then wrap to 0, so the masks are checked across
    // the wrap.
    TickCounter = 0xFFFFFFFEu;
    TickCounterPrevious = 0xFFFFFFFEu;
    SystemsTick(0, 0, 0, 0, 0);
    EXPECT_EQ(FrameChangeBits & 0x13u, 0x01u);  // 2^32 - 1 is odd
    SystemsTick(0, 0, 0, 0, 0);
    EXPECT_EQ(TickCounter, 0u);
    EXPECT_EQ(FrameChangeBits & 0x53u, 0x53u);  // 0 is a multiple of everything
    SystemsTick(0, 0, 0, 0, 0);
    EXPECT_EQ(FrameChangeBits, 0x01u);
    EXPECT_EQ(PowerplantValuesPending, 1);
}

// Starting from 5, the countdown goes 3, 1, then stops at 0 rather than going below it. Each call
// adds one host pass, and the change bits are the counter xor its previous value.
TEST(HostPass, RepositioningCountdownFallsByTwoPerFrame) {
    const uint32_t passes = HostPassCounter;
    RemoteDisplayCountdown = 5;
    RedrawRequest = 0;
    MaingaugeProc();
    EXPECT_EQ(RemoteDisplayCountdown, 3);
    EXPECT_EQ(RedrawRequest, 255);
    MaingaugeProc();
    MaingaugeProc();
    EXPECT_EQ(RemoteDisplayCountdown, 0);
    EXPECT_EQ(HostPassCounter, passes + 3);
    EXPECT_EQ(HostPassChangeBits, HostPassCounter ^ (HostPassCounter - 1));
    // The host pass leaves FsuipcBusy clear, so the next update may run the link step.
    EXPECT_EQ(FsuipcBusy, 0);
}

// ---------------------------------------------------------------------------
// Main gauge

class MainGauge : public ::testing::Test {
  protected:
    // Lockstep clock, so the 64 ms systems timer fires only on LockstepAdvance. A per-process temp
    // folder with an ini subfolder serves as the aircraft folder, and the start-up hold is
    // re-armed for each test.
    void SetUp() override {
        platform::SetClockMode(platform::ClockMode::Lockstep);
        table_ = MakeRecordingTable();
        ImportTable.panels = &table_;
        g_calls.clear();
        g_close_window_answer = 0;
        dir_ =
            std::filesystem::temp_directory_path() / ("zu_maingauge_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "ini");
        aircraft_path_ = platform::FromHostPath(dir_.string()) + "\\Zuvav.air";
        script_ = std::make_unique<testing::FsuipcScriptWindow>();
        HostIoStartDelay = kHostIoStartHold;
    }
    // Kill first, so the timer is stopped and the done flags are cleared before the window and
    // folder go.
    void TearDown() override {
        Service(gauge::kServiceKill);
        testing::ScriptWindowStop(script_.get());
        ImportTable.panels = nullptr;
        std::filesystem::remove_all(dir_);
    }
    // The aircraft path is placed at the window offset that the link step reads.
    void StartWindow() {
        testing::ScriptWindowStart(script_.get(), "FS98MAIN");
        script_->SetText(0x3C00, aircraft_path_.c_str());
    }
    // GaugeTable[0] is the main gauge; MaingaugeCallback ignores the header anyway.
    void Service(int32_t service) { MaingaugeCallback(&GaugeTable[0], service, 0); }

    gauge::PanelServiceTable table_{};
    std::filesystem::path dir_;
    std::string aircraft_path_;
    std::unique_ptr<testing::FsuipcScriptWindow> script_;
};

// Without a window the link never comes up, so no one-shot step and no host pass runs. The tick
// still runs: 64 * 3 ms gives three ticks.
TEST_F(MainGauge, WithoutTheLinkOnlyTheCountdownAndTheTickRun) {
    Service(gauge::kServiceInstall);
    EXPECT_EQ(ModuleActive, 1u);
    EXPECT_NE(SystemsTimerId, 0u);
    EXPECT_EQ(RefreshCountdown[11], 48);
    EXPECT_EQ(RefreshCountdown[0], 128);
    EXPECT_EQ(RefreshCountdown[6], 128);

    const uint32_t passes = HostPassCounter;
    HostIoStartDelay = 3;
    for (int i = 0; i < 5; ++i) Service(gauge::kServiceUpdate);
    // Every failed link step re-arms the hold, and the frame counts it down.
    EXPECT_EQ(HostIoStartDelay, kHostIoStartHold - 1);
    EXPECT_EQ(FsuipcLinkReady, 0);
    EXPECT_EQ(SettingsLoaded, 0);
    EXPECT_EQ(NetworkServerStarted, 0);
    EXPECT_EQ(HostPassCounter, passes);

    const uint32_t ticks = TickCounter;
    platform::LockstepAdvance(64 * 3);
    EXPECT_EQ(TickCounter, ticks + 3);
}

// The first update runs the link step, and in the same frame the one-shot steps and one host pass.
// The folder is the aircraft path up to and including its last backslash.
TEST_F(MainGauge, LinkUpRunsTheOneShotsOnceAndTheHostPassEveryFrame) {
    StartWindow();
    Service(gauge::kServiceInstall);
    EXPECT_EQ(FsuipcResult, 0u);
    const uint32_t passes = HostPassCounter;
    Service(gauge::kServiceUpdate);
    ASSERT_EQ(FsuipcLinkReady, 1);
    EXPECT_EQ(std::string(AircraftFolderPath), platform::FromHostPath(dir_.string()) + "\\");
    EXPECT_EQ(SettingsLoaded, 1);
    EXPECT_EQ(NetworkServerStarted, 1);
    EXPECT_EQ(HostPassCounter, passes + 1);
    // A fresh settings file was written below the aircraft folder.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "ini" / "Kvx4f700.ini"));

    // The link step does not run again: a new aircraft path is not taken.
    const std::string folder = AircraftFolderPath;
    // The link is already ready, so the link step is skipped and a changed path has no effect.
    script_->SetText(0x3C00, "X:\\other\\aircraft.air");
    Service(gauge::kServiceUpdate);
    EXPECT_EQ(std::string(AircraftFolderPath), folder);
    EXPECT_EQ(HostPassCounter, passes + 2);
}

TEST_F(MainGauge, KillStopsEverythingAndANewInstallStartsAgain) {
    StartWindow();
    Service(gauge::kServiceInstall);
    Service(gauge::kServiceUpdate);
    ASSERT_EQ(SettingsLoaded, 1);
    // Set here so the check below shows that kill clears it.
    StartupEventsSent = 1;

    g_calls.clear();
    g_close_window_answer = 0;
    Service(gauge::kServiceKill);
    EXPECT_EQ(SystemsTimerId, 0u);
    EXPECT_EQ(ModuleActive, 0u);
    EXPECT_EQ(FsuipcLinkReady, 0);
    EXPECT_EQ(FsuipcView, nullptr);
    EXPECT_EQ(SettingsLoaded, 0);
    EXPECT_EQ(NetworkServerStarted, 0);
    EXPECT_EQ(StartupEventsSent, 0);
    // With a close answer of 0, kill calls close and then toggle, both with kKillPanelWindow.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].slot, gauge::kSlotPanelWindowCloseIdent);
    EXPECT_EQ(g_calls[0].arg, 92u);
    EXPECT_EQ(g_calls[1].slot, gauge::kSlotPanelWindowToggle);
    EXPECT_EQ(g_calls[1].arg, 92u);

    const uint32_t ticks = TickCounter;
    platform::LockstepAdvance(640);
    EXPECT_EQ(TickCounter, ticks);  // no tick after kill

    // The settings are read again after a new install.
    {
        // Kill cleared SettingsLoaded, so the next update reads this file again.
        std::ofstream f(dir_ / "ini" / "Kvx4f700.ini");
        f << "[Dirarov]\nSTAMP=15\nSOUND_VOLUME=77\n";
    }
    Service(gauge::kServiceInstall);
    Service(gauge::kServiceUpdate);
    EXPECT_EQ(FsuipcLinkReady, 1);
    EXPECT_EQ(SettingsLoaded, 1);
    EXPECT_EQ(NetworkServerStarted, 1);
    EXPECT_EQ(SOUND_VOLUME, 77);
    // NETWORK_SERVER is 0 here, so no server starts, but NetworkServerStarted is still set because
    // the decision is taken once.
    EXPECT_EQ(NETWORK_SERVER, 0);
    platform::LockstepAdvance(64);
    EXPECT_EQ(TickCounter, ticks + 1);

    // When the window could be closed, it is not toggled.
    g_calls.clear();
    g_close_window_answer = 1;
    Service(gauge::kServiceKill);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].slot, gauge::kSlotPanelWindowCloseIdent);
}

// Four service values are skipped and then a draw is sent without a link; none of these installs
// the timer, connects, runs the host pass or exchanges a batch with the window.
TEST_F(MainGauge, OtherServicesDoNothing) {
    StartWindow();
    const uint32_t passes = HostPassCounter;
    for (int32_t s = -1; s <= 20; ++s) {
        if (s == 2 || s == 6 || s == 10 || s == 12) continue;
        Service(s);
    }
    Service(gauge::kServiceDraw);
    EXPECT_EQ(SystemsTimerId, 0u);
    EXPECT_EQ(ModuleActive, 0u);
    EXPECT_EQ(FsuipcView, nullptr);
    EXPECT_EQ(HostPassCounter, passes);
    EXPECT_EQ(script_->batches, 0u);
}

// No aircraft path yet: the link waits, holding the host pass back, frame
// after frame. A bare file name is a path all the same: the link comes up
// with no folder, the files below it are found from the current folder, and
// the host pass runs once the start-up hold has run out.
TEST_F(MainGauge, LinkStepWaitsForAPathAndTakesOneWithoutAFolder) {
    // With an empty path each frame's link step fails and re-arms the hold, and the frame counts
    // it down once, so the hold sits at 8 - 1.
    StartWindow();
    script_->SetText(0x3C00, "");
    Service(gauge::kServiceInstall);
    const uint32_t passes = HostPassCounter;
    for (int frame = 0; frame < 20; ++frame) {
        Service(gauge::kServiceUpdate);
        ASSERT_EQ(FsuipcLinkReady, 0) << frame;
        ASSERT_EQ(HostIoStartDelay, 8 - 1) << frame;  // re-armed to 8, counted down once
    }
    EXPECT_EQ(HostPassCounter, passes);
    EXPECT_EQ(SettingsLoaded, 0);

    // The current folder is dir_, so the bare file name gives an empty folder and the ini file is
    // found from the current folder.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    script_->SetText(0x3C00, "Zuvav.air");
    Service(gauge::kServiceUpdate);
    // Results are taken before the current folder is restored, so a failed assertion cannot return
    // with the folder still changed.
    const bool ready = FsuipcLinkReady == 1;
    const std::string folder = AircraftFolderPath;
    const bool settings = SettingsLoaded == 1;
    // kHostIoStartHold + 10 frames let the hold reach 0 and leave at least 10 frames in which the
    // host pass runs.
    for (int frame = 0; frame < kHostIoStartHold + 10; ++frame) Service(gauge::kServiceUpdate);
    const bool settings_written = std::filesystem::exists(dir_ / "ini" / "Kvx4f700.ini");
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(ready);
    EXPECT_EQ(folder, "");
    EXPECT_TRUE(settings);
    EXPECT_TRUE(settings_written);
    EXPECT_EQ(FsuipcLinkReady, 1);
    EXPECT_EQ(HostIoStartDelay, 0);
    EXPECT_GE(HostPassCounter, passes + 10);
}

TEST_F(MainGauge, LinkStepBoundsALongPath) {
    StartWindow();
    Service(gauge::kServiceInstall);

    // 256 bytes without a terminator; the last backslash that counts lies
    // within the first 255 characters.
    std::memset(script_->memory + 0x3C00, 'a', 256);
    // Backslashes at offsets 10 and 255. Only the first lies within the bound, so the folder is 10
    // 'a' characters and a backslash, 11 characters in all.
    script_->memory[0x3C00 + 10] = '\\';
    script_->memory[0x3C00 + 255] = '\\';
    Service(gauge::kServiceUpdate);
    ASSERT_EQ(FsuipcLinkReady, 1);
    EXPECT_EQ(std::string(AircraftFolderPath), std::string(10, 'a') + "\\");
}

TEST_F(MainGauge, LinkStepReconnectsALinkThatWasNotThereAtInstall) {
    // The connect at install finds no window, so no view is mapped.
    Service(gauge::kServiceInstall);  // no FSUIPC window yet
    EXPECT_EQ(FsuipcView, nullptr);
    StartWindow();
    // The update right after install is too soon for a retry, so no batch is sent.
    Service(gauge::kServiceUpdate);  // too soon after the install's attempt
    EXPECT_EQ(FsuipcLinkReady, 0);
    EXPECT_EQ(script_->batches, 0u);

    // After 1000 ms in lockstep the next update connects, runs the link step and loads the
    // settings.
    platform::LockstepAdvance(1000);
    Service(gauge::kServiceUpdate);
    EXPECT_EQ(FsuipcLinkReady, 1);
    EXPECT_EQ(SettingsLoaded, 1);
}

}  // namespace
}  // namespace zu
