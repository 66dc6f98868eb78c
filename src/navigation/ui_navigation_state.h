#pragma once

#include "engine/scene/time.h"
#include "states/stately/stately_state.h"
#include "ui/presentation/panels/back_button.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

/// Shows a panel group of class `T` while its state is active, and keeps the state unloading until the panels are gone
/// or a time is up.
template <class T>
class UINavigationStateBase : public StatelyBehaviour {
public:
    void OnStateEnter() override {
        StatelyBehaviour::OnStateEnter();
        if (m_panelGroup) m_panelGroup->Show();
    }

    void OnStateStartUnloading() override {
        StatelyBehaviour::OnStateStartUnloading();
        m_hasUnloadTimedOut = false;
        m_unloadStartTimestamp = Engine::Time::RealTime();
        if (m_panelGroup) m_panelGroup->Hide(false);
    }

    void OnStateUnloadingUpdate(float /*deltaTime*/) override {
        if (Engine::Time::RealTime() - m_unloadStartTimestamp > UnloadTimeout()) m_hasUnloadTimedOut = true;
    }

    bool IsDoneUnloading() override {
        return !m_panelGroup || m_hasUnloadTimedOut || m_panelGroup->AreAllPanelsHidden();
    }

protected:
    /// In real seconds.
    virtual float UnloadTimeout() const = 0;

    Ref<T> m_panelGroup;

private:
    float m_unloadStartTimestamp = 0;
    bool m_hasUnloadTimedOut = false;
};

/// A screen: the panels and data providers that its content lists, and its answer to the back button.
class UINavigationState : public UINavigationStateBase<BraskPanelGroup> {
public:
    static void Describe(Fields<UINavigationState>& fields);

    bool NeedsReenter() override;
    void OnStateEnter() override;
    bool HandleStateEvent(int eventId, const Values& eventParameters) override;

    std::vector<String> Panels;

    /// Suspended while this screen shows.
    std::vector<String> PanelsToDeactivate;

    /// Names in `DataProviderFactories`.
    std::vector<String> DataProviders;
    AndroidBackButtonStateResponse AndroidBackButtonResponse = AndroidBackButtonStateResponse::None;
    String BackButtonAction;

protected:
    float UnloadTimeout() const override { return 5; }
};

}  // namespace Brask
