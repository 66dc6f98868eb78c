#pragma once

// What a screen hands the inventory store when it opens it for a purpose, and what the store hands back when a use
// continues on another screen. Openers set "StoreData" in the navigation property block and request "open_inventory".

#include "components/enums.h"
#include "core/containers.h"
#include "core/enum.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class InventoryStoreItemModel;
class ProxyModel;

BRASK_ENUM(InitialItemSelectionBehaviour, None, First, FirstOwnedOrFirstUnowned);

/// The opener's context. Every field is optional.
class InventoryStoreData final : public Object {
public:
    /// The entity the store serves: a building, commander, fleet, operation, space node or blueprint.
    Ref<RuntimeEntity> SelectedEntity;
    ConsumableTargetEntityType SelectedEntityType = ConsumableTargetEntityType::Commander;
    /// Which header to show for a building or a commander: one of the provider keys.
    String DisplayContext;
    /// The category key to preselect.
    String Category;
    /// Tag keys; entries carrying any of them are highlighted.
    std::vector<String> Providers;
    /// Consumable parameters handed to every use ("rushType", "repairSlotId", ...).
    Map<String, String> Parameters;
    /// An item template to highlight when no providers are given.
    String ItemName;
    String RequiredResourceName;
    int64_t RequiredResourceAmount = 0;
    InitialItemSelectionBehaviour InitialItemSelectionBehaviour = InitialItemSelectionBehaviour::None;

    /// A copy that shares the entity and copies the rest.
    Ref<InventoryStoreData> Clone() const;
};

/// One item use: what is used, on what, with which parameters, how many.
class TransactionData final : public Object {
public:
    Ref<InventoryStoreItemModel> itemModel;
    ConsumableTargetEntityType targetType = ConsumableTargetEntityType::Player;
    /// The id text of the target entity; null when there is none.
    String targetEntity;
    /// The store screen's consumable parameters.
    Map<String, String> parameters;
    int quantity = 1;
};

/// A use that the store handed to another screen, with the context the store was opened with so that screen can
/// reopen it. It travels as "StoreTransactionData".
class InventoryTransactionData final : public Object {
public:
    Ref<Brask::TransactionData> TransactionData;
    Ref<InventoryStoreData> OriginalIntent;
};

/// How the store's header reaches the countdown of the work it serves.
class IStoreTimerModelContainer : public virtual Object {
public:
    /// Makes the proxy refer to the work's bounded timer.
    virtual void ConfigureProxyToBoundedTimer(ProxyModel& proxyModel) = 0;
    /// Makes the proxy refer to a bool that is true while the rest of the work can be finished for free.
    virtual void ConfigureProxyToFreeRush(ProxyModel& proxyModel) = 0;
    /// Finishes the work now, with the model's own price, confirmation and request.
    virtual void HandleInstantRush() = 0;
};

}  // namespace Brask
