// Failures set over the instructor link reach the aircraft: a bus failed on
// the Electrics page takes exactly the instruments and record bytes of that
// bus with it, a flight-surface failure drives the simulator's controls on
// every host pass, an oil leak lights its engine's oil pressure caution, and
// a failed avionics bus sounds no take-off horn.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/electrical_system.h"
#include "core/host_panel_services.h"
#include "core/powerplant.h"
#include "displays/head_up_guidance.h"
#include "electrical_test_support.h"
#include "instructor_link_support.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/state_json.h"

namespace zu::e2e {
namespace {

// Needle angles: the engines stand still, so a powered indicator shows 0;
// an unpowered one its rest reading below the scale.
const double kTorqueZero = 160.0;
const double kTorqueRest = -245 * 0.058291 + 160.0;
const double kFuelFlowRest = -45 * 0.18 + 163.0;

class InstructorFailures : public LinkFlight {
  protected:
    void SetUp() override {
        StartFlight();
        ASSERT_EQ(NetServerHosting.load(), 1);
        ASSERT_EQ(client_.Connect(Port()), platform::kSessionOk);
    }
    void TearDown() override {
        client_.Close();
        LinkFlight::TearDown();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }

    void Set(uint16_t group, int index, int state) {
        const InstructorMessage r =
            Exchange(client_, LinkRequest(kInstructorSetValue, group, static_cast<float>(index),
                                          static_cast<float>(state)));
        ASSERT_EQ(+r.kind, kInstructorAcknowledge);
    }

    // A gauge's readout (its string element) as the state file shows it.
    std::string Readout(const std::string& gauge) const {
        const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
        for (const nlohmann::json& g : state["gauges"]) {
            if (g["name"] != gauge) continue;
            for (const nlohmann::json& e : g["elements"]) {
                if (e["type"] == "string") return e["text"];
            }
        }
        ADD_FAILURE() << "no readout on " << gauge;
        return {};
    }

    // The angle of a gauge's shown needle (of its unlit or lit copy) as the
    // state file shows it.
    double NeedleAngle(const std::string& gauge) const {
        const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
        for (const nlohmann::json& g : state["gauges"]) {
            if (g["name"] != gauge) continue;
            for (const nlohmann::json& e : g["elements"]) {
                if (e["type"] == "needle" && !e["hidden"].get<bool>()) return e["angle"];
            }
        }
        ADD_FAILURE() << "no needle on " << gauge;
        return 0.0;
    }

    // Key events the module sent since frame `from`, as (id, value).
    std::vector<std::pair<uint32_t, int32_t>> EventsSince(uint64_t from, uint32_t id) const {
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (const simhost::KeyEventRecord& k : sim_->KeyEvents()) {
            if (k.frame > from && k.from_module && k.id == id) {
                out.emplace_back(k.id, static_cast<int32_t>(k.value));
            }
        }
        return out;
    }

    // Whether the caution panel shows the legend lit (one of its shown
    // texts, as the state file's summary lists them).
    bool CautionLit(const std::string& legend) const {
        for (const simhost::ElementState& e : sim_->FindGauge("Caution")->elements) {
            if (e.type == gauge::ElementType::String && !e.hidden && e.text == legend) return true;
        }
        return false;
    }

    // The take-off horn at the sound device: whether its last start or stop
    // is a looping start, and whether it was started since frame `from`.
    bool HornSounding() const {
        bool on = false;
        for (const platform::AudioEvent& e : sim_->SoundEvents()) {
            if (!std::string_view(e.label).ends_with("towarning.wav")) continue;
            if (e.kind == platform::AudioEventKind::Play) on = e.value == 1;
            if (e.kind == platform::AudioEventKind::Stop) on = false;
        }
        return on;
    }
    bool HornStartedSince(uint64_t from) const {
        for (const platform::AudioEvent& e : sim_->SoundEvents()) {
            if (e.frame >= from && e.kind == platform::AudioEventKind::Play &&
                std::string_view(e.label).ends_with("towarning.wav")) {
                return true;
            }
        }
        return false;
    }

