/*
 * Checks UTF-16 to UTF-8 conversion and two text panels drawn with SDL_ttf. A TextLabel is sized
 * from its lines and placed by its top-left anchor. A ChoiceList is placed by its bottom-left
 * anchor and recolours its hovered line. The panel tests read the rendered surface back pixel by
 * pixel, so each needs SDL video set up first, and they follow the change counter that TextArea
 * reports to see when a surface was redrawn.
 */
#include "media/TextEncoding.h"
#include "support/SdlTestEnvironment.h"
#include "world/ChoiceList.h"
#include "world/TextLabel.h"

#include <string>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

namespace qm {
namespace {

uint32_t pixelAt(SDL_Surface* surface, int32_t x, int32_t y) {
    // The pitch counts bytes, so dividing it by 4 turns it into a row length in 32-bit pixels;
    // this holds only for surfaces with 4-byte pixels.
    return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
}

// Whether any pixel of rows [first, end) has red or blue in it.
bool rowsHaveRedOrBlue(SDL_Surface* surface, int32_t first, int32_t end) {
    for (int32_t y = first; y < end; ++y) {
        for (int32_t x = 0; x < surface->w; ++x) {
            // The mask keeps bits 0 to 7 and 16 to 23 and drops the green and alpha bytes, so a
            // line tinted to green and alpha alone reads as false.
            if (pixelAt(surface, x, y) & 0x00FF00FF)
                return true;
        }
    }
    return false;
}

TEST(TextEncoding, SurrogatePairsBecomeOneCharacter) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    // A surrogate without its partner gives the three UTF-8 bytes of U+FFFD, and the character
    // after it is still converted.
    const Case cases[] = {
        {u"Abc", "Abc"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\xd83d\xde00!", "\xf0\x9f\x98\x80!"}, // U+1F600, beyond the first plane
        {u"\xd83d", "\xef\xbf\xbd"},             // a lone high surrogate
        {u"\xde00x", "\xef\xbf\xbdx"},           // a lone low one
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.text), c.utf8);
}

class TextPanelTest : public testing::Test {
protected:
    void SetUp() override { test::UseSdlVideo(); }
};

TEST_F(TextPanelTest, ALineFeedAloneGivesTwoBlankLinesInTheMinimumBox) {
    TextLabel label("Titres", 20, 10, 4);
    label.setFont("arial.ttf", 16, 255, 255, 255);
    ASSERT_NE(label.font(), nullptr);
    static const char16_t kText[] = u"\n";
    label.setText(kText);
    EXPECT_EQ(label.lineCount(), 2);
    // The pitch is 0.8 of the font height, truncated: a height of 19 gives int(15.2) = 15, so two
    // lines make the box 30 pixels high while the width stays at the 400-pixel minimum.
    EXPECT_EQ(label.linePitch(), int32_t(TTF_FontHeight(label.font()) * 0.8));
    EXPECT_EQ(label.width(), 400);
    EXPECT_EQ(label.height(), 2 * label.linePitch());
    ASSERT_NE(label.surface(), nullptr);
    EXPECT_EQ(pixelAt(label.surface(), 399, label.height() - 1), TextLabel::kBoxColour);

    int32_t counter = 0;
    Rect destination;
    Rect source;
    EXPECT_EQ(label.TextArea(counter, destination, source), label.surface());
    EXPECT_EQ(destination, (Rect{20, 10, 420, 10 + label.height()})) << "top-left at its anchor";
    EXPECT_EQ(source, (Rect{0, 0, 400, label.height()}));
    // TextArea reports the label's change counter, which is 1 after the single setText.
    EXPECT_EQ(counter, 1);

    label.setText(kText);
    EXPECT_EQ(label.changeCounter(), 1) << "the same text again changes nothing";
    label.setText(nullptr);
    EXPECT_EQ(label.TextArea(counter, destination, source), nullptr);
    EXPECT_EQ(counter, 0);
}

TEST_F(TextPanelTest, LongTextsAreWiderAndStopAt50Lines) {
    TextLabel label("Titres", 20, 10, 4);
    label.setFont("arial.ttf", 16, 255, 255, 255);
    std::u16string text;
    for (int32_t i = 0; i < 60; ++i)
        text += u"A line of subtitles that is long enough to pass four hundred pixels\n";
    label.setText(text.c_str());
    // Sixty lines are cut to kMaxLines, and each line is wider than 400 pixels, so the box grows
    // past its minimum width.
    EXPECT_EQ(label.lineCount(), TextLabel::kMaxLines);
    EXPECT_GT(label.width(), 400);
    EXPECT_EQ(label.height(), TextLabel::kMaxLines * label.linePitch());
}

TEST_F(TextPanelTest, TheHoveredChoiceIsTintedAndRestored) {
    ChoiceList choices("Dialog", 20, 580, 4);
    choices.setFont("arial.ttf", 18, 255, 255, 255);
    choices.commit();
    EXPECT_EQ(choices.surface(), nullptr) << "nothing pending, nothing shown";
    choices.append(u"Where is the lamp?");
    choices.append(u"Goodbye");
    EXPECT_EQ(choices.pendingText(), u"Where is the lamp?\nGoodbye");
    choices.commit();
    ASSERT_NE(choices.surface(), nullptr);
    ASSERT_EQ(choices.lineCount(), 2);

    int32_t counter = 0;
    Rect area;
    Rect source;
    choices.TextArea(counter, area, source);
    EXPECT_EQ(area.y1, 580) << "anchored at its bottom-left corner";
    EXPECT_EQ(area.x0, 20);
    // Both lines have the same height, so rows [band, 2 band) hold the second line and rows [0,
    // band) the first.
    const int32_t band = choices.height() / 2;
    EXPECT_TRUE(rowsHaveRedOrBlue(choices.surface(), band, 2 * band)) << "white text";

    const int32_t before = choices.changeCounter();
    EXPECT_TRUE(choices.HitTest(30, area.y0 + band + 2));
    EXPECT_EQ(choices.hoveredLine(), 1);
    EXPECT_GT(choices.changeCounter(), before);
    EXPECT_FALSE(rowsHaveRedOrBlue(choices.surface(), band, 2 * band)) << "tinted: green and alpha only";
    EXPECT_TRUE(rowsHaveRedOrBlue(choices.surface(), 0, band));

    EXPECT_TRUE(choices.HitTest(30, area.y0 + 2));
    EXPECT_EQ(choices.hoveredLine(), 0);
    EXPECT_TRUE(rowsHaveRedOrBlue(choices.surface(), band, 2 * band)) << "the old line is drawn plain again";
    EXPECT_FALSE(rowsHaveRedOrBlue(choices.surface(), 0, band));

    // x = 10 lies left of the anchor at 20, so no line is hovered and the tinted line is drawn
    // plain again.
    EXPECT_FALSE(choices.HitTest(10, area.y0 + 2)) << "left of the panel";
    EXPECT_EQ(choices.hoveredLine(), -1);
    EXPECT_TRUE(rowsHaveRedOrBlue(choices.surface(), 0, band));

    choices.ClearSprite();
    EXPECT_EQ(choices.surface(), nullptr);
    EXPECT_TRUE(choices.pendingText().empty());
    EXPECT_FALSE(choices.HitTest(30, area.y0 + 2));
}

} // namespace
} // namespace qm
