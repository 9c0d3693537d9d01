/*
 * Tests of the cabin sound scheme, driven through the CabinSoundTest fixture. Each test calls
 * Start() to load the sound set, writes the simulator globals the scheme reads, and advances it
 * with Tick(n). It then reads per-sound state with Playing, Volume, Frequency and Pan, or drains
 * the recorded file plays and audio events with TakePlays and TakeEvents. Because those two calls
 * empty their record, a test often calls one just to discard older output before the step it
 * checks. Some tests put globals back to rest values at the end.
 */
#include "cabin_link/sound_scheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "cabin_test_support.h"

namespace zu {
namespace {

using cabin_test::CabinSoundTest;

using SoundScheme = CabinSoundTest;

// Start() must come first: the buffers, volumes and effects checked below exist only once the set
// is loaded.
TEST_F(SoundScheme, LoadsTheSetAtItsInitialLevels) {
    Start();
    for (int i = 0; i < kSoundAnnouncement; ++i) {
        // The engine-2 split sound only with SOUND_SPLIT_PLS.
        EXPECT_EQ(SoundSet[i].buffer != nullptr, i != kSoundPropGroundSplit2) << i;
    }
    // The raw level passes through the volume scaling, so -3000 becomes -3008 here; the other rows
    // state the same rule through SoundScaleVolume.
    EXPECT_EQ(Volume(kSoundClickTiny), -3008);  // -3000 at SOUND_VOLUME 255
    EXPECT_EQ(Volume(kSoundApDisconnect), SoundScaleVolume(-1000));
    EXPECT_EQ(Volume(kSoundStickPusherInit), SoundScaleVolume(-2500));
    EXPECT_EQ(Volume(kSoundGearUp2), SoundScaleVolume(3500));
    // Nothing plays at rest, parked with the doors shut and no power.
    Tick(3);
    EXPECT_TRUE(TakePlays().empty());
}

TEST_F(SoundScheme, WindFollowsTheAirspeed) {
    Start();
    // Wind needs a nonzero indicated airspeed; 200 and then 95 give two points on its frequency
    // curve, and zero stops it.
    IndicatedAirspeed = 200.0f;
    Tick();
    ASSERT_TRUE(Playing(kSoundWind));
    EXPECT_EQ(Frequency(kSoundWind), 23000u);
    EXPECT_EQ(Volume(kSoundWind), -538);
    IndicatedAirspeed = 95.0f;
    Tick();
    EXPECT_EQ(Frequency(kSoundWind), 21525u);
    IndicatedAirspeed = 0.0f;
    Tick();
    EXPECT_FALSE(Playing(kSoundWind));
}

TEST_F(SoundScheme, CabinAmbienceFollowsTheDoorsAndPauseStopsEveryLoop) {
    Start();
    DoorOpenLevel = 100;
    IndicatedAirspeed = 150.0f;
    Tick();
    ASSERT_TRUE(Playing(kSoundCabinAmbience));
    // The doors-open ambience is scaled well below the wind at this airspeed.
    EXPECT_EQ(Volume(kSoundCabinAmbience), -3208);
    EXPECT_TRUE(Playing(kSoundWind));
    EXPECT_TRUE(Playing(kSoundGearWind));

    // A nonzero host pause stops every looping sound in the same tick, not just the ambience.
    HostPauseIndicator = 1;
    Tick();
    EXPECT_FALSE(Playing(kSoundCabinAmbience));
    EXPECT_FALSE(Playing(kSoundWind));
    EXPECT_FALSE(Playing(kSoundGearWind));
    HostPauseIndicator = 0;

    DoorOpenLevel = 0;
    Tick();
    EXPECT_FALSE(Playing(kSoundCabinAmbience));
    // With EPIC set, reopening the doors no longer restarts the ambience.
    EPIC = 1;
    DoorOpenLevel = 100;
    Tick();
    EXPECT_FALSE(Playing(kSoundCabinAmbience));
}

TEST_F(SoundScheme, GearWindStopsWithTheGearUp) {
    Start();
    IndicatedAirspeed = 150.0f;
    // The gear wind needs all three legs at 3, a sum of 9. Lowering one leg to 2 gives a sum of 8
    // and stops it.
    GearLegPosition[0] = GearLegPosition[1] = GearLegPosition[2] = 3;  // sum 9
    Tick();
    EXPECT_TRUE(Playing(kSoundGearWind));
    GearLegPosition[2] = 2;  // sum 8
    Tick();
    EXPECT_FALSE(Playing(kSoundGearWind));
}

TEST_F(SoundScheme, GpwsRowsPlayInOrderWithGapSameSoundWaitAndRepeat) {
    Start();
    VoiceAlertIndex = 2;  // sink rate, sink rate, pull up
    std::vector<std::pair<int, std::string>> plays;
    // Collects each played file with the tick that started it, so timing across gaps and repeats
    // is checked in one comparison.
    for (int t = 1; t <= 150; ++t) {
        Tick();
        for (const std::string& p : TakePlays()) plays.emplace_back(t, p);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "GPWS_sinkrate.wav"},
        // The same object again: it waits for the first to end (after two
        // ticks), then the 14-tick gap.
        {17, "GPWS_sinkrate.wav"},
        // Another object: the gap counts while the previous one plays.
        {32, "GPWS_pullup.wav"},
        // After the row, 100 ticks, then the gap again.
        {147, "GPWS_sinkrate.wav"}};
    EXPECT_EQ(plays, expected);
}

TEST_F(SoundScheme, GpwsIndexChangesAndTheTestAcknowledge) {
    Start();
    VoiceAlertIndex = 11;
    Tick();
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"GPWS_glideslope.wav"});
    // 13 after 11 keeps the glideslope row.
    VoiceAlertIndex = 13;
    // 130 ticks covers the pause after the row, so the glideslope callout is heard once more under
    // index 13.
    Tick(130);
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"GPWS_glideslope.wav"});
    // 0 silences it.
    VoiceAlertIndex = 0;
    Tick(200);
    EXPECT_TRUE(TakePlays().empty());

    // The test row; its acknowledge is raised once it has been said.
    GpwsTestAcknowledge = 1;
    // Index 20 clears the acknowledge at once. After the three callouts, 40 ticks later, it is set
    // to 1 again.
    VoiceAlertIndex = 20;
    Tick();
    EXPECT_EQ(GpwsTestAcknowledge, 0);
    Tick(40);
    EXPECT_EQ(TakePlays(), (std::vector<std::string>{"GPWS_glideslope.wav", "GPWS_pullup.wav",
                                                     "GPWS_pullup.wav"}));
    EXPECT_EQ(GpwsTestAcknowledge, 1);
}

