/*
 * Turns a sector's conflict summary into bindable models that screens read by name.
 * UpdateConflictData is the entry point: it checks the schedule, clears the conflict's values if
 * that fails, and otherwise fills the planet list, the faction proxies, the point rates, the
 * phases and the unlocked beachheads, in that order. The steps share state, so their order
 * matters: the beachhead step reads the planet dictionary, the current phase proxy and the
 * defending flag that earlier steps wrote. The planet list and the sector's maximum point rate are
 * kept between updates and rebuilt when they no longer fit. ResetModelValues drops both, along
 * with the planets' beachhead flags.
 */
#include "screens/shared/events/sector_conflict_model.h"

#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "components/messages/times.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/time/i_time_provider.h"
#include "screens/shared/events/conflict_phase_models.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/world/space_node_model.h"
#include "services/game/entity_util.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {
namespace {

// Maps an unset number to 0, so that counts and indexes can be shown and compared. A set value
// passes through unchanged, negative ones included.
int Counted(int32_t value) {
    return IsSet(value) ? value : 0;
}

// A missing date becomes 0, the same value the time models start with.
int64_t MilliTime(const Ref<NullableDateLongData>& date) {
    return date ? date->MilliTime : 0;
}

// Gives an empty string when there is no player service, so callers need no null check.
String LocalFaction(IServiceContext& services) {
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    return player ? player->PlayerFaction() : String();
}

}  // namespace

SectorConflictModel::SectorConflictModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_timeProvider(services.TryGetServiceProvider<ITimeProvider>()) {
    // Screens without factions (a sector shown before the definitions are in) leave the two proxies empty.
    if (const auto factions = services.TryGetServiceProvider<IFactionConfigProviderService>()) {
        // Both must be set before the AttackingFaction and DefendingFaction proxies are created
        // below, which take them as their first targets.
        if (const auto dominion = factions->Dominion()) m_dominionFactionModel = dominion->Model();
        if (const auto commonwealth = factions->Commonwealth()) m_commonwealthFactionModel = commonwealth->Model();
    }

    // The names given here are the keys under which the models are bound, so renaming one breaks
    // the screens bound to it.
    m_activeModel = Add<BoolModel>("Active", false);
    m_nextStateChangeTimeModel = Add<LongModel>("NextStateChangeTime", 0);
    m_nextPhaseEndTimeModel = Add<LongModel>("NextPhaseEndTime", 0);
    m_existsModel = Add<BoolModel>("Exists", false);
    m_durationModel = Add<LongModel>("Duration", 0);
    m_titleModel = Add<StringModel>("Title", "");
    m_currentPhaseActiveModel = Add<BoolModel>("CurrentPhaseActive", false);
    m_nameModel = Add<StringModel>("Name", "");
    // The texts sit in nested collections, so that their Title and Body entries do not clash with
    // the conflict's own Title or with one another.
    const auto description = Add<NamedModelCollection>("Description");
    m_descriptionTitleModel = description->Add<StringModel>("Title", "");
    m_descriptionBodyModel = description->Add<StringModel>("Body", "");
    const auto instructions = Add<NamedModelCollection>("Instructions");
    m_instructionsTitleModel = instructions->Add<StringModel>("Title", "");
    m_instructionsBodyModel = instructions->Add<StringModel>("Body", "");
    m_winningFactionModel = Add<StringModel>("WinningFaction", "");
    Add<BoolModel>("DominionWinning", false);
    Add<BoolModel>("CommonwealthWinning", false);
    m_totalPhasesModel = Add<IntModel>("TotalPhases", 0);
    m_dominionPhasesWonModel = Add<IntModel>("DominionPhasesWon", 0);
    m_commonwealthPhasesWonModel = Add<IntModel>("CommonwealthPhasesWon", 0);
    m_phaseListModel = Add<ListModelCollection>("PhaseList", true);
    // Starts without a target. UpdateConflictPhaseData points it at an item of PhaseList, so the
    // phase is shared with the list and not copied.
    m_currentPhaseModel = AddModel(ProxyModel::Create("CurrentPhase"));
    m_nextPhaseModel = AddModel(ProxyModel::Create("NextPhase"));
    m_currentPhaseIndexModel = Add<IntModel>("CurrentPhaseIndex", 0);
    m_isDefendingFactionModel = Add<BoolModel>("IsDefendingFaction", false);
    m_beachheadsUnlockedModel = Add<ListModelCollection>("ConflictBeachheadsUnlocked", true);
    Add<BoolModel>("SuddenDeath", false);
    Add<StringModel>("SuddenDeathWinner", "");
    Add<LongModel>("SuddenDeathWinTime", 0);
    Add<LongModel>("SuddenDeathNextCalculationAt", 0);
    // Dominion starts as the attacker and Commonwealth as the defender, the same pairing an update
    // chooses unless Dominion defends.
    m_attackingFactionModel = AddModel(ProxyModel::Create("AttackingFaction", m_dominionFactionModel));
    m_defendingFactionModel = AddModel(ProxyModel::Create("DefendingFaction", m_commonwealthFactionModel));
    m_beachheadsCountModel = Add<IntModel>("ConflictBeachheadsCount", 0);
    m_beachheadsGoalModel = Add<IntModel>("ConflictBeachheadsGoal", 0);
    m_defendingFactionNameModel = Add<StringModel>("DefendingFactionName", "");
    m_thresholdsListModel = AddModel(Make<ConflictThresholdListModel>(services, "ThresholdsList"));
    m_isConflictStartPrepModel = Add<BoolModel>("IsConflictStartPrep", false);
    m_maxConflictPointRateModel = Add<FloatModel>("MaxConflictPointRate", 0.0f);
    m_conflictPointRatePercentageModel = Add<FloatModel>("ConflictPointRatePercentage", 0.0f);
    m_conflictPointRateModel = Add<FloatModel>("ConflictPointRate", 0.0f);
    // Read once, at construction: the two score proxies below keep the side chosen here, and the
    // updates in this class do not retarget them. Whatever is not Dominion is treated as
    // Commonwealth.
    const bool isDominion = LocalFaction(services) == Faction::Dominion;
    // Needs both phases-won models, so it has to come after they are added.
    AddModel(
        ProxyModel::Create("PlayerFactionScore", isDominion ? m_dominionPhasesWonModel : m_commonwealthPhasesWonModel));
    AddModel(ProxyModel::Create("OpposingFactionScore",
                                isDominion ? m_commonwealthPhasesWonModel : m_dominionPhasesWonModel));
}

