/*
 * Keeps the current language with its locale and culture, and offers the translation and
 * formatting that build on them. A derived class supplies the texts: `SetCurrentLanguage` stores
 * the new language and calls `LoadLanguage`, and `Translate` later asks `GetLocalizedString` for
 * each text. The change event at the end of a load tells listeners to fetch their texts again.
 */
#pragma once

#include "contracts/ui/i_localization_manager.h"

namespace Brask {

/// Everything about localization that does not depend on where the texts come from.
class LocalizationManager : public virtual ILocalizationManager {
public:
    const Culture& DeviceCulture() const override { return m_deviceCulture; }
    Language CurrentLanguage() const override { return m_currentLanguage; }
    void SetCurrentLanguage(Language language) override;
    const String& CurrentLocale() const override { return m_currentLocale; }
    const Culture& CurrentCultureInfo() const override { return m_currentCulture; }

    // With no parameters passed, the id may carry its own: "id:5" fills the first hole of "id"
    // with 5. With parameters passed, the id is looked up whole.
    String Translate(std::string_view stringId, const Values& parameters = {}) const override;
    String TranslateStringAndParams(std::string_view stringId, const Values& parameters) const override;
    void TranslateAndAssign(Engine::TextWidget& label, std::string_view stringId,
                            const Values& parameters = {}) const override;
    void AssignTranslatedText(Engine::TextWidget& label, const String& translatedText) const override;

    String LocalizeInteger(int64_t value) const override;
    String LocalizeInteger(std::string_view format, int64_t value) const override;
    String LocalizeDouble(double value) const override;
    String LocalizeTime(TimeSpan timeSpan) const override;
    String LocalizeDate(DateTime date) const override;
    String LocalizeCurrency(int64_t amount) const override;
    String LocalizeCurrency(float amount) const override;

    // `AssignTranslatedText` calls `RearrangeRTLText` only where this is true and the label wraps,
    // so a derived class has to override both to have an effect.
    bool IsRightToLeft() const override { return false; }
    String RearrangeRTLText(const String& input, const Engine::TextWidget&) const override { return input; }

protected:
    LocalizationManager();

    /// Stands in for the Arabic culture in numbers and dates.
    virtual const Culture& DefaultCulture() const = 0;
    /// The text of an id, with its holes still open.
    virtual String GetLocalizedString(std::string_view stringId, const Values& parameters) const = 0;
    /// Starts loading, and calls `OnLocalizationChanged` at the end.
    virtual void LoadLanguage(Language language) = 0;

    // Raises the event with a copy, so a listener that switches the language cannot alter the
    // string for those after it.
    void OnLocalizationChanged() const { LocalizationChanged.Raise(String(m_currentLocale)); }

private:
    const Culture& NumberCulture() const;
    String TranslateWithInlineParameters(std::string_view stringId, int depth) const;
    String InlineParameter(const String& field, int depth) const;
    String FillText(std::string_view stringId, const Values& parameters) const;

    Language m_currentLanguage = Language::English;
    // Tells the initial English from an English that was asked for.
    bool m_hasBegunLanguageLoad = false;
    // Empty until a language is first set.
    String m_currentLocale;
    Culture m_currentCulture;
    // Set once on construction; it does not follow the current language.
    Culture m_deviceCulture;
};

}  // namespace Brask
