/*
 * Applies the number of outstanding disables to the event systems found in the scenes.
 */
#include "services/game/platform/event_system_service.h"

#include "engine/canvas/event_system.h"
#include "engine/scene/scene.h"

namespace Brask {

void EventSystemService::SetDisableCount(int count) {
    // Stored first, because `IsActive()` reads it in the loop.
    m_disableCount = count;
    for (const auto& system : Engine::Scenes::FindComponents<Engine::EventSystem>()) system->SetEnabled(IsActive());
}

}  // namespace Brask
