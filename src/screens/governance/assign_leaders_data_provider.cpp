/*
 * Drives the cards through which a sector governor offers planet governorships and removes
 * governors, and the confirmation shown after an offer. The list provider finds the governed
 * sector, watches it in the entity store and passes newer summaries on to its cards. A card
 * derives its assignee and flags from the summary, and takes a kick through a message box, a
 * request and its result. Assigning leaves the chosen sector and planet in the governance menu
 * info service, where the confirmation looks them up, so that selection has to be stored before
 * the confirmation opens.
 */
#include "screens/governance/assign_leaders_data_provider.h"

#include "components/definitions/constants.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "core/error.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "screens/governance/governance_cards_data.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "server_api/requests/i_governance_requests.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/screen_selections.h"

namespace Brask {
namespace {

// Gives an empty string for a null model or when no primitive is found under the key, so callers
// can pass on the result of a failed lookup unchecked.
String ValueOf(const Ref<ModelBase>& model, std::string_view key) {
    const auto text = model ? model->TryGetModel<PrimitiveModel>(key) : nullptr;
    return text ? text->AsString() : String();
}

}  // namespace

// AssignablePlanetModel

AssignablePlanetModel::AssignablePlanetModel(String name, IServiceContext& services,
                                             const Ref<RuntimeEntity>& sectorEntity,
                                             const Ref<SpaceNodeGovernanceSummaryData>& summary)
    : GovernablePlanetModel(std::move(name), services, sectorEntity, summary) {
    Initialize(summary, EntityId::Empty);
}

AssignablePlanetModel::AssignablePlanetModel(String name, IServiceContext& services,
                                             const Ref<RuntimeEntity>& sectorEntity,
                                             const Ref<SpaceNodeGovernanceSummaryData>& summary,
                                             const EntityId& offeredToPlayerId)
    : GovernablePlanetModel(std::move(name), services, sectorEntity, summary) {
    Initialize(summary, offeredToPlayerId);
}

void AssignablePlanetModel::Initialize(const Ref<SpaceNodeGovernanceSummaryData>& summary,
                                       const EntityId& offeredToPlayerId) {
    // Stored first because SetData, at the end of this method, picks the assignee by it. The
    // models added in between must exist by then too, since SetData writes to them.
    m_offeredToPlayerId = offeredToPlayerId;
    HandleAction("AssignLeader", Bind(this, &AssignablePlanetModel::AssignLeader));
    HandleAction("Kick", Bind(this, &AssignablePlanetModel::ConfirmKick));
    m_assignee = AddModel(SharedModels().GetEmptyPlayerModelProxy("Assignee"));
    m_endTime = Add<LongModel>("EndTime", 0);
    m_canKick = Add<BoolModel>("CanKick", false);
    m_canAssign = Add<BoolModel>("CanAssign", false);
    SetActionContextValue(KICK_ACTION, ActionContextValue::Valid);
    SetData(summary);
}

// Passes the proxy that Initialize added as "Assignee" back to the shared models, for an empty
// player or a real one, instead of adding a second model.
void AssignablePlanetModel::ShowAssignee(const EntityId& playerId) {
    if (playerId.IsEmpty()) {
        SharedModels().GetEmptyPlayerModelProxy("Assignee", m_assignee);
    } else {
        SharedModels().GetPlayerModelProxy(playerId, m_assignee);
    }
}

void AssignablePlanetModel::SetData(const Ref<SpaceNodeGovernanceSummaryData>& summary) {
    // Without a summary the card keeps what it shows.
    if (!summary) return;
    UpdateModels(summary);

    const EntityId governor = summary->GovernorEntityId.EntityId();
    const auto& offer = summary->PendingOffer;
    const EntityId addressee = offer ? offer->ReceivingPlayerId.EntityId() : EntityId::Empty;
    // The cases run from strongest to weakest claim. A player given at construction wins over
    // whatever the summary says. Next comes a planet with neither governor nor live offer, shown
    // empty; then a live offer, which shows its addressee and blocks another offer; and last a
    // seated governor, who makes the planet not vacant. For example, no governor and an unexpired
    // offer to P shows P with CanAssign false, and once that offer has expired the same summary
    // shows nobody with CanAssign true.
    bool assignable = true;
    bool vacant = true;
    if (!m_offeredToPlayerId.IsEmpty()) {
        ShowAssignee(m_offeredToPlayerId);
    } else if (governor.IsEmpty() && (addressee.IsEmpty() || IsPendingOfferExpired())) {
        ShowAssignee(EntityId::Empty);
    } else if (governor.IsEmpty()) {
        ShowAssignee(addressee);
        assignable = false;
    } else {
        ShowAssignee(governor);
        vacant = false;
    }

    // The capital is recognised by template name, not by entity id. Without a sector definition no
    // planet counts as the capital.
    const auto definition = SectorEntity() ? SectorEntity()->Current<SectorDefinitionData>() : nullptr;
    const bool capital = definition && definition->CapitalSpaceNode == summary->TemplateName;
    const auto sectorSummary = SectorEntity() ? SectorEntity()->Current<SectorSummaryData>() : nullptr;
    // A missing sector summary or an unset end becomes 0, which the comparison below treats as a
    // window long closed, so nobody can be kicked.
    const int64_t evictEnds = sectorSummary && IsSet(sectorSummary->EvictEndsAt) ? sectorSummary->EvictEndsAt : 0;
    const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
    m_endTime->SetValue(evictEnds);
    // The end itself is excluded: with evictEnds at 5000, a kick is offered at 4999 but not at
    // 5000. The flag is worked out only when a summary comes in, so it does not turn false by
    // itself as the time passes; the server can still answer that the timer has expired.
    m_canKick->SetValue(!vacant && !capital && now < evictEnds);
    m_canAssign->SetValue(assignable && vacant);
    // A successful kick leaves the action Invalid; the next summary makes it Valid again, and
    // CanKick then tells whether a governor can be removed.
    SetActionContextValue(KICK_ACTION, ActionContextValue::Valid);
}

// The selection is written before navigating, because the screens that follow read it from the
// menu info service and get no arguments here.
void AssignablePlanetModel::AssignLeader() {
    const auto info = Services().GetProvider<IGovernanceMenuInfoService>();
    info->SelectedSector = SectorEntity() ? SectorEntity()->UniqueId() : EntityId::Empty;
    info->SelectedPlanet = SpaceNodeEntityId;
    info->SelectedPlanetTemplate = SpaceNodeTemplate;
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_planet_governor_assignment");
}

void AssignablePlanetModel::ConfirmKick() {
    const auto localization = Services().GetProvider<ILocalizationService>();
    // The faction supplies a text key for the governor's title, which is translated here and then
    // used in both the heading and the body of the box.
    const String title = localization->Translate(ValueOf(TryGetModel<ProxyModel>("Faction"), "PlanetGovernorTitle"));
    const auto display =
        SpaceNodeTemplate ? DisplaySource(SpaceNodeTemplate->Current<UIDisplayData>()).DisplayFields : nullptr;
    const String planet = display ? localization->Translate(display->DisplayName) : String();
    // The name is read from the models that the card already displays, a "Governor" proxy inside a
    // "Governor" collection, so the question names the person the player sees.
    const auto governor = TryGetModel<NamedModelCollection>("Governor");
    const String governorName = ValueOf(governor ? governor->TryGetModel<ProxyModel>("Governor") : nullptr, "Name");
    // The texts are translated already and go in as plain text. The lambda holds a reference to
    // the card, which keeps it alive until the box lets go of its options; only "yes" has a
    // callback.
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::GlobalPopupLayer,
        .Title = PopupText::Plain(localization->Translate(CONFIRM_TITLE, {Value(title)})),
        .Message =
            PopupText::Plain(localization->Translate(CONFIRM_BODY, {Value(governorName), Value(title), Value(planet)})),
        .ShowCloseButton = false,
        .Options = {{BUTTON_YES, [self = Ref(this)] { self->Kick(); }}, {BUTTON_NO, nullptr, true}},
    });
}

