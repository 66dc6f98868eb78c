/*
 * Decides from a list of open requests what covers the game while it loads. Other code adds and
 * removes requests, and Update compares the list with what is on screen and moves one step at a
 * time. Some requests need the full loading screen; the others get a wipe in, then the general
 * loading panel, then a wipe out. The mutex guards the request list and the waiting callbacks,
 * which are the state shared with callers.
 */
#include "services/game/transitions/transition_coordinator_service.h"

#include "contracts/app/application_types.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/containers.h"
#include "engine/platform/screen.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/service_context.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/transitions/i_camera_wipe_service.h"

namespace Brask {
namespace {

constexpr const char* LoadingScreenProviders[] = {
    "DLCDataProvider",    "NetworkStatusDataProvider", "SocketStatusDataProvider",  "ClientConfigDataProvider",
    "SystemDataProvider", "ClientDataProvider",        "HublineStatusDataProvider",
};

// One such request among several is enough for Update to choose the full loading screen.
bool NeedsFullLoadingScreen(TransitionId id) {
    using enum TransitionId;
    return id == BOOTFLOW || id == CLIENT_CONFIG_SETUP || id == DATA_DOWNLOAD || id == DATA_LOADING ||
           id == DLC_LOADING || id == UI_STATE_SETUP;
}

}  // namespace

TransitionCoordinatorService::TransitionCoordinatorService(IServiceContext& services)
    : m_services(&services),
      m_loadingScreenPanelGroup(
          services.GetProvider<IUIPanelService>()->CreatePanelGroup(services, {"LoginDownloadingMenu"})),
      m_generalLoadingPanelGroup(services.GetProvider<IUIPanelService>()->CreatePanelGroup(services, {"GeneralLoading"},
                                                                                           {"TipListDataProvider"})) {
    ApplicationEngineSettings::SetSleepTimeout(Engine::Screen::SystemSleepTimeout);
    // The wipe must stay until the panel has fully appeared, or the scene would show through; this
    // event tells when.
    m_generalLoadingPanelGroup->AnimateInComplete += Bind(this, &TransitionCoordinatorService::OnLoadingPanelShown);
}

// An id is listed once but each callback is kept: two calls with DLC_LOADING leave one request and
// two callbacks. A single unregister then ends the request for both callers.
void TransitionCoordinatorService::RegisterLoadingScreenRequest(TransitionId transitionId, Action callback) {
    std::scoped_lock lock(m_mutex);
    if (callback) m_wipesCompleteCallbacks.push_back(std::move(callback));
    if (!Contains(m_loadingScreenRequests, transitionId)) m_loadingScreenRequests.push_back(transitionId);
}

void TransitionCoordinatorService::UnregisterLoadingScreenRequest(TransitionId transitionId) {
    std::scoped_lock lock(m_mutex);
    std::erase(m_loadingScreenRequests, transitionId);
}

void TransitionCoordinatorService::Reset(bool immediate) {
    // The walk uses a copy, since each step erases from the real list.
    for (const TransitionId id : OpenRequests()) UnregisterLoadingScreenRequest(id);
    // Without immediate, the panels stay until the next Update finds the list empty.
    if (!immediate || !m_loadingScreenPanelGroup->IsActive()) return;
    m_loadingScreenPanelGroup->Hide(true);
    ApplicationEngineSettings::SetTargetFrameRate(TARGET_GAMEPLAY_FRAMERATE);
}

// Counts a playing wipe but not the general loading panel, while IsGameSceneInvisible does the
// reverse. During a wipe out with no requests and both panels gone, this is true and the other
// false.
bool TransitionCoordinatorService::IsLoadingScreenActive() const {
    return m_loadingScreenPanelGroup->IsActive() || IsWipePlaying() || !OpenRequests().empty();
}

bool TransitionCoordinatorService::IsGameSceneInvisible() const {
    return m_generalLoadingPanelGroup->IsActive() || m_loadingScreenPanelGroup->IsActive() || !OpenRequests().empty();
}

void TransitionCoordinatorService::Update() {
    if (IsDisposed()) return;
    // Done here and not in the constructor, so the providers and the wipe service are looked up
    // only at the first update.
    if (!m_loaded) LateInit();
    // One snapshot serves the whole update, so a request registered meanwhile cannot make the
    // branches and the sleep setting disagree.
    const auto requests = OpenRequests();
    if (requests.empty()) {
        m_loadingScreenPanelGroup->Hide(true);
        TakeDownGeneralLoading();
        ApplicationEngineSettings::SetTargetFrameRate(TARGET_GAMEPLAY_FRAMERATE);
    } else if (std::ranges::any_of(requests, NeedsFullLoadingScreen)) {
        ShowFullLoadingScreen();
        // A wipe is started only when nothing covers the scene yet. If DLC_LOADING ends while
        // another request stays open, the full loading screen remains until the list is empty.
        TakeDownGeneralLoading();
    } else if (!m_loadingScreenPanelGroup->IsActive() && !m_generalLoadingPanelGroup->IsActive() && !IsWipePlaying()) {
        StartWipeIn();
    }
    // The device is kept awake while any request is open, as loading may run long without a touch.
    ApplicationEngineSettings::SetSleepTimeout(requests.empty() ? Engine::Screen::SystemSleepTimeout
                                                                : Engine::Screen::NeverSleep);
}

void TransitionCoordinatorService::OnDispose() {
    m_generalLoadingPanelGroup->Hide(true);
    m_loadingScreenPanelGroup->Hide(true);
    const auto dataProviding = m_services ? m_services->TryGetServiceProvider<IUIDataProvidingService>() : nullptr;
    // Providers are disposed even when the service they were added to is already gone.
    for (const auto& provider : std::exchange(m_dataProviders, {})) {
        if (dataProviding) dataProviding->RemoveDataProvider(provider);
        provider->Dispose();
    }
    std::scoped_lock lock(m_mutex);
    m_wipesCompleteCallbacks.clear();
}

void TransitionCoordinatorService::LateInit() {
    // Set first, so the setup is not repeated by a later update.
    m_loaded = true;
    const auto services = m_services.Lock();
    m_wipeService = services->TryGetServiceProvider<ICameraWipeService>();
    for (const char* name : LoadingScreenProviders) {
        // A name without a registered factory is skipped.
        if (!DataProviderFactories::Contains(name)) continue;
        m_dataProviders.push_back(DataProviderFactories::Create(name).CastTo<BraskUIDataProviderBase>());
        services->GetProvider<IUIDataProvidingService>()->AddDataProvider(m_dataProviders.back());
    }
    // A separate loop, so all providers have been added before the first is initialized.
    for (const auto& provider : m_dataProviders) provider->Initialize(*services);
}

std::vector<TransitionId> TransitionCoordinatorService::OpenRequests() const {
    std::scoped_lock lock(m_mutex);
    return m_loadingScreenRequests;
}

bool TransitionCoordinatorService::IsWipePlaying() const {
    return m_wipeService && m_wipeService->IsWipePlaying();
}

void TransitionCoordinatorService::ShowFullLoadingScreen() {
    if (m_loadingScreenPanelGroup->IsActive()) return;
    m_loadingScreenPanelGroup->Show();
    ApplicationEngineSettings::SetTargetFrameRate(TARGET_LOADING_FRAMERATE);
}

void TransitionCoordinatorService::StartWipeIn() {
    // Input stays off until OnWipeInComplete turns it on again, so that method must be reached on
    // every path.
    m_services->GetProvider<IEventSystemService>()->DisableEventSystem();
    const Action onComplete = Bind(this, &TransitionCoordinatorService::OnWipeInComplete);
    // Without a wipe service or manager nothing would call back, so the completion runs at once.
    if (!m_wipeService || !m_wipeService->PlayIn(onComplete)) onComplete();
}

void TransitionCoordinatorService::OnWipeInComplete() {
    m_services->GetProvider<IEventSystemService>()->EnableEventSystem();
    m_generalLoadingPanelGroup->Show();
    std::unique_lock lock(m_mutex);
    const auto callbacks = std::exchange(m_wipesCompleteCallbacks, {});
    // Callbacks run outside the lock, so they may register or unregister requests and do not hold
    // up other threads.
    lock.unlock();
    for (const Action& callback : callbacks) callback();
}

void TransitionCoordinatorService::OnLoadingPanelShown() {
    HideWipe();
    ApplicationEngineSettings::SetTargetFrameRate(TARGET_LOADING_FRAMERATE);
}

void TransitionCoordinatorService::TakeDownGeneralLoading() {
    // While a wipe plays the panel is left alone; a later Update tries again.
    if (!m_generalLoadingPanelGroup->IsActive() || IsWipePlaying()) return;
    // The wipe out starts before the panel is hidden, so the wipe covers the scene when the panel
    // goes. If it cannot play, the wipe is hidden directly.
    if (m_wipeService && !m_wipeService->PlayOut(Bind(this, &TransitionCoordinatorService::HideWipe))) HideWipe();
    m_generalLoadingPanelGroup->Hide(true);
}

void TransitionCoordinatorService::HideWipe() {
    if (m_wipeService) m_wipeService->Hide();
}

}  // namespace Brask
