#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

class ConflictThresholdListModel;
class IEntityTemplateProvider;
class ITimeProvider;

/// A sector's conflict as its panels show it: whether it runs, its times, its phases with the current and next one,
/// the beachheads taken, the attackers' point rate, both factions and the conflict's texts. It also marks the sector's
/// planets as beachheads and says where the local player may place a remote deployment. The sector model owns one and
/// refreshes it with every change of the sector.
class SectorConflictModel final : public NamedModelCollection {
public:
    SectorConflictModel(IServiceContext& services, String name);

    void UpdateConflictData(const Ref<RuntimeEntity>& sector);
    void ResetModelValues();

    /// A schedule with a start before its end, and that end still ahead; one that has not started is valid.
    static bool IsValidConflictSchedule(const Ref<ConflictDetailScheduleData>& schedule, int64_t nowMillis);
    static bool IsValidConflictSchedule(const Ref<ConflictDetailScheduleData>& schedule,
                                        const ITimeProvider& timeProvider);
    static bool AreConflictScheduleUniverseTimesValid(const Ref<NullableDateLongData>& start,
                                                      const Ref<NullableDateLongData>& end, int64_t nowMillis);
    /// What the attackers would gain a minute holding every node of the sector that can be occupied.
    static float CalculateMaxPointGainPerMinuteFromDataInternal(const IEntityTemplateProvider& templates,
                                                                const SectorDefinitionData& sector);

    bool Active() const { return m_activeModel->AsBool(); }
    int64_t NextStateChangeTime() const { return m_nextStateChangeTimeModel->Get(); }

private:
    bool ShouldUpdateConflictPlanetList() const;
    void UpdateConflictPlanetList(const Ref<RuntimeEntity>& sector);
    void ClearPlanetList(bool clearFlags);
    void UpdateUnlockedBeachheads(const ConflictSummaryData& conflict);
    void CalculateAndSetConflictPointModels(const EntityId& sectorId, const Ref<SectorDefinitionData>& definition,
                                            const ConflictSummaryData& conflict);
    void UpdateConflictPhaseData(const ConflictSummaryData& conflict);
    void UpdateConflictDescription(const Ref<RuntimeEntity>& sector, const ConflictDefinitionData& definition);
    void ResetRates();

    WeakRef<IServiceContext> m_services;
    Ref<ITimeProvider> m_timeProvider;
    Ref<ModelBase> m_dominionFactionModel;
    Ref<ModelBase> m_commonwealthFactionModel;
    Map<String, Ref<ProxyModel>> m_planetDictionary;
    /// False while a planet of the sector was not yet in the store when the list was built.
    bool m_planetListComplete = false;
    std::pair<EntityId, float> m_cachedMaxPointGainPerMinute{EntityId(), -1.0f};

    Ref<BoolModel> m_activeModel;
    Ref<LongModel> m_nextStateChangeTimeModel;
    Ref<LongModel> m_nextPhaseEndTimeModel;
    Ref<BoolModel> m_existsModel;
    Ref<LongModel> m_durationModel;
    Ref<StringModel> m_titleModel;
    Ref<BoolModel> m_currentPhaseActiveModel;
    Ref<StringModel> m_nameModel;
    Ref<StringModel> m_descriptionTitleModel;
    Ref<StringModel> m_descriptionBodyModel;
    Ref<StringModel> m_instructionsTitleModel;
    Ref<StringModel> m_instructionsBodyModel;
    Ref<StringModel> m_winningFactionModel;
    Ref<IntModel> m_totalPhasesModel;
    Ref<IntModel> m_dominionPhasesWonModel;
    Ref<IntModel> m_commonwealthPhasesWonModel;
    Ref<ListModelCollection> m_phaseListModel;
    Ref<ProxyModel> m_currentPhaseModel;
    Ref<ProxyModel> m_nextPhaseModel;
    Ref<IntModel> m_currentPhaseIndexModel;
    Ref<BoolModel> m_isDefendingFactionModel;
    Ref<ListModelCollection> m_beachheadsUnlockedModel;
    Ref<ProxyModel> m_attackingFactionModel;
    Ref<ProxyModel> m_defendingFactionModel;
    Ref<IntModel> m_beachheadsCountModel;
    Ref<IntModel> m_beachheadsGoalModel;
    Ref<StringModel> m_defendingFactionNameModel;
    Ref<ConflictThresholdListModel> m_thresholdsListModel;
    Ref<BoolModel> m_isConflictStartPrepModel;
    Ref<FloatModel> m_maxConflictPointRateModel;
    Ref<FloatModel> m_conflictPointRatePercentageModel;
    Ref<FloatModel> m_conflictPointRateModel;
};

}  // namespace Brask
