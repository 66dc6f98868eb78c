#pragma once

#include "engine/math/geometry.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class Camera;
class IRenderer;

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
    void SetSortingLayer(int id) { m_sortingLayer = id; }
    String SortingLayerName() const { return SortingLayers::NameOf(m_sortingLayer); }
    void SetSortingLayerName(std::string_view name) { m_sortingLayer = SortingLayers::IdOf(name); }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    /// Whether any camera saw it in the last frame.
    bool IsVisible() const { return m_isVisible; }
    virtual Bounds WorldBounds() const = 0;
    /// By default, whether its object's layer is in the camera's mask and its bounds reach into the frustum.
    virtual bool IsSeenBy(const Camera& camera, const Frustum& frustum) const;
    /// Called with the camera's view set.
    virtual void Draw(IRenderer& renderer, const Camera& camera) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderWorld;

    void SetVisible(bool visible);

    Ref<Material> m_material;
    int m_sortingLayer = 0;
    int m_sortingOrder = 0;
    int m_listIndex = -1;
    bool m_ownsMaterial = false;
    bool m_isVisible = false;
    bool m_wasSeen = false;
};

}  // namespace Brask::Engine
