/*
 * Shows and hides an asteroid field and its loose debris by where the active game camera looks.
 * Enabling prepares the boxes and clears the per-position state; each late frame with a camera
 * then refreshes the frustum and camera position, tests the box around the whole field, and goes
 * on to single debris positions only when that box is in view and the camera is low enough. Pieces
 * are borrowed from a pool and handed back when their position drops out of view or the component
 * is disabled. DebrisPositions, UsedDebris and the active flags share one index.
 */
#include "world/cameras/asteroid_field_visibility.h"

#include "core/fields.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/cameras/game_camera.h"

namespace Brask {

void AsteroidDebrisPool::Describe(Fields<AsteroidDebrisPool>& fields) {
    fields.Base<Component>()
        .Add("Template", &AsteroidDebrisPool::Template)
        .Add("PoolObjects", &AsteroidDebrisPool::PoolObjects);
}

// Pieces leave at the front and come back at the end, so the one parked longest goes out first. A
// dry pool makes ten copies and hands out one, leaving nine. No record is kept of pieces that are
// out, so the caller must hold on to its piece and check it in again.
Ref<Engine::SceneObject> AsteroidDebrisPool::Checkout() {
    if (PoolObjects.empty() && Template) {
        for (int i = 0; i < POOL_INCREASE_AMOUNT; ++i) {
            const auto piece = Engine::Instantiate(Template, GetSceneObject(), Engine::Keep::Local);
            piece->SetActive(true);
            PoolObjects.push_back(piece);
        }
    }
    if (PoolObjects.empty()) return nullptr;
    const Ref<Engine::SceneObject> piece = PoolObjects.front();
    PoolObjects.erase(PoolObjects.begin());
    return piece;
}

// Null is ignored, so a caller may pass a slot that never received a piece. Check a piece in once
// only: duplicates are not detected, and a piece listed twice would go to two holders.
void AsteroidDebrisPool::Checkin(const Ref<Engine::SceneObject>& piece) {
    if (!piece) return;
    PoolObjects.push_back(piece);
    piece->SetParent(GetSceneObject());
}

void AsteroidFiledVisiblity::Describe(Fields<AsteroidFiledVisiblity>& fields) {
    fields.Base<Component>()
        .Add("DebrisPositions", &AsteroidFiledVisiblity::DebrisPositions)
        .Add("DebrisPool", &AsteroidFiledVisiblity::DebrisPool)
        .Add("Bounds", &AsteroidFiledVisiblity::Bounds);
}

void AsteroidFiledVisiblity::Init() {
    m_meshRenderer = GetComponent<Engine::MeshRenderer>();
    if (!DebrisPositions.empty()) m_debrisCount = static_cast<int>(DebrisPositions.size());
    m_activeFlags.assign(static_cast<size_t>(m_debrisCount), false);
    if (!m_authoredBounds) m_authoredBounds = Bounds;
    Bounds = *m_authoredBounds;
    // The offset has to be saved here, because UpdateFieldBounds and IsVisible then overwrite
    // Bounds.Center with the box position they are testing. That is also why Bounds is restored
    // from the authored copy first.
    m_boundsOffset = Bounds.Center;
    Bounds.Expand(BOUNDS_EXPANSION);
    if (DebrisPool) UsedDebris.assign(DebrisPositions.size(), nullptr);
    // UpdateFiledVisibility touches the renderer only on a change, so the renderer must start out
    // matching the stored flag.
    if (m_meshRenderer) m_meshRenderer->SetEnabled(m_amIVisiable);
    UpdateFieldBounds();
}

// The union starts from the first position's box, not from an empty box, which would stretch it to
// the origin. With no offset and a size of 10, positions at x = 0 and x = 100 give a box from -5
// to 105.
void AsteroidFiledVisiblity::UpdateFieldBounds() {
    if (DebrisPositions.empty() || !DebrisPool) return;
    const Vector3 size = Bounds.Size();
    m_fieldBounds = Engine::Bounds(DebrisPositions.front() + m_boundsOffset, size);
    for (size_t i = 1; i < DebrisPositions.size(); ++i) {
        Bounds.Center = DebrisPositions[i] + m_boundsOffset;
        m_fieldBounds.Encapsulate(Engine::Bounds(Bounds.Center, size));
    }
}

// The weak references go null once the camera is destroyed, and that triggers a new lookup. A
// camera that still lives is kept even if another becomes the active one.
bool AsteroidFiledVisiblity::GetGameCamera() {
    if (!m_gameCamera.Lock() || !m_cameraTransform.Lock()) {
        if (const auto active = GameCamera::Active(); active && active->CameraComponent) {
            m_gameCamera = active;
            m_camera = active->CameraComponent;
            m_cameraTransform = active->CameraComponent->GetTransform();
        }
    }
    return m_gameCamera.Lock() && m_cameraTransform.Lock();
}

void AsteroidFiledVisiblity::OnLateFrame() {
    if (!GetGameCamera()) return;
    // IsVisible reads both the frustum and the camera position, so they must be refreshed before
    // the debris check.
    m_frustum.Planes = m_gameCamera.Lock()->FrustrumPlanes();
    m_cameraPosition = m_cameraTransform.Lock()->Position();
    const bool visible = m_frustum.Intersects(m_fieldBounds);
    if (visible && m_cameraPosition.y < MAX_CAMERA_HEIGHT) CheckDebrisVisibility();
    UpdateFiledVisibility(visible);
}

bool AsteroidFiledVisiblity::IsVisible(int index) {
    if (!DebrisPool || index < 0 || index >= static_cast<int>(DebrisPositions.size())) return false;
    const Vector3& position = DebrisPositions[static_cast<size_t>(index)];
    if (glm::length(position - m_cameraPosition) >= MAX_DIST) return false;
    Bounds.Center = position + m_boundsOffset;
    return m_frustum.Intersects(Bounds);
}

void AsteroidFiledVisiblity::CheckDebrisVisibility() {
    for (int i = 0; i < m_debrisCount && i < static_cast<int>(m_activeFlags.size()); ++i) {
        const bool visible = IsVisible(i);
        // Only a change of state moves a piece, so debris that stays in view keeps its place and
        // rotation from frame to frame.
        if (visible == m_activeFlags[static_cast<size_t>(i)]) continue;
        if (DebrisPool && i < static_cast<int>(UsedDebris.size())) {
            auto& slot = UsedDebris[static_cast<size_t>(i)];
            if (visible) {
                if (const auto piece = DebrisPool->Checkout()) {
                    slot = piece;
                    piece->SetParent(GetSceneObject());
                    piece->GetTransform()->SetPosition(DebrisPositions[static_cast<size_t>(i)]);
                    // The pool's copies share one template; a random turn about the up axis makes
                    // them look different.
                    piece->GetTransform()->SetRotation(
                        Engine::AngleAxis(Engine::Random::Range(0.0f, 360.0f), Engine::Axis::Up));
                }
            } else {
                DebrisPool->Checkin(slot);
                slot = nullptr;
            }
        }
        m_activeFlags[static_cast<size_t>(i)] = visible;
    }
}

// Acts only on a change. A field that leaves the view returns its pieces here, since OnLateFrame
// skips the debris check for a field out of view.
void AsteroidFiledVisiblity::UpdateFiledVisibility(bool visible) {
    if (visible == m_amIVisiable) return;
    m_amIVisiable = visible;
    if (m_meshRenderer) m_meshRenderer->SetEnabled(visible);
    if (!visible || m_cameraPosition.y > MAX_CAMERA_HEIGHT) DisableAllDebris();
}

void AsteroidFiledVisiblity::DisableAllDebris() {
    for (size_t i = 0; i < m_activeFlags.size(); ++i) {
        if (!m_activeFlags[i]) continue;
        if (i < UsedDebris.size()) {
            if (DebrisPool) DebrisPool->Checkin(UsedDebris[i]);
            UsedDebris[i] = nullptr;
        }
        // Flag and slot are cleared together: a flag left true would make CheckDebrisVisibility
        // see no change and leave the position bare.
        m_activeFlags[i] = false;
    }
}

int AsteroidFiledVisiblity::ActiveDebrisCount() const {
    return static_cast<int>(std::count(m_activeFlags.begin(), m_activeFlags.end(), true));
}

}  // namespace Brask
