/*
 * Lets the player scrap owned ships: one row per ship kind follows the inventory, and a single
 * model holds the choice, the count and the server request. The provider passes the panel actions
 * to that model. Choosing a row sets the limits, and a change of count goes through one clamping
 * update that also refreshes the freed capacity and the buttons. The destroy button asks for
 * confirmation before the request, and the result handlers unblock the action again. Rows hold
 * their owner weakly and ask it to drop them when their count reaches 0.
 */
#include "screens/base/units/unit_destroy_data_provider.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/inventory.h"
#include "components/messages/unit_stacks.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/service_context.h"
#include "foundation/util/ui_utils.h"
#include "processors/player_base/unit_building_processors.h"
#include "processors/shared_processor_service.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

constexpr const char* DestroyAction = "DestroyUnits";

}  // namespace

// ---- DestroyableUnitModel

DestroyableUnitModel::DestroyableUnitModel(IServiceContext& services, const Ref<UnitDestroyModel>& unitDestroyModel,
                                           String collectionName, Ref<ItemWithAmountData> destroyableUnitData)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_destroyableUnit(std::move(destroyableUnitData)),
      m_inventoryId(services.GetProvider<ILocalPlayerService>()->InventoryId()),
      m_unitDestroyModel(unitDestroyModel) {
    const auto inventory = services.GetProvider<IInventoryService>();
    const auto shared = services.GetProvider<ISharedModelService>();
    // OnDispose needs the same inventory id, item and bound method to take this subscription back.
    inventory->SubscribeToItemAddOrRemove(m_inventoryId, m_destroyableUnit->Item,
                                          Bind(this, &DestroyableUnitModel::OnItemChanged));
    AddModel(shared->GetUnitTemplateModelProxy("Unit", m_destroyableUnit->Item));
    m_countModel = Add<LongModel>("Count", 0);
    // The count model has to exist by now, since UpdateCount writes to it. A count of 0 makes the
    // row call its owner while it is still being constructed.
    UpdateCount(inventory->GetItemCount(m_inventoryId, m_destroyableUnit->Item));
    AddModel(shared->GetUnitClassModelProxy(
        "UnitClass", UnitClassModel::GetShipClassFromUnitTemplateName(m_destroyableUnit->Item, services)));
}

const String& DestroyableUnitModel::GetUnitTemplateName() const {
    return m_destroyableUnit->Item;
}

int DestroyableUnitModel::GetUnitCount() const {
    return m_countModel->AsInt();
}

// Only a count of exactly 0 sends the row away. The owner may already be gone, and then just the
// number changes.
void DestroyableUnitModel::UpdateCount(int64_t itemCount) {
    m_countModel->SetValue(itemCount);
    if (itemCount != 0) return;
    if (const auto owner = m_unitDestroyModel.Lock()) owner->RemoveUnitFromList(Ref(this));
}

// A null entity, or one without stack data, counts as 0 and so takes the row off the list.
void DestroyableUnitModel::OnItemChanged(const Ref<RuntimeEntity>& itemEntity) {
    const auto stack = itemEntity ? itemEntity->Current<ItemStackData>() : nullptr;
    UpdateCount(stack ? stack->Count : 0);
}

void DestroyableUnitModel::OnDispose() {
    // The services are held weakly; once they are gone there is no inventory service to reach and
    // only the base clean-up runs.
    if (const auto services = m_services.Lock()) {
        services->GetProvider<IInventoryService>()->UnsubscribeToItemAddOrRemove(
            m_inventoryId, m_destroyableUnit->Item, Bind(this, &DestroyableUnitModel::OnItemChanged));
    }
    NamedModelCollection::OnDispose();
}

// ---- UnitDestroyModel

UnitDestroyModel::UnitDestroyModel(String collectionName, IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)), m_services(&services) {}

