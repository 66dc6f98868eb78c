#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

/// One beachhead while the conflict's track is built.
struct ThresholdData {
    String m_template;
    int32_t m_pointThreshold = 0;
    bool m_complete = false;
};

/// One beachhead of a sector conflict: the planet that falls, the points at which it falls, whether it has fallen and
/// how far the attackers are toward it. A blank one stands for an empty slot of the track.
class ConflictPhaseThresholdModel final : public NamedModelCollection {
public:
    ConflictPhaseThresholdModel(IServiceContext& services, String name, String planetTemplate, int32_t pointThreshold,
                                bool captured);
    ConflictPhaseThresholdModel(IServiceContext& services, String name);

    /// Leaves the progress, the owner side and the remote deployment flag as they are.
    void RefreshThresholdValues(const String& planetTemplate, int32_t pointThreshold, bool captured);
    void RefreshThresholdValues(const ThresholdData& data) {
        RefreshThresholdValues(data.m_template, data.m_pointThreshold, data.m_complete);
    }
    /// Back to an empty slot; the progress is left.
    void ResetModelValues();

    const String& PlanetTemplate() const { return m_planetTemplate; }
    int32_t PointThreshold() const { return m_thresholdModel->AsInt(); }
    bool IsComplete() const { return m_isThresholdReachedModel->AsBool(); }
    void SetIsComplete(bool complete) { m_isThresholdReachedModel->SetValue(complete); }
    float PercentComplete() const { return m_percentCompleteModel->Get(); }
    void SetPercentComplete(float percent) { m_percentCompleteModel->SetValue(percent); }
    bool IsInsurgentOwned() const { return m_isCommonwealthModel->AsBool(); }
    void SetIsInsurgentOwned(bool owned) { m_isCommonwealthModel->SetValue(owned); }
    bool HasPlayersRemoteDeployment() const { return m_isRemoteDeploymentStationedModel->AsBool(); }
    void SetHasPlayersRemoteDeployment(bool stationed) { m_isRemoteDeploymentStationedModel->SetValue(stationed); }
    bool IsEmpty() const { return m_isEmptyModel->AsBool(); }

private:
    void LoadDisplayData();

    WeakRef<IServiceContext> m_services;
    String m_planetTemplate;
    Ref<UIDisplayDataModel> m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<LongModel> m_thresholdModel = Add<LongModel>("Threshold", 0);
    Ref<BoolModel> m_isThresholdReachedModel = Add<BoolModel>("IsThresholdReached", false);
    Ref<FloatModel> m_percentCompleteModel = Add<FloatModel>("ThresholdPercentComplete", 0.0f);
    Ref<BoolModel> m_isCommonwealthModel = Add<BoolModel>("IsCommonwealth", false);
    Ref<BoolModel> m_isRemoteDeploymentStationedModel = Add<BoolModel>("IsRemoteDeploymentStationed", false);
    Ref<BoolModel> m_isEmptyModel = Add<BoolModel>("IsEmpty", true);
};

/// One phase of a sector conflict: its schedule, both sides' scores as they grow, the phase's beachheads, the one the
/// attackers work toward and when they will reach it.
class ConflictPhaseModel final : public NamedModelCollection {
public:
    static constexpr const char* s_thresholdWillBeMetDescriptionDominion = "txt_will_capture_next_threshold_dom";
    static constexpr const char* s_thresholdWillNotBeMetDescriptionDominion = "txt_will_not_capture_next_threshold_dom";
    static constexpr const char* s_thresholdWillBeMetDescriptionCommonwealth = "txt_will_capture_next_threshold_cmw";
    static constexpr const char* s_thresholdWillNotBeMetDescriptionCommonwealth =
        "txt_will_not_capture_next_threshold_cmw";

    ConflictPhaseModel(IServiceContext& services, String name);

    int64_t PhaseEndTime() const { return m_endTimeModel->Get(); }
    /// The end while the phase runs, else its start.
    int64_t NextPhaseChangeTime() const { return Active() ? m_endTimeModel->Get() : m_startTimeModel->Get(); }
    bool Active() const { return m_activeModel->AsBool(); }
    const String& DefendingFaction() const { return m_defendingFaction; }

