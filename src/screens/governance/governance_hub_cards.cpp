/*
 * Builds the cards that the governance and event hubs show, each a named set of models filled from
 * game entities in its constructor. A constructor first stores the services, then registers its
 * button actions and adds its child models; code that runs later reaches the services through
 * Services(), which needs that stored pointer. Most values are a snapshot taken at construction.
 * Only the governorship counts and the conflict schedule have a method that reads them again.
 * Button actions end in a navigation request, preceded by shared navigation properties where the
 * target screen needs a selection, or in a confirmed jump to a sector.
 */
#include "screens/governance/governance_hub_cards.h"

#include "components/definitions/faction.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/alliances.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "components/messages/times.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/error.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "screens/events/prize_track_models.h"
#include "screens/governance/governance_cards_data.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/buff_utility.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

// A missing date becomes 0, the value that the cards also report when they have no time at all.
int64_t MilliTimeOf(const Ref<NullableDateLongData>& date) {
    return date ? date->MilliTime : 0;
}

/// The one entity of a faction's capital sector; the galaxy must hold exactly one.
Ref<RuntimeEntity> CapitalSectorOf(IServiceContext& services, const IFactionConfig& config, const char* message) {
    const auto found = services.EntityManager()->GetEntitiesWithTemplate(config.CapitalSector());
    // Both zero and several matches throw, with the count appended, so two capitals give a text
    // ending in "got 2". The check also protects front(), which must not be called on an empty
    // result.
    if (found.size() != 1) throw Error(fmt::format("{}{}", message, found.size()));
    return found.front();
}

constexpr const char* WRONG_DOMINION_CAPITALS = "Wrong number of capital sector entities, was expecting 1 and got ";
constexpr const char* WRONG_COMMONWEALTH_CAPITALS =
    "Wrong number of commonwealth capital sector entities, was expecting 1 and got ";

}  // namespace

// GovernanceHubCardModel

GovernanceHubCardModel::GovernanceHubCardModel(String templateType) : NamedModelCollection("") {
    Add<StringModel>("TemplateType", std::move(templateType));
}

// The three properties live in the navigation service's shared block, so they are written before
// the request that opens the list. A value set afterwards could come too late for the screen, and
// one left out would keep what an earlier caller wrote.
void GovernanceHubCardModel::OpenGovernanceSectors(const String& selectedSector, const String& faction) const {
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto& properties = navigation->PropertyBlock();
    properties->SetProperty("GovernanceListSelectedSector", selectedSector);
    properties->SetProperty("GovernanceListFilterResults", true);
    properties->SetProperty("GovernanceListSelectedFaction", faction);
    navigation->HandleNavigationRequest("open_governance_sectors");
}

// ListOfLeadersCardFactionModel

ListOfLeadersCardFactionModel::ListOfLeadersCardFactionModel(IServiceContext&, String name,
                                                             const Ref<FactionModel>& faction,
                                                             const Ref<ProxyModel>& capitalSector)
    : NamedModelCollection(std::move(name)) {
    AddModel(ProxyModel::Create("Faction", faction));
    // Added under the name the proxy already carries, "CapitalSector" for both factions. The names
    // don't clash because each faction model is a collection of its own.
    AddModel(capitalSector);
    m_numAssignedGovernorshipsModel = Add<IntModel>("NumAssignedGovernorships", 0);
}

// ListOfLeadersCardModel

