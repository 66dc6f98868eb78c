/*
 * Points one tooltip model at a player and carries out the buttons pressed on it. A show action
 * reaches the data provider, which takes the player out of the action parameters and hands it to
 * SetPlayerId or SetPlayerFromChat. The buttons then work on the player id, persona id and chat
 * transcript stored there, mostly by sending a navigation request or opening a popup. Reporting
 * runs in two stages: opening the popup registers a listener, and the listener files the report
 * once the popup raises its action. Services are held weakly and locked at each use.
 */
#include "screens/shared/world/player_interaction_tooltip.h"

#include "components/definitions/constants.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_tooltip_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/popup_types.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/property_block.h"
#include "network/settings/brask_client_config.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/social/chat_channel_model.h"
#include "screens/shared/social/chat_data_provider.h"
#include "screens/shared/social/report_behaviour_popup.h"
#include "services/account/lumio_desk_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/display_utils.h"
#include "services/game/ui/popup_utils.h"
#include "services/social/i_chat_service.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"

namespace Brask {
namespace {

// Has to equal the name that the constructor gives to HandleAction for the alliance button, or the
// valid or invalid state would be set on an action that nobody handles.
constexpr const char* ViewAllianceAction = "ViewAlliance";
constexpr const char* ReportPlayerType = "ReportPlayer";

}  // namespace

// A null player and a player without an alliance both give the empty id, which UpdateActionContext
// turns into an invalid alliance action.
EntityId PlayerInteractionTooltipModel::AllianceIdOf(const Ref<PlayerModel>& player) {
    const auto alliance = player ? player->Alliance() : nullptr;
    return alliance ? alliance->AllianceId() : EntityId();
}

EntityId PlayerInteractionTooltipModel::AllianceIdOf(const Ref<ProxyModel>& playerProxy) {
    return AllianceIdOf(playerProxy ? playerProxy->TryCastReferencedModel<PlayerModel>() : nullptr);
}

PlayerInteractionTooltipModel::PlayerInteractionTooltipModel(IServiceContext& services, String modelName)
    : NamedModelCollection(std::move(modelName)), m_services(&services) {
    m_sendResourcesVisible = Add<BoolModel>("SendResourcesVisible", false);
    m_isFromChat = Add<BoolModel>("IsFromChat", false);
    m_hideAlliance = Add<BoolModel>("HideAlliance", false);
    // Starts out as an empty proxy, so "Player" exists as a model before any player is set.
    // SetPlayerId passes this same proxy on instead of adding another model.
    m_playerModel = AddModel(services.GetProvider<ISharedModelService>()->GetEmptyPlayerModelProxy("Player"));
    using Self = PlayerInteractionTooltipModel;
    HandleAction("InitiateChat", Interaction(&Self::InitiateChat));
    HandleAction("SendResources", Interaction(&Self::SendResources));
    HandleAction("ViewAlliance", Interaction(&Self::ViewAlliance));
    HandleAction("ViewProfile", Interaction(&Self::ViewProfile));
    HandleAction("Mute", Interaction(&Self::MutePlayer));
    HandleAction("Unmute", Interaction(&Self::UnmutePlayer));
    // Bound directly rather than through Interaction: it takes no player id and closes the
    // tooltips itself.
    HandleAction("OpenReportMenu", Bind(this, &Self::OpenReportMenu));
}

void PlayerInteractionTooltipModel::SetPlayerId(const EntityId& playerId, const EntityId& allianceId,
                                                bool hideAlliance) {
    // Drops what an earlier opening from chat left behind. Otherwise a player tapped on the map
    // could be reported with the chat lines of the player shown before.
    m_recentChatMessages = "";
    m_isFromChat->SetValue(false);
    m_playerId = playerId;
    const auto services = m_services.Lock();
    services->GetProvider<ISharedModelService>()->GetPlayerModelProxy(playerId, m_playerModel);
    // Mute and report act on the player shown: a persona id left from an earlier player would name someone else.
    const auto shown = m_playerModel->TryCastReferencedModel<PlayerModel>();
    // Stays empty while the proxy refers to no player model. Muting and reporting then stop at
    // their own checks until a persona id is set.
    m_personaId = shown ? shown->PersonaId() : String();
    m_hideAlliance->SetValue(hideAlliance);
    UpdateActionContext(*services, *this, playerId, allianceId);
    UpdateButtonVisibility();
}

void PlayerInteractionTooltipModel::SetPlayerFromChat(const Ref<PlayerModel>& playerModel, int chatkey) {
    // Stored first, because GetRecentChatMessages below reads its start position from this field.
    m_chatIndex = chatkey;
    // Has to run before the lines below: it clears the transcript and the chat flag and may leave
    // the persona id empty, and they fill in all three again.
    SetPlayerId(playerModel->PlayerId(), AllianceIdOf(playerModel), false);
    // Taken from the model that came with the chat message, so it does not depend on whether the
    // shared proxy already refers to a player.
    m_personaId = playerModel->PersonaId();
    GetRecentChatMessages();
    m_isFromChat->SetValue(true);
}

void PlayerInteractionTooltipModel::UpdateActionContext(IServiceContext&, ModelBase& model, const EntityId&,
                                                        const EntityId& allianceId) {
    // Sets the state on whichever model is passed in, so other models with an alliance button can
    // use it too. An empty alliance id makes the action invalid, any other id makes it valid.
    model.SetActionContextValue(ViewAllianceAction,
                                allianceId.IsEmpty() ? ActionContextValue::Invalid : ActionContextValue::Valid);
}

void PlayerInteractionTooltipModel::UpdateButtonVisibility() {
    const auto services = m_services.Lock();
    if (!services) return;
    // The killswitch comes before the requirement: while it is on, the button is hidden even for a
    // sender who meets the requirement.
    if (BraskClientConfig::Instance().IsFeatureEnabled(BraskClientConfig::KillswitchAllianceGifting, false)) {
        m_sendResourcesVisible->SetValue(false);
        return;
    }
    // The fleet models make a tooltip for every fleet, also where no requirement rules run; there it stays hidden.
    const auto constants = services->TryGetServiceProvider<ISharedConstantsService>();
    const auto settings = constants ? constants->AllianceSettings() : nullptr;
    const String requirement = settings ? settings->ResourceGiftSenderRequirements : String();
    const auto requirements = services->TryGetServiceProvider<IRequirementsService>();
    // An empty requirement shows the button to everyone. A requirement that is set shows it only
    // if the requirements service is present and evaluates it to true; without that service the
    // button is hidden.
    m_sendResourcesVisible->SetValue(requirement.IsNullOrEmpty() ||
                                     (requirements && requirements->EvaluateRequirement(requirement)));
}

void PlayerInteractionTooltipModel::GetRecentChatMessages() {
    const auto chat = ChatScreen();
    const auto room = chat ? chat->SelectedRoom() : nullptr;
    // The transcript of up to 5 messages is copied when the tooltip opens, so changing the room
    // afterwards does not change what a report contains. Without a chat screen or a selected room
    // it is empty.
    m_recentChatMessages =
        room ? room->GetLastXMessagesTranscriptStartingFromY(REPORT_PLAYER_CHAT_TRANSSCRIPTS_COUNT, m_chatIndex)
             : String("");
}

Ref<ChatDataProvider> PlayerInteractionTooltipModel::ChatScreen() const {
    const auto services = m_services.Lock();
    const auto providers = services ? services->TryGetServiceProvider<IUIDataProvidingService>() : nullptr;
    return providers ? providers->GetDataProvider<ChatDataProvider>() : nullptr;
}

Action PlayerInteractionTooltipModel::Interaction(void (PlayerInteractionTooltipModel::*act)(const EntityId&)) {
    // The handler holds the model weakly, so a stored button action does not keep the tooltip
    // alive. The player id is read when the button is pressed, not when the handler is made: after
    // a change from player A to player B, the same handler acts on B. The method receives a
    // reference to m_playerId itself, so code that runs later has to take its own copy.
    return [self = WeakRef(this), act] {
        const auto tooltip = self.Lock();
        if (!tooltip) return;
        (tooltip.Get()->*act)(tooltip->m_playerId);
        tooltip->CloseTooltips();
    };
}

void PlayerInteractionTooltipModel::CloseTooltips() {
    const auto services = m_services.Lock();
    if (const auto tooltips = services ? services->TryGetServiceProvider<ITooltipService>() : nullptr)
        tooltips->DeactivateAllTooltips();
}

void PlayerInteractionTooltipModel::InitiateChat(const EntityId& playerId) {
    // Nothing while no chat screen is registered.
    if (const auto chat = ChatScreen()) chat->Initiate1on1Chat(playerId);
}

void PlayerInteractionTooltipModel::SendResources(const EntityId& playerId) {
    const auto navigation = m_services.Lock()->GetProvider<INavigationService>();
    // Set before the navigation request, so that the recipient is already in the property block
    // when the request is handled. ViewAlliance and ViewProfile keep the same order.
    navigation->PropertyBlock()->SetProperty("ResourceGiftRecipientPlayer", playerId.ToString());
    navigation->HandleNavigationRequest(String("enter_resource_transfer"));
}

Ref<PlayerModel> PlayerInteractionTooltipModel::SharedPlayer(const EntityId& playerId, Ref<ProxyModel>& proxy) const {
    // Makes a proxy for this call alone and hands it out through the parameter. The caller has to
    // dispose it even when the returned player is null.
    proxy = m_services.Lock()->GetProvider<ISharedModelService>()->GetPlayerModelProxy(String(), playerId);
    return proxy->TryCastReferencedModel<PlayerModel>();
}

void PlayerInteractionTooltipModel::ViewAlliance(const EntityId& playerId) {
    Ref<ProxyModel> proxy;
    const auto player = SharedPlayer(playerId, proxy);
    // The alliance is looked up again at the press instead of being kept from SetPlayerId, which
    // uses its alliance id only for the state of the button.
    const auto alliance = player ? player->Alliance() : nullptr;
    if (alliance && !alliance->AllianceId().IsEmpty()) {
        const auto navigation = m_services.Lock()->GetProvider<INavigationService>();
        navigation->PropertyBlock()->SetProperty("CurrentAlliance", alliance->AllianceId().ToString());
        navigation->HandleNavigationRequest(String("open_alliances_info"));
    }
    // Reached with and without an alliance, so the proxy is released on both paths.
    proxy->Dispose();
}

void PlayerInteractionTooltipModel::ViewProfile(const EntityId& playerId) {
    const auto navigation = m_services.Lock()->GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("SelectedPlayer", playerId.ToString());
    navigation->HandleNavigationRequest(String("open_playerprofile"));
}

void PlayerInteractionTooltipModel::MutePlayer(const EntityId& playerId) {
    const auto services = m_services.Lock();
    Ref<ProxyModel> proxy;
    const auto player = SharedPlayer(playerId, proxy);
    // Copied out before the proxy is disposed, since the popup text needs it afterwards. It is
    // empty when no player model was found.
    const String displayName = player ? player->DisplayName() : String();
    proxy->Dispose();
    const WeakRef<PlayerInteractionTooltipModel> weakSelf(this);
    // The callback runs after this method has returned, so it holds the tooltip weakly and
    // captures its own copy of the player id. That copy is what lets it notice a change of player:
    // if the popup was opened for A and the tooltip has since moved to B, m_playerId no longer
    // equals the captured id and nothing is muted.
    PopupUtils::ShowConfirmPopup(*services,
                                 [weakSelf, playerId] {
                                     const auto self = weakSelf.Lock();
                                     const auto services = self ? self->m_services.Lock() : nullptr;
                                     // Without the persona id of the player shown, a mute would block somebody else, or
                                     // nobody.
                                     if (!services || self->m_personaId.IsNullOrEmpty() || self->m_playerId != playerId)
                                         return;
                                     services->GetProvider<IChatService>()->MutePlayer(self->m_personaId,
                                                                                       RuntimeEntityRef(playerId));
                                 },
                                 "txt_ui_block_confirm_text", "txt_btn_chat_block", {Value(displayName)});
}

void PlayerInteractionTooltipModel::UnmutePlayer(const EntityId& playerId) {
    // Needs only the entity id, so unlike muting it works without a persona id, and it asks for no
    // confirmation.
    m_services.Lock()->GetProvider<IChatService>()->UnmutePlayer(RuntimeEntityRef(playerId));
}

void PlayerInteractionTooltipModel::OnReportPopup() {
    // Registered before the popup is activated, so the listener is in place by the time the popup
    // can raise its action.
    RegisterReportContentHandler();
    // The id is kept so that ReportPlayer can tell this popup from others that raise the same
    // action. Opening again replaces it, while the listener stays registered once.
    m_reportPopupId = m_services.Lock()->GetProvider<IUIPopupService>()->ActivatePopup(
        ReportBehaviourPopup::POPUP_ID, UILayerId::GlobalPopupLayer,
        Make<ReportBehaviourInitializationData>(String(ReportPlayerType)), PopupPosition::Active);
}

void PlayerInteractionTooltipModel::RegisterReportContentHandler() {
    // Once: a second opening must not file the same report twice.
    if (std::exchange(m_reportListenerRegistered, true)) return;
    m_services.Lock()->GetProvider<IUIActionRegistry>()->AddActionListener(
        REPORT_CONTENT_ACTION, UIActionDelegate(Bind(this, &PlayerInteractionTooltipModel::ReportPlayer)));
}

void PlayerInteractionTooltipModel::UnRegisterReportContentHandler() {
    // Clears the flag as it tests it, so the call from OnDispose does nothing after ReportPlayer
    // has already removed the listener.
    if (!std::exchange(m_reportListenerRegistered, false)) return;
    const auto services = m_services.Lock();
    const auto registry = services ? services->TryGetServiceProvider<IUIActionRegistry>() : nullptr;
    if (registry) {
        // Takes the same action name and the same bound method as the registration above; change
        // the two together.
        registry->RemoveActionListener(REPORT_CONTENT_ACTION,
                                       UIActionDelegate(Bind(this, &PlayerInteractionTooltipModel::ReportPlayer)));
    }
}

void PlayerInteractionTooltipModel::ReportPlayer(std::string_view, const Values&) {
    // Keeps the tooltip alive to the end of the method, even if closing the popup or removing the
    // listener drops the last other reference to it.
    const Ref self(this);
    const auto services = m_services.Lock();
    if (!services) return;
    // The alliance screen files its own reports through the same action; one raised by a popup that this tooltip did
    // not open, or no longer has open, is not a report on this player.
    const auto popups = services->GetProvider<IUIPopupService>();
    // With no popup opened the id is -1 and the action is ignored. It is also ignored when the
    // stored popup is no longer active; the listener then stays registered for the next opening.
    if (m_reportPopupId < 0 || !popups->IsPopupActive(m_reportPopupId)) return;
    // The complaint type selected in the chat screen's report list; the tooltip also opens from the map and the
    // fleets, where there may be no chat screen, and then the first type is filed.
    const auto chat = ChatScreen();
    // Put together before the popup is closed, from the persona id and transcript held at this
    // moment.
    auto petition = ILumioDeskService::PlayerPetition(
        ReportContentUtil::GetCompaintTypeName(chat ? chat->SelectedCategoryIndex() : 0), m_personaId,
        m_recentChatMessages);
    // Closing the popup, resetting the id and removing the listener come before the persona id
    // check, so the attempt ends here even when nothing is filed. Another report starts again from
    // OnReportPopup.
    popups->DeactivatePopup(UILayerId::GlobalPopupLayer, m_reportPopupId);
    m_reportPopupId = -1;
    UnRegisterReportContentHandler();
    // A report without the persona id of the player shown would name nobody, or another player.
    if (m_personaId.IsNullOrEmpty()) return;
    services->GetProvider<ILumioDeskService>()->ReportPlayer(std::move(petition));
    // Follows the report with the offer to mute the same player, which still has to be confirmed
    // in its own popup.
    MutePlayer(m_playerId);
}

void PlayerInteractionTooltipModel::OnDispose() {
    // The listener is bound to this object, so it must be removed before the model is disposed.
    UnRegisterReportContentHandler();
    NamedModelCollection::OnDispose();
}

void PlayerInteractionTooltipDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Comes before the subscriptions, because the show handlers use the tooltip model without
    // checking that it exists.
    CreateModels();
    const auto registry = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(
        registry->Subscribe(SHOW_ACTION, UIActionDelegate(Bind(this, &PlayerInteractionTooltipDataProvider::OnShow))));
    m_subscriptions.Add(registry->Subscribe(
        SHOW_FOR_CHAT_ACTION, UIActionDelegate(Bind(this, &PlayerInteractionTooltipDataProvider::OnShowForChat))));
    m_subscriptions.Add(
        registry->Subscribe(SHOW_FROM_ALLIANCE_ACTION,
                            UIActionDelegate(Bind(this, &PlayerInteractionTooltipDataProvider::OnShowFromAlliance))));
}

