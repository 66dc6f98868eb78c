/*
 * Creates a shared processor for its first holder, hands the same one to later holders and removes
 * it from the entity manager when the last one lets go. The table filled in the constructor
 * decides which classes can be shared, and the map of active processors records who holds what.
 * Holders are kept as weak references, so being listed does not keep them alive.
 */
#include "processors/shared_processor_service.h"

#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/player_base/research_processors.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/tasks/operations_processor.h"

namespace Brask {

namespace {

// Gives every constructor the one signature that Instantiator needs; sharing another class takes a
// new row in the table below.
template <class T>
Ref<DataProcessor> MakeProcessor(IServiceContext& services) {
    return Make<T>(services);
}

}  // namespace

SharedProcessorService::SharedProcessorService(IServiceContext& services)
    : m_services(&services),
      m_processorInstantiators{
          {typeid(UnitTrainingBuildingUIProcessor), MakeProcessor<UnitTrainingBuildingUIProcessor>},
          {typeid(UnitRepairBuildingUIProcessor), MakeProcessor<UnitRepairBuildingUIProcessor>},
          {typeid(BuildingResearchProcessor), MakeProcessor<BuildingResearchProcessor>},
          {typeid(OperationCollectionProcessor), MakeProcessor<OperationCollectionProcessor>},
      } {}

Ref<DataProcessor> SharedProcessorService::Register(std::type_index type, const Object* caller) {
    const WeakRef user(caller);
    if (ActiveProcessorInfo* active = m_activeProcessors.Find(type)) {
        if (!Contains(active->UserRefs, user)) active->UserRefs.push_back(user);
        return active->Processor;
    }
    // A class missing from the table yields a null function pointer, hence the null result.
    const Instantiator instantiate = m_processorInstantiators.GetOrDefault(type);
    if (!instantiate) return nullptr;
    auto processor = instantiate(*m_services.Lock());
    processor->Initialize();
    m_services->EntityManager()->AddProcessor(processor);
    m_activeProcessors.Add(type, {processor, {user}});
    return processor;
}

void SharedProcessorService::Unregister(std::type_index type, const Object* caller) {
    ActiveProcessorInfo* active = m_activeProcessors.Find(type);
    if (!active || !RemoveFirst(active->UserRefs, WeakRef(caller)) || !active->UserRefs.empty()) return;
    // Removing the map entry invalidates `active`, so the processor is held here until the entity
    // manager has dropped it.
    const auto processor = active->Processor;
    m_activeProcessors.Remove(type);
    m_services->EntityManager()->RemoveProcessor(processor);
}

void SharedProcessorService::OnDispose() {
    // With both maps emptied, a late Register returns null and a late Unregister does nothing.
    m_processorInstantiators.Clear();
    for (const auto& [type, active] : std::exchange(m_activeProcessors, {}))
        m_services->EntityManager()->RemoveProcessor(active.Processor);
}

}  // namespace Brask
