/*
 * Feeds the governance badge and the governance screens with models. The badge provider follows
 * the player's alliance to the sector it governs and adds up offers and free positions. The sector
 * tab lists the assignable planets and decides whether the local player may assign governors. The
 * root provider turns button actions into properties that the sector list reads, and the landing
 * page shows capitals, titles and size limits. The providers hold no state in common and meet
 * through services, the entity store and the property block.
 */
#include "screens/governance/governance_providers.h"

#include <cmath>

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/players.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/error.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/time/server_time_util.h"
#include "network/view/i_view_service.h"
#include "processors/alliance/player_alliance_change_listener.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/world/entity_model.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

template <class T>
Ref<EntityCollectionProcessor> ProcessorOf(IServiceContext& services) {
    return Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
        return entity->ContainsData<T>();
    });
}

Ref<AllianceSummaryData> AllianceSummaryOf(const Ref<RuntimeEntity>& alliance) {
    const auto subscription = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
    return subscription ? subscription->Summary : nullptr;
}

}  // namespace

// GovernanceHudDataProvider

void GovernanceHudDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The models are made before the processors and the alliance listener, because the handlers of
    // both write to them.
    const auto hud = Add<NamedModelCollection>("GovernanceHud");
    m_totalAssignablePositionsModel = hud->Add<IntModel>("TotalUnassignedPlanets", 0);
    m_totalUnacceptedOffers = hud->Add<IntModel>("TotalUnacceptedOffers", 0);
    m_badgeValue = hud->Add<IntModel>("GovernanceBadgeValue", 0);

    // Attached after the processors are added: what is in the store already is read below, once.
    m_allianceProcessor = ProcessorOf<AllianceSubscriptionData>(services);
    m_allianceProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_allianceProcessor);
    // Both events lead to the same full recount. The weak reference keeps the subscription from
    // holding the provider alive, and an event that comes after the provider's end finds nothing
    // to call.
    for (auto* event : {&m_allianceProcessor->EntityModifiedEvent, &m_allianceProcessor->EntityAddedEvent}) {
        m_subscriptions.Add(*event, [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& e) {
            if (const auto provider = self.Lock()) provider->UpdateWithAlliance(e);
        });
    }
    m_sectorProcessor = ProcessorOf<SectorGovernanceSummaryData>(services);
    m_sectorProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_sectorProcessor);
    for (auto* event : {&m_sectorProcessor->EntityModifiedEvent, &m_sectorProcessor->EntityAddedEvent}) {
        m_subscriptions.Add(*event, [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& e) {
            if (const auto provider = self.Lock()) provider->UpdateWithSector(e);
        });
    }

    m_playerAllianceChangeListener = Make<PlayerAllianceChangeListener>();
    m_playerAllianceChangeListener->Initialize(services);
    m_subscriptions.Add(m_playerAllianceChangeListener->AllianceChangedEvent,
                        Bind(this, &GovernanceHudDataProvider::OnPlayerAllianceChanged));
    // Run once by hand, so that the counts start from the alliance the player has now and do not
    // wait for a change.
    OnPlayerAllianceChanged(m_playerAllianceChangeListener->AllianceId);
}

void GovernanceHudDataProvider::OnDispose() {
    if (m_playerAllianceChangeListener) m_playerAllianceChangeListener->CleanUp();
    if (const auto services = m_services.Lock()) {
        for (const auto& processor : {m_allianceProcessor, m_sectorProcessor}) {
            if (processor) services->EntityManager()->RemoveProcessor(processor);
        }
    }
    SubscribeTo("");
    BraskUIDataProviderBase::OnDispose();
}

// Keeps at most one sector followed. Going from sector A to B unsubscribes A, subscribes B and
// remembers B; a second call with B does nothing. An empty id drops the current sector without
// taking a new one.
void GovernanceHudDataProvider::SubscribeTo(const String& sectorId) {
    if (sectorId == m_strSubscribedSectorId) return;
    const auto services = m_services.Lock();
    const auto view = services ? services->GetProvider<IViewService>() : nullptr;
    if (view && !m_strSubscribedSectorId.IsNullOrEmpty()) {
        view->UnsubscribeToSectorGovernanceSummary(m_strSubscribedSectorId);
    }
    if (view && !sectorId.IsNullOrEmpty()) view->SubscribeToSectorGovernanceSummary(sectorId);
    m_strSubscribedSectorId = sectorId;
}

// Has to follow a change to either count, as the badge is not derived on its own. One live offer
// and 4 unassigned planets give 5.
void GovernanceHudDataProvider::UpdateBadge() {
    m_badgeValue->SetValue(m_totalUnacceptedOffers->Get() + m_totalAssignablePositionsModel->Get());
}