void AssignablePlanetModel::Kick() {
    const auto services = m_services.Lock();
    // The box may be answered after the screen has closed, so both the services and the card are
    // checked before a request is sent.
    if (!services || IsDisposed()) return;
    SetActionContextValue(KICK_ACTION, ActionContextValue::Spinning);
    // Each callback holds the card until the answer arrives. A response without a result is
    // handled as an error with no request to report, so the spinner set above ends on that path
    // too.
    services->GetProvider<IGovernanceRequests>()->KickPlanetaryGovernor(
        *services, SpaceNodeEntityId.Id(),
        [self = Ref(this)](const Ref<KickPlanetaryGovernorResultData>& result) {
            if (result) return self->OnKickComplete(*result);
            self->OnKickError(nullptr);
        },
        [self = Ref(this)](const Ref<Engine::HttpRequest>& request) { self->OnKickError(request); });
}

void AssignablePlanetModel::OnKickComplete(const KickPlanetaryGovernorResultData& result) {
    using Outcome = KickPlanetaryGovernorResultData::KickOutcomeEnum;
    const auto services = m_services.Lock();
    if (!services || IsDisposed()) return;
    // A refused kick leaves the governor in place: the card keeps showing it and says why.
    if (result.KickOutcome != Outcome::Success) {
        SetActionContextValue(KICK_ACTION, ActionContextValue::Valid);
        // Two outcomes have a text of their own; any other refusal is reported as the player not
        // being the sector's governor.
        const char* message = result.KickOutcome == Outcome::CannotKickCapitalPlanetGovernor
                                  ? "txt_err_kick_capital_planet_governor"
                              : result.KickOutcome == Outcome::EvictTimerExpired ? "txt_err_kick_evict_timer_expired"
                                                                                 : "txt_err_kick_not_sector_governor";
        services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
            .Layer = UILayerId::GlobalPopupLayer,
            .Title = "txt_general_error_title",
            .Message = message,
            .ShowCloseButton = true,
        });
        return;
    }
    // Success is shown at once, without waiting for the sector's next summary: governor,
    // contribution and assignee are cleared, and the planet can be offered again but not kicked.
    SharedModels().GetEmptyPlayerModelProxy("Governor", m_governor);
    m_contributionModel->SetValue("");
    SharedModels().GetEmptyPlayerModelProxy("Assignee", m_assignee);
    m_canAssign->SetValue(true);
    m_canKick->SetValue(false);
    SetActionContextValue(KICK_ACTION, ActionContextValue::Invalid);
}

