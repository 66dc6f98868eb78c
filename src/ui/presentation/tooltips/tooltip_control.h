#pragma once

#include "contracts/ui/i_tooltip_service.h"
#include "services/game/audio/brask_sound.h"
#include "ui/binding/binders/smart_binder.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"

namespace Brask {

/// What a press raises besides the tooltip; see `ButtonResult`.
BRASK_ENUM(TooltipButtonResult, Action, DataAction, ActionWithKey, None);

/// Makes the button on its object open a tooltip about the model at its key.
class TooltipControl final : public BraskControlBase<ModelBase> {
public:
    static void Describe(Fields<TooltipControl>& fields);

    void OnButtonPressed();

    String TooltipAssetName = "";
    TooltipButtonResult Result = TooltipButtonResult::DataAction;
    /// Empty for none.
    String ActionName = "";
    TooltipAnchorLocation AnchorLocation = TooltipAnchorLocation::TopLeft;
    Ref<CrossLayerAnchorPoint> TooltipAnchorPoint;
    bool KeepOnScreen = false;
    Ref<BraskSound> Sound;

private:
    void OnWake() override;
    void OnDestroy() override;
    UIDataKeyRoot AbsoluteKey() const;

    Ref<IActionDispatcher> m_buttonActionDispatcher;
    Subscriptions m_buttonSubscription;
};

}  // namespace Brask
