/*
 * Tests the cabin entertainment logic: how the audio and marker panel switches fold into the radio
 * routing mask, how the flight-phase sequencer walks states 0 to 9 and back and which announcement
 * selections it makes, and how the player plays announcements and shuffled songs from the aircraft
 * folder. The tests drive the module's globals directly and read the results back from them.
 * Sequencer and player tests share the CabinSoundTest fixture. Player tests write tone files, call
 * Start, advance time with Tick and inspect the audio events taken from the platform.
 */
#include "cabin_link/cabin_entertainment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cabin_test_support.h"

namespace zu {
namespace {

using cabin_test::CabinSoundTest;

// ---------------------------------------------------------------------------
// Audio routing

TEST(AudioRouting, FoldsThePanelIntoTheRadioMask) {
    // Clears every panel switch and display-transfer input, so the first mask comes from button 1
    // alone and reads 128.
    for (auto& m : MarkerPanelSwitches) m = 0;
    for (auto& a : AudioPanelSwitches) a = 0;
    DisplayFormatFlags1[0] = 0;
    DisplayControlState2 = {};
    AudioPanelToggle = 1;
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 128);
    EXPECT_EQ(AudioPanelVolume, 0);

    // Marker switch 2 lifts the mask from 128 to 224. With button 1 then off, only 64 remains.
    MarkerPanelSwitches[2] = 1;  // button 2
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 224);
    AudioPanelToggle = 0;  // button 1 off
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64);
    EXPECT_EQ(AudioPanelVolume, 1);  // the knob shows position 1

    AudioPanelSwitches[8] = 1;  // button 12
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64 + 4);
    // Button 7 adds 8 for side 1 and 16 for side 2. Neither display input or both give 24, the
    // format flag alone 8 and the transfer alone 16, as the checks below step through.
    AudioPanelSwitches[3] = 1;  // button 7, neither display toggle
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64 + 4 + 24);
    DisplayFormatFlags1[0] = 1;  // side 1 alone
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64 + 4 + 8);
    DisplayControlState2.Transfer[0] = 1;  // both
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64 + 4 + 24);
    DisplayFormatFlags1[0] = 0;  // side 2 alone
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64 + 4 + 16);

    // Switches 5 and 10 add 2 and 1 between them, so the mask reaches 64 + 4 + 16 + 2 + 1 = 87.
    AudioPanelSwitches[5] = 1;
    AudioPanelSwitches[10] = 1;
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 64 + 4 + 16 + 2 + 1);

    // Switch [12] routes COM 1 like button 1 and the NAV selection.
    for (auto& a : AudioPanelSwitches) a = 0;
    MarkerPanelSwitches[2] = 0;
    DisplayControlState2 = {};
    // Alone with everything else cleared, switch 12 gives 128 + 24 = 152.
    AudioPanelSwitches[12] = 1;
    UpdateAudioRouting();
    EXPECT_EQ(AudioRoutingMask, 128 + 24);
    AudioPanelSwitches[12] = 0;
    AudioPanelToggle = 1;
}

// ---------------------------------------------------------------------------
// Sequencer

using Sequencer = CabinSoundTest;