void AssignablePlanetModel::OnKickError(const Ref<Engine::HttpRequest>& request) {
    // The failure is reported even when the card is already disposed, as long as the services
    // live; only the action's state needs a living card.
    if (const auto services = m_services.Lock()) {
        services->GetProvider<IErrorHandlerService>()->HandleError(
            Make<RestErrorInfo>(RestInfoErrorType::ServerError, "Error kicking planetary governor.", request));
    }
    if (!IsDisposed()) SetActionContextValue(KICK_ACTION, ActionContextValue::Valid);
}

// AssignLeadersDataProvider

void AssignLeadersDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Lets through only entities that carry a governance summary, whichever sector they belong to;
    // UpdateWithSector narrows them down to the governed one.
    m_sectorProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorGovernanceSummaryData>();
        });
    m_sectorProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_sectorProcessor);
    // Added and modified share one handler, so a sector that enters the store again refreshes the
    // cards like a change does. Until the sector is found below, m_sectorEntity is empty and
    // UpdateWithSector ignores the event.
    for (auto* event : {&m_sectorProcessor->EntityModifiedEvent, &m_sectorProcessor->EntityAddedEvent}) {
        m_subscriptions.Add(*event, Bind(this, &AssignLeadersDataProvider::OnSectorModified));
    }
    m_leadershipPositionCards = Add<ListModelCollection>("AssignLeadersCards", true);

    const auto alliance = GovernanceCards::LocalAllianceSummary(services);
    // Takes the first sector governorship whose entity the store holds. One whose sector is not
    // loaded does not end the search, and a missing alliance simply leaves nothing to walk
    // through.
    for (const auto& governorship : alliance ? alliance->Governorships : std::vector<Ref<GovernorshipData>>{}) {
        if (!governorship || governorship->GovernorshipType != GovernorshipTypeEnum::Sector) continue;
        m_sectorEntity = services.EntityManager()->GetEntity(governorship->GovernedEntityId.EntityId());
        if (m_sectorEntity) break;
    }
    if (!m_sectorEntity) throw Error("Attempting to show assign leaders card but player is not a sector governor");

    const auto summary = m_sectorEntity->Current<SectorGovernanceSummaryData>();
    int total = 0;
    int filled = 0;
    for (const auto& planet :
         summary ? summary->SpaceNodeGovernanceSummaries : std::vector<Ref<SpaceNodeGovernanceSummaryData>>{}) {
        // Every entry counts towards the total, but only a seated governor fills a position; a
        // pending offer does not. Five planets with two governors and one open offer give 2 of 5.
        ++total;
        if (planet && !planet->GovernorEntityId.EntityId().IsEmpty()) ++filled;
    }
    if (summary) SetCards(*summary);
    const auto assign = Add<NamedModelCollection>("GovernanceAssign");
    assign->Add<IntModel>("TotalPositions", total);
    m_filledPositions = assign->Add<IntModel>("PositionsFilled", filled);
}

void AssignLeadersDataProvider::SetCards(const SectorGovernanceSummaryData& summary) {
    const auto& planets = summary.SpaceNodeGovernanceSummaries;
    // Cards and planets are paired by index: one callback refreshes the card at a position, the
    // other makes one for it. If the summary's order changes, a card is therefore handed a
    // different planet.
    m_leadershipPositionCards->SetRange<AssignablePlanetModel>(
        CountOf(planets),
        [&](const Ref<AssignablePlanetModel>& card, int i) { UpdateAssignPlanetModel(*card, At(planets, i)); },
        [&](int i) { return CreateAssignPlanetModel(At(planets, i)); });
}

void AssignLeadersDataProvider::UpdateAssignPlanetModel(AssignablePlanetModel& card,
                                                        const Ref<SpaceNodeGovernanceSummaryData>& planet) {
    card.SetData(planet);
}

