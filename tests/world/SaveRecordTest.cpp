/*
 * Checks the save record of each scene-object kind byte for byte. Helpers build the expected
 * records with the Bytes builder: a counted name, the base fields, then the sprite fields and any
 * data the kind adds. saved and loaded pass an object through a temporary file. Each case makes an
 * object as the game would and compares its record. It then loads that record into a blank object
 * of the same class and saves it again, so writing and reading must agree field for field. Further
 * tests cover the loaded values, damaged or cut records, and names cut to their fields.
 */
#include "media/ArchiveFixtures.h"
#include "world/ActiveZone.h"
#include "world/ChoiceList.h"
#include "world/PassiveZone.h"
#include "world/StableObject.h"
#include "world/TextLabel.h"
#include "world/Toolbar.h"
#include "world/VisibleObject.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;

// A counted text: its length with the NUL, its bytes, the NUL.
Bytes& counted(Bytes& bytes, const std::string& text) {
    // The length counts the NUL. For example, "door" is written as 5, then its four bytes, then
    // one zero byte.
    return bytes.u32(int64_t(text.size() + 1)).text(text).zeros(1);
}

Bytes& real(Bytes& bytes, float value) {
    char raw[4];
    // The float's own four bytes, in the machine's order.
    std::memcpy(raw, &value, 4);
    return bytes.text(std::string_view(raw, 4));
}

// The base fields: name, rectangle, z, cursor kind, shown, cursor flag.
Bytes& base(Bytes& bytes, const std::string& name, Rect rect, int32_t z, int32_t cursorKind, uint8_t shown) {
    counted(bytes, name).u32(rect.x0).u32(rect.y0).u32(rect.x1).u32(rect.y1).u32(z).u32(cursorKind);
    // The cursor flag byte is derived: 1 when the cursor kind is above 4. So kinds 5 and 6 write
    // 1, and kinds 0 and 1 write 0.
    return bytes.text(std::string(1, char(shown))).text(std::string(1, char(cursorKind > 4 ? 1 : 0)));
}

// The sprite fields after the base: sprite name, frame, part, scale.
Bytes& sprite(Bytes& bytes, const std::string& spriteName, int32_t frame, int32_t part, float scale) {
    counted(bytes, spriteName).u32(frame).u32(part);
    return real(bytes, scale);
}

