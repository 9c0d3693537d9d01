// Hostile peers on the instructor link: BulkSets with extreme and
// non-finite values on every row, from several peers, for ten simulated
// minutes of flight, then the reset an instructor panel sends (SetValue 0
// for every state). The module runs in this process, so every value it
// hands the simulator is seen: each FSUIPC write, each named variable, each
// store into the simulator's engine memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/systems_tick.h"
#include "instructor_link_support.h"
#include "zu/simhost/saved_flights.h"

namespace zu::e2e {
namespace {

// What a hostile peer puts in a row: the ends of the 32-bit float range, an
// overflow to infinity (1e39 as a float), NaN, -0, huge negatives, and a few
// values the rows treat specially.
const float kHostileValues[] = {3.4e38f,
                                -3.4e38f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                -0.0f,
                                -39443456.0f,
                                -2.1e9f,
                                -1e15f,
                                1e6f,
                                100217.0f,
                                100368.0f};
constexpr int kRows = 122;
constexpr int kPeers = 3;
constexpr uint64_t kChaosFrames = 10 * 60 * 30;  // ten minutes at 30 frames a second
constexpr int kFramesBetweenBulkSets = 8;

class InstructorLinkChaos : public LinkFlight {
  protected:
    void SetUp() override {
        StartFlight();
        ASSERT_EQ(NetServerHosting.load(), 1);
        for (LinkClient& p : peers_) ASSERT_EQ(p.Connect(Port()), platform::kSessionOk);
        writes_.emplace(*sim_);
    }
    void TearDown() override {
        for (LinkClient& p : peers_) p.Close();
        writes_.reset();
        LinkFlight::TearDown();
        sim_.reset();
        // No burst, preset or instructor value is left for later tests.
        RestoreLoadedModuleState();
    }