Ref<AssignablePlanetModel> AssignLeadersDataProvider::CreateAssignPlanetModel(
    const Ref<SpaceNodeGovernanceSummaryData>& planet) {
    // Needs m_sectorEntity, so the sector must be found before the first SetCards.
    return Make<AssignablePlanetModel>("", Services(), m_sectorEntity, planet);
}

void AssignLeadersDataProvider::OnSectorModified(EntityCollectionProcessor&, const Ref<RuntimeEntity>& sectorEntity) {
    UpdateWithSector(sectorEntity);
}

void AssignLeadersDataProvider::UpdateWithSector(const Ref<RuntimeEntity>& sectorEntity) {
    // Compares ids rather than references, so another entity object for the same sector is
    // accepted.
    if (!sectorEntity || !m_sectorEntity || sectorEntity->UniqueId() != m_sectorEntity->UniqueId()) return;
    const auto summary = sectorEntity->Current<SectorGovernanceSummaryData>();
    if (!summary) return;
    // Recounted from zero each time, so a removed governor lowers the number as well.
    int filled = 0;
    for (const auto& planet : summary->SpaceNodeGovernanceSummaries) {
        if (planet && !planet->GovernorEntityId.EntityId().IsEmpty()) ++filled;
    }
    m_filledPositions->SetValue(filled);
    SetCards(*summary);
}

void AssignLeadersDataProvider::OnDispose() {
    // Handlers go first, so that taking out the processor cannot call back into a provider being
    // disposed. The services may already be gone, in which case there is no store to remove it
    // from.
    m_subscriptions.Clear();
    if (const auto services = m_services.Lock(); services && m_sectorProcessor) {
        services->EntityManager()->RemoveProcessor(m_sectorProcessor);
    }
    m_sectorEntity = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

// AssignLeaderConfirmDataProvider

void AssignLeaderConfirmDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto navigation = services.GetProvider<INavigationService>();
    const auto property = navigation->PropertyBlock()->GetProperty("SelectedAlliance");
    const String allianceId = property ? property->AsString() : String();
    // The proxy is needed only to read the leader's id. It is never added to this provider, so it
    // is disposed by hand once the id has been copied. An alliance model or summary that has not
    // arrived leaves the id empty.
    const auto proxy = services.GetProvider<ISharedModelService>()->GetAllianceModelProxy("", EntityId(allianceId));
    const auto alliance = proxy->TryCastReferencedModel<AllianceModel>();
    const auto allianceSummary = alliance ? alliance->Summary() : nullptr;
    EntityId leader = allianceSummary ? allianceSummary->LeaderId.EntityId() : EntityId::Empty;
    proxy->Dispose();

    const auto info = services.GetProvider<IGovernanceMenuInfoService>();
    const auto sector = services.EntityManager()->GetEntity(info->SelectedSector);
    const auto summary = sector ? sector->Current<SectorGovernanceSummaryData>() : nullptr;
    Ref<SpaceNodeGovernanceSummaryData> entry;
    for (const auto& planet :
         summary ? summary->SpaceNodeGovernanceSummaries : std::vector<Ref<SpaceNodeGovernanceSummaryData>>{}) {
        if (planet && planet->SpaceNodeEntityId.EntityId() == info->SelectedPlanet) {
            entry = planet;
            break;
        }
    }
    // Reached for an unknown planet, but also when the sector is not in the store or has no
    // governance summary, since the loop then has nothing to search.
    if (!entry) throw Error("Assign leader confirm data provider received bad space node id");
    // Before the alliance's summary has arrived its leader is unknown; the offer just made names the same player.
    if (leader.IsEmpty() && entry->PendingOffer) leader = entry->PendingOffer->ReceivingPlayerId.EntityId();

    const auto confirm = Add<NamedModelCollection>("ConfirmAssignLeader");
    // With a leader given, the card shows that player whatever the summary says; if the id is
    // still empty, the card falls back on the summary's own governor or offer.
    confirm->AddModel(Make<AssignablePlanetModel>("OfferedPosition", services, sector, entry, leader));
    const auto settings = services.GetProvider<ISharedConstantsService>()->GovernanceSettingsData();
    // Seconds become milliseconds: an expiry of 90 gives 90000. Without the setting the lifetime
    // is 0 and the end falls on the present moment.
    const int64_t lifetime =
        settings && IsSet(settings->OfferExpirySeconds) ? static_cast<int64_t>(settings->OfferExpirySeconds * 1000) : 0;
    // Counted from the opening of this screen, not from a time stored with the offer.
    confirm->Add<LongModel>("EndTime", services.GetProvider<ITimeProvider>()->NowMillis() + lifetime);
}

}  // namespace Brask
