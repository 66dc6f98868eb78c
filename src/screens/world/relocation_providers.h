#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/ui_action_registry.h"

// The screens around the two consumables that move things between planets: the residents of the selected planet with
// the base's relocation cooldown, the relocation and remote deployment confirmations, and the withdrawal of the
// remote deployment.

namespace Brask {

class IConsumableRequestsService;
class IEntitySelectionService;
class INavigationService;
class RuntimeEntity;

/// "DisplayData" of one planet.
class POIResidentsModel final : public NamedModelCollection {
public:
    POIResidentsModel(IServiceContext& services, String collectionName, const Ref<RuntimeEntity>& poiEntity);
};

/// The residents screen of the planet selected on the sector map, with the countdown of the base's relocation
/// cooldown; "relocate" leads on to the relocation confirmation.
class POIResidentsDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr int64_t RELOCATE_TIMER_TICK_MILLIS = 1000;

    void Initialize(IServiceContext& services) override;

    float GetRelocateCooldownPercent() const;
    bool IsTimerRunning() const { return m_timerRunning; }
    /// One tick of the countdown, as the timer gives it once a second.
    void OnRelocateTimerTick();

private:
    void OnFrame();
    void DisposeTimer();
    void SetRemainingText();
    void HandleRelocateAction(std::string_view actionName, const Values& actionParams);
    void OnDispose() override;

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<INavigationService> m_navigationManager;
    Ref<BoolModel> m_relocateCooldownComplete;
    Ref<FloatModel> m_relocateCooldownPercentModel;
    Ref<StringModel> m_relocateTimerModel;
    Subscriptions m_timer;
    bool m_timerRunning = false;
    double m_nextTickAt = 0;
    int64_t m_relocateTimeRemainingMillis = 0;
    int64_t m_relocateCooldownPeriod = 0;
};

/// The base of the two confirmations that spend a consumable on the selected planet, or open the store on it when the
/// player owns none. "Confirm" spins while the request runs, so that one press spends one item.
class POIConsumableConfirmationDataProvider : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

protected:
    POIConsumableConfirmationDataProvider(String consumableName, String costKey, String costTextId);

    virtual void OnUseSucceeded();
    bool OwnsConsumable() const;
    void ShowErrorPopup(const String& title, const String& message);
    ActionContextValue CalculateActionContextValue(bool isWaitingOnAsyncOperation) const;
    void OnDispose() override;

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<IEntitySelectionService> m_entitySelectionService;
    Ref<AsyncActionContextManager> m_actionContextManager;
    bool m_isLeavingState = false;

private:
    void HandleConfirmAction(std::string_view actionName, const Values& actionParams);
    void Use(const Ref<AsyncActionContextManager>& manager);
    void OpenStore();

    String m_consumableName;
    String m_costKey;
    String m_costTextId;
};

/// Moves the local player's base to the selected planet with "con_relocate_base".
class POIRelocationDataProvider final : public POIConsumableConfirmationDataProvider {
public:
    POIRelocationDataProvider();
};

/// Stations the remote deployment on the selected planet with "con_remote_deployment".
class POIRemoteDeploymentDataProvider final : public POIConsumableConfirmationDataProvider {
public:
    POIRemoteDeploymentDataProvider();

protected:
    void OnUseSucceeded() override;
};

/// Withdraws the remote deployment on "RemoveRemoteDeployment" and closes the menu once the server agreed.
class RemoveRemoteDeploymentDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void HandleRemoveRemoteDeploymentAction(std::string_view actionName, const Values& actionParams);
};

}  // namespace Brask
