// Tests of the simulator stand-in itself, with a small fake gauge module: the
// order in which it calls gauges, the element-list bookkeeping, mouse clicks,
// the variable and named-variable services, panel windows, the FSUIPC server
// and the readers of panel configurations and scenarios.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "zu/platform/paths.h"
#include "zu/platform/win_ipc.h"
#include "zu/simhost/fsuipc_server.h"
#include "zu/simhost/panel_config.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"
#include "zu/simhost/state_json.h"

namespace zu::e2e {
namespace {

namespace fs = std::filesystem;
namespace gauge = zu::gauge;
using simhost::Simulator;
using simhost::SimulatorConfig;

// ---------------------------------------------------------------------------
// The fake module: gauge "Dial" with four elements and three mouse
// rectangles, gauge "Lamp" with none.

gauge::ImportTableRecord g_import{gauge::kPanelServicesImportId, nullptr, 0, 0};
// Every call a fake gauge receives, in order, as "name:slotN" for an element-list service or
// "name:cbN" for a gauge callback; the order tests compare it with whole lists, and
// BuildFakeModule empties it.
std::vector<std::string> g_calls;
// The flags of each call to MouseHandler, in the order the host delivered them; a click that
// delivers nothing leaves it empty.
std::vector<uint32_t> g_mouse;

// Records the call first, so a gauge without an element list (Lamp Test) still shows "slotN" in
// g_calls. Then it hands the gauge's first list entry to the host's service in `slot`. That
// service comes from the table the host stored in g_import.panels. The call is skipped when that
// slot is empty or the gauge has no list.
void Forward(int slot, gauge::GaugeHeader* g, uintptr_t arg) {
    g_calls.push_back(std::string(g->name) + ":slot" + std::to_string(slot));
    auto fn = gauge::PanelService<gauge::ElementListService>(g_import.panels, slot);
    if (fn != nullptr && g->element_list != nullptr) fn(g->element_list[0], arg);
}
// The five entry points each forward to one element-list slot; the slot numbers in the expected
// call orders below are these constants' values.
void Install(gauge::GaugeHeader* g, uintptr_t a) {
    Forward(gauge::kSlotElementListInstall, g, a);
}
void Initialise(gauge::GaugeHeader* g, uintptr_t a) {
    Forward(gauge::kSlotElementListInitialise, g, a);
}
void Update(gauge::GaugeHeader* g, uintptr_t a) {
    Forward(gauge::kSlotElementListUpdate, g, a);
}
void Draw(gauge::GaugeHeader* g, uintptr_t a) {
    Forward(gauge::kSlotElementListDraw, g, a);
}
void Kill(gauge::GaugeHeader* g, uintptr_t a) {
    Forward(gauge::kSlotElementListKill, g, a);
}

// A needle's value is twice its source: with variable 100 at 7 the host reports 14 both as the
// element's value and as its last_angle.
double NeedleCallback(gauge::ElementHeader* e) {
    return e->source_value * 2;
}
// The string element's header sits at the start of StringElement, so the cast reaches its text
// buffer. snprintf cuts the text to the buffer's size. With variable 100 at 7 the text is "ALT 7".
double StringCallback(gauge::ElementHeader* e) {
    auto* s = reinterpret_cast<gauge::StringElement*>(e);
    std::snprintf(s->text, sizeof s->text, "ALT %d", static_cast<int>(e->source_value));
    return 0;
}
// The icon's value whenever its callback runs; a visible icon therefore reads 2.0 after a frame, a
// hidden one keeps its earlier value.
double IconCallback(gauge::ElementHeader*) {
    return 2;
}

// An empty next-element list: the static image ends its branch.
gauge::ElementHeader* g_static_next[] = {nullptr};
gauge::IconElement g_static{
    {gauge::ElementType::StaticImage, 1, {0, 0}, 0, g_static_next, 0, 0, nullptr}, 0, 0};
// The icon has no next list, and its callback runs only while DialCallback leaves kImageHidden
// clear.
gauge::IconElement g_icon{
    {gauge::ElementType::Icon, 2, {0, 0}, 0, nullptr, 0, 0, IconCallback}, 3, 0};
// Left zero here and filled in by BuildFakeModule. Tests swap g_string's callback for
// TextCallback, so each test must start from the same headers again.
gauge::StringElement g_string{};
gauge::NeedleElement g_needle{};
// The element tree walked depth first: needle, then the string, then the string's icon and static
// image. That is the order of the four ElementState entries the tests index 0..3.
gauge::ElementHeader* g_string_next[] = {&g_icon.header, &g_static.header, nullptr};
gauge::ElementHeader* g_needle_next[] = {&g_string.header, nullptr};
gauge::ElementHeader* g_dial_list[] = {&g_needle.header, nullptr};

// Logs the service, and on the update service reads variable 100 through the host's lookup slot to
// hide or show the icon. Within a frame the gauge callback comes before the element-list update
// (cb6 before slot27). So a value set before the frame hides the icon in that same frame, before
// its callback could run.
void DialCallback(gauge::GaugeHeader* g, int32_t service, uintptr_t) {
    g_calls.push_back(std::string(g->name) + ":cb" + std::to_string(service));
    // Hide the icon while variable 100 is above 5 (read through slot 40).
    if (service == gauge::kServiceUpdate) {
        // Token 100 with an empty pointer and zero value; the lookup service fills in the value
        // field read below.
        gauge::HostVariable v{100, nullptr, 0, 0, 0};
        gauge::PanelService<gauge::LookupVariableService>(g_import.panels,
                                                          gauge::kSlotLookupVariable)(&v);
        if (v.value > 5) {
            g_icon.header.image_flags |= gauge::kImageHidden;
        } else {
            g_icon.header.image_flags &= ~gauge::kImageHidden;
        }
    }
}
// Only logs the service: Lamp Test has no elements or mouse rectangles, so nothing else can reach
// it.
void LampCallback(gauge::GaugeHeader* g, int32_t service, uintptr_t) {
    g_calls.push_back(std::string(g->name) + ":cb" + std::to_string(service));
}
// The return value is not looked at by any test; only the flags delivered are.
int32_t MouseHandler(gauge::Point*, uint32_t flags) {
    g_mouse.push_back(flags);
    return 0;
}

// Rectangle 0 is the parent and has no handler, so clicking it fails. Rectangle 1 takes a left
// single click and its release, so a left click delivers both. Rectangle 2 takes only repeat
// flags, so a right click delivers kMouseRightRepeat alone. The End entry closes the list, so
// index 3 is past it.
gauge::MouseRect g_dial_rects[] = {
    {gauge::MouseRectKind::Parent, 0, 0, 100, 100, 0, 0, nullptr},
    {gauge::MouseRectKind::Child, 0, 0, 20, 20, 0,
     gauge::kMouseLeftSingle | gauge::kMouseLeftRelease, MouseHandler},
    {gauge::MouseRectKind::Child, 20, 0, 20, 20, 0,
     gauge::kMouseLeftRepeat | gauge::kMouseRightRepeat, MouseHandler},
    {gauge::MouseRectKind::End, 0, 0, 0, 0, 0, 0, nullptr},
};

gauge::GaugeHeader g_dial{};
gauge::GaugeHeader g_lamp{};
gauge::LinkageRecord g_linkage{};

// Globals outlive each test and tests change them (the string's callback, the icon's hidden flag),
// so every SetUp rebuilds the whole module and empties both logs.
void BuildFakeModule() {
    g_needle.header = {
        gauge::ElementType::Needle, 3, {0, 0}, 0, g_needle_next, 100, 0, NeedleCallback};
    g_string.header = {
        gauge::ElementType::String, 0, {0, 0}, 0, g_string_next, 100, 0, StringCallback};
    // An earlier test may have left the icon hidden through DialCallback.
    g_icon.header.image_flags = 0;
    // Both headers are wiped, then given the same forwarding entry points; only the names, element
    // list, mouse rectangles and callbacks tell them apart.
    for (gauge::GaugeHeader* h : {&g_dial, &g_lamp}) {
        *h = {};
        h->version = gauge::kGaugeHeaderVersion;
        h->install = Install;
        h->initialise = Initialise;
        h->update = Update;
        h->draw = Draw;
        h->kill = Kill;
        h->default_width_mm = 50;
    }
    g_dial.name = "Dial";
    g_dial.element_list = g_dial_list;
    g_dial.mouse_rect = g_dial_rects;
    g_dial.gauge_callback = DialCallback;
    // The space in the name is why panel lines and scenarios quote "Lamp Test".
    g_lamp.name = "Lamp Test";
    g_lamp.gauge_callback = LampCallback;
    // The linkage is what AttachModule reads: gauges[0] and gauges[1] are the only gauges the host
    // can create from this module.
    g_linkage = {};
    g_linkage.module_id = gauge::kModuleId;
    g_linkage.link_version = gauge::kLinkVersion;
    g_linkage.gauges[0] = &g_dial;
    g_linkage.gauges[1] = &g_lamp;
    g_calls.clear();
    g_mouse.clear();
}

// Fixture with a temporary aircraft whose panel places this module's gauges. The simulator has the
// module attached and the aircraft loaded, but is not yet started.
class FakeModule : public testing::Test {
  protected:
    void SetUp() override {
        BuildFakeModule();
        aircraft_ = tmp_.path() / "Plane";
        fs::create_directories(aircraft_ / "panel");
        WriteFile(aircraft_ / "plane.AIR", "");
        // Window00 (ident 5, visible) places Dial with width 100, height 80 and parameter "big",
        // and Lamp Test with width 30 and no height. "Nowhere" and the "Other" module match
        // nothing and become the two panel warnings. Window01 (ident 7) is hidden, so only window
        // 5 starts open.
        WriteFile(aircraft_ / "panel" / "panel.cfg",
                  "[Window00]\nident=5\nvisible=1\n"
                  "gauge00=Fake!Dial, 10, 20, 100, 80, big\n"
                  "gauge01=Fake!Lamp Test, 0, 0, 30\n"
                  "gauge02=Fake!Nowhere, 0, 0, 30\n"
                  "gauge03=Other!Dial, 0, 0, 30\n"
                  "[Window01]\nident=7\nvisible=0\n");
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        sim_ = std::make_unique<Simulator>(cfg);
        std::string error;
        // "Fake" is the module name the panel's "Fake!" prefixes must match; gauge03's "Other!"
        // prefix therefore names no attached module.
        ASSERT_TRUE(sim_->AttachModule(&g_linkage, &g_import, &error, "Fake")) << error;
        ASSERT_TRUE(sim_->LoadAircraft(&error)) << error;
    }

