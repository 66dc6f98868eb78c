/*
 * Converts between world, viewport and screen space and builds the camera's matrices and frustum.
 * `HalfExtentsAt` gives half the size of the view at a distance; projection, points and rays all
 * use it and so agree, in perspective or not. Viewport points run from 0 to 1 across the view,
 * with the distance along the view direction in z. Nothing is cached, so a changed field or screen
 * size counts from the next call. Enabled cameras stand in the list of `RenderWorld`, which `Main`
 * and `All` read.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/screen.h"
#include "engine/render/render_world.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {

void Camera::Describe(Fields<Camera>& fields) {
    fields.Base<Component>()
        .Add("Orthographic", &Camera::Orthographic)
        .Add("FieldOfView", &Camera::FieldOfView)
        .Add("OrthographicSize", &Camera::OrthographicSize)
        .Add("NearClipPlane", &Camera::NearClipPlane)
        .Add("FarClipPlane", &Camera::FarClipPlane)
        .Add("Depth", &Camera::Depth)
        .Add("CullingMask", &Camera::CullingMask)
        .Add("Clear", &Camera::Clear)
        .Add("BackgroundColor", &Camera::BackgroundColor)
        .Add("Viewport", &Camera::Viewport)
        .Add("AspectOverride", &Camera::AspectOverride);
}

// The first match in the list wins, and null is returned if no enabled camera has the tag.
Ref<Camera> Camera::Main() {
    for (const auto& camera : RenderWorld::Instance().Cameras) {
        if (camera->GetSceneObject()->Tag() == MainTag) return camera;
    }
    return nullptr;
}

std::vector<Ref<Camera>> Camera::All() {
    // Sorts a copy, so the world's list keeps its order; cameras of equal depth stay in that
    // order.
    std::vector<Ref<Camera>> cameras = RenderWorld::Instance().Cameras;
    StableSort(cameras, [](const auto& a, const auto& b) { return Compare(a->Depth, b->Depth); });
    return cameras;
}

Rect Camera::ScreenRect() const {
    return Rect::FromMinMax(Viewport.Min() * Screen::Size(), Viewport.Max() * Screen::Size());
}

int Camera::PixelWidth() const {
    return PixelRect::Round(ScreenRect()).Width;
}

int Camera::PixelHeight() const {
    return PixelRect::Round(ScreenRect()).Height;
}

float Camera::Aspect() const {
    if (AspectOverride > 0) return AspectOverride;
    const Rect area = ScreenRect();
    // An empty area has no ratio, and 1 avoids a division by zero.
    return area.IsEmpty() ? 1 : area.Width / area.Height;
}

Matrix4 Camera::WorldToView() const {
    // The object's own scale is left out. The -1 turns the forward axis, +z here, into the -z
    // along which OpenGL's projections look.
    return ComposeInverseMatrix(GetTransform()->Position(), GetTransform()->Rotation(), {1, 1, -1});
}

Matrix4 Camera::Projection() const {
    const Vector2 half = HalfExtentsAt(NearClipPlane);
    return Orthographic ? glm::ortho(-half.x, half.x, -half.y, half.y, NearClipPlane, FarClipPlane)
                        : glm::frustum(-half.x, half.x, -half.y, half.y, NearClipPlane, FarClipPlane);
}

Frustum Camera::GetFrustum() const {
    Frustum frustum = Frustum::FromMatrix(Projection() * WorldToView());
    // Taken from the matrix, these two lose most of their precision when far is much greater than near.
    const Vector3 position = GetTransform()->Position();
    const Vector3 forward = GetTransform()->Forward();
    // Both normals point into the view, so that what lies between the two planes is in front of
    // each.
    frustum.Planes[4] = Plane(forward, position + forward * NearClipPlane);
    frustum.Planes[5] = Plane(-forward, position + forward * FarClipPlane);
    return frustum;
}

Vector2 Camera::HalfExtentsAt(float distance) const {
    // The field of view is the full vertical angle in degrees. At 90 and distance 10 the half
    // height is 10 * tan(45°) = 10, and with an aspect of 2 the half width is 20.
    const float height = Orthographic ? OrthographicSize : distance * std::tan(FieldOfView * DegreesToRadians / 2);
    return {height * Aspect(), height};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& point) const {
    const Vector3 local = GetTransform()->InverseTransformDirection(point - GetTransform()->Position());
    const Vector2 half = HalfExtentsAt(local.z);
    // In perspective the view shrinks to nothing at the camera's own depth, where the division
    // below has no result.
    if (half.y == 0) return {0, 0, local.z};
    // Maps -half..half to 0..1: with a half width of 20, a local x of 10 gives 10 / 20 * 0.5 + 0.5
    // = 0.75.
    return {Vector2(local) / half * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& point) const {
    const Vector3 local((Vector2(point) * 2.0f - 1.0f) * HalfExtentsAt(point.z), point.z);
    return GetTransform()->Position() + GetTransform()->TransformDirection(local);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& point) const {
    return ViewportToScreenPoint(WorldToViewportPoint(point));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& point) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(point));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& point) const {
    const Rect area = ScreenRect();
    return {(Vector2(point) - area.Min()) / area.Size(), point.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& point) const {
    const Rect area = ScreenRect();
    return {area.Min() + Vector2(point) * area.Size(), point.z};
}

Ray Camera::ViewportPointToRay(const Vector2& point) const {
    // The sideways step for each unit forward, hence the extents at distance 1. The middle of the
    // view, (0.5, 0.5), gives 0 and a ray straight ahead; orthographic rays are all parallel.
    const Vector2 slope = Orthographic ? Vector2(0) : (point * 2.0f - 1.0f) * HalfExtentsAt(1);
    return {ViewportToWorldPoint({point, NearClipPlane}), GetTransform()->TransformDirection({slope, 1})};
}

Ray Camera::ScreenPointToRay(const Vector2& point) const {
    return ViewportPointToRay(Vector2(ScreenToViewportPoint({point, 0})));
}

void Camera::OnEnable() {
    RenderWorld::Instance().Cameras.emplace_back(this);
}

void Camera::OnDisable() {
    RemoveFirst(RenderWorld::Instance().Cameras, this);
}

}  // namespace Brask::Engine