// Records each new state and each selection, clearing the selection as a finished announcement
// would. The whole walk and the nine calls made on the way are compared at the end.
TEST_F(Sequencer, AScriptedFlightWalksTheStates) {
    std::vector<int32_t> selections;
    std::vector<int32_t> states;
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            // FrameChangeBits gets the bits that differ between the old and the new count,
            // computed before the counter is stored.
            const uint32_t counter = TickCounter.load() + 1;
            FrameChangeBits.store(counter ^ TickCounter.load());
            TickCounter.store(counter);
            FlightPhaseSequencer();
            if (states.empty() || states.back() != FlightPhaseState.state) {
                states.push_back(FlightPhaseState.state);
            }
            // The announcement is said and ends.
            if (EntertainmentSelection != 0) {
                selections.push_back(EntertainmentSelection);
                EntertainmentSelection = 0;
            }
        }
    };
    run(10);
    EXPECT_EQ(FlightPhaseState.state, 0);
    RightPanelLights[0] = 255;  // seat belts on
    run(161);
    EXPECT_EQ(CabinMusicSwitch, 0);
    run(1);
    EXPECT_EQ(CabinMusicSwitch, 1);  // 160 ticks into the boarding countdown
    run(1290);
    EXPECT_EQ(FlightPhaseState.state, 1);
    Nh1State.nh = Nh2State.nh = 60.0f;  // engines started
    run(40);
    EXPECT_EQ(FlightPhaseState.state, 3);       // 2 passes at once
    Powerplants_controls_throttle_limiter = 0;  // take-off
    run(90);
    EXPECT_EQ(FlightPhaseState.state, 4);
    EXPECT_EQ(CabinMusicSwitch, 0);
    OnGround = 0;
    HostGearHandle = 0;
    PropRpm[0] = 1000.0;
    // Airborne with the gear handle at 0, the prop at 1000 and both altitudes at 1500, take-off
    // (4) moves on to climb (5) within 90 ticks.
    RadioAltitudeReadoutValue = 1500;
    Altitude = 1500.0f;
    run(90);
    EXPECT_EQ(FlightPhaseState.state, 5);
    Altitude = 12000.0f;
    FGC_comp_AP1_vertical_mode = 1;  // altitude hold: cruise
    // Altitude hold must outlast the climb countdown, which stands at 4799 after two passes in the
    // lapse test below, before cruise (6) is entered. The highest altitude is kept at 12000.
    run(4810);
    EXPECT_EQ(FlightPhaseState.state, 6);
    EXPECT_EQ(FlightPhaseState.highest_altitude, 12000.0f);
    Altitude = 9000.0f;  // descent
    run(60);
    EXPECT_EQ(FlightPhaseState.state, 7);
    flight_controls_FLAPS[0] = 2;
    run(490);
    EXPECT_EQ(FlightPhaseState.state, 8);
    OnGround = 1;
    // Steps single ticks, at most 700, and stops on the first tick of state 9, so the music check
    // below sees that tick whatever the landing takes.
    for (int i = 0; i < 700 && FlightPhaseState.state != 9; ++i) run(1);
    EXPECT_EQ(FlightPhaseState.state, 9);
    EXPECT_EQ(CabinMusicSwitch, 1);
    int after = 0;
    // Counts the ticks until EntertainmentOn drops. That takes 48 ticks after state 9, and the
    // sequencer is then back in state 0.
    while (EntertainmentOn != 0 && after < 100) {
        run(1);
        ++after;
    }
    EXPECT_EQ(after, 48);
    EXPECT_EQ(FlightPhaseState.state, 0);
    run(20);
    EXPECT_EQ(FlightPhaseState.state, 0);

    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(selections, (std::vector<int32_t>{1, 2, 3, 12, 4, 13, 6, 14, 7}));
}

// Leaving altitude hold (mode 5) clears the climb countdown at once. In state 7, flaps at 1 for
// one pass arm a countdown that keeps running with flaps back at 0 and reaches state 8 within 500
// passes.
TEST_F(Sequencer, OnlyTheClimbCountdownIsDroppedOnALapse) {
    RightPanelLights[0] = 255;
    FlightPhaseState.state = 5;
    FlightPhaseState.last_state = 5;
    FGC_comp_AP1_vertical_mode = 1;
    FlightPhaseSequencer();
    FlightPhaseSequencer();
    EXPECT_EQ(FlightPhaseState.countdown, 4799);
    FGC_comp_AP1_vertical_mode = 5;
    FlightPhaseSequencer();
    EXPECT_EQ(FlightPhaseState.countdown, 0);

    // State 7's countdown runs on once armed.
    FlightPhaseState.state = 7;
    FlightPhaseState.last_state = 7;
    flight_controls_FLAPS[0] = 1;
    FlightPhaseSequencer();
    flight_controls_FLAPS[0] = 0;
    for (int i = 0; i < 500; ++i) FlightPhaseSequencer();
    EXPECT_EQ(FlightPhaseState.state, 8);
}