    // One frame, and what the simulator holds from the module after it:
    // its engines' blade angles and the named variables.
    void Frame() {
        sim_->RunFrame();
        for (int e = 0; e < 2; ++e) {
            const double angle = sim_->model().HeapBladeAngle(e);
            if (!std::isfinite(angle)) Bad("engine memory blade angle", e + 1, angle);
        }
        for (int32_t id = 0; id < static_cast<int32_t>(named_.size()); ++id) {
            const double v = sim_->GetNamedVariable(id);
            if (!std::isfinite(v)) Bad("named variable", id, v);
        }
    }
    void Bad(const char* what, int which, double v) {
        if (bad_++ > 0) return;
        char text[96];
        std::snprintf(text, sizeof text, "%s %d = %g at frame %llu", what, which, v,
                      static_cast<unsigned long long>(sim_->frame()));
        first_bad_ = text;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Sends one message; the module acknowledges it.
    void Send(LinkClient& peer, const InstructorMessage& m) {
        ASSERT_EQ(+Exchange(peer, m).kind, 4);  // acknowledged
    }

    // Every row once, in an order of the peer's own, each with a hostile
    // value: a slot of the bulk arrays carries another row each time.
    InstructorMessage HostileBulkSet(std::mt19937& rng) {
        InstructorMessage m = LinkRequest(kInstructorBulkSet, kInstructorGroupBulk);
        int rows[kRows];
        for (int i = 0; i < kRows; ++i) rows[i] = i + 1;
        for (int i = kRows - 1; i > 0; --i) std::swap(rows[i], rows[rng() % (i + 1)]);
        m.value_count = kRows;
        for (int i = 0; i < kRows; ++i) {
            m.items[i] = {static_cast<float>(rows[i]),
                          kHostileValues[rng() % std::size(kHostileValues)]};
        }
        return m;
    }

    // SetValue 0 for every state of every group.
    void Reset(LinkClient& peer) {
        const struct {
            uint16_t group;
            int states;
        } tables[] = {{kInstructorGroupHydraulics, 22},
                      {kInstructorGroupFlightSurfaces, 13},
                      {kInstructorGroupPowerplants, 23},
                      {kInstructorGroupElectrics, 26},
                      {kInstructorGroupAvionics, 1}};
        for (const auto& t : tables) {
            for (int i = 0; i < t.states; ++i) {
                Send(peer, LinkRequest(kInstructorSetValue, t.group, static_cast<float>(i), 0.0f));
            }
        }
    }

    // The torque an engine's readout shows, percent (it prints tenths).
    double TorqueShown(int e) {
        const std::string& text =
            sim_->FindGauge(e == 0 ? "Torque1" : "Torque2")->elements.at(2).text;
        return std::stod(text) / 10.0;
    }

    LinkClient peers_[kPeers];
    std::optional<NonFiniteWrites> writes_;
    std::vector<simhost::NamedVariable> named_;
    uint64_t bad_ = 0;
    std::string first_bad_;
};

TEST_F(InstructorLinkChaos, HostileBulkSetsNeverReachTheSimulatorAndTheEnginesAnswerAfterTheReset) {
    sim_->model().PlaceAirborne(8000.0, 200.0);
    Frames(90);
    named_ = sim_->NamedVariables();
    ASSERT_GT(named_.size(), 60u);

    std::mt19937 rng[kPeers] = {std::mt19937(1), std::mt19937(2), std::mt19937(3)};
    const uint64_t end = sim_->frame() + kChaosFrames;
    for (int sent = 0; sim_->frame() < end; ++sent) {
        const int p = sent % kPeers;
        ASSERT_NO_FATAL_FAILURE(Send(peers_[p], HostileBulkSet(rng[p])));
        Frames(kFramesBetweenBulkSets);
    }
    for (LinkClient& p : peers_) ASSERT_NO_FATAL_FAILURE(Reset(p));
    // The last burst runs out (750 frames from the last BulkSet at most),
    // and the module flies on the simulator's values again.
    for (int i = 0; i < 800 && RemoteDisplayCountdown.load() > 0; ++i) Frame();
    ASSERT_EQ(RemoteDisplayCountdown.load(), 0);
    Frames(10 * 30);
    EXPECT_EQ(writes_->count(), 0u) << "first: " << writes_->first();
    EXPECT_EQ(bad_, 0u) << "first: " << first_bad_;

    // Every needle, sprite and slider the module's gauges publish.
    for (const simhost::GaugeInstance& g : sim_->gauges()) {
        for (size_t i = 0; i < g.elements.size(); ++i) {
            const simhost::ElementState& s = g.elements[i];
            EXPECT_TRUE(std::isfinite(s.value) && std::isfinite(s.x) && std::isfinite(s.y))
                << g.name << " element " << i << ": " << s.value << " " << s.x << " " << s.y;
        }
    }

    // The aircraft the bursts left is within its envelope: a flight saved
    // now reads back (altitude, speed, heading and position in range), and
    // the torque readouts stand on their dials' 0..110 %.
    std::string error;
    ASSERT_TRUE(sim_->SaveFlight("AfterTheBursts", &error)) << error;
    Frames(60);
    simhost::SavedFlight saved;
    EXPECT_TRUE(simhost::ReadSavedFlight(
        sim_->documents_dir() / simhost::kSavedFlightsFolder / "AfterTheBursts.FLT", &saved,
        &error))
        << error;
    for (int e = 0; e < 2; ++e) {
        EXPECT_GE(TorqueShown(e), 0.0) << "engine " << e + 1;
        EXPECT_LE(TorqueShown(e), 110.0) << "engine " << e + 1;
    }

    // The engines answer the levers. The simulator's aircraft went where
    // the bursts' positions put it; it is put back in level flight (the
    // stand-in's own verb), and the module's engines must follow the power
    // levers from there: back to flight idle the torque falls to nothing,
    // fully forward it rises past 100 %, on both engines.
    RunCommand(*sim_, "airborne 8000 200");
    sim_->model().SetThrottleLever(-1, 0.45);
    Frames(20 * 30);
    const double idle[2] = {TorqueShown(0), TorqueShown(1)};
    sim_->model().SetThrottleLever(-1, 1.0);
    Frames(20 * 30);
    for (int e = 0; e < 2; ++e) {
        EXPECT_LT(idle[e], 5.0) << "engine " << e + 1;
        EXPECT_GT(TorqueShown(e), 100.0) << "engine " << e + 1;
    }
    EXPECT_EQ(writes_->count(), 0u) << "first: " << writes_->first();
    EXPECT_EQ(bad_, 0u) << "first: " << first_bad_;
}

}  // namespace
}  // namespace zu::e2e