    TempDir tmp_;
    fs::path aircraft_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(FakeModule, CreatesPlacedGaugesAndReportsTheRest) {
    // Two of the four gauge lines resolve; the rest are warnings, not errors, and LoadAircraft
    // still succeeds.
    ASSERT_EQ(sim_->gauges().size(), 2u);
    const simhost::GaugeInstance& dial = sim_->gauges()[0];
    EXPECT_EQ(dial.name, "Dial");
    EXPECT_EQ(dial.parameters, "big");
    EXPECT_EQ(dial.width, 100);
    EXPECT_EQ(dial.height, 80);
    EXPECT_EQ(sim_->gauges()[1].name, "Lamp Test");
    EXPECT_EQ(sim_->gauges()[1].height, 30);  // no height given: as wide
    ASSERT_EQ(sim_->panel_warnings().size(), 2u);
    EXPECT_NE(sim_->panel_warnings()[0].find("Nowhere"), std::string::npos);
    EXPECT_NE(sim_->panel_warnings()[1].find("Other!Dial"), std::string::npos);
    EXPECT_EQ(sim_->OpenPanelWindows(), std::set<uint32_t>{5});
    // The aircraft file's path is served at 0x3C00, Windows-style.
    char path[256];
    // Reads the host's FSUIPC image at the aircraft-path offset into a 256-byte buffer and
    // compares it up to its first NUL.
    sim_->fsuipc().Peek(simhost::kOffsetAircraftPath, path, sizeof path);
    EXPECT_EQ(std::string(path), platform::FromHostPath((aircraft_ / "plane.AIR").string()));
}

// Start calls gauges in panel order: callback 2, then two list slots each. A frame runs one pass
// over all gauges before a second pass over all. Reload and Stop take them down in reverse order,
// Lamp Test first. A second Stop adds no calls.
TEST_F(FakeModule, CallsGaugesInTheSimulatorsOrder) {
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    const std::vector<std::string> start = {"Dial:cb2",         "Dial:slot25",
                                            "Dial:slot26",      "Lamp Test:cb2",
                                            "Lamp Test:slot25", "Lamp Test:slot26"};
    EXPECT_EQ(g_calls, start);
    g_calls.clear();
    sim_->RunFrame();
    const std::vector<std::string> frame = {"Dial:cb6",         "Dial:slot27",     "Lamp Test:cb6",
                                            "Lamp Test:slot27", "Dial:cb10",       "Dial:slot29",
                                            "Lamp Test:cb10",   "Lamp Test:slot29"};
    EXPECT_EQ(g_calls, frame);
    g_calls.clear();
    sim_->Reload();
    const std::vector<std::string> reload = {
        "Lamp Test:cb12",   "Lamp Test:slot31", "Dial:cb12",   "Dial:slot31",
        "Dial:cb2",         "Dial:slot25",      "Dial:slot26", "Lamp Test:cb2",
        "Lamp Test:slot25", "Lamp Test:slot26"};
    EXPECT_EQ(g_calls, reload);
    g_calls.clear();
    sim_->Stop();
    sim_->Stop();
    const std::vector<std::string> stop = {"Lamp Test:cb12", "Lamp Test:slot31", "Dial:cb12",
                                           "Dial:slot31"};
    EXPECT_EQ(g_calls, stop);
}

// After one frame with variable 100 at 7, the needle, string, icon and static image are listed in
// tree order. The icon is hidden before its callback could run; a second frame at 1 shows it again
// and runs its callback.
TEST_F(FakeModule, UpdatesElementsFromVariablesAndCallbacks) {
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    sim_->SetVariable(100, 7);
    sim_->RunFrame();
    const std::vector<simhost::ElementState>& e = sim_->gauges()[0].elements;
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].type, gauge::ElementType::Needle);
    EXPECT_DOUBLE_EQ(e[0].value, 14.0);
    EXPECT_DOUBLE_EQ(g_needle.last_angle, 14.0);
    EXPECT_EQ(e[1].text, "ALT 7");
    EXPECT_EQ(e[2].type, gauge::ElementType::Icon);
    EXPECT_TRUE(e[2].hidden);
    EXPECT_EQ(e[2].updates, 0u);  // hidden: its callback is not called
    EXPECT_EQ(e[3].type, gauge::ElementType::StaticImage);
    EXPECT_EQ(e[3].depth, 1);  // second entry of the string's next-element list

