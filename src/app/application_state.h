#pragma once

#include "app/states/state.h"
#include "core/delegate.h"
#include "engine/scene/component.h"

namespace Brask {

class DataProcessorCollection;
class NetworkController;
class TesselWrapperBase;

/// The root state, and the owner of everything that lives for the whole run: the services, the network controller and
/// the application-wide processors. Its children are the boot flow and the navigation container.
class ApplicationState final : public State, public virtual IDisposable {
public:
    static constexpr int TARGET_GAMEPLAY_FRAMERATE = 30;
    static constexpr int TARGET_LOADING_FRAMERATE = 15;

    // For code with no registry at hand. Null outside a run; tests that build no application state set them.
    static Ref<IServiceContext>& ServiceInstance();
    static Ref<Brask::NetworkController>& NetworkController();
    static Ref<TesselWrapperBase>& TesselWrapper();

    static void SetTargetFrameRate(int value);
    static void SetSleepTimeout(int value);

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
