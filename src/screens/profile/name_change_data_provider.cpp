/*
 * Runs the screen on which the player changes the display name by spending a consumable item.
 * Initialize publishes the name, the flags and the item count as models; the actions then change
 * them. A new name comes from typing or from a queue of suggestions that is filled asynchronously.
 * Confirm sends the name with the use of one item, and the answer either ends editing or shows the
 * error. The item's name and count, both settled in Initialize, decide whether confirming is
 * possible.
 */
#include "screens/profile/name_change_data_provider.h"

#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/property_block.h"
#include "screens/profile/frontend/profile_creation_providers.h"
#include "screens/profile/profile_change_navigation.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/store/store_constants.h"
#include "screens/store/inventory_store_item_model.h"
#include "server_api/requests/consumable_requests_service.h"
#include "services/commerce/store_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/platform/name_validation_service.h"

namespace Brask {
namespace {

/// A typed name needs four characters on the device; the server has the last word.
constexpr size_t MinimumTypedNameLength = 4;

}  // namespace

// Has the pending store transaction injected into TransactionData. Initialize reads it to learn
// how the screen was opened, so it must be filled before then; null is allowed.
void PlayerProfileNameChangeDataProvider::Describe(Fields<PlayerProfileNameChangeDataProvider>& fields) {
    fields.Inject(StoreConstants::StoreTransactionDataProperty, &PlayerProfileNameChangeDataProvider::TransactionData);
}

void PlayerProfileNameChangeDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Set", Bind(this, &PlayerProfileNameChangeDataProvider::SetName));
    HandleAction("EditName", Bind(this, &PlayerProfileNameChangeDataProvider::EditName));
    HandleAction("Confirm", Bind(this, &PlayerProfileNameChangeDataProvider::Confirm));
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_navigationService = services.GetProvider<INavigationService>();
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    // Optional. Only suggested names are checked with it; typed names go by their length.
    m_nameValidationService = services.TryGetServiceProvider<INameValidationService>();
    m_subscriptions.Add(m_actionRegistry->Subscribe(
        "OpenInventory", Action(Bind(this, &PlayerProfileNameChangeDataProvider::OnOpenInventory))));

    m_changeNameModel = AddModel(Make<NamedModelCollection>("ChangeName"));
    m_displayName = m_changeNameModel->Add<StringModel>("Name", "");
    const auto item =
        TransactionData && TransactionData->TransactionData ? TransactionData->TransactionData->itemModel : nullptr;
    const auto consumable = item ? item->ConsumableDefinition : nullptr;
    // Opened by way of a name change item, the screen starts in edit mode. Any other item, or
    // none, leaves the name locked until "EditName".
    const bool fromInventory =
        consumable && consumable->Function && consumable->Function->Type == FunctionalConsumableType::NameChange;
    m_isEditable = m_changeNameModel->Add<BoolModel>("IsEditable", fromInventory);
    // Starts as true, so no name is shown as wrong before the player has entered one.
    m_isValidName = m_changeNameModel->Add<BoolModel>("IsDisplayNameValid", true);
    m_canEditProfile = m_changeNameModel->Add<BoolModel>("CanEditProfile", false);

    const EntityId me = services.GetProvider<ILocalPlayerService>()->LocalPlayerId();
    m_playerModel = m_changeNameModel->AddModel(m_sharedModelService->GetPlayerModelProxy("Player", me));
    // CurrentName looks at the player proxy first, so the proxy has to be in place by now.
    m_displayName->SetValue(CurrentName());

    const auto nameChange =
        ConsumableRequestsService::GetConsumableByFunction(services, FunctionalConsumableType::NameChange);
    const auto store = services.TryGetServiceProvider<StoreService>();
    // The store decides whether the item is offered; without one it is not.
    if (nameChange && store && store->MeetsVisibilityRequirements(*nameChange)) {
        m_canEditProfile->SetValue(true);
        // Remembered only when the item is offered. An empty name later means that there is
        // nothing to spend, and it holds "Confirm" back.
        m_consumableName = nameChange->Name();
        m_changeNameModel->AddModel(
            Make<UIDisplayDataModel>("Consumable", DisplaySource(nameChange->Current<UIDisplayData>()), services));
        const auto inventory = services.GetProvider<IInventoryService>();
        // The inventory is asked once, here. From then on the count changes only when Confirm
        // succeeds.
        m_consumableCount = m_changeNameModel->Add<LongModel>(
            "ConsumableCount",
            inventory->GetItemCount(services.GetProvider<ILocalPlayerService>()->InventoryId(), m_consumableName));
    } else {
        // The count model is made on this path too, because SetConfirmContext and Confirm read it
        // and panels may bind to it.
        m_consumableCount = m_changeNameModel->Add<LongModel>("ConsumableCount", 0);
    }
    // Has to follow both branches, since it reads the count model that they create.
    SetConfirmContext();

    m_subscriptions.Add(
        m_actionRegistry->Subscribe("Close", Action(Bind(this, &PlayerProfileNameChangeDataProvider::OnClose))));
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("Refresh", Action(Bind(this, &PlayerProfileNameChangeDataProvider::OnRefresh))));
}

// Takes the first source that has an answer: the shared player model if it is resolved and has a
// name, then the local player's summary data, then an empty text.
String PlayerProfileNameChangeDataProvider::CurrentName() const {
    const auto player = m_playerModel ? m_playerModel->TryCastReferencedModel<PlayerModel>() : nullptr;
    if (player && !player->DisplayName().IsNullOrEmpty()) return player->DisplayName();
    const auto entity = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = entity ? entity->Current<PlayerSummaryData>() : nullptr;
    return summary && summary->Contents ? summary->Contents->DisplayName : String("");
}

