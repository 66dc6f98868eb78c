/*
 * Fills and drives the panel that orders new ships. SetUnit loads a ship's definition, cost rows
 * and limit; from then on a change of the count runs through UpdateCount, which clamps it,
 * reprices it and ends in UpdateButtons. A change in the player's stock comes in through
 * OnItemChanged, which works out the limit anew. The order matters: UpdateTrainableAmount stores
 * the limit, UpdateButtons turns it into the bounds of the count, and UpdateCount clamps against
 * those bounds. Both ways to buy end in TrainUnits, which sends the request and closes the panel.
 */
#include "screens/base/units/unit_training_build_ships_model.h"

#include "components/definitions/factions.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/global.h"
#include "definitions/i_faction_config.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player_base/unit_building_processors.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/shared/profile/models/amount_models.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/progress/rush.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

// The item counted for the premium limit. InstantButton takes its currency from the constants
// service instead, so both have to name the same item for the limit to match what is charged.
constexpr const char* PremiumCurrency = "crystals";

// Makes a new record at each call, so whatever is done to it cannot reach the cost list of the
// shared ship definition.
Ref<ItemWithAmountData> ItemAmount(const String& item, int64_t amount) {
    auto record = Make<ItemWithAmountData>();
    record->Item = item;
    record->Amount = amount;
    return record;
}

}  // namespace

namespace {

// Lives outside the panels because its accessors are static: a value set here outlasts the panel
// that was open at the time.
struct SliderContext {
    ActionContextValue Value = ActionContextValue::Valid;
};

}  // namespace

ActionContextValue UnitTrainingBuildShipsModel::SliderActionContext() {
    return Global<SliderContext, UnitTrainingBuildShipsModel>::Get().Value;
}

// Only stores the value. An open panel takes it up at the next UpdateButtons that finds a ship to
// train and a free slot.
void UnitTrainingBuildShipsModel::SetSliderActionContext(ActionContextValue value) {
    Global<SliderContext, UnitTrainingBuildShipsModel>::Get().Value = value;
}

// The services and the parent are held weakly. The parent owns this panel, so a strong reference
// back would keep both alive for good.
UnitTrainingBuildShipsModel::UnitTrainingBuildShipsModel(String collectionName, IServiceContext& services,
                                                         Ref<UnitTrainingBuildingUIProcessor> unitTrainingProcessor,
                                                         const Ref<UnitTrainingModel>& parent)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_unitTrainingProcessor(std::move(unitTrainingProcessor)),
      m_parent(parent) {
    // Drops a lock that an earlier panel may have left behind in the shared value.
    SetSliderActionContext(ActionContextValue::Valid);
    // This proxy stays for the panel's whole life; SetUnit passes it back to the model service to
    // be filled with another ship.
    m_unitModel = AddModel(services.GetProvider<ISharedModelService>()->GetEmptyUnitTemplateModelProxy("Unit"));
    m_timeModel = Add<StringModel>("Time", "");
    m_numToTrainModel = Add<BoundedNumberModel>("NumToTrain", 0, 1, 1);
    m_numTrainableModel = Add<IntModel>("NumTrainable", 0);
    m_costModel = Add<ListModelCollection>("Cost");
    m_rushCostModel = Add<LongModel>("RushCost", 0);
    m_numTrainableReasonModel = Add<StringModel>("NumTrainableReason", "");
}

EntityId UnitTrainingBuildShipsModel::InventoryId() const {
    return m_services.Lock()->GetProvider<ILocalPlayerService>()->InventoryId();
}