    sim_->SetVariable(100, 1);
    sim_->RunFrame();
    EXPECT_EQ(sim_->gauges()[0].elements[1].text, "ALT 1");
    EXPECT_FALSE(sim_->gauges()[0].elements[2].hidden);
    EXPECT_DOUBLE_EQ(sim_->gauges()[0].elements[2].value, 2.0);
    // Two frames, two needle updates: the needle's callback ran in each.
    EXPECT_EQ(sim_->gauges()[0].elements[0].updates, 2u);
}

// A string element's text is taken whenever it changes, however long it is
// and wherever it differs: in its last character, in its end alone, empty.
std::string g_next_text;
// Copies g_next_text into the string element, so each frame the test decides exactly which bytes
// the host sees.
double TextCallback(gauge::ElementHeader* e) {
    auto* s = reinterpret_cast<gauge::StringElement*>(e);
    std::snprintf(s->text, sizeof s->text, "%s", g_next_text.c_str());
    return 0;
}

// Each text differs from the one before in one way: appearing from empty, its last character only,
// its length only, or not at all ("AB" twice). After every frame the element must hold exactly the
// new text.
TEST_F(FakeModule, StringElementsTakeEveryChangedText) {
    g_string.header.callback = TextCallback;
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // 63 characters, and a second text that differs from it only in the last one.
    const std::string long_text(63, 'W');
    const std::vector<std::string> texts = {"A",
                                            "",
                                            "AB",
                                            "ABCDEFG",
                                            "ABCDEFGH",
                                            "ABCDEFGX",
                                            "ABCDEFG",
                                            "ABCDEFGHIJKLMNO",
                                            "ABCDEFGHIJKLMNP",
                                            "ABCDEFGHIJKLMNPQ",
                                            "ABCDEFGHIJKLMNPR",
                                            "ABCDEFGHIJKLMNPRS",
                                            "ABCDEFGHIJKLMNPRT",
                                            "ABCDEFGHIJKLMNPR",
                                            long_text,
                                            long_text.substr(0, 62) + "X",
                                            "AB",
                                            "AB",
                                            "ABCDEFGHIJKLMNO"};
    for (const std::string& text : texts) {
        g_next_text = text;
        sim_->RunFrame();
        ASSERT_EQ(sim_->gauges()[0].elements[1].text, text);
    }
}

// The module writes its texts in the simulator's code page, Windows-1252;
// the state file writes them as the characters they are, and the bytes that
// are no character as \xNN.
TEST_F(FakeModule, ModuleTextsAreWrittenAsTheCodePagesCharacters) {
    g_string.header.callback = TextCallback;
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // Runs one frame with `bytes` as the string's text. It returns that element's text as the
    // state file writes it, so the test sees the host's conversion, not the raw bytes.
    const auto text_of = [&](const std::string& bytes) {
        g_next_text = bytes;
        sim_->RunFrame();
        const auto state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
        return state["gauges"][0]["elements"][1]["text"].get<std::string>();
    };
    EXPECT_EQ(text_of(" 9\xB0"
                      "c  SAT"),
              " 9°c  SAT");
    // The upper controls' block: the euro sign to the capital Y with diaeresis.
    EXPECT_EQ(text_of("\x80\x82\x85\x8A\x91\x96\x99\x9F"), "€‚…Š‘–™Ÿ");
    // The five bytes without a character, and the control bytes.
    EXPECT_EQ(text_of("\x81\x8D\x8F\x90\x9D"), "\\x81\\x8D\\x8F\\x90\\x9D");
    EXPECT_EQ(text_of("A\x01\x1F\x7F"
                      "B"),
              "A\\x01\\x1F\\x7FB");
    // The upper half as Latin-1 has it: no-break space, e acute, y diaeresis.
    EXPECT_EQ(text_of("\xA0\xE9\xFF"), "\u00A0éÿ");

    // A name holding one byte with a character (0xE9) and one without (0x8F); named variables are
    // written with the same conversion as element texts.
    sim_->RegisterNamedVariable("caf\xE9_temp\x8F");
    const auto state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
    EXPECT_EQ(state["named_variables"].back()["name"], "café_temp\\x8F");
}

// `expect lit` and `expect shows` take a module's text as the state file
// writes it or with \xNN for its bytes.
TEST_F(FakeModule, TextChecksTakeTheCharactersOrTheirBytes) {
    // The string ends in 0x81, a byte with no character, so the checks below must match it as
    // "\x81".
    g_string.header.callback = TextCallback;
    g_next_text =
        "-4\xB0"
        "c  SAT\x81";
    simhost::Scenario scenario;
    std::string error;
    ASSERT_TRUE(
        simhost::Scenario::Parse("at 0 expect lit Dial \"-4°c  SAT\\x81\"\n"
                                 "at 0 expect lit Dial \"-4\\xB0c  SAT\\x81\"\n"
                                 "at 0 expect lit Dial \"-4\\xb0c  SAT\\x81\"\n"
                                 "at 0 expect shows Dial °c\n"
                                 "at 0 expect shows Dial \\xB0c\n"
                                 "at 0 expect lit Dial \"-4°c  SAT\"\n"
                                 "at 0 expect shows Dial \\xB1c\n"
                                 "at 0 expect shows Dial \"4 c\"\n",
                                 "s.txt", &scenario, &error))
        << error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    simhost::ScenarioContext ctx{*sim_, nullptr};
    // The first frame gives the string its text; the second frame is split so the scenario's due
    // commands run between BeginFrame and RunGauges, as in a flight.
    sim_->RunFrame();
    sim_->BeginFrame();
    scenario.RunDue(ctx, sim_->elapsed_seconds());
    sim_->RunGauges();
    scenario.Finish();
    const auto& r = scenario.results();
    ASSERT_EQ(r.size(), 8u);
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(r[i].ok) << r[i].line << ": " << r[i].message;
    for (size_t i = 5; i < 8; ++i) EXPECT_FALSE(r[i].ok) << r[i].line;
    // What the failure tells is the text as the state file has it.
    EXPECT_EQ(r[5].message, "Dial shows \"-4°c  SAT\\x81\"");
}

// FindGauge is given "dial" and finds "Dial", so the lookup ignores letter case. Click's arguments
// are the rectangle index and whether the click is a right one. A refused click delivers nothing
// to any handler.
TEST_F(FakeModule, ClicksDeliverTheEventsARectangleTakes) {
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    simhost::GaugeInstance* dial = sim_->FindGauge("dial");
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(sim_->Click(*dial, 1, false, &error)) << error;
    EXPECT_EQ(g_mouse, (std::vector<uint32_t>{gauge::kMouseLeftSingle, gauge::kMouseLeftRelease}));
    g_mouse.clear();
    EXPECT_TRUE(sim_->Click(*dial, 2, true, &error)) << error;
    EXPECT_EQ(g_mouse, std::vector<uint32_t>{gauge::kMouseRightRepeat});
    g_mouse.clear();
    EXPECT_FALSE(sim_->Click(*dial, 1, true, &error));   // takes no right clicks
    EXPECT_FALSE(sim_->Click(*dial, 0, false, &error));  // no handler
    EXPECT_FALSE(sim_->Click(*dial, 3, false, &error));  // past the list
    EXPECT_TRUE(g_mouse.empty());
}

TEST_F(FakeModule, ServesVariablesNamedVariablesAndPanelWindows) {
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    gauge::PanelServiceTable* t = g_import.panels;
    ASSERT_NE(t, nullptr);

    // An unknown token: the service clears the value and type the caller passed in, and hands back
    // a pointer. A later SetVariable on the same token shows through that pointer.
    gauge::HostVariable v{4242, nullptr, 9, 1.5, 0};
    gauge::PanelService<gauge::LookupVariableService>(t, gauge::kSlotLookupVariable)(&v);
    EXPECT_EQ(v.value, 0.0);  // unknown token
    EXPECT_EQ(v.value_type, 0u);
    ASSERT_NE(v.value_ptr, nullptr);
    sim_->SetVariable(4242, 3.25);
    EXPECT_EQ(*static_cast<const double*>(v.value_ptr), 3.25);

    auto reg = gauge::PanelService<gauge::RegisterNamedVariableService>(
        t, gauge::kSlotRegisterNamedVariable);
    auto check =
        gauge::PanelService<gauge::CheckNamedVariableService>(t, gauge::kSlotCheckNamedVariable);
    auto set = gauge::PanelService<gauge::SetNamedVariableService>(t, gauge::kSlotSetNamedVariable);
    auto get = gauge::PanelService<gauge::GetNamedVariableService>(t, gauge::kSlotGetNamedVariable);
    // Named variables: check gives -1 until a name is registered. Registering the same name in
    // other letter case gives the same id. Setting an unknown id changes nothing, and getting it
    // reads 0.
    EXPECT_EQ(check("qorra prop0 rpm"), -1);
    const int32_t id = reg("qorra prop0 rpm");
    EXPECT_GE(id, 0);
    EXPECT_EQ(reg("QORRA PROP0 RPM"), id);
    EXPECT_EQ(check("qorra prop0 rpm"), id);
    set(id, 1200.0);
    EXPECT_EQ(get(id), 1200.0);
    set(id + 100, 5.0);  // unknown ids are ignored
    EXPECT_EQ(get(id + 100), 0.0);

    // Slot 11 only asks whether a window is open: it changes nothing and is
    // not recorded; 44 opens, 46 toggles, 45 closes.
    auto is_open =
        gauge::PanelService<gauge::PanelWindowService>(t, gauge::kSlotPanelWindowCloseIdent);
    auto open = gauge::PanelService<gauge::PanelWindowService>(t, gauge::kSlotPanelWindowOpen);
    auto toggle = gauge::PanelService<gauge::PanelWindowService>(t, gauge::kSlotPanelWindowToggle);
    auto close = gauge::PanelService<gauge::PanelWindowService>(t, gauge::kSlotPanelWindowClose);
    EXPECT_EQ(is_open(92), 0);
    toggle(92);
    EXPECT_EQ(sim_->OpenPanelWindows(), (std::set<uint32_t>{5, 92}));
    EXPECT_EQ(is_open(92), 1);
    EXPECT_EQ(is_open(92), 1);
    // Opening an open window still answers 1 and is recorded again.
    EXPECT_EQ(open(22), 1);
    EXPECT_EQ(open(22), 1);
    EXPECT_EQ(sim_->OpenPanelWindows(), (std::set<uint32_t>{5, 22, 92}));
    EXPECT_EQ(close(22), 1);
    // toggle(92), open(22) twice and close(22); the two is_open questions are not among them.
    ASSERT_EQ(sim_->PanelWindowCalls().size(), 4u);
    EXPECT_EQ(sim_->PanelWindowCalls()[1].slot, gauge::kSlotPanelWindowOpen);
    // The state file names each recorded call's service as the log does.
    const nlohmann::json windows =
        nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr))["panel_windows"];
    ASSERT_EQ(windows["calls"].size(), 4u);
    const char* services[] = {"toggle", "open", "open", "close"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(windows["calls"][i]["service"], services[i]) << i;

    // A key event triggered through the module's service slot is kept with from_module set, unlike
    // a scenario's key command.
    gauge::PanelService<gauge::TriggerKeyEventService>(t, gauge::kSlotTriggerKeyEvent)(0x10172,
                                                                                       255);
    ASSERT_EQ(sim_->KeyEvents().size(), 1u);
    EXPECT_EQ(sim_->KeyEvents()[0].id, 0x10172u);
    EXPECT_TRUE(sim_->KeyEvents()[0].from_module);
}

