// The demo game's resources as the game reads them: the archives that the build made from
// demo/Resources, opened by the runtime's store, every picture and animation decoded by the runtime's
// own code, and the sizes and placements that the demo's scripts rely on (demo/README.md).

#include "DemoArchives.h"
#include "media/FrameCache.h"
#include "media/FrameCodes.h"
#include "media/ImageResource.h"
#include "media/MultStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using DemoResources = DemoArchives;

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
        {"BACK\\harbour.TIF", 1600, 600}, {"BACK\\cottage.TIF", 800, 600}, {"BACK\\lighthouse.TIF", 800, 600},
        {"BACK\\lamproom.TIF", 800, 600}, {"BACK\\title.TIF", 800, 600},   {"BACK\\menu.TIF", 800, 600},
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
        {"cottage\\spare.MULT", "spare", 6, 64, 28, Placement::ByFrame, 292, -150},
        {"cottage\\matchbox.MULT", "matchbox", 6, 32, 20, Placement::ByFrame, -28, -50},
        {"ada\\head.MULT", "adahead", 3, 120, 140, Placement::ByFrame, 324, 178},
        {"pip\\head.MULT", "piphead", 3, 120, 140, Placement::ByFrame, 324, 30},
        {"lighthouse\\lampdoor.MULT", "lampdoor", 5, 60, 110, Placement::ByFrame, 324, 205},
        {"lamproom\\beacon.MULT", "beacon", 4, 200, 260, Placement::ByFrame, 0, 44},
        {"lamproom\\beam.MULT", "beacon", 8, 200, 260, Placement::ByFrame, 0, 44},
        {"lamproom\\homeboat.MULT", "homeboat", 69, 40, 24, Placement::ByFrame, 360, -16},
        {"ui\\take.MULT", "Cursor", 6, 64, 64, Placement::ByOwner, 0, 0},
        {"ui\\talk.MULT", "Cursor", 6, 64, 64, Placement::ByOwner, 0, 0},
        {"ui\\exit.MULT", "Cursor", 6, 64, 64, Placement::ByOwner, 0, 0},
        {"ui\\use.MULT", "Cursor", 6, 64, 64, Placement::ByOwner, 0, 0},
        {"ui\\sparelamp.MULT", "sparelamp", 6, 56, 56, Placement::ByOwner, 0, 0},
        {"ui\\matches.MULT", "matches", 6, 56, 56, Placement::ByOwner, 0, 0},
        {"ui\\knob.MULT", "knob", 1, 24, 28, Placement::ByOwner, 0, 0},
        {"ui\\tick.MULT", "tick", 2, 24, 24, Placement::ByOwner, 0, 0},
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

// The numbers after the part names, which the scripts read with GetColNum to know a state.
TEST_F(DemoResources, FrameNumbersTellTheStatesTheScriptsAskFor) {
    struct NumbersCase {
        const char* name;
        std::vector<int32_t> numbers; // frame 1, 2, ...
    };
    const NumbersCase cases[] = {
        {"cottage\\lamp.MULT", {1, 1, 1, 1, 1, 1, 0}},     {"harbour\\door.MULT", {0, 1, 2, 1, 0}},
        {"lighthouse\\lampdoor.MULT", {0, 1, 2, 1, 0}},    {"lamproom\\beacon.MULT", {0, 1, 1, 1}},
        {"lamproom\\beam.MULT", {2, 2, 2, 2, 2, 2, 2, 2}}, {"ui\\tick.MULT", {0, 1}},
    };
    for (const NumbersCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = static_cast<MultStream*>(s_store->Get(c.name));
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->chunkCount(), int32_t(c.numbers.size()));
        for (int32_t chunk = 1; chunk <= stream->chunkCount(); ++chunk) {
            const FrameRecord* part = stream->record(chunk, 0);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->number(), c.numbers[size_t(chunk - 1)]) << "frame " << chunk;
        }
        s_store->Release(c.name);
    }
}

struct HeroCase {
    const char* folder;
    const char* part;
    int32_t frames; // of one walk cycle
    int32_t width, height;
    float steps[8]; // step length of each direction, pixels a frame at full size
};

