/*
 * Supplies the event lists with cards: one per sector in conflict, one for the faction leadership
 * event, and one for the sector leadership event of the player's home sector. Entity processors
 * report sectors and alliances, and the handlers add, update or remove cards in answer. Sector
 * cards are held twice, in a map by sector for lookup and in a list for order, counts and
 * countdowns, so both must change together. Initialize fills this state and Cleanup takes it down.
 * End times are in milliseconds, and 0 stands for no date throughout.
 */
#include "screens/events/event_list_fetchers.h"

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/shared.h"
#include "components/messages/alliances.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "components/messages/times.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/time_util.h"
#include "processors/fleets/fleet_utility.h"
#include "screens/events/leaderboard_models.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/world/sector_model.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {
namespace {

// Null for a missing sector, a sector without a summary and a summary without a conflict alike, so
// callers need one check.
Ref<ConflictSummaryData> ConflictOf(const Ref<RuntimeEntity>& sector) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    return summary ? summary->ConflictSummary : nullptr;
}

// Without a clock the time is 0, and schedules are then checked against 0.
int64_t Now(IServiceContext& services) {
    const auto clock = services.TryGetServiceProvider<ITimeProvider>();
    return clock ? clock->NowMillis() : 0;
}

/// The conflict of the card's sector while its schedule is valid now; null otherwise.
Ref<ConflictSummaryData> ValidConflictOf(const SectorConflictEventCardModel& card) {
    const auto conflict = ConflictOf(card.SectorEntity());
    if (!conflict ||
        !SectorConflictModel::IsValidConflictSchedule(conflict->ConflictSchedule, card.GetCurrentUniverseTime())) {
        return nullptr;
    }
    return conflict;
}

// A missing or unset date becomes 0, which the countdowns read as nothing found.
int64_t MillisOf(const Ref<NullableDateLongData>& date) {
    return date && IsSet(date->MilliTime) ? date->MilliTime : 0;
}

Ref<ScheduledIntervalData> IntervalOf(const Ref<ConflictSummaryData>& conflict) {
    return conflict && conflict->ConflictSchedule ? conflict->ConflictSchedule->ScheduledInterval : nullptr;
}

String FactionDisplayName(ILocalizationService& localization, const Ref<IFactionConfig>& config) {
    const auto fields = config ? DisplaySource(config->DisplayData()).DisplayFields : nullptr;
    return fields ? localization.Translate(fields->DisplayName) : String();
}

// Compares instead of subtracting because a 64-bit difference may not fit an int: 4294967296 minus
// 0 narrowed to 32 bits would be 0 and make the keys look equal.
int CompareKeys(int64_t left, int64_t right) {
    return left < right ? -1 : left > right ? 1 : 0;
}

}  // namespace

// SectorConflictEventCardModel

SectorConflictEventCardModel::SectorConflictEventCardModel(String name, IServiceContext& services,
                                                           const Ref<RuntimeEntity>& sector)
    : NamedModelCollection(std::move(name)), m_services(&services), m_sectorEntity(sector) {
    HandleAction("ViewDetails", Bind(this, &SectorConflictEventCardModel::ViewDetails));
    Add<StringModel>("TemplateType", "SectorConflict");
    m_sectorProxy = AddModel(
        services.GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>("Sector", sector->UniqueId()));
    // Worked out once, when the card is made; no later method of the card rewrites it. Sorting by
    // proximity asks for the distance afresh.
    Add<StringModel>("TravelTime", TimeUtil::TimeString(ToInt(GetDistanceInSeconds()), 2));
    m_prizeTrack = AddModel(Make<SectorConflictPrizeTrackModel>(services, "PrizeTrack", 4, sector->UniqueId().Id()));
    m_prizeTrack->Initialize();
    m_prizeTrack->FetchAndUpdateLocalPlayerProgress();
}

