/*
 * Builds the running game in one constructor and takes it apart again in `Dispose`. The
 * constructor publishes the service context and the network controller as globals, fills the
 * registry, attaches the processors to the entity manager and only then builds the two child
 * states, so each step can rely on the ones before it. From then on the behaviour at the end
 * passes every frame to `Update`, and a `Restart` event sends the state machine back to the boot
 * flow. `Dispose` empties the globals again, so that a later instance starts afresh.
 */
#include "app/application_state.h"

#include <ranges>

#include "app/service_setup.h"
#include "app/states/navigation_container_state.h"
#include "boot/flow/bootflow_state.h"
#include "contracts/app/application_types.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "core/object.h"
#include "engine/assets/load_operation.h"
#include "engine/platform/device.h"
#include "engine/runtime.h"
#include "engine/scene/time.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/device/memory_utils.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_controller.h"
#include "network/settings/brask_server_settings.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

Ref<TesselWrapperBase>& ApplicationState::TesselWrapper() {
    return Global<Ref<TesselWrapperBase>, ApplicationState>::Get();
}

ApplicationState::ApplicationState() : State(Make<ServiceContext>()) {
    // Both globals have to be set before `SetUpServices`, whose last step already calls the
    // network controller through `Instance()`.
    IServiceContext::Instance() = &Services();
    NetworkController::Instance() = Make<NetworkController>();
    SetUpServices(*this);
    CreateDataProcessors();
    CreateStateMachine();
    ApplicationEngineSettings::SetTargetFrameRate(TARGET_GAMEPLAY_FRAMERATE);
    // Loading may take most of each frame: the loading screens cover the game meanwhile.
    Engine::SetBackgroundLoadingPriority(Engine::LoadingPriority::High);
    // The context is held weakly, so this subscription does not keep the registry alive. Once the
    // context is gone the handler answers false and sends nothing.
    m_subscriptions.Add(TAFBrask::OnGetServiceContext, [services = WeakRef<IServiceContext>(&Services())] {
        const auto context = services.Lock();
        if (!context) return false;
        TAFBrask::RespondGetServiceContext(*context);
        return true;
    });
    m_subscriptions.Add(MemoryUtils::Subscribe(Bind(this, &ApplicationState::OnLowMemory)));

    if (HasUsageSharingConsent()) Engine::Device::CrashReporter().Start();
    const auto& server = BraskServerSettings::Instance();
    GameStateLogger::SetKeyValue(GameStateLoggerKeys::CURRENT_SERVER_ADDRESS, server.CurrentServerAddress());
    GameStateLogger::SetKeyValue(GameStateLoggerKeys::CURRENT_GALAXY, server.CurrentGalaxyId());
    GameStateLogger::LogMessage("ApplicationState: Initialized.");
}

ApplicationState::~ApplicationState() = default;

void ApplicationState::CreateDataProcessors() {
    m_processors = CreateApplicationProcessors(Services());
    m_processors->InitializeProcessors();
    m_processors->AddProcessors(*Services().EntityManager());
}

void ApplicationState::CreateStateMachine() {
    AddTransition("enter_bootflow", Make<BootflowState>(*this));
    AddTransition("enter_navigation_container", Make<NavigationContainerState>(*this));
    DoTransition("enter_bootflow");
}

bool ApplicationState::OnEvent(const Ref<StateEvent>& stateEvent) {
    if (!stateEvent.Is<Restart>()) return false;
    DoTransition("enter_bootflow");
    // A transition takes effect only in an update, so one with no elapsed time is run here.
    // Without it `ActiveState()` would not yet be the boot flow, and the event would go to the
    // wrong state.
    Update(0);
    ActiveState()->TriggerEvent(stateEvent);
    return true;
}

void ApplicationState::OnLowMemory() {
    GameStateLogger::LogMessage("Low memory warning.");
    GameStateLogger::SetKeyValue(GameStateLoggerKeys::LOW_MEMORY_WARNING, MemoryUtils::NumberOfLowMemoryWarnings());
}

void ApplicationState::Dispose() {
    // The flag is set before any work is done, so a second or nested call returns at once.
    if (std::exchange(m_isDisposed, true)) return;
    m_subscriptions.Clear();

    // The screens go first, while the services that they let go of are still there.
    if (auto navigation = Services().TryGetServiceProvider<INavigationService>().As<IDisposable>())
        navigation->Dispose();
    // Each step is caught on its own: a state that throws while leaving does not stop the
    // processors from being removed or the services from being disposed.
    CatchAndLog("leaving the states", [this] { Leave(); });
    CatchAndLog("removing the processors", [this] {
        m_processors->RemoveProcessors(*Services().EntityManager());
        m_processors->ClearProcessors();
    });
    const auto providers = dynamic_cast<ServiceContext&>(Services()).RegisteredProviders().Values();
    // Walked backwards, because a service may hold others that were registered before it and
    // should go ahead of them.
    for (const auto& provider : providers | std::views::reverse) {
        if (auto service = provider.As<IDisposable>()) CatchAndLog(provider->ToString(), [&] { service->Dispose(); });
    }
    NetworkController::Instance()->Dispose();
    GameStateLogger::LogMessage("ApplicationState: Disposed.");

    // The registry and the globals are emptied only now, so that each `Dispose` above can still
    // look up other services.
    Services().ClearServiceProviders();
    IServiceContext::Instance() = nullptr;
    NetworkController::Instance() = nullptr;
    TesselWrapper() = nullptr;
}

void ApplicationStateBehaviour::OnStart() {
    // A constructor that throws leaves `m_applicationState` null, which is why `OnFrame` checks
    // it.
    if (!CatchAndLog("starting the game", [this] { m_applicationState = Make<Brask::ApplicationState>(); })) {
        Engine::Runtime::Instance().Quit(1);
    }
}

void ApplicationStateBehaviour::OnFrame() {
    if (m_applicationState) m_applicationState->Update(Engine::Time::DeltaTime());
}

void ApplicationStateBehaviour::OnDestroy() {
    // The member is emptied first, so nothing that runs during the disposal can reach the state
    // through this component.
    if (const auto state = std::exchange(m_applicationState, nullptr)) state->Dispose();
}

}  // namespace Brask
