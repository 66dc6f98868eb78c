/*
 * Polls a bound number model on each application update and ends a scripted step once the number
 * equals the target. `Start` hooks `Check` to the update event and adds the checker to one global
 * list; `Stop` undoes both. `Check` keeps the order action in step with the count and stops itself
 * on success or when the services are gone, while `StopAll` stops whatever the list holds.
 */
#include "first_session/script/ftue_train_unit_count_checker.h"

#include "core/global.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "screens/base/units/unit_training_build_ships_model.h"
#include "services/game/player/player_history_service.h"

namespace Brask {
namespace {

struct RunningCheckers {
    std::vector<Ref<FTUETrainUnitCountChecker>> List;
};

std::vector<Ref<FTUETrainUnitCountChecker>>& Running() {
    return Global<RunningCheckers>::Get().List;
}

UIDataKey CountKey() {
    auto key = UIDataKey::CreateDataKey("UnitTraining.BuildShips.NumToTrain");
    return key ? *key : UIDataKey();
}

UIDataKey BuildShipsKey() {
    auto key = UIDataKey::CreateDataKey("UnitTraining.BuildShips");
    return key ? *key : UIDataKey();
}

}  // namespace

FTUETrainUnitCountChecker::FTUETrainUnitCountChecker(IServiceContext& services, String endEvent, int32_t targetCount)
    : m_services(&services), m_endEvent(std::move(endEvent)), m_targetCount(targetCount) {}

void FTUETrainUnitCountChecker::Start() {
    if (m_running) return;
    const Ref<IServiceContext> services = m_services.Lock();
    services->GetProvider<IApplicationManager>()->OnUpdate.Add(Bind(this, &FTUETrainUnitCountChecker::Check));
    // This reference owns the checker while it runs, so a caller may drop its own right after
    // `Start`.
    Running().push_back(Ref(this));
    m_running = true;
}

void FTUETrainUnitCountChecker::Stop() {
    if (!m_running) return;
    m_running = false;
    // Erasing the list's entry may release the last other reference, so this one keeps the object
    // alive until `Stop` returns.
    const Ref<FTUETrainUnitCountChecker> self(this);
    if (const auto services = m_services.Lock()) {
        if (const auto application = services->TryGetServiceProvider<IApplicationManager>())
            application->OnUpdate.Remove(Bind(this, &FTUETrainUnitCountChecker::Check));
    }
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), self), running.end());
}

void FTUETrainUnitCountChecker::StopAll() {
    // A copy, because each `Stop` erases from the shared list and would invalidate the loop's
    // iterators.
    const auto running = Running();
    for (const auto& checker : running) checker->Stop();
}

void FTUETrainUnitCountChecker::Check() {
    const Ref<FTUETrainUnitCountChecker> self(this);
    const auto services = m_services.Lock();
    if (!services) return Stop();
    const auto providers = services->TryGetServiceProvider<IUIDataProvidingService>();
    const auto model = providers ? providers->TryGetModel<BoundedNumberModel>(CountKey()) : nullptr;
    // Equality, not a minimum: with a target of 5, a count of 6 still blocks the order, as does a
    // missing model.
    const bool reached = model && model->AsInt() == m_targetCount;
    // Until the count is the script's, the shipyard orders nothing: an order of fewer would take the queue and leave
    // the step waiting for a count that can no longer be set.
    if (const auto ships = providers ? providers->TryGetModel<ModelBase>(BuildShipsKey()) : nullptr)
        ships->SetActionContextValue("Order", reached ? ActionContextValue::Valid : ActionContextValue::Invalid);
    if (!reached) return;
    // Unhooked first, so that no later update records the event again.
    Stop();
    UnitTrainingBuildShipsModel::SetSliderActionContext(ActionContextValue::Invalid);
    model->SetActionContextValue("Set", ActionContextValue::Invalid);
    services->GetProvider<IPlayerHistoryService>()->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, m_endEvent);
}

}  // namespace Brask