// Null while the proxy does not refer to a SectorModel; the fetcher's methods check for this
// before they count or sort a card.
Ref<SectorModel> SectorConflictEventCardModel::Sector() const {
    return m_sectorProxy->ReferencedModel().As<SectorModel>();
}

Ref<RuntimeEntity> SectorConflictEventCardModel::GetHomeSector() const {
    const auto services = m_services.Lock();
    const auto base = services ? services->GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity() : nullptr;
    const auto summary = base ? base->Current<SpaceNodeSummaryData>() : nullptr;
    // A summary can be found only when the services were, so they need no second check here.
    return summary ? services->EntityManager()->GetEntity(summary->Sector.EntityId()) : nullptr;
}

int64_t SectorConflictEventCardModel::GetDistanceInSeconds() const {
    const auto services = m_services.Lock();
    const auto home = GetHomeSector();
    // An unknown home gives 0 just as the home sector itself does, so 0 does not prove that the
    // card is for the home sector.
    if (!services || !home || home == m_sectorEntity) return 0;
    const auto settings = services->GetProvider<ISharedConstantsService>()->FleetTravelSettings();
    return FleetUtility::GetSectorTravelTimeInSeconds(*services, home, m_sectorEntity,
                                                      settings ? settings->DefaultTravelSpeed : 0.0f);
}

int64_t SectorConflictEventCardModel::GetCurrentUniverseTime() const {
    const auto services = m_services.Lock();
    return services ? Now(*services) : 0;
}

void SectorConflictEventCardModel::ViewDetails() {
    const auto navigation = m_services.Lock()->GetProvider<INavigationService>();
    // The sector id is stored before the request, so that it is in place by the time the menu
    // opens.
    navigation->PropertyBlock()->SetProperty("SectorEventsSector", m_sectorEntity->UniqueId().Id());
    navigation->HandleNavigationRequest("open_sector_events_menu");
}

// ConflictEventSummariesFetcher

void ConflictEventSummariesFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    // Collects the entities that carry a sector summary, whether or not they have a conflict;
    // OnSectorAdded decides about the card.
    m_conflictSummaryProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorSummaryData>();
        });
    // Subscribed before the processor is initialized and added, so that sectors already in the
    // store are reported too. The handlers hold the fetcher weakly: they do not keep it alive, and
    // do nothing once it is gone.
    m_subscriptions.Add(m_conflictSummaryProcessor->EntityAddedEvent,
                        [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
                            if (const auto fetcher = self.Lock()) fetcher->OnSectorAdded(sector);
                        });
    m_subscriptions.Add(m_conflictSummaryProcessor->EntityRemovedEvent,
                        [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
                            if (const auto fetcher = self.Lock()) fetcher->OnSectorRemoved(sector);
                        });
    m_conflictSummaryProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_conflictSummaryProcessor);
}

void ConflictEventSummariesFetcher::Cleanup() {
    // The members are emptied before the cards are disposed, so code reached from a Dispose finds
    // empty collections. A card sits in both the map and the list, so Dispose has to bear being
    // called twice.
    for (const auto& [id, card] : std::exchange(m_conflictEventsBySector, {})) card->Dispose();
    for (const auto& card : std::exchange(m_conflictContainerModels, {})) card->Dispose();
    if (const auto services = Services(); services && m_conflictSummaryProcessor) {
        services->EntityManager()->RemoveProcessor(m_conflictSummaryProcessor);
        services->EntityManager()->UnwatchAllEntities(WeakRef<IEntityListener>(this));
    }
    // Runs even when the services are gone, since the subscriptions belong to the fetcher and not
    // to the store.
    m_subscriptions.Clear();
    m_conflictSummaryProcessor = nullptr;
}

