#pragma once

#include "core/enum.h"

namespace Brask {

/// The numbers are stored in the player's preferences. `Longest` is no language: it stands for the longest translation
/// of each text, for checking layouts.
BRASK_ENUM(Language, English, French, Italian, German, Russian, Turkish, BrazilianPortuguese, Dutch, Japanese,
           Norwegian, Danish, Swedish, SimplifiedChinese, MexicanSpanish, Spanish, Korean, Portuguese, Arabic,
           TraditionalChinese, Indonesian, Thai, Longest);

namespace LocalizationHelpers {

/// Localization ids begin with "txt_"; other text is shown as it stands.
inline bool IsProbablyStringId(std::string_view value) {
    return value.starts_with("txt_");
}

/// Such as "en-US". Throws `OutOfRangeError` for an undeclared value.
String GetLocaleForLanguage(Language language);
/// English when no language has exactly this locale.
Language GetLanguageForLocale(std::string_view locale);
/// The two-letter region of the language's locale.
String GetCountryCode(Language language);

}  // namespace LocalizationHelpers

/// The parts of a locale text such as "pt_BR"; null where the text has none.
struct DetectedLocale {
    String Language;
    String Country;
};

/// Finds the game language that suits the device.
namespace SystemLanguageQuerier {

DetectedLocale GetDetectedLocale();
/// English when nothing fits.
Language GetSystemLanguage();

}  // namespace SystemLanguageQuerier
}  // namespace Brask