ListOfLeadersCardModel::ListOfLeadersCardModel(IServiceContext& services) : GovernanceHubCardModel("CardLeaders") {
    // Must come before UpdateModels() at the end of this constructor, which dereferences the
    // services through Services().
    m_services = &services;
    // The handlers hold the card weakly, so a registered action doesn't itself keep the card
    // alive.
    HandleAction("ViewFriendlySectors", [self = WeakRef(this)] { self->ViewSectors(true); });
    HandleAction("ViewOpposingSectors", [self = WeakRef(this)] { self->ViewSectors(false); });
    const auto factions = services.GetProvider<IFactionConfigProviderService>();
    const auto dominion = factions->Dominion();
    const auto commonwealth = factions->Commonwealth();
    const auto dominionCapital = CapitalSectorOf(services, *dominion, WRONG_DOMINION_CAPITALS);
    const auto commonwealthCapital = CapitalSectorOf(services, *commonwealth, WRONG_COMMONWEALTH_CAPITALS);
    const auto shared = services.GetProvider<ISharedModelService>();
    m_dominionModel = AddModel(Make<ListOfLeadersCardFactionModel>(
        services, "Dominion", dominion->Model(),
        shared->GetEntityModelProxy<SectorModel>("CapitalSector", dominionCapital->UniqueId())));
    m_commonwealthModel = AddModel(Make<ListOfLeadersCardFactionModel>(
        services, "Commonwealth", commonwealth->Model(),
        shared->GetEntityModelProxy<SectorModel>("CapitalSector", commonwealthCapital->UniqueId())));
    const bool isDominion = services.GetProvider<ILocalPlayerService>()->PlayerIsDominionFaction();
    // These proxies point at the two faction models added above instead of copying them, so a
    // recount shows under both names. For a Dominion player "PlayerFaction" leads to the
    // "Dominion" model and "OpposingFaction" to "Commonwealth". The side is chosen once, when the
    // card is built.
    AddModel(ProxyModel::Create("PlayerFaction", isDominion ? m_dominionModel : m_commonwealthModel));
    AddModel(ProxyModel::Create("OpposingFaction", isDominion ? m_commonwealthModel : m_dominionModel));
    UpdateModels();
}

// Starts from zero and walks every sector that has summary data, so repeated calls can't add up
// the same governorship twice. Two Dominion sectors with 3 and 2 assigned governorships and one
// Insurgency sector with 4 give 5 and 4. Each call costs a full walk, however small the change.
void ListOfLeadersCardModel::UpdateModels() {
    int dominion = 0, commonwealth = 0;
    for (const auto& sector : Services().EntityManager()->GetEntitiesWithData<SectorSummaryData>()) {
        const auto summary = sector->Current<SectorSummaryData>();
        const auto faction = sector->Current<FactionData>();
        // An unset count is taken as 0, so the marker for "unset" never enters the sum.
        const int assigned = IsSet(summary->AssignedGovernorshipCount) ? summary->AssignedGovernorshipCount : 0;
        // A sector without faction data counts for neither side.
        if (!faction) continue;
        if (faction->Faction == "Dominion") dominion += assigned;
        // The sector data calls this faction "Insurgency", while its model on the card is named
        // "Commonwealth"; the comparison has to use the name in the data.
        if (faction->Faction == "Insurgency") commonwealth += assigned;
    }
    m_dominionModel->UpdateGovernorshipCount(dominion);
    m_commonwealthModel->UpdateGovernorshipCount(commonwealth);
}

// Passes the empty entity id as the selection, since this card opens the list for a whole faction
// and not for one sector. The player's faction is read when the button is pressed.
void ListOfLeadersCardModel::ViewSectors(bool friendly) {
    const auto faction = Services().GetProvider<ILocalPlayerService>()->PlayerFaction();
    OpenGovernanceSectors(EntityId::Empty.ToString(), friendly ? faction : Faction::GetOpposingFaction(faction));
}

// MyGovernanceCardModel

std::vector<String> MyGovernanceCardModel::BuffSetsOf(IServiceContext& services,
                                                      const std::vector<Ref<GovernorshipData>>& governorships) {
    // One pass over the titles, in whatever order they come. Each accepted title replaces the list
    // instead of adding to it, and the two flags stop a weaker title from overwriting a stronger
    // one. Planet, sector, faction assigns three times and ends with the faction's sets; faction,
    // sector, planet assigns only once, with the same result. Between two titles of the same rank
    // the later one wins.
    std::vector<String> sets;
    bool factionMet = false, sectorMet = false;
    for (const auto& governorship : governorships) {
        if (!governorship) continue;
        switch (governorship->GovernorshipType) {
            case GovernorshipTypeEnum::Sector:
                sectorMet = true;
                if (!factionMet) {
                    sets = BuffUtility::GetAllGovernanceBuffSetsForSectorLeader(services,
                                                                                governorship->GovernedTemplateName);
                }
                break;
            case GovernorshipTypeEnum::Faction:
                factionMet = true;
                if (const auto config = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig()) {
                    sets = BuffUtility::GetAllGovernanceBuffSetsForFactionLeader(services, *config);
                }
                break;
            case GovernorshipTypeEnum::SpaceNode:
                if (!factionMet && !sectorMet) {
                    const auto templates = services.EntityManager()->EntityTemplateProvider();
                    const auto node = templates ? templates->GetTemplate(governorship->GovernedTemplateName) : nullptr;
                    const auto definition = node ? node->Current<SpaceNodeDefinitionData>() : nullptr;
                    // A planet whose template or definition can't be found yields an empty list,
                    // which also replaces the sets of a planet met earlier.
                    sets = definition ? definition->LeadershipBuffSets : std::vector<String>{};
                }
                break;
            default: break;
        }
    }
    return sets;
}