std::string saved(SceneObject& object) {
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(object.Save(file));
    // The position after Save is the record's length. The rewind then lets the whole record be
    // read back.
    std::string bytes(size_t(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// Reads `bytes` (after a kind code of 4 bytes when `skipCode`) into `object`.
bool loaded(SceneObject& object, const std::string& bytes, bool skipCode) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    if (skipCode)
        std::fseek(file, 4, SEEK_SET);
    const bool ok = object.Load(file);
    std::fclose(file);
    return ok;
}

struct RecordCase {
    const char* kind;
    std::function<std::unique_ptr<SceneObject>()> made;  // an object as the game makes it
    std::function<std::unique_ptr<SceneObject>()> blank; // an empty object of the same class
    std::string expected;
    // False for text labels and choice lists, whose records start with the name.
    bool hasCode;
};

std::vector<RecordCase> recordCases() {
    std::vector<RecordCase> cases;
    {
        Bytes bytes;
        // Code 0, an empty rectangle and zeroes. The made object is never saved below; its record
        // is only loaded and saved again.
        base(bytes.u32(0), "thing", Rect{}, 0, 0, 0);
        cases.push_back({"base", [] { return std::make_unique<SceneObject>(); },
                         [] { return std::make_unique<SceneObject>(); }, "", true});
        // A kind-0 object is only ever read back: its record round-trips.
        cases.back().expected = bytes.str();
    }
    {
        Bytes bytes;
        // Code 1, z 3 and cursor kind 5, so the cursor flag is 1.
        sprite(base(bytes.u32(1), "door", Rect{}, 3, 5, 1), "anim\\door.MULT", 2, 0, 1.0f);
        cases.push_back({"visible",
                         [] {
                             auto object = std::make_unique<VisibleObject>("door", 5, 3, true);
                             object->SetSprite("anim\\door.MULT", 2, 0);
                             return object;
                         },
                         [] { return std::make_unique<VisibleObject>(); }, bytes.str(), true});
    }
    {
        Bytes bytes;
        // Code 2. The scale set by setScale, 0.5, is written in the sprite fields.
        sprite(base(bytes.u32(2), "lamp", Rect{}, 7, 1, 0), "anim\\lamp.MULT", 1, 0, 0.5f);
        cases.push_back({"stable",
                         [] {
                             auto object = std::make_unique<StableObject>("lamp", 1, 7, false);
                             object->SetSprite("anim\\lamp.MULT", 1, 0);
                             object->setScale(0.5f);
                             return object;
                         },
                         [] { return std::make_unique<StableObject>(); }, bytes.str(), true});
    }
    {
        Bytes bytes;
        sprite(base(bytes.u32(5), "bar", Rect{}, 3, 0, 0), "anim\\bar.MULT", 1, 0, 1.0f);
        // After the sprite fields comes one flag per item slot: oil disabled (0), key enabled (1),
        // then 198 zeros, making 200 flags.
        bytes.text(std::string("\0\1", 2)).zeros(198);
        cases.push_back({"toolbar",
                         [] {
                             // Static, so the items outlive every toolbar made from them.
                             static StableObject first("oil", 0, 2, false);
                             static StableObject second("key", 0, 2, false);
                             auto object = std::make_unique<Toolbar>(3, 1, 40, 40, 0, 0, "bar");
                             object->SetSprite("anim\\bar.MULT", 1, 0);
                             object->addItem(&first);
                             object->addItem(&second);
                             object->setItemEnabled("key", true);
                             return object;
                         },
                         [] { return std::make_unique<Toolbar>(); }, bytes.str(), true});
    }
    {
        // Past 200 items the flag array has one flag per item.
        Bytes bytes;
        sprite(base(bytes.u32(5), "bar", Rect{}, 3, 0, 0), "anim\\bar.MULT", 1, 0, 1.0f);
        // With 230 items there are 230 flags: 229 zeros, then the 1 for t229.
        bytes.zeros(229).text(std::string("\1", 1));
        // Static and only topped up to 230 items, so a second call to recordCases reuses the same
        // tools.
        static std::vector<std::unique_ptr<StableObject>> tools;
        for (int i = int(tools.size()); i < 230; ++i)
            tools.push_back(std::make_unique<StableObject>(("t" + std::to_string(i)).c_str(), 0, 2, false));
        auto withTools = [] {
            auto object = std::make_unique<Toolbar>(3, 1, 40, 40, 0, 0, "bar");
            for (const auto& tool : tools)
                object->addItem(tool.get());
            return object;
        };
        cases.push_back({"toolbar of 230 items",
                         [withTools] {
                             auto object = withTools();
                             object->SetSprite("anim\\bar.MULT", 1, 0);
                             object->setItemEnabled("t229", true);
                             return object;
                         },
                         withTools, bytes.str(), true});
    }
    {
        Bytes bytes;
        // Code 7 with its rectangle. No sprite fields follow the base.
        base(bytes.u32(7), "exit", Rect{10, 20, 30, 40}, 9, 6, 1);
        cases.push_back({"active zone",
                         [] {
                             return std::make_unique<ActiveZone>("exit", Rect{10, 20, 30, 40}, 6, 9, true);
                         },
                         [] { return std::make_unique<ActiveZone>(); }, bytes.str(), true});
    }
    {
        Bytes bytes;
        // Code 8, then the count 6 and the triangle (0,0), (10,0), (5,8), all before the base
        // fields.
        bytes.u32(8).u32(6).u32(0).u32(0).u32(10).u32(0).u32(5).u32(8);
        base(bytes, "boat", Rect{}, 4, 2, 1);
        cases.push_back({"passive zone",
                         [] {
                             const std::vector<int32_t> triangle = {0, 0, 10, 0, 5, 8};
                             return std::make_unique<PassiveZone>("boat", triangle, 2, 4, true);
                         },
                         [] { return std::make_unique<PassiveZone>(); }, bytes.str(), true});
    }
    {
        Bytes bytes;
        bytes.u32(8).u32(150);
        std::vector<int32_t> values(150);
        for (int32_t i = 0; i < 150; ++i) {
            // i * 7 - 500 runs from -500 to 543, so both negative and positive values must
            // round-trip.
            values[size_t(i)] = i * 7 - 500;
            bytes.u32(values[size_t(i)]);
        }
        base(bytes, "reef", Rect{}, 4, 2, 1);
        cases.push_back({"passive zone of 150 values",
                         [values] { return std::make_unique<PassiveZone>("reef", values, 2, 4, true); },
                         [] { return std::make_unique<PassiveZone>(); }, bytes.str(), true});
    }
    {
        Bytes bytes;
        // No kind code: the record starts with the name.
        base(bytes, "Titres", Rect{}, 4, 0, 1);
        cases.push_back({"text label", [] { return std::make_unique<TextLabel>("Titres", 20, 10, 4); },
                         [] { return std::make_unique<TextLabel>(); }, bytes.str(), false});
    }
    {
        Bytes bytes;
        base(bytes, "Dialog", Rect{}, 4, 0, 1);
        cases.push_back({"choice list", [] { return std::make_unique<ChoiceList>("Dialog", 20, 580, 4); },
                         [] { return std::make_unique<ChoiceList>(); }, bytes.str(), false});
    }
    return cases;
}

// Every kind writes its record field for field, and reading it back into an empty object of the
// same class gives the same record again.
TEST(SaveRecords, EveryKindRoundTripsByteForByte) {
    for (const RecordCase& c : recordCases()) {
        std::unique_ptr<SceneObject> made = c.made();
        if (std::string(c.kind) != "base") {
            // The base case is left out here, because its made object is only checked by loading
            // and saving again.
            EXPECT_EQ(saved(*made), c.expected) << c.kind;
        }
        std::unique_ptr<SceneObject> blank = c.blank();
        // skipCode follows hasCode, so a record with a code is read past its first 4 bytes.
        ASSERT_TRUE(loaded(*blank, c.expected, c.hasCode)) << c.kind;
        EXPECT_EQ(saved(*blank), c.expected) << c.kind;
        if (c.hasCode) {
            // The kind read back must equal the code taken from the record's first byte.
            EXPECT_EQ(int32_t(blank->Kind()), int32_t(uint8_t(c.expected[0]))) << c.kind;
        }
    }
}

TEST(SaveRecords, LoadedFieldsAreThoseSaved) {
    Bytes bytes;
    // No kind code, so the record loads with skipCode false. Cursor kind 5 writes a flag byte of
    // 1, which must read back as cursorFlag.
    sprite(base(bytes, "door", Rect{1, 2, 3, 4}, 3, 5, 1), "anim\\door.MULT", 2, 1, 0.75f);
    VisibleObject object;
    ASSERT_TRUE(loaded(object, bytes.str(), false));
    EXPECT_STREQ(object.name(), "door");
    EXPECT_EQ(object.rect(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(object.z(), 3);
    EXPECT_EQ(object.cursorKind(), 5);
    EXPECT_TRUE(object.cursorFlag());
    EXPECT_TRUE(object.shown());
    EXPECT_STREQ(object.spriteName(), "anim\\door.MULT");
    EXPECT_EQ(object.frame(), 2);
    EXPECT_EQ(object.part(), 1);
    EXPECT_EQ(object.scale(), 0.75f);
}

TEST(SaveRecords, DamagedRecordsAreRefused) {
    Bytes whole;
    base(whole, "exit", Rect{10, 20, 30, 40}, 9, 6, 1);
    // Cuts at 0 bytes, inside the length field, right after the 9 bytes of the counted name, and
    // one byte short of the end. Each must be refused.
    for (size_t cut : {size_t(0), size_t(3), size_t(9), whole.str().size() - 1}) {
        ActiveZone zone;
        EXPECT_FALSE(loaded(zone, whole.str().substr(0, cut), false)) << "cut at " << cut;
    }
    Bytes negative;
    // A negative name length must be refused.
    negative.u32(-5).text("exit");
    ActiveZone zone;
    EXPECT_FALSE(loaded(zone, negative.str(), false));

    // Polygon counts that no zone could have written, and a polygon cut short.
    for (int64_t count :
         {int64_t(-1), int64_t(PassiveZone::kMaxValues) + 1, int64_t(0x7FFFFFFF), int64_t(100)}) {
        Bytes polygonRecord;
        polygonRecord.u32(count).zeros(count == 100 ? 396 : 400);
        PassiveZone polygon;
        EXPECT_FALSE(loaded(polygon, polygonRecord.str(), false)) << count;
        // A refused polygon keeps no values.
        EXPECT_EQ(polygon.valueCount(), 0) << count;
    }
}

TEST(SaveRecords, NamesAreCutAtTheirFields) {
    VisibleObject object("a-name-longer-than-nineteen", 0, 1, true);
    // The name is cut to 19 characters, and below a sprite name is cut to 255.
    EXPECT_STREQ(object.name(), "a-name-longer-than-");
    object.SetSprite(std::string(300, 's').c_str(), 1, 0);
    EXPECT_EQ(std::strlen(object.spriteName()), 255u);

    // A longer name in a file is cut the same way.
    Bytes bytes;
    base(bytes, "a-name-longer-than-nineteen", Rect{}, 0, 0, 1);
    ActiveZone zone;
    ASSERT_TRUE(loaded(zone, bytes.str(), false));
    EXPECT_STREQ(zone.name(), "a-name-longer-than-");
    EXPECT_TRUE(zone.shown()) << "the fields after the name are read in their place";
}

} // namespace
} // namespace qm
