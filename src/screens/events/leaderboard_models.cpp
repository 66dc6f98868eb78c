/*
 * Loads boards of alliances one server page at a time and turns the answers into the values and
 * rows that the event screens show. A page's alliance and coalition data goes to the alliance
 * requests service before ShowAllianceRows fills the list, and the paging helper keeps the start
 * and size from which the next request is worked out. FLELeaderboardModel needs Initialize before
 * anything else and then loads when the watched galaxy's event end time changes.
 * SectorLeaderboardModel sends its first request from its constructor, and the two providers at
 * the end put such boards on their screens.
 */
#include "screens/events/leaderboard_models.h"

#include <cmath>

#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "contracts/services/i_local_player_service.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "screens/events/leaderboard_entry_model.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/world/sector_model.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "server_api/requests/i_sector_requests_service.h"

namespace Brask {

// Halves go to the even neighbour, so 2.5 shows as 2 and 3.5 as 4. The check for a missing figure
// comes before the rounding, which therefore works only on real numbers.
int64_t Leaderboards::RoundedContribution(double value) {
    return IsSet(value) ? ToLong(RoundHalfEven(value)) : 0;
}

// One function fills both kinds of row: those the list already has are refilled in place, and
// those it lacks are made first and then filled in the same way.
template <class Entry>
void Leaderboards::ShowAllianceRows(IServiceContext& services, ListModelCollection& rows, int32_t start,
                                    const std::vector<Ref<Entry>>& entries, const String& sleSectorId) {
    auto fill = [&](const Ref<LeaderboardEntryModel>& row, int i) {
        // An empty sector id leaves the row's own id untouched instead of clearing it.
        if (!sleSectorId.IsNullOrEmpty()) row->SetSLESector(sleSectorId);
        // The page start counts from 0 and ranks from 1: with a start of 20, the entry at index 2
        // gets rank 23. The start comes from the server, so the sums wrap rather than run into
        // undefined signed overflow. A null entry sets no data but keeps its position, so the
        // ranks after it stay right.
        if (const auto& entry = entries[i]) row->SetData(ToInt(WrappingAdd(WrappingAdd(start, i), 1)), *entry);
        return row;
    };
    rows.SetRange<LeaderboardEntryModel>(CountOf(entries), fill,
                                         [&](int i) { return fill(Make<LeaderboardEntryModel>("", services), i); });
}

// The template's body is in this source file, so other files can link only against the
// instantiations named here. Another entry type needs its own line, and a SetData overload in
// LeaderboardEntryModel.
template void Leaderboards::ShowAllianceRows(IServiceContext&, ListModelCollection&, int32_t,
                                             const std::vector<Ref<LeaderBoardEntryData>>&, const String&);
template void Leaderboards::ShowAllianceRows(IServiceContext&, ListModelCollection&, int32_t,
                                             const std::vector<Ref<SectorLeaderboardEntryData>>&, const String&);

// FLELeaderboardModel

FLELeaderboardModel::FLELeaderboardModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services) {}

// Creates the models and the paging helper that the other methods use without checking, so it has
// to run before any fetch or page change.
void FLELeaderboardModel::Initialize() {
    m_entriesModel = Add<ListModelCollection>("LeaderboardEntries", true);
    m_scoreModel = Add<LongModel>("Score", 0);
    m_isLoadingModel = Add<BoolModel>("IsLoading", false);
    m_leaderboardSizeModel = Add<LongModel>("LeaderboardSize", 0);
    m_pagination.emplace(*this);

    auto& services = *m_services.Lock();
    // The filter lets through only entities that carry a faction leadership record, which is how
    // the galaxy is found without knowing its id.
    m_galaxyProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<FactionLeadershipData>();
        });
    // Subscribed before the processor is initialized and registered, so that an entity reported
    // during either step still reaches the handler. The handler holds the model weakly: the model
    // owns the processor, and a strong reference would keep both alive in a cycle.
    m_subscriptions.Add(m_galaxyProcessor->EntityAddedEvent,
                        [self = WeakRef(this)](EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& galaxy) {
                            if (const auto model = self.Lock()) model->OnGalaxyObtained(processor, galaxy);
                        });
    m_galaxyProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_galaxyProcessor);
}

// Both callbacks hold a strong reference, so the model lives at least until the request is
// answered. onFetched runs after the models are updated, but also for a null page or a model
// disposed in the meantime, so a caller must be ready for both.
void FLELeaderboardModel::FetchData(int32_t pageStartIndex, FetchedCallback onFetched, ErrorCallback onError) {
    m_isLoadingModel->SetValue(true);
    m_services.Lock()->GetProvider<IFactionLeadershipRequestsService>()->GetLeaderboard(
        pageStartIndex,
        [self = Ref(this), onFetched](const Ref<LeaderBoardAllianceViewData>& page) {
            if (page) self->OnLeaderboardDataFetched(*page);
            if (onFetched) onFetched(page);
        },
        [self = Ref(this), onError](const Ref<Engine::HttpRequest>& request) {
            self->m_isLoadingModel->SetValue(false);
            if (onError) onError(request);
        });
}

