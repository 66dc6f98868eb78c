#pragma once

#include "core/enum.h"

namespace Brask {

class IServiceContext;

/// What a panel or a navigation state does with the back button. Only `None` lets it go on to what lies below.
BRASK_ENUM(AndroidBackButtonPanelResponse, None, Backtrack, NavigationAction, Action, Suspend, Block);
using AndroidBackButtonStateResponse = AndroidBackButtonPanelResponse;

/// Carries a response out, and tells whether the press is used up. `actionName` names the transition or the UI action.
/// During the first session every response asks to quit.
bool RespondToBackButton(IServiceContext& services, AndroidBackButtonPanelResponse response, const String& actionName,
                         const String& quitReason);

}  // namespace Brask