// Named variables keep their ids, names and values however many are
// registered after them, while one of them is set from another thread as
// well as from the gauge thread: every set is counted.
TEST_F(FakeModule, NamedVariablesStayWhereTheyAreAsMoreAreRegistered) {
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // One variable set from a second thread while the gauge thread registers 600 more and sets
    // each. The ids, names and values must survive the registrations.
    const int32_t first = sim_->RegisterNamedVariable("busy one");
    constexpr uint64_t kSets = 20000;
    std::thread setter([&] {
        for (uint64_t i = 0; i < kSets; ++i) sim_->SetNamedVariable(first, static_cast<double>(i));
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i) {
        const int32_t id = sim_->RegisterNamedVariable(("var " + std::to_string(i)).c_str());
        ASSERT_GE(id, 0);
        sim_->SetNamedVariable(id, i * 1.5);
        // Every iteration also sets `first` on this thread: 600 sets, plus the setter's 20000 and
        // the final 42.0, make kSets + 601.
        sim_->SetNamedVariable(first, -1.0);  // on the gauge thread, meanwhile
        ids.push_back(id);
    }
    setter.join();
    sim_->SetNamedVariable(first, 42.0);
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(sim_->GetNamedVariable(ids[i]), i * 1.5) << i;
        // Looked up in capitals: names match regardless of letter case.
        ASSERT_EQ(sim_->FindNamedVariable("VAR " + std::to_string(i)), ids[i]);
    }
    const std::vector<simhost::NamedVariable> all = sim_->NamedVariables();
    // Ids run densely from 0, so the list holds one entry per id up to the last registered.
    ASSERT_EQ(all.size(), static_cast<size_t>(ids.back()) + 1);
    EXPECT_EQ(all[first].name, "busy one");
    EXPECT_EQ(all[first].sets, kSets + 601);
    EXPECT_EQ(all[first].value, 42.0);
    EXPECT_EQ(all[ids[599]].name, "var 599");
    EXPECT_EQ(all[ids[599]].sets, 1u);
    EXPECT_EQ(sim_->GetNamedVariable(ids.back() + 1), 0.0);
}

// However many key events arrive, memory keeps the most recent window of
// them, in order, and the counts per event cover all of them.
TEST_F(FakeModule, KeepsARecentWindowOfKeyEventsAndCountsThemAll) {
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // Values count up from 0 and the ids cycle 0x10000, 0x10001, 0x10002. Every third event, the
    // 0x10002 ones, is not from the module. With 1000 more events than the window holds, the
    // oldest kept is value 1000.
    const uint32_t n = static_cast<uint32_t>(simhost::kKeyEventWindow) + 1000;
    for (uint32_t i = 0; i < n; ++i) sim_->ReceiveKeyEvent(0x10000 + i % 3, i, i % 3 != 2);
    const auto events = sim_->KeyEvents();
    ASSERT_EQ(events.size(), simhost::kKeyEventWindow);
    EXPECT_EQ(events.front().value, 1000u);  // the oldest kept
    EXPECT_EQ(events.back().value, n - 1);
    for (size_t i = 1; i < events.size(); ++i) ASSERT_EQ(events[i].value, events[i - 1].value + 1);
    EXPECT_EQ(sim_->KeyEventsTotal(), n);
    // Module events are all but those with i % 3 == 2, and there are n / 3 of those. With n = 4, i
    // = 2 is the only one, leaving 3.
    EXPECT_EQ(sim_->ModuleKeyEventsTotal(), n - n / 3);
    const auto counts = sim_->KeyEventCounts();
    ASSERT_EQ(counts.size(), 3u);
    // Id 0x10000 takes i = 0, 3, 6, …, that is (n + 2) / 3 of them: n = 4 gives i = 0 and 3, so 2.
    EXPECT_EQ(counts.at(0x10000).count, (n + 2) / 3);
    uint32_t last_third = 0;  // the last event of id 0x10002 (a scenario's)
    for (uint32_t i = 0; i < n; ++i) last_third = i % 3 == 2 ? i : last_third;
    EXPECT_EQ(counts.at(0x10002).last.value, last_third);
    EXPECT_FALSE(counts.at(0x10002).last.from_module);

    // The state file keeps only the window of events, but its log section reports the full total
    // and one count per id.
    const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
    EXPECT_EQ(state["key_events"].size(), simhost::kKeyEventWindow);
    EXPECT_EQ(state["key_event_log"]["total"], n);
    EXPECT_EQ(state["key_event_log"]["kept"], simhost::kKeyEventWindow);
    EXPECT_EQ(state["key_event_log"]["counts"].size(), 3u);
}

