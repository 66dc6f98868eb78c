/*
 * Checks text from markup to finished geometry. The markup test parses tags into spans, the font
 * test looks up faces across a restart, and the layout tests shape and arrange strings and read
 * the lines back as text. Expected widths are mostly measured with the same font rather than
 * written as numbers, so they don't depend on its exact metrics. The last test follows a text
 * component through a frame into the mesh it shows.
 */
#include <gmock/gmock.h>

#include "core/global.h"
#include "engine/canvas/world_text.h"
#include "engine/render/mesh_renderer.h"
#include "engine/text/font_library.h"
#include "support/engine_fixture.h"

namespace Brask::Engine {
namespace {

using testing::ElementsAre;

TEST(MarkupTest, ReadsKnownTagsAndKeepsTheRest) {
    StyledText text;
    text.Parse(R"(a<b>b<color=#ff0000><I>c</b></color>d</i><link="x=1 y">e</link><sprite name="gem" tint="1">)",
               FontStyle::Normal, true);
    EXPECT_EQ(text.Characters, U"abcde\uFFFC");
    // An assertion that ends the test, since the lines below index up to span 5.
    ASSERT_GE(text.Spans.size(), 6u);
    EXPECT_EQ(text.Spans[2].Style, FontStyle::BoldAndItalic);
    EXPECT_EQ(text.Spans[2].Tint, Color32(255, 0, 0));
    EXPECT_EQ(text.Spans[3].Style, FontStyle::Italic);
    EXPECT_FALSE(text.Spans[3].Tint);
    EXPECT_EQ(text.Links.at(text.Spans[4].Link), "x=1 y");
    EXPECT_TRUE(text.Pictures.at(text.Spans[5].Picture).IsTinted);

    // None of these is a complete known tag, so the text must come back unchanged. Reusing the
    // same object also shows that parsing replaces the previous result.
    for (const char* plain :
         {"1 < 2 > 0", "<", "<>", "</>", "<big>", "<color=nonsense>", "<link>", "<sprite x=\">", "a<b"}) {
        text.Parse(plain, FontStyle::Normal, true);
        EXPECT_EQ(FromUtf32(text.Characters), plain);
    }
}

// A font that outlives a restart asks the new library for its faces, whose numbers differ from the old one's.
TEST(FontTest, AFontThatOutlivesARestartFindsItsFacesAgain) {
    const auto font = Make<Font>("NotoSerif");
    const int before = font->FaceFor(FontStyle::Normal);
    TearDownGlobals();
    FontLibrary& library = FontLibrary::Instance();
    // Two other faces are requested first so that the serif face gets a different number in the
    // new library. Otherwise a font that kept its old number would pass unnoticed.
    library.FaceOfFamily("NotoSansMono", FontStyle::Bold);
    library.FaceOfFamily("NotoSans", FontStyle::Italic);
    const int after = font->FaceFor(FontStyle::Normal);
    EXPECT_EQ(after, library.FaceOfFamily("NotoSerif", FontStyle::Normal));
    EXPECT_NE(after, before);
}

class TextLayoutTest : public testing::Test {
protected:
    /// The characters of each line, from left to right.
    std::vector<String> Lines(std::string_view text, const Vector2& size) {
        // Shaping must come before arranging. The result stays in the member, where the alignment
        // test queries it after calling this method.
        m_layout.Shape(text, m_format);
        m_layout.Arrange({0, 0, size.x, size.y}, m_format);
        std::vector<String> lines;
        for (const TextLine& line : m_layout.Lines()) {
            std::u32string shown;
            for (int i = line.Begin; i < line.End; ++i) {
                const int character = m_layout.Glyphs()[m_layout.Placed()[i].Glyph].Character;
                // Placed glyphs lead back to characters of the source text. One at or beyond the
                // line's end character isn't part of the line and stands for the added ellipsis.
                shown += character < line.EndCharacter ? m_layout.Text().Characters[character] : U'…';
            }
            lines.push_back(FromUtf32(shown));
        }
        return lines;
    }

    // Measured without a width limit, so wrapping doesn't affect the result, but with the current
    // format.
    float Width(std::string_view text) const { return TextLayout::Measure(text, m_format, Infinity).x; }

