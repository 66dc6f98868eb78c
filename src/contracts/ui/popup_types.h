#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

/// Where a new popup enters its layer's queue. `Active` pushes aside the popup on screen, which comes back later.
BRASK_ENUM(PopupPosition, Active, NextInLine, LastInLine);

BRASK_ENUM(AndroidBackButtonPopupResponse, CloseWithDefaultAction, None, Suspend, Block);

/// What a popup is initialized from, each time it comes on screen.
class PopupInitializationDetails : public virtual Object {
public:
    /// The confirming choice.
    Action DefaultAction;

    /// Runs however the popup is closed.
    Action CloseAction;
};

/// The base of the details of the game's popups.
class BraskPopupInitializationDetails : public PopupInitializationDetails {
public:
    /// Whether `AndroidBackButtonHandling` replaces the popup's own response for this showing.
    bool OverrideAndroidBackButtonHandling = false;
    AndroidBackButtonPopupResponse AndroidBackButtonHandling = AndroidBackButtonPopupResponse::CloseWithDefaultAction;
};

/// What the app-rating popup runs for each of its buttons.
class AppRatingPopupDetails final : public BraskPopupInitializationDetails {
public:
    Action CancelAction;
    Action NeverAction;
    Action RateAction;
};

}  // namespace Brask
