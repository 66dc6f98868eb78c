#pragma once

#include "core/value.h"
#include "ui/presentation/layers/hidable_ui_element.h"

namespace Brask {

class UILayer;

/// Whatever sits on a UI layer. It counts as active content of that layer while it is not hidden.
class LayerContent : public HidableUIElement {
public:
    /// The nearest content on the object or above it, or null.
    static Ref<LayerContent> TryGetLayerContent(const Ref<Engine::SceneObject>& uiContent);

    Ref<UILayer> ContainingLayer() const { return m_containingLayer.Lock(); }
    void SetContainingLayer(const Ref<UILayer>& layer);

    virtual bool CanHandleLayerEvent() const;
    virtual bool HandleLayerEvent(int /*eventId*/, const Values& /*eventParameters*/) { return false; }
    /// Whether it hides everything beneath it, so that a layer event that it leaves is meant for the screen it shows
    /// rather than for content under it.
    virtual bool CoversContentBelow() const { return false; }
    /// Whether content put on its layer after it goes in beneath it, as a popup stays in front of the panels of its
    /// layer: drawn over them and offered the layer's events first.
    virtual bool StaysInFront() const { return false; }

    void OnHideComplete() override;

protected:
    void PreAnimateIn() override;

private:
    void RegisterWithLayer(const Ref<UILayer>& layer);
    void UnregisterWithLayer(const Ref<UILayer>& layer);

    WeakRef<UILayer> m_containingLayer;
    bool m_isRegisteredWithLayer = false;
};

}  // namespace Brask
