#pragma once

#include <mutex>

#include "contracts/services/i_transition_coordinator_service.h"

namespace Brask {

class IPanelGroup;
class BraskUIDataProviderBase;
class ICameraWipeService;
class IServiceContext;

/// Brings the loading screens in line with the open requests, once a frame. It also lowers the frame rate and keeps
/// the screen awake meanwhile, and owns the data providers that the loading screens bind to.
class TransitionCoordinatorService final : public ITransitionCoordinatorService, public Disposable {
public:
    explicit TransitionCoordinatorService(IServiceContext& services);

    void RegisterLoadingScreenRequest(TransitionId transitionId, Action callback = nullptr) override;
    void UnregisterLoadingScreenRequest(TransitionId transitionId) override;
    void Reset(bool immediate) override;
    bool IsLoadingScreenActive() const override;
    bool IsAnyLoadingScreenActive() const override { return IsGameSceneInvisible() || IsWipePlaying(); }
    bool IsGameSceneInvisible() const override;
    std::vector<TransitionId> OpenRequests() const override;

    void Update();

private:
    void OnDispose() override;

    /// In the first frame, when the services that come after this one exist.
    void LateInit();
    bool IsWipePlaying() const;
    void ShowFullLoadingScreen();
    void StartWipeIn();
    void OnWipeInComplete();
    void OnLoadingPanelShown();
    void TakeDownGeneralLoading();
    void HideWipe();

    WeakRef<IServiceContext> m_services;
    WeakRef<ICameraWipeService> m_wipeService;
    Ref<IPanelGroup> m_loadingScreenPanelGroup;
    Ref<IPanelGroup> m_generalLoadingPanelGroup;
    std::vector<Ref<BraskUIDataProviderBase>> m_dataProviders;
    bool m_loaded = false;

    /// Guards the two lists below.
    mutable std::mutex m_mutex;
    std::vector<TransitionId> m_loadingScreenRequests;
    std::vector<Action> m_wipesCompleteCallbacks;
};

}  // namespace Brask
