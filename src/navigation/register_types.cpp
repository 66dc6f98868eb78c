/*
 * Fills the given TypeRegistry with the navigation request, the shared states, the manager
 * behaviour and the guidance types in three Add calls; the registry is borrowed by reference, and
 * nothing is kept here after the call returns.
 */
#include "navigation/register_types.h"

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/type_registry.h"
#include "navigation/brask_navigation_manager.h"
#include "navigation/data_processor_holder_nav_state.h"
#include "navigation/tutorial/guidance_behaviours.h"
#include "navigation/ui_navigation_state.h"
#include "navigation/wait_nav_state.h"

namespace Brask {

void RegisterNavigationTypes(TypeRegistry& types) {
    types.Add<NavigationRequest, WaitNavState, DataProcessorHolderNavState>();
    types.Add<BraskNavigationBehaviour, UINavigationState>();
    types.Add<StatelyFilteredTransition, PlayerHistoryRequirement, SectorIsInConflictRequirement, StatelyTutorial>();
}

}  // namespace Brask