// Goes by the schedule and not by the Active flag, so a conflict that is announced but not yet
// running can have a card as well.
bool ConflictEventSummariesFetcher::IsInConflict(const Ref<RuntimeEntity>& sector) const {
    const auto conflict = ConflictOf(sector);
    const auto services = Services();
    return conflict && services &&
           SectorConflictModel::IsValidConflictSchedule(conflict->ConflictSchedule, Now(*services));
}

void ConflictEventSummariesFetcher::OnSectorAdded(const Ref<RuntimeEntity>& sector) {
    // Sectors without a conflict are watched as well; otherwise a conflict that turns up later
    // would never reach WatchedEntityModified and get its card.
    Services()->EntityManager()->WatchEntity(sector->UniqueId(), WeakRef<IEntityListener>(this));
    if (!m_conflictEventsBySector.Contains(sector->UniqueId().Id()) && IsInConflict(sector)) AddCard(sector);
}

void ConflictEventSummariesFetcher::OnSectorRemoved(const Ref<RuntimeEntity>& sector) {
    // Its card, if it has one, stays until the fetcher is cleaned up.
    if (const auto services = Services()) {
        services->EntityManager()->UnwatchEntity(sector->UniqueId(), WeakRef<IEntityListener>(this));
    }
}

// Brings the card in line with the sector: it adds one when a conflict has appeared and removes it
// when the conflict is no longer valid. A card whose conflict goes on needs no update, because its
// data is read from the entity when asked for. The passing of time alone triggers nothing here,
// which is why the countdown checks each schedule again.
void ConflictEventSummariesFetcher::WatchedEntityModified(const Ref<RuntimeEntity>& sector) {
    const String id = sector->UniqueId().Id();
    const bool inConflict = IsInConflict(sector);
    if (!m_conflictEventsBySector.Contains(id)) {
        if (inConflict) AddCard(sector);
    } else if (!inConflict) {
        RemoveCard(id);
    }
}

// Callers must have checked that the sector has no card yet. The event fires last, when the map
// and the list already hold the card.
void ConflictEventSummariesFetcher::AddCard(const Ref<RuntimeEntity>& sector) {
    const auto card = Make<SectorConflictEventCardModel>("", *Services(), sector);
    m_conflictEventsBySector.Add(sector->UniqueId().Id(), card);
    m_conflictContainerModels.push_back(card);
    FireEventAddedEvent(card);
}

void ConflictEventSummariesFetcher::RemoveCard(const String& sectorId) {
    const auto found = m_conflictEventsBySector.Find(sectorId);
    if (!found) return;
    // This copy keeps the card alive: the found entry belongs to the map and must not be used once
    // it is removed below.
    const Ref<SectorConflictEventCardModel> card = *found;
    m_conflictEventsBySector.Remove(sectorId);
    std::erase(m_conflictContainerModels, Ref<ModelBase>(card));
    // Listeners hear of the removal before the card is disposed, so they can still read it to find
    // their own row.
    FireEventRemovedEvent(card);
    card->Dispose();
}

// Counts by the Active flag, so cards of conflicts still to come are left out: two running and
// three announced give 2.
int ConflictEventSummariesFetcher::ActiveEventsCount() const {
    int active = 0;
    for (const auto& model : m_conflictContainerModels) {
        const auto card = model.As<SectorConflictEventCardModel>();
        const auto conflict = card && card->Sector() ? ConflictOf(card->SectorEntity()) : nullptr;
        if (conflict && conflict->Active) ++active;
    }
    return active;
}

