/*
 * Lists a component in the render world while it is enabled, and tells that world when something
 * it sorts or culls by has changed. The setters store their value first and then go through
 * `MarkBoundsChanged`, which does nothing while the list index is negative. Sorting layers are
 * held as ids and become names only for the described fields.
 */
#include "engine/render/drawable.h"

#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {
namespace {

// The index plus `FirstSortingLayer` is the id, so "Default" at index 1 gets 0. A name put before
// it needs a lower `FirstSortingLayer`, or the default id 0 names another layer.
constexpr std::string_view SortingLayerNames[] = {"Background", "Default", "UI_3D_Sprites", "UI_3D_Text", "UI"};
constexpr int FirstSortingLayer = -1;

}  // namespace

void Drawable::PrefetchOn(const Transform& transform) {
    if (transform.m_drawables) __builtin_prefetch(&transform.m_drawables->m_listIndex);
}

int SortingLayers::IdOf(std::string_view name) {
    const auto found = std::ranges::find(SortingLayerNames, name);
    return found == std::end(SortingLayerNames) ? 0 : FirstSortingLayer + static_cast<int>(found - SortingLayerNames);
}

// An id outside the table falls back to 0: 7 becomes 0, and 0 - (-1) picks index 1, "Default".
String SortingLayers::NameOf(int id) {
    const bool known = id >= FirstSortingLayer && id < FirstSortingLayer + CountOf(SortingLayerNames);
    return SortingLayerNames[(known ? id : 0) - FirstSortingLayer];
}

void Drawable::Describe(Fields<Drawable>& fields) {
    fields.Base<Component>()
        .Property("Material", &Drawable::SharedMaterial, &Drawable::SetSharedMaterial)
        .Property("SortingLayer", &Drawable::SortingLayerName, &Drawable::SetSortingLayerName)
        .Property("SortingOrder", &Drawable::SortingOrder, &Drawable::SetSortingOrder);
}

void Drawable::SetSharedMaterial(Ref<Material> material) {
    // Setting the same material again keeps the ownership, so a later `OwnMaterial` makes no
    // second copy.
    if (material != m_material) m_ownsMaterial = false;
    m_material = std::move(material);
    MarkBoundsChanged();
}

const Ref<Material>& Drawable::OwnMaterial() {
    if (!m_ownsMaterial || !m_material) {
        m_material = (m_material ? m_material : Material::Default())->Copy();
        MarkBoundsChanged();
    }
    m_ownsMaterial = true;
    return m_material;
}

void Drawable::SetSortingLayer(int id) {
    m_sortingLayer = id;
    MarkBoundsChanged();
}

void Drawable::SetSortingOrder(int order) {
    m_sortingOrder = order;
    MarkBoundsChanged();
}

bool Drawable::IsSeenBy(const Camera& camera, const Frustum& frustum) const {
    return camera.SeesLayer(GetSceneObject()->Layer()) && frustum.Intersects(WorldBounds());
}

void Drawable::MarkBoundsChanged() {
    if (m_listIndex >= 0) RenderWorld::Instance().MarkChanged(*this);
}

void Drawable::OnEnable() {
    RenderWorld::Instance().Add(*this);
}

void Drawable::OnDisable() {
    RenderWorld::Instance().Remove(*this);
    SetVisible(false);
}

void Drawable::SetVisible(bool visible) {
    // Notifies only on a change, so disabling a drawable that was not visible sends nothing.
    if (std::exchange(m_isVisible, visible) == visible) return;
    GetSceneObject()->Notify(visible ? Notification::BecameVisible : Notification::BecameInvisible);
}

}  // namespace Brask::Engine
