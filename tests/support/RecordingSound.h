#pragma once

#include "media/SoundSystem.h"

#include <string>
#include <vector>

namespace qm::test {

// A sound system that plays nothing and logs what it is asked, in order: "play NAME once",
// "play NAME looping", "stop NAME", "volume NAME V", "reverb COUNT a/b/c ...". Nothing is ever loaded.
struct RecordingSound final : SoundSystem {
    std::vector<std::string> log;
    std::vector<int32_t> volumes; // every volume set, in order

    // The entries that start or stop a sound.
    std::vector<std::string> startsAndStops() const {
        std::vector<std::string> out;
        for (const std::string& entry : log)
            if (entry.starts_with("play ") || entry.starts_with("stop "))
                out.push_back(entry);
        return out;
    }

    int32_t load(const char*, bool) override { return -1; }
    void play(const char* name, bool loop) override {
        log.push_back(std::string("play ") + name + (loop ? " looping" : " once"));
    }
    void stop(const char* name) override { log.push_back(std::string("stop ") + name); }
    int32_t setVolume(const char* name, int32_t volume) override {
        log.push_back(std::string("volume ") + name + " " + std::to_string(volume));
        volumes.push_back(volume);
        return -1;
    }
    void pause(const char*, bool) override {}
    void pauseAll(bool) override {}
    bool isActive(const char*) override { return false; }
    int32_t position(const char*) override { return -1; }
    int32_t lipSyncValue() override { return 0; }
    void update() override {}
    void stopAll() override {}
    void setReverb(int32_t count, const int32_t* a, const int32_t* b, const int32_t* c) override {
        std::string entry = "reverb " + std::to_string(count);
        for (int32_t i = 0; i < count; ++i)
            entry += " " + std::to_string(a[i]) + "/" + std::to_string(b[i]) + "/" + std::to_string(c[i]);
        log.push_back(entry);
    }
};

} // namespace qm::test