void UnitDestroyModel::PostConstruct() {
    auto& services = *m_services.Lock();
    m_sharedProcessorService = services.GetProvider<ISharedProcessorService>();
    // Registered under this model as the key, which OnDispose uses again to unregister.
    m_unitTrainingProcessor = m_sharedProcessorService->RegisterForProcessor<UnitTrainingBuildingUIProcessor>(this);
    m_unitListCollection = Make<ListModelCollection>("UnitList");
    const auto player = services.GetProvider<ILocalPlayerService>();
    for (const auto& unit : services.GetProvider<IInventoryService>()->GetUnitsInInventory(player->InventoryId())) {
        if (!unit) continue;
        auto entry = Make<DestroyableUnitModel>(services, Ref(this), "UnitList", unit);
        // A row whose count is already 0 asked to leave before it was placed.
        if (entry->GetUnitCount() != 0) {
            m_unitListCollection->Add(entry);
        } else {
            // The row subscribed to the inventory in its constructor, so dropping it without
            // disposal would leave that subscription behind.
            entry->Dispose();
        }
    }
    // Starts empty; SetUnit later fills this same proxy, so the panel's binding need not change
    // with the choice.
    m_unitModel = services.GetProvider<ISharedModelService>()->GetEmptyUnitTemplateModelProxy("Unit");
    m_numToDestroyModel = Make<BoundedNumberModel>("NumToDestroy", 0, 1, 1);
    m_showDestroyShipModel = Make<BoolModel>("ShowUnitDestroying", false);
    m_capacityReleased = Make<IntModel>("CapacityReleased", 0);
    AddModel(m_unitListCollection);
    AddModel(Make<UnitCapacityModel>("Capacity", services, m_unitTrainingProcessor));
    AddModel(m_numToDestroyModel);
    AddModel(m_unitModel);
    AddModel(m_showDestroyShipModel);
    AddModel(m_capacityReleased);
}

void UnitDestroyModel::SetUnit(const Ref<DestroyableUnitModel>& entry) {
    // Choosing the current kind again changes nothing, which keeps a count that was already
    // entered.
    if (!entry || entry->GetUnitTemplateName() == m_currentUnitName) return;
    // Set before UpdateCount runs, because the ship's size is looked up by this name.
    m_currentUnitName = entry->GetUnitTemplateName();
    if (m_currentUnitName.IsNullOrEmpty()) return;
    m_services.Lock()->GetProvider<ISharedModelService>()->GetUnitTemplateModelProxy(m_currentUnitName, m_unitModel);
    // Both limits must be in place before UpdateCount, which clamps against them.
    m_numToDestroyModel->SetMinValue(1);
    m_numToDestroyModel->SetMaxValue(entry->GetUnitCount());
    UpdateCount(1);
    m_showDestroyShipModel->SetValue(true);
}

// The one way to change the count, shared by buttons, slider and text entry. With limits 1 to 40,
// an entered 55 becomes 40 and an entered 0 becomes 1.
void UnitDestroyModel::UpdateCount(int num) {
    const int max = m_numToDestroyModel->Max->AsInt();
    const int min = m_numToDestroyModel->Min->AsInt();
    if (max < num) {
        num = max;
    } else if (num < min) {
        num = min;
    }
    m_numToDestroyModel->SetCurrentValue(num);
    const auto database = m_services.Lock()->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto item = database->FindData<ItemDefinitionData>(m_currentUnitName);
    // An unknown item, or one without size data, frees 0 capacity instead of failing.
    const int size = item && item->SizeInfo ? item->SizeInfo->ItemSize : 0;
    // 40 ships of size 5 show 200. The factors are widened first, so the multiplication is done in
    // 64 bits.
    m_capacityReleased->SetValue(static_cast<int>(WrappingMultiply(int64_t{num}, int64_t{size})));
    UpdateButtons();
}

void UnitDestroyModel::UpdateButtons() {
    // Both start as valid, so a button that was off at a limit comes back once the count moves
    // away from it. With a single ship, minimum and maximum are both 1 and both buttons end up
    // invalid.
    SetActionContextValue("Plus", ActionContextValue::Valid);
    SetActionContextValue("Minus", ActionContextValue::Valid);
    if (CurrentCount() >= m_numToDestroyModel->Max->AsInt()) SetActionContextValue("Plus", ActionContextValue::Invalid);
    if (m_numToDestroyModel->Min->AsInt() >= CurrentCount())
        SetActionContextValue("Minus", ActionContextValue::Invalid);
}

void UnitDestroyModel::DestroyButton() {
    auto& services = *m_services.Lock();
    const int count = CurrentCount();
    // The template name is the fallback label when the display data carries no name to translate.
    String label = m_currentUnitName;
    const auto display = m_unitModel->TryGetModel<ModelBase>("DisplayData");
    if (const auto name = display ? display->TryGetModel<StringModel>("Name") : nullptr) {
        label = services.GetProvider<ILocalizationService>()->Translate(name->AsString());
    }
    // Without a chosen ship or a positive count no popup opens, so no request can follow.
    if (count < 1 || m_currentUnitName.IsNullOrEmpty()) return;
    // The callback holds a reference that keeps the model alive while the popup is open, even if
    // the screen is disposed meanwhile.
    PopupUtils::ShowConfirmPopup(services, [self = Ref(this)] { self->DestroyUnits(); }, "txt_destroyunit_confirm_body",
                                 "txt_destroyunit_title", {Value(count), Value(label)});
}