// The state file, written member by member and gauge by gauge as it is
// made, is the same text as its whole document dumped with an indent of two:
// here with gauges, events and a scenario's results, and without gauges.
TEST_F(FakeModule, StateFileIsTheWholeDocumentIndentedByTwo) {
    // The streamed state text must equal an ordered parse of itself dumped with indent 2 plus a
    // newline. ordered_json keeps member order, so any reordering, spacing or escaping that
    // differs fails the comparison.
    for (int i = 0; i < 3; ++i) sim_->RunFrame();
    sim_->ReceiveKeyEvent(0x10000, 7, false);
    simhost::Scenario scenario;
    std::string error;
    ASSERT_TRUE(simhost::Scenario::Parse("at 0 key 0x10001 3\n", "s.txt", &scenario, &error))
        << error;
    const std::string text = simhost::BuildStateJson(*sim_, &scenario);
    const auto whole = nlohmann::ordered_json::parse(text);
    EXPECT_FALSE(whole["gauges"].empty());
    EXPECT_EQ(whole.dump(2) + "\n", text);

    sim_->Stop();
    // A simulator with default settings and no aircraft, to check the same equality when the gauge
    // list is empty.
    simhost::Simulator empty(SimulatorConfig{});
    const std::string bare = simhost::BuildStateJson(empty, nullptr);
    const auto bare_whole = nlohmann::ordered_json::parse(bare);
    EXPECT_TRUE(bare_whole["gauges"].empty());
    EXPECT_EQ(bare_whole.dump(2) + "\n", bare);
}

// Every event line reaches the log whole, however long, with its frame.
TEST_F(FakeModule, EventLogLinesAreWrittenWhole) {
    // Rebuilt with an event log: `log` must outlive the simulator, which is why the simulator is
    // destroyed before the text is read.
    sim_.reset();
    std::ostringstream log;
    SimulatorConfig cfg;
    cfg.aircraft_dir = aircraft_;
    cfg.event_log = &log;
    sim_ = std::make_unique<Simulator>(cfg);
    std::string error;
    ASSERT_TRUE(sim_->AttachModule(&g_linkage, &g_import, &error, "Fake")) << error;
    ASSERT_TRUE(sim_->LoadAircraft(&error)) << error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    sim_->RunFrame();
    // A 700-character name, so the registration line must reach the log in one piece.
    const std::string name(700, 'v');
    const int32_t id = sim_->RegisterNamedVariable(name.c_str());
    // The largest 32-bit value; module key events are logged as "key event", scenario ones as
    // "scenario key event", each with the frame current when it arrived.
    sim_->ReceiveKeyEvent(0x1011C, 4294967295u, true);
    sim_->ReceiveKeyEvent(0x10001, 7, false);
    sim_->RunFrame();
    sim_->ReceiveKeyEvent(0x10002, 0, true);
    sim_.reset();  // stops, logging to `log` for the last time
    const std::string text = log.str();
    EXPECT_NE(
        text.find("frame 1: named variable " + std::to_string(id) + " registered: " + name + "\n"),
        std::string::npos);
    EXPECT_NE(text.find("\nframe 1: key event 0x1011C 4294967295\n"), std::string::npos);
    EXPECT_NE(text.find("\nframe 1: scenario key event 0x10001 7\n"), std::string::npos);
    EXPECT_NE(text.find("\nframe 2: key event 0x10002 0\n"), std::string::npos);
}

// The lines are not in time order; results keep file order, so r[2] is "expect var 100 4" and r[3]
// is the click on Lamp Test.
TEST_F(FakeModule, RunsScenarioCommandsAtTheirTime) {
    std::string error;
    simhost::Scenario scenario;
    ASSERT_TRUE(
        simhost::Scenario::Parse("at 0.1 var 100 9   # later\n"
                                 "at 0 var 100 4\n"
                                 "at 0 expect var 100 4\n"
                                 "at 0.05 click \"Lamp Test\" 0\n"
                                 "at 0.1 click Dial 1 left\n"
                                 "at 0.1 key 0x10172 255\n"
                                 "at 0.2 expect offset 0x3308 u32 0xFADE0007\n",
                                 "s.txt", &scenario, &error))
        << error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    simhost::ScenarioContext ctx{*sim_, nullptr};
    std::vector<double> seen;
    // Mirrors a flight's frame: due commands run after BeginFrame and before RunGauges. Variable
    // 100 is sampled in between, so `seen` shows when the 0.1 s command took effect.
    for (int i = 0; i < 9; ++i) {
        sim_->BeginFrame();
        scenario.RunDue(ctx, sim_->elapsed_seconds());
        seen.push_back(sim_->Variable(100));
        sim_->RunGauges();
    }
    scenario.Finish();
    // 0.1 s falls in frame 3 (100 ms at 30 frames per second).
    EXPECT_EQ(seen, (std::vector<double>{4, 4, 9, 9, 9, 9, 9, 9, 9}));
    const auto& r = scenario.results();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_TRUE(r[2].ok) << r[2].message;
    // The only failure, hence failures() of 1.
    EXPECT_FALSE(r[3].ok);  // Lamp Test has no mouse rectangles
    EXPECT_TRUE(r[4].ok) << r[4].message;
    EXPECT_EQ(r[4].frame, 3u);
    // The offset check at 0.2 s reads the value the FSUIPC image holds at 0x3308.
    EXPECT_TRUE(r[6].ok) << r[6].message;
    EXPECT_EQ(scenario.failures(), 1);
    ASSERT_EQ(sim_->KeyEvents().size(), 1u);
    EXPECT_FALSE(sim_->KeyEvents()[0].from_module);
}

// What a scenario names is looked up on the panel when it is read, so a
// misspelt gauge or rectangle stops the run before the flight, with its line.
TEST_F(FakeModule, ScenarioTargetsAreCheckedAgainstThePanelBeforeTheFlight) {
    std::string error;
    simhost::Scenario scenario;
    ASSERT_TRUE(
        simhost::Scenario::Parse("at 0 click Dial 1\n"
                                 "at 0 click dial 2 right   # letter case aside\n"
                                 "at 30 click NoSuchGauge 1\n"
                                 "at 1 click Dial 3\n"
                                 "at 1 click Dial 0\n"
                                 "at 1 click Dial 1 right\n"
                                 "at 1 click \"Lamp Test\" 0\n"
                                 "at 2 cdu ENTER\n"
                                 "at 2 var 100 1\n",
                                 "s.txt", &scenario, &error))
        << error;
    const std::vector<std::string> problems = scenario.CheckTargets(*sim_);
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0], "s.txt:3: click: gauge 'NoSuchGauge' is not on the panel");
    EXPECT_EQ(problems[1].rfind("s.txt:4: ", 0), 0u) << problems[1];
    EXPECT_NE(problems[1].find("no rectangle 3"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("s.txt:5: click: mouse rectangle 0"), std::string::npos);
    EXPECT_NE(problems[3].find("s.txt:6: "), std::string::npos);
    EXPECT_NE(problems[3].find("takes no right clicks"), std::string::npos) << problems[3];
    EXPECT_NE(problems[4].find("s.txt:7: "), std::string::npos);
    EXPECT_NE(problems[4].find("has 0 mouse rectangles"), std::string::npos) << problems[4];
    // The cdu command needs a gauge named FMS, which this panel lacks.
    EXPECT_EQ(problems[5], "s.txt:8: cdu: gauge 'FMS' is not on the panel");
    // Nothing ran: the checks only look.
    EXPECT_TRUE(g_mouse.empty());
    EXPECT_EQ(sim_->frame(), 0u);
}