void UnitTrainingBuildShipsModel::SetUnit(const String& unit) {
    auto& services = *m_services.Lock();
    const auto shared = services.GetProvider<ISharedModelService>();
    if (unit.IsNullOrEmpty()) {
        shared->GetEmptyUnitTemplateModelProxy("Unit", m_unitModel);
        m_timeModel->SetValue(services.GetProvider<ITimeProvider>()->TimeString(0));
        m_numToTrainModel->SetRange(0, 1, 0);
        m_numTrainableModel->SetValue(0);
        m_numTrainableReasonModel->SetValue(String());
        m_costModel->Clear();
        m_rushCostModel->SetValue(0);
        return;
    }
    shared->GetUnitTemplateModelProxy(unit, m_unitModel);
    const auto database = services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    m_unitTemplate = database->TryGetDefinition(unit);
    const auto definition = m_unitTemplate ? m_unitTemplate->Current<UnitDefinitionData>() : nullptr;

    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    // Must run before m_unitDefinition is overwritten: the old definition tells the service which
    // resources to stop watching. Otherwise changes to the former ship's resources would go on
    // calling this panel.
    if (m_unitDefinition)
        base->StopListeningForResourceChanges(*m_unitDefinition,
                                              Bind(this, &UnitTrainingBuildShipsModel::OnItemChanged));
    m_unitDefinition = definition ? definition->Unit : nullptr;
    if (m_unitDefinition)
        base->ListenForResourceChanges(*m_unitDefinition, Bind(this, &UnitTrainingBuildShipsModel::OnItemChanged));
    const auto faction = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    // Null when the faction does not train this ship. GetRushCost then gives 0 and TrainUnits
    // returns without a request.
    m_trainableUnit = faction ? faction->GetTrainableUnit(unit) : nullptr;

    // One branch is a temporary, so the conditional yields a copy of the list. The reference
    // extends its life to the end of the method, which the callbacks below rely on.
    const auto& cost = m_unitDefinition ? m_unitDefinition->BaseValue : std::vector<Ref<ItemWithAmountData>>{};
    // The first callback refills a row that is already there, the second makes a new one. Both
    // start from the cost of a single ship; UpdateCount scales the rows afterwards.
    m_costModel->SetRange<ModelBase>(
        CountOf(cost),
        [&](const Ref<ModelBase>& row, int i) {
            if (const auto item = row.As<ItemWithAmountModel>()) {
                item->SetItemWithAmount(ItemAmount(cost[i]->Item, cost[i]->Amount));
            }
        },
        [&](int i) -> Ref<ModelBase> {
            return Make<ItemWithAmountModel>("", ItemAmount(cost[i]->Item, cost[i]->Amount), database);
        });

    // The order counts: this stores the new limit, UpdateButtons makes it the maximum of the
    // count, and UpdateCount then clamps 1 against the new bounds. Run earlier, UpdateCount would
    // clamp against the former ship's bounds.
    UpdateTrainableAmount();
    m_timeModel->SetValue(services.GetProvider<ITimeProvider>()->TimeString(0));
    UpdateButtons();
    UpdateCount(1);
}

bool UnitTrainingBuildShipsModel::SellsTrainingAtOnce() const {
    // The first session's world trains every order over time: a training at once would ask for crystals that it never
    // takes, for ships that come no sooner.
    const auto services = m_services.Lock();
    // The test is whether the first-session service is registered. If the services are already
    // gone, the answer is false too.
    return services && !services->TryGetServiceProvider<IFTUEService>();
}

// The scarcest item decides: with a cost of 100 and 20 of two items and a stock of 450 and 50,
// four and two costs are covered, so the result is 2. Without a ship it is 0.
int64_t UnitTrainingBuildShipsModel::ResourceLimit() const {
    if (!m_unitDefinition) return 0;
    return m_services.Lock()->GetProvider<IInventoryService>()->GetNumMultiplesOfItems(InventoryId(),
                                                                                       m_unitDefinition->BaseValue);
}

void UnitTrainingBuildShipsModel::UpdateTrainableAmount() {
    auto& services = *m_services.Lock();
    const auto inventory = services.GetProvider<IInventoryService>();
    const int64_t resources = ResourceLimit();
    // The premium limit is the number of single ships that the crystals buy, whatever count is chosen now.
    const int64_t onePrice =
        m_trainableUnit && m_trainableUnit->InstantPurchaseCost ? m_trainableUnit->InstantPurchaseCost->Amount : 0;
    // A price of zero or less counts as no offer and adds nothing to the limit.
    const int64_t premium =
        onePrice > 0 && SellsTrainingAtOnce()
            ? inventory->GetNumMultiplesOfItems(InventoryId(), {ItemAmount(PremiumCurrency, onePrice)})
            : 0;
    // Stays 0 for a ship without a template or without a size above zero, so such a ship cannot be
    // ordered. The size test also keeps the division below from dividing by zero.
    int64_t capacity = 0;
    const auto item = m_unitTemplate ? m_unitTemplate->Current<ItemDefinitionData>() : nullptr;
    if (item && item->SizeInfo && item->SizeInfo->ItemSize > 0) {
        const auto capacityService = services.GetProvider<ICapacityService>();
        // Ships still in training have their room taken off here as well, so that it is not
        // promised twice. With 100 available, 30 in training and a size of 20, 70 is left and
        // three ships fit. The result can be negative.
        const int64_t free =
            WrappingSubtract(capacityService->GetAvailableCapacity(InventoryId(), item->SizeInfo->ItemCategory),
                             m_unitTrainingProcessor ? m_unitTrainingProcessor->UnitCapacityInTraining() : int64_t{0});
        capacity = free / item->SizeInfo->ItemSize;
    }
    // The larger of the two, not their sum: an order is paid wholly in resources or wholly in
    // crystals, never part of each.
    const int64_t affordable = std::max(resources, premium);
    const int64_t limit = std::min(capacity, affordable);
    // Clamped to the range of int before it is narrowed. Values below 1 may be stored;
    // UpdateButtons treats them as nothing to train.
    m_numTrainableModel->SetValue(ToInt(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX)));

    // The most that can be ordered may be more than the resources pay for, the rest at once for crystals, or less,
    // for want of room: the panel says which, since the Order button takes only what the resources cover.
    const bool byHangar = capacity < affordable;
    // The case below one ship comes first, since the others assume that something can be ordered.
    // With resources for 4, crystals for 10 and room for 6, the limit is 6, the hangar sets it and
    // the resources fall short of it: LIMIT_HANGAR_AND_CRYSTALS. When room and means are equal,
    // the means are named, because byHangar needs a strictly smaller capacity.
    const char* reason = limit < 1           ? (byHangar ? LIMIT_NO_ROOM : LIMIT_NOT_AFFORDABLE)
                         : byHangar          ? (resources < limit ? LIMIT_HANGAR_AND_CRYSTALS : LIMIT_HANGAR)
                         : resources < limit ? LIMIT_CRYSTALS
                                             : LIMIT_RESOURCES;
    m_numTrainableReasonModel->SetValue(
        services.GetProvider<ILocalizationService>()->Translate(reason, {Value(std::max<int64_t>(resources, 0))}));
}

