/*
 * Turns the unit-training state of one building entity into bindable models: counts, timers, the
 * unit's display data, its tier and its rush price. Each update goes through UpdateInternalModels,
 * which picks a training or an idle path, first refreshes the data, then sets the timers and flags
 * that rest on it, and last raises UnitTrainingUpdated. The basic model also carries out rush and
 * cancel, reading the entity's state afresh when a button is pressed. UnitTrainingQueueModel
 * extends the four refresh and update steps with tier and cost, and calls the base step first in
 * each.
 */
#include "screens/base/units/unit_training_queue_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/player_base.h"
#include "components/messages/unit_stacks.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/format.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

// Serves OpenTimeBoostStore twice, as the display context and as the one entry in the provider
// list.
constexpr const char* ShipConstructionRush = "ship_construction_rush";

}  // namespace

UnitTrainingQueueBasicModel::UnitTrainingQueueBasicModel(IServiceContext& services, String collectionName)
    : EntityListenerModel(services, std::move(collectionName)) {
    HandleAction("Rush", Bind(this, &UnitTrainingQueueBasicModel::OnCrystalRushPressed));
    HandleAction("RushConsumable", Bind(this, &UnitTrainingQueueBasicModel::OpenTimeBoostStore));
}

// A state counts as training only with a stack, a unit id in it and a progress state. Anything
// less, a null state included, takes the idle path, so the training steps may dereference all
// three unchecked.
bool UnitTrainingQueueBasicModel::IsTrainingStateValid(const Ref<BuildingUnitTrainingStateData>& state) {
    return state && state->Stack && !state->Stack->Unit.IsNullOrEmpty() && state->ProgressState;
}

// Null both when no entity is bound and when the entity has no training component.
Ref<BuildingUnitTrainingStateData> UnitTrainingQueueBasicModel::TrainingState() const {
    const auto building = Entity();
    return building ? building->Current<BuildingUnitTrainingStateData>() : nullptr;
}

// Refresh must run before update: the training update reads the position that the refresh has just
// stored. The event comes last, on both paths, so listeners see models that agree with each other.
void UnitTrainingQueueBasicModel::UpdateInternalModels() {
    const auto state = TrainingState();
    if (IsTrainingStateValid(state)) {
        RefreshDataInTrainingState(*state);
        UpdateInTrainingState(*state);
    } else {
        RefreshDataInIdleState();
        UpdateInIdleState();
    }
    UnitTrainingUpdated.Raise();
}

void UnitTrainingQueueBasicModel::RefreshDataInTrainingState(const BuildingUnitTrainingStateData& state) {
    auto& services = *Services.Lock();
    const int64_t total = services.GetProvider<IProgressPointsService>()->GetTotalItemCount(state.ProgressState);
    m_totalUnitCount->SetValue(total);
    // One-based position of the unit in progress, with the stack's count taken as the units still
    // to finish: of 10 in total, a count of 10 gives 1 and a count of 4 gives 7. The wrapping
    // helpers keep extreme values clear of signed overflow, which is undefined in C++.
    m_progressUnitCount->SetValue(WrappingAdd(WrappingSubtract(total, state.Stack->Count), int64_t{1}));
    // The counts above change with each finished unit, but the lookups below depend on the unit id
    // alone, so they are skipped while it stays the same. When the faction has no entry for the
    // unit, nothing is remembered and the lookups run again on each update.
    if (m_currentlyTrainingEntry && state.Stack->Unit == m_currentlyTrainingEntry->Unit) return;
    const auto faction = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    m_currentlyTrainingEntry = faction ? faction->GetTrainableUnit(state.Stack->Unit) : nullptr;
    m_currentlyTrainingUnit =
        services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->TryGetDefinition(state.Stack->Unit);
    m_unitModel->SetData(m_currentlyTrainingUnit ? m_currentlyTrainingUnit->Current<UIDisplayData>() : nullptr);
}

void UnitTrainingQueueBasicModel::UpdateInTrainingState(const BuildingUnitTrainingStateData& state) {
    const auto progress = Services.Lock()->GetProvider<IProgressPointsService>();
    // Relies on RefreshDataInTrainingState having run for this same state.
    const int64_t position = m_progressUnitCount->Get();
    m_isTrainingModel->SetValue(true);
    m_queueTimerModel->SetByEndTimeAndDuration(progress->GetEstimatedCompletionTime(state.ProgressState),
                                               progress->GetExtrapolatedDuration(state.ProgressState));
    // Covers just the unit at this position, whereas the queue timer above runs to the end of the
    // whole order.
    m_unitTimerModel->SetByStartAndEndTime(progress->GetEstimatedItemStartTime(state.ProgressState, position),
                                           progress->GetEstimatedItemCompletionTime(state.ProgressState, position));
}

