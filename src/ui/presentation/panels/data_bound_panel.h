#pragma once

#include "ui/binding/binders/binding_container.h"
#include "ui/presentation/panels/panel_base.h"

namespace Brask {

/// A panel whose binders bind while it is shown. It stays invisible until a frame has passed since the last of them
/// registered and all are ready.
class DataBoundPanelBase : public PanelBase, public IBindingContainer {
public:
    Ref<IBindingContainerImplementation> GetBindingContainerImplementation() override;

    bool IsPreparingForDisplay() const { return m_isPreparingForDisplay; }
    void PrepareForDisplay() override;
    void ResetLastBindingFrame();

    void Show(bool skipAnimation = false) override;
    void OnHideComplete() override;

protected:
    /// To be called in every late frame of the preparation.
    void UpdateReadyForDisplay();
    void OnDestroy() override;

private:
    void OnBinderRegistered(const Ref<ISmartBinder>& /*binder*/) { ResetLastBindingFrame(); }

    Ref<BindingContainerImpl> m_bindingContainerImpl;
    bool m_isPreparingForDisplay = false;
    int m_frameThatLastBindingWasRegistered = -1;
    float m_originalCanvasGroupAlpha = -1;
};

/// A bound panel with nothing of the game about it.
class DataBoundPanel final : public DataBoundPanelBase {
public:
    static void Describe(Fields<DataBoundPanel>& fields);

    float HideTimeoutSeconds() const override { return HideTimeout; }

    float HideTimeout = 2;

private:
    void OnLateFrame() override { UpdateReadyForDisplay(); }
};

}  // namespace Brask
