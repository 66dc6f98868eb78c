/*
 * Turns governorship offers into cards and carries the player's answer to the server. One screen
 * lists the pending offers, a popup accepts or declines a single one, and a last screen shows what
 * was accepted. The screens pass the chosen offer through SelectedPendingGovernorship on
 * IGovernanceMenuInfoService: a card writes it, and the popup and the accepted screen read it and
 * throw if it is null. Replies arrive in callbacks that hold a reference to their model or
 * provider, and the handlers lock the service context again before they use it.
 */
#include "screens/governance/pending_offer_data_providers.h"

#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "screens/governance/governance_cards_data.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/buff_utility.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "server_api/requests/i_governorship_requests_service.h"
#include "services/game/ui/screen_selections.h"

namespace Brask {
namespace {

using ReplyStatus = GovernorshipReplyResultData::GovernorshipReplyStatusEnum;

// The card's constructor registers its handlers under the literals "Accept" and "Decline", while
// SetActionContextValue uses ACCEPT_ACTION. Change the two spellings together, or the context
// value no longer belongs to the handled action.
constexpr const char* ACCEPT_ACTION = "Accept";
constexpr const char* DECLINE_ACTION = "Decline";
constexpr const char* ERROR_GENERAL = "txt_err_general";
constexpr const char* ERROR_EXPIRED = "txt_err_governorship_offer_expired";
constexpr const char* ERROR_BETTER_POSITION = "txt_err_governorship_offer_already_has_better_position";

// Runs while PendingOfferModel initializes its base class, before the constructor body rejects a
// null offer, so it has to accept null itself. A null offer or an empty sector id gives a null
// entity without asking the entity manager.
Ref<RuntimeEntity> ContainingSector(IServiceContext& services, const Ref<GovernorshipPendingOfferData>& offer) {
    const EntityId id = offer ? offer->ContainingSectorId.EntityId() : EntityId::Empty;
    return id.IsEmpty() ? nullptr : services.EntityManager()->GetEntity(id);
}

// The governed entity's id serves as the key of both the accept and the decline request. A null
// offer gives an empty string.
String GovernorshipIdOf(const Ref<GovernorshipPendingOfferData>& offer) {
    return offer ? offer->GovernedEntityId.EntityId().Id() : String();
}

void Navigate(IServiceContext& services, const char* transition) {
    services.GetProvider<INavigationService>()->HandleNavigationRequest(transition);
}

/// Runs `step` once a frame while `subscriptions` hold it.
void EachFrame(IServiceContext& services, Subscriptions& subscriptions, Action step) {
    // The subscription ends when its holder is cleared, which is why the providers clear
    // m_subscriptions in OnDispose.
    subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate.Subscribe(std::move(step)));
}

}  // namespace

// PendingOfferModel

