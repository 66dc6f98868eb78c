/*
 * Connects the buttons of the building card to server requests, store links and confirmation
 * popups, and keeps the card in step with the entity it shows. The building model supplies the
 * data and cost for each order, while m_upgradeProcess reports the time left. Two paths run beside
 * the buttons: the frame update moves the card from a slot to its new building, and each progress
 * report may close an open rush popup. m_rushPopupId links Rush to OnProgress and holds NO_POPUP
 * whenever no question is open.
 */
#include "screens/base/buildings/building_upgrade_data_provider.h"

#include <cmath>

#include "components/definitions/buildings.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "network/errors/i_error_handler_service.h"
#include "processors/player_base/local_player_building_processors.h"
#include "screens/base/buildings/building_model.h"
#include "screens/base/buildings/built_note.h"
#include "screens/base/buildings/requirement_model.h"
#include "screens/base/buildings/store_links.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/preferences/i_user_preference_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/ui/popup_utils.h"
#include "services/game/world/entity_selection_service.h"

namespace Brask {
namespace {

constexpr const char* GALAXY_LINK = "goto://galaxy";

/// The notification service refuses without a signed-in player; the request has gone out by then.
void TryNotify(const char* what, const std::function<void()>& call) {
    // An Error ends here as a warning, so a caller's order stands whatever becomes of its
    // notification.
    try {
        call();
    } catch (const Error& error) {
        EngineLog::Warning(fmt::format("The building notification could not be {}: {}", what, error.what()));
    }
}

}  // namespace

void BuildingUpgradeDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Upgrade", Bind(this, &BuildingUpgradeDataProvider::Upgrade));
    HandleAction("Instant", Bind(this, &BuildingUpgradeDataProvider::Instant));
    HandleAction("Rush", Bind(this, &BuildingUpgradeDataProvider::Rush));
    HandleAction("Goto", Bind(this, &BuildingUpgradeDataProvider::Goto));
    HandleAction("RushConsumable", Bind(this, &BuildingUpgradeDataProvider::OpenRushStore));
    HandleAction("ProductionBoostConsumable", Bind(this, &BuildingUpgradeDataProvider::OpenProductionBoostStore));
    // The orders that this card sends, and the server's refusals of them, which come back as error frames.
    if (const auto errors = services.TryGetServiceProvider<IErrorHandlerService>())
        m_subscriptions.Add(errors->OrderRefused, Bind(this, &BuildingUpgradeDataProvider::OnOrderRefused));
    // FollowConstruction returns while there is no model, and m_baseUtilityService is set before
    // the model below. Keep that order, as the method uses the service without a null check.
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate,
                        Brask::Bind(this, &BuildingUpgradeDataProvider::FollowConstruction));
    m_selectionService = services.GetProvider<IEntitySelectionService>();
    m_selectedEntity = m_selectionService->SelectedEntity();
    m_baseUtilityService = services.GetProvider<IPlayerBaseUtilityService>();
    m_buildingModel = Make<BuildingModel>(services, "BuildingUpgrade");
    m_buildingModel->SetEntity(m_selectedEntity);
    StartProgress(m_selectedEntity);
    OnProgress();
    AddModel(m_buildingModel);
    m_localPlayerBuildingUpgradeProcessor =
        services.EntityManager()->GetProcessor<LocalPlayerBuildingConstructionProcessor>();
    // The processor may be missing. It is kept as a member because OnDispose has to take the
    // handler off the same one.
    if (m_localPlayerBuildingUpgradeProcessor) {
        m_localPlayerBuildingUpgradeProcessor->OnNumberOfBuildingsUnderConstructionChanged.Add(
            Brask::Bind(this, &BuildingUpgradeDataProvider::OnConstructionCountChanged));
    }
}

void BuildingUpgradeDataProvider::OpenRushStore() {
    StoreLinks::OpenForBuildingRush(Services(), m_buildingModel->Entity(), "building_upgrade_rush");
}

void BuildingUpgradeDataProvider::OpenProductionBoostStore() {
    StoreLinks::OpenForProductionBoost(Services(), m_buildingModel->ResourceGenerated());
}

EntityId BuildingUpgradeDataProvider::ShownId() const {
    // A card without an entity gives an empty id.
    const auto entity = m_buildingModel->Entity();
    return entity ? entity->UniqueId() : EntityId();
}

