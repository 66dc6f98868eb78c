/*
 * Hands the world's component and settings types to the type registry in four batches: camera and
 * unit settings, waypoints, animation, and billboards with materials. RegisterWorldTypes keeps no
 * state of its own; its whole effect is on the registry that the caller passes in. A further world
 * type joins by being named in one of the batches.
 */
#include "world/register_types.h"

#include "contracts/world/camera_modes.h"
#include "core/type_registry.h"
#include "services/game/world/unit_visual_settings.h"
#include "ui/presentation/panels/full_screen_panel_component_manager.h"
#include "world/common/animation_event_controller.h"
#include "world/common/animation_variation.h"
#include "world/common/animator_params.h"
#include "world/common/destroy_self_particle.h"
#include "world/common/facing.h"
#include "world/common/resetable_animator.h"
#include "world/common/waypoint_agent.h"

namespace Brask {

void RegisterWorldTypes(TypeRegistry& types) {
    // Types go in as template arguments, so no instances are needed here.
    types.Add<FullScreenPanelComponentManager, TouchCameraSettings, TouchCameraProperties, UnitVisualSettings>();
    types.Add<Waypoint, WaypointAgent, FormationController>();
    types.Add<AnimatorParam, AnimatorIntParam, AnimatorTriggerParam, AnimatorParams, ResetableAnimator,
              ResetableAnimatorPool, ResetStateBehaviour, AnimatorSpeedAdjuster, StateRandomDelay, RandomAnim,
              RandomStartTime, RandomStartTimeLegacy, AnimationEventController, DestroySelfParticle>();
    types.Add<AtmosphereBillboard, AxisAlignedBillboard, ScreenAlignedBillboard, LookAt, LookAtObject, LookAtCamera,
              RandomMaterial>();
}

}  // namespace Brask
