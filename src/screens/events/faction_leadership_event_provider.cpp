/*
 * Keeps a sortable list of the sectors whose conflict is active and asks for confirmation before a
 * jump to one of them. An entity processor collects sectors that have a summary, and its added,
 * modified and removed events end in UpdateConflictList, which rebuilds the rows when the set of
 * active conflicts differs from the set on show. Each row requests the player's contribution as it
 * is built. The comparer is shared state: a rebuild and a mode change both finish with Sort, so it
 * must be set before the first sector event.
 */
#include "screens/events/faction_leadership_event_provider.h"

#include <cmath>

#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/leaderboards.h"
#include "components/messages/sectors.h"
#include "components/messages/times.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/error.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/world/sector_model.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "services/game/ui/popup_utils.h"

namespace Brask {
namespace {

// Throws on a model of another type, so a wrong row shows up when it is first compared. The
// reference outlives the local handle because the caller's own handle still holds the model.
const ConflictInfoModel& Row(const Ref<ModelBase>& model) {
    const auto row = model.As<ConflictInfoModel>();
    if (!row) throw InvalidCastError("Can only compare ConflictInfoModel models");
    return *row;
}

// Null when the sector, its summary or its conflict is missing, so callers need one test.
Ref<ConflictSummaryData> ConflictOf(const Ref<RuntimeEntity>& sector) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    return summary ? summary->ConflictSummary : nullptr;
}

}  // namespace

// ConflictInfoModel

ConflictInfoModel::ConflictInfoModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity)
    : NamedModelCollection(std::move(name)), m_sectorEntity(sectorEntity) {
    // A missing link between the conflict and its end date leaves the end time at 0. It is read
    // once, here, and EndTime returns this stored value from then on.
    const auto conflict = ConflictOf(sectorEntity);
    const auto schedule = conflict ? conflict->ConflictSchedule : nullptr;
    const auto interval = schedule ? schedule->ScheduledInterval : nullptr;
    m_endTime = interval && interval->UniverseTimeEndDate ? interval->UniverseTimeEndDate->MilliTime : 0;
    m_nextStateChangeTimeModel = Add<LongModel>("NextStateChangeTime", m_endTime);
    const auto player = services.GetProvider<ILocalPlayerService>();
    services.GetProvider<ISectorRequestsService>()->GetPlayerConflictContribution(
        sectorEntity->UniqueId().Id(), player->PlayerFaction(),
        [self = Ref(this)](const Ref<PlayerContributionData>& data) { self->OnContributionReceived(data); });
    m_contributionModel = Add<IntModel>("Contribution", 0);
    m_soloContributionModel = Add<IntModel>("SoloContribution", 0);
    m_sectorModel = AddModel(Make<SectorModel>(services, "Sector"));
    m_sectorModel->SetEntity(sectorEntity);

    // The home sector is found from the player's base through the sector id in its summary. If a
    // step or either position is missing, the distance stays 0, the value the home sector itself
    // gets. Positions 3 apart on one axis and 4 on another give 5.
    const auto base = player->BaseSpaceNodeEntity();
    const auto baseSummary = base ? base->Current<SpaceNodeSummaryData>() : nullptr;
    const auto home = baseSummary ? services.EntityManager()->GetEntity(baseSummary->Sector.EntityId()) : nullptr;
    const auto homePosition = home ? home->Current<PositionData>() : nullptr;
    const auto position = sectorEntity->Current<PositionData>();
    if (homePosition && position) m_distance = glm::distance(homePosition->Position, position->Position);
    m_distanceModel = Add<FloatModel>("Distance", m_distance);
}

// A null reply leaves both figures as they were. Fractions are floored, so 12.9 shows as 12.
void ConflictInfoModel::OnContributionReceived(const Ref<PlayerContributionData>& contribution) {
    if (!contribution) return;
    m_soloContributionModel->SetValue(FloorToInt(contribution->SoloContribution));
    m_contributionModel->SetValue(FloorToInt(contribution->Contribution));
}

// FactionLeadershipEventDataProvider

int FactionLeadershipEventDataProvider::ClosestConflictComparer(const ConflictInfoModel& x,
                                                                const ConflictInfoModel& y) {
    return Compare(x.Distance(), y.Distance());
}

int FactionLeadershipEventDataProvider::EndingSoonerConflictComparer(const ConflictInfoModel& x,
                                                                     const ConflictInfoModel& y) {
    return Compare(x.EndTime(), y.EndTime());
}

// The arguments are swapped to put the larger figure first: with x at 80 and y at 50, 50 is
// compared to 80 and x comes ahead. The solo figure decides between equal totals.
int FactionLeadershipEventDataProvider::HighestContributionConflictComparer(const ConflictInfoModel& x,
                                                                            const ConflictInfoModel& y) {
    const int total = Compare(y.TotalContribution(), x.TotalContribution());
    return total != 0 ? total : Compare(y.SoloContribution(), x.SoloContribution());
}

void FactionLeadershipEventDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction(SectorModel::GOTO_ACTION, Bind(this, &FactionLeadershipEventDataProvider::GoToConflict));
    m_comparer = &ClosestConflictComparer;
    m_conflictsModel = Add<ListModelCollection>("Conflicts", true);
    // The store tells a change of a sector's summary only as a modification, so the processor keeps every sector and
    // the list takes those whose conflict runs; the list is rebuilt when that set changes.
    m_processor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorSummaryData>();
        });
    for (auto* event : {&m_processor->EntityAddedEvent, &m_processor->EntityModifiedEvent}) {
        m_subscriptions.Add(*event,
                            [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
                                if (const auto provider = self.Lock()) provider->UpdateConflictList(entity);
                            });
    }
    // The removed sector goes in as the second argument, so it is filtered out whether or not the
    // processor still lists it.
    m_subscriptions.Add(m_processor->EntityRemovedEvent,
                        [self = WeakRef(this)](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
                            if (const auto provider = self.Lock()) provider->UpdateConflictList(nullptr, entity);
                        });
    m_processor->Initialize();
    services.EntityManager()->AddProcessor(m_processor);

    m_sortingModesModel = Make<SelectionListModel>("SortingModes");
    const auto localization = services.GetProvider<ILocalizationService>();
    ModelList modes;
    // The order must match the values of SortingMode, since the selected index is cast to it: 0
    // closest, 1 end time, 2 contribution.
    for (const char* id :
         {"txt_btn_event_factionleadership_how_proximity_filter", "txt_btn_event_factionleadership_how_endtime_filter",
          "txt_btn_event_factionleadership_how_pointsgenerated_filter"}) {
        modes.push_back(Make<StringModel>("", localization->Translate(id)));
    }
    m_sortingModesModel->SetRange(std::move(modes));
    // Selected before the handler is attached, so it does not set off a sort; index 0 agrees with
    // the comparer set above.
    m_sortingModesModel->SetSelectedIndex(0);
    m_subscriptions.Add(m_sortingModesModel->SelectionChanged,
                        Bind(this, &FactionLeadershipEventDataProvider::OnSortingModeChanged));
    AddModel(m_sortingModesModel);
}

void FactionLeadershipEventDataProvider::OnDispose() {
    if (const auto services = m_services.Lock(); services && m_processor) {
        services->EntityManager()->RemoveProcessor(m_processor);
    }
    BraskUIDataProviderBase::OnDispose();
}

// Works out the whole set anew instead of patching single rows. A modified sector also comes in as
// adding, and its conflict may be active or not.
void FactionLeadershipEventDataProvider::UpdateConflictList(const Ref<RuntimeEntity>& adding,
                                                            const Ref<RuntimeEntity>& removing) {
    if (IsDisposed()) return;
    auto entities = m_processor->GetAllCollectedEntities();
    if (adding && !Contains(entities, adding)) entities.push_back(adding);
    std::erase_if(entities, [&](const Ref<RuntimeEntity>& entity) {
        const auto conflict = ConflictOf(entity);
        return entity == removing || !conflict || !conflict->Active;
    });
    std::vector<EntityId> ids;
    for (const auto& entity : entities) ids.push_back(entity->UniqueId());
    std::vector<EntityId> shown;
    for (const auto& row : m_conflictsModel->GetIndexedModels()) {
        shown.push_back(row.CastTo<ConflictInfoModel>()->SectorEntity()->UniqueId());
    }
    // The rows stand in the chosen sort order, so both id lists are sorted to compare them as
    // sets. With A and B active and rows B, A, they match and nothing is rebuilt; once A is no
    // longer active, B alone differs from A, B and the rows are made again.
    std::ranges::sort(ids, {}, &EntityId::Id);
    std::ranges::sort(shown, {}, &EntityId::Id);
    // Other changes of a listed sector show through its row's own sector model.
    if (ids == shown && m_hasBuilt) return;
    // The flag lets the first call through even when both sets are empty.
    m_hasBuilt = true;
    m_conflictsModel->Clear();
    auto& services = Services();
    for (const auto& entity : entities) m_conflictsModel->Add(Make<ConflictInfoModel>("", services, entity));
    Sort();
}

void FactionLeadershipEventDataProvider::Sort() {
    m_conflictsModel->Sort(
        [comparer = m_comparer](const Ref<ModelBase>& x, const Ref<ModelBase>& y) { return comparer(Row(x), Row(y)); });
}

// Takes the index from the model, not from the arguments. A value outside 0 to 2 throws before
// Sort, which leaves the comparer and the order unchanged.
void FactionLeadershipEventDataProvider::OnSortingModeChanged(const Ref<SelectionListModel>&, int) {
    switch (static_cast<SortingMode>(m_sortingModesModel->SelectedIndex())) {
        case SortingMode::CLOSEST: m_comparer = &ClosestConflictComparer; break;
        case SortingMode::END_TIME: m_comparer = &EndingSoonerConflictComparer; break;
        case SortingMode::CONTRIBUTION: m_comparer = &HighestContributionConflictComparer; break;
        default: throw ArgumentError("Invalid sorting mode");
    }
    Sort();
}

void FactionLeadershipEventDataProvider::GoToConflict(const Ref<ModelBase>& model) {
    const auto sector = model.As<SectorModel>();
    if (!sector) throw InvalidCastError("Goto action requires a sector model");
    OnGoToConflictPressed(sector);
}

// Does nothing when the model has no entity. Without display fields the name is an empty text and
// the jump is still offered.
void FactionLeadershipEventDataProvider::OnGoToConflictPressed(const Ref<SectorModel>& sector) {
    auto& services = Services();
    const auto entity = sector->Entity();
    if (!entity) return;
    const auto localization = services.GetProvider<ILocalizationService>();
    const auto fields = DisplaySource(entity->Current<UIDisplayData>()).DisplayFields;
    const String name = fields ? localization->Translate(fields->DisplayName) : String("");
    GoToUtils::GoToSectorWithConfirmation(services, entity->UniqueId().Id(),
                                          localization->Translate("txt_governance_goto_sector_confirm_title", {name}),
                                          localization->Translate("txt_governance_goto_sector_confirm_body", {name}));
}

}  // namespace Brask