void UnitDestroyModel::DestroyUnits() {
    // The confirmation can arrive after disposal, since its callback keeps the model alive.
    if (IsDisposed()) return;
    auto& services = *m_services.Lock();
    services.GetProvider<IPlayerRequestService>()->DestroyUnits(
        m_currentUnitName, CurrentCount(),
        [self = Ref(this)](const Ref<DestroyUnitsResultData>& result) { self->OnDestroyUnitsFinished(result); },
        [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->OnDestroyUnitsFailed(); });
    // Blocks the action while the request is under way. Both result handlers must set it back to
    // valid, or it would stay blocked.
    services.GetProvider<IUIActionRegistry>()->SetActionContext(DestroyAction, ActionContextValue::Blocked);
}

void UnitDestroyModel::OnDestroyUnitsFinished(const Ref<DestroyUnitsResultData>& result) {
    const auto services = m_services.Lock();
    if (!services) return;
    // Comes before the checks on the result and on disposal: the action's state lives in the
    // registry, not in this model, so it must be released on every path below.
    services->GetProvider<IUIActionRegistry>()->SetActionContext(DestroyAction, ActionContextValue::Valid);
    // A refusal keeps the choice and says why, as a failed request does.
    if (!result || result->DestroyResult != DestroyUnitsResultData::DestroyResultEnum::Success) {
        // A null result has no failure reason and gets the general message.
        const bool tooFew =
            result && result->FailureReason == DestroyUnitsResultData::FailureReasonEnum::NotEnoughUnits;
        ErrorPopup::ShowErrorPopup(tooFew ? "txt_destroyunit_failed_not_enough" : "txt_destroyunit_failed", true,
                                   *services);
        return;
    }
    // The request may outlive the screen; the models below are touched only while this one is
    // still in use.
    if (IsDisposed()) return;
    m_showDestroyShipModel->SetValue(false);
    // Clearing the name lets SetUnit accept the same kind again, and makes DestroyButton return
    // early until something is chosen.
    m_currentUnitName = String();
}

void UnitDestroyModel::OnDestroyUnitsFailed() {
    if (const auto services = m_services.Lock()) {
        services->GetProvider<IUIActionRegistry>()->SetActionContext(DestroyAction, ActionContextValue::Valid);
    }
}

void UnitDestroyModel::RemoveUnitFromList(const Ref<DestroyableUnitModel>& entry) {
    // Rows can call this while they are being built, before they are in the list, and also late,
    // when this model is already disposed.
    if (m_unitListCollection && !IsDisposed()) m_unitListCollection->Remove(entry);
}

void UnitDestroyModel::OnDispose() {
    // The service is null if PostConstruct never ran, and then there is no registration to undo.
    if (m_sharedProcessorService)
        m_sharedProcessorService->UnregisterForProcessor<UnitTrainingBuildingUIProcessor>(this);
    NamedModelCollection::OnDispose();
}

// ---- UnitDestroyDataProvider

void UnitDestroyDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Created before the handlers below, as three of them bind directly to this model.
    m_unitDestroyModel = AddModel(Make<UnitDestroyModel>("UnitDestroy", services));
    HandleAction("Select", Bind(this, &UnitDestroyDataProvider::Select));
    HandleAction("Plus", Bind(m_unitDestroyModel, &UnitDestroyModel::PlusButton));
    HandleAction("Minus", Bind(m_unitDestroyModel, &UnitDestroyModel::MinusButton));
    HandleAction("NumberEntered", Bind(this, &UnitDestroyDataProvider::NumberEntered));
    HandleAction("Set", Bind(this, &UnitDestroyDataProvider::SliderSet));
    HandleAction("DestroyUnits", Bind(m_unitDestroyModel, &UnitDestroyModel::DestroyButton));
}

// An action on anything other than a ship row is passed on, so another handler can still take it.
ActionResult UnitDestroyDataProvider::Select(const DataAction& action) {
    const auto entry = action.Model ? action.Model->Cast<DestroyableUnitModel>() : nullptr;
    if (!entry) return ActionResult::PassOn;
    m_unitDestroyModel->SetUnit(entry);
    return ActionResult::Handled;
}

void UnitDestroyDataProvider::NumberEntered(const Values& params) {
    // Text that is no whole number leaves the count as it is.
    if (const auto count = ParseEnteredCount(params)) m_unitDestroyModel->NumberToDestroyEntered(*count);
}

void UnitDestroyDataProvider::SliderSet(const Values& params) {
    // An empty parameter list leaves the count alone; a value outside the limits is clamped by
    // UpdateCount.
    if (!params.empty()) m_unitDestroyModel->DestroySliderUpdated(UiUtils::ConvertToInt(params[0]));
}

void UnitDestroyDataProvider::OnDispose() {
    m_unitDestroyModel = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