TEST_F(SoundScheme, TrafficVoiceAtMostOncePer200Ticks) {
    Start();
    TcasState.traffic_request = 1;
    Tick();
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"TCAS_traffic.wav"});
    EXPECT_EQ(TcasState.traffic_request, 0);
    TcasState.traffic_request = 1;
    Tick(150);
    EXPECT_TRUE(TakePlays().empty());
    EXPECT_EQ(TcasState.traffic_request, 1);  // waits for the countdown
    // The first play was at tick 1. 150 more ticks falls short of the 200-tick countdown, and 52
    // more passes it, so the waiting request then plays.
    Tick(52);
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"TCAS_traffic.wav"});
}

TEST_F(SoundScheme, ChimesBellsAndTones) {
    Start();
    // Radio exchange: cleared either way, heard only with power.
    RadioChangedFlag = 1;
    Tick();
    EXPECT_EQ(RadioChangedFlag, 0);
    EXPECT_TRUE(TakePlays().empty());
    Power(kPoweredLeftEssential);
    RadioChangedFlag = 1;
    Tick();
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"com_xchg.wav"});

    // Cabin sign.
    Power(kPoweredRightMainDc);
    // Three ticks let the sign follow the gear-down state and give exactly one chime. Toggling bit
    // 0 of CabinSignWord then gives another.
    Tick(3);  // the sign follows the gear (down): one chime
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"sitbelts.wav"});
    CabinSignWord ^= 1;
    Tick();
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"sitbelts.wav"});

    // Fire bell until acknowledged.
    EngineFireWarning[1] = 1;
    Tick();
    EXPECT_TRUE(Playing(kSoundFireBell));
    FireWarningAck = 1;
    Tick();
    EXPECT_FALSE(Playing(kSoundFireBell));
    EngineFireWarning[1] = 0;
    FireWarningAck = 0;

    // Warning tones need the left main DC bus.
    StallSystemFail[0] = 1;
    GearFlags[kGearFlagWarning] = 1;
    // Without left main DC the altitude alert flag is not consumed. Once the bus is powered, the
    // flag is cleared as the tone starts.
    AltitudeAlertFlag = 1;
    Tick();
    EXPECT_FALSE(Playing(kSoundStall));
    EXPECT_EQ(AltitudeAlertFlag, 1);
    Power(kPoweredLeftMainDc);
    Tick();
    EXPECT_TRUE(Playing(kSoundStall));
    EXPECT_TRUE(Playing(kSoundTriangle2000));
    // The triangle tone is set 5000 below its base level of 3600 before scaling.
    EXPECT_EQ(Volume(kSoundTriangle2000), SoundScaleVolume(3600 - 5000));
    EXPECT_EQ(AltitudeAlertFlag, 0);
    StallSystemFail[0] = 0;
    GearFlags[kGearFlagWarning] = 0;
    // The horn is the take-off configuration warning; an FGC without supply
    // (its air-data flag) is no take-off warning.
    AirDataFlags[2] = AirDataFlags[3] = 1;
    // What the horn's file did since the last look.
    const auto horn = [] {
        std::vector<platform::AudioEventKind> kinds;
        for (const Event& e : TakeEvents()) {
            if (e.file == "towarning.wav") kinds.push_back(e.kind);
        }
        return kinds;
    };
    horn();
    Tick();
    EXPECT_FALSE(Playing(kSoundStall));
    EXPECT_FALSE(Playing(kSoundTriangle2000));
    // With only the air-data flags set and the stall and gear warnings cleared, the horn file gets
    // no events at all.
    EXPECT_EQ(horn(), std::vector<platform::AudioEventKind>{});
    GearFlags[kGearFlagTakeoffWarning] = 1;
    Tick();
    EXPECT_TRUE(Playing(kSoundTakeoffWarning));
    EXPECT_EQ(Volume(kSoundTakeoffWarning), -518);  // -500 at SOUND_VOLUME 255
    GearFlags[kGearFlagTakeoffWarning] = 0;
    horn();
    Tick();
    // Clearing the take-off warning flag must yield a Stop event on the horn file within one tick.
    const std::vector<platform::AudioEventKind> stopped = horn();
    EXPECT_NE(std::find(stopped.begin(), stopped.end(), platform::AudioEventKind::Stop),
              stopped.end());
    AirDataFlags[2] = AirDataFlags[3] = 0;
}