void GovernanceHudDataProvider::OnPlayerAllianceChanged(const String& newAllianceId) {
    if (newAllianceId.IsNullOrEmpty()) {
        // A player who left the alliance keeps nothing of its governance: no badge, no offers, no sector followed.
        SubscribeTo("");
        m_totalAssignablePositionsModel->SetValue(0);
        m_totalUnacceptedOffers->SetValue(0);
        UpdateBadge();
        return;
    }
    // An alliance that is not in the store yet is picked up later, when the processor reports it
    // as added.
    if (const auto alliance = Services().EntityManager()->GetEntity(EntityId(newAllianceId))) {
        UpdateWithAlliance(alliance);
    }
}

// The processor reports alliances by their subscription data alone, so those other than the
// player's are dropped here. For the player's own, the offers are recounted, the followed sector
// is brought in line with the sector governorship, and the free positions are read again.
void GovernanceHudDataProvider::UpdateWithAlliance(const Ref<RuntimeEntity>& alliance) {
    if (!alliance || alliance->UniqueId().Id() != m_playerAllianceChangeListener->AllianceId) return;
    const auto summary = AllianceSummaryOf(alliance);
    String governedSector;
    if (summary) {
        // If the alliance has several sector governorships, the last one in the list is followed.
        // With no summary or none of that type the id stays empty, and the sector followed so far
        // is dropped.
        for (const auto& governorship : summary->Governorships) {
            if (governorship && governorship->GovernorshipType == GovernorshipTypeEnum::Sector) {
                governedSector = governorship->GovernedEntityId.EntityId().Id();
            }
        }
    }
    m_totalUnacceptedOffers->SetValue(summary ? GetValidOfferCount(summary->GovernorshipOffers) : 0);
    if (governedSector != m_strSubscribedSectorId) {
        SubscribeTo(governedSector);
        m_totalAssignablePositionsModel->SetValue(0);
    }
    // Positions of a sector that the alliance no longer governs are not counted, not even until the next update.
    UpdateBadge();
    if (m_strSubscribedSectorId.IsNullOrEmpty()) return;
    // The sector's summary may be in the store already, with no further event to announce it, so
    // it is read here directly.
    if (const auto sector = Services().EntityManager()->GetEntity(EntityId(m_strSubscribedSectorId))) {
        UpdateWithSector(sector);
    }
}

// Tells whether there is a live offer rather than how many: the first one found gives 1, so three
// live offers still add 1 to the badge. An offer is live while it is Pending and expires later
// than the present server time; one that expires at exactly that time is out.
int GovernanceHudDataProvider::GetValidOfferCount(const std::vector<Ref<GovernorshipPendingOfferData>>& offers) {
    const int64_t now = ServerTimeUtil::Instance().ServerTimeMillis();
    for (const auto& offer : offers) {
        if (offer && offer->Status == GovernorshipOfferStatus::Pending && offer->ExpiresAt > now) return 1;
    }
    return 0;
}

// Other providers, such as the sector list, subscribe to summaries as well, and the processor
// reports those too, so a sector that is not the one followed is ignored.
void GovernanceHudDataProvider::UpdateWithSector(const Ref<RuntimeEntity>& sector) {
    if (!sector || m_strSubscribedSectorId.IsNullOrEmpty() || sector->UniqueId().Id() != m_strSubscribedSectorId) {
        return;
    }
    const auto summary = sector->Current<SectorGovernanceSummaryData>();
    if (!summary) return;
    int unassigned = 0;
    for (const auto& planet : summary->SpaceNodeGovernanceSummaries) {
        // A planet is free if it has no governor and no pending offer that names a receiver. Of 5
        // planets with 2 governed and 1 offered to a player, 2 are counted.
        if (!planet || !planet->GovernorEntityId.EntityId().IsEmpty()) continue;
        if (!planet->PendingOffer || planet->PendingOffer->ReceivingPlayerId.EntityId().IsEmpty()) ++unassigned;
    }
    m_totalAssignablePositionsModel->SetValue(unassigned);
    UpdateBadge();
}

// SectorGovernanceDataProvider

void SectorGovernanceDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    m_strCurrentSectorId = services.GetProvider<IViewService>()->SubscribedSectorId();
    // With no subscribed sector the provider stays without its list and models.
    // WatchedEntityModified and OnDispose allow for that by testing m_canAssignGovernorsModel and
    // m_watchedPlayerId.
    if (m_strCurrentSectorId.IsNullOrEmpty()) return;
    m_governorshipsListModel = Make<ListModelCollection>("AssignableGovernorships");
    m_canAssignGovernorsModel = BoolModel::Create("CanAssignSpaceNodeGovernors", false);

    const auto sector = services.EntityManager()->GetEntity(EntityId(m_strCurrentSectorId));
    const auto definition = sector ? sector->Current<SectorDefinitionData>() : nullptr;
    m_strSectorCapitalTemplateName = definition ? definition->CapitalSpaceNode : String();
    const auto sectorModel = AddModel(Make<SectorModel>(services, "GovernanceSector"));
    sectorModel->SetEntity(sector);

    const auto player = services.GetProvider<ILocalPlayerService>();
    if (const auto playerEntity = player->LocalPlayerEntity()) {
        // The id has to be set before WatchedEntityModified is called, since the governor test
        // compares against it. That call by hand covers the present state; the watch covers later
        // changes.
        m_watchedPlayerId = playerEntity->UniqueId();
        services.EntityManager()->WatchEntity(m_watchedPlayerId, WeakRef<IEntityListener>(this));
        WatchedEntityModified(playerEntity);
    }
    AddModel(m_canAssignGovernorsModel);
    PopulateGovernorshipModels();
    AddModel(m_governorshipsListModel);
    const auto tabs = Add<TabGroupModel>("SelectedSectorGovernanceTab", String("SectorGovernancePlanetsTab"));
    tabs->SetActionContextValue("Set", ActionContextValue::Valid);
}

void SectorGovernanceDataProvider::OnDispose() {
    if (const auto services = m_services.Lock(); services && !m_watchedPlayerId.IsEmpty()) {
        services->EntityManager()->UnwatchEntity(m_watchedPlayerId, WeakRef<IEntityListener>(this));
    }
    // This proxy was not handed to AddModel, so it is disposed of here.
    if (m_localPlayerAllianceModel) m_localPlayerAllianceModel->Dispose();
    BraskUIDataProviderBase::OnDispose();
}

void SectorGovernanceDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& localPlayer) {
    if (IsDisposed() || !m_canAssignGovernorsModel) return;
    // Starts from false, so that the return further down, for a player without an alliance model,
    // leaves the right withdrawn.
    m_canAssignGovernorsModel->SetValue(false);
    if (!m_localPlayerAllianceModel)
        m_localPlayerAllianceModel = m_sharedModelService->GetEmptyAllianceModelProxy("Alliance");
    const auto summary = localPlayer ? localPlayer->Current<PlayerSummaryData>() : nullptr;
    const String allianceId = summary && summary->Contents ? summary->Contents->AllianceId : String();
    m_sharedModelService->GetAllianceModelProxy(EntityId(allianceId), m_localPlayerAllianceModel);
    const auto alliance = m_localPlayerAllianceModel->TryCastReferencedModel<AllianceModel>();
    if (!alliance) return;
    // The summary that is still on its way decides again when it comes: a governor who opens the tab before it has
    // arrived would otherwise be told that they cannot assign governors.
    alliance->FetchAllianceSummaryIfNeeded(false, [self = Ref(this)] { self->DecideWhetherGovernorsCanBeAssigned(); });
    // Decides at once too, for a summary that is already there; the callback may then repeat the
    // same result.
    DecideWhetherGovernorsCanBeAssigned();
}

void SectorGovernanceDataProvider::DecideWhetherGovernorsCanBeAssigned() {
    // The callback of the fetch holds a strong reference and can come after disposal, so this test
    // is needed to turn a late call into nothing.
    if (IsDisposed() || !m_canAssignGovernorsModel || !m_localPlayerAllianceModel) return;
    const auto alliance = m_localPlayerAllianceModel->TryCastReferencedModel<AllianceModel>();
    const auto allianceSummary = alliance ? alliance->Summary() : nullptr;
    bool isGovernor = false;
    if (allianceSummary && !m_watchedPlayerId.IsEmpty()) {
        // The right needs one governorship whose incumbent is the local player and whose governed
        // entity is the current sector. A fellow member who governs the sector does not give it,
        // and neither does the player's governorship of some other place.
        for (const auto& governorship : allianceSummary->Governorships) {
            isGovernor =
                isGovernor || (governorship && governorship->IncumbentPlayerEntityId.EntityId() == m_watchedPlayerId &&
                               governorship->GovernedEntityId.EntityId().Id() == m_strCurrentSectorId);
        }
    }
    m_canAssignGovernorsModel->SetValue(isGovernor);
}

