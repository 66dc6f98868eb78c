/*
 * Lets the player choose a new avatar and pay for it with a consumable item. Initialize lists the
 * avatars of the player's faction, marks the current one and looks up the consumable with its
 * count. Picking changes only the selection on the screen; Confirm sends the request and closes
 * without waiting for the reply. The count decides whether Confirm is valid, so SetConfirmContext
 * has to run after each change to it.
 */
#include "screens/profile/avatar_change_data_provider.h"

#include "components/definitions/factions.h"
#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "screens/profile/profile_change_navigation.h"
#include "screens/shared/profile/models/player_avatar_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "server_api/requests/consumable_requests_service.h"
#include "services/game/inventory/i_inventory_service.h"

namespace Brask {

// The injected transaction data is not used for the avatar change itself; it is passed to
// ProfileChangeNavigation when the screen closes.
void PlayerProfileChangeAvatarDataProvider::Describe(Fields<PlayerProfileChangeAvatarDataProvider>& fields) {
    fields.Inject(StoreConstants::StoreTransactionDataProperty,
                  &PlayerProfileChangeAvatarDataProvider::TransactionData);
}

void PlayerProfileChangeAvatarDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Confirm", Bind(this, &PlayerProfileChangeAvatarDataProvider::Confirm));
    m_navigationService = services.GetProvider<INavigationService>();
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();

    m_changeAvatarModel = AddModel(Make<NamedModelCollection>("ChangeAvatar"));
    m_selectedAvatar = m_changeAvatarModel->AddModel(Make<PlayerAvatarModel>("SelectedAvatar"));
    m_playerAvatarList = m_changeAvatarModel->AddModel(Make<ListModelCollection>("PlayerAvatarList"));

    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    const String faction = localPlayer->PlayerFaction();
    for (const auto& avatar :
         services.EntityManager()->EntityTemplateProvider()->GetTemplatesWithData<PlayerAvatarDefinitionData>()) {
        // Avatars of other factions never reach the list, so they can't be picked from it.
        if (avatar->Current<PlayerAvatarDefinitionData>()->Faction != faction) continue;
        m_avatars.push_back(avatar);
        auto element = Make<PlayerAvatarModel>(avatar->Name());
        element->SetTemplate(avatar);
        m_playerAvatarList->Add(element);
    }
    if (!m_avatars.empty()) {
        // The current avatar is looked up among all templates, not just those listed. If it
        // belongs to no listed element it is still shown as selected, but no element gets the
        // mark.
        if (const auto current = services.EntityManager()->EntityTemplateProvider()->GetTemplate(CurrentAvatar())) {
            m_selectedAvatar->SetTemplate(current);
        }
    }
    MarkSelection();

    m_subscriptions.Add(m_actionRegistry->Subscribe(
        "PickAvatar", UIActionDelegate(Bind(this, &PlayerProfileChangeAvatarDataProvider::OnPickAvatar))));
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("Close", Action(Bind(this, &PlayerProfileChangeAvatarDataProvider::OnClose))));
    m_subscriptions.Add(m_actionRegistry->Subscribe(
        "OpenInventory", Action(Bind(this, &PlayerProfileChangeAvatarDataProvider::OnOpenInventory))));

    // Without such a consumable the name stays empty and the count null. SetConfirmContext then
    // marks Confirm invalid, and Confirm itself sends nothing.
    if (const auto consumable =
            ConsumableRequestsService::GetConsumableByFunction(services, FunctionalConsumableType::AvatarChange)) {
        m_consumableName = consumable->Name();
        m_changeAvatarModel->AddModel(
            Make<UIDisplayDataModel>("Consumable", DisplaySource(consumable->Current<UIDisplayData>()), services));
        const auto inventory = services.GetProvider<IInventoryService>();
        m_consumableCount = m_changeAvatarModel->Add<LongModel>(
            "ConsumableCount", inventory->GetItemCount(localPlayer->InventoryId(), m_consumableName));
    }
    // Comes after the consumable block because it reads the count created there.
    SetConfirmContext();
}

void PlayerProfileChangeAvatarDataProvider::OnDispose() {
    m_navigationService->PropertyBlock()->ClearProperty("StoreTransactionData");
    BraskUIDataProviderBase::OnDispose();
}

// Empty when the player's entity, summary or contents are missing.
String PlayerProfileChangeAvatarDataProvider::CurrentAvatar() const {
    const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    return summary && summary->Contents ? summary->Contents->Avatar : String();
}

// Visits the whole list, so the former mark is cleared in the same pass as the new one is set.
// Templates are matched by name, and with nothing chosen no element stays marked.
void PlayerProfileChangeAvatarDataProvider::MarkSelection() {
    const auto& chosen = m_selectedAvatar->Template();
    for (const auto& each : m_playerAvatarList->GetAllModels(false)) {
        if (const auto avatar = each.As<PlayerAvatarModel>()) {
            avatar->SetSelected(chosen && avatar->Template() && avatar->Template()->Name() == chosen->Name());
        }
    }
}

// A null count and a count of 0 both make Confirm invalid. With one item left it is valid, and
// after that item is used it turns invalid.
void PlayerProfileChangeAvatarDataProvider::SetConfirmContext() {
    const bool usable = m_consumableCount && m_consumableCount->Get() > 0;
    m_changeAvatarModel->SetActionContextValue("Confirm",
                                               usable ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

void PlayerProfileChangeAvatarDataProvider::OnPickAvatar(std::string_view, const Values& params) {
    // A pick that names no element changes nothing.
    const auto picked = UIActionUtils::GetModelFromActionWithKeyParams<PlayerAvatarModel>(params);
    if (!picked || !picked->Template()) return;
    // The selection must change before MarkSelection, which reads the chosen template from it.
    m_selectedAvatar->SetTemplate(picked->Template());
    MarkSelection();
}

void PlayerProfileChangeAvatarDataProvider::OnClose() {
    ProfileChangeNavigation::Close(*m_navigationService, TransactionData);
}

void PlayerProfileChangeAvatarDataProvider::OnOpenInventory() {
    ProfileChangeNavigation::OpenInventory(*m_navigationService, StoreConstants::PlayerAvatarChange);
}

// Sends a request only for an avatar that differs from the current one, so confirming an unchanged
// choice costs no item. The screen closes in either case.
void PlayerProfileChangeAvatarDataProvider::Confirm() {
    const auto& chosen = m_selectedAvatar->Template();
    if (chosen && chosen->Name() != CurrentAvatar() && !m_consumableName.IsNullOrEmpty()) {
        Services().GetProvider<IConsumableRequestsService>()->UseConsumable(
            m_consumableName, ConsumableTargetEntityType::Player, String(""), {{"avatar", chosen->Name()}}, 1,
            [self = Ref(this)] {
                // The reply usually finds the screen closed, and then there is no count left to
                // update.
                if (self->IsDisposed() || !self->m_consumableCount) return;
                // Takes off the one item asked for in the request, without reading the inventory
                // again, then checks whether Confirm is still valid.
                self->m_consumableCount->SetValue(self->m_consumableCount->Get() - 1);
                self->SetConfirmContext();
            },
            // The screen is gone by now; the refusal still reaches the player.
            [services = WeakRef(&Services())](const String& error) {
                // Only the services are captured, and weakly: the message needs nothing from the
                // provider, and a late failure must not keep the context alive.
                const auto context = services.Lock();
                if (!context) return;
                context->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
                    {.Title = "txt_err_invalid_avatar_title", .Message = error, .ShowCloseButton = true});
            });
    }
    OnClose();
}

}  // namespace Brask