int ConflictEventSummariesFetcher::GetEventCategory(const Ref<ModelBase>& eventModel) const {
    const auto card = eventModel.As<SectorConflictEventCardModel>();
    const auto sector = card ? card->Sector() : nullptr;
    // The home category is also the fallback for a card whose sector or faction cannot be
    // resolved.
    if (!sector) return static_cast<int>(Categories::HomeSector);
    const auto isHome = sector->TryGetModel<BoolModel>("IsHome");
    // Tested before the faction, so the home sector is not listed a second time under the friendly
    // ones.
    if (isHome && isHome->AsBool()) return static_cast<int>(Categories::HomeSector);
    const auto factionProxy = sector->GetModel("Faction").As<ProxyModel>();
    const auto faction = factionProxy ? factionProxy->ReferencedModel().As<FactionModel>() : nullptr;
    if (!faction) return static_cast<int>(Categories::HomeSector);
    // Neutral sectors must be split off before the comparison with the player's faction, which
    // would otherwise count them as enemy sectors.
    if (faction->ID() == Faction::None) return static_cast<int>(Categories::NeutralSectors);
    const auto services = Services();
    const String own = services ? services->GetProvider<ILocalPlayerService>()->PlayerFaction() : String();
    return static_cast<int>(faction->ID() == own ? Categories::FriendlySectors : Categories::EnemySectors);
}

// The friendly and enemy titles take a faction name as argument; it is empty when the faction has
// no configuration or display fields.
String ConflictEventSummariesFetcher::GetCategoryTitle(int category) const {
    const auto services = Services();
    if (!services) return {};
    const auto localization = services->GetProvider<ILocalizationService>();
    const auto player = services->GetProvider<ILocalPlayerService>();
    switch (static_cast<Categories>(category)) {
        case Categories::HomeSector: return localization->Translate(HOME_SECTOR_CATEGORY);
        case Categories::FriendlySectors:
            return localization->Translate(FRIENDLY_SECTOR_CATEGORY,
                                           {FactionDisplayName(*localization, player->PlayerFactionConfig())});
        case Categories::EnemySectors:
            return localization->Translate(ENEMY_SECTOR_CATEGORY,
                                           {FactionDisplayName(*localization, player->OpposingFactionConfig())});
        case Categories::NeutralSectors: return localization->Translate(NEUTRAL_SECTOR_CATEGORY);
    }
    // Reached when the number matches none of the categories, as the cast does not check it.
    return {};
}

// Gathers the earliest end of the running conflicts and the earliest start of the waiting ones in
// one pass; a running one takes precedence. With ends at 8000 and 5000 and a start at 3000 the
// result is 5000 with the end title, although the start is nearer.
std::pair<int64_t, String> ConflictEventSummariesFetcher::GetCountdown() const {
    int64_t end = 0, start = 0;
    bool anyValid = false;
    for (const auto& model : m_conflictContainerModels) {
        const auto card = model.As<SectorConflictEventCardModel>();
        const auto conflict = card && card->Sector() ? ValidConflictOf(*card) : nullptr;
        if (!conflict) continue;
        const auto interval = IntervalOf(conflict);
        if (conflict->Active) {
            const int64_t candidate = MillisOf(interval ? interval->UniverseTimeEndDate : nullptr);
            if (end == 0 || candidate < end) end = candidate;
        } else {
            // An inactive conflict whose start has passed was ended early by the server: nothing is to come of it,
            // even while the end it was given (the server's now) is still ahead of this clock.
            const int64_t candidate = MillisOf(interval ? interval->UniverseTimeStartDate : nullptr);
            if (candidate <= card->GetCurrentUniverseTime()) continue;
            // 0 means that no start was found yet, so the first candidate is taken whatever its
            // value. It cannot be 0 itself unless the clock reads below 0, as past starts were
            // skipped above.
            if (start == 0 || candidate < start) start = candidate;
        }
        // Not reached for conflicts skipped above, so a list of nothing but conflicts ended early
        // gives no countdown and no title.
        anyValid = true;
    }
    if (!anyValid) return {0, {}};
    if (end != 0) return {end, Translate(CONFLICT_END_COUNTDOWN_TITLE)};
    return {start, Translate(CONFLICT_START_COUNTDOWN_TITLE)};
}