// The start is worked out from the last page that was answered, not the last one asked for, so a
// second press before the answer asks for the same page again. The rows go at once, so the old
// page is not on show while the new one loads.
void FLELeaderboardModel::NextPage() {
    EngineLog::Info("NextPage()");
    m_entriesModel->Clear();
    FetchData(m_pagination->GetNextPageStartIndex());
}

void FLELeaderboardModel::PrevPage() {
    EngineLog::Info("PrevPage()");
    m_entriesModel->Clear();
    FetchData(m_pagination->GetPrevPageStartIndex());
}

void FLELeaderboardModel::OnLeaderboardDataFetched(const LeaderBoardAllianceViewData& page) {
    // The request's callback can keep the model alive past its disposal, so a late answer has to
    // be dropped here.
    if (IsDisposed()) return;
    auto& services = *m_services.Lock();
    // Handed over before the rows are filled, because the rows show shared alliance models rather
    // than details of their own.
    services.GetProvider<IAllianceRequestsService>()->OnReceivedAllianceViewData(page.AllianceSummaries,
                                                                                 page.CoalitionTreeResponses);
    m_pagination->UpdatePaginationModels(page.StartIndex, page.EndIndex, page.LeaderboardSize);
    m_isLoadingModel->SetValue(false);
    m_leaderboardSizeModel->SetValue(page.LeaderboardSize);
    m_scoreModel->SetValue(Leaderboards::RoundedContribution(page.IndividualPlayerContribution));
    Leaderboards::ShowAllianceRows(services, *m_entriesModel, page.StartIndex, page.Entries);
}

// Passes the galaxy on to WatchedEntityModified itself, so the first page is requested without
// waiting for the record to change.
void FLELeaderboardModel::OnGalaxyObtained(EntityCollectionProcessor&, const Ref<RuntimeEntity>& galaxy) {
    // Only the first galaxy counts; the processor stays until the model goes.
    if (!m_galaxyId.IsNull() || !galaxy) return;
    m_galaxyId = galaxy->UniqueId();
    m_lastKnownFLEEndTime = 0;
    m_services.Lock()->EntityManager()->WatchEntity(m_galaxyId, WeakRef<IEntityListener>(this));
    WatchedEntityModified(galaxy);
}

// The end time tells one event from the next. Starting from 0, a record ending at 500 causes a
// fetch, further changes that still say 500 are ignored, and 900 causes another. An entity without
// the record is ignored too.
void FLELeaderboardModel::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    const auto leadership = entity ? entity->Current<FactionLeadershipData>() : nullptr;
    if (!leadership || leadership->NextEventEndTime == m_lastKnownFLEEndTime) return;
    m_lastKnownFLEEndTime = leadership->NextEventEndTime;
    // The size shows 0 until the answer brings the new one. The page start is kept, so a player on
    // a later page stays there; before the first answer it is 0.
    m_leaderboardSizeModel->SetValue(0);
    FetchData(m_pagination->GetPageStartIndex());
}

// Also works when Initialize never ran, leaving no processor, and when the services are already
// gone, leaving nothing to unregister from.
void FLELeaderboardModel::OnDispose() {
    m_subscriptions.Clear();
    if (const auto services = m_services.Lock()) {
        const auto entities = services->EntityManager();
        if (m_galaxyProcessor) entities->RemoveProcessor(m_galaxyProcessor);
        entities->UnwatchAllEntities(WeakRef<IEntityListener>(this));
    }
    NamedModelCollection::OnDispose();
}

// SectorLeaderboardModel

SectorLeaderboardModel::SectorLeaderboardModel(IServiceContext& services, String name, RuntimeEntityRef sector,
                                               SectorLeaderBoardType type)
    : NamedModelCollection(std::move(name)), m_services(&services), m_sectorId(sector.EntityId().Id()), m_type(type) {
    // The paging helper is a member initialized before this body, so its models are already in the
    // collection. The sector's id was also read there, before the reference is moved away below.
    HandleAction("Prev", Bind(this, &SectorLeaderboardModel::PrevPage));
    HandleAction("Next", Bind(this, &SectorLeaderboardModel::NextPage));
    m_scoreModel = Add<LongModel>("Score", 0);
    m_allianceContributionModel = Add<LongModel>("AllianceContribution", 0);
    m_sectorModel = AddModel(Make<SectorModel>(services, "Sector"));
    m_sectorModel->SetValue(std::move(sector));
    m_entriesModel = Add<ListModelCollection>("LeaderboardEntries", true);
    // Comes last because the answer writes to the models added above.
    RefreshLeaderboard(0);
}