// The engine walks a hero by the first placement value of each walk frame, and draws it with its feet
// at the bottom centre only while both values are equal: every frame of the eight walks and the
// standing picture carries such a pair, the walks the step length their legs are drawn with.
TEST_F(DemoResources, HeroesWalkInEightDirectionsWithTheirStepLengths) {
    const HeroCase cases[] = {
        {"ada", "Ada", 10, 96, 168, {10, 7.5f, 6, 7.5f, 10, 7.5f, 6, 7.5f}},
        {"adalamp", "Ada", 10, 96, 168, {10, 7.5f, 6, 7.5f, 10, 7.5f, 6, 7.5f}},
        {"pip", "Pip", 6, 96, 74, {7.5f, 5.625f, 4.5f, 5.625f, 7.5f, 5.625f, 4.5f, 5.625f}},
    };
    for (const HeroCase& c : cases) {
        for (int32_t direction = 0; direction <= 8; ++direction) {
            const bool stop = direction == 8;
            const std::string name =
                std::string(c.folder) + "\\" +
                (stop ? std::string("stop.mult") : "walk" + std::to_string(direction) + ".mult");
            SCOPED_TRACE(name);
            auto* stream = static_cast<MultStream*>(s_store->Get(name));
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(stream->chunkCount(), stop ? 1 : c.frames);
            for (int32_t chunk = 1; chunk <= stream->chunkCount(); ++chunk) {
                const FrameRecord* part = stream->record(chunk, 0);
                ASSERT_NE(part, nullptr) << "frame " << chunk;
                EXPECT_EQ(part->name(), c.part);
                EXPECT_EQ(part->width(), c.width);
                EXPECT_EQ(part->height(), c.height);
                const PlacementValues& place = *stream->placementValues(chunk, 0);
                EXPECT_EQ(place.x(), place.y()) << "frame " << chunk;
                if (!stop) {
                    EXPECT_EQ(place.x(), c.steps[direction]) << "frame " << chunk;
                }
            }
            s_store->Release(name);
        }
    }
}

// Where a hero's face shows in a walk: how many pixels of the face colour the top of the frames hold
// (a hero walking away shows the back of its head), and their mean column from the frame's middle (a
// hero walking to the right has its face on the right).
struct FaceSighting {
    double pixels = 0; // a frame, on average
    double column = 0; // pixels from the middle, right positive
};

FaceSighting sightFace(MultStream& stream, uint32_t faceRgb, int32_t headRows) {
    FaceSighting seen;
    double columns = 0;
    int64_t count = 0;
    const ColourTable* colours = stream.colourTable();
    if (!colours)
        return seen;
    for (int32_t chunk = 1; chunk <= stream.chunkCount(); ++chunk) {
        const FrameRecord* part = stream.record(chunk, 0);
        std::vector<uint16_t> codes;
        if (!part || FrameCache::DecodeAlone(*part, codes) != FrameFault::None)
            continue;
        const int32_t width = part->width();
        const int32_t height = part->height();
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        if (ExpandPixelCodes(codes, *colours, width, height, pixels.data(), width) != FrameFault::None)
            continue;
        for (int32_t y = 0; y < std::min(headRows, height); ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t argb = pixels[size_t(y) * size_t(width) + size_t(x)];
                bool near = (argb >> 24) > 200;
                for (int32_t shift = 0; shift < 24 && near; shift += 8)
                    near =
                        std::abs(int32_t((argb >> shift) & 0xFF) - int32_t((faceRgb >> shift) & 0xFF)) <= 20;
                if (near) {
                    columns += x - width / 2.0;
                    ++count;
                }
            }
        }
    }
    if (count > 0 && stream.chunkCount() > 0) {
        seen.pixels = double(count) / stream.chunkCount();
        seen.column = columns / double(count);
    }
    return seen;
}

