// Saved flights in a running module: the stand-in saves and loads flights as
// the simulator does, the module adds and restores its own section.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ahrs.h"
#include "core/air_data.h"
#include "core/electrical_system.h"
#include "core/flight_controls.h"
#include "core/flight_guidance.h"
#include "core/flight_persistence.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/ice_protection.h"
#include "core/nav_sources.h"
#include "core/powerplant.h"
#include "displays/head_up_guidance.h"
#include "displays/hgs_panels.h"
#include "e2e_support.h"
#include "instruments/adf_control_heads.h"
#include "instruments/vor_control_heads.h"
#include "module_state.h"
#include "saved_keys_support.h"
#include "zu/platform/ini_file.h"
#include "zu/platform/paths.h"
#include "zu/simhost/saved_flights.h"
#include "zu/simhost/simulator.h"

namespace zu::e2e {
namespace {

namespace fs = std::filesystem;
using simhost::Simulator;
using simhost::SimulatorConfig;

// The radio heads' knobs (rectangles 3 inner up, 5 outer up), rocker XFR
// (6) and power knob (1). A VOR head's upper window is element 1 or 10 (the
// rendering on view), an ADF head's element 1.
constexpr int kHeadPower = 1;
constexpr int kInnerUp = 3;
constexpr int kOuterUp = 5;
constexpr int kXfr = 6;

// The sections the stand-in writes, and with the module's after it.
const std::vector<std::string> kStandInSections = {"Main",    "Position", "Motion", "Engine1",
                                                   "Engine2", "Controls", "Radios"};
std::vector<std::string> WithModuleSection() {
    std::vector<std::string> sections = kStandInSections;
    sections.push_back("zodudori");
    return sections;
}

class SavedFlight : public testing::Test {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();
        ClearElectrics();
        aircraft_ = CopySampleAircraft(tmp_.path());
        documents_ = tmp_.path() / "Documents";
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
        ClearElectrics();
        platform::SetDocumentsFolder("");
    }
    static void ClearElectrics() {
        std::memset(Electrics_sys.bytes, 0, kElectricsRecordSize);
        ElectricsDefaultsDone = 0;
    }

