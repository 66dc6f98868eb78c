/*
 * Hands HyperspaceEffectController, FTUEVideoControl and VideoNavState to the caller's
 * TypeRegistry in a single Add call.
 */
#include "first_session/register_types.h"

#include "core/type_registry.h"
#include "first_session/script/ftue_video.h"
#include "first_session/script/hyperspace_effect_controller.h"

namespace Brask {

void RegisterFirstSessionTypes(TypeRegistry& types) {
    types.Add<HyperspaceEffectController, FTUEVideoControl, VideoNavState>();
}

}  // namespace Brask
