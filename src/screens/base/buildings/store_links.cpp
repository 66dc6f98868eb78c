#include "screens/base/buildings/store_links.h"

#include "foundation/service_context.h"
#include "states/navigation/i_navigation_service.h"

namespace Brask::StoreLinks {
namespace {

constexpr const char* OPEN_INVENTORY = "open_inventory";

void OpenInventory(IServiceContext& services) {
    services.GetProvider<INavigationService>()->HandleNavigationRequest(OPEN_INVENTORY);
}

}  // namespace

void OpenForRequiredResource(IServiceContext& services, const Ref<RuntimeEntity>& /*target*/,
                             ConsumableTargetEntityType /*targetType*/, int64_t /*requiredAmount*/,
                             const String& /*resource*/) {
    // TODO(InventoryStoreData): write {SelectedEntity target, SelectedEntityType targetType, DisplayContext and
    // Providers "required_resource", Category "category_resources", RequiredResourceAmount, RequiredResourceName} as
    // the navigation property "StoreData" before the store opens.
    OpenInventory(services);
}

void OpenForBuildingRush(IServiceContext& services, const Ref<RuntimeEntity>& /*building*/) {
    // TODO(InventoryStoreData): write {SelectedEntity building, SelectedEntityType Building, DisplayContext and
    // Providers "building_upgrade_rush", Category "category_time"} as "StoreData".
    OpenInventory(services);
}

void OpenForProductionBoost(IServiceContext& services, const String& /*resource*/) {
    // TODO(InventoryStoreData): write {Category "category_base_production", Providers [resource + "_production"]} as
    // "StoreData".
    OpenInventory(services);
}

}  // namespace Brask::StoreLinks
