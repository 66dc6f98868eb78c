/*
 * Start and Stop mirror each other: Start builds a processor for the building, binds the callbacks
 * and puts it in the entity store, and Stop undoes this. The services are held weakly, so Stop
 * removes the processor only while they live.
 */
#include "screens/base/buildings/building_progress_watch.h"

#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"

namespace Brask {

void BuildingProgressWatch::Start(IServiceContext& services, const EntityId& buildingId, Action onProgress,
                                  Action onLevelChanged) {
    // One watch has at most one processor in the store.
    Stop();
    m_services = &services;
    auto processor = Make<BuildingUpgradeProgressDataProcessor>(services, buildingId);
    m_subscriptions.Add(processor->ProgressUpdate, std::move(onProgress));
    if (onLevelChanged) m_subscriptions.Add(processor->LevelChanged, std::move(onLevelChanged));
    processor->Initialize();
    m_processor = processor;
    services.EntityManager()->AddProcessor(processor);
}

void BuildingProgressWatch::Stop() {
    // Callbacks go first, so the removal below can't reach the screen.
    m_subscriptions.Clear();
    // A second Stop finds null here and does nothing more.
    const auto processor = std::exchange(m_processor, nullptr);
    const auto services = m_services.Lock();
    if (processor && services) {
        if (const auto entities = services->EntityManager()) entities->RemoveProcessor(processor);
    }
}

}  // namespace Brask
