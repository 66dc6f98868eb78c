/*
 * Turns a commander entity's flagship summary and repair progress into bindable models. An entity
 * update hands both pieces of data to SetData, which fills the unit, the repair state and the mod
 * slots in turn, then merges the buffs of those slots into one aggregate. The slots must be filled
 * before their buffs are read. Without a commander or a flagship, the unit, the repair flag, the
 * slots and the buffs are reset instead.
 */
#include "screens/shared/fleet/commander_flagship_model.h"

#include "components/messages/fleets.h"
#include "components/messages/progress.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/flagship_mod_slots_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "services/game/progress/progress_points_service.h"

namespace Brask {

CommanderFlagshipModel::CommanderFlagshipModel(IServiceContext& services, String name,
                                               const Ref<RuntimeEntity>& commander)
    : EntityListenerModel(services, std::move(name)) {
    m_buffedUnitModel = AddModel(Make<BuffedUnitModel>(services, "Unit"));
    m_isRepairing = Add<BoolModel>("IsRepairing", false);
    m_modSlotsModel = AddModel(Make<FlagshipModSlotsContainerModel>(services, "ModSlots"));
    m_repairProgress = Add<BoundedTimerModel>("RepairTimer");
    m_aggregatedModBuffs = Add<BuffSetModel>("BuffAggregate", BuffSetModel::BuffList(), services);
    // Bound last, so that an update caused by the binding finds the submodels it writes to already
    // created.
    SetEntity(commander);
}

void CommanderFlagshipModel::UpdateInternalModels() {
    const auto commander = Entity();
    if (!commander) {
        SetData(nullptr, nullptr);
        return;
    }
    SetData(commander->Current<FlagshipSummaryData>(), commander->Current<FlagshipRepairProgressData>());
}

void CommanderFlagshipModel::SetData(const Ref<FlagshipSummaryData>& flagship,
                                     const Ref<FlagshipRepairProgressData>& repair) {
    const auto services = Services.Lock();
    if (!flagship) {
        m_buffedUnitModel->SetData("", nullptr, *services);
        m_isRepairing->SetValue(false);
        m_modSlotsModel->ResetModificationModels();
        m_aggregatedModBuffs->ClearValues();
        return;
    }
    m_buffedUnitModel->SetData(flagship->UnitTemplate, flagship->StatsOverrides, *services);
    if (repair && repair->Progress) {
        // Asked for at the first repair, so that a commander model needs the service only once there is one.
        if (!m_progressPointsService) m_progressPointsService = services->GetProvider<IProgressPointsService>();
        m_isRepairing->SetValue(true);
        // End time and duration are asked for again on every update that finds a repair, so the
        // timer follows a changed estimate.
        m_repairProgress->SetByEndTimeAndDuration(m_progressPointsService->GetEstimatedCompletionTime(repair->Progress),
                                                  m_progressPointsService->GetExtrapolatedDuration(repair->Progress));
        OnRepairStarted();
    } else {
        m_isRepairing->SetValue(false);
        m_repairProgress->Clear();
        OnRepairComplete();
    }
    m_modSlotsModel->SetData(flagship);
    m_aggregatedModBuffs->SetValue("");
    // GetAggregateBuffSetModel builds a new model on each call and attaches it to nothing, so it
    // has to be disposed here once its buffs are merged.
    const auto aggregate = m_modSlotsModel->GetAggregateBuffSetModel();
    m_aggregatedModBuffs->CombineBuffSet(*aggregate);
    aggregate->Dispose();
}

void CommanderFlagshipModel::ConfigureProxyToFreeRush(ProxyModel& proxy) {
    // The proxy gets a shared constant false, whatever the repair state is.
    Services.Lock()->GetProvider<ISharedModelService>()->GetConstantBoolModel(false, Ref<ProxyModel>(&proxy));
}

}  // namespace Brask
