#include "states/register_types.h"

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/type_registry.h"
#include "navigation/data_processor_holder_nav_state.h"
#include "states/stately/stately_behaviours.h"
#include "states/stately/stately_state.h"

namespace Brask {

void RegisterStateTypes(TypeRegistry& types) {
    types.Add<StatelyState, StatelyStateMachine, StateMachineReference, StateMachineRunner>();
    types.Add<StatelyAutoTransition, StatelyDelayedLoader, StatelyNamePrinter>();
    types.Add<NavigationRequest, WaitNavState, DataProcessorHolderNavState>();
}

}  // namespace Brask
