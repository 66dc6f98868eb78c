/*
 * Decides which canvases draw on their own and keeps a root's rectangle on the screen or in front
 * of its camera. Reattach gives a root, or a nested canvas that overrides sorting, a batcher in
 * the updater's list and takes it away when the canvas goes off; the batcher does the drawing.
 * Getters of mode and camera climb to the root, while setters write to the canvas itself, so a
 * nested canvas's own values count only once it is a root.
 */
#include "engine/canvas/canvas.h"

#include "core/fields.h"
#include "core/global.h"
#include "engine/canvas/canvas_updater.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"

namespace Brask::Engine {
namespace {

constexpr float SmallestScaleFactor = 0.01f;

}  // namespace

void Canvas::UpdateAll() {
    CanvasUpdater::Instance().Update();
}

bool Canvas::IsRebuildingLayout() {
    return CanvasUpdater::Instance().IsRebuildingLayout();
}

void Canvas::Describe(Fields<Canvas>& fields) {
    // The scale goes through its setter, so that values from content are checked and clamped too.
    fields.Base<Drawable>()
        .Add("Mode", &Canvas::m_mode)
        .Add("WorldCamera", &Canvas::m_camera)
        .Add("PlaneDistance", &Canvas::m_planeDistance)
        .Property(
            "ScaleFactor", [](Canvas& canvas) { return canvas.m_scaleFactor; }, &Canvas::SetScaleFactor)
        .Add("ReferencePixelsPerUnit", &Canvas::m_referencePixelsPerUnit)
        .Add("OverridesSorting", &Canvas::m_overridesSorting);
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

// Climbs to the top without stopping at the first canvas, so the last one found is the outermost.
// Without an object the canvas is its own root.
Ref<Canvas> Canvas::RootCanvas() const {
    Ref<Canvas> root = const_cast<Canvas*>(this);
    if (!GetSceneObject()) return root;
    for (auto above = GetSceneObject()->Parent(); above; above = above->Parent()) {
        if (auto outer = above->GetComponent<Canvas>()) root = std::move(outer);
    }
    return root;
}

CanvasMode Canvas::Mode() const {
    return RootCanvas()->m_mode;
}

void Canvas::SetMode(CanvasMode mode) {
    m_mode = mode;
    FitToScreen();
}

Ref<Camera> Canvas::WorldCamera() const {
    return RootCanvas()->m_camera.Lock();
}

void Canvas::SetWorldCamera(const Ref<Camera>& camera) {
    m_camera = camera;
    FitToScreen();
}

Ref<Camera> Canvas::EventCamera() const {
    const Ref<Canvas> root = RootCanvas();
    if (root->m_mode == CanvasMode::Overlay) return nullptr;
    if (Ref<Camera> camera = root->m_camera.Lock()) return camera;
    // A camera canvas without a camera gets null here, while a world canvas falls back to the main
    // camera.
    return root->m_mode == CanvasMode::World ? Camera::Main() : nullptr;
}

void Canvas::SetScaleFactor(float factor) {
    // NaN and infinity leave the old scale. The lower limit keeps FitToScreen from dividing by
    // zero: 0 becomes 0.01.
    if (!std::isfinite(factor)) return;
    factor = std::max(factor, SmallestScaleFactor);
    if (std::exchange(m_scaleFactor, factor) != factor) FitToScreen();
}

float Canvas::ReferencePixelsPerUnit() const {
    return RootCanvas()->m_referencePixelsPerUnit;
}

void Canvas::SetReferencePixelsPerUnit(float pixels) {
    m_referencePixelsPerUnit = pixels;
}

void Canvas::SetOverridesSorting(bool overrides) {
    if (std::exchange(m_overridesSorting, overrides) != overrides) Reattach();
}

Bounds Canvas::WorldBounds() const {
    const auto corners = GetRectTransform()->WorldCorners();
    Bounds bounds(corners[0], Vector3(0));
    for (const Vector3& corner : corners) bounds.Encapsulate(corner);
    return bounds;
}

bool Canvas::IsSeenBy(const Camera& camera, const Frustum& frustum) const {
    // An overlay is refused for every camera, and a camera canvas is accepted by its own camera
    // alone, whatever the frustum.
    if (!m_batcher || m_batcher->IsOverlay()) return false;
    return Mode() == CanvasMode::Camera ? WorldCamera() == &camera : Drawable::IsSeenBy(camera, frustum);
}

void Canvas::Draw(IRenderer& renderer, const Camera&) {
    if (m_batcher) m_batcher->Draw(renderer);
}

void Canvas::OnWake() {
    // InvalidateDrawList and the batchers find a canvas through its rectangle, so this link must
    // exist first.
    GetRectTransform()->m_canvas = this;
    InvalidateDrawList(GetRectTransform());
}

void Canvas::OnEnable() {
    Drawable::OnEnable();
    Reattach();
}

void Canvas::OnDisable() {
    Drawable::OnDisable();
    Reattach();
}

void Canvas::OnParentChanged() {
    Reattach();
}

void Canvas::InvalidateDrawList(const Ref<RectTransform>& element) {
    for (Ref<SceneObject> object = element ? element->GetSceneObject() : nullptr; object; object = object->Parent()) {
        const Ref<RectTransform> rect = RectTransform::Of(object);
        const Ref<Canvas> canvas = rect ? rect->m_canvas.Lock() : nullptr;
        // A nested canvas without a batcher is passed over, since an outer one draws its elements.
        if (canvas && canvas->m_batcher) return canvas->m_batcher->InvalidateList();
    }
}

void Canvas::Reattach() {
    const Ref<RectTransform> rect = GetRectTransform();
    const bool isRoot = IsRoot();
    auto& batchers = CanvasUpdater::Instance().Batchers;
    // The batcher goes before the call below, which then climbs past this canvas to the outer one,
    // whose list gains or loses this subtree.
    if (m_batcher) RemoveFirst(batchers, std::exchange(m_batcher, nullptr));
    InvalidateDrawList(rect);
    if (!IsActiveAndEnabled()) return;
    if (isRoot || m_overridesSorting) m_batcher = batchers.emplace_back(Make<CanvasBatcher>(Ref(this)));
    if (isRoot) return FitToScreen();
    // A canvas that filled the screen goes on to fill the parent that it was given.
    if (std::exchange(m_isFittedToScreen, false)) {
        rect->SetLocalPosition(Vector3(0));
        rect->SetLocalRotation(IdentityRotation);
        rect->SetLocalScale(Vector3(1));
        rect->Stretch();
    }
}

void Canvas::FitToScreen() {
    if (!IsActiveAndEnabled() || m_mode == CanvasMode::World || !IsRoot()) return;
    m_isFittedToScreen = true;
    Vector2 pixels = Screen::Size();
    Vector3 position(pixels * 0.5f, 0);
    Quaternion rotation = IdentityRotation;
    float scale = m_scaleFactor;
    if (const Ref<Camera> camera = EventCamera()) {
        pixels = camera->ScreenRect().Size();
        position = camera->GetTransform()->Position() + camera->GetTransform()->Forward() * m_planeDistance;
        rotation = camera->GetTransform()->Rotation();
        // World units per pixel at the plane: a half height of 5 over 1000 pixels gives 0.01.
        scale *= 2 * camera->HalfExtentsAt(m_planeDistance).y / std::max(pixels.y, 1.0f);
    }
    const Ref<RectTransform> rect = GetRectTransform();
    const Ref<Transform> parent = rect->Parent();
    rect->SetPivot(Vector2(0.5f));
    // Dividing by the factor cancels the scaling below: 1920 by 1080 pixels at a factor of 2 make
    // 960 by 540 units.
    rect->SetPlacement(Vector2(0), Vector2(0), rect->AnchoredPosition(), pixels / m_scaleFactor);
    rect->SetLocalScale(scale * (parent ? SafeReciprocal(parent->WorldScale()) : Vector3(1)));
    rect->SetRotation(rotation);
    rect->SetPosition(position);
}

Vector2 WorldToScreenPoint(const Vector3& world, const Ref<Camera>& camera) {
    return Vector2(camera ? camera->WorldToScreenPoint(world) : world);
}

std::optional<Vector2> ScreenToLocalPoint(const RectTransform& rect, const Vector2& screen, const Ref<Camera>& camera) {
    const Plane plane(rect.Forward(), rect.Position());
    const Ray ray = camera ? camera->ScreenPointToRay(screen) : Ray({screen, 0}, Axis::Forward);
    // The ray is followed both ways, since an overlay's elements may lie on either side of the screen.
    const float slope = glm::dot(plane.Normal, ray.Direction);
    const float distance = -plane.DistanceTo(ray.Origin) / slope;
    // Written as a negation, the test refuses a NaN slope as well as a ray along the plane. An
    // origin at distance -5 with a slope of 0.5 meets the plane 10 along the ray.
    if (!(std::abs(slope) > LengthTolerance) || (camera && distance < 0)) return std::nullopt;
    return Vector2(rect.InverseTransformPoint(ray.GetPoint(distance)));
}

CanvasStatistics& CanvasStatistics::Instance() {
    return Global<CanvasStatistics>::Get();
}

}  // namespace Brask::Engine