TEST_F(SoundScheme, ElectricsTestBeatsTwoOnTwoOff) {
    Start();
    Power(kPoweredLeftEssential);
    AnnunciatorTestSwitch.set(1);
    std::vector<bool> on;
    for (int t = 0; t < 8; ++t) {
        Tick();
        on.push_back(Playing(kSoundElectricsInit));
    }
    // The test switch beats the electrics sound two ticks on, two ticks off. Switching it off
    // silences it within two ticks.
    EXPECT_EQ(on, (std::vector<bool>{true, true, false, false, true, true, false, false}));
    AnnunciatorTestSwitch.set(0);
    Tick();
    Tick();
    EXPECT_FALSE(Playing(kSoundElectricsInit));
}

TEST_F(SoundScheme, WiperSweepsAndPans) {
    Start();
    Power(kPoweredLeftSecondary);
    WiperSelector = 3;
    Tick();
    EXPECT_EQ(WiperState.position, 185);
    ASSERT_TRUE(Playing(kSoundWipers));
    // Pan is (position - 270) × 45, so 185 gives -3825: left of centre below 270.
    EXPECT_EQ(Pan(kSoundWipers), (185 - 270) * 45);
    Tick(8);
    // Eight steps of 15 from 185 would reach 305, so the position stops at 290 and the direction
    // turns to -1. Nine ticks back it stops at 170 and turns to +1.
    EXPECT_EQ(WiperState.position, 290);  // 185 + 8 x 15 passes 290
    EXPECT_EQ(WiperState.direction, -1);
    Tick(9);
    EXPECT_EQ(WiperState.position, 170);
    EXPECT_EQ(WiperState.direction, 1);

    // Single sweep: out to 290, back, parked at 170.
    WiperSelector = 1;
    Tick();
    EXPECT_FALSE(Playing(kSoundWipers));
    // Starts a sweep from the park position heading inward, with the selector off. The wiper must
    // still go out to 290, return and stay parked at 170.
    WiperState = {170, -1};
    WiperSelector = 0;
    int highest = 0;
    for (int t = 0; t < 60; ++t) {
        Tick();
        highest = std::max(highest, WiperState.position);
    }
    EXPECT_EQ(highest, 290);
    EXPECT_EQ(WiperState.position, 170);
    Tick(5);
    EXPECT_EQ(WiperState.position, 170);

    // Unpowered: stopped.
    WiperSelector = 2;
    Tick(3);
    EXPECT_EQ(WiperState.position, 186);
    EXPECT_TRUE(Playing(kSoundWipers));
    // Removing left secondary power stops the sweep sound on the next tick.
    Power(kPoweredLeftSecondary, false);
    Tick();
    EXPECT_FALSE(Playing(kSoundWipers));
}