void BuildingUpgradeDataProvider::Upgrade() {
    auto& services = Services();
    const auto requests = services.GetProvider<IBuildingRequestService>();
    m_buildingModel->OnUpgradeStarted();
    // A standing building is ordered by its entity id, with false for an upgrade that takes its
    // time; Instant passes true. An empty slot has no building entity yet, so the order below
    // names the template and the slot instead.
    if (m_buildingModel->DoesBuildingExist()) {
        requests->UpgradeBuilding(m_buildingModel->BuildingEntity()->UniqueId(), false);
        return;
    }
    const auto& slot = m_buildingModel->SlotDefinitionData();
    if (!slot || !slot->SlotData) return;
    const String& building = m_buildingModel->BuildingTemplateName();
    requests->CreateBuilding(building, slot->SlotData->Id);
    // Only a new construction schedules its note here. The duration loses its fraction, so 90.9
    // seconds become 90.
    ScheduleBuiltNote(services, building, slot->SlotData->Id,
                      static_cast<int32_t>(std::trunc(m_buildingModel->UpgradeDurationSeconds())));
}

void BuildingUpgradeDataProvider::OnOrderRefused() {
    // Only a spinning Upgrade button reacts. With no model, no such context or another state, the
    // refusal changes nothing on the card.
    const auto started = m_buildingModel ? m_buildingModel->TryGetOwnActionContext("Upgrade") : nullptr;
    // The idle refresh offers the button again, as it was before the tap.
    if (started && started->Context() == ActionContextValue::Spinning) m_buildingModel->UpdateModel();
}

void BuildingUpgradeDataProvider::Instant() {
    const auto services = m_services.Lock();
    if (!services) return;
    // The popup may be answered much later, so the lambda holds the provider and checks again that
    // it is not disposed. The order goes to the building shown at the time of the answer.
    auto instant = [self = Ref(this)] {
        const auto services = self->m_services.Lock();
        if (!services || self->IsDisposed()) return;
        services->GetProvider<IBuildingRequestService>()->UpgradeBuilding(self->ShownId(), true);
        services->GetProvider<INavigationService>()->HandleNavigationRequest("back");
    };
    const auto cost = m_buildingModel->InstantCost();
    // Without a cost there is no question and no order. Rush differs: there a missing cost counts
    // as free.
    if (!cost) return;
    PopupUtils::ShowRushPopupWithConfirm(*services, cost, instant, INSTANT_UPGRADE_MESSAGE, INSTANT_UPGRADE_TITLE);
}

// The one handler of "Rush" on the building: a free rush goes at once, a paid one once the player says yes.
void BuildingUpgradeDataProvider::Rush() {
    const auto services = m_services.Lock();
    if (!services) return;
    const auto cost = m_buildingModel->InstantCost();
    // A null cost becomes 0 and takes the free path below, with no popup.
    const int64_t amount = cost ? cost->Amount : 0;
    if (amount <= 0) {
        m_buildingModel->SendRush();
        m_rushPopupId = NO_POPUP;
        // While the FTUE service is present the card stays open after a free rush; otherwise it
        // goes back like a paid one.
        if (!services->TryGetServiceProvider<IFTUEService>())
            services->GetProvider<INavigationService>()->HandleNavigationRequest("back");
        return;
    }
    // The completion note goes only once the rush is really sent, not when the player says no.
    const String note = Format("upgrade_{0}_{1}", ShownId().ToString(), m_buildingModel->CurrentLevel());
    // The note's name is built before the question and captured by value, so a level that changes
    // meanwhile does not alter it. For an id written as 42 at level 3 it is "upgrade_42_3".
    auto rush = [self = Ref(this), note] {
        const auto services = self->m_services.Lock();
        if (!services || self->IsDisposed()) return;
        self->m_buildingModel->SendRush();
        // The question is answered, so the id is cleared; otherwise the next progress report would
        // try to close that popup again.
        self->m_rushPopupId = NO_POPUP;
        services->GetProvider<INavigationService>()->HandleNavigationRequest("back");
        // This comes last and inside TryNotify, because the rush has been sent and must not depend
        // on it.
        TryNotify("cancelled", [&] { services->GetProvider<ILocalPushNotificationService>()->CancelPush(note); });
    };
    auto decline = [self = Ref(this)] { self->m_rushPopupId = NO_POPUP; };
    // A player who turned the question off gets the same lambda at once, including the cancelled
    // note, and no popup id is stored.
    if (services->GetProvider<IUserPreferenceService>()->DisablePromptOnPremiumCurrencySpend()) return rush();
    // The question shows the price of the time left as it falls, and goes once the upgrade is over.
    PopupUtils::RushPrice price = [self = WeakRef(this)]() -> Ref<ItemWithAmountData> {
        const auto provider = self.Lock();
        // A null price stands for nothing left to pay: the provider is gone or disposed, or the
        // upgrade has no time left.
        if (!provider || provider->IsDisposed() || !provider->IsRushStillToPay()) return nullptr;
        return provider->m_buildingModel->InstantCost();
    };
    m_rushPopupId = PopupUtils::ShowRushPopupWithConfirm(*services, std::move(price), rush, RUSH_UPGRADE_MESSAGE,
                                                         RUSH_UPGRADE_TITLE, decline);
}