// The engine shows walk<code> while a hero stands on a path point of that direction code, and a
// point's code is the step back toward where the walk started: walk0, whose step is (-1, 0), is the
// walk to the right. Each walk must show the hero moving against its code's step, or heroes would
// walk backwards.
TEST_F(DemoResources, HeroesFaceTheWayTheyWalk) {
    // The direction codes' steps on the screen, y downward.
    const int32_t steps[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
    struct Face {
        const char* folder;
        uint32_t rgb;     // the face's colour: Ada's skin, Pip's white muzzle
        int32_t headRows; // rows from the top that hold the head and no hand or paw
    };
    for (const Face& hero :
         {Face{"ada", 0xF0C8A0, 45}, Face{"adalamp", 0xF0C8A0, 45}, Face{"pip", 0xF2ECE0, 45}}) {
        FaceSighting seen[8];
        for (int32_t code = 0; code < 8; ++code) {
            const std::string name = std::string(hero.folder) + "\\walk" + std::to_string(code) + ".mult";
            auto* stream = static_cast<MultStream*>(s_store->Get(name));
            ASSERT_NE(stream, nullptr) << name;
            seen[code] = sightFace(*stream, hero.rgb, hero.headRows);
            s_store->Release(name);
        }
        for (int32_t code = 0; code < 8; ++code) {
            SCOPED_TRACE(std::string(hero.folder) + "\\walk" + std::to_string(code));
            const int32_t moveX = -steps[code][0];
            const int32_t moveY = -steps[code][1];
            if (moveX != 0) {
                EXPECT_GT(seen[code].column * moveX, 1.0) << "the face is on the wrong side";
            }
            // Walking toward the viewer shows the face, walking away the back of the head.
            if (moveY > 0) {
                EXPECT_GT(seen[code].pixels, 3 * seen[(code + 4) % 8].pixels + 10);
            }
        }
    }
}

// A talk shows frame 1, 2 or 3 of a head while a line plays, by the line's lip-sync codes: three
// different mouths. A head whose frames came out alike would talk with a still face.
TEST_F(DemoResources, TalkingHeadsHaveThreeDifferentMouths) {
    for (const char* name : {"ada\\head.MULT", "pip\\head.MULT"}) {
        SCOPED_TRACE(name);
        auto* stream = static_cast<MultStream*>(s_store->Get(name));
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->chunkCount(), 3);
        std::vector<uint16_t> mouths[3];
        for (int32_t chunk = 1; chunk <= 3; ++chunk) {
            const FrameRecord* part = stream->record(chunk, 0);
            ASSERT_NE(part, nullptr);
            ASSERT_EQ(FrameCache::DecodeAlone(*part, mouths[chunk - 1]), FrameFault::None);
        }
        EXPECT_NE(mouths[0], mouths[1]);
        EXPECT_NE(mouths[1], mouths[2]);
        EXPECT_NE(mouths[0], mouths[2]);
        s_store->Release(name);
    }
}

// The resources the game's scripts ask for: every quoted resource name ("BACK\\harbour.TIF", a talk's
// "sound\\speech\\pip_c2.WAV"), the lines and effects that init's `say` and `effect` name by their
// short names, and every walk of the hero folders given to AddHero and ReloadBase. A name the scripts
// misspell plays nothing or shows nothing at run time, without an error.
TEST_F(DemoResources, EveryResourceTheScriptsNameIsArchived) {
    const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    const std::regex spoken(R"re(\b(say|effect)\("(\w+)"\))re");
    const std::regex hero(R"re(\b(?:AddHero|ReloadBase)\("\w+", "(\w+)")re");
    const std::regex resource(R"re(.+\\.+\.(tif|mult|wav|ogg))re", std::regex::icase);
    std::set<std::string> names;
    int32_t scripts = 0;
    for (const auto& item : fs::directory_iterator(kGameDir)) {
        if (item.path().extension() != ".py")
            continue;
        ++scripts;
        std::ifstream file(item.path());
        std::ostringstream read;
        read << file.rdbuf();
        const std::string text = read.str();
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            // The scripts write a backslash as "\\".
            const std::string name = std::regex_replace((*it)[1].str(), std::regex(R"(\\\\)"), "\\");
            if (std::regex_match(name, resource))
                names.insert(name);
        }
        for (std::sregex_iterator it(text.begin(), text.end(), spoken), end; it != end; ++it)
            names.insert(((*it)[1] == "say" ? "sound\\speech\\" : "sound\\") + (*it)[2].str() + ".WAV");
        for (std::sregex_iterator it(text.begin(), text.end(), hero), end; it != end; ++it) {
            names.insert((*it)[1].str() + "\\stop.MULT");
            for (int32_t direction = 0; direction < 8; ++direction)
                names.insert((*it)[1].str() + "\\walk" + std::to_string(direction) + ".MULT");
        }
    }
    EXPECT_GE(scripts, 6);
    // The title, five levels' pictures and masks, the sprites, cursors, tools, heroes and sounds.
    EXPECT_GT(names.size(), 60u);
    for (const std::string& name : names)
        EXPECT_GE(s_store->find(name), 0) << name << " is named in a script but not archived";
}

// The demo ships with the runtime: its whole game folder (archives, scripts, movie, icon) stays small.
TEST(DemoGame, StaysUnderTwentyMegabytes) {
    uintmax_t bytes = 0;
    for (const auto& item : fs::recursive_directory_iterator(kGameDir))
        if (item.is_regular_file())
            bytes += item.file_size();
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, uintmax_t(20) * 1024 * 1024);
}

} // namespace
} // namespace qm
