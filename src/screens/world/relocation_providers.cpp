/*
 * Drives the screens for moving the base, placing a remote deployment and withdrawing it. The
 * residents provider publishes the selected planet's state once and then counts the cooldown down
 * from frame updates. The two confirmations share one base class: "Confirm" either starts a
 * consumable request through the action context manager or opens the store, and the result decides
 * whether the screen goes back or shows an error. The withdrawal provider sends its request
 * directly and closes the menu on success. The providers subscribe to UI actions in Initialize, so
 * nothing reacts before that call.
 */
#include "screens/world/relocation_providers.h"

#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/clock.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/property_block.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_util.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "screens/shared/world/space_node_model.h"
#include "server_api/requests/i_consumable_requests_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/entity_util.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

// The same name is used for the subscription and for the action context manager, so the press and
// the button's state belong to one action.
constexpr const char* ConfirmAction = "Confirm";
// Serves both as the UI action listened for and as the navigation request sent on.
constexpr const char* RelocateAction = "relocate";

// Passes a null entity through as null data, so callers need only one null test for a missing
// entity or missing data.
template <class T>
Ref<T> DataOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->Current<T>() : nullptr;
}

/// The translated display name of an item, or empty when it is unknown.
String ItemDisplayName(IServiceContext& services, const String& item) {
    const auto itemTemplate = services.EntityManager()->EntityTemplateProvider()->GetTemplate(item);
    const auto display = itemTemplate ? itemTemplate->Current<UIDisplayData>() : nullptr;
    const auto fields = display ? display->UIDisplayFields : nullptr;
    return fields ? services.GetProvider<ILocalizationService>()->Translate(fields->DisplayName) : String("");
}

}  // namespace

POIResidentsModel::POIResidentsModel(IServiceContext& services, String collectionName,
                                     const Ref<RuntimeEntity>& poiEntity)
    : NamedModelCollection(std::move(collectionName)) {
    Add<UIDisplayDataModel>("DisplayData", DisplaySource(DataOf<UIDisplayData>(poiEntity)), services);
}

void POIResidentsDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    m_navigationManager = services.GetProvider<INavigationService>();
    const auto planet = services.GetProvider<IEntitySelectionService>()->SelectedEntity();
    const auto sector = services.EntityManager()->GetEntity(services.GetProvider<IActiveSectorService>()->SectorId());

    AddModel(Make<POIResidentsModel>(services, "Poi", planet));
    const auto home = localPlayer->BaseSpaceNodeEntity();
    // Both entities must exist, otherwise two nulls would compare equal and no selection would
    // count as home.
    Add<BoolModel>("IsHomePoi", planet && home && planet == home);
    auto spaceNode = Make<PlanetSpaceNodeModel>(services, "SpaceNode", nullptr);
    spaceNode->SetEntity(planet);
    AddModel(spaceNode);

    // A base whose data has not arrived is treated as one that was never moved.
    const auto player = localPlayer->LocalPlayerEntity();
    const auto base = DataOf<PlayerBaseUpdateData>(player);
    m_relocateCooldownPeriod = base ? base->RelocateCooldown : 0;
    // Time left is the last move plus the cooldown minus now. With a last move at 1,000,000 ms, a
    // cooldown of 600,000 and now at 1,150,000, 450,000 ms remain.
    m_relocateTimeRemainingMillis =
        base ? base->LastRelocateTime + base->RelocateCooldown - services.GetProvider<ITimeProvider>()->NowMillis() : 0;
    m_relocateTimerModel = Add<StringModel>("RelocateTimeRemaining", "");
    SetRemainingText();
    m_relocateCooldownPercentModel = Add<FloatModel>("RelocateCooldownPercent", GetRelocateCooldownPercent());
    // A last move of 0 means the base was never moved, so the cooldown is complete whatever the
    // subtraction gave.
    const bool complete = !base || base->LastRelocateTime == 0 || m_relocateTimeRemainingMillis <= 0;
    m_relocateCooldownComplete = Add<BoolModel>("IsRelocateCooldownComplete", complete);
    if (!complete) {
        m_timerRunning = true;
        // Clock values here are in seconds and the tick is in milliseconds, hence the division:
        // the first tick is due 1.0 second from now.
        m_nextTickAt = Clock::Monotonic() + RELOCATE_TIMER_TICK_MILLIS / 1000.0;
        if (const auto application = services.TryGetServiceProvider<IApplicationManager>()) {
            m_timer.Add(application->OnUpdate, Bind(this, &POIResidentsDataProvider::OnFrame));
        }
    }

    const auto owner = DataOf<FactionData>(sector);
    const auto summary = DataOf<PlayerSummaryData>(player);
    // Missing faction data counts as no match, so relocation stays disallowed until both the
    // sector's owner and the player's summary are known.
    const bool match = owner && summary && summary->Contents && owner->Faction == summary->Contents->Faction;
    const auto sectorSummary = DataOf<SectorSummaryData>(sector);
    // Here missing data works the other way: without a conflict summary the sector counts as
    // peaceful.
    const bool noConflict =
        !sectorSummary || !sectorSummary->ConflictSummary || !sectorSummary->ConflictSummary->Active;
    Add<BoolModel>("IsRelocationAllowed", match && noConflict);
    Add<BoolModel>("SectorMatchesPlayersFaction", match);
    Add<BoolModel>("IsPlayerBaseAllowed", planet && EntityUtil::IsPlayerBaseAllowed(planet, services));

    m_subscriptions.Add(m_actionRegistry->Subscribe(
        RelocateAction, UIActionDelegate(Bind(this, &POIResidentsDataProvider::HandleRelocateAction))));
}

