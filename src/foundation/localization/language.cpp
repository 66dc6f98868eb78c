/*
 * Maps the game's languages to locale texts and back, and picks a language for the device.
 * `GetSystemLanguage` drives the detection: it has the device's locale text split into a language
 * and a country, and `BestFit` then tries the rules from top to bottom, with English as the answer
 * when none matches. `Locales` holds one exact text per language, while the rules let several
 * device locales lead to the same language.
 */
#include "foundation/localization/language.h"

#include <array>

#include "core/engine_log.h"
#include "engine/platform/device.h"

namespace Brask {
namespace {

// Indexed by the number of the `Language`, so the order must follow the enum. The last entry
// serves `Longest`.
constexpr std::array<std::string_view, 22> Locales{
    "en-US", "fr-FR", "it-IT", "de-DE", "ru-RU", "tr-TR", "pt-BR", "nl-NL", "ja-JP", "nb-NO", "da-DK",
    "sv-SE", "zh-CN", "es-MX", "es-ES", "ko-KR", "pt-PT", "ar-AE", "zh-HK", "id-ID", "th-TH", "en-US"};

struct DetectionRule {
    Language Result;
    std::string_view Code;
    /// Empty for any.
    std::string_view Country = {};
    bool CodeIsPrefix = false;

    bool Matches(const String& code, const String& country) const {
        return (CodeIsPrefix ? code.StartsWith(Code) : code == Code) && (Country.empty() || country == Country);
    }
};

using enum Language;
// Portuguese, Chinese and Spanish need a listed country, the others match on the code alone. So
// "es_US" gives `MexicanSpanish`, while "es_AR" fits no rule and ends in the English default.
constexpr DetectionRule DetectionRules[] = {
    {Portuguese, "pt", "pt"},
    {BrazilianPortuguese, "pt", "br", true},
    {SimplifiedChinese, "zh", "cn"},
    {SimplifiedChinese, "zh", "sg"},
    {TraditionalChinese, "zh", "tw"},
    {TraditionalChinese, "zh", "hk"},
    {TraditionalChinese, "zh", "mo"},
    {MexicanSpanish, "es", "mx"},
    {MexicanSpanish, "es", "us"},
    {Spanish, "es", "es", true},
    {English, "en"},
    {French, "fr"},
    {Italian, "it"},
    {German, "de"},
    {Russian, "ru"},
    {Turkish, "tr"},
    {Dutch, "nl"},
    {Japanese, "ja"},
    {Norwegian, "nb"},
    {Danish, "da"},
    {Swedish, "sv"},
    {Korean, "ko"},
    {Arabic, "ar"},
    {Indonesian, "id"},
    {Indonesian, "in"},
    {Thai, "th"},
};

Language BestFit(const DetectedLocale& locale) {
    // The rules are written in lower case, and a device may report "BR".
    const String code = ToLower(locale.Language), country = ToLower(locale.Country);
    for (const DetectionRule& rule : DetectionRules) {
        if (rule.Matches(code, country)) return rule.Result;
    }
    EngineLog::Info("No best fit language found! Defaulting to English...");
    return English;
}

}  // namespace

String LocalizationHelpers::GetLocaleForLanguage(Language language) {
    return At(Locales, static_cast<int>(language));
}

Language LocalizationHelpers::GetLanguageForLocale(std::string_view locale) {
    auto found = std::ranges::find(Locales, locale);
    // The index is the language's number. "en-US" stands in the table twice, and the first hit
    // makes it English and not `Longest`.
    return found == Locales.end() ? English : static_cast<Language>(found - Locales.begin());
}

String LocalizationHelpers::GetCountryCode(Language language) {
    const String locale = GetLocaleForLanguage(language);
    return locale.Substring(locale.Find("-") + 1);
}

DetectedLocale SystemLanguageQuerier::GetDetectedLocale() {
    const String& text = Engine::Device::Description().Locale;
    DetectedLocale locale;
    // The two searches differ because a script may stand between the parts: "zh-Hans_CN" is cut at
    // 2 for "zh" and at 7 for "CN".
    if (size_t end = text.View().find_first_of("-_"); end != String::npos) locale.Language = text.Substring(0, end);
    if (size_t mark = text.View().find_first_of("_@"); mark != String::npos)
        locale.Country = text.Substring(mark + 1, 2);
    EngineLog::Info(
        fmt::format("Device selected locale is '{0}', device selected language is '{1}'.", text, locale.Language));
    return locale;
}

Language SystemLanguageQuerier::GetSystemLanguage() {
    const DetectedLocale locale = GetDetectedLocale();
    EngineLog::Info(
        fmt::format("Detected language is '{0}', detected country is '{1}'", locale.Language, locale.Country));
    const Language language = BestFit(locale);
    EngineLog::Info("System Language Detected - " + EnumName(language).Str());
    return language;
}

}  // namespace Brask
