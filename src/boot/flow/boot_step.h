#pragma once

#include "boot/flow/bootflow_state.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "foundation/operation.h"
#include "foundation/service_context.h"

namespace Brask {

/// A step of the boot flow. What it starts through the helpers below is undone when it is left, so an override of
/// `OnLeave` calls this one's.
class BootStep : public HierarchicalState<BootflowState> {
public:
    using HierarchicalState::HierarchicalState;

protected:
    template <class T>
    Ref<T> Get() const {
        return Services().GetProvider<T>();
    }
    void Advance(const String& transitionName) { Parent()->Advance(transitionName); }
    /// For the progress display.
    void SetActivity(String text);
    /// Shows the retry box with the translation of the id.
    void RaiseError(std::string_view textId);
    /// For steps in which no box can be shown: takes an error event by reporting it.
    bool ReportQuietly(const Ref<StateEvent>& stateEvent);

    void ShowLoadingScreen(TransitionId id);
    /// With a data provider of that class, unless the name is empty. The panel asks the player, who is waited on
    /// while the step lasts.
    void ShowPanel(const String& panelId, const String& providerClass = {});
    /// Tells the loading screen that the player is asked, until the step is left, so that it says no more that the
    /// client is busy.
    void WaitOnPlayer();
    void ListenTo(const String& uiAction, Action listener);
    /// Cancels the operation on leaving, and raises the text as an error if it fails before that.
    template <class T>
    Ref<T> Supervise(Ref<T> operation, const char* errorTextId) {
        CancelOnLeave(operation);
        operation->OnFailure([self = WeakRef(this), errorTextId](const auto&, const auto&) {
            if (self) self->RaiseError(errorTextId);
        });
        return operation;
    }
    void CancelOnLeave(const Ref<OperationBase>& operation);

    void OnLeave() override { m_whileEntered.Clear(); }

    Subscriptions m_whileEntered;
};

}  // namespace Brask
