#pragma once

#include "contracts/ui/i_ui_layer_service.h"
#include "core/containers.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

namespace UICoreGeneralUtils {

/// The sibling index of each object from the root down to this one.
std::vector<int> GetHierarchyIndices(const Ref<Engine::SceneObject>& object);

}  // namespace UICoreGeneralUtils

/// Keeps the layers in the order in which the scene draws them.
class UILayerManager : public IUILayerService {
public:
    void RegisterLayer(const Ref<UILayer>& layer, bool isDefaultLayer = false) override;
    void UnregisterLayer(const Ref<UILayer>& layer) override;
    void UnregisterAllLayers() override;
    bool HasLayer(std::string_view layerId) const override { return m_layers.Contains(layerId); }
    void RegisterForScrim(std::string_view layerId, int scrimType, float animationTime) override;
    void UnregisterForScrim(std::string_view layerId, int scrimType, float animationTime) override;
    bool SetContentLayer(const Ref<LayerContent>& content, std::string_view layerId) override;
    bool SetContentToDefaultLayer(const Ref<LayerContent>& content) override;
    void SetScrimProvider(const Ref<ScrimProviderBase>& provider) override;
    bool DispatchLayerEvent(int eventId, const Values& eventParameters = {}) override;
    void Reset() override;

    /// Sorts a layer anew after it moved in the hierarchy.
    void NotifyLayerMoved(const Ref<UILayer>& layer);

    /// Empty for none.
    String DefaultLayerId = "";

private:
    struct LayerInfo {
        Ref<UILayer> Layer;
        std::vector<int> HierarchyIndices;
    };

    Ref<UILayer> FindLayer(std::string_view layerId) const;
    void SortLayers();

    Map<String, LayerInfo> m_layers;
    std::vector<LayerInfo> m_sortedLayers;
    WeakRef<ScrimProviderBase> m_scrimProvider;
};

using UILayerService = UILayerManager;

}  // namespace Brask