// Takes two contexts because the count field and slider can be locked while the buttons around
// them stay usable. Instant stays invalid wherever training at once is not sold, whatever the
// caller passes.
void UnitTrainingBuildShipsModel::SetInputsContext(ActionContextValue buttons, ActionContextValue count) {
    for (const char* action : {"Plus", "Minus", "NumberEntered"}) SetActionContextValue(action, buttons);
    SetActionContextValue("Instant", SellsTrainingAtOnce() ? buttons : ActionContextValue::Invalid);
    m_numToTrainModel->SetActionContextValue("Set", count);
    m_numToTrainModel->Current->SetActionContextValue("NumberEntered", count);
    m_numToTrainModel->Current->SetActionContextValue("Modify", count);
}

void UnitTrainingBuildShipsModel::NumberToTrainEntered(int num) {
    UpdateCount(num);
    // Typing 50 with a maximum of 12 has already made the count 12, so setting 12 again may change
    // nothing; this call signals it all the same.
    m_numToTrainModel->Current->OnPropertyChanged();
}

// Reads the stored limit and does not work it out, so after a change in stock
// UpdateTrainableAmount has to run first. The free slot and the resources are asked for anew at
// each call.
void UnitTrainingBuildShipsModel::UpdateButtons() {
    const int trainable = m_numTrainableModel->Get();
    const bool freeSlot = m_unitTrainingProcessor && m_unitTrainingProcessor->GetBuildingWithFreeSlot();
    if (trainable < 1 || !freeSlot) {
        SetInputsContext(ActionContextValue::Invalid, ActionContextValue::Invalid);
        SetActionContextValue("Order", ActionContextValue::Invalid);
        m_numToTrainModel->SetMaxValue(1);
        m_numToTrainModel->SetMinValue(1);
        return;
    }
    SetInputsContext(ActionContextValue::Valid, SliderActionContext());
    m_numToTrainModel->SetMaxValue(trainable);
    m_numToTrainModel->SetMinValue(1);
    // Order takes resources alone, so it can be dim while Instant is lit: if the resources cover 4
    // ships and crystals raise the limit to 10, a count of 5 turns Order off and leaves Instant as
    // it is.
    SetActionContextValue("Order", ActionContext::ConvertToValid(ResourceLimit() >= CurrentCount()));
}

// The path for each change of the count. Bounds come from the last UpdateButtons: within 1 to 6,
// an entry of 9 becomes 6 and one of 0 becomes 1, so Plus and Minus need no checks of their own.
void UnitTrainingBuildShipsModel::UpdateCount(int num) {
    const int max = m_numToTrainModel->Max->AsInt();
    const int min = m_numToTrainModel->Min->AsInt();
    if (max < num) {
        num = max;
    } else if (num < min) {
        num = min;
    }
    // Must come before the steps below: the cost rows, the rush cost and the Order button all read
    // the count back from this model.
    m_numToTrainModel->SetCurrentValue(num);
    RefreshCostListModel();
    auto& services = *m_services.Lock();
    const auto time = services.GetProvider<ITimeProvider>();
    // The construction points of the whole order, so three ships of 200 points are estimated as
    // 600. Without a ship it is 0.
    const int64_t points =
        m_unitDefinition ? WrappingMultiply(int64_t{num}, m_unitDefinition->BaseConstructionPoints) : 0;
    const int64_t millis = services.GetProvider<IProgressPointsService>()->GetEstimatedDuration(
        points, ProgressType::UnitTraining, time->NowMillis());
    m_timeModel->SetValue(time->TimeString(ToInt(static_cast<float>(millis) / 1000.0f)));
    m_rushCostModel->SetValue(GetRushCost());
    // Comes last because whether Order is lit depends on the count just set. UpdateButtons does
    // not call back into UpdateCount, so there is no loop.
    UpdateButtons();
}