void PlayerProfileNameChangeDataProvider::SetConfirmContext() {
    // Both an offered item and at least one piece are needed. With a count of 1 the action is
    // valid; once that piece is used the count is 0 and it turns invalid.
    const bool valid = !m_consumableName.IsNullOrEmpty() && m_consumableCount->Get() > 0;
    m_changeNameModel->SetActionContextValue("Confirm",
                                             valid ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

void PlayerProfileNameChangeDataProvider::SetName(const Values& actionParams) {
    // A missing parameter, or one that is not text, is taken as an empty name and so is invalid.
    const auto typed = actionParams.empty() ? std::nullopt : actionParams[0].TryAs<String>();
    const String name = typed ? *typed : String("");
    // "Ana" has three characters and fails, "Anna" has four and passes. The text is published
    // either way, so the field shows what was typed.
    const bool valid = !name.IsNullOrEmpty() && CharacterCount(name.View()) >= MinimumTypedNameLength;
    m_displayName->SetValue(name);
    m_isValidName->SetValue(valid);
    // The name's own check sits on the player part; the item count decides "Confirm" on the screen's collection.
    m_playerModel->SetActionContextValue("Confirm", valid ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

// Creates the queue on first need. The early return also keeps the listener below from being added
// twice.
void PlayerProfileNameChangeDataProvider::EnsureSuggestionQueue() {
    if (m_suggestedPlayerNameQueue) return;
    const auto entity = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = entity ? entity->Current<PlayerSummaryData>() : nullptr;
    m_suggestedPlayerNameQueue = Make<SuggestedPlayerNameQueue>(
        Services(), summary && summary->Contents ? summary->Contents->Avatar : String(""));
    m_subscriptions.Add(m_suggestedPlayerNameQueue->NamesFetched,
                        Bind(this, &PlayerProfileNameChangeDataProvider::OnNewSuggestedPlayerNamesObtained));
}

void PlayerProfileNameChangeDataProvider::EditName() {
    EnsureSuggestionQueue();
    m_isEditable->SetValue(true);
}

void PlayerProfileNameChangeDataProvider::TakeSuggestedName() {
    String name;
    if (!m_suggestedPlayerNameQueue->TryGetNextName(name)) {
        // With no name at hand the request is only remembered; OnNewSuggestedPlayerNamesObtained
        // repeats it when names arrive. If the queue is still empty then, the flag stays set for
        // the next delivery.
        m_isWaitingForSuggestedPlayerNames = true;
        return;
    }
    m_isWaitingForSuggestedPlayerNames = false;
    m_displayName->SetValue(name);
    // Without the validation service a suggestion is shown but marked as not valid.
    m_isValidName->SetValue(m_nameValidationService && m_nameValidationService->IsPlayerNameValid(name.View()));
}

void PlayerProfileNameChangeDataProvider::OnRefresh() {
    // The queue may not exist yet, because a screen opened with the item is editable without
    // "EditName" ever having run.
    EnsureSuggestionQueue();
    TakeSuggestedName();
}

void PlayerProfileNameChangeDataProvider::OnNewSuggestedPlayerNamesObtained() {
    // Names that arrive while nobody waits stay in the queue, so a delivery does not overwrite the
    // name on the screen.
    if (m_isWaitingForSuggestedPlayerNames && !IsDisposed()) TakeSuggestedName();
}

void PlayerProfileNameChangeDataProvider::Confirm() {
    const String name = m_displayName->AsString();
    const auto player = m_playerModel->TryCastReferencedModel<PlayerModel>();
    // An unchanged name just ends editing and costs no item. If the player model is not resolved,
    // the comparison is skipped and the request goes on.
    if (player && name == player->DisplayName()) {
        m_isEditable->SetValue(false);
        return;
    }
    // The same conditions as in SetConfirmContext, tested again here so that no request is sent
    // without an item to spend.
    if (m_consumableName.IsNullOrEmpty() || m_consumableCount->Get() <= 0) return;
    // Both answers hold this reference, so the provider still exists when one arrives. The screen
    // may have been closed by then, which is why each answer first asks whether it is disposed.
    const Ref self(this);
    Services().GetProvider<IConsumableRequestsService>()->UseConsumable(
        m_consumableName, ConsumableTargetEntityType::Player, String(""), {{StoreConstants::Name, name}}, 1,
        [self] {
            if (self->IsDisposed()) return;
            self->m_isEditable->SetValue(false);
            // Takes off the one item just used without asking the inventory again; the context is
            // worked out afterwards because it reads this count.
            self->m_consumableCount->SetValue(self->m_consumableCount->Get() - 1);
            self->SetConfirmContext();
        },
        [self](const String& error) {
            if (self->IsDisposed()) return;
            // After a refusal the count and the edit mode stay as they are, so the player can
            // correct the name and try again.
            self->m_isValidName->SetValue(false);
            self->Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
                {.Title = "txt_err_invalid_displayname_title", .Message = error, .ShowCloseButton = true});
        });
}

void PlayerProfileNameChangeDataProvider::OnClose() {
    // The transaction goes along, so the navigation helper has the same data the screen was opened
    // with.
    ProfileChangeNavigation::Close(*m_navigationService, TransactionData);
}

void PlayerProfileNameChangeDataProvider::OnOpenInventory() {
    ProfileChangeNavigation::OpenInventory(*m_navigationService, StoreConstants::PlayerNameChange);
}

void PlayerProfileNameChangeDataProvider::OnDispose() {
    // The transaction belongs to this visit. Left in the property block, it would be there to be
    // injected when the screen is next opened.
    m_navigationService->PropertyBlock()->ClearProperty(StoreConstants::StoreTransactionDataProperty);
    m_subscriptions.Clear();
    if (m_isEditable) m_isEditable->SetValue(false);
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
