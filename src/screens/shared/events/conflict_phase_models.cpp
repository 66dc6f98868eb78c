/*
 * Turns conflict messages into models of phases, point thresholds and planet ownership. For a
 * phase, the schedule has to be applied first, because it builds the threshold list and records
 * the defending faction; the activity update then reads both to split the thresholds into captured
 * and open, pick the current one and predict when it falls. The threshold list model works
 * separately: it lines up past and current thresholds of the whole conflict in a fixed number of
 * slots, reusing the same threshold class with an empty state. The space node summary shows who
 * owns one planet.
 */
#include "screens/shared/events/conflict_phase_models.h"

#include <cmath>

#include "components/definitions/faction.h"
#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/times.h"
#include "contracts/services/i_local_player_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "screens/shared/profile/models/faction_model.h"

namespace Brask {
namespace {

// The index is appended as it is, so "Threshold" and 2 give "Threshold2".
String IndexedName(std::string_view prefix, int index) {
    return fmt::format("{}{}", prefix, index);
}

// A faction missing from the map and one whose value is unset both count as 0, so callers can
// calculate with the result directly.
int32_t ScoreOf(const Map<String, int32_t>& scores, const char* faction) {
    const auto value = scores.GetOrDefault(faction);
    return IsSet(value) ? value : 0;
}

float RateOf(const Map<String, float>& rates, const char* faction) {
    const auto value = rates.GetOrDefault(faction);
    return IsSet(value) ? value : 0.0f;
}

// A missing date becomes 0, the same value that ResetModelValues gives the phase times.
int64_t MilliTime(const Ref<NullableDateLongData>& date) {
    return date ? date->MilliTime : 0;
}

}  // namespace

// ConflictPhaseThresholdModel

ConflictPhaseThresholdModel::ConflictPhaseThresholdModel(IServiceContext& services, String name, String planetTemplate,
                                                         int32_t pointThreshold, bool captured)
    : NamedModelCollection(std::move(name)), m_services(&services), m_planetTemplate(std::move(planetTemplate)) {
    // Relies on m_planetTemplate, which the initialiser list has already set.
    LoadDisplayData();
    m_thresholdModel->SetValue(pointThreshold);
    m_isThresholdReachedModel->SetValue(captured);
    m_isEmptyModel->SetValue(false);
}

// Starts a slot without a planet; UpdateThreshold then decides whether it gets filled.
ConflictPhaseThresholdModel::ConflictPhaseThresholdModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services), m_planetTemplate("") {}

void ConflictPhaseThresholdModel::LoadDisplayData() {
    const auto services = m_services.Lock();
    const auto& templates = services ? services->EntityManager()->EntityTemplateProvider() : nullptr;
    // An empty planet id is not looked up, so a threshold without a planet ends up with null
    // display data.
    const auto planet =
        templates && !m_planetTemplate.IsNullOrEmpty() ? templates->GetTemplate(m_planetTemplate) : nullptr;
    m_displayDataModel->SetData(planet ? planet->Current<UIDisplayData>() : nullptr);
}

void ConflictPhaseThresholdModel::RefreshThresholdValues(const String& planetTemplate, int32_t pointThreshold,
                                                         bool captured) {
    // The template lookup is repeated only when the planet changes; points and captured state are
    // set on every call.
    if (planetTemplate != m_planetTemplate) {
        m_planetTemplate = planetTemplate;
        LoadDisplayData();
    }
    m_thresholdModel->SetValue(pointThreshold);
    m_isThresholdReachedModel->SetValue(captured);
    m_isEmptyModel->SetValue(false);
}

void ConflictPhaseThresholdModel::ResetModelValues() {
    // Blanking the planet matters for reuse: a later refresh with the same planet then sees a
    // difference and reloads the display data that is emptied below.
    m_planetTemplate = "";
    m_thresholdModel->SetValue(0);
    m_isThresholdReachedModel->SetValue(false);
    m_isCommonwealthModel->SetValue(false);
    m_isRemoteDeploymentStationedModel->SetValue(false);
    m_displayDataModel->SetEmpty();
    m_isEmptyModel->SetValue(true);
}

// ConflictPhaseModel