PendingOfferModel::PendingOfferModel(String name, const Ref<GovernorshipPendingOfferData>& pendingOffer,
                                     IServiceContext& services)
    : GovernableModel(std::move(name), services, ContainingSector(services, pendingOffer)),
      m_pendingOffer(pendingOffer) {
    // From here on pendingOffer is dereferenced without further checks.
    if (!pendingOffer) throw ArgumentError("A governorship offer card needs its offer");
    HandleAction("Accept", Bind(this, &PendingOfferModel::OnAccept));
    HandleAction("Decline", Bind(this, &PendingOfferModel::OnDecline));
    const EntityId offeringPlayer = pendingOffer->OfferingPlayerId.EntityId();
    if (!offeringPlayer.IsEmpty()) AddModel(SharedModels().GetPlayerModelProxy("OfferingPlayer", offeringPlayer));

    // The expiry is copied so that the check made each frame only compares two numbers.
    // OfferPending starts as true whatever the expiry says; a lapsed offer loses it at the first
    // UpdatePendingOffer.
    m_offerExpiry = pendingOffer->ExpiresAt;
    Add<LongModel>("Expiry", m_offerExpiry);
    m_offerPending = Add<BoolModel>("OfferPending", true);
    const auto isFaction = Add<BoolModel>("IsFaction", false);
    const auto isPlanet = Add<BoolModel>("IsPlanet", false);
    const auto isSector = Add<BoolModel>("IsSector", false);
    const auto templateType = Add<StringModel>("TemplateType", "");

    // The faction is the local player's, and its config supplies both the title and the leader
    // buffs. Without a config the Faction proxy refers to nothing and the title gets no data, but
    // the card is still built.
    const auto config = services.GetProvider<IFactionConfigProviderService>()->GetFactionConfig(
        services.GetProvider<ILocalPlayerService>()->PlayerFaction());
    const auto faction = Add<ProxyModel>("Faction");
    faction->ChangeReferencedModel(config ? config->Model() : nullptr);
    const auto title = Add<NamedModelCollection>("Assignee")->Add<PlayerTitleModel>("Title");

    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    // Stays null when there is no template provider or the offer names no template, so each case
    // that reads display data from it checks it first.
    const auto governedTemplate = templates && !pendingOffer->GovernedTemplateName.IsNullOrEmpty()
                                      ? templates->GetTemplate(pendingOffer->GovernedTemplateName)
                                      : nullptr;
    // Both helpers capture locals by reference and are only valid inside this constructor; don't
    // store them or hand them to a callback.
    const auto setTitle = [&](PlayerTitleType type) {
        if (config) title->SetData(*config, type);
    };
    const auto addBuffs = [&](const std::vector<String>& buffSets) {
        if (templates) AddModel(BuffUtility::GetPersonalBuffsBuffSetModel(buffSets, services, *templates));
    };
    // Each known type sets exactly one of the three flags. An offer of type SpaceNode, for
    // example, gets IsPlanet true, TemplateType "Planet" and the planet governor's title, while
    // IsFaction and IsSector stay false.
    switch (pendingOffer->GovernorshipType) {
        case GovernorshipTypeEnum::Sector:
            isSector->SetValue(true);
            templateType->SetValue("Sector");
            if (governedTemplate) {
                AddModel(Make<UIDisplayDataModel>("DisplayData",
                                                  DisplaySource(governedTemplate->Current<UIDisplayData>()), services));
            }
            setTitle(PlayerTitleType::SectorGovernor);
            // The sector's buff sets are looked up by template name, so this call doesn't depend
            // on governedTemplate having been found.
            addBuffs(
                BuffUtility::GetAllGovernanceBuffSetsForSectorLeader(services, pendingOffer->GovernedTemplateName));
            break;
        case GovernorshipTypeEnum::SpaceNode:
            isPlanet->SetValue(true);
            templateType->SetValue("Planet");
            if (governedTemplate) {
                AddModel(Make<UIDisplayDataModel>("DisplayData",
                                                  DisplaySource(governedTemplate->Current<UIDisplayData>()), services));
                // A planet's buffs come from its own template definition; a template without
                // SpaceNodeDefinitionData leaves the card without a buff model.
                if (const auto definition = governedTemplate->Current<SpaceNodeDefinitionData>()) {
                    addBuffs(definition->LeadershipBuffSets);
                }
            }
            setTitle(PlayerTitleType::PlanetGovernor);
            break;
        // A faction offer takes everything from the config instead of a template, and TemplateType
        // stays empty.
        case GovernorshipTypeEnum::Faction:
            isFaction->SetValue(true);
            if (config) {
                AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(config->DisplayData()), services));
                addBuffs(BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(services, *config));
            }
            setTitle(PlayerTitleType::FactionLeader);
            break;
        // Any other type keeps all three flags false and adds neither display data nor buffs.
        default: break;
    }
}

bool PendingOfferModel::IsPendingOfferExpired() const {
    // The comparison is strict: with an expiry of 5000 the offer still stands at server time 5000
    // and has expired at 5001.
    return m_offerExpiry < ServerTimeUtil::Instance().ServerTimeMillis();
}

void PendingOfferModel::UpdatePendingOffer() {
    if (IsPendingOfferExpired()) m_offerPending->SetValue(false);
}

void PendingOfferModel::OnAccept() {
    // The selection must be stored before navigating, because the popup reads it in Initialize and
    // throws when it is missing.
    Services().GetProvider<IGovernanceMenuInfoService>()->SelectedPendingGovernorship = m_pendingOffer;
    SetActionContextValue(ACCEPT_ACTION, ActionContextValue::Invalid);
    Navigate(Services(), "open_pending_offer_accept_popup");
}

void PendingOfferModel::OnDecline() {
    Services().GetProvider<IGovernanceMenuInfoService>()->SelectedPendingGovernorship = m_pendingOffer;
    // The callback holds a reference to the card, so the card outlives its list for as long as the
    // message box may still call it.
    ConfirmDecline(Services(), UILayerId::LocalPopupLayer, [self = Ref(this)] { self->Decline(); });
}

