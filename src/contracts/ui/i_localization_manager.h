#pragma once

#include "core/date_time.h"
#include "core/delegate.h"
#include "core/format.h"
#include "foundation/localization/language.h"

namespace Brask {

namespace Engine {
class TextWidget;
}

/// Turns localization ids into display text, and writes numbers and dates the way the current language does. Main
/// thread only.
class ILocalizationManager : public virtual Object {
public:
    using LocalizationChangedHandler = Event<const String&>;
    using LocalizationRefreshedHandler = Event<Language>;

    /// A language has finished loading; the argument is its locale.
    LocalizationChangedHandler LocalizationChanged;
    /// Heard by the text binders; nothing raises it.
    LocalizationRefreshedHandler LocalizationRefreshed;

    virtual const Culture& DeviceCulture() const = 0;
    virtual Language CurrentLanguage() const = 0;
    /// Loads the language, unless it is already the loaded one.
    virtual void SetCurrentLanguage(Language language) = 0;
    /// Null, and the invariant culture, until a language is set.
    virtual const String& CurrentLocale() const = 0;
    virtual const Culture& CurrentCultureInfo() const = 0;
    virtual bool IsReady() const = 0;

    /// The text of an id with its "{0}" holes filled: the id itself when it has no text, and "" while nothing is
    /// loaded. Without parameters the id may carry its own, as in `txt_gain:5,"quoted text",txt_other`.
    virtual String Translate(std::string_view stringId, const Values& parameters = {}) const = 0;
    /// Like `Translate`, but 32-bit integers and doubles are localized first, and texts are taken as ids.
    virtual String TranslateStringAndParams(std::string_view stringId, const Values& parameters) const = 0;
    virtual void TranslateAndAssign(Engine::TextWidget& label, std::string_view stringId,
                                    const Values& parameters = {}) const = 0;
    virtual void AssignTranslatedText(Engine::TextWidget& label, const String& translatedText) const = 0;

    /// With digit grouping.
    virtual String LocalizeInteger(int64_t value) const = 0;
    /// The grouped number in the "{0}" of a pattern; "" for a bad pattern.
    virtual String LocalizeInteger(std::string_view format, int64_t value) const = 0;
    /// Grouped, with at most two decimals and no leading zero.
    virtual String LocalizeDouble(double value) const = 0;
    /// As in "27:05:09".
    virtual String LocalizeTime(TimeSpan timeSpan) const = 0;
    virtual String LocalizeDate(DateTime date) const = 0;
    virtual String LocalizeCurrency(int64_t amount) const = 0;
    virtual String LocalizeCurrency(float amount) const = 0;

    virtual bool IsRightToLeft() const = 0;
    virtual String RearrangeRTLText(const String& input, const Engine::TextWidget& label) const = 0;
};

}  // namespace Brask
