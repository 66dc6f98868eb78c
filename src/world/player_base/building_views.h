#pragma once

#include <array>
#include <vector>

#include "core/containers.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "world/entities/entity_listener_behaviour.h"

namespace Brask {

namespace Engine {
class Animator;
class Material;
class ParticleSystem;
class Texture;
class Transform;
class SpriteRenderer;
class Sprite;
class TextWidget;
}  // namespace Engine
class BuildingUpgradeProgressDataProcessor;
class IBraskSound;
class IBuildingRequestService;
class IServiceContext;
class ITimeProvider;
class RequirementStatusChangeEvent;

/// What a building's animations show.
enum class BuildingState : int32_t {
    PlacementValid,
    PlacementInvalid,
    Construction,
    Upgrading,
    Inactive,
    Active,
    Moveing
};
/// Set by the slots while a building is being moved; it wins over the building's own state.
enum class BuildingMoveState : int32_t { None, Moving, PlacementValid, PlacementInvalid };
enum class BuildingActionState : int32_t { None, ActionState1 };

/// The colours and sprites of a building's level badge.
class BuildingLevelIconSettings final : public Engine::Asset {
public:
    static void Describe(Fields<BuildingLevelIconSettings>& fields);

    Engine::Color LevelTextDefaultColor = Engine::Color::White;
    Engine::Color LevelTextUpgradeColor = Engine::Color::White;
    Engine::Color LevelTextMaxColor = Engine::Color::White;
    Ref<Engine::Sprite> LevelBackgroundDefaultSprite;
    Ref<Engine::Sprite> LevelBackgroundMaxSprite;
    Engine::Color LevelBackgroundDefaultColor = Engine::Color::White;
    Engine::Color LevelBackgroundUpgradeColor = Engine::Color::White;
    Engine::Color LevelBackgroundMaxColor = Engine::Color::White;
};

/// The countdown of a building's construction or upgrade, with a button to finish it free when that is allowed.
class BuildingUpgradeIndicatorController final : public Engine::Component {
public:
    static void Describe(Fields<BuildingUpgradeIndicatorController>& fields);

    void Initialize(IServiceContext& services, const Ref<RuntimeEntity>& entity);
    bool IsUpgrading() const { return m_isUpgrading; }
    void SetIsUpgrading(bool upgrading);
    /// Follows the running upgrade, if any, with a fresh progress processor.
    void UpdateEntity();
    void ResetProcessor();
    void OnProgressUpdate();
    void OnFreeRushButtonClick();
    /// In whole seconds, as last shown.
    int TimeRemaining() const { return m_timeRemaining; }

    Ref<Engine::Component> CountdownText;
    Ref<Engine::SceneObject> FreeRushButton;

private:
    void OnDestroy() override { ResetProcessor(); }

    Ref<BuildingUpgradeProgressDataProcessor> m_processor;
    Ref<RuntimeEntity> m_entity;
    WeakRef<IServiceContext> m_services;
    Ref<ITimeProvider> m_timeProvider;
    Ref<IBuildingRequestService> m_buildingRequestService;
    bool m_isUpgrading = false;
    bool m_canFreeRush = false;
    int m_timeRemaining = 0;
};

/// Effects of a building that its animations drive: a glow on the target's own material, objects to spawn or toggle,
/// particles to start or stop.
class BuildingVFXController final : public Engine::Component {
public:
    static void Describe(Fields<BuildingVFXController>& fields);

    const Ref<Engine::SceneObject>& Target() const { return m_target; }
    void SetTarget(const Ref<Engine::SceneObject>& target);
    /// An index outside the lists does nothing.
    void SpawnObject(int index);
    void ToggleObject(int index);
    void ToggleParticle(int index);

    float PowerOn = 0;
    std::vector<Ref<Engine::Transform>> Parents;
    std::vector<Ref<Engine::SceneObject>> SpawnObjects;
    std::vector<Ref<Engine::SceneObject>> ToggleObjects;
    std::vector<Ref<Engine::ParticleSystem>> EmbeddedParticles;

private:
    void OnWake() override { SetTarget(m_target); }
    void OnFrame() override;
    void OnDestroy() override;

    Ref<Engine::SceneObject> m_target;
    Ref<Engine::Material> m_targetMaterial;
};

/// Tells the shaders where the terrain's blend texture lies, for models that blend into the ground.
class TerrainBlendSetter final : public Engine::Component {
public:
    static void Describe(Fields<TerrainBlendSetter>& fields);