// Tests that the interval is not empty and has not ended. It may still lie ahead: with start 1000
// and end 5000, a time of 500 passes, 4999 passes and 5000 fails. Equal start and end fail too.
bool SectorConflictModel::AreConflictScheduleUniverseTimesValid(const Ref<NullableDateLongData>& start,
                                                                const Ref<NullableDateLongData>& end,
                                                                int64_t nowMillis) {
    return start && end && start->MilliTime < end->MilliTime && nowMillis < end->MilliTime;
}

// Accepting a schedule also proves that its interval and both dates are present, which
// UpdateConflictData relies on when it dereferences them.
bool SectorConflictModel::IsValidConflictSchedule(const Ref<ConflictDetailScheduleData>& schedule, int64_t nowMillis) {
    return schedule && schedule->ScheduledInterval &&
           AreConflictScheduleUniverseTimesValid(schedule->ScheduledInterval->UniverseTimeStartDate,
                                                 schedule->ScheduledInterval->UniverseTimeEndDate, nowMillis);
}

bool SectorConflictModel::IsValidConflictSchedule(const Ref<ConflictDetailScheduleData>& schedule,
                                                  const ITimeProvider& timeProvider) {
    return IsValidConflictSchedule(schedule, timeProvider.NowMillis());
}

// Adds up the points a minute that the sector yields if one side holds every node open to
// occupation. With nodes worth 10 and 20 that allow it and one worth 5 that does not, the result
// is 30.
float SectorConflictModel::CalculateMaxPointGainPerMinuteFromDataInternal(const IEntityTemplateProvider& templates,
                                                                          const SectorDefinitionData& sector) {
    float sum = 0.0f;
    for (const auto& poi : sector.Pois) {
        // Two lookups are needed: the point of interest names a node template, whose definition
        // names a second template that holds the conflict values. A gap anywhere in this chain
        // leaves the node out of the sum.
        const auto node = poi ? templates.GetTemplate(poi->Template) : nullptr;
        const auto nodeDefinition = node ? node->Current<SpaceNodeDefinitionData>() : nullptr;
        const auto nodeTemplate = nodeDefinition ? templates.GetTemplate(nodeDefinition->SpaceNodeTemplate) : nullptr;
        const auto data = nodeTemplate ? nodeTemplate->Current<SpaceNodeTemplateData>() : nullptr;
        if (data && data->OccupationAllowed) sum += data->ConflictPointsPerMinute;
    }
    return sum;
}

