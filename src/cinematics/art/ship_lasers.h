#pragma once

#include "cinematics/sound/brask_sound.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "foundation/math/seeded_random.h"

namespace Brask {

class CinematicFactionController;
class CinematicShipController;
class IAudioService;

namespace Engine {
class Transform;
}

/// The guns of a large ship: they aim at the nearest live enemy slot and fire on their own, or fire one timed shot
/// at a manual target.
class CinematicTargetingManager final : public Engine::Component {
public:
    struct LaserSetting {
        static void Describe(Fields<LaserSetting>& fields);

        Ref<Engine::Transform> Laser;
        Vector2 Min{0};
        Vector2 Max{0};
        int32_t MaxRange = 500;
        int32_t MinRange = 15;
        float GunCooldown = 1;
        Ref<BraskSound> SoundEvent;
        float CurrentCooldown = 0;
    };
    struct Target {
        WeakRef<Engine::Transform> TargetTransform;
        WeakRef<CinematicShipController> ShipController;
    };

    static void Describe(Fields<CinematicTargetingManager>& fields);

    void AddTarget(const Ref<CinematicShipController>& slot);
    /// The manual shot, by the nearest gun that has the target in range, timed to arrive in `ManualTargetTiming`.
    void FireLaser();

    float FiringCooldown = 0.5F;
    bool AutoTargeting = false;
    std::vector<Target> Targets;
    std::vector<LaserSetting> LaserSettings;
    Ref<Engine::Transform> ManualTarget;
    float ManualTargetTiming = 1;
    float LaserSpeed = 150;
    float LaserSize = 0.22F;
    Engine::Color LaserColor{1, 0, 0, 1};
    bool PlayAudio = false;
    WeakRef<CinematicFactionController> FactionController;

private:
    void OnWake() override;
    void OnLateFrame() override;
    const Target* ClosestTarget(const LaserSetting& laser) const;
    void Fire(LaserSetting& laser, float speed);

    std::optional<RandomNET4> m_rand;
    float m_currentTime = 0;
    std::vector<LaserSetting*> m_validLasers;
    Ref<IAudioService> m_audioService;
};

/// The guns of a small ship: each command fires the next group of muzzles.
class ShipLaserController final : public Engine::Component {
public:
    struct LaserGroup {
        static void Describe(Fields<LaserGroup>& fields);

        std::vector<Ref<Engine::Transform>> LaserPositions;
        Ref<BraskSound> SoundEvent;
    };

    static void Describe(Fields<ShipLaserController>& fields);

    void Fire();

    WeakRef<CinematicFactionController> FactionController;
    std::vector<LaserGroup> LaserGroups;
    float LaserSpeed = 150;
    float LaserSize = 0.13F;
    Engine::Color LaserColor{1, 0, 0, 1};
    Ref<BraskSound> DefaultSoundEvent;
    bool PlayAudio = false;

private:
    void OnWake() override;

    int32_t m_currentLaser = 0;
    Ref<IAudioService> m_audioService;
    WeakRef<Engine::SceneObject> m_gameObject;
};

}  // namespace Brask