String ConflictEventSummariesFetcher::GetFilteringModeLabel(int index) const {
    if (index == static_cast<int>(ConflictEvent_SortModes::EndTime)) return Translate(SORT_FILTER_ENDTIME);
    if (index == static_cast<int>(ConflictEvent_SortModes::Proximity)) return Translate(SORT_FILTER_PROXIMITY);
    return {};
}

// The modes reorder the list in place and drop no card; an unknown mode leaves the order as it is.
// Cards added later go to the end until the mode is applied again.
void ConflictEventSummariesFetcher::OnFilteringModeChanged(int mode) {
    if (mode == static_cast<int>(ConflictEvent_SortModes::EndTime)) Sort(&EndingSoonerConflictEventComparer);
    if (mode == static_cast<int>(ConflictEvent_SortModes::Proximity)) Sort(&ClosestConflictEventComparer);
}

// Neither mode hides cards, so both show the full count; a number that is not a mode shows none.
int ConflictEventSummariesFetcher::GetVisibleEventsCount(int mode) const {
    return mode == static_cast<int>(ConflictEvent_SortModes::EndTime) ||
                   mode == static_cast<int>(ConflictEvent_SortModes::Proximity)
               ? TotalEventsCount()
               : 0;
}

void ConflictEventSummariesFetcher::Sort(int (*comparer)(const Ref<ModelBase>&, const Ref<ModelBase>&)) {
    // A merge sort, which any comparer may drive.
    StableSort(m_conflictContainerModels, comparer);
}

int ConflictEventSummariesFetcher::EndingSoonerConflictEventComparer(const Ref<ModelBase>& left,
                                                                     const Ref<ModelBase>& right) {
    const auto x = left.As<SectorConflictEventCardModel>(), y = right.As<SectorConflictEventCardModel>();
    // Models of another class count as equal to everything, so the comparer reads no card data
    // from them.
    if (!x || !y) return 0;
    const auto key = [](const SectorConflictEventCardModel& card) {
        const auto conflict = card.Sector() ? ValidConflictOf(card) : nullptr;
        const auto interval = IntervalOf(conflict);
        // A card without a valid schedule or end date gets key 0 and goes ahead of the dated ones:
        // 0 against 9000 gives -1.
        return MillisOf(interval ? interval->UniverseTimeEndDate : nullptr);
    };
    return CompareKeys(key(*x), key(*y));
}

int ConflictEventSummariesFetcher::ClosestConflictEventComparer(const Ref<ModelBase>& left,
                                                                const Ref<ModelBase>& right) {
    const auto x = left.As<SectorConflictEventCardModel>(), y = right.As<SectorConflictEventCardModel>();
    if (!x || !y) return 0;
    // Distances are in seconds, and the home sector with 0 comes first: 0 against 600 gives -1.
    // They are worked out again for each comparison, so the order follows the player's present
    // base.
    return CompareKeys(x->GetDistanceInSeconds(), y->GetDistanceInSeconds());
}

// SectorLeadershipEventSummaryModel

SectorLeadershipEventSummaryModel::SectorLeadershipEventSummaryModel(const Ref<RuntimeEntity>& sector)
    : NamedModelCollection("SectorLeadershipEvent"), SectorId(sector->UniqueId()) {
    // Starts at 0 and gets its value from Update at the end of the constructor, so a new card and
    // a changed one take the same path.
    m_endTime = Add<LongModel>("EndTime", 0);
    // The row that shows the card in a list of events: the sector's name and when its event ends.
    Add<StringModel>("TemplateType", "SectorLeadershipEvent");
    // Taken from the sector once; Update rewrites the end time and leaves the name as it was.
    AddModel(Make<UIDisplayDataModel>("DisplayData", sector->Current<UIDisplayData>()));
    Update(sector);
}

void SectorLeadershipEventSummaryModel::Update(const Ref<RuntimeEntity>& sector) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    const auto event = summary ? summary->SLESummary : nullptr;
    const auto schedule = event ? event->Schedule : nullptr;
    const auto interval = schedule ? schedule->ScheduledInterval : nullptr;
    // Any missing link from the sector down to the date ends in 0, so an event that loses its
    // schedule does not keep an old end time.
    m_endTime->SetValue(MillisOf(interval ? interval->UniverseTimeEndDate : nullptr));
}