// The player's faction is read again for every request. The three requests share one callback,
// which ignores a null page and an answer that arrives after disposal.
void SectorLeaderboardModel::RefreshLeaderboard(int32_t pageStartIndex) {
    auto& services = *m_services.Lock();
    const auto requests = services.GetProvider<ISectorRequestsService>();
    const String faction = services.GetProvider<ILocalPlayerService>()->PlayerFaction();
    auto apply = [self = Ref(this)](const Ref<SectorLeaderboardData>& page) {
        if (page && !self->IsDisposed()) self->UpdateLeaderboardModels(*page);
    };
    // There is no default case: a new board type sends no request until it gets a case here.
    switch (m_type) {
        case SectorLeaderBoardType::ConflictTotal:
            requests->FetchSectorConflictEventTotalLeaderboard(m_sectorId, faction, pageStartIndex, apply);
            break;
        case SectorLeaderBoardType::ConflictPhase:
            requests->FetchSectorConflictEventPhaseLeaderboard(m_sectorId, faction, pageStartIndex, apply);
            break;
        case SectorLeaderBoardType::Leadership:
            requests->FetchSectorLeadershipEventLeaderboard(m_sectorId, faction, pageStartIndex, apply);
            break;
    }
}

void SectorLeaderboardModel::UpdateLeaderboardModels(const SectorLeaderboardData& page) {
    auto& services = *m_services.Lock();
    m_pagination.UpdatePaginationModels(page.StartIndex, page.EndIndex, page.LeaderboardSize);
    // The old rows stay visible until the answer is here, unlike in FLELeaderboardModel, which
    // clears them on the request. Clearing them now means that the rows below are made new, not
    // reused.
    m_entriesModel->Clear();
    services.GetProvider<IAllianceRequestsService>()->OnReceivedAllianceViewData(page.AllianceSummaries,
                                                                                 page.CoalitionTreeResponses);
    m_scoreModel->SetValue(Leaderboards::RoundedContribution(page.IndividualPlayerContribution));
    m_allianceContributionModel->SetValue(Leaderboards::RoundedContribution(page.PlayerAllianceContribution));
    // Only the leadership board marks its rows with the sector; the conflict boards pass an empty
    // id, which ShowAllianceRows skips.
    Leaderboards::ShowAllianceRows(services, *m_entriesModel, page.StartIndex, page.Entries,
                                   m_type == SectorLeaderBoardType::Leadership ? m_sectorId : String());
}

// The providers

namespace {

constexpr const char* SECTOR_EVENTS_SECTOR = "SectorEventsSector";

}  // namespace

// Initialize builds the prize track and both boards from CurrentSector, so the value has to be
// injected before it runs.
void SectorConflictEventLeaderboardDataProvider::Describe(Fields<SectorConflictEventLeaderboardDataProvider>& fields) {
    fields.Inject(SECTOR_EVENTS_SECTOR, &SectorConflictEventLeaderboardDataProvider::CurrentSector,
                  Injection::Required);
}

void SectorConflictEventLeaderboardDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_prizeTrack = Make<SectorConflictPrizeTrackModel>(services, "SectorConflictPrizetrack", 4, CurrentSector);
    m_prizeTrack->Initialize();
    m_prizeTrack->FetchAndUpdateLocalPlayerProgress();
    AddModel(m_prizeTrack);
    const RuntimeEntityRef sector{EntityId(CurrentSector)};
    // Each board requests its own first page as it is made, so opening this screen sends two
    // leaderboard requests besides the prize track's.
    AddModel(Make<SectorLeaderboardModel>(services, "SectorConflictEventPhaseLeaderboard", sector,
                                          SectorLeaderboardModel::SectorLeaderBoardType::ConflictPhase));
    AddModel(Make<SectorLeaderboardModel>(services, "SectorConflictEventTotalLeaderboard", sector,
                                          SectorLeaderboardModel::SectorLeaderBoardType::ConflictTotal));
}

// Gives up only this class's own reference; the one passed to AddModel is left to the base class.
void SectorConflictEventLeaderboardDataProvider::OnDispose() {
    m_prizeTrack = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

void SectorLeadershipEventLeaderboardDataProvider::Describe(
    Fields<SectorLeadershipEventLeaderboardDataProvider>& fields) {
    fields.Inject(SECTOR_EVENTS_SECTOR, &SectorLeadershipEventLeaderboardDataProvider::CurrentSector,
                  Injection::Required);
}

void SectorLeadershipEventLeaderboardDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // The board sends its request while being made, so CurrentSector must already hold its value.
    AddModel(Make<SectorLeaderboardModel>(services, "SectorLeaderboard", RuntimeEntityRef(EntityId(CurrentSector)),
                                          SectorLeaderboardModel::SectorLeaderBoardType::Leadership));
    // The alliance's points mean nothing to a player in no alliance, so the screen shows them only to a member.
    Add<BoolModel>("PlayerIsInAlliance", services.GetProvider<ILocalPlayerService>()->IsInAlliance());
}

}  // namespace Brask