// From state 1, a radio altitude of 3500 off the ground jumps straight to state 5 with selection
// 4. Forty ticks with HostFeed31C8 at 2.0 then raise the turbulence above 0.2, and turning the
// belts on makes selection 5.
TEST_F(Sequencer, HighRadioAltitudeWithBeltsOffJumpsToCruiseAndTurbulenceCalls) {
    FlightPhaseState.state = 1;
    FlightPhaseState.last_state = 1;
    RadioAltitudeReadoutValue = 3500;
    OnGround = 0;
    FlightPhaseSequencer();
    EXPECT_EQ(FlightPhaseState.state, 5);
    EXPECT_EQ(EntertainmentSelection, 4);
    EntertainmentSelection = 0;

    FGC_comp_AP1_vertical_mode = 1;
    HostFeed31C8 = 2.0;
    for (int i = 0; i < 40; ++i) {
        const uint32_t counter = TickCounter.load() + 1;
        FrameChangeBits.store(counter ^ TickCounter.load());
        TickCounter.store(counter);
        FlightPhaseSequencer();
    }
    EXPECT_GT(FlightPhaseState.turbulence, 0.2f);
    RightPanelLights[0] = 255;
    FlightPhaseSequencer();
    EXPECT_EQ(EntertainmentSelection, 5);
}

// With EntertainmentOn at 0, one pass takes state 6 to 0 and clears its countdown.
TEST_F(Sequencer, MasterOffRestsInStateZero) {
    FlightPhaseState.state = 6;
    FlightPhaseState.countdown = 12;
    EntertainmentOn = 0;
    FlightPhaseSequencer();
    EXPECT_EQ(FlightPhaseState.state, 0);
    EXPECT_EQ(FlightPhaseState.countdown, 0);
}

// ---------------------------------------------------------------------------
// Announcements and music

class CabinPlayer : public CabinSoundTest {
  protected:
    // Turns ENTERTAINMENT on before each player test; the sound files are written later by each
    // test.
    void SetUp() override {
        CabinSoundTest::SetUp();
        ENTERTAINMENT = 1;
        EntertainmentOn = 0;  // the sequencer rests
    }
    void WriteAnnouncement(const char* name, uint32_t frames) {
        WriteTone(std::string("entertainment/Announcements/") + name, frames);
    }
    void WriteSong(const std::string& name, uint32_t frames) {
        WriteTone("entertainment/Songs/" + name, frames);
    }
};

TEST_F(CabinPlayer, AProgrammePlaysItsAnnouncementAndPausesTheMusic) {
    WriteAnnouncement("FA_Safety.wav", 22050);  // one second
    WriteSong("a.wav", 22050 * 30);
    Start();
    ASSERT_EQ(CabinMusic.enabled, 1);
    ASSERT_EQ(CabinMusic.count, 1);
    TakeEvents();
    Tick();
    EntertainmentSelection = 3;
    Tick();
    ASSERT_TRUE(Playing(kSoundAnnouncement));
    EXPECT_EQ(Volume(kSoundAnnouncement), SoundScaleVolume(500));  // full level
    EXPECT_EQ(CabinMusic.paused, 1);
    bool paused_logged = false;
    for (const Event& e : TakeEvents()) {
        paused_logged =
            paused_logged || (e.file == "music:a.wav" && e.kind == platform::AudioEventKind::Pause);
    }
    EXPECT_TRUE(paused_logged);
    // At 64 ms a tick, 20 ticks outlast the one-second announcement. Its selection is cleared and
    // its buffer released, and the music resumes on the following tick.
    Tick(20);  // 1.28 s
    EXPECT_EQ(EntertainmentSelection, 0);
    EXPECT_EQ(SoundSet[kSoundAnnouncement].buffer, nullptr);
    Tick();
    EXPECT_EQ(CabinMusic.paused, 0);
}

// Selection 2 without its file is cleared in one tick. Selection 9 stays set for 5 ticks and plays
// nothing.
TEST_F(CabinPlayer, AMissingFileClearsItsSelectionAndEightToTenStay) {
    Start();
    EntertainmentSelection = 2;  // no file written
    Tick();
    EXPECT_EQ(EntertainmentSelection, 0);
    EntertainmentSelection = 9;
    Tick(5);
    EXPECT_EQ(EntertainmentSelection, 9);
    EXPECT_FALSE(Playing(kSoundAnnouncement));
}

