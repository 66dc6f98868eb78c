#pragma once

// Filled in with the store screens: the sub-models and the processor that keeps them current. Until then it is an
// empty collection.

#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"
#include "ui/binding/models/named_model_collection.h"

namespace Brask {

/// One item of one inventory, by its template name: its name, image, amount and capacity, kept current.
class ItemModel : public NamedModelCollection {
public:
    ItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName);

    const String& ItemName() const { return m_itemName; }
    const EntityId& InventoryId() const { return m_inventoryId; }

private:
    String m_itemName;
    EntityId m_inventoryId;
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
