// Shared by the unit tests of the panels' clicks: the module's sounds heard
// through the loopback audio device on the lockstep clock, each loaded from
// a tenth of a second of tone (2205 frames at 22050 Hz), so that a test can
// press a key half-way through a click and see where the buffer stands.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "core/sound_objects.h"
#include "zu/platform/paths.h"
#include "zu/platform/riff_reader.h"
#include "zu/platform/sound_device.h"
#include "zu/platform/timer.h"

namespace zu::click_test {

inline constexpr uint32_t kToneFrames = 2205;

class LoopbackClicks {
  public:
    LoopbackClicks() = default;
    LoopbackClicks(const LoopbackClicks&) = delete;
    LoopbackClicks& operator=(const LoopbackClicks&) = delete;
    ~LoopbackClicks() { Stop(); }

    // The loopback device on the lockstep clock, and a folder for the tones.
    void Start() {
        platform::AudioShutdown();
        ASSERT_TRUE(platform::SetClockMode(platform::ClockMode::Lockstep));
        ASSERT_TRUE(platform::SetAudioMode(platform::AudioMode::Loopback));
        dir_ = std::filesystem::temp_directory_path() / ("zu_clicks_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        started_ = true;
    }
    // One of the module's sound objects loaded from the tone, under the
    // sound's own file name.
    void Load(SoundObject* object, const char* file) {
        std::vector<int16_t> s(kToneFrames);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] =
                static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 1000.0 * i / 22050));
        const platform::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
        const std::string host = (dir_ / file).string();
        ASSERT_TRUE(platform::WriteWaveFile(host.c_str(), format, s.data(), s.size() * 2));
        ASSERT_EQ(SoundObjectCreate(object, platform::FromHostPath(host).c_str()), 0);
        loaded_.push_back(object);
    }
    void Stop() {
        if (!started_) return;
        started_ = false;
        for (SoundObject* o : loaded_) SoundObjectFree(o);
        loaded_.clear();
        platform::AudioShutdown();
        platform::SetAudioMode(platform::AudioMode::Device);
        platform::SetClockMode(platform::ClockMode::Real);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static bool Playing(const SoundObject& o) {
        uint32_t status = 0;
        platform::SoundBufferGetStatus(o.buffer, &status);
        return (status & platform::kSoundStatusPlaying) != 0;
    }
    static uint32_t Position(const SoundObject& o) {
        uint32_t play = 0;
        platform::SoundBufferGetCurrentPosition(o.buffer, &play, nullptr);
        return play;
    }
    static int32_t Pan(const SoundObject& o) {
        int32_t pan = 0;
        platform::SoundBufferGetPan(o.buffer, &pan);
        return pan;
    }
    // The mixer runs on for `frames` frames of output.
    static void Render(uint32_t frames) {
        std::vector<int16_t> out(size_t{frames} * 2);
        platform::AudioRender(out.data(), frames);
    }

    // A key pressed, and pressed again half-way through its click: the click
    // starts again from its beginning, so it still sounds where the first,
    // left to run on, would have ended, and then ends. `press` is called
    // with 0 and then 1.
    template <typename Press>
    static void ExpectSecondPressRestarts(const SoundObject& o, Press press,
                                          const std::string& what) {
        press(0);
        ASSERT_TRUE(Playing(o)) << what;
        Render(2000);
        ASSERT_TRUE(Playing(o)) << what;
        ASSERT_GT(Position(o), 0u) << what;
        press(1);
        EXPECT_EQ(Position(o), 0u) << what;
        EXPECT_TRUE(Playing(o)) << what;
        Render(3000);
        EXPECT_TRUE(Playing(o)) << what;
        Render(2000);
        EXPECT_FALSE(Playing(o)) << what;
    }

  private:
    std::filesystem::path dir_;
    std::vector<SoundObject*> loaded_;
    bool started_ = false;
};

}  // namespace zu::click_test