    void Start(const fs::path& flight = {}) {
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        cfg.documents_dir = documents_;
        cfg.flight_file = flight;
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    // Runs frames until the load sequence has ended (at most 30 s).
    void UntilLoaded() {
        for (int i = 0; i < 900 && FlightLoadCounter < kFlightLoadDone; ++i) sim_->RunFrame();
    }

    void Click(const std::string& gauge, int rect, int times = 1) {
        simhost::GaugeInstance* g = sim_->FindGauge(gauge);
        ASSERT_NE(g, nullptr) << gauge;
        for (int i = 0; i < times; ++i) {
            std::string error;
            ASSERT_TRUE(sim_->Click(*g, rect, false, &error)) << error;
            Frames(1);
        }
    }
    // A head-up panel key, then the frames a tick needs to take it.
    void Press(const std::string& gauge, int rect) {
        Click(gauge, rect);
        Frames(3);
    }
    // A radio head's window as shown: the rendering on view.
    std::string Window(const std::string& gauge, int first, int second) {
        const auto& elements = sim_->FindGauge(gauge)->elements;
        return elements.at(second).hidden ? elements.at(first).text : elements.at(second).text;
    }
    uint16_t Word(uint32_t offset) const {
        uint16_t v = 0;
        sim_->fsuipc().Peek(offset, &v, sizeof v);
        return v;
    }

    // The batteries and the four generators switched on, the engines
    // running; VOR1 tuned to 113.05 and VOR2 to 115.80 from 108.00 with the
    // knobs, then XFR; ADF1 on.
    void PowerUpAndTune() {
        for (int rect : {3, 2, 1, 4, 5}) Click("battery_panel", rect);
        for (int rect : {5, 6}) Click("ac_Panel", rect);
        PinRunningEngines(*sim_);
        Frames(300);
        ASSERT_EQ(Vor1PanelState.mode, 1);
        ASSERT_EQ(Vor2PanelState.mode, 1);
        Click("VOR1_Panel", kOuterUp, 5);
        Click("VOR1_Panel", kInnerUp);
        Click("VOR1_Panel", kXfr);
        Click("VOR2_Panel", kOuterUp, 7);
        Click("VOR2_Panel", kInnerUp, 16);
        Click("VOR2_Panel", kXfr);
        if (Adf1PanelState.mode == 0) Click("ADF1_Panel", kHeadPower);
        Frames(30);
        ASSERT_EQ(Window("VOR1_Panel", 1, 10), "113.05");
        ASSERT_EQ(Window("VOR2_Panel", 1, 10), "115.80");
    }
    fs::path Save(const std::string& name) {
        std::string error;
        EXPECT_TRUE(sim_->SaveFlight(name, &error)) << error;
        Frames(60);
        return Flt(name);
    }
    // A fresh module started on the flight, with the engines running.
    void LoadIntoFreshModule(const fs::path& flight) {
        sim_->Stop();
        RestoreLoadedModuleState();
        ClearElectrics();
        ASSERT_NO_FATAL_FAILURE(Start(flight));
        PinRunningEngines(*sim_);
    }

    static int32_t SavedWord(const std::map<std::string, std::string>& keys,
                             const std::string& key) {
        return SavedValue<int32_t>(keys, key);
    }
    static int32_t RecordWord(const std::map<std::string, std::string>& keys, EI32 field) {
        return SavedValue<int32_t>(keys, "Electrics_sys", field.offset);
    }

    fs::path Flt(const std::string& name) const {
        return documents_ / simhost::kSavedFlightsFolder / (name + ".FLT");
    }
    static std::string Win(const fs::path& p) { return platform::FromHostPath(p.string()); }
    static std::string Value(const fs::path& file, const char* section, const char* key) {
        char buf[2048];
        platform::GetPrivateProfileString(section, key, "", buf, sizeof buf, Win(file).c_str());
        return buf;
    }
    static std::vector<std::string> Sections(const fs::path& file) {
        std::vector<std::string> out;
        for (const IniEntry& e : ReadIniEntries(file)) {
            if (out.empty() || out.back() != e.section) out.push_back(e.section);
        }
        return out;
    }

    // A flight as an earlier session saved it: the stand-in's sections, the
    // module's keys and, when `probe`, the powerplant key the load asks for.
    fs::path SavedFlightFile(bool probe) {
        const fs::path file = Flt("Earlier");
        simhost::SavedFlight f;
        f.title = "Earlier";
        f.latitude = 46.5;
        f.longitude = 11.25;
        f.altitude_ft = 1200;
        f.heading = 270;
        std::string error;
        EXPECT_TRUE(simhost::WriteSavedFlight(file, f, &error)) << error;
        ElectricsRecord record{};
        std::memcpy(&record, &Electrics_sys, sizeof record);
        record.bytes[AuxBatterySwitch.offset] = 0x5A;  // a switch word no step rewrites
        const std::string path = Win(file);
        platform::WritePrivateProfileStruct(kFlightSection, "Electrics_sys", record.bytes,
                                            kElectricsRecordSize, path.c_str());
        const int32_t on = 255;
        platform::WritePrivateProfileStruct(kFlightSection, "Antiice_sys_pitot1_ice_sw", &on, 4,
                                            path.c_str());
        if (probe) {
            const int32_t ign = 1;
            platform::WritePrivateProfileStruct(kFlightSection, "Powerplants_engine_ign1", &ign, 4,
                                                path.c_str());
        }
        return file;
    }

    TempDir tmp_;
    fs::path aircraft_;
    fs::path documents_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(SavedFlight, SaveAfterTheLoadAddsTheModuleSection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    UntilLoaded();
    EXPECT_EQ(FlightLoadCounter, kFlightLoadFailed);  // no flight loaded: nothing to restore
    Antiice_sys_pitot2_ice_sw = 255;

    std::string error;
    ASSERT_TRUE(sim_->SaveFlight("Circuit", &error)) << error;
    Frames(60);  // the save counter is polled every 16th pass; ten ticks of groups

    const fs::path file = Flt("Circuit");
    EXPECT_EQ(Sections(file), WithModuleSection());
    EXPECT_EQ(Value(file, "Main", "Title"), "Circuit");
    EXPECT_EQ(Value(file, "Position", "OnGround"), "1");
    EXPECT_EQ(Value(file, "zodudori", "Electrics_sys").size(), 1552u);
    EXPECT_EQ(Value(file, "zodudori", "Antiice_sys_pitot2_ice_sw"), "FF000000FF");
    char name[128];
    sim_->fsuipc().Peek(0x0400, name, sizeof name);
    EXPECT_STREQ(name, "Circuit");

    // A save rewrites the file fresh; the module writes its section again.
    ASSERT_TRUE(sim_->SaveFlight("Circuit", &error)) << error;
    EXPECT_EQ(Sections(file), kStandInSections);
    Frames(60);
    EXPECT_EQ(Sections(file), WithModuleSection());

    EXPECT_FALSE(sim_->SaveFlight("..\\elsewhere", &error));
}

TEST_F(SavedFlight, StartUpFlightIsRestoredFourTimes) {
    const fs::path file = SavedFlightFile(true);
    ASSERT_NO_FATAL_FAILURE(Start(file));
    EXPECT_NEAR(sim_->model().state().latitude, 46.5, 1e-9);
    EXPECT_NEAR(sim_->model().state().heading_true, 270, 1e-9);

    std::vector<int> restored_at;  // the counter after each restore
    for (int i = 0; i < 900 && FlightLoadCounter < kFlightLoadDone; ++i) {
        sim_->RunFrame();
        if (Antiice_sys_pitot1_ice_sw == 255) {
            restored_at.push_back(FlightLoadCounter);
            Antiice_sys_pitot1_ice_sw = 0;
        }
    }
    EXPECT_EQ(restored_at, (std::vector<int>{3, 67, 131, 195}));
    EXPECT_EQ(FlightLoadCounter, 241);  // the load sequence has ended
    EXPECT_EQ(AuxBatterySwitch.get(), 0x5A);
    EXPECT_STREQ(LoadedFlightPath, Win(file).c_str());
    Frames(100);
    EXPECT_EQ(FlightLoadCounter, 241);  // the load sequence has ended

    // The loading window was opened during the load and is closed again.
    bool opened = false;
    for (const auto& call : sim_->PanelWindowCalls()) opened |= call.ident == kLoadingPanelWindow;
    EXPECT_TRUE(opened);
    EXPECT_EQ(sim_->OpenPanelWindows().count(kLoadingPanelWindow), 0u);
}

TEST_F(SavedFlight, TheTunedFrequenciesComeBackAndHold) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(PowerUpAndTune());
    ASSERT_EQ(Word(0x0350), 0x1305);
    const fs::path file = Save("Tuned");
    EXPECT_EQ(Value(file, "zodudori", "FGC_comp_NAVSOURCES1frq"), "292C000055");  // 11305
    // An earlier version's ADF1 frequency, read on load only: 345.5 kHz.
    const int32_t adf = 3455;
    platform::WritePrivateProfileStruct(kFlightSection, "FGC_comp_NAVSOURCES3frq", &adf, 4,
                                        Win(file).c_str());
    // Saved without the simulator's radios (an older save): the simulator
    // starts on its own frequencies, and the module tunes it to its keys'.
    platform::WritePrivateProfileString("Radios", nullptr, nullptr, Win(file).c_str());

    ASSERT_NO_FATAL_FAILURE(LoadIntoFreshModule(file));
    std::vector<simhost::FsuipcWriteRecord> nav1, nav2, adf1;
    sim_->fsuipc().SetWriteLogger([&](const simhost::FsuipcWriteRecord& w) {
        if (w.offset == 0x0350) nav1.push_back(w);
        if (w.offset == 0x0352) nav2.push_back(w);
        if (w.offset == 0x034C) adf1.push_back(w);
    });
    while (FlightLoadCounter <= 2 && sim_->frame() < 900) Frames(1);
    ASSERT_GT(FlightLoadCounter, 2);
    const uint64_t loaded = sim_->frame();  // the first restore's frame
    UntilLoaded();                          // the start-up flight is restored again meanwhile
    // 18 s after the load, and at every second on the way.
    std::vector<std::string> shown;
    for (int second = 1; second <= 18; ++second) {
        Frames(30);
        const std::string windows = Window("VOR1_Panel", 1, 10) + " " +
                                    Window("VOR2_Panel", 1, 10) + " " +
                                    sim_->FindGauge("ADF1_Panel")->elements.at(1).text;
        if (windows != "113.05 115.80  345.5") {
            shown.push_back(std::to_string(second) + " s: " + windows);
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>{});
    EXPECT_EQ(Word(0x0350), 0x1305);
    EXPECT_EQ(Word(0x0352), 0x1580);
    EXPECT_EQ(Word(0x034C), 0x0345);
    // What the module wrote from the first restore on.
    auto values = [loaded](const std::vector<simhost::FsuipcWriteRecord>& writes) {
        std::set<std::string> out;
        for (const auto& w : writes) {
            if (w.frame >= loaded) out.insert(w.hex);
        }
        return out;
    };
    EXPECT_EQ(values(nav1), (std::set<std::string>{"0513"}));
    EXPECT_EQ(values(nav2), (std::set<std::string>{"8015"}));
    EXPECT_EQ(values(adf1), (std::set<std::string>{"4503"}));
    sim_->fsuipc().SetWriteLogger(nullptr);
}

// Saved parked and powered with every panel away from its default, loaded
// into a fresh module and saved again 20 s after the load, with no input
// in between: the same keys, but for the ones the load or time changes.
TEST_F(SavedFlight, ParkedFlightSavedLoadedAndSavedAgainKeepsItsKeys) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(PowerUpAndTune());
    // The overhead: bus tie closed, primary inverter off, the meter
    // selectors turned, the lighting switches and the exterior lights on.
    Click("battery_panel", 6);                                  // bus tie
    Click("ac_Panel", 2);                                       // primary inverter
    Click("DcMeterPanel", 1, 3);                                // voltmeter to 3
    Click("DcMeterPanel", 3, 2);                                // load meter to 2
    Click("AcMeterPanel", 1);                                   // AC meter 1 to 1
    Click("AcMeterPanel", 3, 4);                                // AC meter 2 to 4
    for (int rect : {5, 6, 7, 8}) Click("Lights_Panel", rect);  // lighting A to D
    Click("Pilot_Panel", 2);                                    // panel lighting
    Click("Lights_exterior1_Panel", 1);                         // taxi
    Click("Lights_exterior2_Panel", 1);                         // strobe
    Click("Lights_exterior2_Panel", 3);                         // wing
    Click("Lights_exterior2_Panel", 6);                         // navigation and beacon
    Click("Lights_rightpanel", 2);                              // emergency lights armed
    // Ignition 1 to 1 and 2 to 2, the power-lever gate unlocked, antiskid
    // to its lower position, pitot heat on.
    Click("EngineStartPanel", 2);
    Click("EngineStartPanel", 6);
    Click("engine_panel", 10);
    Click("Copilot panel", 2);
    Click("AntiicePanel", 17);
    Click("AntiicePanel", 18);
    // Courses 142 and 215, headings 123 and 231 (tens, then units, up).
    Click("Course_hdg_selector1", 2, 14);
    Click("Course_hdg_selector1", 4, 2);
    Click("Course_hdg_selector2", 2, 21);
    Click("Course_hdg_selector2", 4, 5);
    Click("Course_hdg_selector1", 6, 12);
    Click("Course_hdg_selector1", 8, 3);
    Click("Course_hdg_selector2", 6, 23);
    Click("Course_hdg_selector2", 8, 1);
    // Decision heights 250 and 350 from 200; bearing pointers 1, 2, 3, 4.
    Click("DisplayControl_Panel1", 13, 5);
    Click("DisplayControl_Panel2", 13, 15);
    Click("DisplayControl_Panel1", 8, 1);
    Click("DisplayControl_Panel1", 11, 2);
    Click("DisplayControl_Panel2", 8, 3);
    Click("DisplayControl_Panel2", 11, 4);
    Click("AL801_Panel", 1, 7);  // altitude preselect 7000
    // Head-up panel: runway elevation 355, glideslope 3.50, standby mode
    // stepped from IMC to VMC, speed reference 120, the HUD shown.
    for (int rect : {3, 7, 9, 9, 14}) Press("HGS_panel", rect);
    for (int rect : {4, 7, 9, 14}) Press("HGS_panel", rect);
    Press("HGS_panel", 2);
    for (int i = 0; i < 120 - 55; ++i) Press("RASU_panel", 2);
    Click("HGS_HUD_switch", 1);
    // The flap lever to flaps 2.
    sim_->model().SetFlaps(2);
    // Nothing on the panel moves the feel trim: only a loaded flight sets it.
    flight_controls_FF_TRIM = 0.25;
    Frames(300);
    const fs::path parked = Save("Parked");
    const std::map<std::string, std::string> first = ModuleKeys(parked);
    ASSERT_GT(first.size(), 50u);
    // Every value reached its place.
    const std::vector<std::pair<EI32, int32_t>> record = {
        {BatteryMasterSwitch, 255}, {MainBatterySwitch, 255},   {AuxBatterySwitch, 255},
        {DcGenerator1Switch, 255},  {DcGenerator2Switch, 255},  {AcGenerator1Switch, 255},
        {AcGenerator2Switch, 255},  {MainBusTieSwitch, 255},    {PrimaryInverterSwitch, 0},
        {DcVoltmeterSelector, 3},   {DcLoadSelector, 2},        {AcMeterSelector1, 1},
        {AcMeterSelector2, 4},      {LightingSwitchA, 255},     {LightingSwitchB, 255},
        {LightingSwitchC, 255},     {LightingSwitchD, 255},     {PanelLightingSwitch3, 255},
        {TaxiLightSwitch, 255},     {StrobeLightSwitch, 255},   {WingLightSwitch, 255},
        {NavBeaconSelector, 2},     {EmergencyLightsSwitch, 1},
    };
    for (const auto& [field, value] : record) {
        EXPECT_EQ(RecordWord(first, field), value)
            << "Electrics_sys 0x" << std::hex << field.offset;
    }
    const std::map<std::string, int32_t> words = {
        {"Powerplants_engine_ign1", 1},
        {"Powerplants_engine_ign2", 2},
        {"Powerplants_controls_throttle_limiter", 0},
        {"flight_controls_COPILOT_antiskid_sw", -1},
        {"Antiice_sys_pitot1_ice_sw", 255},
        {"Antiice_sys_pitot2_ice_sw", 255},
        {"FGC_comp_HSI1_heading_sel", 123},
        {"FGC_comp_HSI2_heading_sel", 231},
        {"FGC_comp_DH_altitude1", 250},
        {"FGC_comp_DH_altitude2", 350},
        {"FGC_comp_HSI1_bearing0_select", 1},
        {"FGC_comp_HSI1_bearing1_select", 2},
        {"FGC_comp_HSI2_bearing0_select", 3},
        {"FGC_comp_HSI2_bearing1_select", 4},
        {"AIRDATA_comp_selected_alt", 7000},
        {"HGS_HGS_elevation_set", 355},
        {"HGS_HGS_stby_mode", kHgsModeVmc},
        {"HGS_RASU_speed", 120},
        {"flight_controls_FLAPS", 2},
    };
    for (const auto& [key, value] : words) EXPECT_EQ(SavedWord(first, key), value) << key;
    EXPECT_EQ(SavedValue<double>(first, "FGC_comp_NAVSOURCES1radial"), 142.0);
    EXPECT_EQ(SavedValue<double>(first, "FGC_comp_NAVSOURCES2radial"), 215.0);
    EXPECT_EQ(SavedValue<float>(first, "HGS_HGS_gs_slope_angle"), -3.5f);
    EXPECT_EQ(SavedValue<uint8_t>(first, "HGS_HGS_HUD_show_flag"), 1);
    EXPECT_EQ(SavedValue<double>(first, "flight_controls_FF_TRIM"), 0.25);
    EXPECT_EQ(sim_->FindGauge("AL801_Panel")->elements.at(1).text, " 70 00");

    ASSERT_NO_FATAL_FAILURE(LoadIntoFreshModule(parked));
    UntilLoaded();
    ASSERT_EQ(FlightLoadCounter, 241);  // the load sequence has ended
    Frames(20 * 30);
    const std::map<std::string, std::string> again = ModuleKeys(Save("Again"));
    // What the load or the time between the saves changes, one a line.
    const std::set<std::string> moving = {
        "Powerplants_engine_ign1",          // an ignition selector above 0 loads as 2
        "FGC_comp_FGC1_system_test_timer",  // the self-test counts down from power-up
        "FGC_comp_FGC2_system_test_timer",  // likewise
    };
    const std::vector<RecordField> moving_fields = {
        {MasterWarningFlash.offset, 1},  // flash phase: the tick counter's bit 1 while flashing
        {MasterCautionFlash.offset, 1},  // likewise
    };
    EXPECT_EQ(SavedKeyChanges(first, again, moving, moving_fields), std::vector<std::string>{});
    // The listed values are the load's and the time's own.
    EXPECT_EQ(again.at("Powerplants_engine_ign1"), "0200000002");
    EXPECT_EQ(again.at("Powerplants_engine_ign2"), "0200000002");
}

// A flight whose flap key carries a second word and whose HUD switch byte is
// neither 0 nor 1, as another tool may leave them: loaded, the flap
// selection and the switch stand as saved, and the next save stores the
// flap key's second word as 0 and the switch as 1.
TEST_F(SavedFlight, AFlapKeysSecondWordAndAnyHudByteLoadAsTheCockpitKeepsThem) {
    const fs::path file = SavedFlightFile(true);
    const std::string path = Win(file);
    const int32_t flaps[2] = {2, 0x5A5A5A5A};
    platform::WritePrivateProfileStruct(kFlightSection, "flight_controls_FLAPS", flaps, 8,
                                        path.c_str());
    const uint8_t hud = 0x5A;
    platform::WritePrivateProfileStruct(kFlightSection, "HGS_HGS_HUD_show_flag", &hud, 1,
                                        path.c_str());
    ASSERT_NO_FATAL_FAILURE(Start(file));
    // The stand-in's flight file keeps no flap lever: the pilot's lever
    // stands at the saved flaps.
    sim_->model().SetFlaps(2);
    UntilLoaded();
    ASSERT_EQ(FlightLoadCounter, 241);  // the load sequence has ended
    Frames(5 * 30);
    const simhost::GaugeInstance* hud_switch = sim_->FindGauge("HGS_HUD_switch");
    ASSERT_NE(hud_switch, nullptr);
    EXPECT_FALSE(hud_switch->elements.at(1).hidden);  // on
    EXPECT_TRUE(hud_switch->elements.at(2).hidden);
    double selection = -1;
    for (const simhost::NamedVariable& v : sim_->NamedVariables()) {
        if (v.name == "ZAZ Flaps Position") selection = v.value;
    }
    EXPECT_EQ(selection, 2.0);

    const std::map<std::string, std::string> again = ModuleKeys(Save("Again"));
    EXPECT_EQ(SavedWord(again, "flight_controls_FLAPS"), 2);
    EXPECT_EQ(SavedValue<int32_t>(again, "flight_controls_FLAPS", 4), 0);
    EXPECT_EQ(SavedValue<uint8_t>(again, "HGS_HGS_HUD_show_flag"), 1);
}

// The whole flight saved parked with the engines running and in the cruise
// with the gear up, each loaded into a fresh module: from the first frame
// after the load's first read, for 30 s, the gear panel shows the legs where
// the saved handle puts them, with no transit, and in the cruise the
// pitch-trim value the module sends carries nothing for legs down.
TEST_F(SavedFlight, TheWholeFlightsCruiseLoadsWithTheGearUpAndItsParkingWithTheGearDown) {
    const fs::path scenario = tmp_.path() / "saves.txt";
    WriteFile(scenario, LinesUpTo(ReadFile(aircraft_ / "scenarios" / "whole-flight.txt"), 540) +
                            "at 163 save-flight Parked\nat 541 save-flight Cruise\n");
    const fs::path out = tmp_.path() / "out";
    const ProcessResult run =
        RunSimhost({"--aircraft", aircraft_.string(), "--scenario", scenario.string(), "--out",
                    out.string(), "--link-port", "0", "--no-audio", "--seconds", "542"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const fs::path flights = out / "Documents" / simhost::kSavedFlightsFolder;
    ASSERT_EQ(Value(flights / "Cruise.FLT", "Position", "OnGround"), "0");
    ASSERT_EQ(SavedWord(ModuleKeys(flights / "Cruise.FLT"), "flight_controls_GEAR"), 0);
    ASSERT_EQ(Value(flights / "Parked.FLT", "Position", "OnGround"), "1");

    // The gear panel's lit legends: the door (in transit) row, the
    // down-and-locked row, the unsafe row.
    const auto lamps = [this] {
        std::vector<std::string> lit;
        for (const simhost::ElementState& e : sim_->FindGauge("Gear")->elements) {
            if (e.type == gauge::ElementType::String && !e.hidden) lit.push_back(e.text);
        }
        return lit;
    };
    const std::vector<std::string> down = {" LEFT ", " NOSE ", " RIGHT"};
    for (const auto& [name, shown] :
         {std::pair{"Cruise", std::vector<std::string>{}}, std::pair{"Parked", down}}) {
        SCOPED_TRACE(name);
        if (sim_) sim_->Stop();
        RestoreLoadedModuleState();
        ClearElectrics();
        ASSERT_NO_FATAL_FAILURE(Start(flights / (std::string(name) + ".FLT")));
        while (FlightLoadCounter <= 2 && sim_->frame() < 300) Frames(1);
        ASSERT_GT(FlightLoadCounter, 2);
        int powered = 0;
        std::vector<std::string> wrong;
        for (int i = 0; i < 30 * 30; ++i) {
            Frames(1);
            if (BusPowered.get(kPoweredLeftEssential) == 0) continue;  // the lamps' bus
            ++powered;
            // The pitch-trim value sent this frame, beside the torque term.
            int32_t trim = 0;
            const auto& events = sim_->KeyEvents();
            for (auto k = events.rbegin(); k != events.rend() && k->frame == sim_->frame(); ++k) {
                if (k->from_module && k->id == 0x100FA) trim = static_cast<int32_t>(k->value);
            }
            // Legs down add to it only while the gear is commanded up.
            const float torque = ControlTorque[0] + ControlTorque[1];
            const bool leg_term = shown.empty() && trim >= torque + 150.0f;
            if ((lamps() != shown || leg_term) && wrong.size() < 5) {
                std::string texts;
                for (const std::string& t : lamps()) texts += "[" + t + "]";
                wrong.push_back("frame " + std::to_string(i) + ": " + texts + " trim " +
                                std::to_string(trim) + " torque " + std::to_string(torque));
            }
        }
        EXPECT_GT(powered, 29 * 30);
        EXPECT_EQ(wrong, std::vector<std::string>{});
        EXPECT_EQ(sim_->model().state().gear_handle_down, shown == down);
    }
}

TEST_F(SavedFlight, FlightWithoutProbeIsRestoredOnce) {
    ASSERT_NO_FATAL_FAILURE(Start(SavedFlightFile(false)));
    UntilLoaded();
    EXPECT_EQ(FlightLoadCounter, kFlightLoadFailed);
    EXPECT_EQ(Antiice_sys_pitot1_ice_sw, 255);
    EXPECT_EQ(AuxBatterySwitch.get(), 0x5A);
}

TEST_F(SavedFlight, AFlightWithoutTheModulesKeysLoadsWithBothAhrsAligned) {
    // Saved by the simulator alone: its own sections, none of the module's.
    const fs::path file = Flt("Plain");
    simhost::SavedFlight f;
    f.title = "Plain";
    std::string error;
    ASSERT_TRUE(simhost::WriteSavedFlight(file, f, &error)) << error;
    // The aircraft powered from the first tick, so the AHRS keep what the
    // load gives them.
    BatteryMasterSwitch.set(255);
    MainBatterySwitch.set(255);
    ASSERT_NO_FATAL_FAILURE(Start(file));
    UntilLoaded();
    ASSERT_EQ(FlightLoadCounter, kFlightLoadFailed);
    // Far sooner than a power-up alignment (167 powered passes).
    ASSERT_LT(sim_->ticks(), 60u);
    for (const AhrsRecord* a : {&Ahrs1, &Ahrs2}) {
        EXPECT_EQ(+a->powered, 1);
        EXPECT_EQ(+a->aligned, 1);
        EXPECT_EQ(+a->align_countdown, 0);
    }
}

TEST_F(SavedFlight, SaveDuringTheLoadIsNeverWritten) {
    ASSERT_NO_FATAL_FAILURE(Start(SavedFlightFile(true)));
    Frames(60);
    ASSERT_LT(FlightLoadCounter, kFlightLoadTicks);
    std::string error;
    ASSERT_TRUE(sim_->SaveFlight("During", &error)) << error;
    UntilLoaded();
    Frames(60);
    EXPECT_EQ(Sections(Flt("During")), kStandInSections);
}

TEST_F(SavedFlight, ProgramSavesIntoItsOutputFolderAndLoadsAFlight) {
    const fs::path out = tmp_.path() / "out";
    const fs::path scenario = tmp_.path() / "save.txt";
    WriteFile(scenario, "at 1 save-flight Circuit\nat 1.5 joystick x 4096\n");
    ProcessResult r = RunSimhost({"--aircraft", aircraft_.string(), "--seconds", "3", "--out",
                                  out.string(), "--scenario", scenario.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const fs::path saved = out / "Documents" / simhost::kSavedFlightsFolder / "Circuit.FLT";
    EXPECT_EQ(Sections(saved), WithModuleSection());

    r = RunSimhost({"--aircraft", aircraft_.string(), "--seconds", "1", "--out", out.string(),
                    "--flight", saved.string(), "--joystick", "none"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    r = RunSimhost({"--aircraft", aircraft_.string(), "--seconds", "1", "--out", out.string(),
                    "--flight", (tmp_.path() / "missing.FLT").string()});
    EXPECT_EQ(r.exit_code, 4);
    r = RunSimhost({"--joystick", "wheel"});
    EXPECT_EQ(r.exit_code, 2);
    WriteFile(scenario, "at 1 joystick x 20000\n");
    r = RunSimhost(
        {"--aircraft", aircraft_.string(), "--out", out.string(), "--scenario", scenario.string()});
    EXPECT_EQ(r.exit_code, 2);
}

// A flight file as the module leaves it: the stand-in's sections and the
// module's groups.
std::string SavedWithModuleGroups(const fs::path& file) {
    simhost::SavedFlight f;
    f.title = "Base";
    f.latitude = 46.5;
    std::string error;
    EXPECT_TRUE(simhost::WriteSavedFlight(file, f, &error)) << error;
    std::string text = ReadFile(file) + "[zodudori]\n";
    for (int i = 0; i < 60; ++i)
        text += "Key" + std::to_string(i) + "=" + std::string(48, 'A') + "\n";
    WriteFile(file, text);
    return text;
}

// A flight that ends in the frame of a save runs on until the module has
// added its cockpit state: the file it replaced held all 61 keys, and so
// does the new one. The frames run on are the flight's, counted in the
// state file.
TEST(SavedFlightFile, AFlightEndingAtASaveEndsWithTheWholeCockpitInTheFile) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    const fs::path out = tmp.path() / "out";
    const fs::path scenario = tmp.path() / "saves.txt";
    WriteFile(scenario, "at 1.5 save-flight Base\nat 3 save-flight Base\n");
    const ProcessResult r =
        RunSimhost({"--aircraft", aircraft.string(), "--seconds", "3", "--scenario",
                    scenario.string(), "--link-port", "0", "--out", out.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<IniEntry> keys =
        ReadIniEntries(out / "Documents" / simhost::kSavedFlightsFolder / "Base.FLT");
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                            [](const IniEntry& e) { return e.section == "zodudori"; }),
              61);
    EXPECT_NE(r.err.find("simhost: finishing the save: the module writes its cockpit state into "
                         "Base.FLT"),
              std::string::npos)
        << r.err;
    const nlohmann::json state = ReadJson(out / "state.json");
    const uint64_t ran_on = state["save_finish_frames"].get<uint64_t>();
    EXPECT_GT(ran_on, 0u);
    EXPECT_EQ(state["frames"].get<uint64_t>(), 90 + ran_on);
}

TEST(SavedFlightFile, AFailedSaveLeavesTheOldFileWhole) {
    TempDir tmp;
    const fs::path file = tmp.path() / "Base.FLT";
    const std::string old = SavedWithModuleGroups(file);
    // A disk that takes no more than 16 bytes per file: the save must fail
    // and say why, and the old file must stay as it was.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
        simhost::SavedFlight f;
        f.title = "Base";
        std::string error;
        const bool saved = simhost::WriteSavedFlight(file, f, &error);
        ::_exit(!saved && error.find("Base.FLT") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator{}), 1);
}

TEST(SavedFlightFile, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
    TempDir tmp;
    const fs::path file = tmp.path() / "Base.FLT";
    simhost::SavedFlight a;
    a.title = "Base";
    simhost::SavedFlight b = a;
    b.latitude = -33.25;
    b.on_ground = false;
    std::string error;
    ASSERT_TRUE(simhost::WriteSavedFlight(tmp.path() / "a", a, &error)) << error;
    ASSERT_TRUE(simhost::WriteSavedFlight(tmp.path() / "b", b, &error)) << error;
    const std::string a_text = ReadFile(tmp.path() / "a");
    const std::string b_text = ReadFile(tmp.path() / "b");
    pid_t killed = 0;
    for (int run = 0; run < 20; ++run) {
        const std::string old = SavedWithModuleGroups(file);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Saves without end; the parent kills it somewhere inside one.
            for (int i = 0;; ++i) {
                if (i == 1 + run % 3 && ::write(ready[1], "x", 1) != 1) ::_exit(1);
                std::string ignored;
                simhost::WriteSavedFlight(file, i % 2 == 0 ? a : b, &ignored);
            }
        }
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        killed = pid;
        ::close(ready[0]);
        ::close(ready[1]);
        const std::string now = ReadFile(file);
        EXPECT_TRUE(now == old || now == a_text || now == b_text) << "run " << run << ":\n" << now;
    }
    // The killed writers' temporary files go with the next save; a running
    // writer's (this process's) and names that only look alike stay.
    const fs::path ours = tmp.path() / ("Base.FLT.tmp" + std::to_string(::getpid()) + "-7");
    const fs::path alike = tmp.path() / "Base.FLT.tmp12ab";
    std::ofstream(tmp.path() / ("Base.FLT.tmp" + std::to_string(killed))) << "x";
    std::ofstream(ours) << "x";
    std::ofstream(alike) << "x";
    std::string error2;
    ASSERT_TRUE(simhost::WriteSavedFlight(file, a, &error2)) << error2;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a", "b", "Base.FLT", ours.filename().string(),
                                           "Base.FLT.tmp12ab"}));
}

// The shown texts of a gauge in a state file.
std::vector<std::string> ShownTexts(const nlohmann::json& state, const std::string& gauge) {
    std::vector<std::string> texts;
    for (const nlohmann::json& g : state.at("gauges")) {
        if (g.at("name") != gauge) continue;
        for (const nlohmann::json& e : g.at("elements")) {
            if (e.contains("text")) texts.push_back(e.at("text").get<std::string>());
        }
    }
    return texts;
}

// A flight saved on the ground with power, whose guidance keys a user's tool
// then set far outside what the cockpit can set: the system-test timers
// (2147483647 held the computers in SYSTEM TEST for years), the decision
// heights, the armed modes, the engage words, the glideslope checks and the
// head-up runway elevation. Each keeps the value it had: a minute after the
// load the ID809 panels show no SYSTEM TEST, and the next save writes every
// key within its range.
TEST(SavedFlightFile, GuidanceKeysOutOfRangeKeepTheirValuesAndTheNextSaveIsInRange) {
    TempDir tmp;
    const fs::path aircraft = CopySampleAircraft(tmp.path());
    WriteFile(aircraft / "ini" / "Kvx4f700.ini", "[Dirarov]\nSTAMP=15\nNETWORK_SERVER=0\n");
    const fs::path out = tmp.path() / "out";
    const fs::path flights = out / "Documents" / simhost::kSavedFlightsFolder;
    const fs::path scenario = tmp.path() / "power.txt";
    WriteFile(scenario,
              "at 1 click battery_panel 3\nat 1.2 click battery_panel 2\n"
              "at 1.4 click battery_panel 1\nat 1.6 click battery_panel 6\n"
              "at 1.8 click battery_panel 4\nat 2 click battery_panel 5\n"
              "at 10 save-flight Powered\n");
    ProcessResult r = RunSimhost({"--aircraft", aircraft.string(), "--seconds", "11", "--out",
                                  out.string(), "--scenario", scenario.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string saved = platform::FromHostPath((flights / "Powered.FLT").string());
    // Each key, the value written into the flight, and the values the panels
    // and the flight guidance can give it.
    struct Edit {
        const char* key;
        int32_t value;
        std::vector<int32_t> in_range;
    };
    auto span = [](int32_t lo, int32_t hi) {
        std::vector<int32_t> v;
        for (int32_t i = lo; i <= hi; ++i) v.push_back(i);
        return v;
    };
    const Edit edits[] = {
        {"FGC_comp_FGC1_system_test_timer", 2147483647, span(0, 360)},
        {"FGC_comp_FGC2_system_test_timer", 361, span(0, 360)},
        {"FGC_comp_DH_altitude1", 991, {200}},  // the decision heights keep their 200 ft
        {"FGC_comp_DH_altitude2", -10, {200}},
        {"FGC_comp_AP1_vertical_armed_mode_1", 2, {0, 1}},
        {"FGC_comp_AP2_vertical_armed_mode_1", 5, {0, 1}},
        {"FGC_comp_AP1_vertical_armed_mode_2", 1, {0, 2, 5}},
        {"FGC_comp_AP2_vertical_armed_mode_2", 3, {0, 2, 5}},
        {"FGC_comp_AP1_lateral_armed_mode", 3, {0, 1, 2, 7}},
        {"FGC_comp_AP2_lateral_armed_mode", 8, {0, 1, 2, 7}},
        {"FGC_comp_AP1_engaged", 4, span(0, 3)},
        {"FGC_comp_AP2_engaged", -1, span(0, 3)},
        {"FGC_comp_YD1_engaged", 2147483647, span(0, 3)},
        {"FGC_comp_YD2_engaged", 255, span(0, 3)},
        {"FGC_comp_ZAZ_AP1_GS_CHECK", 2, {0, 1}},
        {"FGC_comp_ZAZ_AP2_GS_CHECK", -1, {0, 1}},
        {"HGS_HGS_elevation_set", 100000, span(0, 99999)},
        // The VOR heads tune 108.00 to 117.95 MHz only.
        {"FGC_comp_NAVSOURCES1frq", 12500, span(10800, 11795)},
        {"FGC_comp_NAVSOURCES2frq", 13795, span(10800, 11795)},
    };
    for (const Edit& e : edits) {
        ASSERT_TRUE(
            platform::WritePrivateProfileStruct("zodudori", e.key, &e.value, 4, saved.c_str()));
    }

    // The load takes about 15 s; the next save a minute after it.
    WriteFile(scenario, "at 76 save-flight Again\n");
    const fs::path state = tmp.path() / "state.json";
    r = RunSimhost({"--aircraft", aircraft.string(), "--seconds", "77", "--out", out.string(),
                    "--flight", (flights / "Powered.FLT").string(), "--scenario", scenario.string(),
                    "--state-json", state.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json s = ReadJson(state);
    for (const char* panel : {"ID809a_Panel", "ID809b_Panel"}) {
        const std::vector<std::string> texts = ShownTexts(s, panel);
        // Powered: the outside air temperature advisory is up.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.ends_with("SAT");
        })) << panel;
        for (const std::string& t : texts) EXPECT_EQ(t.find("SYSTEM TEST"), std::string::npos);
    }

    const std::string again = platform::FromHostPath((flights / "Again.FLT").string());
    for (const Edit& e : edits) {
        int32_t v = INT32_MIN;
        EXPECT_TRUE(platform::GetPrivateProfileStruct("zodudori", e.key, &v, 4, again.c_str()))
            << e.key;
        EXPECT_NE(std::find(e.in_range.begin(), e.in_range.end(), v), e.in_range.end())
            << e.key << " saved as " << v;
    }
}

}  // namespace
}  // namespace zu::e2e
