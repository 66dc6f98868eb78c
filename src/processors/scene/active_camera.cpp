/*
 * Asks for the active game camera afresh on each call, so callers can detect a switch.
 */
#include "processors/scene/active_camera.h"

#include "contracts/world/i_game_camera.h"
#include "engine/render/camera.h"

namespace Brask {

Ref<Engine::Camera> GetActiveCamera() {
    const auto game = IGameCamera::Active();
    return game ? game->Camera() : nullptr;
}

}  // namespace Brask