MyGovernanceCardModel::MyGovernanceCardModel(IServiceContext& services,
                                             const std::vector<Ref<GovernorshipData>>& governorships)
    : GovernanceHubCardModel("CardMyGov") {
    m_services = &services;
    HandleAction("MyLeaders", Bind(this, &MyGovernanceCardModel::ViewMyLeaders));
    const auto player = services.GetProvider<ILocalPlayerService>();
    AddModel(services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", player->LocalPlayerId()));
    // The two flags are independent: a player who governs a sector and a planet gets both, and a
    // faction leader title alone sets neither. Without a sector title, m_governedSectorId keeps
    // its default value.
    bool isSectorGovernor = false, isPlanetGovernor = false;
    for (const auto& governorship : governorships) {
        if (!governorship) continue;
        if (governorship->GovernorshipType == GovernorshipTypeEnum::Sector) {
            isSectorGovernor = true;
            m_governedSectorId = governorship->GovernedEntityId.EntityId();
        }
        if (governorship->GovernorshipType == GovernorshipTypeEnum::SpaceNode) isPlanetGovernor = true;
    }
    Add<BoolModel>("IsSectorGovernor", isSectorGovernor);
    Add<BoolModel>("IsPlanetGovernor", isPlanetGovernor);
    const auto templates = services.EntityManager()->EntityTemplateProvider();
    const auto buffs = AddModel(Make<BuffSetModel>(
        "BuffSet", BuffUtility::GetPersonalBuffsBuffList(BuffSetsOf(services, governorships), *templates), services));
    const int rows = buffs->GetNumBuffs();
    // Stays 0 up to three rows and then counts those beyond the third: 3 rows give 0, 4 give 1 and
    // 6 give 3.
    Add<IntModel>("RemainingBuffs", rows >= 4 ? rows - 3 : 0);
}

// Preselects the sector remembered when the card was built, but reads the player's faction at the
// time of the press.
void MyGovernanceCardModel::ViewMyLeaders() {
    OpenGovernanceSectors(m_governedSectorId.ToString(),
                          Services().GetProvider<ILocalPlayerService>()->PlayerFaction());
}

// PendingOffersCardModel

int64_t PendingOffersCardModel::EarliestExpiry(const std::vector<Ref<GovernorshipPendingOfferData>>& offers) {
    // Here 0 means "nothing found yet", so the first offer is taken as it is and later ones only
    // when they expire sooner. Expiries of 500, 300 and 900 give 500, then 300, and stay at 300.
    // Null entries are skipped.
    int64_t earliest = 0;
    for (const auto& offer : offers) {
        if (offer && (earliest == 0 || offer->ExpiresAt < earliest)) earliest = offer->ExpiresAt;
    }
    return earliest;
}

PendingOffersCardModel::PendingOffersCardModel(IServiceContext& services)
    : GovernanceHubCardModel("CardPendingOffers") {
    m_services = &services;
    HandleAction("ViewOffers", Bind(this, &PendingOffersCardModel::ViewOffers));
    const auto summary = GovernanceCards::LocalAllianceSummary(services);
    // Without an alliance summary the list is empty, and the card shows 0 offers and an expiry of
    // 0. Both values are read once here; the class has no method that refreshes them.
    const auto offers = summary ? summary->GovernorshipOffers : std::vector<Ref<GovernorshipPendingOfferData>>{};
    Add<IntModel>("NumOffers", CountOf(offers));
    Add<LongModel>("Expiry", EarliestExpiry(offers));
}

void PendingOffersCardModel::ViewOffers() {
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_pending_offers");
}

// AssignLeadersCardModel

int AssignLeadersCardModel::OpenPositions(const Ref<SectorGovernanceSummaryData>& summary) {
    if (!summary) return 0;
    // An offer fills a position only when it names a receiving player. Of four planets, one with a
    // governor, one with no offer, one whose offer has no receiver and one offered to a player,
    // the second and third count, which gives 2. A missing summary gives 0.
    int open = 0;
    for (const auto& planet : summary->SpaceNodeGovernanceSummaries) {
        if (!planet || !planet->GovernorEntityId.EntityId().IsEmpty()) continue;
        if (!planet->PendingOffer || planet->PendingOffer->ReceivingPlayerId.EntityId().IsEmpty()) ++open;
    }
    return open;
}

AssignLeadersCardModel::AssignLeadersCardModel(IServiceContext& services)
    : GovernanceHubCardModel("CardAssignLeaders") {
    m_services = &services;
    HandleAction("AssignLeaders", Bind(this, &AssignLeadersCardModel::AssignLeaders));
    const auto summary = GovernanceCards::LocalAllianceSummary(services);
    Ref<RuntimeEntity> sector;
    // Takes the first sector title whose entity can be found, and goes on to the next title when
    // the lookup fails.
    for (const auto& governorship : summary ? summary->Governorships : std::vector<Ref<GovernorshipData>>{}) {
        if (!governorship || governorship->GovernorshipType != GovernorshipTypeEnum::Sector) continue;
        sector = services.EntityManager()->GetEntity(governorship->GovernedEntityId.EntityId());
        if (sector) break;
    }
    // The card must be created only for a sector governor. The same error is thrown when the
    // player has the title but no governed sector entity was found, and it keeps the null sector
    // from being dereferenced below.
    if (!sector) throw Error("Attempting to show assign leaders card but player is not a sector governor");
    Add<IntModel>("NumOpenPositions", OpenPositions(sector->Current<SectorGovernanceSummaryData>()));
    const auto sectorSummary = sector->Current<SectorSummaryData>();
    // The expiry is the end of the sector's eviction period, or 0 when there is no summary or no
    // such time set.
    Add<LongModel>("Expiry", sectorSummary && IsSet(sectorSummary->EvictEndsAt) ? sectorSummary->EvictEndsAt : 0);
}

void AssignLeadersCardModel::AssignLeaders() {
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("open_assign_leaders");
}

// FactionLeadershipEventCardModel

FactionLeadershipEventCardModel::FactionLeadershipEventCardModel(IServiceContext& services)
    : GovernanceHubCardModel("CardFLE") {
    m_services = &services;
    const auto prizeTrack = AddModel(Make<FLEPrizeTrackModel>(services, "PrizeTrack"));
    prizeTrack->FetchAndUpdateLocalPlayerProgress();
    const auto leadership = services.EntityManager()->GetEntitiesWithData<FactionLeadershipData>();
    // Reads the first entity that carries faction leadership data. With none, or with an unset end
    // time, the card's time stays 0. The value is stored once and serves as both start and end
    // time for sorting.
    const auto data = leadership.empty() ? nullptr : leadership.front()->Current<FactionLeadershipData>();
    m_endTime = data && IsSet(data->NextEventEndTime) ? data->NextEventEndTime : 0;
    Add<LongModel>("EndTime", m_endTime);
    const auto config = services.GetProvider<ILocalPlayerService>()->PlayerFactionConfig();
    const auto capital = CapitalSectorOf(services, *config, WRONG_DOMINION_CAPITALS);
    AddModel(services.GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>("CapitalSector",
                                                                                           capital->UniqueId()));
}

// SectorLeadershipEventCardModel

SectorLeadershipEventCardModel::SectorLeadershipEventCardModel(IServiceContext& services,
                                                               const Ref<RuntimeEntity>& sector)
    : GovernanceHubCardModel("CardSLE"), m_sectorId(sector->UniqueId()) {
    // The card keeps the sector's id and not the entity, so its action still works from the id
    // after construction.
    m_services = &services;
    HandleAction("OpenSectorEventsMenu", Bind(this, &SectorLeadershipEventCardModel::OpenSectorEventsMenu));
    const auto shared = services.GetProvider<ISharedModelService>();
    AddModel(shared->GetEntityModelProxy<SectorModel>("Sector", m_sectorId));
    const auto prizeTrack = Make<SectorLeadershipPrizeTrackModel>(services, "SectorConflictPrizetrack", m_sectorId);
    prizeTrack->Initialize();
    prizeTrack->FetchAndUpdateLocalPlayerProgress();
    AddModel(prizeTrack);
    const auto summary = sector->Current<SectorSummaryData>();
    // Each link from the summary to the end date may be missing, and any gap leads to an end time
    // of 0. As the time is read only here, a changed schedule doesn't reach an existing card.
    const auto schedule = summary && summary->SLESummary ? summary->SLESummary->Schedule : nullptr;
    m_endTime =
        schedule && schedule->ScheduledInterval ? MilliTimeOf(schedule->ScheduledInterval->UniverseTimeEndDate) : 0;
    Add<LongModel>("EndTime", m_endTime);
    const auto alliance = GovernanceCards::LocalAllianceSummary(services);
    // True only when the alliance has a home and that home is this sector. The flag is fixed at
    // construction, so a card that outlives a move of the home would keep the old answer.
    Add<BoolModel>("IsAllianceHomeSector",
                   alliance && alliance->AllianceHome && alliance->AllianceHome->Sector.EntityId() == m_sectorId);
}

void SectorLeadershipEventCardModel::OpenSectorEventsMenu() {
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("SLEMenuCurrentSector", m_sectorId);
    navigation->HandleNavigationRequest("open_sle");
}

// ConflictEventCardModel

ConflictEventCardModel::ConflictEventCardModel(IServiceContext& services, const Ref<RuntimeEntity>& sector)
    : GovernanceHubCardModel("CardConflict") {
    m_services = &services;
    HandleAction("ViewDetails", Bind(this, &ConflictEventCardModel::ViewDetails));
    HandleAction("Goto", Bind(this, &ConflictEventCardModel::GoTo));
    const auto prizeTrack = Make<SectorConflictPrizeTrackModel>(services, "PrizeTrack", 4, sector->UniqueId().Id());
    prizeTrack->Initialize();
    prizeTrack->FetchAndUpdateLocalPlayerProgress();
    AddModel(prizeTrack);
    m_sector = AddModel(
        services.GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>("Sector", sector->UniqueId()));
    // The proxy starts without a target and is added in either case, so "Conflict" exists on the
    // card even if the sector's model isn't there yet. Its target is looked up only here;
    // OnModified() doesn't change it.
    m_conflict = ProxyModel::Create("Conflict");
    if (const auto& model = m_sector->ReferencedModel()) {
        m_conflict->ChangeReferencedModel(model->TryGetModel<ModelBase>("Conflict"));
    }
    AddModel(m_conflict);
    // Loads the first schedule by the same path as later updates, so both follow the same rules.
    OnModified(sector);
}

// Replaces the schedule only when the sector brings a new one with an interval. After a schedule
// from 1000 to 2000, an update without a conflict summary, or a null sector, leaves those times in
// place, so the card keeps its sort times.
void ConflictEventCardModel::OnModified(const Ref<RuntimeEntity>& sector) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    const auto conflict = summary ? summary->ConflictSummary : nullptr;
    const auto schedule = conflict ? conflict->ConflictSchedule : nullptr;
    if (schedule && schedule->ScheduledInterval) m_Schedule = schedule->ScheduledInterval;
}