void SectorConflictModel::UpdateConflictData(const Ref<RuntimeEntity>& sector) {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    const auto conflict = summary ? summary->ConflictSummary : nullptr;
    // Without a time provider the clock reads 0, so the end check then passes for any schedule
    // with a positive end time.
    const int64_t now = m_timeProvider ? m_timeProvider->NowMillis() : 0;
    // Past this check the sector, the conflict, its schedule, the interval and both dates are
    // non-null, so the code below uses them unchecked. The sector definition is not covered and is
    // tested where it is needed.
    if (!conflict || !IsValidConflictSchedule(conflict->ConflictSchedule, now)) {
        m_durationModel->SetValue(0);
        m_nextStateChangeTimeModel->SetValue(0);
        m_nextPhaseEndTimeModel->SetValue(0);
        m_activeModel->SetValue(false);
        m_currentPhaseActiveModel->SetValue(false);
        m_existsModel->SetValue(false);
        m_winningFactionModel->SetValue("");
        m_dominionPhasesWonModel->SetValue(0);
        m_commonwealthPhasesWonModel->SetValue(0);
        m_thresholdsListModel->ResetModelValues();
        m_isConflictStartPrepModel->SetValue(false);
        m_currentPhaseIndexModel->SetValue(0);
        // The proxy's phase is reset directly as well as through the list below, so it is cleared
        // even if the list does not hold it.
        if (const auto current = m_currentPhaseModel->ReferencedModel().As<ConflictPhaseModel>()) {
            current->ResetModelValues();
        }
        for (const auto& phase : m_phaseListModel->GetIndexedModels()) {
            if (const auto model = phase.As<ConflictPhaseModel>()) model->ResetModelValues();
        }
        // Also forgets the cached maximum, so the next valid update works it out again.
        ResetRates();
        return;
    }

    // Has to run before UpdateUnlockedBeachheads, which sets its flags on the planets collected
    // here.
    UpdateConflictPlanetList(sector);
    m_activeModel->SetValue(conflict->Active);
    m_beachheadsCountModel->SetValue(Counted(conflict->BeachheadsUnlocked));
    m_beachheadsGoalModel->SetValue(Counted(conflict->BeachheadsNeededToWin));
    // A defender other than Dominion, an unset one included, makes Commonwealth the defender and
    // Dominion the attacker.
    const bool dominionDefends = conflict->DefendingFaction == Faction::Dominion;
    m_attackingFactionModel->ChangeReferencedModel(dominionDefends ? m_commonwealthFactionModel
                                                                   : m_dominionFactionModel);
    m_defendingFactionModel->ChangeReferencedModel(dominionDefends ? m_dominionFactionModel
                                                                   : m_commonwealthFactionModel);
    m_defendingFactionNameModel->SetValue(conflict->DefendingFaction);
    // UpdateUnlockedBeachheads reads this flag back from the model, so it must be set before that
    // call.
    m_isDefendingFactionModel->SetValue(conflict->DefendingFaction == LocalFaction(*m_services.Lock()));
    const auto& interval = conflict->ConflictSchedule->ScheduledInterval;
    // The full length of the conflict in milliseconds, not the time left: a start of 1000 and an
    // end of 5000 give 4000 whatever the clock says.
    m_durationModel->SetValue(
        WrappingSubtract(MilliTime(interval->UniverseTimeEndDate), MilliTime(interval->UniverseTimeStartDate)));
    m_existsModel->SetValue(true);
    m_totalPhasesModel->SetValue(Counted(conflict->ConflictSchedule->MaximumPhases));
    const auto definition = sector->Current<SectorDefinitionData>();
    CalculateAndSetConflictPointModels(sector->UniqueId(), definition, *conflict);
    UpdateConflictPhaseData(*conflict);
    // After the phase data, so that the beachheads see this update's phase: a remote deployment may be allowed
    // from the first update on.
    UpdateUnlockedBeachheads(*conflict);
    // The texts are written last and depend on nothing but the definitions. If a definition is
    // missing, the texts of an earlier update stay.
    if (definition && !definition->Conflict.IsNullOrEmpty()) {
        const auto database = m_services->TryGetServiceProvider<IDefinitionDatabase>();
        const auto conflictDefinition = database ? database->TryGetDefinition(definition->Conflict) : nullptr;
        const auto data = conflictDefinition ? conflictDefinition->Current<ConflictDefinitionData>() : nullptr;
        if (data) UpdateConflictDescription(sector, *data);
    }
}

