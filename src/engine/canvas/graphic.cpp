/*
 * Keeps the look of one canvas element, builds its quads and tells the batcher what has changed.
 * Changes come in two weights: SetMeshDirty asks for new quads, while InvalidatePlacement only
 * queues the element's slot, which is enough for the tint and the material. RebuildMesh runs
 * BuildMesh and then passes the quads through the enabled mesh effects, such as the gradient at
 * the end.
 */
#include "engine/canvas/graphic.h"

#include "core/fields.h"
#include "engine/canvas/canvas_batcher.h"
#include "engine/scene/time.h"

namespace Brask::Engine {

void Graphic::Describe(Fields<Graphic>& fields) {
    fields.Base<Component>()
        .Property("Color", &Graphic::GetColor, &Graphic::SetColor)
        .Property("Material", &Graphic::GetMaterial, &Graphic::SetMaterial)
        .Add("RaycastTarget", &Graphic::m_isRaycastTarget);
}

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

void Graphic::SetColor(const Color& color) {
    // BuildMesh writes the colour into the quads, so a new one needs a new mesh.
    if (Assign(m_color, color)) SetMeshDirty();
}

void Graphic::SetMaterial(const Ref<Material>& material) {
    if (Assign(m_material, material)) InvalidatePlacement();
}

void Graphic::FadeTint(const Color& tint, float duration) {
    if (m_tintFade) std::exchange(m_tintFade, nullptr)->Stop();
    // Kept in a field so that OnDisable can finish a fade that is still running.
    m_targetTint = tint;
    if (duration > 0 && tint != m_tint && IsActiveAndEnabled()) {
        m_tintFade = StartRoutine(RunTintFade(duration));
    } else {
        SetTint(tint);
    }
}

Routine Graphic::RunTintFade(float duration) {
    const Color from = m_tint;
    // With a duration of 0.1 and frames of 0.04 the steps are 0, 0.4 and 0.8; the line after the
    // loop then sets the exact target.
    for (float elapsed = 0; elapsed < duration; elapsed += Time::UnscaledDeltaTime()) {
        SetTint(Lerp(from, m_targetTint, elapsed / duration));
        co_await NextFrame();
    }
    SetTint(m_targetTint);
}

void Graphic::SetTint(const Color& tint) {
    if (Assign(m_tint, tint)) InvalidatePlacement();
}

Ref<Canvas> Graphic::GetCanvas() const {
    return GetComponentInParent<Canvas>();
}

void Graphic::SetMeshDirty() {
    // Marked even without a batcher to queue in, so the need for a rebuild is not lost.
    m_isMeshDirty = true;
    InvalidatePlacement();
}

void Graphic::SetLayoutDirty() {
    if (IsActiveAndEnabled()) Layout::MarkDirty(GetRectTransform());
}

void Graphic::BuildMesh(QuadMesh& mesh) {
    const Rect rect = LocalRect();
    if (!rect.IsEmpty()) mesh.AddRect(rect, {0, 0, 1, 1}, m_color);
}

Ref<Texture> Graphic::MainTexture() const {
    return nullptr;
}

const RectTransform* Graphic::PeekRect() const {
    return RectTransform::Peek(GetSceneObject());
}

Rect Graphic::LocalRect() const {
    const RectTransform* rect = PeekRect();
    return rect ? rect->GetRect() : Rect();
}

float Graphic::ReferencePixelsPerUnit() const {
    // The batcher spares the search through the parents; 100 is the fallback outside any canvas.
    if (const auto batcher = m_batcher.Lock()) return batcher->ReferencePixelsPerUnit();
    const Ref<Canvas> canvas = GetCanvas();
    return canvas ? canvas->ReferencePixelsPerUnit() : 100;
}

void Graphic::OnEnable() {
    const Ref<RectTransform> rect = GetRectTransform();
    rect->m_graphic = this;
    // Looked up once here to spare RebuildMesh the search. An effect added later sets it through
    // Refresh.
    m_hasEffects = static_cast<bool>(GetComponent<MeshEffect>());
    m_isMeshDirty = true;
    Canvas::InvalidateDrawList(rect);
    Layout::MarkDirty(rect);
}

void Graphic::OnDisable() {
    // A duration of 0 stops a running fade and jumps to its target, so the graphic does not come
    // back half faded.
    FadeTint(m_targetTint, 0);
    if (const auto batcher = m_batcher.Lock()) batcher->InvalidateList();
    Layout::MarkDirty(GetRectTransform());
}

void Graphic::OnParentChanged() {
    if (const auto batcher = m_batcher.Lock()) batcher->InvalidateList();
    Canvas::InvalidateDrawList(GetRectTransform());
}

void Graphic::OnRectSizeChanged() {
    SetMeshDirty();
}

void Graphic::OnFieldsAnimated() {
    SetMeshDirty();
}

void Graphic::InvalidatePlacements(const Ref<SceneObject>& root) {
    if (!root->ActiveInHierarchy()) return;
    if (const auto rect = RectTransform::Of(root)) rect->OnMoved();
    for (const auto& child : root->Children()) InvalidatePlacements(child);
}

void Graphic::InvalidatePlacement() {
    // One entry in the queue is enough, however many changes a frame brings. Without a batcher the
    // flag stays clear, so a later call can still queue.
    if (m_isQueued) return;
    if (const auto batcher = m_batcher.Lock()) {
        m_isQueued = true;
        batcher->QueueSlot(m_slot);
    }
}

void Graphic::RebuildMesh() {
    ++CanvasStatistics::Instance().MeshRebuilds;
    // Cleared before building, so that a change made during the build marks the mesh again.
    m_isMeshDirty = false;
    m_mesh.Clear();
    BuildMesh(m_mesh);
    if (!m_hasEffects) return;
    // In component order, each effect working on the result of the one before.
    for (const auto& effect : GetComponents<MeshEffect>()) {
        if (effect->IsActiveAndEnabled()) effect->ModifyMesh(m_mesh);
    }
}

void MeshEffect::Refresh() {
    if (const auto graphic = GetComponent<Graphic>()) {
        graphic->m_hasEffects = true;
        graphic->SetMeshDirty();
    }
}

void GradientEffect::Describe(Fields<GradientEffect>& fields) {
    fields.Base<Component>()
        .Add("Mode", &GradientEffect::Mode)
        .Add("Direction", &GradientEffect::Direction)
        .Add("OverwriteAllColor", &GradientEffect::OverwriteAllColor)
        .Add("Vertex1Color", &GradientEffect::Vertex1Color)
        .Add("Vertex2Color", &GradientEffect::Vertex2Color);
}

void GradientEffect::ModifyMesh(QuadMesh& mesh) {
    // Measured once, before the loop; only tints change below, so it stays valid.
    const Rect whole = BoundsOf(mesh.Quads);
    for (Quad& quad : mesh.Quads) {
        const Rect area = Mode == GradientMode::Global ? whole : BoundsOf({&quad, 1});
        for (QuadVertex& corner : quad) {
            // Runs from 0 at the top or left to 1 at the bottom or right. In a vertical gradient
            // over heights 0 to 20, a corner at 5 gets 0.75, three quarters of the way to
            // Vertex2Color.
            const float along = Direction == GradientDirection::Vertical
                                    ? InverseLerp(area.YMax(), area.Y, corner.Position.y)
                                    : InverseLerp(area.X, area.XMax(), corner.Position.x);
            const Color32 shade = Lerp(Vertex1Color, Vertex2Color, along);
            // Overwriting also discards the graphic's own colour, which multiplying keeps as a
            // factor.
            corner.Tint = OverwriteAllColor ? shade : Multiply(corner.Tint, shade);
        }
    }
}

}  // namespace Brask::Engine