TEST_F(CabinPlayer, MusicVolumeAndSongsAdvanceAtTheTenSecondCheck) {
    MUSIC_VOLUME = 128;
    WriteSong("one.wav", 22050 * 3);
    WriteSong("two.wav", 22050 * 3);
    WriteSong("three.wav", 22050 * 3);
    // A folder named like a song must not count as one.
    std::filesystem::create_directories(dir_ / "entertainment/Songs/folder.wav");
    Start();
    ASSERT_EQ(CabinMusic.count, 3);  // ".", ".." and the folder are no songs
    const std::vector<Event> start = TakeEvents();
    std::string first;
    int32_t volume = 0;
    for (const Event& e : start) {
        if (e.kind == platform::AudioEventKind::Play) first = e.file;
        if (e.kind == platform::AudioEventKind::Volume && e.file.rfind("music:", 0) == 0) {
            volume = e.value;
        }
    }
    // 128 * 3900 / 256 - 5000 = 1950 - 5000 = -3050.
    EXPECT_EQ(volume, 128 * 3900 / 256 - 5000);  // unscaled by SOUND_VOLUME
    EXPECT_EQ(first.rfind("music:", 0), 0u);     // music starts with the sound system

    // 3-second songs change only at the 10 s check.
    Tick(150);  // 9.6 s
    EXPECT_TRUE(TakePlays().empty());
    // Ten more ticks bring the time to 10.24 s, past the check, which starts exactly one song
    // different from the first.
    Tick(10);
    const std::vector<std::string> plays = TakePlays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0], first);

    // Switched off, a song change leaves it off.
    CabinMusicSwitch = 1;
    Tick();
    CabinMusicSwitch = 0;
    Tick();
    EXPECT_EQ(CabinMusic.running, 0);
    Tick(160);
    for (const Event& e : TakeEvents()) {
        if (e.file.rfind("music:", 0) == 0) {
            EXPECT_NE(e.kind, platform::AudioEventKind::Play);
        }
    }
}

// An empty Songs folder still enables music with a count of 0. Start adds one window timer and
// SoundShutdown removes it. 170 ticks (10.88 s) pass a check with nothing to play.
TEST_F(CabinPlayer, NoSongsStillEnablesMusicAndShutdownKillsTheTimer) {
    std::filesystem::create_directories(dir_ / "entertainment/Songs");
    const uint32_t timers = platform::WindowTimerCount();
    Start();
    EXPECT_EQ(CabinMusic.enabled, 1);
    EXPECT_EQ(CabinMusic.count, 0);
    EXPECT_EQ(platform::WindowTimerCount(), timers + 1);
    CabinMusicSwitch = 1;
    Tick(170);
    EXPECT_TRUE(TakePlays().empty());
    SoundShutdown();
    EXPECT_EQ(platform::WindowTimerCount(), timers);
    EXPECT_EQ(CabinMusic.enabled, 0);
}

// A 120-character name is still counted as a song, but it is never played.
TEST_F(CabinPlayer, OverlongSongPathsCountAsMissing) {
    WriteSong(std::string(120, 'x') + ".wav", 22050);
    Start();
    EXPECT_EQ(CabinMusic.count, 1);
    EXPECT_TRUE(TakePlays().empty());
}

// With nine songs, every order entry must lie in 0..8 and all nine indices must be seen, so no
// index repeats.
TEST_F(CabinPlayer, TheOrderIsAPermutation) {
    for (int i = 0; i < 9; ++i) WriteSong("s" + std::to_string(i) + ".wav", 100);
    Start();
    ASSERT_EQ(CabinMusic.count, 9);
    std::vector<bool> seen(9, false);
    for (int i = 0; i < 9; ++i) {
        ASSERT_GE(CabinMusic.order[i], 0);
        ASSERT_LT(CabinMusic.order[i], 9);
        seen[CabinMusic.order[i]] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 9);
}

}  // namespace
}  // namespace zu