bool BuildingUpgradeDataProvider::IsRushStillToPay() const {
    // The processor is null between Stop and Start of the watch, which counts as nothing to pay.
    const auto& processor = m_upgradeProcess.Processor();
    if (!m_buildingModel || !m_buildingModel->IsUpgrading() || !processor) return false;
    // The time is in milliseconds and rounds up to whole seconds, so the last fraction still
    // counts: 400 ms gives 1 and is still to pay, 0 ms gives 0 and is not.
    return static_cast<int>(std::ceil(processor->UpgradeRemainingTime() / 1000.0)) > 0;
}

void BuildingUpgradeDataProvider::Goto(const Ref<ModelBase>& model) {
    // The action may come with a model that is not a requirement row; that one is ignored.
    const auto row = model.As<RequirementModel>();
    if (!row) return;
    auto& services = Services();
    const String link = row->GotoLink();
    // A link that is known already is followed at once, and the row never spins.
    if (!link.IsNullOrEmpty()) return services.GetProvider<INavigationFlowService>()->Goto(link);
    row->SetActionContextValue("Goto", ActionContextValue::Spinning);
    const auto flow = services.GetProvider<INavigationFlowService>();
    // Both callbacks hold the row and the flow service instead of this provider, so a late answer
    // does not need the card. Each of them sets the button back to Valid; the second leads to
    // GALAXY_LINK in place of a generated link.
    services.GetProvider<IRequirementsService>()->RequestGotoLink(
        row->RequirementName(),
        [row, flow](const String& generated) {
            flow->Goto(generated);
            row->SetActionContextValue("Goto", ActionContextValue::Valid);
        },
        [row, flow] {
            flow->Goto(GALAXY_LINK);
            row->SetActionContextValue("Goto", ActionContextValue::Valid);
        });
}

void BuildingUpgradeDataProvider::FollowConstruction() {
    const auto shown = m_buildingModel ? m_buildingModel->Entity() : nullptr;
    if (!shown) return;
    const auto building = m_baseUtilityService->GetBuildingEntityFromSelection(shown);
    // Runs every frame, so it must do nothing in the usual case. The card moves only when the
    // lookup gives another entity than the one shown, and not before that entity has its
    // SceneObjectData.
    if (!building || building == shown || !building->ContainsData<SceneObjectData>()) return;
    m_upgradeProcess.Stop();
    // Model and progress watch move to the building before the selection does, so whoever reacts
    // to the new selection finds the card already on it.
    m_buildingModel->SetEntity(building);
    StartProgress(building);
    m_selectionService->SetSelectedEntity(building);
}

void BuildingUpgradeDataProvider::StartProgress(const Ref<RuntimeEntity>& entity) {
    // Stopping before the null check means that a null entity also ends the watch of the previous
    // one.
    m_upgradeProcess.Stop();
    if (!entity) return;
    m_upgradeProcess.Start(Services(), entity->UniqueId(), Brask::Bind(this, &BuildingUpgradeDataProvider::OnProgress));
}

void BuildingUpgradeDataProvider::OnProgress() {
    // An upgrade whose time ran out, or that the server finished, leaves nothing to rush.
    if (m_rushPopupId == NO_POPUP || IsRushStillToPay()) return;
    // Reached only with an open question that has nothing left to charge for. Clearing the id
    // afterwards makes later progress reports return early.
    Services().GetProvider<IUIPopupService>()->DeactivatePopup(UILayerId::GlobalPopupLayer, m_rushPopupId);
    m_rushPopupId = NO_POPUP;
}

void BuildingUpgradeDataProvider::OnConstructionCountChanged() {
    // The handler stays attached until the end of OnDispose, which drops the model first, so the
    // model can be null here.
    if (m_buildingModel) m_buildingModel->UpdateModel();
}

void BuildingUpgradeDataProvider::OnDispose() {
    // The model goes first: FollowConstruction, OnOrderRefused and OnConstructionCountChanged test
    // it and do nothing once it is null.
    m_buildingModel = nullptr;
    m_selectedEntity = nullptr;
    m_selectionService = nullptr;
    BraskUIDataProviderBase::OnDispose();
    m_upgradeProcess.Stop();
    if (m_localPlayerBuildingUpgradeProcessor) {
        // This handler was added directly and not through m_subscriptions, so it has to be removed
        // by hand, with a Bind of the same object and method.
        m_localPlayerBuildingUpgradeProcessor->OnNumberOfBuildingsUnderConstructionChanged.Remove(
            Brask::Bind(this, &BuildingUpgradeDataProvider::OnConstructionCountChanged));
    }
    m_localPlayerBuildingUpgradeProcessor = nullptr;
}

}  // namespace Brask
