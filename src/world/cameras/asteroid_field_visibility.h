#pragma once

#include <array>
#include <vector>

#include "engine/math/geometry.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Camera;
class MeshRenderer;
}  // namespace Engine

class GameCamera;

/// Parked debris pieces for the asteroid fields of a sector. It grows by `POOL_INCREASE_AMOUNT` copies of the
/// template whenever it runs dry, and never shrinks. Parked pieces stay active under the pool's object, which is what
/// keeps them out of sight.
class AsteroidDebrisPool final : public Engine::Component {
public:
    static constexpr int POOL_INCREASE_AMOUNT = 10;

    static void Describe(Fields<AsteroidDebrisPool>& fields);

    /// The first parked piece, after growing the pool when it is empty; none without a template.
    Ref<Engine::SceneObject> Checkout();
    void Checkin(const Ref<Engine::SceneObject>& piece);

    Ref<Engine::SceneObject> Template;
    std::vector<Ref<Engine::SceneObject>> PoolObjects;
};

/// Shows an asteroid field's mesh only while the field is in the game camera's view, and places debris pieces from
/// the pool only at the debris positions that are near the camera and in view.
class AsteroidFiledVisiblity final : public Engine::Component {
public:
    static constexpr float MAX_DIST = 4000;
    static constexpr float BOUNDS_EXPANSION = 15;
    static constexpr float MAX_CAMERA_HEIGHT = 15000;

    static void Describe(Fields<AsteroidFiledVisiblity>& fields);

    void Init();
    /// Takes the active game camera while none is held; false while there is none.
    bool GetGameCamera();
    void CheckDebrisVisibility();
    void UpdateFiledVisibility(bool visible);
    void DisableAllDebris();
    bool IsVisible(int index);
    void UpdateFieldBounds();

    bool IsFieldVisible() const { return m_amIVisiable; }
    int ActiveDebrisCount() const;

    std::vector<Vector3> DebrisPositions;
    Ref<AsteroidDebrisPool> DebrisPool;
    std::vector<Ref<Engine::SceneObject>> UsedDebris;
    /// Its size is the visibility box of one piece, its centre the offset from a debris position to that box's centre.
    Engine::Bounds Bounds;

private:
    void OnEnable() override { Init(); }
    // Placed pieces go back to the pool, so that a field enabled again starts from a clean slate.
    void OnDisable() override { DisableAllDebris(); }
    void OnLateFrame() override;

    int m_debrisCount = 0;
    std::vector<bool> m_activeFlags;
    Engine::Frustum m_frustum{};
    WeakRef<GameCamera> m_gameCamera;
    WeakRef<Engine::Camera> m_camera;
    WeakRef<Engine::Transform> m_cameraTransform;
    Vector3 m_cameraPosition{0};
    Vector3 m_boundsOffset{0};
    bool m_amIVisiable = false;
    Engine::Bounds m_fieldBounds;
    Ref<Engine::MeshRenderer> m_meshRenderer;
    /// `Bounds` as authored: each enabling grows it from here, not from the last enabling's result.
    std::optional<Engine::Bounds> m_authoredBounds;
};

}  // namespace Brask