void SectorConflictModel::ClearPlanetList(bool clearFlags) {
    for (const auto& [planet, proxy] : m_planetDictionary) {
        // The flags live on the planet model behind the proxy, so they have to be cleared before
        // the proxy is disposed.
        if (clearFlags) {
            if (const auto model = proxy->ReferencedModel().As<SpaceNodeModel>()) {
                model->UpdateIsBeachhead(false);
                model->UpdateIsRemoteDeploymentAllowed(false);
            }
        }
        proxy->Dispose();
    }
    m_planetDictionary.Clear();
}

// Only the first proxy is tested for a lost model and stands for the rest. A sector with no
// planets keeps an empty dictionary, so its list is looked up again on each update.
bool SectorConflictModel::ShouldUpdateConflictPlanetList() const {
    // A list that lacked a planet not yet in the store is built again until it has them all.
    return m_planetDictionary.IsEmpty() || !m_planetDictionary.begin()->second->ReferencedModel() ||
           !m_planetListComplete;
}

void SectorConflictModel::UpdateConflictPlanetList(const Ref<RuntimeEntity>& sector) {
    const auto definition = sector->Current<SectorDefinitionData>();
    if (!definition || !ShouldUpdateConflictPlanetList()) return;
    // The flags can stay, because UpdateUnlockedBeachheads writes both of them again for the
    // planets of the new list later in the same update.
    ClearPlanetList(false);
    // Assumed complete until a planet without an entity turns up in the loop.
    m_planetListComplete = true;
    auto& services = *m_services.Lock();
    const auto nodeData = services.TryGetServiceProvider<ISpaceNodeDataService>();
    const auto shared = services.GetProvider<ISharedModelService>();
    for (const auto& poi : definition->Pois) {
        if (!poi) continue;
        const auto data = nodeData ? nodeData->GetSpaceNodeData(poi->Template) : nullptr;
        // Nodes that are not planets, or that have no data, are passed over without marking the
        // list as incomplete.
        if (!data || !data->IsPlanet()) continue;
        const auto planets = services.EntityManager()->GetEntitiesWithTemplate(poi->Template);
        if (planets.empty()) {
            m_planetListComplete = false;
            continue;
        }
        // The key is the planet's template, the same identifier the conflict's beachhead records
        // use, so the two can be compared directly. If several entities share the template, the
        // first one is taken.
        m_planetDictionary.Set(poi->Template,
                               shared->GetEntityModelProxy<PlanetSpaceNodeModel>("", planets.front()->UniqueId()));
    }
}