void UnitTrainingQueueBasicModel::RefreshDataInIdleState() {
    // Forgetting the entry makes the next training state look its unit up again, even if it is the
    // same unit as before; otherwise the emptied unit model would stay empty.
    m_currentlyTrainingEntry = nullptr;
    m_currentlyTrainingUnit = nullptr;
    m_unitModel->SetEmpty();
    m_totalUnitCount->SetValue(0);
    m_progressUnitCount->SetValue(0);
}

void UnitTrainingQueueBasicModel::UpdateInIdleState() {
    m_isTrainingModel->SetValue(false);
    m_queueTimerModel->Clear();
    m_unitTimerModel->Clear();
}

int64_t UnitTrainingQueueBasicModel::GetRushCost(const Ref<BuildingUnitTrainingStateData>& state) const {
    if (!state) return 0;
    auto& services = *Services.Lock();
    const auto time = services.GetProvider<ITimeProvider>();
    const int64_t end =
        services.GetProvider<IProgressPointsService>()->GetEstimatedCompletionTime(state->ProgressState);
    // Milliseconds become fractional seconds: 90,500 ms left is priced as 90.5 s.
    const float seconds = static_cast<float>(WrappingSubtract(end, time->NowMillis())) / 1000.0f;
    return RushUtils::GetRushCost(services, seconds, RushType::ShipConstruction);
}

void UnitTrainingQueueBasicModel::OnCrystalRushPressed() {
    const auto state = TrainingState();
    if (!state || !state->Stack || state->Stack->Unit.IsNullOrEmpty()) return;
    auto& services = *Services.Lock();
    const auto player = services.GetProvider<ILocalPlayerService>();
    const auto cost = RushPrice();
    if (!services.GetProvider<IInventoryService>()->HasItems(player->InventoryId(), {cost})) {
        services.GetProvider<IGetMoreService>()->ShowGetMore(cost->Amount);
        return;
    }
    // Taken now and copied into the confirmation, so the request goes to the building for which
    // the question was opened.
    const auto building = EntityRef().EntityId();
    // The price falls with the time left while the question is open, which goes once the training is over.
    PopupUtils::RushPrice price = [self = WeakRef(this)]() -> Ref<ItemWithAmountData> {
        // A weak reference, so the price callback does not keep the model alive; a model that is
        // gone or disposed yields no price.
        const auto model = self.Lock();
        return model && !model->IsDisposed() ? model->RushPrice() : nullptr;
    };
    // Holds the model strongly, so it can still exist after disposal, hence the IsDisposed check.
    // The start time is copied because the notification's identifier needs it, and the state may
    // have changed by the time the player confirms.
    auto confirm = [self = Ref(this), startTime = state->StartTime, building] {
        const auto services = self->Services.Lock();
        // Asks for the price again because training may have ended while the popup was open; no
        // request is sent then.
        if (!services || self->IsDisposed() || !self->RushPrice()) return;
        self->SetActionContextValue("Rush", ActionContextValue::Spinning);
        services->GetProvider<IBuildingRequestService>()->RushTraining(building);
        self->CancelPushNote(building.ToString(), startTime);
    };
    PopupUtils::ShowRushPopupWithConfirm(services, std::move(price), confirm,
                                         "txt_rush_train_units_confirmation_message",
                                         "txt_rush_train_units_confirmation_title");
}

// Null means there is nothing to rush: no services, no unit in training, or no time left.
Ref<ItemWithAmountData> UnitTrainingQueueBasicModel::RushPrice() const {
    const auto state = TrainingState();
    const auto services = Services.Lock();
    if (!services || !state || !state->Stack || state->Stack->Unit.IsNullOrEmpty()) return nullptr;
    const int64_t end =
        services->GetProvider<IProgressPointsService>()->GetEstimatedCompletionTime(state->ProgressState);
    // An end equal to the current time already counts as over; one millisecond left still has a
    // price.
    if (end <= services->GetProvider<ITimeProvider>()->NowMillis()) return nullptr;
    auto cost = Make<ItemWithAmountData>();
    cost->Item = services->GetProvider<ISharedConstantsService>()->RushItemType();
    cost->Amount = GetRushCost(state);
    return cost;
}

