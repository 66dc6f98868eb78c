/*
 * Answers which screen the player is on by searching the stack of navigation states for a class
 * name. The named checks below differ only in the names they hand to that one search.
 */
#include "navigation/navigation_util.h"

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/fields.h"

namespace Brask::NavigationUtil {

bool IsInState(const INavigationService& navigation, std::string_view className) {
    return std::ranges::any_of(
        navigation.HierarchichalStateStack(), [&](const Ref<HierarchicalNavigationState>& state) {
            const TypeInfo& type = *state->DescribedType();
            // Names must match the described ones exactly, so a renamed state class makes its
            // check quietly return false. The bases of a base are not followed here.
            return type.Name == className ||
                   std::ranges::any_of(type.Bases, [&](const TypeInfo* base) { return base->Name == className; });
        });
}

bool IsInPlayerBase(const INavigationService& navigation) {
    // The loading state has PlayerBaseNavState as a parent, so the root's name alone would also
    // match during loading. The second test makes the answer true only once loading is over.
    return IsInState(navigation, "PlayerBaseNavState") && !IsInState(navigation, "PlayerBaseLoadingNavState");
}

bool IsInSector(const INavigationService& navigation) {
    return IsInState(navigation, "SectorMapRootNavState");
}

bool IsInGalaxyMap(const INavigationService& navigation) {
    return IsInState(navigation, "GalaxyMapActiveNavState");
}

bool IsInUnitTraining(const INavigationService& navigation) {
    return IsInState(navigation, "TrainUnitsNavState");
}

bool IsInUnitDestruction(const INavigationService& navigation) {
    return IsInState(navigation, "DestroyUnitsNavState");
}

bool IsInActivityView(const INavigationService& navigation) {
    return IsInState(navigation, "ActivityViewNavState");
}

bool IsInPoiInspection(const INavigationService& navigation) {
    return IsInState(navigation, "SectorMapActiveSpaceNodeInspectionNavState");
}

bool IsInFleetInspection(const INavigationService& navigation) {
    return IsInState(navigation, "SectorMapActiveFleetInspectionNavState");
}

bool IsInSectorOverview(const INavigationService& navigation) {
    return IsInState(navigation, "SectorOverviewActiveNavState");
}

}  // namespace Brask::NavigationUtil
