/*
 * Leads out of the profile change screens by writing to the navigation property block and then
 * requesting a transition. Both routes to the inventory pass their data under the same store
 * property, which has to be set before the request.
 */
#include "screens/profile/profile_change_navigation.h"

#include "contracts/navigation/i_navigation_service.h"
#include "foundation/property_block.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"

namespace Brask::ProfileChangeNavigation {

void Close(INavigationService& navigation, const Ref<InventoryTransactionData>& transaction) {
    if (transaction && transaction->OriginalIntent) {
        navigation.PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, transaction->OriginalIntent);
        navigation.HandleNavigationRequest(StoreConstants::OpenInventory);
        return;
    }
    // Reached without a transaction, or with one that carries no original intent to restore.
    navigation.HandleNavigationRequest("global_menu_back");
}

void OpenInventory(INavigationService& navigation, const String& provider) {
    auto context = Make<InventoryStoreData>();
    context->Category = StoreConstants::CategoryMisc;
    context->Providers = {provider};
    navigation.PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, context);
    navigation.HandleNavigationRequest(StoreConstants::OpenInventory);
}

}  // namespace Brask::ProfileChangeNavigation