void PendingOfferModel::ConfirmDecline(IServiceContext& services, UILayerId layer, Action decline) {
    // The cancel option carries no action, so only "txt_btn_ok" leads to a request. The caller
    // picks the layer: a card asks on the local popup layer, the acceptance popup on the global
    // one.
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = layer,
        .Title = "txt_governance_decline_title",
        .Message =
            PopupText::Plain(services.GetProvider<ILocalizationService>()->Translate("txt_governance_decline_body")),
        .ShowCloseButton = false,
        .Options = {{"txt_btn_ok", std::move(decline)}, {"txt_btn_actionbuttons_cancel", nullptr, true}},
    });
}

void PendingOfferModel::ShowErrorPopup(IServiceContext& services, const String& messageId) {
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::GlobalPopupLayer,
        .Title = "txt_general_error_title",
        .Message = PopupText(messageId),
        .ShowCloseButton = false,
    });
}

void PendingOfferModel::Decline() {
    // This runs from the message box, possibly long after the button was pressed, so the service
    // context may be gone; then no request is sent.
    const auto services = m_services.Lock();
    if (!services) return;
    services->GetProvider<IGovernorshipRequestsService>()->DeclineOffer(
        GovernorshipIdOf(m_pendingOffer),
        [self = Ref(this)](const Ref<GovernorshipReplyResultData>& result) {
            // A reply without a result counts as a failed request.
            if (result) return self->OnDeclineRequestComplete(*result);
            self->OnDeclineRequestError();
        },
        [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->OnDeclineRequestError(); });
}

void PendingOfferModel::OnDeclineRequestComplete(const GovernorshipReplyResultData& result) {
    const auto services = m_services.Lock();
    if (!services) return;
    // An expired offer gets its own message and any other failure the general one. All outcomes,
    // success included, end in the governance hub.
    if (result.GovernorshipReplyStatus == ReplyStatus::Expired) {
        ShowErrorPopup(*services, ERROR_EXPIRED);
    } else if (result.GovernorshipReplyStatus != ReplyStatus::Success) {
        ShowErrorPopup(*services, ERROR_GENERAL);
    }
    Navigate(*services, "open_governance_hub");
}

void PendingOfferModel::OnDeclineRequestError() {
    const auto services = m_services.Lock();
    if (!services) return;
    ShowErrorPopup(*services, ERROR_GENERAL);
    Navigate(*services, "open_governance_hub");
}

// PendingOffersDataProvider

void PendingOffersDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_cards = Add<ListModelCollection>("PendingOffersCards", true);
    const auto summary = GovernanceCards::LocalAllianceSummary(services);
    // Without an alliance summary the loop runs over an empty vector and the list stays empty.
    // Null offers and those whose status is not Pending get no card. The status alone decides
    // here: an offer past its expiry but still marked Pending gets a card, and the next update
    // clears its OfferPending flag.
    for (const auto& offer : summary ? summary->GovernorshipOffers : std::vector<Ref<GovernorshipPendingOfferData>>{}) {
        if (offer && offer->Status == GovernorshipOfferStatus::Pending) {
            m_cards->Add(Make<PendingOfferModel>("", offer, services));
        }
    }
    EachFrame(services, m_subscriptions, Action(Bind(this, &PendingOffersDataProvider::OnUpdate)));
}

void PendingOffersDataProvider::OnUpdate() {
    for (const auto& card : m_cards->GetIndexedModels()) {
        // Updating only changes the flag; a lapsed card stays in the list.
        if (const auto offer = card.As<PendingOfferModel>()) offer->UpdatePendingOffer();
    }
}

void PendingOffersDataProvider::OnDispose() {
    // Cleared before the base class disposes, so that no frame update reaches a provider that is
    // being torn down.
    m_subscriptions.Clear();
    BraskUIDataProviderBase::OnDispose();
}

// PendingOfferAcceptDataProvider

void PendingOfferAcceptDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(ACCEPT_ACTION, Bind(this, &PendingOfferAcceptDataProvider::Accept));
    HandleAction(DECLINE_ACTION, Bind(this, &PendingOfferAcceptDataProvider::Decline));
    m_pendingOfferData = services.GetProvider<IGovernanceMenuInfoService>()->SelectedPendingGovernorship;
    // The popup can't be opened on its own: a card's OnAccept or OnDecline has to have stored an
    // offer first.
    if (!m_pendingOfferData) throw Error("The governorship offer popup opened without a chosen offer");
    m_pendingOfferModel = AddModel(Make<PendingOfferModel>("AcceptGovernanceOffer", m_pendingOfferData, services));
    EachFrame(services, m_subscriptions, Action(Bind(this, &PendingOfferAcceptDataProvider::OnUpdate)));
}

