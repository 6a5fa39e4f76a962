#pragma once

// What the checks of the demo's assets share: the archives that the build made from demo/Resources,
// opened by the runtime's own store as the game opens them, and the game folder the build assembled.

#include "app/Runtime.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qm {

namespace fs = std::filesystem;

inline const fs::path kGameDir = QM_DEMO_GAME_DIR;
inline const fs::path kResourcesDir = QM_DEMO_RESOURCES_DIR;
inline constexpr int32_t kBlocks = 5;

inline std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

class DemoArchives : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> archives;
        for (int32_t block = 0; block < kBlocks; ++block)
            archives.push_back((kGameDir / "data" / ("block" + std::to_string(block) + ".dat")).string());
        s_store = new ResourceManager();
        s_opened = s_store->openArchives(archives, s_error);
    }
    static void TearDownTestSuite() {
        delete s_store;
        s_store = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_opened) << s_error;
        m_layout = ScreenLayoutCode;
        ScreenLayoutCode = 16;
    }
    void TearDown() override { ScreenLayoutCode = m_layout; }

    // Names of the archived resources of one kind.
    static std::vector<std::string> namesOfKind(ResourceKind kind) {
        std::vector<std::string> names;
        for (int32_t row = 0; row < s_store->entryCount(); ++row) {
            const std::string name(s_store->entry(row).record.nameView());
            if (ClassifyName(name) == kind)
                names.push_back(name);
        }
        return names;
    }

    // The bytes of a sound resource as the sound system gets them (its ".art" track included).
    static std::span<const uint8_t> soundBytes(std::string_view name) {
        const auto* bytes = static_cast<const uint8_t*>(s_store->Get(name));
        const int32_t size = s_store->GetSize(name);
        if (!bytes || size < 0)
            return {};
        return {bytes, size_t(size)};
    }

    static inline ResourceManager* s_store = nullptr;
    static inline bool s_opened = false;
    static inline std::string s_error;

private:
    int32_t m_layout = 0;
};

} // namespace qm
