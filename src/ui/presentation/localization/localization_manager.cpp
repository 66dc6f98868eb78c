/*
 * Turns localization ids into finished text, and numbers, times and dates into their local form.
 * `Translate` takes parameters either from the caller or, if there are none, from the id itself,
 * where they follow a colon. Inline parameters are resolved first, by recursion where they are ids
 * in turn, and `FillText` then fetches the text from the derived class and fills its holes. Most
 * number formatting goes through `NumberCulture`, which follows the current language.
 */
#include "ui/presentation/localization/localization_manager.h"

#include <charconv>

#include "core/numbers.h"
#include "engine/canvas/text_widget.h"
#include "engine/platform/device.h"

namespace Brask {
namespace {

/// Texts that players wrote can end up as ids, and each colon in one is a level of recursion.
constexpr int MaxInlineDepth = 16;

// Needs exactly four hexadecimal digits: "00e9" gives U+00E9, while "12" or "12g4" gives nothing.
std::optional<char16_t> ParseCodeUnit(std::u16string_view digits) {
    const String text = FromUtf16(digits);
    const char* end = text.CStr() + text.Size();
    uint16_t unit = 0;
    if (text.Size() != 4 || std::from_chars(text.CStr(), end, unit, 16).ptr != end) return std::nullopt;
    return unit;
}

/// Resolves backslash escapes. Before any other character, the backslash is dropped.
String UnEscape(std::string_view field) {
    // The two strings run in parallel: "n" is at index 4 of the letters, and the line feed at
    // index 4 of the controls.
    constexpr std::u16string_view Letters = u"abefnrtv", Controls = u"\a\b\x1b\f\n\r\t\v";
    const std::u16string text = ToUtf16(field);
    std::u16string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result += text[i];
        } else if (const size_t control = Letters.find(text[++i]); control != Letters.npos) {
            result += Controls[control];
        } else if (auto unit = text[i] == u'u' ? ParseCodeUnit(text.substr(i + 1, 4)) : std::nullopt) {
            result += *unit;
            // Skips the four digits; the loop's own step then moves past the last one.
            i += 4;
        } else {
            result += text[i];
        }
    }
    return FromUtf16(result);
}

