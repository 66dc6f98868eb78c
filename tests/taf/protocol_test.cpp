/*
 * Pins down the text that the framework exchanges with its host: report lines, the numbers and
 * values in them, and launch values read back as typed ones. The tests of whole lines send values
 * through `LogExternal` and compare what a listener kept, so they cover the framing, the replaced
 * tabs and the cutting of long lines together. The others call the formatting, chopping and
 * parsing functions directly and step no frames.
 */
#include <gmock/gmock.h>

#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "taf/equality.h"
#include "taf/taf.h"
#include "taf/taf_core.h"
#include "taf/taf_format.h"

namespace Brask::Taf {
namespace {

/// The framework's lines while it lives.
class LineRecorder {
public:
    LineRecorder() { TAFCore::AddLogListener(m_listener); }
    ~LineRecorder() { TAFCore::RemoveLogListener(m_listener); }

    std::vector<std::string> Lines() const { return *m_lines; }

private:
    std::shared_ptr<std::vector<std::string>> m_lines = std::make_shared<std::vector<std::string>>();
    // Holds its own share of the list, so the listener never writes to a list that has gone.
    // `m_lines` must stay declared above, since this initializer copies it.
    TAFCore::LogListener m_listener = [lines = m_lines](LogLevel, const String& text) { lines->push_back(text.Str()); };
};

TEST(ReportLineTest, WritesEachKindOfValueAsTheHostReadsIt) {
    const LineRecorder recorder;
    TAFCore::LogExternal("Empty", {});
    // A tab separates fields, so the one inside "a\tb" goes out as a space. The null leaves its
    // field empty but keeps its place, and the line feed stays as it is.
    TAFCore::LogExternal("Mixed", {"a\tb", Value(), 2.5, 3.0, 3, 1.0f, true, "two\nlines"});
    EXPECT_THAT(recorder.Lines(),
                testing::ElementsAre("[TAF>Empty<TAF]", "[TAF>Mixed\ta b\t\t2.5\t3.0\t3\t1.0\tTrue\ttwo\nlines<TAF]"));
}

TEST(ReportLineTest, WritesNumbersInvariantlyWithAtLeastOneDecimal) {
    // The flag says that the number was a float before it was widened. 12.3f is about 12.30000019
    // as a double, so it takes float precision to come out as "12.3".
    const std::vector<std::tuple<double, bool, const char*>> cases{
        {1, false, "1.0"},
        {0.25, false, "0.25"},
        {120, false, "120.0"},
        {-0.5, false, "-0.5"},
        {0.1, false, "0.1"},
        {1e20, false, "100000000000000000000.0"},
        {1e-5, false, "0.00001"},
        {12.3f, true, "12.3"},
        {123.04f, true, "123.04"},
        {1.0 / 3, false, "0.333333333333333"},
        {std::nan(""), false, "NaN"},
        {INFINITY, false, "Infinity"},
        {-INFINITY, true, "-Infinity"},
        // A fraction is cut at 70 digits.
        {1e-75, false, "0.0000000000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto& [number, isSingle, text] : cases) {
        EXPECT_EQ(TAFFormat::FormatReportNumber(number, isSingle), text) << number;
    }
}

// A launch value is read as the type the test asks for, and one that is not of it is refused saying what it is not.
TEST(LaunchValueTest, ReadsEachTypeAndRefusesWhatIsNotOfIt) {
    const struct {
        const char* Text;
        const std::type_info& Type;
        Value Read;
    } cases[] = {
        {"true", typeid(bool), true}, {"False", typeid(bool), false},
        {"2.5", typeid(double), 2.5}, {"0.25", typeid(float), 0.25f},
        {"-7", typeid(int32_t), -7},  {"5000000000", typeid(int64_t), int64_t(5000000000)},
    };
    for (const auto& each : cases) {
        const Value read = TAF::ParseExternalVar(each.Text, each.Type);
        EXPECT_EQ(read.GetKind(), each.Read.GetKind()) << each.Text;
        EXPECT_EQ(read.ToString(), each.Read.ToString()) << each.Text;
    }
    // 5000000000 fits the int64 above but exceeds the int32 maximum of 2147483647. The other
    // entries fail on the word, the decimal comma, the trailing space and the lack of digits.
    const struct {
        const char* Text;
        const std::type_info& Type;
    } refused[] = {{"yes", typeid(bool)},
                   {"2,5", typeid(double)},
                   {"7 ", typeid(int32_t)},
                   {"5000000000", typeid(int32_t)},
                   {"", typeid(int64_t)}};
    for (const auto& each : refused) {
        try {
            TAF::ParseExternalVar(each.Text, each.Type);
            ADD_FAILURE() << each.Text << " was read";
        } catch (const FormatError& error) {
            EXPECT_THAT(error.what(), testing::StartsWith("\"" + std::string(each.Text) + "\" is not a")) << each.Text;
        }
    }
}

TEST(ReportLineTest, ChopsLongLinesAtLineFeedsThenTabsThenHard) {
    struct Case {
        std::string Text;
        int Max;
        std::vector<std::string> Pieces;
        std::string Rest;
    };
    // With a limit of 7, the fifth text starts with "abc\ndef" and is cut at the line feed, which
    // is dropped. "defg\thi" is cut after the tab, which stays on the piece. "higk\ta\n" holds
    // both, and the line feed wins. "higfhfg" holds neither and is cut hard. The last 6 characters
    // fit, so they are left in the text for the caller.
    const std::vector<Case> cases{
        {std::string(1024, 'x'), 1024, {}, std::string(1024, 'x')},
        {std::string(1025, 'x'), 1024, {std::string(1024, 'x')}, "x"},
        {"Test\ttest", 6, {"Test\t"}, "test"},
        {"abc\ndefg\thigk", 10, {"abc"}, "defg\thigk"},
        {"abc\ndefg\thigk\ta\ndg\thigfhfgk\tdsds", 7, {"abc", "defg\t", "higk\ta", "dg\t", "higfhfg"}, "k\tdsds"},
        {"\nabcdefgh", 4, {"", "abcd"}, "efgh"},
    };
    for (const Case& each : cases) {
        String text = each.Text;
        std::vector<std::string> pieces;
        TAFCore::ChopMessageString(text, each.Max, [&](const String& piece) { pieces.push_back(piece.Str()); });
        EXPECT_EQ(pieces, each.Pieces) << each.Text;
        EXPECT_EQ(text, each.Rest) << each.Text;
    }
}

TEST(ReportLineTest, ALongReportGoesOutInPiecesThatJoinAgain) {
    const LineRecorder recorder;
    Values names;
    for (int i = 0; i < 100; ++i) names.push_back("Test" + std::to_string(i) + ".SmokeSuite.Suites.Brask");
    // The 100 names of 29 or 30 characters, a tab before each and 18 characters of frame make
    // 3108, well over the 1024 of one piece.
    TAFCore::LogExternal("RunTests", names);
    const auto lines = recorder.Lines();
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const auto& piece : lines) {
        EXPECT_LE(piece.size(), 1024u);
        // Plain joining restores the report, since tabs stay on their pieces and the names hold no
        // line feed to lose.
        joined += piece;
    }
    EXPECT_TRUE(joined.starts_with("[TAF>RunTests\tTest0."));
    EXPECT_TRUE(joined.ends_with("\tTest99.SmokeSuite.Suites.Brask<TAF]"));
}

TEST(ValueFormatterTest, RendersListsTextsAndNulls) {
    EXPECT_EQ(TAFCore::Format({}), "[]");
    EXPECT_EQ(TAFCore::Format({Value()}), "[null]");
    EXPECT_EQ(TAFCore::Format({"Ok", 5, false}), "[\"Ok\", 5, False]");
    EXPECT_EQ(TAFCore::Format({Value::From(Values{1, "a"})}), "[[1, \"a\"]]");
    EXPECT_EQ(TAFFormat::Describe("ClickButton", {{"btnName", "Ok"}}), "ClickButton( btnName=\"Ok\" )");
    // Engine objects by their type, whatever their names; pairs with an equals sign.
    EXPECT_EQ(TAFFormat::Format(Value(Make<Engine::SceneObject>("Ok"))), "[Brask::Engine::SceneObject]");
    EXPECT_EQ(TAFFormat::Format(Value(Make<Engine::Texture>(2, 2))), "[Brask::Engine::Texture]");
    EXPECT_EQ(TAFFormat::Format(Value::From(ValueDictionary{{"fleet", 3}})), "[\"fleet\" = 3]");
    // Pairs keep the order they were given in: "fleet" stays before "base".
    EXPECT_EQ(TAFFormat::Format(Value::From(ValueDictionary{{"fleet", 3}, {"base", 1}})),
              "[\"fleet\" = 3, \"base\" = 1]");
}

}  // namespace
}  // namespace Brask::Taf