// Multiplies the definition's price for one ship, not the amount now in the row, so repeated calls
// do not add up: at 100 a ship, a count of 3 shows 300 and a following 4 shows 400.
void UnitTrainingBuildShipsModel::RefreshCostListModel() {
    if (!m_unitDefinition) return;
    const auto& cost = m_unitDefinition->BaseValue;
    const auto inventory = m_services.Lock()->GetProvider<IInventoryService>();
    // Bounded by both lists, so a row without a cost or a cost without a row is left out.
    for (int i = 0; i < CountOf(cost) && i < m_costModel->Count(); ++i) {
        if (const auto item = m_costModel->Item(i).As<ItemWithAmountModel>()) {
            const int64_t amount = WrappingMultiply(cost[i]->Amount, int64_t{CurrentCount()});
            item->SetAmount(amount);
            // The price that keeps Order dim shows in red, so that the player sees what is short.
            item->SetIsShort(inventory->GetItemCount(InventoryId(), cost[i]->Item.View()) < amount);
        }
    }
}

// Grows evenly with the count, with no rebate for time or number: 5 ships at 30 cost 150. A ship
// with no instant price gives 0.
int64_t UnitTrainingBuildShipsModel::GetRushCost() const {
    if (!m_trainableUnit || !m_trainableUnit->InstantPurchaseCost) return 0;
    return WrappingMultiply(int64_t{CurrentCount()}, m_trainableUnit->InstantPurchaseCost->Amount);
}

// Sends nothing by itself: too few crystals lead to the offer to get more, enough of them to a
// popup, and the order goes out once that is confirmed.
void UnitTrainingBuildShipsModel::InstantButton() {
    const int count = CurrentCount();
    if (count < 1 || m_numTrainableModel->Get() < count) return;
    auto& services = *m_services.Lock();
    const auto cost = ItemAmount(services.GetProvider<ISharedConstantsService>()->RushItemType(), GetRushCost());
    if (!services.GetProvider<IInventoryService>()->HasItems(InventoryId(), {cost})) {
        // Passes the whole price, not the part that is missing.
        services.GetProvider<IGetMoreService>()->ShowGetMore(cost->Amount);
        return;
    }
    // The callback holds a strong reference, so the panel object outlives the popup even if the
    // screen closes meanwhile; TrainUnits then finds it disposed and returns.
    PopupUtils::ShowRushPopupWithConfirm(
        services, cost, [self = Ref(this)] { self->TrainUnits(true); }, "txt_instant_train_units_confirmation_message",
        "txt_instant_train_units_confirmation_title");
}

// Tests the count and the limit again, since the popup's confirmation can come some time after the
// button was pressed and the stock may have changed in between.
void UnitTrainingBuildShipsModel::TrainUnits(bool bInstant) {
    const int count = CurrentCount();
    if (IsDisposed() || count < 1 || m_numTrainableModel->Get() < count || !m_trainableUnit) return;
    // Asked for at the moment of the order, because the last free slot may have been filled since
    // the buttons were set.
    const auto building = m_unitTrainingProcessor ? m_unitTrainingProcessor->GetBuildingWithFreeSlot() : nullptr;
    if (!building) return;
    m_services.Lock()->GetProvider<IBuildingRequestService>()->TrainUnit(building->UniqueId(), m_trainableUnit->Unit,
                                                                         count, bInstant);
    // Hides the panel, if the parent still exists, then puts the count back to 1 for the next time
    // it opens.
    if (const auto parent = m_parent.Lock()) parent->SetShowBuildShipUI(false);
    UpdateCount(1);
}

// The limit goes first because UpdateButtons works from the stored one; the rows are refreshed so
// that their short marks follow the new stock.
void UnitTrainingBuildShipsModel::OnItemChanged(const Ref<RuntimeEntity>&) {
    UpdateTrainableAmount();
    RefreshCostListModel();
    UpdateButtons();
}

// A queue's change can free or fill a slot, which UpdateButtons asks about. With no trainable ship
// chosen there is nothing to enable.
void UnitTrainingBuildShipsModel::OnUnitTrainingUpdated() {
    if (m_trainableUnit) UpdateButtons();
}

void UnitTrainingBuildShipsModel::OnDispose() {
    // The listener is bound to this object's address, so it has to be withdrawn while the object
    // still exists. If the services are gone, there is nobody left to tell.
    if (m_unitDefinition) {
        if (const auto services = m_services.Lock()) {
            services->GetProvider<IPlayerBaseUtilityService>()->StopListeningForResourceChanges(
                *m_unitDefinition, Bind(this, &UnitTrainingBuildShipsModel::OnItemChanged));
        }
    }
    NamedModelCollection::OnDispose();
}

}  // namespace Brask
