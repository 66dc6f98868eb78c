/*
 * Backs the flagship dock UI: it publishes the building level and the selected commander and
 * upgrade, and answers the actions for choosing, equipping and rushing. Two proxy models hold the
 * selection, and SelectedCommander() resolves the commander from it for the other handlers.
 * Handlers put a selection or parameters in place first and send the navigation request last.
 * Equipping and unequipping go to the server and navigate back when the reply arrives.
 * Initialize() registers the global actions and OnDispose() takes them off again.
 */
#include "screens/base/units/flagship_dock_data_provider.h"

#include "components/messages/commanders.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/fleet/commander_screen_providers.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/game/player/player_base_utility_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// Serves as both display context and provider name in RushFlagshipRepair, so the two stay equal.
constexpr const char* FlagshipRepairRush = "flagship_repair_rush";

}  // namespace

FlagshipDockDataProvider::FlagshipDockDataProvider()
    : m_flagshipDetailsModel(Make<NamedModelCollection>("FlagshipDockDetails")) {}

std::vector<std::pair<const char*, UIActionDelegate>> FlagshipDockDataProvider::GlobalActions() {
    using Self = FlagshipDockDataProvider;
    // The one list for both registering and unregistering. Handlers are bound afresh on each call,
    // so removal depends on a new binding matching the earlier one by object and method.
    return {{"SelectFlagship", Bind(this, &Self::SelectFlagship)},
            {"SelectUpgrade", Bind(this, &Self::SelectUpgrade)},
            {"UnequipUpgrade", Bind(this, &Self::UnequipUpgrade)},
            {"EquipUpgrade", Bind(this, &Self::EquipUpgrade)},
            {"FindUpgrade", Bind(this, &Self::FindUpgrade)},
            {"ShowSlotUnlocks", Bind(this, &Self::ShowSlotUnlocks)},
            {"RushConsumable", Bind(this, &Self::RushFlagshipRepair)}};
}

void FlagshipDockDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_navigationManager = services.GetProvider<INavigationService>();
    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    const auto platform = base->GetBuildingByType(BuildingType::FlagshipPlatform);
    // -1 means there is no flagship platform. The level is read once here and isn't refreshed
    // later in this class.
    Add<IntModel>("BuildingLevel", platform ? base->GetBuildingLevel(platform) : -1);
    AddModel(m_flagshipDetailsModel);
    m_selectedCommanderSlot = m_flagshipDetailsModel->Add<ProxyModel>("SelectedCommander");
    m_selectedUpgrade = m_flagshipDetailsModel->Add<ProxyModel>("SelectedUpgrade");
    // Registered after the proxies exist, because handlers such as SelectUpgrade write to them
    // directly.
    for (auto& [name, handler] : GlobalActions()) m_actionRegistry->AddActionListener(name, handler);
}

Ref<RuntimeEntity> FlagshipDockDataProvider::SelectedCommander() const {
    // The result is null before Initialize(), while nothing is selected, and when the proxy refers
    // to something other than a CommanderSlotModel.
    const auto slot =
        m_selectedCommanderSlot ? m_selectedCommanderSlot->TryCastReferencedModel<CommanderSlotModel>() : nullptr;
    return slot ? slot->CommanderEntity() : nullptr;
}

void FlagshipDockDataProvider::SelectFlagship(std::string_view, const Values& actionParams) {
    const auto slot = UIActionUtils::GetModelFromActionWithKeyParams<CommanderSlotModel>(actionParams);
    // A slot without a commander is ignored, so the earlier selection stays.
    if (!slot || !slot->CommanderEntity()) return;
    m_selectedCommanderSlot->ChangeReferencedModel(slot);
    m_navigationManager->HandleNavigationRequest("open_flagship_event");
}

void FlagshipDockDataProvider::SelectUpgrade(std::string_view, const Values& actionParams) {
    const auto upgrade = UIActionUtils::GetModelFromActionWithKeyParams<UnitModificationModel>(actionParams);
    if (!upgrade) return;
    m_selectedUpgrade->ChangeReferencedModel(upgrade);
    m_navigationManager->HandleNavigationRequest("open_flagship_upgrade_event");
}

void FlagshipDockDataProvider::ShowSlotUnlocks(std::string_view, const Values&) {
    const auto commander = SelectedCommander();
    if (!commander) return;
    // The id travels as a string in the navigation property block, so it has to be set before the
    // request is sent.
    m_navigationManager->PropertyBlock()->SetProperty("SelectedCommander", commander->UniqueId().ToString());
    m_navigationManager->HandleNavigationRequest("open_slot_unlocks_menu");
}

void FlagshipDockDataProvider::FindUpgrade(std::string_view, const Values& actionParams) {
    const auto upgrade = UIActionUtils::GetModelFromActionWithKeyParams<UnitModificationModel>(actionParams);
    if (!upgrade) return;
    // The selection changes before the checks below, so it stays changed even when the list or the
    // commander is missing and nothing opens.
    m_selectedUpgrade->ChangeReferencedModel(upgrade);
    const auto list = Services().GetProvider<IUIDataProvidingService>()->GetDataProvider<UnitModListDataProvider>();
    const auto commander = SelectedCommander();
    if (!list || !commander) return;
    const auto summary = commander->Current<CommanderSummaryData>();
    // A missing summary or missing properties count as level 0. The list gets this level and the
    // upgrade's type before it is opened.
    const int level = summary && summary->CommanderProperties ? summary->CommanderProperties->Level : 0;
    list->SetModificationTypeAndCommanderLevel(upgrade->GetModType(), level);
    m_navigationManager->HandleNavigationRequest("equip_upgrade_event");
}