/// Splits at the commas that are neither quoted nor escaped. Fields keep their quotes.
std::vector<String> SplitLine(std::string_view line) {
    std::vector<String> fields;
    size_t start = 0;
    bool inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            inQuotes = !inQuotes;
        } else if (line[i] == '\\') {
            // Steps over the escaped character, so that `\"` does not toggle the quotes and `\,`
            // does not split. The backslash itself goes later, in `UnEscape`.
            ++i;
        } else if (line[i] == ',' && !inQuotes) {
            fields.push_back(UnEscape(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last field has no comma behind it. An empty line therefore still gives one empty field.
    fields.push_back(UnEscape(line.substr(start)));
    return fields;
}

}  // namespace

LocalizationManager::LocalizationManager()
    : m_deviceCulture(Culture::FromName(Replace(Engine::Device::Description().Locale, "_", "-"))) {}

void LocalizationManager::SetCurrentLanguage(Language language) {
    // The language starts out as English, so without the flag a first request for English would
    // load nothing.
    if (m_hasBegunLanguageLoad && language == m_currentLanguage) return;
    // The locale comes first, since a load that ends at once announces it.
    m_currentLocale = LocalizationHelpers::GetLocaleForLanguage(language);
    m_currentCulture = Culture::FromName(m_currentLocale);
    m_currentLanguage = language;
    m_hasBegunLanguageLoad = true;
    LoadLanguage(language);
}

String LocalizationManager::Translate(std::string_view stringId, const Values& parameters) const {
    return parameters.empty() ? TranslateWithInlineParameters(stringId, 0) : FillText(stringId, parameters);
}

// Commas belong to the outermost id unless escaped. "a:b:1,2" gives "a" the parameters "b:1" and
// "2", while "a:b:1\,2" gives it the single parameter "b:1,2", which is then split for "b". At the
// depth limit the rest is looked up whole, colons included.
String LocalizationManager::TranslateWithInlineParameters(std::string_view stringId, int depth) const {
    const size_t colon = stringId.find(':');
    if (colon == stringId.npos || depth == MaxInlineDepth) return FillText(stringId, {});
    Values parameters;
    for (const String& field : SplitLine(stringId.substr(colon + 1)))
        parameters.push_back(InlineParameter(field, depth));
    return FillText(stringId.substr(0, colon), parameters);
}

String LocalizationManager::InlineParameter(const String& field, int depth) const {
    // Quotes mark literal text, so a quoted 5 is neither formatted nor looked up. The size check
    // keeps a lone quote from counting as both ends.
    if (field.Size() >= 2 && field.StartsWith("\"") && field.EndsWith("\""))
        return field.Substring(1, field.Size() - 2);
    if (auto integer = TryParseLong(field)) return LocalizeInteger(*integer);
    if (auto number = TryParseDouble(field)) return LocalizeDouble(*number);
    return TranslateWithInlineParameters(field, depth + 1);
}

String LocalizationManager::FillText(std::string_view stringId, const Values& parameters) const {
    String text = GetLocalizedString(stringId, parameters);
    // Without parameters the text is not formatted at all, so its braces stay as they are.
    if (parameters.empty()) return text;
    try {
        return FormatList(text, parameters, DeviceCulture());
    } catch (const FormatError&) {
        // A text whose holes do not fit the parameters is shown unfilled instead of failing the
        // caller.
        return text;
    }
}

String LocalizationManager::TranslateStringAndParams(std::string_view stringId, const Values& parameters) const {
    // Works on a copy. Values of other types stay as they are, and `FillText` formats them with
    // the device's culture.
    Values localized = parameters;
    for (Value& parameter : localized) {
        if (parameter.Is<int32_t>()) {
            parameter = LocalizeInteger(parameter.As<int32_t>());
        } else if (parameter.Is<double>()) {
            parameter = LocalizeDouble(parameter.As<double>());
        } else if (parameter.Is<String>()) {
            // A string counts as an id here, so a colon in it starts inline parameters.
            parameter = Translate(parameter.As<String>());
        }
    }
    return Translate(stringId, localized);
}

void LocalizationManager::TranslateAndAssign(Engine::TextWidget& label, std::string_view stringId,
                                             const Values& parameters) const {
    AssignTranslatedText(label, Translate(stringId, parameters));
}

void LocalizationManager::AssignTranslatedText(Engine::TextWidget& label, const String& translatedText) const {
    label.SetText(label.WordWrap() && IsRightToLeft() ? RearrangeRTLText(translatedText, label) : translatedText);
}

const Culture& LocalizationManager::NumberCulture() const {
    return m_currentLanguage == Language::Arabic ? DefaultCulture() : m_currentCulture;
}

String LocalizationManager::LocalizeInteger(int64_t value) const {
    return FormatValue(value, "n0", NumberCulture());
}

String LocalizationManager::LocalizeInteger(std::string_view format, int64_t value) const {
    try {
        // The number is already text when it goes into the hole: 1500 with "{0} XP" gives "1,500
        // XP" for en-US. A malformed format gives an empty string.
        return Format(NumberCulture(), format, LocalizeInteger(value));
    } catch (const FormatError&) {
        return "";
    }
}

String LocalizationManager::LocalizeDouble(double value) const {
    return FormatValue(value, "#,#.##", NumberCulture());
}

String LocalizationManager::LocalizeTime(TimeSpan timeSpan) const {
    // Hours are not carried over into days: 26 hours, 5 minutes and 9 seconds give "26:05:09".
    return Format("{0:0}:{1:00}:{2:00}", ToInt(timeSpan.TotalHours()), timeSpan.Minutes(), timeSpan.Seconds());
}

String LocalizationManager::LocalizeDate(DateTime date) const {
    return date.ToString("d", NumberCulture());
}

String LocalizationManager::LocalizeCurrency(int64_t amount) const {
    return FormatValue(amount, "c", NumberCulture());
}

String LocalizationManager::LocalizeCurrency(float amount) const {
    return FormatValue(amount, "c", NumberCulture());
}

}  // namespace Brask
