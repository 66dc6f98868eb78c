#pragma once

#include "contracts/ui/ui_layer_types.h"
#include "core/delegate.h"
#include "core/value.h"

namespace Brask {

class LayerContent;
class ScrimProviderBase;
class UILayer;

/// The registry of UI layers, in drawing order. Unknown layer ids are ignored or answered with false.
class IUILayerService : public virtual Object {
public:
    /// The id of the layer that went.
    using LayerChangeDelegate = Event<const String&>;
    LayerChangeDelegate LayerUnregistered;

    /// A second layer with the same id is not taken.
    virtual void RegisterLayer(const Ref<UILayer>& layer, bool isDefaultLayer = false) = 0;
    virtual void UnregisterLayer(const Ref<UILayer>& layer) = 0;
    virtual void UnregisterAllLayers() = 0;
    virtual bool HasLayer(std::string_view layerId) const = 0;

    /// A layer shows one scrim of a type for as long as anybody is registered for it.
    virtual void RegisterForScrim(std::string_view layerId, int scrimType, float animationTime) = 0;
    virtual void UnregisterForScrim(std::string_view layerId, int scrimType, float animationTime) = 0;

    virtual bool SetContentLayer(const Ref<LayerContent>& content, std::string_view layerId) = 0;
    virtual bool SetContentToDefaultLayer(const Ref<LayerContent>& content) = 0;
    virtual void SetScrimProvider(const Ref<ScrimProviderBase>& provider) = 0;

    /// Offers an event to the content of each layer, front to back, until one takes it.
    virtual bool DispatchLayerEvent(int eventId, const Values& eventParameters = {}) = 0;

    /// Forgets the layers and the scrim provider.
    virtual void Reset() = 0;
};

}  // namespace Brask