// Takes the upgrade from the action's parameters, not from m_selectedUpgrade, and the commander
// from the selection. If either is missing it goes back without calling the server.
void FlagshipDockDataProvider::EquipUpgrade(std::string_view, const Values& actionParams) {
    const auto upgrade = UIActionUtils::GetModelFromActionWithKeyParams<UnitModificationModel>(actionParams);
    const auto commander = SelectedCommander();
    if (!upgrade || !commander) {
        m_navigationManager->HandleNavigationRequest("back");
        return;
    }
    PlayerEndpoint::EquipMod(
        Services(), commander->UniqueId().ToString(), upgrade->GetDefinitionName(),
        [self = Ref(this)](const Ref<ModEquipResultData>& result) {
            // The captured Ref keeps this object alive until the reply, but it may have been
            // disposed meanwhile, and then neither popup nor navigation should follow.
            if (self->IsDisposed()) return;
            // An explicit Failure is needed for the popup; a null result shows none. Navigation
            // goes back in either case.
            if (result && result->EquipResult == ModEquipResultData::EquipResultEnum::Failure) {
                self->ShowErrorPopup(getErrorMessageForEquipFailureReason(result->EquipFailureReason));
            }
            self->m_navigationManager->HandleNavigationRequest("back");
        });
}

void FlagshipDockDataProvider::UnequipUpgrade(std::string_view, const Values& actionParams) {
    const auto upgrade = UIActionUtils::GetModelFromActionWithKeyParams<UnitModificationModel>(actionParams);
    const auto commander = SelectedCommander();
    if (!upgrade || !commander) {
        m_navigationManager->HandleNavigationRequest("back");
        return;
    }
    // Takes the same course as EquipUpgrade with its own result type and reasons: a popup on
    // Failure, then back.
    PlayerEndpoint::UnequipMod(
        Services(), commander->UniqueId().ToString(), upgrade->GetDefinitionName(),
        [self = Ref(this)](const Ref<ModUnequipResultData>& result) {
            if (self->IsDisposed()) return;
            if (result && result->UnequipResult == ModUnequipResultData::UnequipResultEnum::Failure) {
                self->ShowErrorPopup(getErrorMessageForUnequipFailureReason(result->UnequipFailureReason));
            }
            self->m_navigationManager->HandleNavigationRequest("back");
        });
}

void FlagshipDockDataProvider::RushFlagshipRepair(std::string_view, const Values&) {
    const auto commander = SelectedCommander();
    if (!commander) return;
    auto context = Make<InventoryStoreData>();
    context->SelectedEntity = commander;
    context->SelectedEntityType = ConsumableTargetEntityType::Commander;
    context->DisplayContext = FlagshipRepairRush;
    context->Category = StoreConstants::CategoryTime;
    context->Providers = {FlagshipRepairRush};
    context->Parameters.Set("rushType", "FlagshipRepair");
    // The store data is handed over through the property block, so the context must be filled and
    // stored before the request to open the inventory.
    m_navigationManager->PropertyBlock()->SetProperty(StoreConstants::StoreDataProperty, context);
    m_navigationManager->HandleNavigationRequest(StoreConstants::OpenInventory);
}

// Returns a text id for ShowErrorPopup. A reason not listed falls to the generic text, so a new
// enum value still gives a message.
String FlagshipDockDataProvider::getErrorMessageForUnequipFailureReason(
    ModUnequipResultData::UnequipFailureReasonEnum reason) {
    using Reason = ModUnequipResultData::UnequipFailureReasonEnum;
    switch (reason) {
        case Reason::ModNotEquipped: return "txt_err_unequip_mod_not_equipped";
        case Reason::FlagshipIsDeployed: return "txt_err_unequip_mod_flagship_deployed";
        default: return "txt_err_unequip_mod_generic";
    }
}

// Kept apart from the unequip version because the reasons are separate enum types, and
// ModNotEquipped has a different text in each.
String FlagshipDockDataProvider::getErrorMessageForEquipFailureReason(
    ModEquipResultData::EquipFailureReasonEnum reason) {
    using Reason = ModEquipResultData::EquipFailureReasonEnum;
    switch (reason) {
        case Reason::ModNotEquipped: return "txt_err_equip_mod_not_equipped";
        case Reason::ModNotOwned: return "txt_err_equip_mod_not_owned";
        case Reason::FlagshipIsDeployed: return "txt_err_equip_mod_flagship_deployed";
        case Reason::NoAvailableSlot: return "txt_err_equip_mod_no_slot";
        case Reason::CommanderLevelTooLow: return "txt_err_equip_mod_level_too_low";
        default: return "txt_err_equip_mod_generic";
    }
}

void FlagshipDockDataProvider::ShowErrorPopup(const String& messageId) {
    MessageBoxOptions box;
    box.Layer = UILayerId::GlobalPopupLayer;
    box.Title = "txt_general_error_title";
    box.Message = messageId;
    box.Options = {{"txt_btn_ok", nullptr}};
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(std::move(box));
}

void FlagshipDockDataProvider::OnDispose() {
    // The registry is null if Initialize() never ran. Listeners are removed before the base is
    // disposed of, since their handlers are bound to this object.
    if (m_actionRegistry) {
        for (auto& [name, handler] : GlobalActions()) m_actionRegistry->RemoveActionListener(name, handler);
    }
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