// Gives the part of the cooldown that has passed, not the part left: with a period of 600,000 ms
// and 450,000 remaining it returns 0.25.
float POIResidentsDataProvider::GetRelocateCooldownPercent() const {
    // A cooldown of no length is over.
    if (m_relocateCooldownPeriod <= 0) return 1.0f;
    return static_cast<float>(m_relocateCooldownPeriod - m_relocateTimeRemainingMillis) /
           static_cast<float>(m_relocateCooldownPeriod);
}

void POIResidentsDataProvider::SetRemainingText() {
    // Integer division drops the part of a second, so 1,999 ms is shown as 1 second.
    m_relocateTimerModel->SetValue(TimeUtil::TimeString(static_cast<int>(m_relocateTimeRemainingMillis / 1000)));
}

void POIResidentsDataProvider::OnFrame() {
    // The countdown moves by whole ticks; a long frame gives the ticks it held up, one after the other.
    for (const double now = Clock::Monotonic(); m_timerRunning && now >= m_nextTickAt;) {
        m_nextTickAt += RELOCATE_TIMER_TICK_MILLIS / 1000.0;
        OnRelocateTimerTick();
    }
}

void POIResidentsDataProvider::OnRelocateTimerTick() {
    if (!m_timerRunning || IsDisposed()) return;
    m_relocateTimeRemainingMillis -= RELOCATE_TIMER_TICK_MILLIS;
    SetRemainingText();
    m_relocateCooldownPercentModel->SetValue(GetRelocateCooldownPercent());
    // The remainder need not hit zero exactly: 1,500 ms goes to 500 and then to -500, which ends
    // the countdown, and the text shows 0 because the division truncates towards zero.
    if (m_relocateTimeRemainingMillis <= 0) {
        m_relocateCooldownComplete->SetValue(true);
        DisposeTimer();
    }
}

// Runs both when the countdown ends and on disposal, so it has to work when the timer is already
// stopped.
void POIResidentsDataProvider::DisposeTimer() {
    m_timer.Clear();
    m_timerRunning = false;
}

void POIResidentsDataProvider::HandleRelocateAction(std::string_view, const Values&) {
    m_navigationManager->HandleNavigationRequest(String(RelocateAction));
}

void POIResidentsDataProvider::OnDispose() {
    DisposeTimer();
    BraskUIDataProviderBase::OnDispose();
}

// The derived classes supply the item to spend, the name of the cost model and the text id it is
// translated from.
POIConsumableConfirmationDataProvider::POIConsumableConfirmationDataProvider(String consumableName, String costKey,
                                                                             String costTextId)
    : m_consumableName(std::move(consumableName)), m_costKey(std::move(costKey)), m_costTextId(std::move(costTextId)) {}

void POIConsumableConfirmationDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Cleared here so that "Confirm" starts out valid.
    m_isLeavingState = false;
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_entitySelectionService = services.GetProvider<IEntitySelectionService>();
    AddModel(Make<POIResidentsModel>(services, "NewPoi", m_entitySelectionService->SelectedEntity()));
    // The translation receives the number 1 and the item's display name, which is empty when the
    // item has no template or display data.
    Add<StringModel>(m_costKey, services.GetProvider<ILocalizationService>()->Translate(
                                    m_costTextId, {1, ItemDisplayName(services, m_consumableName)}));
    m_subscriptions.Add(m_actionRegistry->Subscribe(
        ConfirmAction, UIActionDelegate(Bind(this, &POIConsumableConfirmationDataProvider::HandleConfirmAction))));
    // The manager gets Use as its operation and CalculateActionContextValue as the source of the
    // button's state. Both are bound to this provider, so OnDispose disposes the manager too.
    m_actionContextManager = Make<AsyncActionContextManager>(
        m_actionRegistry, ConfirmAction, Bind(this, &POIConsumableConfirmationDataProvider::Use),
        Bind(this, &POIConsumableConfirmationDataProvider::CalculateActionContextValue), false);
}

