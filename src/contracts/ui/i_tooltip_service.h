#pragma once

#include "contracts/ui/i_popup_manager.h"
#include "core/enum.h"
#include "foundation/binding/ui_data_key.h"

namespace Brask {

class CrossLayerAnchorPoint;

/// Where a tooltip's body stands, seen from its anchor.
BRASK_ENUM(TooltipAnchorLocation, TopLeft, TopMid, TopRight, MidLeft, Mid, MidRight, BottomLeft, BottomMid,
           BottomRight);

/// The request for one tooltip.
struct TooltipInitializeData {
    /// The tooltip's popup id.
    String TooltipAssetName;
    String TooltipModelName;
    Ref<CrossLayerAnchorPoint> AnchorPoint;
    /// The prefix of the relative keys in the tooltip.
    UIDataKeyRoot DataKey;
    TooltipAnchorLocation TooltipLocation = TooltipAnchorLocation::MidRight;
    /// Only carried along: every tooltip is kept inside its layer.
    bool bKeepOnScreen = false;
};

/// Shows one tooltip at a time, on the tooltip layer. The action "CloseTooltip" closes all that are open or waiting.
class ITooltipService : public virtual IPopupManager {
public:
    /// Pushes the one on show aside. Does nothing without a popup provider or a tooltip layer.
    virtual void ActivateTooltip(const TooltipInitializeData& data) = 0;
    virtual void DeactivateAllTooltips() = 0;
};

}  // namespace Brask
