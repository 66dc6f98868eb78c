#include "screens/store/item_model.h"

namespace Brask {

ItemModel::ItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)),
      m_itemName(std::move(itemName)),
      m_inventoryId(std::move(inventoryId)),
      m_services(&services) {
    // TODO(ItemModel): look the template up, add the sub-models and start the processor that follows the item.
}

}  // namespace Brask