void POIConsumableConfirmationDataProvider::HandleConfirmAction(std::string_view, const Values&) {
    if (!Services().TryGetServiceProvider<IConsumableRequestsService>()) return;
    // One press, one item: the button waits for the answer.
    if (m_actionContextManager->IsWaitingOnAsyncOperation) return;
    // Ownership is looked up at each press, not once in Initialize, so an item gained while the
    // screen is open counts.
    if (OwnsConsumable()) {
        m_actionContextManager->StartAsyncOperation();
    } else {
        OpenStore();
    }
}

bool POIConsumableConfirmationDataProvider::OwnsConsumable() const {
    const auto inventory = Services().GetProvider<ILocalPlayerService>()->InventoryId();
    return Services().GetProvider<IInventoryService>()->GetItemCount(inventory, m_consumableName.View()) > 0;
}

void POIConsumableConfirmationDataProvider::OpenStore() {
    auto store = Make<InventoryStoreData>();
    store->SelectedEntity = m_entitySelectionService->SelectedEntity();
    store->SelectedEntityType = ConsumableTargetEntityType::SpaceNode;
    store->Category = StoreConstants::CategoryMisc;
    store->ItemName = m_consumableName;
    const auto navigation = Services().GetProvider<INavigationService>();
    // The store data must be in the property block before the navigation request, so that the
    // inventory screen can find it when it opens.
    navigation->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, store);
    navigation->HandleNavigationRequest(StoreConstants::OpenInventory);
}

void POIConsumableConfirmationDataProvider::Use(const Ref<AsyncActionContextManager>& manager) {
    // The target is the selection at the moment the request starts, not the one from Initialize.
    const auto selected = m_entitySelectionService->SelectedEntity();
    const Ref self(this);
    Services().GetProvider<IConsumableRequestsService>()->UseConsumable(
        m_consumableName, ConsumableTargetEntityType::SpaceNode,
        selected ? selected->UniqueId().ToString() : String(""), {}, 1,
        [self, manager] {
            // OnUseSucceeded comes before the completion call, so a provider that is leaving has
            // set its flag by the time waiting ends, and the button goes from Spinning to Invalid
            // without becoming usable in between.
            if (!self->IsDisposed()) self->OnUseSucceeded();
            manager->OnAsyncOperationComplete();
        },
        [self, manager](const String& errorMessage) {
            if (!self->IsDisposed()) self->ShowErrorPopup("txt_consumable_cant_use_title", errorMessage);
            // Completion is reported even when the provider was disposed meanwhile; only the popup
            // is skipped. Without this call the manager would go on waiting and
            // HandleConfirmAction would ignore further presses.
            manager->OnAsyncOperationComplete();
        });
}

void POIConsumableConfirmationDataProvider::OnUseSucceeded() {
    m_isLeavingState = true;
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("back"));
}

// Waiting takes precedence over leaving. After a successful relocation the value stays Invalid,
// while after a failure it returns to Valid so that the player can try again.
ActionContextValue POIConsumableConfirmationDataProvider::CalculateActionContextValue(bool waiting) const {
    if (waiting) return ActionContextValue::Spinning;
    return m_isLeavingState ? ActionContextValue::Invalid : ActionContextValue::Valid;
}

void POIConsumableConfirmationDataProvider::ShowErrorPopup(const String& title, const String& message) {
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer, .Title = title, .Message = message});
}

void POIConsumableConfirmationDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // The manager is null if Initialize never ran, so it is tested first.
    if (m_actionContextManager) m_actionContextManager->Dispose();
}

POIRelocationDataProvider::POIRelocationDataProvider()
    : POIConsumableConfirmationDataProvider("con_relocate_base", "RelocateCost", "txt_relocation_cost_label") {}

POIRemoteDeploymentDataProvider::POIRemoteDeploymentDataProvider()
    : POIConsumableConfirmationDataProvider("con_remote_deployment", "RemoteDeploymentCost",
                                            "txt_name_con_remote_deployment") {}

// Replaces the base version without calling it, so m_isLeavingState stays false.
void POIRemoteDeploymentDataProvider::OnUseSucceeded() {
    // Another deployment may follow from this screen, so "Confirm" stays usable.
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("back"));
}

void RemoveRemoteDeploymentDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "RemoveRemoteDeployment",
        UIActionDelegate(Bind(this, &RemoveRemoteDeploymentDataProvider::HandleRemoveRemoteDeploymentAction))));
}

void RemoveRemoteDeploymentDataProvider::HandleRemoveRemoteDeploymentAction(std::string_view, const Values&) {
    // The callback captures the services weakly instead of the provider, so the menu can still be
    // closed if this provider is gone when the answer comes.
    const WeakRef<IServiceContext> services(&Services());
    Services().GetProvider<IPlayerRequestService>()->RemoveRemoteDeployment([services] {
        if (const auto context = services.Lock()) {
            context->GetProvider<INavigationService>()->HandleNavigationRequest(String("global_menu_close"));
        }
    });
}

}  // namespace Brask
