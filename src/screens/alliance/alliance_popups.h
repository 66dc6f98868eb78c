#pragma once

#include "components/forward.h"
#include "contracts/ui/message_box_types.h"
#include "core/delegate.h"

namespace Brask {

class IServiceContext;

/// The message boxes of the alliance and coalition screens. They hold the services, not the screen, so that an answer
/// that arrives after the screen closed still reaches the player.
namespace AlliancePopups {

/// On the local popup layer: the request goes out only from the confirm button. The back key is the cancel, so that a
/// button that waits on the answer is offered again however the box is left.
void Confirm(IServiceContext& services, PopupText title, PopupText message, PopupText confirmLabel, Action onConfirm,
             Action onCancel = nullptr);
/// A refusal on the global popup layer, under "txt_general_error_title", closed by its close button.
void ShowError(IServiceContext& services, PopupText message);
/// A box with one "txt_btn_ok" button, which runs `onOk`.
void ShowMessage(IServiceContext& services, UILayerId layer, PopupText title, PopupText message, Action onOk = nullptr);

/// What to tell the player of a pledge of support that was not carried out; null for one that was. A missing answer
/// counts as an unknown error.
const char* PledgeRefusal(const Ref<AlliancePledgeResultData>& result);

}  // namespace AlliancePopups

}  // namespace Brask