// Collects completed phases first and the current one last, which fixes the slot numbers: planet A
// from phase one, B from phase two and C from the current phase become Threshold0, Threshold1 and
// Threshold2.
void SectorConflictModel::UpdateUnlockedBeachheads(const ConflictSummaryData& conflict) {
    std::vector<std::pair<String, int32_t>> unlocked;
    for (const auto& phase : conflict.CompletedPhaseSummaries) {
        if (!phase) continue;
        for (const auto& [planet, points] : phase->BeachheadsUnlockedInPhase) unlocked.emplace_back(planet, points);
    }
    if (conflict.CurrentConflictPhaseSummary) {
        for (const auto& [planet, points] : conflict.CurrentConflictPhaseSummary->BeachheadsUnlockedInPhase) {
            unlocked.emplace_back(planet, points);
        }
    }
    auto& services = *m_services.Lock();
    // Refreshing and creating write the same planet, points and captured state, so a reused slot
    // and a new one agree on these. Captured is true throughout, as the records list beachheads
    // already unlocked.
    m_beachheadsUnlockedModel->SetRange<ConflictPhaseThresholdModel>(
        CountOf(unlocked),
        [&](const Ref<ConflictPhaseThresholdModel>& threshold, int i) {
            threshold->RefreshThresholdValues(unlocked[i].first, unlocked[i].second, true);
        },
        [&](int i) {
            return Make<ConflictPhaseThresholdModel>(services, fmt::format("Threshold{}", i), unlocked[i].first,
                                                     unlocked[i].second, true);
        });

    // The phase seen here is the one of the previous update: the phase data comes after.
    const auto currentPhase = m_currentPhaseModel->ReferencedModel().As<ConflictPhaseModel>();
    // UpdateConflictData writes the phase data before calling this, so the state seen is that of
    // the same update. With no current phase the result is false and no remote deployment is
    // allowed.
    const bool betweenPhases = currentPhase && !currentPhase->Active();
    const bool defending = m_isDefendingFactionModel->AsBool();
    for (const auto& [planet, proxy] : m_planetDictionary) {
        const auto model = proxy->ReferencedModel().As<SpaceNodeModel>();
        if (!model) continue;
        // A planet counts as a beachhead whether it fell in a completed phase or in the current
        // one.
        const bool beachhead = std::ranges::any_of(unlocked, [&](const auto& entry) { return entry.first == planet; });
        model->UpdateIsBeachhead(beachhead);
        const auto entity = model->Entity();
        // A model whose entity is missing does not qualify, and the entity check also guards the
        // call that follows.
        const bool baseAllowed = entity && EntityUtil::IsPlayerBaseAllowed(entity, services);
        // The inequality picks the planets of the player's own side. For an attacker, defending is
        // false, so a beachhead is required; for a defender it is true, so the planet must not be
        // a beachhead.
        model->UpdateIsRemoteDeploymentAllowed(betweenPhases && baseAllowed && beachhead != defending);
    }
}

void SectorConflictModel::CalculateAndSetConflictPointModels(const EntityId& sectorId,
                                                             const Ref<SectorDefinitionData>& definition,
                                                             const ConflictSummaryData& conflict) {
    // These names are references into the cached pair, so assigning to them updates the cache
    // itself.
    auto& [cachedSector, cachedMax] = m_cachedMaxPointGainPerMinute;
    // Written as a negated comparison so that NaN, as well as a negative value, forces a new
    // calculation.
    if (cachedSector != sectorId || !(cachedMax >= 0.0f)) {
        const auto& templates = m_services->EntityManager()->EntityTemplateProvider();
        cachedMax =
            definition && templates ? CalculateMaxPointGainPerMinuteFromDataInternal(*templates, *definition) : 0.0f;
        cachedSector = sectorId;
    }
    m_maxConflictPointRateModel->SetValue(cachedMax);
    float rate = 0.0f;
    if (const auto& phase = conflict.CurrentConflictPhaseSummary) {
        // The rate shown is that of the attackers. It stays 0 if there is no phase summary or if
        // the summary has no entry for them.
        const auto attackers = Faction::GetOpposingFaction(conflict.DefendingFaction);
        for (const auto& [faction, perMinute] : phase->FactionPointsPerMinute) {
            if (EqualsIgnoreCase(faction, attackers)) rate = IsSet(perMinute) ? perMinute : 0.0f;
        }
    }
    m_conflictPointRateModel->SetValue(rate);
    // A fraction, not a number out of 100: a rate of 30 with a maximum of 120 gives 0.25. A
    // maximum of practically zero gives 1 instead, which avoids dividing by it.
    m_conflictPointRatePercentageModel->SetValue(
        std::abs(cachedMax) < 8 * std::numeric_limits<float>::epsilon() ? 1.0f : rate / cachedMax);
}

