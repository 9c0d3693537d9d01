// Test fixture of the sound scheme and the cabin: a temporary aircraft
// folder holding every file of the sound set (short tones), the
// announcements and songs a test asks for; sound in loopback mode on the
// lockstep clock; the sound set loaded as the module loads it. Ticks render
// 64 ms of sound each, so one-shot sounds end in simulated time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "cabin_link/cabin_entertainment.h"
#include "cabin_link/sound_scheme.h"
#include "core/air_conditioning.h"
#include "core/alerting.h"
#include "core/cabin_doors.h"
#include "core/caution_logic.h"
#include "core/electrical_system.h"
#include "core/fire_protection.h"
#include "core/flight_controls.h"
#include "core/flight_guidance.h"
#include "core/fsuipc_client.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/hydraulics.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/settings_file.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"
#include "displays/tcas.h"
#include "instruments/audio_panel.h"
#include "instruments/com_control_heads.h"
#include "panels/anti_ice_panel.h"
#include "panels/bleed_air_panel.h"
#include "panels/display_control_panels.h"
#include "panels/lighting_panels.h"
#include "zu/platform/paths.h"
#include "zu/platform/riff_reader.h"
#include "zu/platform/sound_device.h"
#include "zu/platform/timer.h"
#include "zu/platform/window_timer.h"

namespace zu::cabin_test {

namespace fs = std::filesystem;

// 64 ms of output at the loopback rate.
inline constexpr uint32_t kTickFrames = 44100 * 64 / 1000;

// Fixture for sound tests on the lockstep clock and loopback audio. SetUp builds a per-test
// aircraft folder holding a tone for every sound-set path. A test then calls Start to load the set
// and Tick to step the sound logic and render audio. TearDown shuts the sound down, puts back the
// device audio and the real clock, and deletes the folder.
class CabinSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Audio is shut down before the clock and audio modes are switched, and each switch is
        // asserted, so a test stops at once if loopback or lockstep cannot be set.
        platform::AudioShutdown();
        ASSERT_TRUE(platform::SetClockMode(platform::ClockMode::Lockstep));
        ASSERT_TRUE(platform::SetAudioMode(platform::AudioMode::Loopback));
        // The process id and test name make the folder unique per test and per parallel process;
        // remove_all clears anything left by an earlier run under the same name.
        dir_ = fs::temp_directory_path() /
               ("cabin_sound_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Globals are reset before the folder path is written and before any tone exists, so every
        // test starts Start from the same inputs.
        ResetGlobals();
        // The folder is stored in the module's path form with a trailing backslash; snprintf
        // truncates to the buffer's size.
        std::snprintf(AircraftFolderPath, sizeof AircraftFolderPath, "%s\\",
                      platform::FromHostPath(dir_.string()).c_str());
        // 2205 frames at 22050 Hz last 100 ms, so a one-shot started before a tick's render has
        // ended once two 64 ms ticks (128 ms) have been rendered.
        for (const std::string& path : SoundSetRelativePaths()) WriteTone(path, 2205);
    }
    // Teardown order: the sound set is released while the loopback device still exists, then audio
    // goes down and both modes return to their defaults.
    void TearDown() override {
        SoundShutdown();
        platform::AudioShutdown();
        platform::SetAudioMode(platform::AudioMode::Device);
        platform::SetClockMode(platform::ClockMode::Real);
        ResetGlobals();
        fs::remove_all(dir_);
    }

    // Sets the inputs that the sound and wiper steps read to fixed values. It runs in both SetUp
    // and TearDown, so no test sees another's globals.
    static void ResetGlobals() {
        SOUND_VOLUME = 255;
        MUSIC_VOLUME = 255;
        ENTERTAINMENT = 0;
        SOUND_SPLIT_PLS = 0;
        EPIC = 0;
        HostPauseIndicator = 0;
        Electrics_sys = {};
        PropRpm[0] = PropRpm[1] = 0.0;
        Nh1State = {};
        Nh2State = {};
        IndicatedAirspeed = 0.0f;
        Altitude = 0.0f;
        GroundSpeed = 0;
        OnGround = 1;
        DoorOpenLevel = 0;
        RadioAltitude = 10.0;
        RadioAltitudeReadoutValue = 0;
        PitchAttitude = 0.0f;
        std::fill(std::begin(AirDataFlags), std::end(AirDataFlags), 0);
        VoiceAlertIndex = 0;
        for (auto& f : GpwsFlags) f = 0;
        TcasState = {};
        RadioChangedFlag = 0;
        for (auto& f : GearFlags) f = 0;
        GearLegPosition[0] = GearLegPosition[1] = GearLegPosition[2] = 76;
        flight_controls_FLAPS[0] = 0;
        flight_controls_GEAR = 16383;
        HostGearHandle = 16383;
        WiperSelector = 1;
        WiperState = {170, 1};
        for (auto& m : MarkerPanelSwitches) m = 0;
        AudioPanelToggle = 1;
        for (auto& a : AudioPanelSwitches) a = 0;
        AudioPanelVolume = 0;
        DisplayFormatFlags1[0] = 0;
        DisplayControlState2 = {};
        EntertainmentOn = 1;
        EntertainmentSelection = 0;
        CabinMusicSwitch = 0;
        AnnouncementLastSelection = 0;
        FlightPhaseState = {};
        RightPanelLights[0] = RightPanelLights[1] = 0;
        RightPanelSwitchLatch = 0;
        Powerplants_controls_throttle_limiter = 1;
        FGC_comp_AP1_vertical_mode = 5;
        FGC_comp_FGC1_system_test_timer = 0;
        HostFeed31C8 = 0.0;
        PowerLeverPosition[0] = PowerLeverPosition[1] = 3000;
        HostThrottleInput[0] = HostThrottleInput[1] = -4096;
        PropPitch1 = PropPitch2 = 0.0;
        RemoteDisplayCountdown.store(0);
        TickCounter.store(0);
        FrameChangeBits.store(0);
        // Cleared here and set again only by Start, after SoundSystemInit has loaded the set.
        SoundSystemStarted = 0;
    }

