#pragma once

#include "contracts/ui/popup_types.h"
#include "ui/presentation/panels/panel_base.h"

namespace Brask {

/// A panel that closes with an outcome. The object is used again: each showing starts with `Initialize` and ends with
/// `CleanUp`.
class PopupBase : public PanelBase {
public:
    /// After the outro of a close; not when the popup was only pushed aside.
    using PopupEventDelegate = Event<const Ref<PopupBase>&>;
    PopupEventDelegate PopupClosed;

    static void Describe(Fields<PopupBase>& fields);

    /// False for details of the wrong kind.
    virtual bool Initialize(const Ref<PopupInitializationDetails>& details);
    virtual void CleanUp();

    void CloseWithDefaultAction();

    /// Still runs the close action.
    void CloseWithoutAction(bool skipAnimation = false);
    void TriggerPopupClosed() { PopupClosed.Raise(this); }

    void PrepareForDisplay() override {}
    void OnHideComplete() override;
    /// A panel that comes to its layer while it shows, such as a notice, goes in beneath it.
    bool StaysInFront() const override { return true; }

    /// It is being closed.
    bool AreActionsComplete = false;
    Action DefaultAction;
    Action CloseAction;

protected:
    void OnDestroy() override { CleanUp(); }

    /// Runs the action and the close action, and then hides. The actions may open other popups.
    void RunAndClose(Action action, bool skipAnimation = false);

private:
    void Close() { CloseWithoutAction(); }

    /// Changes with every clean-up.
    int m_showing = 0;
};

}  // namespace Brask
