#pragma once

#include "engine/math/geometry.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class Camera;
class IRenderer;
class Transform;

/// The sorting layers, whose id is their place in the drawing order: "Background" (-1), "Default" (0),
/// "UI_3D_Sprites", "UI_3D_Text" and "UI".
class SortingLayers {
public:
    /// An unknown name is the default layer.
    static int IdOf(std::string_view name);
    static String NameOf(int id);
};

/// A component that cameras draw. Opaque things come first; the rest is ordered by sorting layer, sorting order, the
/// material's queue, and then from far to near. A subclass that overrides `OnEnable` or `OnDisable` calls these too.
class Drawable : public Component {
public:
    static void Describe(Fields<Drawable>& fields);

    /// Changing it changes everything that is drawn with it. May be null.
    const Ref<Material>& SharedMaterial() const { return m_material; }
    void SetSharedMaterial(Ref<Material> material);
    /// A copy that only this uses, made on the first call.
    const Ref<Material>& OwnMaterial();

    int SortingLayer() const { return m_sortingLayer; }
    void SetSortingLayer(int id);
    String SortingLayerName() const { return SortingLayers::NameOf(m_sortingLayer); }
    void SetSortingLayerName(std::string_view name) { SetSortingLayer(SortingLayers::IdOf(name)); }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order);

    /// A hint once the transform is at hand: fetches the first of its drawables, whose place in the render world a
    /// move marks.
    static void PrefetchOn(const Transform& transform);

    /// Whether any camera saw it in the last frame.
    bool IsVisible() const { return m_isVisible; }
    virtual Bounds WorldBounds() const = 0;
    /// By default, whether its object's layer is in the camera's mask and its bounds reach into the frustum.
    virtual bool IsSeenBy(const Camera& camera, const Frustum& frustum) const;
    /// Whether all it draws lies within `WorldBounds`, so that a frame drawn again in parts may leave it out where
    /// its bounds show in none of them. By default, as it is culled by them.
    virtual bool DrawsWithinBounds() const { return true; }
    /// Called with the camera's view set.
    virtual void Draw(IRenderer& renderer, const Camera& camera) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFieldsAnimated() override { MarkBoundsChanged(); }
    /// Whether this is drawn as one mesh at its transform, is seen by the default test, and has bounds that change
    /// only with its transform, its mesh or the mesh's bounds. The render world then keeps its bounds and draws it
    /// without a call to `Draw`.
    virtual bool IsPlainMesh() const { return false; }
    /// The bounds, the mesh or how it sorts changed for another reason than a move: the render world reads them anew
    /// before the next frame is drawn.
    void MarkBoundsChanged();

private:
    friend class RenderWorld;
    // Reads where its place in the render world is kept, for a hint.
    friend class Transform;

    void SetVisible(bool visible);

    Ref<Material> m_material;
    /// The next drawable on the same transform, while the render world knows this one.
    Drawable* m_nextOnTransform = nullptr;
    /// The transform whose list this is on.
    Transform* m_linkedTransform = nullptr;
    int m_sortingLayer = 0;
    int m_sortingOrder = 0;
    int m_listIndex = -1;
    bool m_ownsMaterial = false;
    bool m_isVisible = false;
    bool m_wasSeen = false;
};

}  // namespace Brask::Engine
