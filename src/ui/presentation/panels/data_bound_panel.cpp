/*
 * Keeps a panel transparent until its binders have settled, then restores its alpha and reports it
 * ready. The binding container is made on first use, and a binder that registers restarts the wait
 * for a new frame. Binding is switched on by Show and off only when the hide animation has ended.
 */
#include "ui/presentation/panels/data_bound_panel.h"

#include "core/fields.h"
#include "engine/canvas/canvas_group.h"
#include "engine/scene/time.h"

namespace Brask {

Ref<IBindingContainerImplementation> DataBoundPanelBase::GetBindingContainerImplementation() {
    if (!m_bindingContainerImpl) {
        m_bindingContainerImpl = Make<BindingContainerImpl>(GetSceneObject(), false);
        m_bindingContainerImpl->BinderRegistered.Add(Bind(this, &DataBoundPanelBase::OnBinderRegistered));
    }
    return m_bindingContainerImpl;
}

void DataBoundPanelBase::PrepareForDisplay() {
    if (CanvasGroup) {
        // A preparation that was broken off has left the panel transparent.
        if (!m_isPreparingForDisplay) m_originalCanvasGroupAlpha = CanvasGroup->Alpha();
        CanvasGroup->SetAlpha(0);
    }
    // Set after the test above, which needs the old value: a second call during preparation would
    // read alpha 0 and must not save it.
    m_isPreparingForDisplay = true;
    ResetLastBindingFrame();
}

void DataBoundPanelBase::ResetLastBindingFrame() {
    m_frameThatLastBindingWasRegistered = Engine::Time::FrameNumber();
}

void DataBoundPanelBase::UpdateReadyForDisplay() {
    // If the last binder registered in frame 100, this returns throughout frame 100 and lets the
    // check below run from 101 on.
    if (!m_isPreparingForDisplay || m_frameThatLastBindingWasRegistered >= Engine::Time::FrameNumber()) return;
    if (!GetBindingContainerImplementation()->AreAllBindersReadyForDisplay()) return;
    if (CanvasGroup) CanvasGroup->SetAlpha(m_originalCanvasGroupAlpha);
    // Cleared before the hook, so code that it runs sees the preparation as over.
    m_isPreparingForDisplay = false;
    OnPreparedForDisplay();
}

void DataBoundPanelBase::Show(bool skipAnimation) {
    GetBindingContainerImplementation()->SetIsBindingEnabled(true);
    PanelBase::Show(skipAnimation);
}

void DataBoundPanelBase::OnHideComplete() {
    if (CurrentAnimationState() != UIAnimationStateBasic::AnimatingOut) return;
    GetBindingContainerImplementation()->SetIsBindingEnabled(false);
    PanelBase::OnHideComplete();
}

void DataBoundPanelBase::OnDestroy() {
    // The field is used rather than the getter, which would build a container just to tear it
    // down.
    if (m_bindingContainerImpl) m_bindingContainerImpl->Teardown();
}

void DataBoundPanel::Describe(Fields<DataBoundPanel>& fields) {
    fields.Base<DataBoundPanelBase>().Add("HideTimeout", &DataBoundPanel::HideTimeout);
}

}  // namespace Brask