    /// Leaves the thresholds, the two proxies and the defending faction.
    void ResetModelValues();
    void UpdatePhaseSchedule(const ConflictPhaseScheduleData& schedule, const String& defendingFaction);
    void SetDefendingFaction(const String& faction);
    /// `timestamp` is the universe time at which the record's scores were taken.
    void UpdatePhaseActivityData(const ConflictPhaseSummaryData& summary, int64_t timestamp);
    void UpdateThresholdTransitionModels(int64_t timestamp, int32_t insurgencyScore, int32_t dominionScore,
                                         float insurgencyRate, float dominionRate, int32_t pointThreshold,
                                         int64_t endTime);
    /// When the attackers, at `rate` points a minute, reach `pointThreshold` from `score`; never after `endTime`.
    static int64_t CalculateThresholdTransitionTime(int64_t timestamp, int32_t score, float rate,
                                                    int32_t pointThreshold, int64_t endTime);
    static const char* GetThresholdTransitionDescription(bool dominionAttacks, bool willCapture);

private:
    WeakRef<IServiceContext> m_services;
    String m_defendingFaction;
    Ref<IntModel> m_phaseModel = Add<IntModel>("Phase", 0);
    Ref<BoolModel> m_activeModel = Add<BoolModel>("Active", false);
    Ref<LongModel> m_startTimeModel = Add<LongModel>("StartTime", 0);
    Ref<LongModel> m_endTimeModel = Add<LongModel>("EndTime", 0);
    Ref<LongModel> m_thresholdTransitionTimeModel = Add<LongModel>("ThresholdTransitionTime", 0);
    Ref<LinearGrowthNumberModel> m_dominionScoreModel;
    Ref<LinearGrowthNumberModel> m_commonwealthScoreModel;
    Ref<IntModel> m_thresholdCompletedCountModel;
    Ref<IntModel> m_thresholdTotalCountModel;
    Ref<ListModelCollection> m_thresholdsModel;
    Ref<ListModelCollection> m_thresholdsLockedModel;
    Ref<ListModelCollection> m_thresholdsUnlockedModel;
    Ref<ProxyModel> m_currentThresholdModel;
    Ref<ProxyModel> m_attackersScoreModel;
    Ref<StringModel> m_thresholdTransitionDescriptionModel;
};

/// The beachheads of a whole conflict, up to the number the attackers need to win: those of the phases played, then
/// those of the current phase, then empty slots.
class ConflictThresholdListModel final : public NamedModelCollection {
public:
    ConflictThresholdListModel(IServiceContext& services, String name);

    void ResetModelValues() { m_thresholdsModel->Clear(); }
    void UpdateThresholdList(const ConflictSummaryData& conflict);

    static std::vector<ThresholdData> GetPastThresholds(const ConflictSummaryData& conflict);
    static std::vector<ThresholdData> GetCurrentThresholds(const ConflictSummaryData& conflict);
    static bool ShouldUpdateThresholdModel(const ConflictPhaseThresholdModel& model, const ThresholdData& data);

private:
    void UpdateThreshold(ConflictPhaseThresholdModel& slot, int index, const std::vector<ThresholdData>& past,
                         const std::vector<ThresholdData>& current);

    WeakRef<IServiceContext> m_services;
    Ref<ListModelCollection> m_thresholdsModel = Add<ListModelCollection>("Thresholds", true);
};

/// Which faction holds one space node of a conflict.
class ConflictSpaceNodeSummaryModel final : public NamedModelCollection {
public:
    ConflictSpaceNodeSummaryModel(IServiceContext& services, String name);

    /// Throws for an owner that is no faction.
    void UpdateData(const ConflictPOISummaryData& summary);

private:
    WeakRef<IServiceContext> m_services;
    Ref<StringModel> m_spaceNodeModel = Add<StringModel>("SpaceNode", "");
    Ref<ProxyModel> m_factionModel;
    Ref<BoolModel> m_dominionOwnerModel;
    Ref<BoolModel> m_commonwealthOwnerModel;
};

}  // namespace Brask
