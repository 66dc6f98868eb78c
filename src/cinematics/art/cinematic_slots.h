#pragma once

#include "cinematics/art/watchable_property.h"
#include "cinematics/cinematic_rules.h"
#include "engine/math/color.h"
#include "engine/render/particle_system.h"

namespace Brask {

class CinematicShipController;
class CinematicShipPool;
class CinematicShipSetup;
class CinematicTargetingManager;
class ShipLaserController;

namespace Engine {
class Animator;
}

/// A group of ship slots that show one template.
class CinematicSquadronController final : public Engine::Component {
public:
    static void Describe(Fields<CinematicSquadronController>& fields);

    /// Chosen on first use when not authored, then kept.
    String ShipTemplate;
};

/// Its object's position is a manual target for a ship's lasers.
class CinematicShipTargetController final : public Engine::Component {
public:
    static void Describe(Fields<CinematicShipTargetController>& fields);
};

/// One side of a cinematic scene: the ship slots below it, filled from a ship set-up and the event shown, and the
/// emitter of the side's laser bolts.
class CinematicFactionController final : public Engine::Component {
public:
    static void Describe(Fields<CinematicFactionController>& fields);

    /// Fills this side's free slots for the loader, after emptying those it filled before.
    void InstantiateShips(const Ref<CombatRoundEventDescription>& description, CinematicShipSetup& setup,
                          const Ref<CinematicShipPool>& pool, int resourceInt, const Object* loader);
    void TeardownShips(const Object* loader);
    /// The event's ship for this side; empty without an event.
    String GetEventShip(const Ref<CombatRoundEventDescription>& description) const;
    /// One bolt from the side's emitter.
    void FireLaser(const Vector3& position, const Vector3& direction, float speed, const Engine::Color& color,
                   float size);

    const std::vector<Ref<CinematicShipController>>& Slots() const { return m_shipControllers; }

    std::vector<WeakRef<CinematicShipController>> ShipControllers;
    CinematicFaction Faction = CinematicFaction::Subject;

private:
    void OnWake() override;
    void UpdateShipControllers();

    std::vector<Ref<CinematicShipController>> m_shipControllers;
    WeakRef<Engine::ParticleSystem> m_particleSystem;
    Engine::EmitParams m_emitParams;
    Map<ShipClass, std::vector<Ref<CinematicShipController>>> m_classShipControllers;
    Map<const Object*, std::vector<WeakRef<CinematicShipController>>> m_loadedShips;
};

/// A place for one ship. While it shows a pooled model it binds the model's animation parameters to watchable
/// properties, which the ship track drives, sets its sound switches and arms its weapons.
class CinematicShipController final : public Engine::Component {
public:
    static constexpr const char* ATTACK_MODE = "b_AttackMode";
    static constexpr const char* LASER_01 = "Laser_01";
    static constexpr const char* DESTROYED = "Destroyed_01";
    static constexpr const char* PULSE_TORPEDO_01 = "PulseTorpedo_01";
    static constexpr const char* SHIELD = "Shield";
    static constexpr const char* MINING = "Mining";
    static constexpr const char* RESOURCE_INT = "ResourceInt";

    static void Describe(Fields<CinematicShipController>& fields);

    void InstantiateShip(const String& shipTemplate, const Ref<CinematicShipPool>& pool, int cameraLayer,
                         int resourceInt, const Ref<CinematicFactionController>& side);
    /// Gives the model back to the pool.
    void DestroyShip();
    void SetDefaults();
    Ref<CinematicFactionController> GetFactionController();

    bool IsShowingShip() const { return m_pooledShip != nullptr; }
    const String& ShownTemplate() const { return m_shipTemplate; }
    const Ref<Engine::SceneObject>& PooledShip() const { return m_pooledShip; }

    Brask::ShipClass ShipClass = Brask::ShipClass::Starfighter;
    WatchableBool AttackMode;
    WatchableBool Destroyed;
    WatchableBool Laser01;
    WatchableBool PulseTorpedo01;
    WatchableBool Shield;
    WatchableBool Mining;
    WatchableBool AutoTargeting;
    WatchableInt ResourceInt;
    uint32_t ShipPriority = 0;
    bool IsEventShip = false;
    Ref<CinematicShipTargetController> TargetController;
    float TargetTiming = 1;
    Ref<CinematicSquadronController> SquadronController;

private:
    void OnStart() override;
    void OnDestroy() override;
    void InitShip();
    void InitParameters();
    void SetupTargeting();
    void DisposeShip();
    Ref<Engine::Animator> FindAnimatorForShip() const;
    void UpdateBool(int32_t id, bool value);
    void UpdateInt(int32_t id, int32_t value);
    void UpdateLaser(int32_t id, bool value);
    void AutoTargetingOnChanged(int32_t id, bool value);

    WeakRef<Engine::Animator> m_animator;
    Ref<CinematicShipPool> m_shipPool;
    String m_shipTemplate;
    Ref<Engine::SceneObject> m_pooledShip;
    WeakRef<CinematicTargetingManager> m_targetingManager;
    WeakRef<ShipLaserController> m_laserController;
    int32_t m_resourceInt = -1;
    WeakRef<CinematicFactionController> m_factionController;
    std::vector<int> m_existingParams;
};


/// A place for the node's point-of-interest model, filled only for nodes of its type.
class CinematicPoiController final : public Engine::Component {
public:
    static void Describe(Fields<CinematicPoiController>& fields);

    /// Keeps a model that is already there.
    void InstantiatePoi(const Ref<Engine::SceneObject>& model, int cameraLayer);
    void Teardown();

    SpaceNodeTemplateData::CinematicNodeTypeEnum PoiType = SpaceNodeTemplateData::CinematicNodeTypeEnum::None;

private:
    Ref<Engine::SceneObject> m_poiGo;
};

BRASK_ENUM(CameraCards, Near, Mid, Far);

/// A place for one of the node's backdrop cards.
class CinematicCameraCardController final : public Engine::Component {
public:
    static void Describe(Fields<CinematicCameraCardController>& fields);

    void InstantiateCard(const Ref<Engine::SceneObject>& model, int cameraLayer);
    void DestroyCard();

    CameraCards CardType = CameraCards::Near;

private:
    void OnDestroy() override { DestroyCard(); }

    Ref<Engine::SceneObject> m_gameObject;
};

BRASK_ENUM(CinematicExportType, Panorama, Cinematic);

/// Marks what kind of cinematic a scene was authored as.
class CinematicExportController final : public Engine::Component {
public:
    static void Describe(Fields<CinematicExportController>& fields);

    CinematicExportType ExportType = CinematicExportType::Cinematic;
};

/// A marker of authored scenes.
class CameraDistanceRenderer final : public Engine::Component {
public:
    static void Describe(Fields<CameraDistanceRenderer>& fields);
};

}  // namespace Brask