// CommandsAfter lists the commands a flight of the given length never reaches, as "file:line: at T
// s: command". A command at exactly the end, or at 2.0000000001 against 2.0, is not listed.
TEST(ScenarioReader, ListsTheCommandsAFlightEndsBefore) {
    simhost::Scenario s;
    std::string error;
    ASSERT_TRUE(
        simhost::Scenario::Parse("at 1 var 1 1\n"
                                 "at 2.5 snapshot late\n"
                                 "at 2 expect var 1 1\n"
                                 "at 2.0000000001 var 1 2\n",
                                 "t.txt", &s, &error))
        << error;
    EXPECT_EQ(s.CommandsAfter(2.0), (std::vector<std::string>{"t.txt:2: at 2.5 s: snapshot late"}));
    EXPECT_EQ(s.CommandsAfter(0.5).size(), 4u);
    EXPECT_TRUE(s.CommandsAfter(2.5).empty());
}

// ---------------------------------------------------------------------------
// Readers

TEST(ScenarioReader, RejectsBadLinesWithTheirLineNumber) {
    simhost::Scenario s;
    std::string error;
    // Each text must fail to parse, and its error must contain the needle; an error with a line
    // prefix names the line counted from 1, blank lines included.
    const struct {
        const char* text;
        const char* needle;
    } cases[] = {
        {"\n\nat 1 warp 9\n", "s.txt:3: unknown command 'warp'"},
        {"var 1 2\n", "s.txt:1: expected 'at SECONDS"},
        {"at -1 var 1 2\n", "not a time"},
        {"at 1 var 1\n", "usage: var TOKEN VALUE"},
        {"at 1 offset 0xFFFF u16 1\n", "past the end"},
        {"at 1 offset 0x100 u8 256\n", "not a u8 value"},
        {"at 1 offset 0x100 f16 1\n", "type"},
        {"at 1 click \"Stby Altimeter 1\n", "quote"},
        {"at 1 expect speed 3\n", "unknown check"},
        {"at 1 snapshot ../x\n", "snapshot name"},
        {"at 1 expect lit\n", "expect lit needs a gauge"},
        {"at 1 expect shows Caution\n", "expect shows needs a gauge and a text"},
        {"at 1 expect element Gear 1 angle\n", "expect element needs"},
        {"at 1 expect element Gear -1 hidden\n", "expect element needs"},
        {"at 1 expect element Gear 1 hidden 3\n", "expect element needs"},
        {"at 1 expect played\n", "expect played needs"},
        {"at 1 instructor 1 512 2\n", "state index (0..511)"},
        {"at 1 instructor 1 3\n", "needs a group"},
        // A simulator's variable holds a finite number.
        {"at 1 var 61 nan\n", "s.txt:1: token must be a number and value a finite number"},
        {"\nat 1 var 61 -inf\n", "s.txt:2: token must be a number and value a finite number"},
        // A flight is placed between -1,500 and 60,000 ft, as a saved one.
        {"at 1 airborne 1e39 150\n", "s.txt:1: needs an altitude (-1500..60000 ft)"},
        {"at 1 airborne 60001 150\n", "needs an altitude (-1500..60000 ft)"},
        {"at 1 airborne -1501 150\n", "needs an altitude (-1500..60000 ft)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(simhost::Scenario::Parse(c.text, "s.txt", &s, &error)) << c.text;
        EXPECT_NE(error.find(c.needle), std::string::npos) << c.text << " -> " << error;
    }
    // A good line after the failures: the quoted name keeps its quotes in the stored command text,
    // and the trailing comment is dropped.
    ASSERT_TRUE(simhost::Scenario::Parse("at 2 click \"Stby Altimeter\" 3 right # x\n", "s.txt", &s,
                                         &error))
        << error;
    EXPECT_EQ(s.results()[0].command, "click \"Stby Altimeter\" 3 right");
}

TEST(PanelReader, ReadsWindowsAndGaugeLines) {
    const simhost::PanelConfig p = simhost::ParsePanelConfig(
        "// comment\n[Window Titles]\nWindow00=Main\nWindow01=FMS\n\n"
        "[Window00]\nsize_mm=800,600\nvisible=1\nfile=pedestal.png\n"
        "gauge00=ZeveridUvo!Stby Altimeter, 1, 2, 124\n"
        "gauge01=ZeveridUvo!VSI1_VC, 1, 2, 163, 150, VC,extra\n"
        "gauge02=ZeveridUvo!HSI1, 1, 2, 163, VC\n"
        "gauge03=ZeveridUvo!HSI2, 1, x, 163\n"
        "gauge04=HSI2, 1, 2, 163\n"
        "[Window01]\nident=53\nvisible=0\nposition=9\n");
    ASSERT_EQ(p.windows.size(), 2u);
    const simhost::PanelWindow& w = p.windows[0];
    EXPECT_EQ(w.title, "Main");
    // Window00 has no ident line and reads 0; Window01's ident=53 is taken as given.
    EXPECT_EQ(w.ident, 0u);
    EXPECT_EQ(w.size_w, 800);
    EXPECT_EQ(w.background, "pedestal.png");
    EXPECT_EQ(p.windows[1].background, "");
    ASSERT_EQ(w.gauges.size(), 3u);
    EXPECT_EQ(w.gauges[0].name, "Stby Altimeter");
    EXPECT_FALSE(w.gauges[0].height_given);
    EXPECT_EQ(w.gauges[1].height, 150);
    EXPECT_EQ(w.gauges[1].parameters, "VC,extra");
    EXPECT_EQ(w.gauges[2].height, 163);
    EXPECT_EQ(w.gauges[2].parameters, "VC");
    EXPECT_EQ(p.windows[1].ident, 53u);
    EXPECT_FALSE(p.windows[1].visible);
    ASSERT_EQ(p.warnings.size(), 3u);  // bad y, no module, bad position
    EXPECT_NE(p.warnings[0].find("line 13"), std::string::npos) << p.warnings[0];
}

// Counts per key stay right for many keys coming in any order, and a copy of
// a table counts on its own.
TEST(CountTable, CountsManyKeysInAnyOrderAndCopiesCountApart) {
    // CountTable keeps per key a count, the first and last value added, and the frame of the last.
    // It is checked against std::map counts of the same stream.
    simhost::CountTable<uint32_t, int> table;
    std::map<uint32_t, uint64_t> counts;
    std::map<uint32_t, std::pair<int, int>> first_last;
    uint32_t key = 1;
    for (int i = 0; i < 20000; ++i) {
        // A fixed linear congruential sequence: the same keys in the same scattered order on every
        // run.
        key = key * 1103515245u + 12345u;
        // At most 700 distinct keys, all multiples of 64, so every key has the same low six bits.
        const uint32_t k = (key >> 8) % 700 * 64;  // keys 64 apart
        table.Add(k, static_cast<uint64_t>(i), i);
        if (counts[k]++ == 0) first_last[k].first = i;
        first_last[k].second = i;
    }
    ASSERT_EQ(table.counts().size(), counts.size());
    for (const auto& [k, n] : counts) {
        const simhost::KeyCount<int>& c = table.counts().at(k);
        ASSERT_EQ(c.count, n) << k;
        ASSERT_EQ(c.first, first_last[k].first) << k;
        ASSERT_EQ(c.last, first_last[k].second) << k;
        ASSERT_EQ(c.last_frame, static_cast<uint64_t>(first_last[k].second)) << k;
    }
    const uint32_t some = counts.begin()->first;
    // The copy's Add must not reach the original, and Clear must forget first values: after it,
    // the first value is the one added next.
    simhost::CountTable<uint32_t, int> copy = table;
    copy.Add(some, 99999, -1);
    EXPECT_EQ(copy.Count(some), counts[some] + 1);
    EXPECT_EQ(table.Count(some), counts[some]);
    table.Clear();
    table.Add(some, 1, 5);
    EXPECT_EQ(table.Count(some), 1u);
    EXPECT_EQ(table.counts().at(some).first, 5);
}

// ---------------------------------------------------------------------------
// FSUIPC server, spoken to through the window-message transport

class FsuipcServerTest : public testing::Test {
  protected:
    // Opens the server and finds its window under the name FS98MAIN with the registered IPC
    // message. It creates a zeroed shared area with a name unique in the process, and adds an atom
    // of that name; the atom sent with each message tells the server which area to use.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.Open(false, &error)) << error;
        window_ = platform::FindTopLevelWindow("FS98MAIN");
        message_ = platform::RegisterWindowMessage("FsasmLib:IPC");
        const std::string name = "simhost-test:" + std::to_string(++counter_);
        bool existed = false;
        area_ = platform::CreateSharedArea(name.c_str(), kAreaSize, &existed);
        ASSERT_NE(area_, 0u);
        view_ = static_cast<uint8_t*>(platform::MapSharedArea(area_));
        atom_ = platform::GlobalAddAtom(name.c_str());
        std::memset(view_, 0, kAreaSize);
    }
    void TearDown() override {
        platform::GlobalDeleteAtom(atom_);
        platform::UnmapSharedArea(view_);
        platform::CloseSharedArea(area_);
    }

    // Appends a little word at pos_; the helpers below build the batch in the area this way, one
    // record after another.
    void Put32(uint32_t v) {
        std::memcpy(view_ + pos_, &v, 4);
        pos_ += 4;
    }
    // Queues a read; returns where its answer lands.
    uint32_t Read(uint32_t offset, uint32_t size) {
        Put32(1);
        Put32(offset);
        Put32(size);
        Put32(0);
        const uint32_t at = pos_;
        pos_ += size;
        return at;
    }
    // A write record: kind 2, offset, size, then the data itself, with no padding.
    void Write(uint32_t offset, const std::vector<uint8_t>& data) {
        Put32(2);
        Put32(offset);
        Put32(static_cast<uint32_t>(data.size()));
        std::memcpy(view_ + pos_, data.data(), data.size());
        pos_ += static_cast<uint32_t>(data.size());
    }
    // Ends the batch with kind 0 and rewinds pos_ for the next one. The server answers 1 when it
    // served the batch and 0 when it refused it; -1 stays if the message gets no answer.
    intptr_t Send() {
        Put32(0);
        pos_ = 0;
        intptr_t answer = -1;
        EXPECT_TRUE(platform::SendMessageTimeout(window_, message_, atom_, 0, 2000, &answer));
        return answer;
    }
    uint32_t At32(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, view_ + at, 4);
        return v;
    }

    static constexpr uint32_t kAreaSize = 4096;
    // Counts fixtures across the whole run so that no two tests share an area name.
    static inline int counter_ = 0;
    simhost::FsuipcServer server_;
    platform::WindowHandle window_ = 0;
    uint32_t message_ = 0;
    platform::AreaHandle area_ = 0;
    uint8_t* view_ = nullptr;
    uint16_t atom_ = 0;
    uint32_t pos_ = 0;
};

