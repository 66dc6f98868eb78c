/*
 * Copies a store context field by field, so a field added to the class must be added here too, or
 * the copy keeps that field's default without any error.
 */
#include "screens/shared/store/inventory_store_data.h"

namespace Brask {

Ref<InventoryStoreData> InventoryStoreData::Clone() const {
    auto copy = Make<InventoryStoreData>();
    copy->SelectedEntity = SelectedEntity;
    copy->SelectedEntityType = SelectedEntityType;
    copy->DisplayContext = DisplayContext;
    copy->Category = Category;
    copy->Providers = Providers;
    copy->Parameters = Parameters;
    copy->ItemName = ItemName;
    copy->RequiredResourceName = RequiredResourceName;
    copy->RequiredResourceAmount = RequiredResourceAmount;
    copy->InitialItemSelectionBehaviour = InitialItemSelectionBehaviour;
    return copy;
}

}  // namespace Brask
