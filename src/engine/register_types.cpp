/*
 * Adds the engine's component and asset types to the registry it is given, leaving the canvas
 * types to a function of their own.
 */
#include "engine/register_types.h"

#include "core/type_registry.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/assets/model.h"
#include "engine/assets/quality_settings.h"
#include "engine/assets/shader_variant_collection.h"
#include "engine/audio/switch_trigger.h"
#include "engine/canvas/canvas_types.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "engine/video/video_player.h"

namespace Brask::Engine {

// The types are template arguments, so each needs its full header included above. A new engine
// type has to be named in one of these calls, or this function does not add it.
void RegisterTypes(TypeRegistry& types) {
    types.Add<Transform>();
    types.Add<AnimationClip, AnimationGraph, Animator, PlayableDirector>();
    types.Add<ShaderVariantCollection, SwitchTrigger>();
    types.Add<Camera, Material, Mesh, MeshRenderer, Shader, Sprite, SpriteRenderer>();
    types.Add<Light, LineRenderer, ParticleSystem, SkinnedMeshRenderer>();
    types.Add<BoxCollider, MeshCollider, ModelInstance>();
    types.Add<QualityLevels>();
    types.Add<VideoPlayer>();
    // Canvas types are listed in that function, so a new one belongs there.
    RegisterCanvasTypes(types);
}

}  // namespace Brask::Engine
