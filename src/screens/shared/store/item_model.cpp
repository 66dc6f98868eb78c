/*
 * Publishes one item of one inventory as bindable models and keeps them current from the item's
 * stack entity. The model builds its children from the item's template and then registers a
 * processor with the entity manager. The processor takes the count from the stack whenever it
 * synchronizes, and works out an estimate and the capacity state on its updates. It reaches the
 * model through a weak reference and the Update methods, which refresh the ratio and the label
 * when a number changes. Disposing the model unregisters the processor.
 */
#include "screens/shared/store/item_model.h"

#include "components/definitions/items.h"
#include "components/definitions/presentation.h"
#include "components/messages/inventory.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/world/resource_tooltip_model.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

ItemModelProcessor::ItemModelProcessor(IServiceContext& services, ItemModel& owner, String templateName,
                                       EntityId inventoryId)
    : DataProcessor(services),
      m_capacityService(services.GetProvider<ICapacityService>()),
      m_timeProvider(services.GetProvider<ITimeProvider>()),
      m_inventoryService(services.GetProvider<IInventoryService>()),
      m_templateName(std::move(templateName)),
      m_inventoryId(std::move(inventoryId)),
      m_owner(&owner) {}

// Both the definition and the stack are required because Synchronize reads both. The template name
// alone is not enough, as the same item can have a stack in another inventory.
bool ItemModelProcessor::OnIsInterestedIn(const Ref<RuntimeEntity>& entity) {
    if (!entity->ContainsData<ItemDefinitionData>()) return false;
    const auto stack = entity->Current<ItemStackData>();
    return stack && entity->TemplateName() == m_templateName && stack->InventoryId.EntityId() == m_inventoryId;
}

void ItemModelProcessor::OnInitialize(const Ref<RuntimeEntity>& entity) {
    Synchronize(entity);
}

void ItemModelProcessor::OnDataModified(const Ref<RuntimeEntity>& entity) {
    Synchronize(entity);
}

void ItemModelProcessor::Synchronize(const Ref<RuntimeEntity>& entity) {
    const auto definition = entity->Current<ItemDefinitionData>();
    const auto stack = entity->Current<ItemStackData>();
    // A stack that has lost either component leaves the model on its last values.
    if (!definition || !stack) return;
    // Only an item with size information has a capacity. The total is read here and not on every
    // update, so a changed capacity shows after the next synchronization.
    if (definition->SizeInfo) {
        m_hasCapacity = true;
        m_capacity = m_capacityService->GetTotalCapacity(m_inventoryId, definition->SizeInfo->ItemCategory);
    }
    if (stack->Time != m_lastResourceUpdateTime) {
        m_lastResourceAccrualRate = IsSet(stack->GenerationRate) ? stack->GenerationRate : 0.0f;
        m_lastResourceUpdateTime = m_timeProvider->NowMillis();
        m_lastResourceCount = stack->Count;
        m_lastResourceEstimate = stack->Count;
    }
    // This stands outside the time check, so a changed count reaches the model even when the
    // stack's time gives no new baseline.
    if (const auto owner = m_owner.Lock()) owner->UpdateAmount(stack->Count);
}

// The amount falls to 0 at once, and clearing the capacity flag keeps later updates from pushing a
// capacity for a stack that is gone.
void ItemModelProcessor::OnEntityRemoved(const Ref<RuntimeEntity>&) {
    m_lastResourceAccrualRate = 0;
    m_lastResourceCount = 0;
    m_lastResourceEstimate = 0;
    if (const auto owner = m_owner.Lock()) owner->UpdateAmount(0);
    m_hasCapacity = false;
    m_capacity = 0;
}

void ItemModelProcessor::OnUpdate(const Ref<RuntimeEntity>& entity) {
    const auto owner = m_owner.Lock();
    if (!owner) return;
    // If the clock has moved back, the difference is negative, the test below fails and the
    // estimate stays at the last count.
    const int64_t elapsed = WrappingSubtract(m_timeProvider->NowMillis(), m_lastResourceUpdateTime);
    int64_t estimate = m_lastResourceCount;
    if (elapsed > MILLIS_PER_SECOND) {
        // Whole seconds after the first one: 2,500 ms count as one.
        const int64_t seconds = (elapsed - MILLIS_PER_SECOND) / MILLIS_PER_SECOND;
        // With 5,400 ms elapsed and a rate of 2.5, seconds is 4 and the product 10, so a count of
        // 100 is estimated at 110.
        estimate = WrappingAdd(estimate, int64_t{ToInt(static_cast<float>(seconds) * m_lastResourceAccrualRate)});
    }
    if (m_hasCapacity) {
        owner->UpdateCapacity(m_capacity);
        owner->UpdateAtCapacity(estimate >= m_capacity);
        estimate = std::min(estimate, m_capacity);
    }
    // Only growth goes further. A last estimate of 120 against a capacity of 100 is clamped to 100
    // above and returns here, so the clamp does not lower a stack that is over its capacity.
    if (estimate <= m_lastResourceEstimate) return;
    const auto stack = entity->Current<ItemStackData>();
    if (!stack || stack->Time != m_lastResourceUpdateTime) return;
    entity->AddOrModify<ItemStackData>()->Count = estimate;
    m_inventoryService->ItemModified(entity);
    m_lastResourceEstimate = estimate;
}