ConflictPhaseModel::ConflictPhaseModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    m_dominionScoreModel = Add<LinearGrowthNumberModel>("DominionScore", 0, 0.0f, 0.0f, services);
    m_commonwealthScoreModel = Add<LinearGrowthNumberModel>("CommonwealthScore", 0, 0.0f, 0.0f, services);
    m_thresholdCompletedCountModel = Add<IntModel>("ThresholdCompletedCount", 0);
    m_thresholdTotalCountModel = Add<IntModel>("ThresholdTotalCount", 0);
    m_thresholdsModel = Add<ListModelCollection>("Thresholds", true);
    m_thresholdsLockedModel = Add<ListModelCollection>("ThresholdsLocked", false);
    m_thresholdsUnlockedModel = Add<ListModelCollection>("ThresholdsUnlocked", false);
    m_currentThresholdModel = AddModel(ProxyModel::Create("CurrentThreshold"));
    m_attackersScoreModel = AddModel(ProxyModel::Create("AttackersScore"));
    m_thresholdTransitionDescriptionModel = Add<StringModel>("ThresholdTransitionDescription", "", true);
}

// Clears the values and the locked and unlocked lists. The Thresholds list, both proxies and the
// defending faction are not touched here.
void ConflictPhaseModel::ResetModelValues() {
    m_phaseModel->SetValue(0);
    m_activeModel->SetValue(false);
    m_startTimeModel->SetValue(0);
    m_endTimeModel->SetValue(0);
    m_thresholdTransitionTimeModel->SetValue(0);
    m_dominionScoreModel->SetData(0, 0.0f, 0.0f);
    m_commonwealthScoreModel->SetData(0, 0.0f, 0.0f);
    m_thresholdsUnlockedModel->Clear();
    m_thresholdsLockedModel->Clear();
    m_thresholdCompletedCountModel->SetValue(0);
    m_thresholdTotalCountModel->SetValue(0);
    m_thresholdTransitionDescriptionModel->SetValue("");
}

void ConflictPhaseModel::SetDefendingFaction(const String& faction) {
    // The first test covers the initial call, when the faction may equal the stored one although
    // the proxy refers to nothing yet. After that the proxy changes only with the faction.
    if (!m_attackersScoreModel->ReferencedModel() || faction != m_defendingFaction) {
        // The attackers are the side that does not defend: a Dominion defender selects the
        // Commonwealth score, and every other value, an empty one included, selects the Dominion
        // score.
        m_attackersScoreModel->ChangeReferencedModel(faction == Faction::Dominion
                                                         ? Ref<ModelBase>(m_commonwealthScoreModel)
                                                         : Ref<ModelBase>(m_dominionScoreModel));
    }
    m_defendingFaction = faction;
}

void ConflictPhaseModel::UpdatePhaseSchedule(const ConflictPhaseScheduleData& schedule,
                                             const String& defendingFaction) {
    SetDefendingFaction(defendingFaction);
    // The index counts from 0 and the shown phase from 1, so index 2 shows as 3 and an unset index
    // as 1.
    m_phaseModel->SetValue(WrappingAdd(IsSet(schedule.PhaseIndex) ? schedule.PhaseIndex : 0, 1));
    const auto& interval = schedule.ScheduledInterval;
    m_startTimeModel->SetValue(interval ? MilliTime(interval->UniverseTimeStartDate) : 0);
    m_endTimeModel->SetValue(interval ? MilliTime(interval->UniverseTimeEndDate) : 0);
    // This total is the schedule's unlock limit, which is a separate value from the number of
    // thresholds listed below.
    m_thresholdTotalCountModel->SetValue(IsSet(schedule.MaxThresholdUnlocks) ? schedule.MaxThresholdUnlocks : 0);

    const auto& points = schedule.BeachheadPointThresholds;
    const auto& planets = schedule.BeachheadPlanetUnlockOrder;
    // The point list decides how many thresholds there are. If the planet list is shorter, the
    // remaining thresholds get an empty planet id instead of an index past the end.
    auto planetAt = [&](int i) { return i < CountOf(planets) ? planets[i] : String(""); };
    auto services = m_services.Lock();
    m_thresholdsModel->SetRange<ConflictPhaseThresholdModel>(
        CountOf(points),
        [&](const Ref<ConflictPhaseThresholdModel>& threshold, int i) {
            // Each schedule update marks the thresholds as not captured, so
            // UpdatePhaseActivityData has to follow to restore the captured state from the
            // summary.
            threshold->RefreshThresholdValues(planetAt(i), points[i], false);
        },
        [&](int i) {
            return Make<ConflictPhaseThresholdModel>(*services, IndexedName("Threshold", i), planetAt(i), points[i],
                                                     false);
        });
}

