/*
 * Carries item data over to the inventory and capacity services. Owned stacks and leased stacks
 * both charge count times size against an inventory, and both note the charge in a ledger under
 * the entity's id. A modification releases what the ledger holds and charges afresh from the
 * current data. Owned stacks of resources also have their generation rate tracked, and listeners
 * hear of a resource when its rate changes. Inventory meta information is passed straight to the
 * inventory service.
 */
#include "processors/player/item_processors.h"

#include "components/definitions/items.h"
#include "components/messages/inventory.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

namespace {

/// Null for an item that takes no capacity.
Ref<ItemSizeInfoData> SizeOf(const Ref<ItemDefinitionData>& item) {
    return item && item->SizeInfo && !item->SizeInfo->ItemCategory.IsNullOrEmpty() ? item->SizeInfo : nullptr;
}

}  // namespace

bool ItemInventoryProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<ItemStackData>() && entity->ContainsData<ItemDefinitionData>();
}

void ItemInventoryProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    Services()->GetProvider<IInventoryService>()->AddItem(entity);
    ConsumeCapacity(entity);
    UpdateGenerationRate(entity);
}

void ItemInventoryProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // The entity already carries its new data here, so the old amount has to come from the ledger.
    // A stack of size 2 that grows from 10 to 15 releases 20 and is then charged 30.
    m_usedCapacity.Release(*Services(), entity->UniqueId());
    ConsumeCapacity(entity);
    UpdateGenerationRate(entity);
    Services()->GetProvider<IInventoryService>()->ItemModified(entity);
}

void ItemInventoryProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    Services()->GetProvider<IInventoryService>()->RemoveItem(entity);
    // Rates are stored for resources alone, so the removal of another kind of item finds no entry
    // and raises no event.
    if (m_generationRates.Remove(entity->TemplateName())) UpdateResourceGeneration(entity->TemplateName());
    m_usedCapacity.Release(*Services(), entity->UniqueId());
}

void ItemInventoryProcessor::ConsumeCapacity(const Ref<RuntimeEntity>& item) {
    const auto size = SizeOf(item->Current<ItemDefinitionData>());
    const auto stack = item->Current<ItemStackData>();
    // On a modification the old charge has been released by now, so an item that has lost its size
    // or stack data ends up with no charge.
    if (!size || !stack) return;
    // The product wraps on overflow. The ledger stores the wrapped amount, so the release still
    // matches the charge.
    m_usedCapacity.Consume(*Services(), item->UniqueId(), stack->InventoryId.EntityId(), size->ItemCategory,
                           WrappingMultiply(stack->Count, size->ItemSize));
}

void ItemInventoryProcessor::UpdateGenerationRate(const Ref<RuntimeEntity>& item) {
    const auto stack = item->Current<ItemStackData>();
    if (!stack || item->Current<ItemDefinitionData>()->ItemType != ItemType::Resource) return;
    // Stores the new rate and compares it with the one it replaces, so a change that touches just
    // the count raises no event.
    const float previous = std::exchange(m_generationRates.GetOrAdd(item->TemplateName()), stack->GenerationRate);
    if (!Approximately(previous, stack->GenerationRate)) UpdateResourceGeneration(item->TemplateName());
}

bool LeasedItemProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<LeasedItemStackData>();
}

void LeasedItemProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    const auto stack = entity->Current<LeasedItemStackData>();
    if (!stack) return;
    // A leased stack lists template names with counts and has no entity per item, so sizes come
    // from the templates.
    const auto templates = Services()->EntityManager()->EntityTemplateProvider();
    for (const auto& [name, count] : stack->Items) {
        if (const auto size = SizeOf(templates->FindData<ItemDefinitionData>(name))) {
            // One leased stack can add several charges under the same id. Three items of size 4
            // and two of size 5 are charged as 12 and 10, and a single release returns both.
            m_usedCapacity.Consume(*Services(), entity->UniqueId(), stack->InventoryId.EntityId(), size->ItemCategory,
                                   WrappingMultiply(count, size->ItemSize));
        }
    }
}

void LeasedItemProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    // Removal does nothing here but release the charges, so following it with initialization
    // recharges the stack from its present contents.
    OnEntityRemoved(entity);
    OnInitialize(entity);
}

void LeasedItemProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    m_usedCapacity.Release(*Services(), entity->UniqueId());
}

bool MetaInfoDataProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    return entity->ContainsData<InventoryMetaInfoSummaryData>();
}

void MetaInfoDataProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    Services()->GetProvider<IInventoryService>()->InitializeMetaInfo(entity);
}

void MetaInfoDataProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    Services()->GetProvider<IInventoryService>()->MetaInfoUpdated(entity);
}

void MetaInfoDataProcessor::OnEntityRemoved(const Ref<RuntimeEntity>& entity) {
    Services()->GetProvider<IInventoryService>()->RemoveMetaInfo(entity);
}

void MetaInfoDataProcessor::OnUpdate() {
    UpdateDelegate.Raise();
}

}  // namespace Brask
