/*
 * Puts a configured list of processors into the entity manager when its state is entered and takes
 * them out when it is left. They are created by name on the first entry, and the collection is
 * kept for later ones.
 */
#include "navigation/data_processor_holder_nav_state.h"

#include "foundation/entity/data_processor.h"
#include "foundation/entity/entity_manager.h"

namespace Brask {

void DataProcessorHolderNavState::Describe(Fields<DataProcessorHolderNavState>& fields) {
    fields.Base<BraskStatelyBehaviour>().Add("DataProcessors", &DataProcessorHolderNavState::DataProcessors);
}

void DataProcessorHolderNavState::OnStateEnter() {
    if (DataProcessors.empty()) return;
    if (!m_dataProcessorCollection) {
        auto collection = Make<DataProcessorCollection>();
        for (const String& name : DataProcessors) collection->Add(ProcessorFactories::Create(name, Services()));
        m_dataProcessorCollection = collection;
    }
    // Needed on every entry, not just the first, because leaving clears the processors.
    m_dataProcessorCollection->InitializeProcessors();
    m_dataProcessorCollection->AddProcessors(*Services().EntityManager());
}

void DataProcessorHolderNavState::OnStateLeave() {
    // With an empty list, or without a completed entry, nothing was added and there is nothing to
    // take out.
    if (!m_dataProcessorCollection || !m_dataProcessorCollection->IsAdded()) return;
    m_dataProcessorCollection->RemoveProcessors(*Services().EntityManager());
    m_dataProcessorCollection->ClearProcessors();
}

}  // namespace Brask