void ConflictPhaseModel::UpdatePhaseActivityData(const ConflictPhaseSummaryData& summary, int64_t timestamp) {
    const bool active = summary.CurrentlyActive;
    m_activeModel->SetValue(active);
    const int32_t dominionScore = ScoreOf(summary.FactionScores, Faction::Dominion);
    // The names with "insurgency" in this code hold the values of Faction::Commonwealth.
    const int32_t insurgencyScore = ScoreOf(summary.FactionScores, Faction::Commonwealth);
    const float dominionRate = RateOf(summary.FactionPointsPerMinute, Faction::Dominion);
    const float insurgencyRate = RateOf(summary.FactionPointsPerMinute, Faction::Commonwealth);
    // The rates arrive per minute and are passed on per second: 120 a minute becomes 2. An
    // inactive phase gets a rate of 0, so its score stands still.
    m_dominionScoreModel->SetData(timestamp, static_cast<float>(dominionScore), active ? dominionRate / 60.0f : 0.0f);
    m_commonwealthScoreModel->SetData(timestamp, static_cast<float>(insurgencyScore),
                                      active ? insurgencyRate / 60.0f : 0.0f);

    // Both lists are rebuilt on every update. They take the same threshold objects that Thresholds
    // holds, in the same order, so each threshold lands in exactly one of them.
    m_thresholdsUnlockedModel->Clear();
    m_thresholdsLockedModel->Clear();
    const auto services = m_services.Lock();
    const auto player = services ? services->TryGetServiceProvider<ILocalPlayerService>() : nullptr;
    const auto remoteDeployment = player ? player->RemoteDeploymentSpaceNodeEntity() : nullptr;
    const bool defenderIsDominion = m_defendingFaction == Faction::Dominion;
    const bool defenderIsInsurgency = m_defendingFaction == Faction::Commonwealth;

    int32_t lastCaptured = 0;
    int captured = 0;
    for (const auto& item : m_thresholdsModel->GetIndexedModels()) {
        const auto threshold = item.CastTo<ConflictPhaseThresholdModel>();
        threshold->SetHasPlayersRemoteDeployment(remoteDeployment &&
                                                 remoteDeployment->TemplateName() == threshold->PlanetTemplate());
        const bool isCaptured = summary.BeachheadsUnlockedInPhase.Contains(threshold->PlanetTemplate());
        threshold->SetIsComplete(isCaptured);
        // A captured planet belongs to the attackers and an open one to the defender. With
        // Dominion defending, captured gives true and open gives false; with Commonwealth
        // defending it is the reverse.
        threshold->SetIsInsurgentOwned(isCaptured ? defenderIsDominion : defenderIsInsurgency);
        if (isCaptured) {
            m_thresholdsUnlockedModel->Add(threshold);
            // Keeps the points of the last captured threshold in list order, which become the
            // starting point for the progress of the next one.
            lastCaptured = threshold->PointThreshold();
            ++captured;
        } else {
            m_thresholdsLockedModel->Add(threshold);
        }
    }
    m_thresholdCompletedCountModel->SetValue(captured);
    const int count = m_thresholdsModel->Count();
    // Without thresholds there is no current one, and the index below would become -1. The current
    // threshold and the transition time and text then keep their previous values.
    if (count == 0) return;

    // The captured count serves as the index of the next threshold, which assumes captures follow
    // list order. With 2 of 5 captured this is the third item; with all 5 captured it stays on the
    // last.
    const auto current = m_thresholdsModel->Item(std::min(captured, count - 1)).CastTo<ConflictPhaseThresholdModel>();
    m_currentThresholdModel->ChangeReferencedModel(current);
    const auto attackers = m_attackersScoreModel->ReferencedModel().As<LinearGrowthNumberModel>();
    // This is the score as grown up to now, not the one reported in the summary, so it depends on
    // the SetData calls above having run.
    const float attackersScore = attackers ? attackers->CalculateCurrentValue() : 0.0f;
    const int32_t points = current->PointThreshold();
    // A threshold at or below the last captured one is measured from zero; one of no points at all shows no progress
    // rather than a division by zero.
    const float span = static_cast<float>(points > lastCaptured ? points - lastCaptured : points);
    // With 1000 points at the last capture, 3000 for this threshold and a score of 1500, progress
    // is 500 / 2000 = 0.25. The result is not clamped here.
    current->SetPercentComplete(span != 0.0f ? (attackersScore - static_cast<float>(lastCaptured)) / span : 0.0f);

    UpdateThresholdTransitionModels(timestamp, insurgencyScore, dominionScore, insurgencyRate, dominionRate, points,
                                    m_endTimeModel->Get());
}