ItemModel::ItemModel(String itemName, EntityId inventoryId, IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)),
      m_itemName(std::move(itemName)),
      m_inventoryId(std::move(inventoryId)),
      m_services(&services),
      m_localization(services.TryGetServiceProvider<ILocalizationService>()) {}

// Without services or a template this returns before any child model exists, which is why Amount,
// Capacity and the Update methods test their pointers for null.
void ItemModel::PostConstruct() {
    NamedModelCollection::PostConstruct();
    const auto services = m_services.Lock();
    if (!services) return;
    // The lookup replaces a template given earlier through SetTemplate.
    m_template = services->EntityManager()->EntityTemplateProvider()->GetTemplate(m_itemName);
    if (!m_template) return;

    const auto display = m_template->Current<UIDisplayData>();
    Add<StringModel>("Template", m_itemName);
    auto name = Add<StringModel>(
        "Name", display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String(""));
    name->SetRequiresLocalization(true);
    AddModel(UIDisplayDataImageModel::Create("Image", display));
    m_amountModel = Add<LongModel>("Amount", 0);
    m_atCapacityModel = Add<BoolModel>("AtCapacity", false);
    m_capacityModel = Add<LongModel>("Capacity", 0);
    m_amountAndCapacityModel = Add<StringModel>(
        "AmountAndCapacity", m_localization ? m_localization->Translate(RATIO_LABEL_KEY, {0, 1}) : String(""));
    m_amountToCapacityRatio = Add<FloatModel>("Ratio", 1.0f);
    AddModel(Make<ResourceTooltipModel>(*services, "Tooltip", m_template));

    // The processor comes after the models because its callbacks write into them, and
    // UpdateAmountAndCapacity uses several of them without a null check.
    m_processor = Make<ItemModelProcessor>(*services, *this, m_itemName, m_inventoryId);
    m_processor->Initialize();
    services->EntityManager()->AddProcessor(m_processor);
}

void ItemModel::OnDispose() {
    // There is no processor when the item had no template. Otherwise it has to leave the entity
    // manager before the reference is dropped, or the manager could go on calling it for a
    // disposed model.
    if (m_processor) {
        if (const auto services = m_services.Lock()) services->EntityManager()->RemoveProcessor(m_processor);
        m_processor = nullptr;
    }
    NamedModelCollection::OnDispose();
}

void ItemModel::UpdateAmount(int64_t amount) {
    // When SetValue reports no change, the ratio and the translated label are not worked out
    // again.
    if (!m_amountModel || !m_amountModel->SetValue(amount)) return;
    UpdateAmountAndCapacity();
}

void ItemModel::UpdateCapacity(int64_t capacity) {
    if (!m_capacityModel || !m_capacityModel->SetValue(capacity)) return;
    UpdateAmountAndCapacity();
}

void ItemModel::UpdateAtCapacity(bool atCapacity) {
    if (m_atCapacityModel && m_atCapacityModel->AsBool() != atCapacity) m_atCapacityModel->SetValue(atCapacity);
}

void ItemModel::UpdateAmountAndCapacity() {
    const int64_t amount = m_amountModel->Get();
    const int64_t capacity = m_capacityModel->Get();
    // A capacity of 0 or less counts as full, which also avoids dividing by zero. An amount of 50
    // with a capacity of 200 gives 0.25, and 250 with 200 is capped at 1.
    m_amountToCapacityRatio->SetValue(
        capacity <= 0 ? 1.0f : std::min(1.0f, static_cast<float>(amount) / static_cast<float>(capacity)));
    if (m_localization)
        m_amountAndCapacityModel->SetValue(m_localization->Translate(RATIO_LABEL_KEY, {amount, capacity}));
}

}  // namespace Brask