    LinkClient client_;
};

TEST_F(InstructorFailures, MainBusFailureTakesOnlyTheIndicatorsAndBytesOfThatBus) {
    // Batteries and external DC: every DC bus powered.
    BatteryMasterSwitch.set(255);
    MainBatterySwitch.set(255);
    AuxBatterySwitch.set(255);
    ExternalDcSwitch.set(255);
    Frames(60);
    ASSERT_NE(Readout("ff2"), " ");
    ASSERT_NEAR(NeedleAngle("Torque2"), kTorqueZero, 1e-3);

    // The right main DC bus failed; the right essential bus stays live.
    Set(kInstructorGroupElectrics, kElecRightMainDcBus, kElementFailed);
    Frames(10);
    ASSERT_EQ(BusVolts.get(kRightMainBus), 0);
    ASSERT_GT(BusVolts.get(kRightEssentialBus), 20);
    // Fuel flow 2 hangs on the right main bus, torque 2 on the right
    // essential one, fuel flow 1 on the left main bus.
    EXPECT_EQ(Readout("ff2"), " ");
    EXPECT_NEAR(NeedleAngle("ff2"), kFuelFlowRest, 1e-3);
    EXPECT_NEAR(NeedleAngle("Torque2"), kTorqueZero, 1e-3);
    EXPECT_NE(Readout("Torque2"), " ");
    EXPECT_NE(Readout("ff1"), " ");
    // The record's bytes 0x9F..0xA2: right main, left main, right and left
    // essential.
    EXPECT_EQ(Electrics_sys.bytes[0x9F], 0);
    EXPECT_EQ(Electrics_sys.bytes[0xA0], 1);
    EXPECT_EQ(Electrics_sys.bytes[0xA1], 1);
    EXPECT_EQ(Electrics_sys.bytes[0xA2], 1);
    // The Electrics page shows the same buses.
    InstructorMessage r =
        Exchange(client_, LinkRequest(kInstructorDataRequest, kInstructorGroupElectrics));
    EXPECT_EQ(+r.items[kElecRightMainDcBus].value, 0.0f);
    EXPECT_EQ(+r.items[kElecLeftMainDcBus].value, 1.0f);
    EXPECT_EQ(+r.items[kElecRightEssentialBus].value, 1.0f);
    EXPECT_EQ(+r.items[kElecLeftEssentialBus].value, 1.0f);
    EXPECT_EQ(+r.items[kElecRightMainDcBus].state, 255.0f);

    // The right essential bus failed as well: now the torque 2 needle and
    // the propeller speed 2 readout go to rest (the torque readouts live on
    // while either essential bus does).
    Set(kInstructorGroupElectrics, kElecRightEssentialBus, kElementFailed);
    Frames(10);
    EXPECT_NEAR(NeedleAngle("Torque2"), kTorqueRest, 1e-3);
    EXPECT_NEAR(NeedleAngle("Torque1"), kTorqueZero, 1e-3);  // left main bus
    EXPECT_EQ(Readout("Rpm2"), " ");
    EXPECT_NE(Readout("Rpm1"), " ");  // left essential bus
    EXPECT_EQ(Electrics_sys.bytes[0xA1], 0);
    EXPECT_EQ(Electrics_sys.bytes[0xA2], 1);
    r = Exchange(client_, LinkRequest(kInstructorDataRequest, kInstructorGroupElectrics));
    EXPECT_EQ(+r.items[kElecRightEssentialBus].value, 0.0f);
    EXPECT_EQ(+r.items[kElecLeftEssentialBus].value, 1.0f);
}

TEST_F(InstructorFailures, SurfaceFailuresDriveTheControlsEveryPass) {
    using Events = std::vector<std::pair<uint32_t, int32_t>>;
    constexpr uint32_t kRudder = 0x100A0;
    constexpr uint32_t kAileron = 0x1009F;
    // Propellers turning: the rudders have hydraulic pressure, so the rudder
    // input is not inhibited (which would send 0 before each failure value).
    PropRpm[0] = PropRpm[1] = 1200.0;
    Frames(40);

    // Rudder "fully deflect left", as the Flight Surfaces page sends it.
    Set(kInstructorGroupFlightSurfaces, kSurfaceRudder, kSurfaceFailDeflectLeft);
    uint64_t from = sim_->frame();
    Frames(8);
    EXPECT_EQ(EventsSince(from, kRudder), Events(8, {kRudder, 15000}));
    EXPECT_TRUE(EventsSince(from, kAileron).empty());

    Set(kInstructorGroupFlightSurfaces, kSurfaceRudder, kSurfaceFailDeflectRight);
    from = sim_->frame();
    Frames(4);
    EXPECT_EQ(EventsSince(from, kRudder), Events(4, {kRudder, -15000}));

    // Ailerons "inoperative": both ailerons fail together.
    Set(kInstructorGroupFlightSurfaces, kSurfaceRudder, 0);
    Set(kInstructorGroupFlightSurfaces, kSurfaceAileron1, kSurfaceFailInoperative);
    from = sim_->frame();
    Frames(8);
    EXPECT_EQ(EventsSince(from, kAileron), Events(8, {kAileron, 0}));
    EXPECT_TRUE(EventsSince(from, kRudder).empty());

    // "No failure" stops them.
    Set(kInstructorGroupFlightSurfaces, kSurfaceAileron2, 0);
    from = sim_->frame();
    Frames(4);
    EXPECT_TRUE(EventsSince(from, kAileron).empty());
}

// The engine oil pressure cautions read the pressure the oil dials show:
// dark on both engines in a climb at every power, and while the oil dials'
// bus is off; an oil leak on engine 1 lights "#1 ENG OIL PRESS" once its
// displayed pressure falls, with the engine still running.
TEST_F(InstructorFailures, OilLeakLightsItsEnginesOilPressureCautionWhileItRuns) {
    ElectricsSwitchesOn();
    simhost::AircraftModel& model = sim_->model();
    model.PlaceAirborne(3000.0, 160.0);
    Frames(150);
    ASSERT_GT(BusVolts.get(kRightEssentialBus), 20);
    const char* const kOil1 = "#1 ENG OIL PRESS";
    const char* const kOil2 = "#2 ENG OIL PRESS";
    // A climb at full power, then at cruise and at flight idle, and back.
    model.SetElevator(0.3);
    const double powers[] = {1.0, 0.65, 0.42, 1.0};
    for (int p = 0; p < 4; ++p) {
        const double altitude = model.state().altitude_ft;
        model.SetThrottleLever(-1, powers[p]);
        for (int s = 0; s < 10; ++s) {
            Frames(30);
            ASSERT_FALSE(CautionLit(kOil1)) << "power " << powers[p] << ", " << s << " s";
            ASSERT_FALSE(CautionLit(kOil2)) << "power " << powers[p] << ", " << s << " s";
        }
        if (p == 0) {
            ASSERT_GT(model.state().altitude_ft, altitude + 100.0);  // a climb
        }
    }
    // The oil dials' bus off: the Oil 1 needles rest, the caution stays dark.
    Set(kInstructorGroupElectrics, kElecLeftEssentialBus, kElementFailed);
    Frames(30);
    ASSERT_EQ(BusVolts.get(kLeftEssentialBus), 0);
    EXPECT_NEAR(NeedleAngle("Oil1"), 160.0, 1e-6);
    EXPECT_FALSE(CautionLit(kOil1));
    Set(kInstructorGroupElectrics, kElecLeftEssentialBus, 0);
    Frames(30);
    ASSERT_GT(BusVolts.get(kLeftEssentialBus), 20);

    // Engine 1's oil leak, as the Powerplants page sends it.
    Set(kInstructorGroupPowerplants, kPpEngine1, kPowerplantFailOilLeak);
    int lit_after = -1;
    for (int s = 0; s < 60 && lit_after < 0; ++s) {
        Frames(30);
        if (CautionLit(kOil1)) lit_after = s;
    }
    ASSERT_GE(lit_after, 0) << "no oil pressure caution after the leak";
    EXPECT_GT(lit_after, 20);  // the oil runs out first
    EXPECT_TRUE(model.state().engines[0].combustion);
    EXPECT_GT(model.state().engines[0].nh, 60.0);
    EXPECT_FALSE(CautionLit(kOil2));
}

// The take-off horn is the take-off configuration warning: a parked
// aircraft whose left avionics bus the instructor fails stays silent, for
// seconds on end; power above 60 % torque on the ground with the parking
// brake set sounds it, looping.
TEST_F(InstructorFailures, AnAvionicsBusFailureSoundsNoTakeoffHornPowerWithTheBrakeSetDoes) {
    BatteryMasterSwitch.set(255);
    MainBatterySwitch.set(255);
    AuxBatterySwitch.set(255);
    ExternalDcSwitch.set(255);
    Frames(60);
    ASSERT_GT(BusVolts.get(kLeftMainBus), 20);
    ASSERT_GT(LeftAvionicsBus.get(), 106);
    ASSERT_TRUE(CautionLit("PARKING BRAKE"));
    ASSERT_FALSE(HornSounding());

    const uint64_t failed_at = sim_->frame();
    Set(kInstructorGroupElectrics, kElecLeftAvionics115AcBus, kElementFailed);
    for (int s = 0; s < 5; ++s) {
        Frames(30);
        ASSERT_EQ(LeftAvionicsBus.get(), 0) << s << " s";
        EXPECT_FALSE(HornSounding()) << s << " s";
    }
    EXPECT_FALSE(HornStartedSince(failed_at));

    // Engine 1 at high power against the parking brake.
    const uint64_t power_at = sim_->frame();
    sim_->SetVariable(626, 88.0);     // Nh
    sim_->SetVariable(627, 80.0);     // NL
    sim_->SetVariable(700, 1000.0);   // propeller rpm
    sim_->SetVariable(131, 1.0);      // combustion
    sim_->SetVariable(199, 16383.0);  // condition lever
    Powerplants_engine_ign1 = 1;
    Frames(600);
    ASSERT_GT(std::stod(Readout("Torque1")), 60.0);
    EXPECT_TRUE(HornStartedSince(power_at));
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(HornSounding()) << s << " s";
        Frames(30);
    }
}

}  // namespace
}  // namespace zu::e2e