// LeadershipEventSummariesFetcher

void LeadershipEventSummariesFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    const auto entities = services.EntityManager();
    const auto self = WeakRef(this);
    m_allianceProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<AllianceSubscriptionData>();
        });
    m_allianceProcessor->Initialize();
    entities->AddProcessor(m_allianceProcessor);
    // Subscribed only now: alliances in the store already are not reported.
    for (auto* event : {&m_allianceProcessor->EntityModifiedEvent, &m_allianceProcessor->EntityAddedEvent}) {
        m_subscriptions.Add(*event, [self](EntityCollectionProcessor&, const Ref<RuntimeEntity>& alliance) {
            if (const auto fetcher = self.Lock()) fetcher->OnAllianceModified(alliance);
        });
    }

    // Unlike the alliances, sectors are subscribed to before their processor starts, so those
    // already in the store are reported and can get a card during this call.
    m_sectorProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorSummaryData>();
        });
    m_subscriptions.Add(m_sectorProcessor->EntityAddedEvent,
                        [self](EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
                            if (const auto fetcher = self.Lock()) fetcher->OnSectorAdded(sector);
                        });
    m_subscriptions.Add(m_sectorProcessor->EntityModifiedEvent,
                        [self](EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
                            if (const auto fetcher = self.Lock()) fetcher->OnSectorModified(sector);
                        });
    m_subscriptions.Add(m_sectorProcessor->EntityRemovedEvent,
                        [self](EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
                            if (const auto fetcher = self.Lock()) fetcher->OnSectorRemoved(sector);
                        });
    m_sectorProcessor->Initialize();
    entities->AddProcessor(m_sectorProcessor);

    // The faction event has a single card that lives from here until Cleanup, whatever the sectors
    // report.
    m_factionLeadershipEventModel = Make<NamedModelCollection>("FactionLeadershipEvent");
    const auto prizeTrack = m_factionLeadershipEventModel->AddModel(Make<FLEPrizeTrackModel>(services, "PrizeTrack"));
    prizeTrack->FetchAndUpdateLocalPlayerProgress();
    m_factionLeadershipEventModel->AddModel(Make<FLELeaderboardModel>(services, "Leaderboard"))->Initialize();
    m_factionLeadershipEventModel->Add<StringModel>("TemplateType", "LeadershipEvent");
    const auto galaxy = GalaxyEntity();
    const auto leadership = galaxy ? galaxy->Current<FactionLeadershipData>() : nullptr;
    // Read once, at creation, and 0 when there is no galaxy entity or no end time is set.
    m_factionLeadershipEventModel->Add<LongModel>(
        "EndTime", leadership && IsSet(leadership->NextEventEndTime) ? leadership->NextEventEndTime : 0);
    // Cards of sectors already in the store may stand before this one, so the list has no fixed
    // front; GetCountdown sorts it first.
    m_eventContainerModels.push_back(m_factionLeadershipEventModel);
}

void LeadershipEventSummariesFetcher::Cleanup() {
    // Sector cards are in the map and the list, and the faction card is in the list and its own
    // member, so here too Dispose has to bear a second call.
    for (const auto& [id, model] : std::exchange(m_sleEventsBySector, {})) model->Dispose();
    for (const auto& model : std::exchange(m_eventContainerModels, {})) model->Dispose();
    // Dropped before the processors are removed, so that nothing they report on the way out
    // reaches the handlers.
    m_subscriptions.Clear();
    if (const auto services = Services()) {
        if (m_sectorProcessor) services->EntityManager()->RemoveProcessor(m_sectorProcessor);
        if (m_allianceProcessor) services->EntityManager()->RemoveProcessor(m_allianceProcessor);
    }
    m_sectorProcessor = m_allianceProcessor = nullptr;
    if (m_factionLeadershipEventModel) m_factionLeadershipEventModel->Dispose();
    m_factionLeadershipEventModel = nullptr;
}

