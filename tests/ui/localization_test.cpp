/*
 * Checks how the texts of a language are stored, looked up, formatted and loaded. The first tests
 * need no fixture and work on plain values: bytes, tables, a sheet and locale names. The
 * Localization fixture then puts a manager over a packed English bootstrap file and a scripted
 * bundle manager, so that a test decides when a content file arrives and what is in it.
 * SetCurrentLanguage and SetIsDlcAvailable start the loads there, and the tests follow the state
 * from Loading to ready or Error.
 */
#include "core/crypto.h"
#include "engine/assets/text_asset.h"
#include "engine/platform/device.h"
#include "foundation/service_context.h"
#include "scripted_bundles.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/localization/number_util.h"

namespace Brask {
namespace {

using namespace BinaryLocFileSerializer;
using State = LocalizationManagerState;

TEST(LanguageFile, GroupsIdsByTextAndRefusesWhatDoesNotFit) {
    // A group is one text followed by the ids that share it. Lengths and counts take two bytes,
    // low byte first: 0200 "OK", 0200 ids, 0600 "txt_ok", 0700 "txt_yes", then the group of "No".
    const Bytes bytes = SerializeDictionary({{"txt_ok", "OK"}, {"txt_no", "No"}, {"txt_yes", "OK"}});
    EXPECT_EQ(ToHex(bytes), "02004f4b020006007478745f6f6b07007478745f79657302004e6f010006007478745f6e6f");
    EXPECT_EQ(DeserializeDictionary(bytes).At("txt_yes"), "OK");
    for (size_t size = 1; size < bytes.size(); ++size) {
        // Text 2+2, id count 2, ids 2+6 and 2+7 make 23 bytes, so a cut here leaves a complete
        // file of one group and nothing to refuse.
        if (size == 23) continue;  // The end of the first group.
        EXPECT_THROW(DeserializeDictionary(ByteSpan(bytes).first(size)), FormatError) << size;
    }
    // A text length of -1 (ffff) reads as an empty text; the next line shows that the same length
    // is refused for an id.
    EXPECT_EQ(DeserializeDictionary(*FromHex("ffff0100010061")).At("a"), "");
    EXPECT_THROW(DeserializeDictionary(*FromHex("00000100ffff")), FormatError);
    // A signed 16-bit length ends at 32767, so a text one byte longer must be refused when
    // writing; its length would read back as negative.
    EXPECT_THROW(SerializeDictionary({{"a", std::string(32768, 'x')}}), ArgumentError);
}

TEST(LanguageFile, AGroupWithoutIdsSetsNothingAndALaterGroupRenamesAnId) {
    EXPECT_TRUE(DeserializeDictionary(ByteSpan()).IsEmpty());
    // "a" for no ids, "b" for -1 ids, then "c" and "d" each for the id "x".
    const TextsById texts = DeserializeDictionary(*FromHex("0100610000010062ffff01006301000100780100640100010078"));
    // Only "x" is counted: the texts "a" and "b" had no id to be stored under, and reading still
    // went on to the groups behind them.
    EXPECT_EQ(texts.Count(), 1);
    EXPECT_EQ(texts.At("x"), "d");
}

TEST(LocalizedTextTable, TheLaterFileWinsWhicheverHasTheExpression) {
    LocalizedTextTable table;
    // One id goes from plain text to expression and the other the opposite way, so a leftover
    // entry of the earlier kind would show in either. In "a", [0] is the first parameter: 4 * 2
    // gives "8".
    table.AddTable({{"a", "plain"}, {"b", "${1 + 1}"}});
    table.AddTable({{"a", "${[0] * 2}"}, {"b", "plain"}});
    EXPECT_EQ(table.Translate("a", {4}), "8");
    EXPECT_EQ(table.Translate("b"), "plain");

    table.AddTable({{"open", "${1 + 1"}});
    EXPECT_EQ(table.Translate("open"), "${1 + 1") << "an expression that never closes is plain text";
    EXPECT_EQ(table.Translate("txt_none"), "txt_none");
}

// For checking layouts against the longest translation: a known text gives way only to a strictly longer one, counted
// in characters; an id known only as an expression keeps it; a new text is taken as it is, never parsed.
TEST(LocalizedTextTable, TheLongestTextOfAnIdIsKept) {
    LocalizedTextTable table;
    table.AddTable({{"short", "OK"}, {"same", "Lodz"}, {"long", "Cancel"}, {"sum", "${1 + 1}"}});
    // "Łódź" is 4 characters in 7 bytes of UTF-8 against 4 bytes for "Lodz", so a comparison by
    // bytes would wrongly replace it.
    table.AddLongestStrings(
        {{"short", "Okay"}, {"same", "Łódź"}, {"long", "No"}, {"sum", "a much longer text"}, {"new", "${2 + 2}"}});
    EXPECT_EQ(table.Translate("short"), "Okay");
    EXPECT_EQ(table.Translate("same"), "Lodz") << "as many characters, though more bytes, is not longer";
    EXPECT_EQ(table.Translate("long"), "Cancel");
    EXPECT_EQ(table.Translate("sum"), "2");
    EXPECT_EQ(table.Translate("new"), "${2 + 2}");
}

// A language file in its JSON form: one object of texts by id; a member that is not text keeps its JSON.
TEST(LanguageFile, TheJsonFormIsOneObjectOfTextsById) {
    const TextsById texts =
        BraskLocalizationManager::ConvertJsonTextToDictionary(R"({"txt_ok": "OK", "txt_count": 3, "txt_empty": ""})");
    EXPECT_EQ(texts.Count(), 3);
    EXPECT_EQ(texts.At("txt_ok"), "OK");
    EXPECT_EQ(texts.At("txt_count"), "3");
    EXPECT_EQ(texts.At("txt_empty"), "");
    // Valid JSON is not enough: an array at the top has no ids to store texts by, so it throws.
    EXPECT_THROW(BraskLocalizationManager::ConvertJsonTextToDictionary(R"(["OK"])"), Error);
}

TEST(EditorLocalization, KeepsQuotedCommas) {
    // One row of four survives: the heading, the row with an empty id and the row "b" without a
    // text column are dropped. Quotes protect the comma but stay in the text, and the third column
    // is ignored.
    const auto texts = EditorLocalization::ParseSheet("id,text\r\na,\"x, y\",note\r\n,lost\nb\n");
    EXPECT_EQ(texts.Count(), 1);
    EXPECT_EQ(texts.At("a"), "\"x, y\"");
}

TEST(SystemLanguage, FollowsTheDeviceLocale) {
    using enum Language;
    // The region matters for zh_TW, while de_AT@euro is German whatever its region and modifier.
    // "in" is the old code for Indonesian. es_AR and "C" end at English.
    for (auto [locale, language] : {std::pair{"pt_BR", BrazilianPortuguese},
                                    {"zh_TW", TraditionalChinese},
                                    {"es_AR", English},
                                    {"in_ID", Indonesian},
                                    {"de_AT@euro", German},
                                    {"C", English}}) {
        Engine::Device::Description().Locale = locale;
        EXPECT_EQ(SystemLanguageQuerier::GetSystemLanguage(), language) << locale;
    }
}

// Members are built in the order they are declared, so the bootstrap file is packed and the bundle
// manager registered before the manager gets the services. Moving m_manager up would break that.
class Localization : public EngineFixture {
protected:
    Localization() {
        m_manager->SetCurrentLanguage(Language::English);
        // Until the bootstrap texts are in, a lookup gives an empty text and not the id, so that
        // no raw id shows on screen.
        EXPECT_EQ(m_manager->Translate("txt_a"), "");
        EXPECT_TRUE(StepUntil([&] { return m_manager->IsReady(); }));
    }