TEST_F(SoundScheme, ForwardValveLevelIsHeldAt25) {
    Start();
    IndicatedAirspeed = 100.0f;
    PressurisationState.Differential = -2.0f;
    PressurisationState2.CabinAltitude = 5000.0f;
    Tick();
    ASSERT_TRUE(Playing(kSoundForwardValve));
    // A held level of 25 gives 25 × 40 + 17000 = 18000. A negative differential with the cabin at
    // 5000 is what opens the valve.
    EXPECT_EQ(Frequency(kSoundForwardValve), 18000u);  // 25 x 40 + 17000
    EXPECT_EQ(Volume(kSoundForwardValve), SoundScaleVolume(714 - 5000));
    PressurisationState.Differential = 0.0f;
    Tick(120);
    EXPECT_FALSE(Playing(kSoundForwardValve));
    // Puts the pressurisation globals back to their defaults after this test's changes.
    PressurisationState = {};
    PressurisationState2 = {};
}

TEST_F(SoundScheme, EnginesPanMirroredAndStayFiniteAtRest) {
    Start();
    Tick(3);
    // At rest the load must not become NaN or infinite (for example from a zero divisor), and R
    // stays 0.
    for (const EngineSoundRecord& e : EngineSound) {
        EXPECT_TRUE(std::isfinite(e.load));
        EXPECT_EQ(e.rpm, 0);
    }
    Nh1State.nh = Nh2State.nh = 75.0f;
    PropPitch1 = PropPitch2 = 0.35;
    HostThrottleInput[0] = HostThrottleInput[1] = 0;
    // The propeller speed is ramped in steps of 50, then given 80 ticks to settle, before pan and
    // R are checked.
    for (int rpm = 0; rpm <= 1000; rpm += 50) {
        PropRpm[0] = PropRpm[1] = rpm;
        Tick();
    }
    Tick(80);
    ASSERT_TRUE(Playing(kSoundN1Engine1));
    ASSERT_TRUE(Playing(kSoundN1Engine2));
    EXPECT_EQ(Pan(kSoundN1Engine1), -6000);
    EXPECT_EQ(Pan(kSoundN1Engine2), 6000);
    EXPECT_EQ(Pan(kSoundPropGround1), -5000);
    EXPECT_EQ(Pan(kSoundPropGround2), 5000);
    // R has reached the propeller speed (engine 2 with its offset).
    EXPECT_EQ(EngineSound[0].rpm, 1000);
    // Engine 2 settles 6 above the shared propeller speed of 1000.
    EXPECT_EQ(EngineSound[1].rpm, 1006);
    EXPECT_EQ(Frequency(kSoundPropGround1), 28000u);
    // Shut down: the propeller sounds stop.
    Nh1State.nh = Nh2State.nh = 0.0f;
    PropRpm[0] = PropRpm[1] = 0.0;
    Tick(20);
    EXPECT_FALSE(Playing(kSoundN1Engine1));
    EXPECT_FALSE(Playing(kSoundPropGround1));
}

