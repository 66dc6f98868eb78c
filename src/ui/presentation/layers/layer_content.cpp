/*
 * Keeps a layer's tally of active content in step with showing and hiding. PreAnimateIn registers
 * the content and OnHideComplete takes it off again, so it still counts during its outro.
 * m_isRegisteredWithLayer pairs the two calls, and SetContainingLayer carries a live registration
 * over to the new layer.
 */
#include "ui/presentation/layers/layer_content.h"

#include "engine/scene/scene_object.h"
#include "ui/presentation/layers/ui_layer.h"

namespace Brask {

Ref<LayerContent> LayerContent::TryGetLayerContent(const Ref<Engine::SceneObject>& uiContent) {
    return uiContent->GetComponentInParent<LayerContent>();
}

void LayerContent::SetContainingLayer(const Ref<UILayer>& layer) {
    if (m_isRegisteredWithLayer && ContainingLayer() != layer) {
        // Must run before m_containingLayer changes below, as ContainingLayer() still has to give
        // the old layer.
        UnregisterWithLayer(ContainingLayer());
        RegisterWithLayer(layer);
    }
    m_containingLayer = layer;
}

bool LayerContent::CanHandleLayerEvent() const {
    const auto state = CurrentAnimationState();
    return state == UIAnimationStateBasic::AnimatingIn || state == UIAnimationStateBasic::Shown;
}

void LayerContent::PreAnimateIn() {
    HidableUIElement::PreAnimateIn();
    // Content that was never given a layer through SetContainingLayer looks for one among its
    // parents.
    if (!m_containingLayer) m_containingLayer = GetComponentInParent<UILayer>();
    if (!m_isRegisteredWithLayer) RegisterWithLayer(ContainingLayer());  // A reversed outro is still registered.
}

void LayerContent::OnHideComplete() {
    if (m_isRegisteredWithLayer) UnregisterWithLayer(ContainingLayer());
    HidableUIElement::OnHideComplete();
}

void LayerContent::RegisterWithLayer(const Ref<UILayer>& layer) {
    // Without a layer the flag stays false, so a later intro tries again.
    if (!layer) return;
    layer->RegisterActiveContent(*this);
    m_isRegisteredWithLayer = true;
}

void LayerContent::UnregisterWithLayer(const Ref<UILayer>& layer) {
    if (layer) layer->UnregisterActiveContent(*this);
    m_isRegisteredWithLayer = false;
}

}  // namespace Brask