    // Wraps texts in the binary form the manager expects from a bundle; the asset's own name plays
    // no part in the checks.
    static Ref<Engine::TextAsset> File(const TextsById& texts) {
        return Make<Engine::TextAsset>("file", SerializeDictionary(texts));
    }

    std::unique_ptr<PackedContent> m_content = PackedContent::FromFiles({{"texts/en-US/bootstrap.yaml", R"(
txt_a: "{0}|{1}|{2}"
txt_b: "Bee"
txt_ships: "{0} ${[0] == 1 ? ship : ships}"
txt_count_thousand: "K"
txt_count_million: "M"
txt_count_billion: "B"
)"}});
    LogCapture m_log;
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<ScriptedBundles> m_bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    Ref<BraskLocalizationManager> m_manager = Make<BraskLocalizationManager>(*m_services);
};

TEST_F(Localization, TranslatesAndFormats) {
    const auto& loc = *m_manager;
    // Parameters follow the id after a colon, split at commas. A number is grouped, quotes keep a
    // comma inside one parameter, and a parameter that is itself an id is translated.
    EXPECT_EQ(loc.Translate(R"(txt_a:5000,"x,y",txt_b)"), "5,000|x,y|Bee");
    // Inside quotes the escapes are those of JSON; outside them a backslash keeps the comma from
    // splitting.
    EXPECT_EQ(loc.Translate(R"(txt_a:0.5,"\u00e9\n",a\,b)"), ".5|é\n|a,b");
    // One value for three placeholders leaves the pattern unfilled. With a parameter list, as on
    // the next line, "txt_a:1" is not split at its colon and comes back as it was.
    EXPECT_EQ(loc.Translate("txt_a", {1}), "{0}|{1}|{2}");
    EXPECT_EQ(loc.Translate("txt_a:1", {1}), "txt_a:1");
    EXPECT_EQ(loc.Translate("txt_ships:1") + loc.Translate("txt_ships", {2}), "1 ship2 ships");
    // An int is written with grouping, but an int64_t is not: 1234 becomes "1,234" and then
    // "1234".
    EXPECT_EQ(loc.TranslateStringAndParams("txt_a", {1234, "txt_b", int64_t{1234}}), "1,234|Bee|1234");
    EXPECT_EQ(loc.Translate(std::string(100'000, ':')), "");
    // "{1}" asks for a second value where one is given, which yields an empty text. LocalizeDouble
    // also writes 0 as nothing.
    EXPECT_EQ(loc.LocalizeInteger("{1}", 1) + loc.LocalizeDouble(0), "");
    // 97509 = 27 * 3600 + 5 * 60 + 9; the hours run past 24 and do not turn into days.
    EXPECT_EQ(loc.LocalizeTime(TimeSpan::FromSeconds(97509)), "27:05:09");
    m_manager->SetCurrentLanguage(Language::German);
    // The number format changes with the language at once; no wait for German texts is needed.
    EXPECT_EQ(loc.LocalizeInteger(1234567), "1.234.567");
    m_manager->SetCurrentLanguage(Language::Arabic);
    EXPECT_EQ(loc.LocalizeInteger(1234567), "1,234,567");
}

// Languages and locales map both ways, the same language set again loads nothing, and in Arabic numbers, dates and
// money follow the "en-US" conventions while the locale stays its own.
TEST_F(Localization, ALanguageKeepsItsLocaleAndArabicWritesNumbersTheEnglishWay) {
    using namespace LocalizationHelpers;
    // English and Longest share the locale "en-US", so the way back has to choose one of them.
    EXPECT_EQ(GetLanguageForLocale("en-US"), Language::English) << "not the longest texts";
    EXPECT_EQ(GetLanguageForLocale("pt-BR"), Language::BrazilianPortuguese);
    EXPECT_EQ(GetLanguageForLocale("PT-br"), Language::English) << "exact case only";
    EXPECT_EQ(GetCountryCode(Language::BrazilianPortuguese), "BR");
    EXPECT_EQ(GetLocaleForLanguage(Language::Longest), "en-US");

    const auto& loc = *m_manager;
    EXPECT_EQ(loc.Translate(""), "");
    // 5415 seconds are 1:30:15, and each part carries the minus sign by itself.
    EXPECT_EQ(loc.LocalizeTime(-TimeSpan::FromSeconds(5415)), "-1:-30:-15");
    // A parameter may bring parameters of its own: "txt_a:1,2,3" is formatted first and its result
    // fills {0}.
    EXPECT_EQ(loc.TranslateStringAndParams("txt_a", {"txt_a:1,2,3", "plain", 0.5}), "1|2|3|plain|.5");
    m_manager->SetCurrentLanguage(Language::English);
    EXPECT_TRUE(m_manager->IsReady()) << "nothing loads again";

    const DateTime date(2027, 1, 2);
    m_manager->SetCurrentLanguage(Language::German);
    EXPECT_EQ(loc.LocalizeDate(date), "02.01.2027");
    m_manager->SetCurrentLanguage(Language::Arabic);
    EXPECT_EQ(loc.CurrentLocale(), "ar-AE");
    EXPECT_EQ(loc.LocalizeDate(date), "1/2/2027");
    EXPECT_EQ(loc.LocalizeCurrency(int64_t{1234}), "$1,234.00");
    EXPECT_EQ(loc.LocalizeCurrency(1234.5f), "$1,234.50");
}

TEST_F(Localization, AbbreviatesWithoutRoundingUp) {
    using namespace NumberUtil;
    // Four digits are shown at most. 12346 is 12.346K and rounds to 12.35K, but from 100 of a unit
    // on the one decimal is cut: 123.456K gives 123.4K. Negative values show "0", and 1e13 stops
    // at the cap of 999.9B.
    for (auto [value, text] : {std::pair{-5.0, "0"},
                               {9999.0, "9,999"},
                               {12346.0, "12.35K"},
                               {123456.0, "123.4K"},
                               {1e6, "1.00M"},
                               {1.01e6, "1.01M"},
                               {999999999999.0, "999.9B"},
                               {1e13, "999.9B"}}) {
        EXPECT_EQ(TruncateTo4Digits(value, *m_manager), text);
    }
    for (auto [value, text] : {std::pair{1234567890.0, "1.23B"}, {123456789.0, "123.4M"}}) {
        EXPECT_EQ(TruncateTo4Digits(value, *m_manager), text);
    }
    // The decimal is cut here as well: 1234.599K gives 1,234.5K. 1e16 would be 10,000,000B and
    // stops at the cap.
    for (auto [value, text] : {std::pair{0.0, "0"},
                               {999.0, "999"},
                               {1234599.0, "1,234.5K"},
                               {1234599999.0, "1,234.5M"},
                               {1234599999999.0, "1,234.5B"},
                               {1e16, "999,999.9B"}}) {
        EXPECT_EQ(TruncateTo7Digits(value, *m_manager), text);
    }
    // Whole millions only, with no step to billions: 1999.999999M is cut to 1,999M, and 1e15, a
    // thousand million millions, stops just below.
    for (auto [value, text] : {std::pair{0.0, "0"},
                               {999999.0, "999,999"},
                               {1999999999.0, "1,999M"},
                               {1001000000.0, "1,001M"},
                               {1e15, "999,999,999M"}}) {
        EXPECT_EQ(TruncateTo9Digits(value, *m_manager), text);
    }
    // Unlike the truncating functions, this one keeps the sign, and below a thousand it leaves the
    // value unabbreviated.
    EXPECT_EQ(ToKNotation(-1500, *m_manager), "-1.5K");
    EXPECT_EQ(ToKNotation(2500000, *m_manager), "2.5M");
    EXPECT_EQ(ToKNotation(999.5F, *m_manager), "999.5");
}

TEST_F(Localization, AFailedContentFileStaysAnErrorUntilItIsRetried) {
    // Two ways to fail: no asset at all, and a single byte, too short even for the two-byte length
    // of a text.
    const Ref<Object> badFiles[] = {nullptr, Make<Engine::TextAsset>("cut", Bytes{9})};
    for (const auto& bad : badFiles) {
        m_bundles->List("en-US_A");
        m_bundles->List("en-US_B");
        // In the second round the manager is already in Error, so this call must also start a new
        // load from there.
        m_manager->SetIsDlcAvailable(true);
        EXPECT_EQ(m_manager->CurrentManagerState(), State::Loading);
        m_bundles->Finish("en-US_A", bad);
        m_bundles->Finish("en-US_B", File({{"txt_b", "New"}}));
        // One good file does not make up for the bad one: the state is Error although "en-US_B"
        // arrived whole.
        EXPECT_EQ(m_manager->CurrentManagerState(), State::Error);
    }

    int changes = 0;
    m_manager->LocalizationChanged.Add([&](const String& locale) { changes += locale == "en-US"; });
    // The good file is in place before the load is asked for, so the load ends within the next
    // call and no frame has to pass.
    m_bundles->Finish("en-US_A", File({}));
    m_manager->SetIsDlcAvailable(true);
    EXPECT_TRUE(m_manager->IsReady());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m_manager->Translate("txt_b"), "New");
    // Failed loads must give their handles back too, or the two bad rounds would still be counted
    // here.
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
    EXPECT_TRUE(m_log.Contains("en-US_A: the language file could not be loaded."));
    EXPECT_TRUE(m_log.Contains("en-US_A: The language file ends in the middle of an entry."));
}

// A language file that the listing names but no bundle holds leaves the texts in error, and says why.
TEST_F(Localization, ALanguageFileThatNoBundleHoldsIsAnErrorThatSaysSo) {
    m_bundles->List("en-US_B");
    m_bundles->Withhold("en-US_A");
    m_manager->SetIsDlcAvailable(true);
    // Only the other file is ever finished. The manager must not wait for the withheld one, or it
    // would stay in Loading.
    m_bundles->Finish("en-US_B", File({{"txt_b", "New"}}));
    EXPECT_EQ(m_manager->CurrentManagerState(), State::Error);
    EXPECT_TRUE(
        m_log.Contains("Error loading language files: \"en-US_A\" isn't in a bundle.  Is your DLC up to date?"));
}

TEST_F(Localization, NeverLoadsForEverOrMixesLanguages) {
    m_manager->SetCurrentLanguage(Language::English);
    EXPECT_TRUE(m_manager->IsReady()) << "The same language is not loaded again";

    m_manager->SetIsDlcAvailable(true);
    EXPECT_TRUE(m_manager->IsReady()) << "The bundles hold no language file";

    m_bundles->List("en-US_A");
    m_manager->SetIsDlcAvailable(true);
    m_manager->SetCurrentLanguage(Language::French);
    // The English file arrives after the switch to French. Its texts belong to the language that
    // was left, so they must not count as available.
    m_bundles->Finish("en-US_A", File({{"txt_b", "Late"}}));
    EXPECT_FALSE(m_manager->HasStringsAvailable());
    // The packed content has only an English bootstrap file, so the French load must end in Error
    // and not go on without end.
    EXPECT_TRUE(StepUntil([&] { return m_manager->CurrentManagerState() == State::Error; })) << "No French bootstrap";
}

}  // namespace
}  // namespace Brask