void ConflictPhaseModel::UpdateThresholdTransitionModels(int64_t timestamp, int32_t insurgencyScore,
                                                         int32_t dominionScore, float insurgencyRate,
                                                         float dominionRate, int32_t pointThreshold, int64_t endTime) {
    // Applies the same rule as SetDefendingFaction: Commonwealth attacks when Dominion defends,
    // and otherwise Dominion attacks.
    const bool insurgencyAttacks = Faction::IsDominion(m_defendingFaction);
    const int32_t score = insurgencyAttacks ? insurgencyScore : dominionScore;
    const float rate = insurgencyAttacks ? insurgencyRate : dominionRate;
    const int64_t time = CalculateThresholdTransitionTime(timestamp, score, rate, pointThreshold, endTime);
    m_thresholdTransitionTimeModel->SetValue(time);
    // The calculated time is capped at the phase end, so a time equal to the end means no capture
    // within the phase. The strict comparison therefore selects the "will not be met" text for it.
    m_thresholdTransitionDescriptionModel->SetValue(
        GetThresholdTransitionDescription(!insurgencyAttacks, time < endTime));
}

// Extrapolates the score linearly. At timestamp 10000 with score 400, threshold 1000 and 7500
// points a minute, the rate is 0.125 per millisecond, the wait 4800 and the result 14800; a phase
// ending at 12000 would give 12000.
int64_t ConflictPhaseModel::CalculateThresholdTransitionTime(int64_t timestamp, int32_t score, float rate,
                                                             int32_t pointThreshold, int64_t endTime) {
    const float perMillisecond = rate / 60000.0f;
    int64_t time = endTime;
    // A rate of zero or less never reaches the threshold, so the end time stands and the division
    // is avoided.
    if (perMillisecond > 0.0f) {
        const float wait = std::ceil(static_cast<float>(WrappingSubtract(pointThreshold, score)) / perMillisecond);
        // The sum is made in double because a float has too few digits to hold a present-day
        // millisecond timestamp exactly.
        time = ToLong(static_cast<double>(timestamp) + static_cast<double>(wait));
    }
    return std::min(time, endTime);
}

const char* ConflictPhaseModel::GetThresholdTransitionDescription(bool dominionAttacks, bool willCapture) {
    if (dominionAttacks) {
        return willCapture ? s_thresholdWillBeMetDescriptionDominion : s_thresholdWillNotBeMetDescriptionDominion;
    }
    return willCapture ? s_thresholdWillBeMetDescriptionCommonwealth : s_thresholdWillNotBeMetDescriptionCommonwealth;
}

// ConflictThresholdListModel

ConflictThresholdListModel::ConflictThresholdListModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services) {}

// Lists the captured planets of the completed phases, phase by phase, all marked as complete.
std::vector<ThresholdData> ConflictThresholdListModel::GetPastThresholds(const ConflictSummaryData& conflict) {
    std::vector<ThresholdData> past;
    for (const auto& phase : conflict.CompletedPhaseSummaries) {
        if (!phase) continue;
        for (const auto& [planet, points] : phase->BeachheadsUnlockedInPhase) past.push_back({planet, points, true});
    }
    return past;
}

// Puts the captured planets of the running phase first and the rest of its schedule after them. If
// B is captured from a schedule of A, B, C, the result is B, A, C.
std::vector<ThresholdData> ConflictThresholdListModel::GetCurrentThresholds(const ConflictSummaryData& conflict) {
    std::vector<ThresholdData> current;
    const auto& phase = conflict.CurrentConflictPhaseSummary;
    // While the phase is inactive nothing is added as captured, so every scheduled planet with
    // points follows as open.
    if (phase && phase->CurrentlyActive) {
        for (const auto& [planet, points] : phase->BeachheadsUnlockedInPhase) current.push_back({planet, points, true});
    }
    const auto& schedule = conflict.ConflictSchedule;
    if (!schedule || schedule->PhaseSchedules.empty()) return current;
    // An index outside the schedule is pulled to its nearest end: 7 with three phases becomes 2.
    // The empty check above keeps the upper bound from falling to -1.
    const int index = std::clamp(IsSet(conflict.CurrentPhaseIndex) ? conflict.CurrentPhaseIndex : 0, 0,
                                 CountOf(schedule->PhaseSchedules) - 1);
    const auto& phaseSchedule = schedule->PhaseSchedules[index];
    if (!phaseSchedule) return current;
    const auto& planets = phaseSchedule->BeachheadPlanetUnlockOrder;
    const auto& points = phaseSchedule->BeachheadPointThresholds;
    // Taken before the loop, because the list grows inside it and the search should cover only the
    // captured entries at its front.
    const size_t captured = current.size();
    // Planets and points are paired by position, so the shorter list ends the loop.
    for (size_t i = 0; i < planets.size() && i < points.size(); ++i) {
        const bool known = std::any_of(current.begin(), current.begin() + static_cast<ptrdiff_t>(captured),
                                       [&](const ThresholdData& entry) { return entry.m_template == planets[i]; });
        if (!known) current.push_back({planets[i], points[i], false});
    }
    return current;
}