// Takes the first entity that carries leadership data and expects no more than one; null when
// there is none yet.
Ref<RuntimeEntity> LeadershipEventSummariesFetcher::GalaxyEntity() const {
    const auto services = Services();
    if (!services) return nullptr;
    const auto galaxies = services->EntityManager()->GetEntitiesWithData<FactionLeadershipData>();
    return galaxies.empty() ? nullptr : galaxies.front();
}

// A sector gets a card when it has a leadership event, belongs to the player's faction and is the
// home that counts for the player. For an alliance member that is the alliance's home, otherwise
// the sector of the player's own base.
bool LeadershipEventSummariesFetcher::ShouldAddSLECard(const Ref<RuntimeEntity>& sector) const {
    const auto services = Services();
    if (!services || !sector) return false;
    const auto player = services->GetProvider<ILocalPlayerService>();
    const auto summary = sector->Current<SectorSummaryData>();
    if (!player->LocalPlayerEntity() || !summary || !summary->SLESummary) return false;
    const auto faction = sector->Current<FactionData>();
    if (!faction || faction->Faction != player->PlayerFaction()) return false;
    const EntityId allianceId = player->PlayerAllianceId();
    EntityId home;
    if (allianceId.IsEmpty()) {
        const auto base = player->BaseSpaceNodeEntity();
        const auto node = base ? base->Current<SpaceNodeSummaryData>() : nullptr;
        if (node) home = node->Sector.EntityId();
    } else {
        const auto alliance = services->EntityManager()->GetEntity(allianceId);
        const auto subscription = alliance ? alliance->Current<AllianceSubscriptionData>() : nullptr;
        const auto allianceSummary = subscription ? subscription->Summary : nullptr;
        // If the alliance or its home is unknown, home stays empty; there is no falling back to
        // the player's base.
        if (allianceSummary && allianceSummary->AllianceHome) home = allianceSummary->AllianceHome->Sector.EntityId();
    }
    // The empty check keeps an unknown home from matching any sector.
    return !home.IsEmpty() && home == sector->UniqueId();
}

void LeadershipEventSummariesFetcher::OnSectorAdded(const Ref<RuntimeEntity>& sector) {
    if (!m_sleEventsBySector.Contains(sector->UniqueId()) && ShouldAddSLECard(sector)) AddSLECard(sector);
}

// Four cases from two questions, whether there is a card and whether there should be one: update,
// remove, add, or do nothing. The removal also covers a sector that changed faction or is no
// longer the home.
void LeadershipEventSummariesFetcher::OnSectorModified(const Ref<RuntimeEntity>& sector) {
    const auto found = m_sleEventsBySector.Find(sector->UniqueId());
    const bool should = ShouldAddSLECard(sector);
    if (found && should) {
        (*found)->Update(sector);
    } else if (found) {
        RemoveSLECard(sector->UniqueId());
    } else if (should) {
        AddSLECard(sector);
    }
}

void LeadershipEventSummariesFetcher::OnSectorRemoved(const Ref<RuntimeEntity>& sector) {
    // Does nothing for a sector without a card, so no check is needed here.
    RemoveSLECard(sector->UniqueId());
}

