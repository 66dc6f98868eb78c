#pragma once

#include "core/enum.h"

namespace Brask {

/// The bands of the screen's drawing order. A member's name is the layer's id and the name of its scene object.
BRASK_ENUM(UILayerId, Bottom3DLayer = 5, WorldLayer = 10, HudLayer = 20, ExpandedHudLayer = 25, MainLayer = 30,
           MainLayerBoot = 31, Main3DLayer = 40, MainUpperLayer = 50, ChatLayer1 = 52, GloballyAcessibleMenus = 60,
           ToastLayer = 64, GloballyAccessible3DLayer = 65, ChatLayer = 68, TooltipLayer = 69, LocalPopupLayer = 70,
           TutorialLayer = 75, WipeLayer = 80, WipeLayerBoot = 81, GlobalPopupLayer = 90);

BRASK_ENUM(UILayerEventId, BackButtonPressed);

/// The backdrops that panels and popups can ask for.
BRASK_ENUM(ScrimTypeId, None, DefaultScrim, TransparentScrim, MainHudTopScrim, MainHudBottomScrim, TooltipScrim,
           RadialScrim, UnitTrainingScrim, SemiTransparentScrim, ConflictVignetteScrim);

}  // namespace Brask
