/*
 * Builds the list of galaxies the player can move to and carries a choice through to the consume
 * step. Initialize first looks for deployed fleets and an alliance; if neither blocks, it requests
 * the galaxies and turns the answer into GalaxyListEntry models. The entries share the provider's
 * injected TransactionData, so selecting one writes its id into that object, publishes it through
 * the navigation property block and opens a confirmation. Popup callbacks hold the services
 * weakly, while the request callbacks hold the provider strongly and test for disposal.
 */
#include "screens/world/galaxy_switch_data_provider.h"

#include "components/messages/commanders.h"
#include "components/messages/session.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/property_block.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/endpoints/universe_endpoint.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {

// The data must not be null, as it is read at once; OnGetGalaxiesSuccess skips null items before
// it makes an entry.
GalaxyListEntry::GalaxyListEntry(const Ref<GalaxyEntryData>& data, int number,
                                 Ref<InventoryTransactionData> inventoryData, int friendsCount,
                                 IServiceContext& services)
    : ModelBase(""),
      m_services(&services),
      m_inventoryData(std::move(inventoryData)),
      m_galaxyId(data->GalaxyId.EntityId().ToString()) {
    HandleAction("Select", Bind(this, &GalaxyListEntry::Select));
    Add<StringModel>("Name", data->GalaxyName);
    Add<IntModel>("FriendCount", friendsCount);
    Add<LongModel>("GalaxyAge", data->GalaxyCreationTime);
    Add<IntModel>("PlayerCount", data->PlayerCount);
    Add<IntModel>("Number", number);
    const auto auth = services.TryGetServiceProvider<IAuthService>();
    const auto session = auth ? auth->CurrentSession() : nullptr;
    // Without an auth service or a session the flag is false, and the entry is still built.
    Add<BoolModel>("IsLocalPlayerGalaxy", session && session->GalaxyId == m_galaxyId);
}

void GalaxyListEntry::Select() {
    const auto services = m_services.Lock();
    if (!services || !m_inventoryData || !m_inventoryData->TransactionData) return;
    // The parameters belong to the object all entries share, so a later choice overwrites the id
    // of an earlier one. The id must be in place before the popup opens, because its OK button
    // goes straight on to "consume".
    m_inventoryData->TransactionData->parameters.Set(StoreConstants::GalaxyId, m_galaxyId);
    services->GetProvider<INavigationService>()->PropertyBlock()->SetProperty(
        StoreConstants::StoreTransactionDataProperty, m_inventoryData);
    ShowConfirmationPopup();
}

void GalaxyListEntry::ShowConfirmationPopup() {
    const WeakRef<IServiceContext> weakServices = m_services;
    // Select has just locked the services and still holds them during this call, so the lock needs
    // no second null test. A new caller would have to give the same guarantee.
    m_services.Lock()->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = "txt_ui_title_are_you_sure",
         .Message = "txt_ui_galswitch_confirm_copy",
         .Options = {{"txt_btn_ok",
                      [weakServices] {
                          if (const auto services = weakServices.Lock()) {
                              services->GetProvider<INavigationService>()->HandleNavigationRequest(String("consume"));
                          }
                      }},
                     {"txt_btn_actionbuttons_cancel", nullptr}}});
}

void GalaxySwitchDataProvider::Describe(Fields<GalaxySwitchDataProvider>& fields) {
    fields.Inject(StoreConstants::StoreTransactionDataProperty, &GalaxySwitchDataProvider::TransactionData,
                  Injection::Required);
}

void GalaxySwitchDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // For a blocked player the "GalaxyList" model is not added, so GalaxyList() stays null.
    if (!CheckPlayerForFleetsAndAlliance()) return;
    m_galaxyList = Add<ListModelCollection>("GalaxyList");
    GetGalaxyList();
}

bool GalaxySwitchDataProvider::CheckPlayerForFleetsAndAlliance() {
    String reason;
    // Fleets are tested first and the || stops there, so a player with fleets out who is also in
    // an alliance sees only the fleet message.
    if (CheckForDeployedFleets(reason) || CheckForAlliance(reason)) {
        ShowBlocked(reason);
        return false;
    }
    return true;
}

// Missing player, commander or summary data counts as no fleet out, so the switch is not blocked
// by it.
bool GalaxySwitchDataProvider::CheckForDeployedFleets(String& reason) const {
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto commanders = player ? player->Current<LocalPlayerCommandersData>() : nullptr;
    const auto entities = Services().EntityManager();
    for (const auto& commander : commanders ? commanders->DeployedCommanders : EntityList()) {
        const auto summary = commander ? commander->Current<CommanderSummaryData>() : nullptr;
        const auto properties = summary ? summary->CommanderProperties : nullptr;
        // A fleet id alone does not block: the entity manager must also have an entity for it.
        if (properties && !properties->FleetId.IsEmpty() && entities->GetEntity(properties->FleetId.EntityId())) {
            reason = "txt_galaxy_switch_cant_switch_deployed_fleets";
            return true;
        }
    }
    reason = String();
    return false;
}

bool GalaxySwitchDataProvider::CheckForAlliance(String& reason) const {
    if (Services().GetProvider<ILocalPlayerService>()->PlayerAllianceId().IsEmpty()) {
        reason = String();
        return false;
    }
    reason = "txt_galaxy_switch_cant_switch_in_alliance";
    return true;
}

void GalaxySwitchDataProvider::ShowBlocked(const String& reason) {
    // The popup may outlast this provider, so its button captures only a weak reference to the
    // services and does nothing once they are gone.
    const WeakRef<IServiceContext> weakServices(&Services());
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer,
         .Title = "txt_consumable_cant_use_title",
         .Message = reason,
         .Options = {{"txt_btn_ok", [weakServices] {
                          if (const auto services = weakServices.Lock()) {
                              services->GetProvider<INavigationService>()->HandleNavigationRequest(
                                  StoreConstants::OpenInventory);
                          }
                      }}}});
}

void GalaxySwitchDataProvider::GetGalaxyList() {
    // The callbacks keep the provider alive until the answer comes, even if the screen has been
    // disposed by then. That is why both handlers start by testing IsDisposed().
    const Ref self(this);
    // One generic lambda serves both failure callbacks, whatever argument each of them passes.
    const auto failed = [self](const auto&) { self->OnGetGalaxiesFailure(); };
    UniverseEndpoint::GetGalaxies(
        Services(), [self](const Ref<GetGalaxiesResultData>& result) { self->OnGetGalaxiesSuccess(result); }, failed,
        failed);
}

void GalaxySwitchDataProvider::OnGetGalaxiesSuccess(const Ref<GetGalaxiesResultData>& result) {
    if (IsDisposed() || !result) return;
    int number = 0;
    for (const auto& galaxy : result->Galaxies) {
        if (!galaxy) continue;
        // The number rises only for entries that are added: for the items A, null, B the list
        // shows A as 1 and B as 2.
        m_galaxyList->Add(Make<GalaxyListEntry>(galaxy, ++number, TransactionData, 0, Services()));
    }
}

void GalaxySwitchDataProvider::OnGetGalaxiesFailure() {
    if (IsDisposed()) return;
    ErrorPopup::ShowErrorPopup("txt_err_galaxy_list_general", true, Services());
}

}  // namespace Brask
