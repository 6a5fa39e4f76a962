// The demo game's resources as the game reads them: the archives that the build made from
// demo/Resources, opened by the runtime's store, every picture and animation decoded by the runtime's
// own code, and the sizes and placements that the demo's scripts rely on (demo/README.md).

#include "app/Runtime.h"
#include "media/FrameCache.h"
#include "media/ImageResource.h"
#include "media/MultStream.h"
#include "media/ResourceKind.h"
#include "media/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path kGameDir = QM_DEMO_GAME_DIR;
const fs::path kResourcesDir = QM_DEMO_RESOURCES_DIR;
constexpr int32_t kBlocks = 5;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

class DemoResources : public testing::Test {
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

    static ResourceManager* s_store;
    static bool s_opened;
    static std::string s_error;

private:
    int32_t m_layout = 0;
};

ResourceManager* DemoResources::s_store = nullptr;
bool DemoResources::s_opened = false;
std::string DemoResources::s_error;

// A file that the builder passes over (a picture outside BACK\ or MASK\, an extension of no kind)
// would leave the scripts asking for a name that is not there.
TEST_F(DemoResources, EveryResourceFileIsInItsBlocksArchive) {
    int32_t files = 0;
    for (int32_t block = 0; block < kBlocks; ++block) {
        const fs::path folder = kResourcesDir / ("Block" + std::to_string(block));
        if (!fs::is_directory(folder))
            continue;
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            // A lip-sync track travels inside the entry of its sound.
            if (!item.is_regular_file() || lower(item.path().extension().string()) == ".art")
                continue;
            std::string name = fs::relative(item.path(), folder).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            const int32_t row = s_store->find(name);
            ASSERT_GE(row, 0) << name << " of Block" << block << " is not in any archive";
            EXPECT_EQ(s_store->entry(row).record.block, block) << name;
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

struct PictureCase {
    const char* name;
    int32_t width;
    int32_t height;
};

// Every picture decodes into a screen surface; the ones the levels are drawn to have their sizes.
TEST_F(DemoResources, PicturesDecodeAtTheSizesTheLevelsUse) {
    const PictureCase cases[] = {
        {"BACK\\harbour.TIF", 1600, 600},
        {"BACK\\cottage.TIF", 800, 600},
        {"BACK\\title.TIF", 800, 600},
        {"BACK\\menu.TIF", 800, 600},
    };
    for (const PictureCase& c : cases)
        EXPECT_GE(s_store->find(c.name), 0) << c.name;

    for (const std::string& name : namesOfKind(ResourceKind::Image)) {
        SCOPED_TRACE(name);
        auto* picture = static_cast<ImageResource*>(s_store->Get(name));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->kind, ImageKind::Surface);
        ASSERT_TRUE(picture->surface);
        for (const PictureCase& c : cases) {
            if (lower(c.name) == lower(name)) {
                EXPECT_EQ(picture->width, c.width);
                EXPECT_EQ(picture->height, c.height);
            }
        }
        s_store->Release(name);
    }
}

enum class Placement {
    ByFrame, // a level sprite: its frames' placement values put it in the background
    ByOwner, // the cursor, a tool, placed by the mouse or a toolbar cell: values (0, 0)
};

struct AnimationCase {
    const char* name;
    const char* part; // the object that shows every frame
    int32_t frames;
    int32_t width;
    int32_t height;
    Placement placement;
    float firstX, firstY; // placement values of frame 1
};

// Every frame of every animation decodes; the ones the scripts use have their part names, frame
// counts, sizes and placements. A level sprite whose values were both 0 would never be put in
// place, and a cursor or tool with other values would be pulled away from the mouse or its cell.
TEST_F(DemoResources, AnimationsDecodeWithThePartsAndPlacesTheScriptsUse) {
    const AnimationCase cases[] = {
        {"harbour\\boat.MULT", "boat", 8, 220, 150, Placement::ByFrame, 435, -91},
        {"harbour\\gull.MULT", "gull", 58, 48, 32, Placement::ByFrame, -840, 188},
        {"harbour\\door.MULT", "door", 5, 60, 110, Placement::ByFrame, -230, -115},
        {"cottage\\lamp.MULT", "lamp", 7, 96, 112, Placement::ByFrame, -100, -6},
        {"ui\\cursor.MULT", "Cursor", 6, 64, 64, Placement::ByOwner, 0, 0},
        {"ui\\look.MULT", "Cursor", 6, 64, 64, Placement::ByOwner, 0, 0},
        {"ui\\toolbar.MULT", "inventory", 1, 560, 80, Placement::ByFrame, 0, -256},
        {"ui\\oilcan.MULT", "oilcan", 6, 56, 56, Placement::ByOwner, 0, 0},
        {"ui\\key.MULT", "key", 6, 56, 56, Placement::ByOwner, 0, 0},
    };
    for (const AnimationCase& c : cases)
        EXPECT_GE(s_store->find(c.name), 0) << c.name;

    std::vector<uint16_t> codes;
    for (const std::string& name : namesOfKind(ResourceKind::Animation)) {
        SCOPED_TRACE(name);
        auto* stream = static_cast<MultStream*>(s_store->Get(name));
        ASSERT_NE(stream, nullptr);
        ASSERT_GT(stream->chunkCount(), 0);
        const AnimationCase* expected = nullptr;
        for (const AnimationCase& c : cases)
            expected = lower(c.name) == lower(name) ? &c : expected;
        if (expected) {
            EXPECT_EQ(stream->chunkCount(), expected->frames);
        }

        for (int32_t chunk = 1; chunk <= stream->chunkCount(); ++chunk) {
            ASSERT_GT(stream->recordCount(chunk), 0) << "frame " << chunk;
            for (int32_t index = 0; index < stream->recordCount(chunk); ++index) {
                const RecordLookup found = stream->find(chunk, index);
                ASSERT_NE(found.record, nullptr)
                    << "frame " << chunk << " part " << index << ": " << DescribeMultFault(found.fault);
                const FrameFault fault = FrameCache::DecodeAlone(*found.record, codes);
                ASSERT_EQ(fault, FrameFault::None) << "frame " << chunk << ": " << DescribeFrameFault(fault);
                if (!expected)
                    continue;
                const FrameRecord& part = *found.record;
                EXPECT_EQ(part.name(), expected->part) << "frame " << chunk;
                EXPECT_EQ(part.width(), expected->width) << "frame " << chunk;
                EXPECT_EQ(part.height(), expected->height) << "frame " << chunk;
                const PlacementValues& place = *stream->placementValues(chunk, index);
                const bool zero = place.x() == 0.0f && place.y() == 0.0f;
                EXPECT_EQ(zero, expected->placement == Placement::ByOwner) << "frame " << chunk;
                if (chunk == 1) {
                    EXPECT_EQ(place.x(), expected->firstX);
                    EXPECT_EQ(place.y(), expected->firstY);
                }
            }
        }
        s_store->Release(name);
    }
}

} // namespace
} // namespace qm