// Lists the space nodes of the current sector that allow occupation, without the capital. The list
// is cleared first, so a repeated call does not double the entries.
void SectorGovernanceDataProvider::PopulateGovernorshipModels() {
    m_governorshipsListModel->Clear();
    const auto nodes = Services().GetProvider<ISpaceNodeDataService>();
    for (const auto& entity : Services().EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
        const auto summary = entity->Current<SpaceNodeSummaryData>();
        if (summary->Sector.EntityId().Id() != m_strCurrentSectorId) continue;
        const auto data = nodes->GetSpaceNodeData(entity->Current<SpaceNodeDefinitionData>());
        if (!data || !data->OccupationAllowed()) continue;
        if (entity->TemplateName() == m_strSectorCapitalTemplateName) continue;
        const auto id = entity->UniqueId();
        m_governorshipsListModel->Add(m_sharedModelService->GetEntityModelProxy<EntityModel>(id.Id(), id));
    }
}

// GovernanceRootDataProvider

void GovernanceRootDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    const auto actions = services.GetProvider<IUIActionRegistry>();
    // Each name added here has its counterpart in OnDispose; a new listener needs both.
    actions->AddActionListener("ViewFriendlySectors",
                               Bind(this, &GovernanceRootDataProvider::OnViewFriendlySectorsPressed));
    actions->AddActionListener("ViewOpposingSectors",
                               Bind(this, &GovernanceRootDataProvider::OnViewOpposingSectorsPressed));
}

void GovernanceRootDataProvider::OnDispose() {
    if (const auto services = m_services.Lock()) {
        const auto actions = services->GetProvider<IUIActionRegistry>();
        actions->RemoveActionListener("ViewFriendlySectors",
                                      Bind(this, &GovernanceRootDataProvider::OnViewFriendlySectorsPressed));
        actions->RemoveActionListener("ViewOpposingSectors",
                                      Bind(this, &GovernanceRootDataProvider::OnViewOpposingSectorsPressed));
    }
    BraskUIDataProviderBase::OnDispose();
}

void GovernanceRootDataProvider::OnViewFriendlySectorsPressed(std::string_view, const Values&) {
    ShowFactionSectors(true);
}

void GovernanceRootDataProvider::OnViewOpposingSectorsPressed(std::string_view, const Values&) {
    ShowFactionSectors(false);
}

// The properties have to be written before the navigation request, because the list provider takes
// them in under the same names for its Initialize. For a Dominion player the opposing button
// selects the other faction, and the list then hides the sectors of Dominion.
void GovernanceRootDataProvider::ShowFactionSectors(bool bPlayerFactionSelected) {
    const auto faction = Services().GetProvider<ILocalPlayerService>()->PlayerFaction();
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto& properties = navigation->PropertyBlock();
    // Overwrites the sector left from an earlier opening, so that the list does not preselect it.
    properties->SetProperty("GovernanceListSelectedSector", EntityId::Empty.ToString());
    properties->SetProperty("GovernanceListFilterResults", true);
    properties->SetProperty("GovernanceListSelectedFaction",
                            bPlayerFactionSelected ? faction : Faction::GetOpposingFaction(faction));
    navigation->HandleNavigationRequest("global_menu_advance");
}

// GovernanceLandingPageUIDataProvider

int GovernanceLandingPageUIDataProvider::MaxCoalitionSize(int maxVassals, int maxTiers) {
    // Settings past what a count holds give the most it holds rather than an undefined number.
    int total = 0;
    // Adds maxVassals to the power of the tier, from tier 0 up to maxTiers - 1: with 3 vassals and
    // 3 tiers that is 1 + 3 + 9 = 13. With 0 vassals the same tiers give 1 + 0 + 0 = 1, and 0
    // tiers give 0. The loop ends early once the total has reached the largest int.
    for (int tier = 0; tier < maxTiers && total < std::numeric_limits<int>::max(); ++tier) {
        // The sum is formed in 64 bits and then narrowed by ToInt, so two large ints cannot
        // overflow when added.
        total = ToInt(int64_t{total} + ToInt(std::pow(static_cast<double>(maxVassals), static_cast<double>(tier))));
    }
    return total;
}

void GovernanceLandingPageUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_sharedModelService = services.GetProvider<ISharedModelService>();
    // The proxies start empty; UpdateCapitalSectors, called once they are added, points them at
    // the sectors.
    m_dominionCapitalSector = m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("DominionCapitalSector");
    m_commonwealthCapitalSector =
        m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("CommonwealthCapitalSector");
    m_playerFactionCapitalSector =
        m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("PlayerFactionCapitalSector");
    m_playerOpposingFactionCapitalSector =
        m_sharedModelService->GetEmptyEntityModelProxy<SectorModel>("PlayerOpposingFactionCapitalSector");
    for (const auto& title : {m_playerFactionLeaderTitle, m_playerOpposingFactionLeaderTitle,
                              m_playerFactionSectorGovernorTitle, m_playerOpposingFactionSectorGovernorTitle,
                              m_playerFactionPlanetGovernorTitle, m_playerOpposingFactionPlanetGovernorTitle}) {
        AddModel(title);
    }
    for (const auto& proxy : {m_dominionCapitalSector, m_commonwealthCapitalSector, m_playerFactionCapitalSector,
                              m_playerOpposingFactionCapitalSector}) {
        AddModel(proxy);
    }
    // Throws if a capital sector entity is missing or doubled, and then the titles and size limits
    // below are not set.
    UpdateCapitalSectors();

    const auto player = services.GetProvider<ILocalPlayerService>();
    const auto own = player->PlayerFactionConfig();
    const auto opposing = player->OpposingFactionConfig();
    const auto titleOf = [](const Ref<IFactionConfig>& config, PlayerTitleType type) {
        return config ? config->GetPlayerTitleDisplayName(type) : String();
    };
    m_playerFactionLeaderTitle->SetValue(titleOf(own, PlayerTitleType::FactionLeader));
    m_playerOpposingFactionLeaderTitle->SetValue(titleOf(opposing, PlayerTitleType::FactionLeader));
    m_playerFactionSectorGovernorTitle->SetValue(titleOf(own, PlayerTitleType::SectorGovernor));
    m_playerOpposingFactionSectorGovernorTitle->SetValue(titleOf(opposing, PlayerTitleType::SectorGovernor));
    m_playerFactionPlanetGovernorTitle->SetValue(titleOf(own, PlayerTitleType::PlanetGovernor));
    m_playerOpposingFactionPlanetGovernorTitle->SetValue(titleOf(opposing, PlayerTitleType::PlanetGovernor));

    const auto settings = services.GetProvider<ISharedConstantsService>()->AllianceSettings();
    m_maxAllianceMembers = Add<IntModel>("MaxAllianceSize", settings ? settings->MaxMembersPerAlliance : 0);
    m_maxCoalitionSize = Add<IntModel>(
        "MaxCoalitionSize",
        settings ? MaxCoalitionSize(settings->MaxVassalAlliancesPerAlliance, settings->MaxTiersPerCoalition) : 0);
}

// Both capitals are looked up and checked before a proxy is changed, so a failed check leaves the
// proxies as they were. Exactly one entity per template is required, since front() is taken as the
// capital without further choice.
void GovernanceLandingPageUIDataProvider::UpdateCapitalSectors() {
    const auto factions = Services().GetProvider<IFactionConfigProviderService>();
    const auto entities = Services().EntityManager();
    const auto dominion = entities->GetEntitiesWithTemplate(factions->Dominion()->CapitalSector());
    if (dominion.size() != 1) {
        throw Error(
            fmt::format("Wrong number of capital sector entities, was expecting 1 and got {}", dominion.size()));
    }
    const auto commonwealth = entities->GetEntitiesWithTemplate(factions->Commonwealth()->CapitalSector());
    if (commonwealth.size() != 1) {
        throw Error(fmt::format("Wrong number of commonwealth capital sector entities, was expecting 1 and got {}",
                                commonwealth.size()));
    }
    m_sharedModelService->GetEntityModelProxy<SectorModel>(dominion.front()->UniqueId(), m_dominionCapitalSector);
    m_sharedModelService->GetEntityModelProxy<SectorModel>(commonwealth.front()->UniqueId(),
                                                           m_commonwealthCapitalSector);
    if (const auto model = m_dominionCapitalSector->TryCastReferencedModel<SectorModel>()) {
        model->SetEntity(dominion.front());
    }
    if (const auto model = m_commonwealthCapitalSector->TryCastReferencedModel<SectorModel>()) {
        model->SetEntity(commonwealth.front());
    }
    // A player faction other than "Dominion", an empty one included, is treated as Commonwealth
    // here.
    const bool isDominion = Services().GetProvider<ILocalPlayerService>()->PlayerFaction() == "Dominion";
    const auto& own = isDominion ? dominion.front() : commonwealth.front();
    const auto& other = isDominion ? commonwealth.front() : dominion.front();
    // For a Dominion player the Dominion capital is reached through two proxies, the one named for
    // the faction and the one for the player's own side.
    m_sharedModelService->GetEntityModelProxy<SectorModel>(own->UniqueId(), m_playerFactionCapitalSector);
    m_sharedModelService->GetEntityModelProxy<SectorModel>(other->UniqueId(), m_playerOpposingFactionCapitalSector);
}

}  // namespace Brask