void SectorConflictModel::UpdateConflictPhaseData(const ConflictSummaryData& conflict) {
    m_thresholdsListModel->UpdateThresholdList(conflict);
    const auto& current = conflict.CurrentConflictPhaseSummary;
    // Zero-based, as the phase list needs it; an unset index is read as the first phase.
    const int index = Counted(conflict.CurrentPhaseIndex);
    const bool currentActive = current && current->CurrentlyActive;
    // True while the conflict has begun but its first phase is not running. An index of 1 or more
    // rules it out, so later pauses between phases do not count.
    m_isConflictStartPrepModel->SetValue(conflict.Active && index == 0 && !currentActive);
    // Shown to players counting from one: index 0 appears as 1.
    m_currentPhaseIndexModel->SetValue(WrappingAdd(index, 1));

    const auto& schedule = *conflict.ConflictSchedule;
    const auto& schedules = schedule.PhaseSchedules;
    auto& services = *m_services.Lock();
    // Phases take the position of their schedule, so a list index and a phase index mean the same
    // thing below. A null schedule leaves a reused phase as it was and a new one with its initial
    // values.
    m_phaseListModel->SetRange<ConflictPhaseModel>(
        CountOf(schedules),
        [&](const Ref<ConflictPhaseModel>& phase, int i) {
            if (schedules[i]) phase->UpdatePhaseSchedule(*schedules[i], conflict.DefendingFaction);
        },
        [&](int i) {
            auto phase = Make<ConflictPhaseModel>(services, fmt::format("Phase{}", i));
            if (schedules[i]) phase->UpdatePhaseSchedule(*schedules[i], conflict.DefendingFaction);
            return phase;
        });

    // Before the conflict opens, the next change is its own start, and the phase end shown is that
    // of the first scheduled phase.
    if (!conflict.Active) {
        m_nextStateChangeTimeModel->SetValue(
            schedule.ScheduledInterval ? MilliTime(schedule.ScheduledInterval->UniverseTimeStartDate) : 0);
        const auto& first = schedules.empty() ? nullptr : schedules.front();
        m_nextPhaseEndTimeModel->SetValue(
            first && first->ScheduledInterval ? MilliTime(first->ScheduledInterval->UniverseTimeEndDate) : 0);
    } else if (index < m_phaseListModel->Count()) {
        // If the index lies beyond the scheduled phases, this whole branch is skipped and the
        // phase proxies and both times keep their earlier values.
        const auto phase = m_phaseListModel->Item(index).As<ConflictPhaseModel>();
        if (phase) {
            // The activity data goes in before the times below are read, since NextPhaseChangeTime
            // picks the end or the start by whether the phase is active.
            if (current) phase->UpdatePhaseActivityData(*current, conflict.MessageTimestamp);
            m_currentPhaseModel->ChangeReferencedModel(phase);
            m_nextStateChangeTimeModel->SetValue(phase->NextPhaseChangeTime());
            m_nextPhaseEndTimeModel->SetValue(phase->PhaseEndTime());
        }
        const int maximum = Counted(schedule.MaximumPhases);
        // The last phase serves as its own successor. With a maximum of 3, index 2 points
        // NextPhase at the current phase, while index 1 points it at the item with index 2.
        if (index + 1 >= maximum) {
            m_nextPhaseModel->ChangeReferencedModel(phase);
        } else if (index + 1 < m_phaseListModel->Count()) {
            if (const auto next = m_phaseListModel->Item(index + 1).As<ConflictPhaseModel>()) {
                m_nextPhaseModel->ChangeReferencedModel(next);
            }
        }
        for (const auto& completed : conflict.CompletedPhaseSummaries) {
            // The index is checked for being set and then for its range, because it is used
            // directly to pick an item from the list.
            if (!completed || !IsSet(completed->PhaseIndex)) continue;
            if (completed->PhaseIndex < 0 || completed->PhaseIndex >= m_phaseListModel->Count()) continue;
            if (const auto model = m_phaseListModel->Item(completed->PhaseIndex).As<ConflictPhaseModel>()) {
                // Completed phases get the timestamp of the current message, the same one the
                // running phase uses.
                model->UpdatePhaseActivityData(*completed, conflict.MessageTimestamp);
            }
        }
    }
    m_currentPhaseActiveModel->SetValue(currentActive);
}

