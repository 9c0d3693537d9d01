// Shared by the unit tests of the panels' clicks: the module's sound set
// loaded by its own loader, the click files each a tenth of a second of tone
// (2205 frames at 22050 Hz), and heard through the loopback audio device on
// the lockstep clock. A click is found by the file it plays, so that a test
// can press a key half-way through it and see where its buffer stands.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cabin_link/sound_scheme.h"
#include "core/fsuipc_client.h"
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
    // The module's sound set loaded as the cockpit loads it at start, from
    // an aircraft folder whose sound folder holds the tone under each of
    // `files`; the set's other sounds stay without a buffer.
    void LoadSoundSet(std::initializer_list<const char*> files) {
        std::vector<int16_t> s(kToneFrames);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] =
                static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 1000.0 * i / 22050));
        const platform::WaveFormat format{1, 1, 22050, 44100, 2, 16, 0};
        std::filesystem::create_directories(dir_ / "sound");
        for (const char* file : files) {
            const std::string host = (dir_ / "sound" / file).string();
            ASSERT_TRUE(platform::WriteWaveFile(host.c_str(), format, s.data(), s.size() * 2));
        }
        std::memcpy(saved_folder_, AircraftFolderPath, sizeof saved_folder_);
        std::memcpy(saved_sound_folder_, SoundDirectoryPath, sizeof saved_sound_folder_);
        std::snprintf(AircraftFolderPath, sizeof AircraftFolderPath, "%s\\",
                      platform::FromHostPath(dir_.string()).c_str());
        SoundSystemInit();
        set_loaded_ = true;
    }
    void Stop() {
        if (!started_) return;
        started_ = false;
        if (set_loaded_) {
            SoundShutdown();
            std::memcpy(AircraftFolderPath, saved_folder_, sizeof saved_folder_);
            std::memcpy(SoundDirectoryPath, saved_sound_folder_, sizeof saved_sound_folder_);
            set_loaded_ = false;
        }
        platform::AudioShutdown();
        platform::SetAudioMode(platform::AudioMode::Device);
        platform::SetClockMode(platform::ClockMode::Real);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The sound-set object that `press` started, found by the file it was
    // loaded from; null, with a failure, when the press started no sound of
    // that file.
    template <typename Press>
    static const SoundObject* Started(const char* file, Press press, const std::string& what) {
        std::vector<platform::AudioEvent> events(platform::kAudioEventCapacity);
        platform::AudioTakeEvents(events.data(), platform::kAudioEventCapacity);
        press();
        events.resize(platform::AudioTakeEvents(events.data(), platform::kAudioEventCapacity));
        const std::string name = std::string("\\") + file;
        for (const platform::AudioEvent& e : events) {
            const std::string_view label(e.label);
            if (e.kind != platform::AudioEventKind::Play || !label.ends_with(name)) continue;
            for (const SoundObject& o : SoundSet) {
                if (o.buffer != nullptr && platform::SoundBufferId(o.buffer) == e.buffer_id)
                    return &o;
            }
        }
        ADD_FAILURE() << what << ": " << file << " did not start";
        return nullptr;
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

    // A key pressed plays `file` at `pan`; pressed again half-way through
    // the click, it starts the click again from its beginning, so that it
    // still sounds where the first, left to run on, would have ended, and
    // then ends. `press` is called with 0 and then 1.
    template <typename Press>
    static void ExpectClickFromTheStart(const char* file, int32_t pan, Press press,
                                        const std::string& what) {
        const SoundObject* click = Started(
            file, [&] { press(0); }, what);
        ASSERT_NE(click, nullptr);
        const SoundObject& o = *click;
        EXPECT_EQ(Pan(o), pan) << what;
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
    char saved_folder_[sizeof AircraftFolderPath] = {};
    char saved_sound_folder_[sizeof SoundDirectoryPath] = {};
    bool set_loaded_ = false;
    bool started_ = false;
};

}  // namespace zu::click_test
