/*
 * Finds layers by id and sends events through them from the topmost down. m_layers owns the
 * entries, and m_sortedLayers is a copy of them in drawing order, so each change of membership or
 * hierarchy has to refresh it. Content enters a layer through SetContentLayer, which settles its
 * parent, its place among the siblings and its registration. The scrim provider is remembered, so
 * that layers registered later receive it as well.
 */
#include "ui/presentation/layers/ui_layer_manager.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "ui/presentation/layers/layer_content.h"
#include "ui/presentation/layers/scrim_base.h"
#include "ui/presentation/layers/ui_layer.h"

namespace Brask {
namespace {

/// Moves the object, the last of its layer, beneath the content at the end of the layer that stays in front, which
/// the layer then still draws last and offers its events first.
void PlaceBeneathContentInFront(Engine::SceneObject& object) {
    const auto& siblings = object.Parent()->Children();
    // The object must already be the last child. With children panel, popup A, popup B and the
    // object, the index goes from 3 to 1, giving panel, object, popup A, popup B.
    int index = static_cast<int>(siblings.size()) - 1;
    while (index > 0) {
        const auto& before = siblings[index - 1];
        const auto content = before->ActiveSelf() ? before->GetComponent<LayerContent>() : nullptr;
        // An inactive sibling, or one without content, ends the walk too, so content in front that
        // lies beneath it is not passed.
        if (!content || !content->StaysInFront()) break;
        --index;
    }
    object.SetSiblingIndex(index);
}

}  // namespace

std::vector<int> UICoreGeneralUtils::GetHierarchyIndices(const Ref<Engine::SceneObject>& object) {
    std::vector<int> indices;
    // Walks up to the root and inserts at the front. The third child of the first child of a root
    // at index 1 gives 1, 0, 2. A null object gives an empty path.
    for (auto each = object; each; each = each->Parent()) indices.insert(indices.begin(), each->SiblingIndex());
    return indices;
}

void UILayerManager::RegisterLayer(const Ref<UILayer>& layer, bool isDefaultLayer) {
    const String id = layer->GetStringId();
    // An id that is already taken keeps its first layer, and the order stays as it was.
    if (m_layers.TryAdd(id, {layer, UICoreGeneralUtils::GetHierarchyIndices(layer->GetSceneObject())})) SortLayers();
    if (isDefaultLayer) DefaultLayerId = id;
    if (m_scrimProvider) layer->SetScrimProvider(m_scrimProvider.Lock());
}

void UILayerManager::UnregisterLayer(const Ref<UILayer>& layer) {
    const String id = layer->GetStringId();
    if (!m_layers.Remove(id)) return;
    SortLayers();
    if (id == DefaultLayerId) DefaultLayerId = "";
    // Raised after the removal, so listeners no longer find the layer. An unknown id has returned
    // above without an event.
    LayerUnregistered.Raise(id);
}

void UILayerManager::UnregisterAllLayers() {
    // Unlike in UnregisterLayer, the layers are still in the map while the listeners run.
    for (const String& id : m_layers.Keys()) LayerUnregistered.Raise(id);
    m_layers.Clear();
    m_sortedLayers.clear();
    DefaultLayerId = "";
}

void UILayerManager::Reset() {
    UnregisterAllLayers();
    // Layers registered from now on get no provider until SetScrimProvider is called again.
    m_scrimProvider = nullptr;
}

void UILayerManager::NotifyLayerMoved(const Ref<UILayer>& layer) {
    if (!m_layers.Contains(layer->GetStringId())) return;
    // A move shifts its new and old siblings too, so every path is read again.
    for (const String& id : m_layers.Keys()) {
        LayerInfo& info = *m_layers.Find(id);
        if (info.Layer) info.HierarchyIndices = UICoreGeneralUtils::GetHierarchyIndices(info.Layer->GetSceneObject());
    }
    SortLayers();
}

void UILayerManager::SetScrimProvider(const Ref<ScrimProviderBase>& provider) {
    m_scrimProvider = provider;
    for (const LayerInfo& info : m_layers.Values()) {
        if (info.Layer) info.Layer->SetScrimProvider(provider);
    }
}

void UILayerManager::RegisterForScrim(std::string_view layerId, int scrimType, float animationTime) {
    // A request for an unknown layer is dropped, not kept for when that layer is registered.
    if (const auto layer = FindLayer(layerId)) layer->RegisterForScrim(scrimType, animationTime);
}

void UILayerManager::UnregisterForScrim(std::string_view layerId, int scrimType, float animationTime) {
    if (const auto layer = FindLayer(layerId)) layer->UnregisterForScrim(scrimType, animationTime);
}

bool UILayerManager::SetContentLayer(const Ref<LayerContent>& content, std::string_view layerId) {
    const auto layer = FindLayer(layerId);
    if (!layer) return false;
    const auto object = content->GetSceneObject();
    // Content already on the layer keeps its place among its siblings; only newcomers are moved.
    if (object->Parent() != layer->GetSceneObject()) {
        object->SetParent(layer->GetSceneObject(), Engine::Keep::Local);
        content->GetTransform()->SetLocalScale(Vector3(1));
        // Comes after SetParent, which has made the object the last child, as the walk expects.
        // Content that stays in front simply remains last.
        if (!content->StaysInFront()) PlaceBeneathContentInFront(*object);
    }
    // Done even when the parent was already right, since the content may not know its layer yet or
    // may be registered with another.
    content->SetContainingLayer(layer);
    return true;
}

bool UILayerManager::SetContentToDefaultLayer(const Ref<LayerContent>& content) {
    if (DefaultLayerId.IsNullOrEmpty()) return false;
    SetContentLayer(content, DefaultLayerId);
    return true;
}

bool UILayerManager::DispatchLayerEvent(int eventId, const Values& eventParameters) {
    // A copy, because a handler may register, remove or move layers, and SortLayers would then
    // replace the list during the walk.
    const auto layers = m_sortedLayers;
    for (auto info = layers.rbegin(); info != layers.rend(); ++info) {
        bool covered = false;
        if (info->Layer && info->Layer->HandleLayerEvent(eventId, eventParameters, &covered)) return true;
        // A full screen hides the layers beneath it: what the player sees is that screen, whose state takes the event.
        if (covered) return false;
    }
    return false;
}

Ref<UILayer> UILayerManager::FindLayer(std::string_view layerId) const {
    const LayerInfo* info = m_layers.Find(layerId);
    return info ? info->Layer : nullptr;
}

void UILayerManager::SortLayers() {
    // Rebuilt in full from the map. A layer at path 0, 1 comes before one at 0, 2: it is drawn
    // earlier, and so is offered events later.
    m_sortedLayers = m_layers.Values();
    StableSort(m_sortedLayers, [](const LayerInfo& left, const LayerInfo& right) {
        return Compare(left.HierarchyIndices, right.HierarchyIndices);
    });
}

}  // namespace Brask