void PendingOfferAcceptDataProvider::OnUpdate() {
    // Keeps the popup's own model current; it is a separate instance from the card in the list,
    // built from the same offer.
    if (m_pendingOfferModel) m_pendingOfferModel->UpdatePendingOffer();
}

void PendingOfferAcceptDataProvider::OnDispose() {
    m_subscriptions.Clear();
    BraskUIDataProviderBase::OnDispose();
}

void PendingOfferAcceptDataProvider::Accept(const Ref<ModelBase>& model) {
    // Marks the action on the model that raised it before the request goes out; the action may
    // also come without a model.
    if (model) model->SetActionContextValue(ACCEPT_ACTION, ActionContextValue::Invalid);
    Services().GetProvider<IGovernorshipRequestsService>()->AcceptOffer(
        GovernorshipIdOf(m_pendingOfferData),
        [self = Ref(this)](const Ref<GovernorshipReplyResultData>& result) {
            if (result) return self->OnAcceptRequestComplete(*result);
            self->OnAcceptRequestError();
        },
        [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->OnAcceptRequestError(); });
}

void PendingOfferAcceptDataProvider::Decline() {
    // The request service and the id are fetched now and captured, so the confirmation can send
    // the request later without going back to the service context.
    const auto requests = Services().GetProvider<IGovernorshipRequestsService>();
    const String id = GovernorshipIdOf(m_pendingOfferData);
    PendingOfferModel::ConfirmDecline(Services(), UILayerId::GlobalPopupLayer, [self = Ref(this), requests, id] {
        requests->DeclineOffer(
            id,
            [self](const Ref<GovernorshipReplyResultData>& result) {
                if (result) return self->OnDeclineRequestComplete(*result);
                self->ShowErrorPopup(ERROR_GENERAL);
            },
            [self](const Ref<Engine::HttpRequest>&) { self->ShowErrorPopup(ERROR_GENERAL); });
    });
}

void PendingOfferAcceptDataProvider::OnAcceptRequestComplete(const GovernorshipReplyResultData& result) {
    const auto services = m_services.Lock();
    if (!services) return;
    switch (result.GovernorshipReplyStatus) {
        // Success opens the accepted screen, which reads the same stored selection. The two
        // refusals below go through this class's ShowErrorPopup, which also returns to the hub.
        case ReplyStatus::Success: Navigate(*services, "open_governance_offer_accepted"); break;
        case ReplyStatus::Expired: ShowErrorPopup(ERROR_EXPIRED); break;
        case ReplyStatus::AlreadyHasBetterGovernorship: ShowErrorPopup(ERROR_BETTER_POSITION); break;
        default: break;
    }
}

void PendingOfferAcceptDataProvider::OnAcceptRequestError() {
    ShowErrorPopup(ERROR_GENERAL);
}

void PendingOfferAcceptDataProvider::OnDeclineRequestComplete(const GovernorshipReplyResultData& result) {
    const auto services = m_services.Lock();
    if (!services) return;
    // Success navigates directly, whereas the expired case leaves the navigation to
    // ShowErrorPopup.
    if (result.GovernorshipReplyStatus == ReplyStatus::Success) return Navigate(*services, "open_governance_hub");
    if (result.GovernorshipReplyStatus == ReplyStatus::Expired) ShowErrorPopup(ERROR_EXPIRED);
}

void PendingOfferAcceptDataProvider::ShowErrorPopup(const String& messageId) {
    const auto services = m_services.Lock();
    if (!services) return;
    // Unlike the static function of the same name that it calls, this one also leaves for the hub,
    // so callers must not navigate again.
    PendingOfferModel::ShowErrorPopup(*services, messageId);
    Navigate(*services, "open_governance_hub");
}

// OfferAcceptedDataProvider

void OfferAcceptedDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto offer = services.GetProvider<IGovernanceMenuInfoService>()->SelectedPendingGovernorship;
    // Relies on the selection made on the card still being in place after the acceptance.
    if (!offer) throw Error("The accepted governorship screen opened without a chosen offer");
    // The model is built anew from the offer and gets no frame updates here, so OfferPending keeps
    // its initial value.
    AddModel(Make<PendingOfferModel>("GovernanceOfferAccepted", offer, services));
}

}  // namespace Brask
