#pragma once

#include "contracts/ui/i_localization_manager.h"

namespace Brask {

BRASK_ENUM(LocalizationManagerState, Initial, Loading, Ready, Error);

/// The localization manager, together with the loading of its language files.
class ILocalizationService : public virtual ILocalizationManager {
public:
    Event<LocalizationManagerState> OnStateChanged;

    virtual bool HasStringsAvailable() const = 0;
    virtual const std::vector<Language>& SupportedLanguages() const = 0;
    virtual bool IsLanguageSupported(Language language) const = 0;

    /// Whether the content bundles may be searched for language files. Setting it to true loads them.
    virtual bool IsDlcAvailable() const = 0;
    virtual void SetIsDlcAvailable(bool isAvailable) = 0;
};

}  // namespace Brask
