#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

class DataProcessor;
class DataProcessorCollection;

/// Keeps some processors in the entity store while its state is entered. They are made once and used again.
class DataProcessorHolderNavState final : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<DataProcessorHolderNavState>& fields);

    void OnStateEnter() override;
    void OnStateLeave() override;

    /// Class names.
    std::vector<String> DataProcessors;

private:
    Ref<DataProcessorCollection> m_dataProcessorCollection;
};

}  // namespace Brask
