#pragma once

#include "engine/canvas/layout.h"
#include "engine/canvas/quad_mesh.h"

namespace Brask::Engine {

class CanvasBatcher;
class Material;
class RoutineHandle;
class Texture;

/// Something that a canvas draws in its object's rectangle; an object has at most one. By itself it is a plain
/// rectangle of one colour. Subclasses override `BuildMesh`, and call `SetMeshDirty` when its result would change.
class Graphic : public UIComponent {
public:
    static void Describe(Fields<Graphic>& fields);

    Graphic();
    ~Graphic() override;

    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color);
    /// Null for the canvas's own.
    const Ref<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(const Ref<Material>& material);
    /// Whether touches hit it. Being transparent makes no difference.
    bool IsRaycastTarget() const { return m_isRaycastTarget; }
    void SetRaycastTarget(bool isTarget) { m_isRaycastTarget = isTarget; }

    /// A second colour that the mesh is multiplied by; selectables show their state with it.
    const Color& Tint() const { return m_tint; }
    /// Over unscaled time; at once for a duration of 0 or on an inactive object.
    void FadeTint(const Color& tint, float duration);

    /// The nearest canvas on or above the object, or null.
    Ref<Canvas> GetCanvas() const;
    /// As last built, in the object's own space.
    const QuadMesh& BuiltMesh() const { return m_mesh; }
    void SetMeshDirty();
    void SetLayoutDirty();

protected:
    /// Fills the empty mesh, in the object's own space.
    virtual void BuildMesh(QuadMesh& mesh);
    /// What the mesh is textured with; null for plain white.
    virtual Ref<Texture> MainTexture() const;
    /// Whether the mesh is made for whole screen pixels, so that the canvas moves it by whole pixels only.
    virtual bool SnapsToPixels() const { return false; }

    /// Its rectangle; empty once the object is destroyed. Cheaper than going through `GetRectTransform`.
    Rect LocalRect() const;
    /// While the mesh is built: the screen pixels for one local unit, and the canvas's reference pixels per unit.
    float PixelsPerUnit() const { return m_pixelsPerUnit; }
    float ReferencePixelsPerUnit() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;
    void OnRectSizeChanged() override;
    void OnFieldsAnimated() override;

private:
    friend class CanvasBatcher;
    friend class CanvasGroup;
    friend class ClipRect;
    friend class MeshEffect;
    friend class RectTransform;

    /// Has every graphic on or below the object copied into its batch again.
    static void InvalidatePlacements(const Ref<SceneObject>& root);

    /// Without the cost of a reference, for the paths that run for every change. May be null.
    const RectTransform* PeekRect() const;
    void InvalidatePlacement();
    void RebuildMesh();
    void SetTint(const Color& tint);
    Routine RunTintFade(float duration);

    Color m_color = Color::White;
    Color m_tint = Color::White;
    Color m_targetTint = Color::White;
    Ref<Material> m_material;
    Ref<RoutineHandle> m_tintFade;
    QuadMesh m_mesh;
    WeakRef<CanvasBatcher> m_batcher;
    int m_slot = -1;
    float m_pixelsPerUnit = 1;
    bool m_isRaycastTarget = true;
    bool m_isMeshDirty = true;
    bool m_isQueued = false;
    bool m_hasEffects = false;
};

/// Changes the mesh of the graphic on its object after that was built.
class MeshEffect : public UIComponent {
public:
    virtual void ModifyMesh(QuadMesh& mesh) = 0;
    /// Has the graphic's mesh built again; call it after changing a setting.
    void Refresh();

protected:
    void OnEnable() override { Refresh(); }
    void OnDisable() override { Refresh(); }
    void OnFieldsAnimated() override { Refresh(); }
};

/// Whether a gradient runs over the whole graphic or over each quad.
BRASK_ENUM(GradientMode, Global, Local);
BRASK_ENUM(GradientDirection, Vertical, Horizontal);

/// Shades a graphic from the first colour at the top or left to the second at the bottom or right.
class GradientEffect final : public MeshEffect {
public:
    static void Describe(Fields<GradientEffect>& fields);

    void ModifyMesh(QuadMesh& mesh) override;

    GradientMode Mode = GradientMode::Global;
    GradientDirection Direction = GradientDirection::Vertical;
    /// Replaces the graphic's colours instead of tinting them.
    bool OverwriteAllColor = false;
    Color Vertex1Color = Color::White;
    Color Vertex2Color = Color::Black;
};

}  // namespace Brask::Engine