void PlayerInteractionTooltipDataProvider::CreateModels() {
    m_playerInteractionToolTipModel =
        AddModel(Make<PlayerInteractionTooltipModel>(Services(), "PlayerInteractionTooltip"));
}

void PlayerInteractionTooltipDataProvider::ShowFor(const Values& actionParams, bool hideAlliance) {
    const auto proxy = UIActionUtils::GetModelFromActionWithKeyParams<ProxyModel>(actionParams);
    const auto player = proxy ? proxy->TryCastReferencedModel<PlayerModel>() : nullptr;
    // An action that carries no proxy to a player is ignored, and the tooltip stays on the player
    // it had.
    if (!player) return;
    m_playerInteractionToolTipModel->SetPlayerId(player->PlayerId(),
                                                 PlayerInteractionTooltipModel::AllianceIdOf(player), hideAlliance);
}

void PlayerInteractionTooltipDataProvider::OnShow(std::string_view, const Values& actionParams) {
    ShowFor(actionParams, false);
}

void PlayerInteractionTooltipDataProvider::OnShowFromAlliance(std::string_view, const Values& actionParams) {
    // Differs from OnShow only in the flag, which sets "HideAlliance"; the alliance id is still
    // passed on.
    ShowFor(actionParams, true);
}

void PlayerInteractionTooltipDataProvider::OnShowForChat(std::string_view, const Values& actionParams) {
    const auto message = UIActionUtils::GetModelFromActionWithKeyParams<ChatMessageModel>(actionParams);
    // The sender is not in the action itself: it is reached through the proxy named "Player"
    // inside the chat message.
    const auto proxy = message ? message->GetModel("Player").As<ProxyModel>() : nullptr;
    const auto player = proxy ? proxy->TryCastReferencedModel<PlayerModel>() : nullptr;
    if (!player) return;
    // The line's place in its room's list counts the greeting and the day headers; the transcript counts lines.
    const auto providers = Services().TryGetServiceProvider<IUIDataProvidingService>();
    const auto chat = providers ? providers->GetDataProvider<ChatDataProvider>() : nullptr;
    const auto room = chat ? chat->SelectedRoom() : nullptr;
    // Without a selected room there is no position, so -1 is passed. GetRecentChatMessages looks
    // up the same room, finds none and leaves the transcript empty.
    m_playerInteractionToolTipModel->SetPlayerFromChat(player,
                                                       room ? room->MessagePosition(message->MessageIndex()) : -1);
}

}  // namespace Brask
