#pragma once

#include "core/delegate.h"
#include "engine/scene/component.h"
#include "states/i_application_state_service.h"
#include "states/state.h"

namespace Brask {

class DataProcessorCollection;
class TesselWrapperBase;

/// The root state, and the owner of everything that lives for the whole run: the services, the network controller and
/// the application-wide processors. Its children are the boot flow and the navigation container.
class ApplicationState final : public State, public virtual IDisposable {
public:
    // The SDK wrapper, for code with no registry at hand. Null outside a run. The service context and the network
    // controller are reached as `IServiceContext::Instance()` and `NetworkController::Instance()`.
    static Ref<TesselWrapperBase>& TesselWrapper();

    /// The boot flow is entered by the first `Update`.
    ApplicationState();
    ~ApplicationState() override;

    /// Leaves the active states and disposes the services, so that another application state can be built.
    void Dispose() override;

private:
    bool OnEvent(const Ref<StateEvent>& stateEvent) override;
    void CreateDataProcessors();
    void CreateStateMachine();
    void OnLowMemory();

    Ref<DataProcessorCollection> m_processors;
    Subscriptions m_subscriptions;
    bool m_isDisposed = false;
};

class ApplicationStateService final : public IApplicationStateService {
public:
    explicit ApplicationStateService(WeakRef<Brask::ApplicationState> state) : m_state(std::move(state)) {}

    Ref<State> ApplicationState() const override { return m_state.Lock(); }

private:
    WeakRef<Brask::ApplicationState> m_state;
};

/// Makes the application state when it starts, and drives it. The first scene carries exactly one.
class ApplicationStateBehaviour final : public Engine::Component {
public:
    const Ref<Brask::ApplicationState>& ApplicationState() const { return m_applicationState; }

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    Ref<Brask::ApplicationState> m_applicationState;
};

}  // namespace Brask