    // With no typeface set, the default font is used, which is why the tests compare with
    // Font::Default() at size 20.
    TextFormat m_format{.Typeface = nullptr, .Size = 20, .Markup = true};
    TextLayout m_layout;
};

TEST_F(TextLayoutTest, SimpleTextMeasuresLikeShapedText) {
    for (const char* text : {"AVATAR Toy, office 1,234.5", "<b>WAVE</b> <i>fjord</i>"}) {
        // The second line sends the whole text down the general path.
        EXPECT_NEAR(Width(text), Width(String(text) + "\né"), 0.001f) << text;
    }
    EXPECT_LT(Width("AV"), Width("A") + Width("V"));
    EXPECT_EQ(Width("7"), Font::Default()->Advance('7', 20));
    // These two check whether there is an advance at all, not how large it is.
    EXPECT_TRUE(Font::Default()->Advance(U'ש', 20)) << "from a fallback font";
    EXPECT_FALSE(Font::Default()->Advance(U'\U0010FFFD', 20));
}

TEST_F(TextLayoutTest, BreaksAndOrdersLines) {
    // The space after "two" stays on its line without counting towards the width, and the empty
    // line is kept.
    EXPECT_THAT(Lines("one two three\n\nx", {Width("one two"), 0}), ElementsAre("one two ", "three", "", "x"));
    EXPECT_THAT(Lines("größer als", {Width("größer a"), 0}), ElementsAre("größer ", "als"));
    // With no space to break at, the line is cut between characters. Even a negative width leaves
    // one character on each line.
    EXPECT_THAT(Lines("00000", {Width("00"), 0}), ElementsAre("00", "00", "0"));
    EXPECT_THAT(Lines("ab", {-5, 0}), ElementsAre("a", "b"));
    // The Hebrew letters appear in reverse and the number to their left, but its digits keep their
    // order.
    EXPECT_THAT(Lines("a אבג 12 b", {500, 0}), ElementsAre("a 12 גבא b"));
}

TEST_F(TextLayoutTest, CutsWhatOverflows) {
    m_format.Overflow = TextOverflow::Truncate;
    // A line is 25 high at this size, so 50 holds exactly two. The first line is kept even when
    // the height is 1.
    EXPECT_THAT(Lines("a\nb\nc", {100, 50}), ElementsAre("a", "b"));
    EXPECT_THAT(Lines("a\nb", {100, 1}), ElementsAre("a"));
    m_format.WordWrap = false;
    EXPECT_THAT(Lines("00000", {Width("000"), 50}), ElementsAre("000"));
    m_format.Overflow = TextOverflow::Ellipsis;
    // The ellipsis needs room as well, so digits give way to it. When the height cuts the text, it
    // is added to the last line that fits.
    EXPECT_THAT(Lines("00000", {Width("00…") + 1, 50}), ElementsAre("00…"));
    EXPECT_THAT(Lines("a\nb\nc", {100, 50}), ElementsAre("a", "b…"));
}

TEST_F(TextLayoutTest, AlignsAndFindsLinksAndCarets) {
    for (const Alignment alignment : EnumValues<Alignment>()) {
        SCOPED_TRACE(EnumName(alignment));
        m_format.Align = alignment;
        Lines(R"(00<link="home">00</link>)", {200, 125});
        const float digit = Width("0");
        // The alignments are numbered row by row from the top left. Number 4 gives column 1 and
        // row 1: half of the free width, and 112.5 - 50 = 62.5, the middle of a box 125 high.
        const float column = static_cast<float>(static_cast<int>(alignment) % 3);
        const float row = static_cast<float>(static_cast<int>(alignment) / 3);
        const Vector2 start((200 - 4 * digit) / 2 * column, 112.5f - 50 * row);
        EXPECT_LT(glm::distance(m_layout.CaretRect(4).Center(), start + Vector2(4 * digit, 0)), 0.01f);
        // 1.4 digits is closer to the caret after the first digit than to the next. The link
        // covers the third and fourth digits, so 2.5 hits it and 1.5 doesn't.
        EXPECT_EQ(m_layout.CaretAt(start + Vector2(1.4f * digit, 0)), 1);
        EXPECT_EQ(m_layout.LinkAt(start + Vector2(2.5f * digit, 0)), String("home"));
        EXPECT_FALSE(m_layout.LinkAt(start + Vector2(1.5f * digit, 0)));
    }
}

class WorldTextTest : public EngineFixture {};

TEST_F(WorldTextTest, FeedsItsMeshRendererInLocalUnits) {
    const auto text = SceneObject::Create("Name")->AddComponent<WorldText>();
    text->SetFontSize(30);
    text->SetCharacterSize(2);
    text->SetAlignment(Alignment::MiddleCenter);
    text->SetText("0000");
    // The mesh is filled during a frame, so one must pass before it is read.
    StepFrames();
    // Four advances times the character size of 2, at a tenth of a local unit per font unit.
    EXPECT_FLOAT_EQ(text->PreferredWidth(), 4 * *text->GetFont()->Advance('0', 30) * 2 * 0.1f);
    const Ref<Mesh> mesh = text->GetRenderer()->GetMesh();
    EXPECT_EQ(mesh->VertexCount(), 16);
    // The drawn shapes are a little narrower than their advances, hence the tolerance. Four
    // vertices per digit make the 16 above.
    EXPECT_NEAR(mesh->GetBounds().Size().x, text->PreferredWidth(), 0.5f);
    EXPECT_LT(glm::length(mesh->GetBounds().Center), 0.3f);

    text->SetEnabled(false);
    // Disabling empties the same mesh at once, without another frame.
    EXPECT_EQ(mesh->VertexCount(), 0);
}

}  // namespace
}  // namespace Brask::Engine