// Read from the stored interval on each call, so sorting after OnModified() uses the new times,
// unlike the other event cards, whose time is fixed.
int64_t ConflictEventCardModel::GetStartTime() const {
    return m_Schedule ? MilliTimeOf(m_Schedule->UniverseTimeStartDate) : 0;
}

int64_t ConflictEventCardModel::GetEndTime() const {
    return m_Schedule ? MilliTimeOf(m_Schedule->UniverseTimeEndDate) : 0;
}

// Taken from the sector model behind the proxy, as the card stores no id. While the proxy has no
// such model the result is an empty string, which both actions below pass on.
String ConflictEventCardModel::SectorId() const {
    const auto model = m_sector->TryCastReferencedModel<SectorModel>();
    return model ? model->EntityRef().EntityId().Id() : String();
}

void ConflictEventCardModel::ViewDetails() {
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("SectorEventsSector", SectorId());
    navigation->HandleNavigationRequest("open_sector_events_menu");
}

void ConflictEventCardModel::GoTo() {
    const auto model = m_sector->TryCastReferencedModel<SectorModel>();
    const auto sector = model ? model->Entity() : nullptr;
    // The display name is a text key that is translated first and then inserted into the title and
    // body of the confirmation. If the model, its entity or the display fields are missing, an
    // empty key is translated instead, and the confirmation is still requested.
    const auto fields = DisplaySource(sector ? sector->Current<UIDisplayData>() : nullptr).DisplayFields;
    const auto localization = Services().GetProvider<ILocalizationService>();
    const auto name = localization->Translate(fields ? fields->DisplayName : String());
    GoToUtils::GoToSectorWithConfirmation(Services(), SectorId(),
                                          localization->Translate("txt_governance_goto_sector_confirm_title", {name}),
                                          localization->Translate("txt_governance_goto_sector_confirm_body", {name}));
}

}  // namespace Brask
