#pragma once

#include <climits>

#include "core/delegate.h"

namespace Brask {

class PopupBase;

/// Where the popup queues get their popups from.
class IPopupProvider : public virtual Object {
public:
    /// Is given null when the popup cannot be had.
    using FetchCallback = Delegate<void(const String& popupId, const Ref<PopupBase>& popup)>;

    /// Calls back at once or in a later frame.
    virtual void FetchPopup(const String& popupId, FetchCallback callback) = 0;
    virtual void ReleasePopup(const Ref<PopupBase>& popup) = 0;
    virtual bool IsPopupReady(const String& popupId) const = 0;
};

/// Queues of popups, one for each layer, of which each shows one popup at a time.
class IPopupManager : public virtual Object {
public:
    /// What an activation gives while there is no provider or no such layer.
    static constexpr int INVALID_ID = INT_MIN;

    virtual void DeactivateAllPopups() = 0;

    /// Also forgets the provider.
    virtual void Reset() = 0;

    /// Displayed or pushed aside.
    virtual bool IsPopupActive(int popupInstanceId) const = 0;
    virtual bool IsPopupDisplayed(int popupInstanceId) const = 0;
    virtual bool IsAnyPopupActive() const = 0;
    virtual bool AreAnyPopupsInTransition() const = 0;
    virtual void RegisterPopupProvider(const Ref<IPopupProvider>& popupProvider) = 0;
};

}  // namespace Brask
