/*
 * Turns dev rush on at start only when its launch parameter equals "true".
 */
#include "services/game/dev/dev_options_service.h"

#include "engine/platform/device.h"

namespace Brask {

DevOptionsService::DevOptionsService()
    : m_isUsingDevRush(Engine::Device::LaunchParameters().Get(DevRushParameter) == "true") {}

}  // namespace Brask
