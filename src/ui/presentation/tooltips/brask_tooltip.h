#pragma once

#include <array>

#include "contracts/ui/i_tooltip_service.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"
#include "ui/presentation/popups/brask_popup.h"

namespace Brask {

/// A small popup that stands next to an anchor point, follows it, and stays inside its layer.
class BraskTooltip : public BraskPopup {
public:
    static void Describe(Fields<BraskTooltip>& fields);

    using BraskPopup::Initialize;
    void Initialize(const TooltipInitializeData& data);
    /// Lets go of the point it stood beside as well: a copy back in the pool must not go with that point's row.
    void CleanUp() override;
    void SetContentAnchors(TooltipAnchorLocation location);
    /// Pushes the body back inside the layer.
    void UpdateTooltipPosition(const Ref<CrossLayerAnchor>& anchor);

    /// Its child content is the tooltip's body.
    Ref<CrossLayerAnchor> TooltipAnchor;
    WeakRef<CrossLayerAnchorPoint> AnchorPoint;

private:
    Ref<Engine::RectTransform> m_contentTransform;
    std::array<Vector3, 4> m_layerWorldCorners{};
};

}  // namespace Brask