void SectorConflictModel::UpdateConflictDescription(const Ref<RuntimeEntity>& sector,
                                                    const ConflictDefinitionData& definition) {
    const auto& texts = definition.ConflictDescription;
    if (!texts) return;
    const auto localization = m_services->GetProvider<ILocalizationService>();
    const auto display = sector->Current<UIDisplayData>();
    const auto fields = DisplaySource(display).DisplayFields;
    // Without display fields the sector's name is empty, and the texts are still translated with
    // that empty argument.
    const String sectorName = fields ? localization->Translate(fields->DisplayName) : String("");
    // Passed to each of the translations below, so the sector's name can be inserted into the
    // text.
    const Values name{sectorName};
    m_nameModel->SetValue(localization->Translate(texts->NameId, name));
    m_descriptionTitleModel->SetValue(localization->Translate(texts->DescriptionTitleId, name));
    m_instructionsTitleModel->SetValue(localization->Translate(texts->InstructionsTitleId, name));
    const String faction = LocalFaction(*m_services.Lock());
    // Name and titles are the same for both sides; only the two bodies depend on the player's
    // faction. A player of neither faction gets empty bodies, so none are left over from an
    // earlier update.
    if (faction == Faction::Dominion) {
        m_instructionsBodyModel->SetValue(localization->Translate(texts->InstructionsBodyDomId, name));
        m_descriptionBodyModel->SetValue(localization->Translate(texts->DescriptionBodyDomId, name));
    } else if (faction == Faction::Commonwealth) {
        m_instructionsBodyModel->SetValue(localization->Translate(texts->InstructionsBodyCmwId, name));
        m_descriptionBodyModel->SetValue(localization->Translate(texts->DescriptionBodyCmwId, name));
    } else {
        m_instructionsBodyModel->SetValue("");
        m_descriptionBodyModel->SetValue("");
    }
}

void SectorConflictModel::ResetRates() {
    m_maxConflictPointRateModel->SetValue(0.0f);
    m_conflictPointRateModel->SetValue(0.0f);
    m_conflictPointRatePercentageModel->SetValue(0.0f);
    // Clearing the sector half of the cache is enough: the next sector's id then differs, and the
    // maximum is calculated afresh.
    m_cachedMaxPointGainPerMinute.first = EntityId();
}

// Unlike the reset in UpdateConflictData, this one also drops the planets and unlocked beachheads,
// but it leaves the phases, the duration and the Exists flag alone.
void SectorConflictModel::ResetModelValues() {
    m_nextStateChangeTimeModel->SetValue(0);
    m_nextPhaseEndTimeModel->SetValue(0);
    m_activeModel->SetValue(false);
    m_currentPhaseActiveModel->SetValue(false);
    m_isDefendingFactionModel->SetValue(false);
    m_beachheadsCountModel->SetValue(0);
    m_beachheadsGoalModel->SetValue(0);
    m_defendingFactionNameModel->SetValue("");
    m_isConflictStartPrepModel->SetValue(false);
    // The flags are cleared here because the planets leave the dictionary, after which this model
    // could no longer reach them to do so.
    ClearPlanetList(true);
    m_beachheadsUnlockedModel->Clear();
    m_thresholdsListModel->ResetModelValues();
    ResetRates();
}

}  // namespace Brask