    // The buses by their bus-powered bytes.
    static void Power(BusPoweredByte bus, bool on = true) { BusPowered.set(bus, on ? 1 : 0); }
    // Marks each byte listed in kBusPoweredBytes as powered; Power sets a single one.
    static void PowerAll() {
        for (BusPoweredByte b : kBusPoweredBytes) BusPowered.set(b, 1);
    }

    // A mono 16-bit 22050 Hz tone below the aircraft folder.
    std::string WriteTone(const std::string& relative, uint32_t frames) {
        // Each sample is 8000*sin(2π*440*i/22050), a 440 Hz sine at about a quarter of full scale.
        std::vector<int16_t> s(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            s[i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440.0 * i / 22050));
        }
        // Fields: PCM, mono, 22050 Hz, 44100 bytes per second (22050*2), 2-byte frames, 16 bits
        // per sample; the data size passed is frames*2 bytes.
        const platform::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
        const fs::path host = dir_ / relative;
        fs::create_directories(host.parent_path());
        EXPECT_TRUE(platform::WriteWaveFile(host.c_str(), format, s.data(), frames * 2));
        // The path is returned in the module's form so a test can hand it to module code.
        return platform::FromHostPath(host.string());
    }

    // Needs the tones written by SetUp and any extra files a test writes to be in place first.
    void Start() {
        SoundSystemInit();
        SoundSystemStarted = 1;
    }
    // One systems tick's worth of the sound steps, then 64 ms of sound.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // FrameChangeBits holds the bits that flip as the counter advances. For example, going
            // from 3 to 4 gives 3^4 = 7, so bits 0 to 2 are marked as changed.
            const uint32_t counter = TickCounter.load() + 1;
            FrameChangeBits.store(counter ^ TickCounter.load());
            TickCounter.store(counter);
            WiperUpdate();
            SoundTick();
            // Renders kTickFrames = 2822 frames (44100*64/1000 with the remainder dropped), and
            // then the clock advances 64 ms so window timers due by then fire.
            platform::AudioRender(nullptr, kTickFrames);
            platform::LockstepAdvance(64);
            platform::PumpWindowTimers();
        }
    }

    static bool Playing(int index) { return SoundPlaying(index); }
    static int32_t Volume(int index) {
        int32_t v = 1;
        platform::SoundBufferGetVolume(SoundSet[index].buffer, &v);
        return v;
    }
    static uint32_t Frequency(int index) {
        uint32_t f = 0;
        platform::SoundBufferGetFrequency(SoundSet[index].buffer, &f);
        return f;
    }
    static int32_t Pan(int index) {
        int32_t p = 0;
        platform::SoundBufferGetPan(SoundSet[index].buffer, &p);
        return p;
    }
    // Events logged since the last call, with the file name of their label.
    struct Event {
        std::string file;
        platform::AudioEventKind kind;
        int32_t value;
    };
    // Drains at most kAudioEventCapacity events. Each label is cut after its last backslash or
    // slash, so "dir\x.wav" becomes "x.wav"; a label with neither is kept whole.
    static std::vector<Event> TakeEvents() {
        std::vector<platform::AudioEvent> events(platform::kAudioEventCapacity);
        const uint32_t n = platform::AudioTakeEvents(events.data(), platform::kAudioEventCapacity);
        std::vector<Event> out;
        for (uint32_t i = 0; i < n; ++i) {
            std::string label = events[i].label;
            const auto cut = label.find_last_of("\\/");
            out.push_back({cut == std::string::npos ? label : label.substr(cut + 1), events[i].kind,
                           events[i].value});
        }
        return out;
    }
    // The files started since the last call.
    static std::vector<std::string> TakePlays() {
        // Drains events of every kind but keeps only Play ones, so a later TakeEvents will not see
        // the dropped events.
        std::vector<std::string> plays;
        for (const Event& e : TakeEvents()) {
            if (e.kind == platform::AudioEventKind::Play) plays.push_back(e.file);
        }
        return plays;
    }

    // Host path of the per-test folder: set in SetUp and removed in TearDown.
    fs::path dir_;
};

}  // namespace zu::cabin_test
