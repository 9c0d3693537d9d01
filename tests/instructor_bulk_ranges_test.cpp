// Bulk targets from a peer on the instructor link, in flight: a target
// outside the range of what its row sets changes nothing, so absurd values
// never reach the simulator and the aircraft flies on at its speed; the rows
// that hold their value within what they set, or fire on one exact value,
// keep doing so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/air_data.h"
#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/flight_persistence.h"
#include "core/host_panel_services.h"
#include "core/systems_tick.h"
#include "instructor_link_support.h"
#include "instruments/engine_instruments.h"
#include "instruments/inclinometer.h"
#include "saved_keys_support.h"
#include "zu/simhost/aircraft_model.h"

namespace zu::e2e {
namespace {

// (identifier, target) pairs of one BulkSet.
using BulkItems = std::vector<std::pair<int, float>>;

constexpr int kFps = 30;

class InstructorBulkRanges : public LinkFlight {
  protected:
    void SetUp() override {
        StartFlight();
        ASSERT_EQ(NetServerHosting.load(), 1);
        ASSERT_EQ(client_.Connect(Port()), platform::kSessionOk);
        sim_->fsuipc().SetWriteLogger([this](const simhost::FsuipcWriteRecord& w) {
            if (w.offset == 0x2EC0 || w.offset == 0x0574) writes_.push_back(w);
        });
    }
    void TearDown() override {
        client_.Close();
        if (sim_) sim_->fsuipc().SetWriteLogger(nullptr);
        LinkFlight::TearDown();
        sim_.reset();
        // No burst, preset or instructor value is left for later tests.
        RestoreLoadedModuleState();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    double Speed() const { return sim_->model().IndicatedAirspeedKt(); }

    // Flying at 5000 ft on the pilot's cruise power, settled at the speed
    // that power gives.
    void Cruise() {
        RunCommand(*sim_, "airborne 5000 190");
        Frames(120 * kFps);
    }

    // Sends the targets as one BulkSet `times` over, each acknowledged (a
    // module applies targets from the sixth update of its life on).
    void SendBulk(const BulkItems& items, int times = 10) {
        InstructorMessage m = LinkRequest(kInstructorBulkSet, kInstructorGroupBulk);
        m.value_count = static_cast<uint16_t>(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            m.items[i] = {static_cast<float>(items[i].first), items[i].second};
        }
        for (int i = 0; i < times; ++i) {
            ASSERT_EQ(+Exchange(client_, m).kind, 4);  // acknowledged
        }
    }

    // Frames until the burst has run out (750 passes, two a frame).
    void EndBurst() {
        for (int i = 0; i < 1000 && RemoteDisplayCountdown.load() > 0; ++i) sim_->RunFrame();
        ASSERT_EQ(RemoteDisplayCountdown.load(), 0);
    }

    // Flies 40 s after the burst; the aircraft keeps within 15 kt of
    // `speed` all along.
    void FliesOnAt(double speed) {
        for (int s = 10; s <= 40; s += 10) {
            Frames(10 * kFps);
            EXPECT_NEAR(Speed(), speed, 15.0) << s << " s after the burst";
        }
    }

    // The angle of a gauge's shown needle (lit or unlit copy).
    double NeedleAngle(const std::string& gauge) {
        for (const simhost::ElementState& e : sim_->FindGauge(gauge)->elements) {
            if (e.type == gauge::ElementType::Needle && !e.hidden) return e.value;
        }
        ADD_FAILURE() << "no needle shown on " << gauge;
        return 0.0;
    }

    // The values the module wrote at `offset` (0x2EC0 or 0x0574), in
    // write order.
    template <typename T>
    std::vector<T> Written(uint32_t offset) const {
        std::vector<T> out;
        for (const auto& w : writes_) {
            if (w.offset != offset || w.hex.size() != 2 * sizeof(T)) continue;
            uint8_t bytes[sizeof(T)];
            for (size_t i = 0; i < sizeof(T); ++i) {
                bytes[i] = static_cast<uint8_t>(std::stoi(w.hex.substr(2 * i, 2), nullptr, 16));
            }
            T v;
            std::memcpy(&v, bytes, sizeof v);
            out.push_back(v);
        }
        return out;
    }

    LinkClient client_;
    std::vector<simhost::FsuipcWriteRecord> writes_;  // 0x2EC0 and 0x0574
};

// An airspeed of a million knots, sent ten times, is no speed: the
// engines keep the pilot's power and the aircraft its speed.
TEST_F(InstructorBulkRanges, AnAbsurdAirspeedIsIgnored) {
    Cruise();
    const double speed = Speed();
    ASSERT_NO_FATAL_FAILURE(SendBulk({{58, 1e6f}}));
    ASSERT_NO_FATAL_FAILURE(EndBurst());
    FliesOnAt(speed);
}

// An altitude of 3.4e38 ft is not sent to the simulator: the repositioning
// writes the altitude the aircraft flies at.
TEST_F(InstructorBulkRanges, AnAbsurdAltitudeIsIgnored) {
    Cruise();
    const double speed = Speed();
    const double metres = sim_->model().state().altitude_ft * 0.3048;
    ASSERT_NO_FATAL_FAILURE(SendBulk({{28, 3.4e38f}}));
    ASSERT_NO_FATAL_FAILURE(EndBurst());
    const std::vector<int32_t> written = Written<int32_t>(0x0574);  // whole metres
    ASSERT_FALSE(written.empty());
    EXPECT_NEAR(*std::min_element(written.begin(), written.end()), metres, 30.0);
    EXPECT_NEAR(*std::max_element(written.begin(), written.end()), metres, 30.0);
    FliesOnAt(speed);
}

// A decision height of -39,443,456 ft lies below any ground: the decision
// height knob stays at the pilot's 200 ft (DH - 210 degrees). Heights of
// 1000 ft and more, however high, still read 0, as they always have.
TEST_F(InstructorBulkRanges, ANegativeDecisionHeightIsIgnored) {
    Cruise();
    const double speed = Speed();
    ASSERT_DOUBLE_EQ(sim_->FindGauge("DisplayControl_Panel1")->elements.at(1).value, -10.0);
    ASSERT_NO_FATAL_FAILURE(SendBulk({{48, -39443456.0f}}));
    ASSERT_NO_FATAL_FAILURE(EndBurst());
    Frames(kFps);
    EXPECT_DOUBLE_EQ(sim_->FindGauge("DisplayControl_Panel1")->elements.at(1).value, -10.0);
    FliesOnAt(speed);

    ASSERT_NO_FATAL_FAILURE(SendBulk({{48, 3.4e38f}}, 1));
    Frames(kFps);
    EXPECT_DOUBLE_EQ(sim_->FindGauge("DisplayControl_Panel1")->elements.at(1).value, -210.0);
}

// What a hostile peer's burst leaves: the speed, altitude and decision
// height rows above, then the engine rows 61..80 at +-3.4e38 and +-1e30.
// Nothing that is not a number reaches the simulator, no altitude beyond
// the 32-bit word, the torque and Nh needles read numbers, and the
// aircraft flies on at its speed.
TEST_F(InstructorBulkRanges, AHostileBurstLeavesTheAircraftFlying) {
    Cruise();
    const double speed = Speed();
    ASSERT_NO_FATAL_FAILURE(SendBulk({{58, 1e6f}, {28, 3.4e38f}, {48, -39443456.0f}}));
    const float extremes[] = {3.4e38f, -3.4e38f, 1e30f, -1e30f};
    for (int k = 0; k < 8; ++k) {
        BulkItems engine_rows;
        for (int id = 61; id <= 80; ++id) engine_rows.push_back({id, extremes[(id + k) % 4]});
        ASSERT_NO_FATAL_FAILURE(SendBulk(engine_rows, 1));
    }
    ASSERT_NO_FATAL_FAILURE(EndBurst());
    for (int s = 1; s <= 40; ++s) {
        Frames(kFps);
        for (const char* gauge : {"Torque1", "Torque2", "Nh1", "Nh2"}) {
            ASSERT_TRUE(std::isfinite(NeedleAngle(gauge))) << gauge << " " << s << " s after";
        }
    }
    EXPECT_NEAR(Speed(), speed, 15.0);

    const std::vector<double> trims = Written<double>(0x2EC0);
    ASSERT_FALSE(trims.empty());
    for (const double v : trims) ASSERT_TRUE(std::isfinite(v));
    const std::vector<int32_t> written = Written<int32_t>(0x0574);
    ASSERT_FALSE(written.empty());
    for (const int32_t m : written) EXPECT_NE(m, 0x7FFFFFFF);
}

// The rows whose value means something at any size keep it: the ball
// (row 2) and the master lights (rows 67, 68) hold theirs within what they
// show, row 60 shows the markers above 100000 and keeps ITT 1, and rows 29
// and 114 fire on their own values.
TEST_F(InstructorBulkRanges, RowsThatTakeEveryNumberKeepTheirMeaning) {
    Frames(kFps);
    ASSERT_NO_FATAL_FAILURE(SendBulk({{2, 3.4e38f},
                                      {67, 3.4e38f},
                                      {68, -1e30f},
                                      {60, 700.0f},
                                      {29, 100368.0f},
                                      {114, 100217.0f}}));
    Frames(1);
    EXPECT_DOUBLE_EQ(InclinometerShown, -126.0);
    EXPECT_EQ(MasterWarningFlag.get(), 255);
    EXPECT_EQ(MasterCautionFlag.get(), 0);
    EXPECT_NEAR(IttDisplay[0], 700.0, 1.0);
    EXPECT_EQ(MarkerBeacons, 0);
    EXPECT_EQ(Altimeter1FlagVisible, 255);
    EXPECT_EQ(OnGround, 255);

    ASSERT_NO_FATAL_FAILURE(SendBulk({{2, -3.4e38f},
                                      {67, -3.4e38f},
                                      {68, 3.4e38f},
                                      {60, 150000.0f},
                                      {29, 100368.5f},
                                      {114, 100216.0f}},
                                     4));
    Frames(1);
    EXPECT_DOUBLE_EQ(InclinometerShown, 126.0);
    EXPECT_EQ(MasterWarningFlag.get(), 0);
    EXPECT_EQ(MasterCautionFlag.get(), 255);
    EXPECT_NEAR(IttDisplay[0], 700.0, 1.0);
    EXPECT_EQ(MarkerBeacons, 3);
    EXPECT_EQ(Altimeter1FlagVisible, 0);
    EXPECT_EQ(OnGround, 0);
}

// Row 10 engages FGC 1's lateral mode 8; a flight saved with it loads with
// it.
TEST_F(InstructorBulkRanges, LateralModeEightIsKeptAcrossASavedFlight) {
    Frames(kFps);
    ASSERT_NO_FATAL_FAILURE(SendBulk({{10, 200000.0f}}));
    ASSERT_EQ(FGC_comp_AP1_lateral_mode, 8);
    ASSERT_NO_FATAL_FAILURE(EndBurst());
    std::string error;
    ASSERT_TRUE(sim_->SaveFlight("mode8", &error)) << error;
    Frames(2 * kFps);
    const std::filesystem::path flight =
        aircraft_.parent_path() / "Documents" / simhost::kSavedFlightsFolder / "mode8.FLT";
    ASSERT_EQ(SavedValue<int32_t>(ModuleKeys(flight), "FGC_comp_AP1_lateral_mode"), 8);

    client_.Close();
    sim_->Stop();
    RestoreLoadedModuleState();
    simhost::SimulatorConfig cfg;
    cfg.aircraft_dir = aircraft_;
    cfg.audio_silent = true;
    cfg.flight_file = flight;
    sim_ = std::make_unique<simhost::Simulator>(cfg);
    ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
    for (int i = 0; i < 60 * kFps && FlightLoadCounter <= 240; ++i) sim_->RunFrame();
    ASSERT_GT(FlightLoadCounter, 240);
    EXPECT_EQ(FGC_comp_AP1_lateral_mode, 8);
    Frames(10 * kFps);
    EXPECT_EQ(FGC_comp_AP1_lateral_mode, 8);
}

}  // namespace
}  // namespace zu::e2e
