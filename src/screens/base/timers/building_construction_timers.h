/*
 * Declares the entries that building work contributes to the list of queues, and the source that
 * owns them. An entry takes its state from the entity it is bound to: without one it reports
 * itself idle, otherwise it stands for that building. GeneralTimersDataProvider reads the source's
 * list once when it adds the source, and follows later changes through TimersChanged.
 */
#pragma once

#include "foundation/binding/models/timer_models.h"
#include "screens/base/buildings/building_progress_watch.h"
#include "screens/base/timers/general_timer_model.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class LocalPlayerBuildingConstructionProcessor;

/// A building under construction or upgrade, or, bound to nothing, a free construction queue.
class BuildingConstructionGeneralTimerModel final : public EntityModel, public IGeneralTimerModel {
public:
    static constexpr const char* BUILDING_CONSTRUCTION_TEMPLATE_NAME = "BuildingConstruction";

    BuildingConstructionGeneralTimerModel(IServiceContext& services, String name, const Ref<RuntimeEntity>& building);

    // Idle follows from the binding alone, so one class serves both kinds of entry, and
    // GeneralTimerModelComparer puts an unbound entry ahead of the busy ones.
    bool IsIdle() const override { return Entity() == nullptr; }
    bool IsFreeRushAvailable() const override { return m_freeRushModel->AsBool(); }
    int64_t ExpiryTimestamp() const override;
    GeneralTimerCategory TimerCategory() const override { return GeneralTimerCategory::BuildingConstruction; }

    void UpdateModel();
    void HandleInstantRush();
    void ConfigureProxyToBoundedTimer(ProxyModel& proxy);
    void ConfigureProxyToFreeRush(ProxyModel& proxy);

protected:
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    void GoTo();
    void RushConsumable();

    BuildingProgressWatch m_buildingUpgradeProgressDataProcessor;
    Ref<StringModel> m_descriptionModel;
    Ref<StringModel> m_templateModel;
    Ref<BoundedTimerModel> m_timerModel;
    Ref<BoolModel> m_freeRushModel;
    Ref<BoolModel> m_inProgress;
    bool m_isConstructed = false;
};

/// One entry for each building under construction, and one for each free construction queue while a building can
/// be upgraded.
class BuildingConstructionGeneralTimerSource final : public IGeneralTimerSource {
public:
    explicit BuildingConstructionGeneralTimerSource(IServiceContext& services);

    // Returned by reference, and the provider loops over it while it adds or removes the source,
    // so the list must not change during those loops.
    const ModelList& CurrentModels() const override { return m_timerModels; }
    void Dispose() override;

    void UpdateTimerList();
    Ref<BuildingConstructionGeneralTimerModel> CreateBuildingTimer(const Ref<RuntimeEntity>& building);
    bool CanAnyBuildingBeUpgraded() const;

private:
    void TimerModelsChanged(const ModelList& modelsToAdd, const ModelList& modelsToRemove);

    ModelList m_timerModels;
    // Held weakly, so it has to be locked before use and does not keep the context alive.
    WeakRef<IServiceContext> m_services;
    Ref<IPlayerBaseUtilityService> m_playerBaseUtilityService;
    Ref<LocalPlayerBuildingConstructionProcessor> m_localPlayerBuildingUpgradeProcessor;
};

}  // namespace Brask
