/*
 * Enters the state machine classes and the behaviours used with them into the type registry, in
 * two plain calls.
 */
#include "states/register_types.h"

#include "core/type_registry.h"
#include "states/stately/stately_behaviours.h"
#include "states/stately/stately_state.h"

namespace Brask {

void RegisterStateTypes(TypeRegistry& types) {
    types.Add<StatelyState, StatelyStateMachine, StateMachineReference, StateMachineRunner>();
    types.Add<StatelyAutoTransition, StatelyDelayedLoader, StatelyNamePrinter>();
}

}  // namespace Brask
