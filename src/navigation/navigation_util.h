#pragma once

#include "contracts/navigation/i_navigation_service.h"

/// Which screen the player is on, by the navigation states that are entered.
namespace Brask::NavigationUtil {

template <class T>
bool IsInState(const INavigationService& navigation) {
    return navigation.GetActiveNavigationState<T>() != nullptr;
}
/// The same by the name of the class or of a described base, so that callers need not depend on the screens.
bool IsInState(const INavigationService& navigation, std::string_view className);

bool IsInSector(const INavigationService& navigation);
bool IsInPlayerBase(const INavigationService& navigation);
bool IsInGalaxyMap(const INavigationService& navigation);
bool IsInUnitTraining(const INavigationService& navigation);
bool IsInUnitDestruction(const INavigationService& navigation);
bool IsInActivityView(const INavigationService& navigation);
bool IsInPoiInspection(const INavigationService& navigation);
bool IsInFleetInspection(const INavigationService& navigation);
bool IsInSectorOverview(const INavigationService& navigation);

}  // namespace Brask::NavigationUtil