// 0x03EC written at the client-version offset is 1004. The read at 0x3308 comes after that write
// in the same batch, yet still shows the simulator's word. The two bytes of the read at 0xFFFE
// beyond the image come back as 0.
TEST_F(FsuipcServerTest, AnswersReadsAndStoresWritesInOrder) {
    Write(0x0BC8, {0x34, 0x12});
    const uint32_t a = Read(0x0BC8, 2);
    const uint32_t b = Read(0x3304, 8);
    const uint32_t c = Read(0xFFFE, 4);  // half beyond the image
    Write(simhost::kOffsetClientVersion, {0xEC, 0x03});
    const uint32_t d = Read(0x3308, 4);
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(view_[a] | view_[a + 1] << 8, 0x1234);
    EXPECT_EQ(At32(b), simhost::kStandInFsuipcVersion);
    EXPECT_EQ(At32(b + 4), 0xFADE0007u);
    EXPECT_EQ(At32(c), 0u);
    // The client's version is kept, the simulator word is not overwritten.
    EXPECT_EQ(At32(d), 0xFADE0007u);
    EXPECT_EQ(server_.ClientVersion(), 1004);
    const auto writes = server_.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].offset, 0x0BC8u);
    EXPECT_EQ(writes[0].hex, "3412");
    EXPECT_EQ(writes[1].hex, "EC03");
}

// The server keeps the most recent writes and, per offset, the count, the
// first and last frame and the last bytes; every write reaches the logger.
TEST_F(FsuipcServerTest, KeepsRecentWritesAndCountsPerOffset) {
    // Each batch writes 0x0D0C, and every hundredth also writes 0x0BC8 (i = 0, 100, …). That makes
    // (n + 99) / 100 extra writes, all of which reach the logger though only the window is kept.
    uint64_t logged = 0;
    server_.SetWriteLogger([&](const simhost::FsuipcWriteRecord&) { ++logged; });
    const uint32_t n = static_cast<uint32_t>(simhost::kFsuipcWriteWindow) + 500;
    for (uint32_t i = 0; i < n; ++i) {
        Write(0x0D0C, {static_cast<uint8_t>(i), 0x20});
        if (i % 100 == 0) Write(0x0BC8, {0x01, 0x02});
        ASSERT_EQ(Send(), 1);
    }
    const uint64_t total = n + (n + 99) / 100;
    EXPECT_EQ(server_.WritesTotal(), total);
    EXPECT_EQ(logged, total);
    const auto writes = server_.Writes();
    ASSERT_EQ(writes.size(), simhost::kFsuipcWriteWindow);
    char last[8];
    // The last kept write is the low byte of n - 1 followed by 0x20, as the hex text the server
    // keeps.
    std::snprintf(last, sizeof last, "%02X20", (n - 1) & 0xFF);
    EXPECT_EQ(writes.back().hex, last);
    const auto counts = server_.WriteCounts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.at(0x0D0C).count, n);
    EXPECT_EQ(counts.at(0x0D0C).last, last);
    EXPECT_EQ(counts.at(0x0D0C).first, "0020");
    EXPECT_EQ(counts.at(0x0BC8).count, (n + 99) / 100);
}