// Planet and captured state decide whether a filled slot is refreshed; a difference in points
// alone does not.
bool ConflictThresholdListModel::ShouldUpdateThresholdModel(const ConflictPhaseThresholdModel& model,
                                                            const ThresholdData& data) {
    return model.PlanetTemplate() != data.m_template || model.IsComplete() != data.m_complete;
}

void ConflictThresholdListModel::UpdateThreshold(ConflictPhaseThresholdModel& slot, int index,
                                                 const std::vector<ThresholdData>& past,
                                                 const std::vector<ThresholdData>& current) {
    const int pastCount = CountOf(past);
    // Past entries fill the first slots and current ones continue after them. With 3 past and 2
    // current entries, slots 0 to 2 show the past, 3 and 4 the current, and from 5 on there is no
    // data.
    const ThresholdData* data = index < pastCount                      ? &past[index]
                                : index - pastCount < CountOf(current) ? &current[index - pastCount]
                                                                       : nullptr;
    if (!data) {
        // A slot that is already empty is left alone, so its values are not set again on each
        // update.
        if (!slot.IsEmpty()) slot.ResetModelValues();
        return;
    }
    if (slot.IsEmpty() || ShouldUpdateThresholdModel(slot, *data)) slot.RefreshThresholdValues(*data);
}

void ConflictThresholdListModel::UpdateThresholdList(const ConflictSummaryData& conflict) {
    const auto past = GetPastThresholds(conflict);
    const auto current = GetCurrentThresholds(conflict);
    // The number of slots is what a win requires, with unset or negative taken as 0. Entries
    // beyond it are not shown: with 5 slots and 7 entries, the last 2 drop out.
    const int slots = std::max(IsSet(conflict.BeachheadsNeededToWin) ? conflict.BeachheadsNeededToWin : 0, 0);
    auto services = m_services.Lock();
    m_thresholdsModel->SetRangeWithoutNotification<ConflictPhaseThresholdModel>(
        slots, [&](const Ref<ConflictPhaseThresholdModel>& slot, int i) { UpdateThreshold(*slot, i, past, current); },
        [&](int i) {
            // A new slot goes through the same UpdateThreshold as an existing one, so both are
            // filled by one rule.
            auto slot = Make<ConflictPhaseThresholdModel>(*services, IndexedName("Threshold", i));
            UpdateThreshold(*slot, i, past, current);
            return slot;
        });
}

// ConflictSpaceNodeSummaryModel

ConflictSpaceNodeSummaryModel::ConflictSpaceNodeSummaryModel(IServiceContext& services, String name)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    const auto none = services.GetProvider<IFactionConfigProviderService>()->None();
    // The proxy starts on the model of no faction, or on null if the configuration has none.
    m_factionModel = AddModel(ProxyModel::Create("Faction", none ? Ref<ModelBase>(none->Model()) : nullptr));
    m_dominionOwnerModel = Add<BoolModel>("DominionOwner", false);
    m_commonwealthOwnerModel = Add<BoolModel>("CommonwealthOwner", false);
}

void ConflictSpaceNodeSummaryModel::UpdateData(const ConflictPOISummaryData& summary) {
    m_spaceNodeModel->SetValue(summary.SpaceNode.EntityId().Id());
    // A planet that nobody has taken yet comes without an owner, and shows as the one of no faction.
    const auto factions = m_services->GetProvider<IFactionConfigProviderService>();
    const auto config =
        summary.OwnerFaction.IsNullOrEmpty() ? factions->None() : factions->GetFactionConfig(summary.OwnerFaction);
    // A faction without a configuration leaves the proxy referring to nothing.
    m_factionModel->ChangeReferencedModel(config ? Ref<ModelBase>(config->Model()) : nullptr);
    // Both flags are false for a planet without an owner, so neither can be derived by negating
    // the other.
    m_dominionOwnerModel->SetValue(summary.OwnerFaction == Faction::Dominion);
    m_commonwealthOwnerModel->SetValue(summary.OwnerFaction == Faction::Commonwealth);
}

}  // namespace Brask