// Follows the alliance's home when it moves, which changes the alliance entity and need not touch
// either sector. If the home goes from sector A to sector B and B has an event, A's card is
// removed and B's is added.
void LeadershipEventSummariesFetcher::OnAllianceModified(const Ref<RuntimeEntity>& alliance) {
    const auto services = Services();
    if (!services) return;
    const EntityId allianceId = services->GetProvider<ILocalPlayerService>()->PlayerAllianceId();
    // Other alliances are reported as well; only the player's own matters.
    if (allianceId.IsEmpty() || alliance->UniqueId() != allianceId) return;
    const auto subscription = alliance->Current<AllianceSubscriptionData>();
    const auto summary = subscription ? subscription->Summary : nullptr;
    if (!summary || !summary->AllianceHome) return;
    const auto home = services->EntityManager()->GetEntity(summary->AllianceHome->Sector.EntityId());
    if (!home) return;
    const auto sectorSummary = home->Current<SectorSummaryData>();
    if (sectorSummary && sectorSummary->SLESummary) {
        // Alliance changes that leave the home where it was end here, so the card is not rebuilt.
        if (home->UniqueId() == m_allianceSLESectorId) return;
        if (!m_allianceSLESectorId.IsEmpty()) RemoveSLECard(m_allianceSLESectorId);
        m_allianceSLESectorId = home->UniqueId();
        // The sector handlers may have made this card already, and a second one would put the
        // sector in the list twice.
        if (!m_sleEventsBySector.Contains(m_allianceSLESectorId)) AddSLECard(home);
    } else if (!m_allianceSLESectorId.IsEmpty()) {
        // The new home has no event, so the card of the remembered sector goes and the memory is
        // cleared for the next move.
        RemoveSLECard(m_allianceSLESectorId);
        m_allianceSLESectorId = EntityId::Empty;
    }
}

// Callers must have checked that the sector has no card, since this adds to both the map and the
// list without looking.
void LeadershipEventSummariesFetcher::AddSLECard(const Ref<RuntimeEntity>& sector) {
    const auto model = Make<SectorLeadershipEventSummaryModel>(sector);
    m_sleEventsBySector.Add(sector->UniqueId(), model);
    m_eventContainerModels.push_back(model);
}

void LeadershipEventSummariesFetcher::RemoveSLECard(const EntityId& sectorId) {
    const auto found = m_sleEventsBySector.Find(sectorId);
    if (!found) return;
    // Holds the card past its removal from the map, so that it can still be disposed at the end.
    const Ref<SectorLeadershipEventSummaryModel> model = *found;
    m_sleEventsBySector.Remove(sectorId);
    int index = MISSING_SLE_INDEX;
    for (int i = 0; i < CountOf(m_eventContainerModels); ++i) {
        const auto entry = m_eventContainerModels[i].As<SectorLeadershipEventSummaryModel>();
        // The faction card shares this list but is of another class, so the cast gives null and it
        // is passed over.
        if (entry && entry->SectorId == sectorId) {
            index = i;
            break;
        }
    }
    if (index != MISSING_SLE_INDEX) m_eventContainerModels.erase(m_eventContainerModels.begin() + index);
    // Last, when neither the map nor the list leads to the card any more.
    model->Dispose();
}

std::pair<int64_t, String> LeadershipEventSummariesFetcher::GetCountdown() const {
    int64_t end = 0;
    if (!m_eventContainerModels.empty()) {
        const EndingSoonerEventComparer comparer;
        // Sorts the stored list itself although the method is const, so asking for the countdown
        // also changes the order of the cards.
        StableSort(m_eventContainerModels, comparer);
        end = EndingSoonerEventComparer::GetEventEndTime(*m_eventContainerModels.front());
    }
    // An empty list or a front card without an end time gives 0; the galaxy entity is then asked
    // directly, as its data may have arrived after the faction card read it.
    if (end == 0) {
        const auto galaxy = GalaxyEntity();
        const auto leadership = galaxy ? galaxy->Current<FactionLeadershipData>() : nullptr;
        end = leadership && IsSet(leadership->NextEventEndTime) ? leadership->NextEventEndTime : 0;
    }
    return {end, Translate(ConflictEventSummariesFetcher::CONFLICT_END_COUNTDOWN_TITLE)};
}

}  // namespace Brask