TEST_F(SoundScheme, SplitGroundSoundsCarryTheirEqualiser) {
    // Must be set before Start(), since the split engine-2 sound is loaded only when
    // SOUND_SPLIT_PLS is set.
    SOUND_SPLIT_PLS = 1;
    Start();
    ASSERT_NE(SoundSet[kSoundPropGroundSplit2].buffer, nullptr);
    ASSERT_NE(SoundSet[kSoundPropGroundSplit1].effect, nullptr);
    PropPitch1 = PropPitch2 = 0.35;  // 19.95 degrees
    HostThrottleInput[0] = HostThrottleInput[1] = 0;
    PowerLeverPosition[0] = PowerLeverPosition[1] = 12000;
    for (int rpm = 0; rpm <= 800; rpm += 100) {
        PropRpm[0] = PropRpm[1] = rpm;
        Tick();
    }
    Tick(40);
    ASSERT_TRUE(Playing(kSoundPropGroundSplit1));
    ASSERT_TRUE(Playing(kSoundPropGroundSplit2));
    EXPECT_EQ(Pan(kSoundPropGroundSplit1), -8000);
    EXPECT_EQ(Pan(kSoundPropGroundSplit2), 8000);
    platform::ParamEqParams eq{};
    ASSERT_EQ(platform::SoundParamEqGetAllParameters(SoundSet[kSoundPropGroundSplit1].effect, &eq),
              0);
    // The equaliser centre follows the filtered blade value × 32 and its gain follows the load ×
    // 1.3, within the tolerances given.
    EXPECT_NEAR(eq.center, EngineSound[0].blade_filtered * 32.0, 32.0);
    EXPECT_NEAR(eq.gain, EngineSound[0].load * 1.3, 0.1);
    // In the air the split sounds stop.
    OnGround = 0;
    Tick();
    EXPECT_FALSE(Playing(kSoundPropGroundSplit1));
}

TEST_F(SoundScheme, TailStrikeNeedsNoseUpNearTheGround) {
    Start();
    RadioAltitude = 1.0;    // metres
    // Pitch is negative nose up. At 1 m, -8.5 sets the tail-strike flag and plays the strike
    // sound.
    PitchAttitude = -8.5f;  // nose up
    Tick();
    EXPECT_EQ(GearFlags[kGearFlagTailStrike], 1);
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"ex_tailbreak01.wav"});
    PitchAttitude = -7.5f;  // not enough with the levers back and no speed
    Tick();
    EXPECT_EQ(GearFlags[kGearFlagTailStrike], 0);
    // A sink rate of -600 makes -7.5 enough to set the flag again.
    VerticalSpeedRaw = -600;
    Tick();
    EXPECT_EQ(GearFlags[kGearFlagTailStrike], 1);
    // Repositioning clears it; above 2.5 m it is left alone.
    RemoteDisplayCountdown.store(10);
    Tick();
    EXPECT_EQ(GearFlags[kGearFlagTailStrike], 0);
    RemoteDisplayCountdown.store(0);
    RadioAltitude = 3.0;
    GearFlags[kGearFlagTailStrike] = 1;
    Tick();
    EXPECT_EQ(GearFlags[kGearFlagTailStrike], 1);
    VerticalSpeedRaw = 0;
}

TEST_F(SoundScheme, FlapSelectorAndGearThump) {
    Start();
    flight_controls_FLAPS[0] = 1;
    // A flap selector change plays once; the next tick without a change plays nothing.
    Tick();
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"flaps_selector.wav"});
    Tick();
    EXPECT_TRUE(TakePlays().empty());

    Power(kPoweredLeftMainDc);
    // The gear-up thump needs gear pressure and left main DC, and it consumes the up request.
    HydraulicsState.GearPressure = 2500;
    GearFlags[kGearFlagUpRequest] = 1;
    Tick();
    EXPECT_EQ(TakePlays(), std::vector<std::string>{"Kmgearup.wav"});
    EXPECT_EQ(GearFlags[kGearFlagUpRequest], 0);
    HydraulicsState.GearPressure = 0;
}

TEST_F(SoundScheme, AutopilotDisconnectSoundFollowsTheSelfTest) {
    Start();
    TakeEvents();
    // Each call reports a file load only when the choice changes. No self-test gives the long
    // file; a nonzero FGC1 test timer gives the short one.
    ApDisconnectSoundSelect();  // no test running: the long sound
    std::vector<Event> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().file, "ap_disc_long.wav");
    EXPECT_EQ(Volume(kSoundApDisconnect), SoundScaleVolume(-1000));
    ApDisconnectSoundSelect();  // unchanged: nothing reloaded
    EXPECT_TRUE(TakeEvents().empty());
    FGC_comp_FGC1_system_test_timer = 5;
    ApDisconnectSoundSelect();
    events = TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().file, "ap_disc_short.wav");
}

}  // namespace
}  // namespace zu