    Ref<Engine::Texture> BlendTexture;
    Vector4 TerrainDimensions{0};

private:
    void OnWake() override;
};

/// Switches its target off and on again whenever its own children change, so that the target's components set
/// themselves up again.
class ChildDependentActivator final : public Engine::Component {
public:
    static void Describe(Fields<ChildDependentActivator>& fields);

    Ref<Engine::SceneObject> Target;

private:
    void OnChildrenChanged() override;
};

/// Shows the model of the ship that a building is training, on the building's ship node.
class UnitTrainingPrefabInstantiator final : public Engine::Component {
public:
    static void Describe(Fields<UnitTrainingPrefabInstantiator>& fields);

    const String& UnitTemplateName() const { return m_unitTemplateName; }
    void SetUnitTemplateName(const String& name);
    void ReloadPrefabIfPossible();
    void ReloadPrefab();

    Ref<Engine::SceneObject> InstantiatedGameObject;

private:
    void OnStart() override { ReloadPrefabIfPossible(); }
    Ref<IServiceContext> GetServicesFromParentContext();

    String m_unitTemplateName;
    WeakRef<IServiceContext> m_services;
};

/// The view of one building in the base: its state animations, level badge, countdown, attention indicator and tap
/// sound, kept in step with the building's entity, which it finds through the nearest entity component above it.
class BuildingController final : public EntityListenerBehaviour {
public:
    static constexpr std::array<const char*, 5> ResourceTemplateNames{"credits", "ferralloy", "polymerite",
                                                                      "xenthar_gas", "chromium"};

    static void Describe(Fields<BuildingController>& fields);

    BuildingState State() const { return m_currentState; }
    void SetState(BuildingState state);
    BuildingMoveState MoveState() const { return m_moveState; }
    void SetMoveState(BuildingMoveState state);
    BuildingActionState ActionState() const { return m_actionState; }
    void SetActionState(BuildingActionState state);

    bool IsInitialized() const;
    /// Applies the state look: the trigger, "b_isActive" and the construction material.
    void SetState();
    void SetActionState();
    void DetermineActionState();
    void SetBuildingUpgradeStatus(bool upgrading);
    void SetBuildingLevel(int level);
    void UpdateLevelIndicator(bool isMaxLevel, bool canUpgrade);
    void EnableBaseIcons();
    void DisableBaseIcons();
    void PlayTapSound(const Ref<RuntimeEntity>& entity);
    const Ref<RuntimeEntity>& Entity() const { return m_runtimeEntity; }
    /// The trigger that the state look fires.
    String TriggerName() const;

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

    int BuildingLevel = 0;
    std::vector<Ref<Engine::Animator>> Animators;
    Ref<Engine::SceneObject> ShipNode;
    Ref<Engine::Component> ActionIndicatorText;
    Ref<Engine::SceneObject> UpgradeIndicator;
    Ref<Engine::SceneObject> BuildingIcon;
    Ref<Engine::Component> LevelText;
    Ref<Engine::SpriteRenderer> LevelBackground;
    Ref<BuildingLevelIconSettings> LevelIconSettings;
    Ref<Engine::SceneObject> FirstActionStateIndicator;
    Ref<IBraskSound> BuildingTapSound;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override;
    void OnDisabled() override;
    void OnFrame() override;
    void AddListeners();
    void RemoveListeners();
    void OnModified();
    void OnRequirementStatusChanged(const RequirementStatusChangeEvent&) { OnModified(); }
    void OnResourceChanged(const Ref<RuntimeEntity>&) { OnModified(); }
    void OnSelectionChanged(const Ref<RuntimeEntity>& previous, const Ref<RuntimeEntity>& current);
    Engine::TextWidget* Text(const Ref<Engine::Component>& component) const;

    BuildingState m_currentState = BuildingState::PlacementValid;
    BuildingMoveState m_moveState = BuildingMoveState::None;
    BuildingActionState m_actionState = BuildingActionState::None;
    int m_iCurrentBuildingLevel = -1;
    bool m_bListenersAdded = false;
    bool m_baseIconsEnabled = true;
    bool m_isSelected = false;
    bool m_upgradeControllerInitialized = false;
    bool m_showingSwitchedMaterial = false;
    Ref<BuildingUpgradeIndicatorController> m_upgradeController;
    Ref<RuntimeEntity> m_runtimeEntity;
    /// The level whose costs are watched, so that the same ones are unwatched after an upgrade.
    int m_listenedLevel = -1;
    String m_listenedTemplate;
};

}  // namespace Brask