namespace zu::e2e {
namespace {

// The Avionics page: value 0 is the head-up guidance's approach status
// (AIII available and no approach warning); state 0 fails it.
class InstructorAvionics : public LinkFlight {
  protected:
    void SetUp() override {
        StartFlight();
        ASSERT_EQ(NetServerHosting.load(), 1);
        ASSERT_EQ(client_.Connect(Port()), platform::kSessionOk);
    }
    void TearDown() override {
        client_.Close();
        HgsAiiiAvailable = HgsApproachWarning = 0;
        LinkFlight::TearDown();
    }
    LinkClient client_;
};

TEST_F(InstructorAvionics, ApproachStatusAndItsFailure) {
    // Unpowered, the head-up guidance keeps its status bytes as they are.
    HgsAiiiAvailable = 1;
    HgsApproachWarning = 0;
    InstructorMessage r =
        Exchange(client_, LinkRequest(kInstructorDataRequest, kInstructorGroupAvionics));
    EXPECT_EQ(+r.items[kAvionicsHgsApproachStatus].value, 1.0f);
    EXPECT_EQ(+r.items[kAvionicsHgsApproachStatus].state, 0.0f);
    HgsApproachWarning = 1;
    r = Exchange(client_, LinkRequest(kInstructorDataRequest, kInstructorGroupAvionics));
    EXPECT_EQ(+r.items[kAvionicsHgsApproachStatus].value, 0.0f);

    r = Exchange(client_, LinkRequest(kInstructorSetValue, kInstructorGroupAvionics,
                                      kAvionicsHgsApproachStatus, 255));
    ASSERT_EQ(+r.kind, kInstructorAcknowledge);
    EXPECT_EQ(AvionicsInstructorStates[kAvionicsHgsApproachStatus], 255);
    r = Exchange(client_, LinkRequest(kInstructorDataRequest, kInstructorGroupAvionics));
    EXPECT_EQ(+r.items[kAvionicsHgsApproachStatus].state, 255.0f);
}

}  // namespace
}  // namespace zu::e2e