// Records are filled in place as the window goes round: a short write kept
// where a long one was shows its own bytes only, and the reverse.
TEST_F(FsuipcServerTest, RecordsReusedAroundTheWindowHoldTheirOwnWrite) {
    // Writes alternate between 32 bytes (every third) and 1 byte, and the window goes round twice
    // and then seven more. Kept record k is write n - window + k, and its size and bytes must be
    // that write's own.
    const std::vector<uint8_t> long_write(32, 0xAB);
    std::string long_hex;
    for (int b = 0; b < 32; ++b) long_hex += "AB";
    const uint32_t n = static_cast<uint32_t>(simhost::kFsuipcWriteWindow) * 2 + 7;
    for (uint32_t i = 0; i < n; ++i) {
        if (i % 3 == 0) {
            Write(0x6000, long_write);
        } else {
            Write(0x0D0C, {static_cast<uint8_t>(i)});
        }
        ASSERT_EQ(Send(), 1);
    }
    const auto writes = server_.Writes();
    ASSERT_EQ(writes.size(), simhost::kFsuipcWriteWindow);
    for (size_t k = 0; k < writes.size(); ++k) {
        const uint32_t i = n - static_cast<uint32_t>(writes.size()) + static_cast<uint32_t>(k);
        if (i % 3 == 0) {
            ASSERT_EQ(writes[k].size, 32u);
            ASSERT_EQ(writes[k].hex, long_hex) << "write " << i;
        } else {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", i & 0xFF);
            ASSERT_EQ(writes[k].size, 1u);
            ASSERT_EQ(writes[k].hex, hex) << "write " << i;
        }
    }
}

// What the host pokes stays: publishing, alone or in a batch, writes every
// other byte of its range, beside poked bytes and across neighbouring ones,
// and nothing beyond the image.
TEST_F(FsuipcServerTest, PublishingLeavesPokedBytesAndWritesTheRest) {
    // 0x1001..0x1002 are poked and stay AA BB under both publishes. 0x1003 takes 06, then the
    // batch's 21, and 0x1005 is never written. At 0xFFFE only the two bytes inside the image are
    // stored, and the peek reads 0 past them.
    server_.Poke(0x1001, "\xAA\xBB", 2);
    server_.Publish(0x0FFE, "\x01\x02\x03\x04\x05\x06", 6);
    server_.Publish(0x1010, "\x11\x12", 2);  // beside the poked bytes
    {
        simhost::FsuipcServer::Batch image(server_);
        image.Publish(0x1003, "\x21\x22", 2);
        image.Publish(0x2000, "\x31\x32\x33\x34", 4);
        image.Publish(0xFFFE, "\x41\x42\x43\x44", 4);  // half beyond the image
        uint8_t peeked[4] = {};
        // A batch's own Peek already sees what the batch published.
        image.Peek(0x2000, peeked, 4);
        EXPECT_EQ(peeked[3], 0x34);
    }
    uint8_t got[8] = {};
    server_.Peek(0x0FFE, got, 8);
    const uint8_t want[8] = {0x01, 0x02, 0x03, 0xAA, 0xBB, 0x21, 0x22, 0x00};
    EXPECT_EQ(std::memcmp(got, want, 8), 0);
    server_.Peek(0x1010, got, 2);
    EXPECT_EQ(got[0] | got[1] << 8, 0x1211);
    server_.Peek(0xFFFE, got, 4);
    EXPECT_EQ(got[0] | got[1] << 8 | got[2] << 16 | got[3] << 24, 0x4241);
}

// Every answer is exactly the bytes asked for, whatever the size, over
// whatever the client left in the area; bytes beyond the image read 0.
TEST_F(FsuipcServerTest, AnswersReadsOfEverySizeExactly) {
    // A 16-byte pattern is poked at 0x2000, and its first 6 bytes at 0xFFFA. The area is flooded
    // with 0xEE so that any byte the server leaves unwritten or writes too far shows up.
    std::vector<uint8_t> pattern(16);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(0x81 + i);
    server_.Poke(0x2000, pattern.data(), 16);
    server_.Poke(0xFFFA, pattern.data(), 6);
    std::memset(view_, 0xEE, kAreaSize);
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // size, where
    for (uint32_t size : {1u, 2u, 3u, 4u, 5u, 8u, 12u, 16u})
        reads.emplace_back(size, Read(0x2000, size));
    // 0xFFFA + 8 runs two bytes past the image: those two must arrive as 0, not as the 0xEE left
    // in the area.
    const uint32_t edge = Read(0xFFFA, 8);
    EXPECT_EQ(Send(), 1);
    for (const auto& [size, at] : reads) {
        EXPECT_EQ(std::memcmp(view_ + at, pattern.data(), size), 0) << size;
        EXPECT_EQ(view_[at + size], 1) << size;  // the next record's kind, untouched
    }
    EXPECT_EQ(std::memcmp(view_ + edge, pattern.data(), 6), 0);
    EXPECT_EQ(view_[edge + 6] | view_[edge + 7], 0);
}

// A long batch (the module's poll queues about a hundred records) is applied
// record by record in its order, its last records as its first.
TEST_F(FsuipcServerTest, AppliesEveryRecordOfALongBatchInOrder) {
    // 270 one-byte writes, 0x4000 + i taking i * 7 + 1 (byte 0x4005 gets 36). Reads and a rewrite
    // are queued after them, so each read sees every earlier record of the batch and none of the
    // later ones.
    constexpr uint32_t kWrites = 270;
    for (uint32_t i = 0; i < kWrites; ++i) {
        Write(0x4000 + i, {static_cast<uint8_t>(i * 7 + 1)});
    }
    const uint32_t before = Read(0x4005, 1);  // record 270
    Write(0x4005, {0xA5});                    // overwrites the sixth record's byte
    const uint32_t after = Read(0x4005, 1);   // must see the rewrite
    const uint32_t last = Read(0x4000 + kWrites - 1, 1);
    const uint32_t first = Read(0x4000, 1);
    EXPECT_EQ(Send(), 1);
    EXPECT_EQ(view_[before], 5 * 7 + 1);
    EXPECT_EQ(view_[after], 0xA5);
    // (270 - 1) * 7 + 1 is 1884, which keeps its low byte 0x5C in one byte.
    EXPECT_EQ(view_[last], static_cast<uint8_t>((kWrites - 1) * 7 + 1));
    EXPECT_EQ(view_[first], 1);
    const auto writes = server_.Writes();
    ASSERT_EQ(writes.size(), kWrites + 1);
    EXPECT_EQ(writes[kWrites - 1].offset, 0x4000 + kWrites - 1);
    EXPECT_EQ(writes[kWrites].offset, 0x4005u);
    EXPECT_EQ(writes[kWrites].hex, "A5");
}

// A batch with one bad record is refused whole: the good write before it is not applied and not
// recorded. An unknown kind and an atom naming no area are refused too, three in all, with nothing
// served.
TEST_F(FsuipcServerTest, RefusesMalformedBatchesWithoutApplyingThem) {
    Write(0x0BC8, {0x01, 0x00});
    Put32(2);  // a write whose data would run past the end of the area
    Put32(0x0BCA);
    Put32(kAreaSize);
    EXPECT_EQ(Send(), 0);
    uint16_t v = 0xFFFF;
    server_.Peek(0x0BC8, &v, 2);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(server_.Writes().empty());

    // Each case rebuilds the area from zeros; Send has already rewound pos_.
    std::memset(view_, 0, kAreaSize);
    Put32(7);  // unknown kind
    EXPECT_EQ(Send(), 0);

    std::memset(view_, 0, kAreaSize);
    Read(0x3304, 4);
    intptr_t answer = -1;  // an atom that names no area
    EXPECT_TRUE(platform::SendMessageTimeout(window_, message_, 0xFFF0, 0, 2000, &answer));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(server_.BatchesRefused(), 3u);
    EXPECT_EQ(server_.BatchesServed(), 0u);
}

}  // namespace
}  // namespace zu::e2e