void UnitTrainingQueueBasicModel::OnCancelPressed() {
    const auto state = TrainingState();
    if (!state || !state->Stack || state->Stack->Unit.IsNullOrEmpty()) return;
    const auto building = EntityRef().EntityId();
    Services.Lock()->GetProvider<IBuildingRequestService>()->CancelTraining(building);
    CancelPushNote(building.ToString(), state->StartTime);
}

// The building id and start time must be those of the training concerned, since together they form
// the identifier. The push service is optional, and without it this does nothing.
void UnitTrainingQueueBasicModel::CancelPushNote(const String& buildingId, int64_t startTime) const {
    const auto services = Services.Lock();
    const auto push = services ? services->TryGetServiceProvider<ILocalPushNotificationService>() : nullptr;
    if (push) push->CancelPush(Format(SHIP_CONSTRUCTION_PUSHNOTE_IDENTIFIER, buildingId, startTime));
}

void UnitTrainingQueueBasicModel::ConfigureProxyToBoundedTimer(ProxyModel& proxy) {
    // The proxy follows the timer of the whole queue, not that of the current unit.
    proxy.ChangeReferencedModel(m_queueTimerModel);
}

void UnitTrainingQueueBasicModel::ConfigureProxyToFreeRush(ProxyModel& proxy) {
    // Bound to a constant false, so the proxy's value does not vary with the training state.
    Services.Lock()->GetProvider<ISharedModelService>()->GetConstantBoolModel(false, Ref(&proxy));
}

void UnitTrainingQueueBasicModel::OpenTimeBoostStore() {
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = Entity();
    context->SelectedEntityType = ConsumableTargetEntityType::Building;
    context->DisplayContext = ShipConstructionRush;
    context->Category = StoreConstants::CategoryTime;
    context->Providers = {ShipConstructionRush};
    const auto navigation = Services.Lock()->GetProvider<INavigationService>();
    // The context travels through the navigation service's property block, so it has to be stored
    // before the request that opens the store.
    navigation->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, context);
    navigation->HandleNavigationRequest(StoreConstants::OpenInventory);
}

// ---- UnitTrainingQueueModel

UnitTrainingQueueModel::UnitTrainingQueueModel(IServiceContext& services, String collectionName)
    : UnitTrainingQueueBasicModel(services, std::move(collectionName)) {
    m_shipTierModel = Add<ShipTierModel>("Tier", services);
}

void UnitTrainingQueueModel::RefreshDataInTrainingState(const BuildingUnitTrainingStateData& state) {
    // The base call comes first because it resolves the unit definition from which the tier is
    // read below.
    UnitTrainingQueueBasicModel::RefreshDataInTrainingState(state);
    // Runs on each training update, and so ends the spinning state set when a rush was confirmed.
    SetActionContextValue("Rush", ActionContextValue::Valid);
    const auto unit = CurrentlyTrainingUnit() ? CurrentlyTrainingUnit()->Current<UnitDefinitionData>() : nullptr;
    if (unit && unit->Unit) {
        m_shipTierModel->SetDataFromTierName(unit->Unit->Tier);
    } else {
        // Without unit data the tier is cleared, so that of the previous ship does not linger.
        m_shipTierModel->ClearData();
    }
}

void UnitTrainingQueueModel::UpdateInTrainingState(const BuildingUnitTrainingStateData& state) {
    UnitTrainingQueueBasicModel::UpdateInTrainingState(state);
    // Recomputed on updates only, not as time passes; the popup asks for its own price. The state
    // is fetched again because GetRushCost takes a Ref, not the plain reference passed in.
    m_rushCostModel->SetValue(GetRushCost(TrainingState()));
}

void UnitTrainingQueueModel::RefreshDataInIdleState() {
    UnitTrainingQueueBasicModel::RefreshDataInIdleState();
    m_shipTierModel->ClearData();
}

void UnitTrainingQueueModel::UpdateInIdleState() {
    UnitTrainingQueueBasicModel::UpdateInIdleState();
    m_rushCostModel->SetValue(0);
}

}  // namespace Brask
