/*
 * Keeps the scene objects of a base building in step with its entity: level badge, animator state,
 * upgrade countdown, attention marker and ship in training. Entity changes go to the building's
 * view, whose refresh asks the base rules for level and upgrade status and pushes the results to
 * animators, sprites and child controllers. That refresh does nothing until a frame tick has found
 * and initialized the upgrade indicator; listeners for requirements, costs and selection are added
 * right after the first refresh. The indicator has its own data processor, which exists while an
 * upgrade runs and reports the remaining time. The smaller components toggle effects, set global
 * terrain shader values and load the ship model through a callback.
 */
#include "world/player_base/building_views.h"

#include <cmath>
#include "components/definitions/buildings.h"
#include "components/messages/player_base.h"
#include "components/messages/progress.h"
#include "components/messages/skills.h"
#include "components/messages/unit_stacks.h"
#include "services/game/audio/brask_sound.h"

#include "contracts/services/i_local_player_service.h"
#include "core/fields.h"
#include "core/format.h"
#include "core/numbers.h"
#include "engine/animation/animator.h"
#include "engine/canvas/text_widget.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/service_context_source.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player_base/building_upgrade_progress_data_processor.h"
#include "server_api/requests/i_building_request_service.h"
#include "services/game/audio/i_audio_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/cantina_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/entity_selection_service.h"
#include "services/game/world/unit_loader.h"
#include "services/game/world/unit_visual_settings.h"
#include "world/visuals/material_switchers.h"

namespace Brask {
namespace {

// Tolerates a null object and skips the call when the object already has the wanted state, so
// frequent refreshes do not switch objects needlessly.
void SetActive(const Ref<Engine::SceneObject>& object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

// These strings become animator trigger names in `SetState`, so they have to match the animators'
// triggers letter for letter, "Moveing" included.
const char* NameOf(BuildingState state) {
    switch (state) {
        case BuildingState::PlacementValid: return "PlacementValid";
        case BuildingState::PlacementInvalid: return "PlacementInvalid";
        case BuildingState::Construction: return "Construction";
        case BuildingState::Upgrading: return "Upgrading";
        case BuildingState::Inactive: return "Inactive";
        case BuildingState::Active: return "Active";
        case BuildingState::Moveing: return "Moveing";
    }
    // Reached when the value is none of the listed states; the trigger name is then empty.
    return "";
}

// Also used as trigger names. "None" is not sent to an animator, because `TriggerName` asks for a
// move name only while a move state is set.
const char* NameOf(BuildingMoveState state) {
    switch (state) {
        case BuildingMoveState::None: return "None";
        case BuildingMoveState::Moving: return "Moving";
        case BuildingMoveState::PlacementValid: return "PlacementValid";
        case BuildingMoveState::PlacementInvalid: return "PlacementInvalid";
    }
    return "";
}

// Training data alone is not enough: the stack must exist, hold at least one unit and name that
// unit. A stack with a count of 0, or a count of 5 without a unit name, counts as idle.
bool IsTraining(const RuntimeEntity& building) {
    const auto training = building.Current<BuildingUnitTrainingStateData>();
    return training && training->Stack && training->Stack->Count > 0 && !training->Stack->Unit.IsNullOrEmpty();
}

}  // namespace

void BuildingLevelIconSettings::Describe(Fields<BuildingLevelIconSettings>& fields) {
    fields.Add("LevelTextDefaultColor", &BuildingLevelIconSettings::LevelTextDefaultColor)
        .Add("LevelTextUpgradeColor", &BuildingLevelIconSettings::LevelTextUpgradeColor)
        .Add("LevelTextMaxColor", &BuildingLevelIconSettings::LevelTextMaxColor)
        .Add("LevelBackgroundDefaultSprite", &BuildingLevelIconSettings::LevelBackgroundDefaultSprite)
        .Add("LevelBackgroundMaxSprite", &BuildingLevelIconSettings::LevelBackgroundMaxSprite)
        .Add("LevelBackgroundDefaultColor", &BuildingLevelIconSettings::LevelBackgroundDefaultColor)
        .Add("LevelBackgroundUpgradeColor", &BuildingLevelIconSettings::LevelBackgroundUpgradeColor)
        .Add("LevelBackgroundMaxColor", &BuildingLevelIconSettings::LevelBackgroundMaxColor);
}

// The upgrade indicator.

void BuildingUpgradeIndicatorController::Describe(Fields<BuildingUpgradeIndicatorController>& fields) {
    fields.Base<Component>()
        .Add("CountdownText", &BuildingUpgradeIndicatorController::CountdownText)
        .Add("FreeRushButton", &BuildingUpgradeIndicatorController::FreeRushButton)
        .Method("OnFreeRushButtonClick", &BuildingUpgradeIndicatorController::OnFreeRushButtonClick);
}

// Must run before `SetIsUpgrading(true)` can have an effect, since `UpdateEntity` needs both the
// services and the entity to create a processor.
void BuildingUpgradeIndicatorController::Initialize(IServiceContext& services, const Ref<RuntimeEntity>& entity) {
    m_services = &services;
    m_timeProvider = services.TryGetServiceProvider<ITimeProvider>();
    m_buildingRequestService = services.TryGetServiceProvider<IBuildingRequestService>();
    m_entity = entity;
    // The button starts hidden; `OnProgressUpdate` switches it when the processor reports a change
    // in free rush.
    SetActive(FreeRushButton, false);
}

// An unchanged value returns early, so repeated refreshes do not tear down and recreate a running
// processor.
void BuildingUpgradeIndicatorController::SetIsUpgrading(bool upgrading) {
    if (m_isUpgrading == upgrading) return;
    m_isUpgrading = upgrading;
    UpdateEntity();
}

// Drops the old processor first, then builds a new one if an upgrade is running. With
// `m_isUpgrading` false this is just the teardown, so at most one processor is registered by this
// controller at a time.
void BuildingUpgradeIndicatorController::UpdateEntity() {
    ResetProcessor();
    const auto services = m_services.Lock();
    if (!m_isUpgrading || !services || !m_entity) return;
    m_processor = Make<BuildingUpgradeProgressDataProcessor>(*services, m_entity->UniqueId());
    // Subscribed before the processor is initialized and registered, so an update raised by either
    // step still reaches the handler.
    m_processor->ProgressUpdate.Add(Bind(this, &BuildingUpgradeIndicatorController::OnProgressUpdate));
    m_processor->Initialize();
    services->EntityManager()->AddProcessor(m_processor);
}

// The member is emptied before anything else happens. A second call then finds nothing to do, and
// an update arriving during the teardown stops at the null check in `OnProgressUpdate`. If the
// services are gone, only the unsubscription remains to be done.
void BuildingUpgradeIndicatorController::ResetProcessor() {
    const auto processor = std::exchange(m_processor, nullptr);
    if (!processor) return;
    processor->ProgressUpdate.Remove(Bind(this, &BuildingUpgradeIndicatorController::OnProgressUpdate));
    if (const auto services = m_services.Lock()) services->EntityManager()->RemoveProcessor(processor);
}

void BuildingUpgradeIndicatorController::OnProgressUpdate() {
    if (!m_processor) return;
    // A negative remainder is clamped to 0. Rounding up keeps the display at 1 until the time has
    // really run out: 1200 gives 1.2 and shows 2 seconds, 300 shows 1, and 0 shows 0.
    const double remaining = std::max(0.0, m_processor->UpgradeRemainingTime());
    const int seconds = ToInt(std::ceil(remaining / 1000.0));
    // Updates may come far more often than once a second; the text is formatted again only when
    // the whole second changes.
    if (seconds != m_timeRemaining) {
        m_timeRemaining = seconds;
        const auto text = CountdownText.As<Engine::TextWidget>();
        if (text && m_timeProvider) text->SetText(m_timeProvider->TimeString(seconds));
    }
    const bool canFreeRush = m_processor->CanFreeRush();
    if (canFreeRush != m_canFreeRush) {
        m_canFreeRush = canFreeRush;
        SetActive(FreeRushButton, canFreeRush);
    }
}

// Just sends the request for this entity. Nothing is changed locally here; the view follows when
// the entity's data changes.
void BuildingUpgradeIndicatorController::OnFreeRushButtonClick() {
    if (m_buildingRequestService && m_entity) m_buildingRequestService->RushUpgradeBuilding(m_entity->UniqueId());
}

// Effects, terrain blending and re-activation.

void BuildingVFXController::Describe(Fields<BuildingVFXController>& fields) {
    fields.Base<Component>()
        .Property("Target", &BuildingVFXController::Target, &BuildingVFXController::SetTarget)
        .Add("PowerOn", &BuildingVFXController::PowerOn)
        .Add("Parents", &BuildingVFXController::Parents)
        .Add("SpawnObjects", &BuildingVFXController::SpawnObjects)
        .Add("ToggleObjects", &BuildingVFXController::ToggleObjects)
        .Add("EmbeddedParticles", &BuildingVFXController::EmbeddedParticles)
        .Method("SpawnObject", &BuildingVFXController::SpawnObject)
        .Method("ToggleObject", &BuildingVFXController::ToggleObject)
        .Method("ToggleParticle", &BuildingVFXController::ToggleParticle);
}

// Gives the target's renderer its own copy of the shared material, so that writing `_PowerOn` does
// not alter other objects drawn with the same material. The copy is kept for `OnFrame` to write
// to.
void BuildingVFXController::SetTarget(const Ref<Engine::SceneObject>& target) {
    m_target = target;
    const auto renderer = m_target ? m_target->GetComponent<Engine::Drawable>() : nullptr;
    if (!renderer || !renderer->SharedMaterial()) return;
    m_targetMaterial = renderer->SharedMaterial()->Copy();
    renderer->SetSharedMaterial(m_targetMaterial);
}

// `PowerOn` is a plain field without a setter, so its value is pushed to the material each frame;
// a change shows up without any further call.
void BuildingVFXController::OnFrame() {
    if (m_target && m_targetMaterial) m_targetMaterial->SetFloat("_PowerOn", PowerOn);
}

// Detaches the copied material from the renderer before letting go of it. The renderer is left
// without a shared material; the one it had before `SetTarget` is not put back.
void BuildingVFXController::OnDestroy() {
    const auto renderer = m_target ? m_target->GetComponent<Engine::Drawable>() : nullptr;
    if (renderer) renderer->SetSharedMaterial(nullptr);
    m_targetMaterial = nullptr;
}

// `SpawnObjects` and `Parents` are parallel lists: entry i is spawned under parent i. The shorter
// list sets the limit, so with 3 objects and 2 parents index 2 is ignored. The new object is not
// remembered here, so each call adds another one.
void BuildingVFXController::SpawnObject(int index) {
    if (index < 0 || index >= CountOf(SpawnObjects) || index >= CountOf(Parents)) return;
    const auto& original = SpawnObjects[static_cast<size_t>(index)];
    const auto& parent = Parents[static_cast<size_t>(index)];
    if (original && parent) Engine::Instantiate(original, parent->GetSceneObject());
}

// Flips the object's own active flag, whatever set it last. Two calls with the same index bring
// back the first state, and an index out of range or an empty entry is ignored.
void BuildingVFXController::ToggleObject(int index) {
    if (index < 0 || index >= CountOf(ToggleObjects)) return;
    if (const auto& object = ToggleObjects[static_cast<size_t>(index)]) object->SetActive(!object->ActiveSelf());
}

// Decides by whether the system is emitting, not by whether particles are still visible: after a
// stop, a second call starts it again even while old particles fade.
void BuildingVFXController::ToggleParticle(int index) {
    if (index < 0 || index >= CountOf(EmbeddedParticles)) return;
    const auto& particles = EmbeddedParticles[static_cast<size_t>(index)];
    if (!particles) return;
    if (particles->IsEmitting())
        particles->Stop();
    else
        particles->Play();
}

void TerrainBlendSetter::Describe(Fields<TerrainBlendSetter>& fields) {
    fields.Base<Component>()
        .Add("BlendTexture", &TerrainBlendSetter::BlendTexture)
        .Add("TerrainDimensions", &TerrainBlendSetter::TerrainDimensions);
}

// These are global shader values, shared by everything that reads them. If several such components
// wake, the last one determines the texture and size in use.
void TerrainBlendSetter::OnWake() {
    auto& globals = Engine::ShaderProperties::Globals();
    globals.SetTexture("_TerrainTex", BlendTexture);
    globals.SetVector("_TerrainSize", TerrainDimensions);
}

void ChildDependentActivator::Describe(Fields<ChildDependentActivator>& fields) {
    fields.Base<Component>().Add("Target", &ChildDependentActivator::Target);
}

// Switching off and on again makes the target go through deactivation and activation after its
// children change. The order matters: the target ends up active, even if it was inactive before.
void ChildDependentActivator::OnChildrenChanged() {
    if (!Target) return;
    Target->SetActive(false);
    Target->SetActive(true);
}

// The ship in training.

void UnitTrainingPrefabInstantiator::Describe(Fields<UnitTrainingPrefabInstantiator>& fields) {
    fields.Base<Component>()
        .Property("UnitTemplateName", &UnitTrainingPrefabInstantiator::UnitTemplateName,
                  &UnitTrainingPrefabInstantiator::SetUnitTemplateName)
        .Method("ReloadPrefabIfPossible", &UnitTrainingPrefabInstantiator::ReloadPrefabIfPossible);
}

// The same name does not trigger another load. Storing an empty name still matters: when the same
// unit is set again later, it counts as a change and is loaded anew.
void UnitTrainingPrefabInstantiator::SetUnitTemplateName(const String& name) {
    if (name == m_unitTemplateName) return;
    m_unitTemplateName = name;
    ReloadPrefabIfPossible();
}

// Looks for a context source among the parents and remembers the result weakly, so this component
// does not keep the services alive. Once they expire, the next call searches again. Returns null
// when no source is found.
Ref<IServiceContext> UnitTrainingPrefabInstantiator::GetServicesFromParentContext() {
    if (const auto services = m_services.Lock()) return services;
    const auto source = GetSceneObject()->GetComponentInParent<IServiceContextSource>();
    const auto services = source ? source->Services() : nullptr;
    if (services) m_services = services.Get();
    return services;
}

// Without a context nothing is loaded, but the name is already stored, so a later call can still
// load it.
void UnitTrainingPrefabInstantiator::ReloadPrefabIfPossible() {
    if (GetServicesFromParentContext()) ReloadPrefab();
}

void UnitTrainingPrefabInstantiator::ReloadPrefab() {
    const auto services = GetServicesFromParentContext();
    const auto loader = services ? services->TryGetServiceProvider<IUnitLoader>() : nullptr;
    if (m_unitTemplateName.IsNullOrEmpty() || !loader) return;
    // The callback may run after this component has been destroyed. It therefore holds a weak
    // reference and gives up if the component or its scene object is gone.
    loader->GetLoadedUnit(m_unitTemplateName, [self = WeakRef(this)](const Ref<ILoadedUnit>& unit) {
        const auto instantiator = self.Lock();
        if (!instantiator || !instantiator->GetSceneObject()) return;
        const auto settings = unit ? unit->VisualSettings() : nullptr;
        const auto model = settings ? settings->TrainingPrefab : nullptr;
        // A reference to the member, so the assignments below update the stored instance itself.
        auto& copy = instantiator->InstantiatedGameObject;
        // Models are told apart by name. A copy of the same model stays in place, while a
        // different one, or a load that yields no training model, removes the old copy first.
        if (copy && (!model || copy->Name() != model->Name())) {
            Engine::Destroy(copy);
            copy = nullptr;
        }
        if (model && !copy) {
            copy = Engine::Instantiate(model, instantiator->GetSceneObject());
            // Gives the copy exactly the model's name, which the comparison above relies on at the
            // next load; an instance may otherwise carry a different name from its source.
            copy->SetName(model->Name());
        }
    });
}

// The building's view.

void BuildingController::Describe(Fields<BuildingController>& fields) {
    fields.Base<EntityListenerBehaviour>()
        .Add("BuildingLevel", &BuildingController::BuildingLevel)
        .Add("Animators", &BuildingController::Animators)
        .Add("ShipNode", &BuildingController::ShipNode)
        .Add("ActionIndicatorText", &BuildingController::ActionIndicatorText)
        .Add("UpgradeIndicator", &BuildingController::UpgradeIndicator)
        .Add("BuildingIcon", &BuildingController::BuildingIcon)
        .Add("LevelText", &BuildingController::LevelText)
        .Add("LevelBackground", &BuildingController::LevelBackground)
        .Add("LevelIconSettings", &BuildingController::LevelIconSettings)
        .Add("FirstActionStateIndicator", &BuildingController::FirstActionStateIndicator)
        .Add("BuildingTapSound", &BuildingController::BuildingTapSound);
}

// Returns early on an unchanged state so that the refreshes from `OnModified` do not fire the same
// animator trigger over and over.
void BuildingController::SetState(BuildingState state) {
    if (m_currentState == state) return;
    m_currentState = state;
    SetState();
}

void BuildingController::SetMoveState(BuildingMoveState state) {
    if (m_moveState == state) return;
    m_moveState = state;
    SetState();
}

// Unlike the two setters above, this applies even an unchanged state, because the marker also
// depends on `m_baseIconsEnabled`, which can change on its own.
void BuildingController::SetActionState(BuildingActionState state) {
    m_actionState = state;
    SetActionState();
}

// `OnModified` depends on this: once it holds, `m_upgradeController` can be used there without a
// further check.
bool BuildingController::IsInitialized() const {
    return IsStarted() && m_upgradeControllerInitialized && m_upgradeController;
}

// A move state takes precedence over the building's own state. An active building being moved
// gives "Moving"; once the move state is back to None the result is "Active" again.
String BuildingController::TriggerName() const {
    return m_moveState != BuildingMoveState::None ? NameOf(m_moveState) : NameOf(m_currentState);
}

void BuildingController::SetState() {
    const String trigger = TriggerName();
    // The switcher can only toggle, so the wanted look is compared with the one shown.
    // Construction to Upgrading keeps the switched material, while Upgrading to Active toggles it
    // back.
    const bool switched = m_currentState == BuildingState::Construction || m_currentState == BuildingState::Upgrading;
    // An upgrading building still counts as active for the animator; one under first construction
    // does not.
    const bool active = m_currentState != BuildingState::Construction && m_currentState != BuildingState::Inactive;
    for (const auto& animator : Animators) {
        if (!animator) continue;
        animator->SetTrigger(Engine::AnimatorId(trigger));
        animator->SetBool(Engine::AnimatorId("b_isActive"), active);
        if (switched != m_showingSwitchedMaterial) {
            if (const auto switcher = animator->GetSceneObject()->GetComponentInChildren<AnimatableMaterialSwitcher>(
                    Engine::Include::Inactive))
                switcher->Toggle();
        }
    }
    // Stored after the loop so that all animators are compared with the same previous value; set
    // inside it, the switchers after the first would not be toggled.
    m_showingSwitchedMaterial = switched;
}

// Both conditions are needed: a building that wants attention keeps its marker hidden while the
// base icons are off.
void BuildingController::SetActionState() {
    SetActive(FirstActionStateIndicator, m_baseIconsEnabled && m_actionState == BuildingActionState::ActionState1);
}

void BuildingController::OnEnabled(const Ref<RuntimeEntity>& entity) {
    m_runtimeEntity = entity;
    const auto services = Services();
    if (!services) return;
    // Named after its template and slot, so that a tap by name finds one building among several of a kind.
    const int slotId = services->GetProvider<IPlayerBaseUtilityService>()->GetBuildingSlotId(m_runtimeEntity);
    // A negative slot id leaves the name alone. A building with template "vault" in slot 3 becomes
    // "vault_3".
    const auto holder = GetSceneObject()->GetComponentInParent<EntityComponent>();
    if (holder && slotId >= 0)
        holder->GetSceneObject()->SetName(Format("{0}_{1}", m_runtimeEntity->TemplateName(), slotId));
    // The check prevents a second instantiator when the view is enabled again. `OnModified` later
    // looks this component up on the same node.
    if (ShipNode && !ShipNode->GetComponent<UnitTrainingPrefabInstantiator>())
        ShipNode->AddComponent<UnitTrainingPrefabInstantiator>();
}

// Retries each frame until the services and the upgrade indicator are there, then binds once. The
// flag stops further attempts until `OnDisabled` clears it.
void BuildingController::OnFrame() {
    if (!IsStarted() || !m_runtimeEntity || m_upgradeControllerInitialized) return;
    const auto services = Services();
    if (!services || !UpgradeIndicator) return;
    // Inactive children are included because the indicator is switched off while no upgrade runs.
    m_upgradeController =
        UpgradeIndicator->GetComponentInChildren<BuildingUpgradeIndicatorController>(Engine::Include::Inactive);
    if (!m_upgradeController) return;
    m_upgradeController->Initialize(*services, m_runtimeEntity);
    // Set before the refresh, since `IsInitialized` tests it and `OnModified` would otherwise
    // return without doing anything.
    m_upgradeControllerInitialized = true;
    OnModified();
    AddListeners();
}

void BuildingController::OnDisabled() {
    // Has to come before the entity is cleared: `RemoveListeners` needs it to stop the processing
    // of its requirements.
    RemoveListeners();
    m_runtimeEntity = nullptr;
    m_upgradeControllerInitialized = false;
}

void BuildingController::WatchedEntityModified(const Ref<RuntimeEntity>& /*entity*/) {
    OnModified();
}

// The listeners go at once, while the entity reference stays until `OnDisabled`. The second
// `RemoveListeners` call made there then does nothing.
void BuildingController::WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) {
    RemoveListeners();
}

void BuildingController::AddListeners() {
    const auto services = Services();
    if (m_bListenersAdded || !services || !m_runtimeEntity) return;
    // Set before the calls below, so that a nested call ends at the check above instead of
    // subscribing twice.
    m_bListenersAdded = true;
    services->EventDispatcher()->AddListener<RequirementStatusChangeEvent>(
        Brask::Bind(this, &BuildingController::OnRequirementStatusChanged));
    const auto rules = services->GetProvider<IPlayerBaseUtilityService>();
    rules->ProcessBuildingRequirements(m_runtimeEntity);
    // Template and level are remembered because the cost listener has to be removed with the same
    // values it was added with.
    m_listenedTemplate = m_runtimeEntity->TemplateName();
    m_listenedLevel = rules->GetBuildingLevel(m_runtimeEntity);
    rules->ListenForResourceChanges(m_listenedTemplate, m_listenedLevel,
                                    Brask::Bind(this, &BuildingController::OnResourceChanged));
    if (const auto selection = services->TryGetServiceProvider<IEntitySelectionService>())
        selection->EntitySelectionChanged.Add(Brask::Bind(this, &BuildingController::OnSelectionChanged));
}

void BuildingController::RemoveListeners() {
    // Reads and clears the flag in one step, which makes repeated removal harmless.
    if (!std::exchange(m_bListenersAdded, false)) return;
    const auto services = Services();
    if (!services) return;
    services->EventDispatcher()->RemoveListener<RequirementStatusChangeEvent>(
        Brask::Bind(this, &BuildingController::OnRequirementStatusChanged));
    // The services are looked up tentatively here, so that a provider missing during teardown does
    // not keep the other listeners from being removed.
    if (const auto rules = services->TryGetServiceProvider<IPlayerBaseUtilityService>()) {
        if (m_runtimeEntity) rules->StopProcessingBuildingRequirements(m_runtimeEntity);
        // The level that was listened to, not the current one: after an upgrade they differ.
        rules->StopListeningForResourceChanges(m_listenedTemplate, m_listenedLevel,
                                               Brask::Bind(this, &BuildingController::OnResourceChanged));
    }
    if (const auto selection = services->TryGetServiceProvider<IEntitySelectionService>())
        selection->EntitySelectionChanged.Remove(Brask::Bind(this, &BuildingController::OnSelectionChanged));
}

// The central refresh, run after entity changes, on binding and when the base icons return. It
// derives everything afresh from the rules and the entity, so callers need not say what changed.
void BuildingController::OnModified() {
    if (!IsInitialized() || !m_runtimeEntity) return;
    const auto services = Services();
    if (!services) return;
    const auto rules = services->GetProvider<IPlayerBaseUtilityService>();
    const int level = rules->GetBuildingLevel(m_runtimeEntity);
    const bool hasUpgrade = rules->HasUpgradeAvailable(m_runtimeEntity);
    const bool canUpgrade = rules->UpgradeRequirementsMetAndCanAfford(m_runtimeEntity);
    const bool upgrading = rules->BuildingIsUpgrading(m_runtimeEntity);

    // Costs depend on the level: follow the new level's costs once it changes.
    if (m_bListenersAdded && level != m_listenedLevel) {
        // Stops with the old level before it is overwritten. Going from level 3 to 4, the listener
        // for 3 is removed and one for 4 is added.
        rules->StopListeningForResourceChanges(m_listenedTemplate, m_listenedLevel,
                                               Brask::Bind(this, &BuildingController::OnResourceChanged));
        m_listenedLevel = level;
        rules->ListenForResourceChanges(m_listenedTemplate, m_listenedLevel,
                                        Brask::Bind(this, &BuildingController::OnResourceChanged));
    }

    SetActive(UpgradeIndicator, upgrading);
    // Comes before `SetBuildingUpgradeStatus`, which reads `BuildingLevel` to tell a first
    // construction from an upgrade.
    SetBuildingLevel(level);
    UpdateLevelIndicator(!hasUpgrade, canUpgrade);
    DetermineActionState();
    if (m_upgradeController->IsUpgrading() != upgrading) m_upgradeController->SetIsUpgrading(upgrading);
    SetBuildingUpgradeStatus(upgrading);
    // The ship in training is left as it is while the building upgrades.
    if (upgrading) return;

    if (ShipNode && (m_baseIconsEnabled || m_isSelected)) {
        const auto instantiator = ShipNode->GetComponent<UnitTrainingPrefabInstantiator>();
        const auto training = m_runtimeEntity->Current<BuildingUnitTrainingStateData>();
        // A true result also guarantees that `training` and its stack are not null, which the line
        // below relies on.
        if (IsTraining(*m_runtimeEntity)) {
            if (instantiator) instantiator->SetUnitTemplateName(training->Stack->Unit);
            SetActive(ShipNode, instantiator != nullptr);
        } else if (instantiator) {
            instantiator->SetUnitTemplateName("");
        }
    }
}

// A running upgrade at level 0 is the first construction; at level 2, say, it is an upgrade.
// Otherwise a building is inactive only if it has generator data and is not generating; without
// such data it counts as active.
void BuildingController::SetBuildingUpgradeStatus(bool upgrading) {
    if (upgrading) {
        SetState(BuildingLevel > 0 ? BuildingState::Upgrading : BuildingState::Construction);
        return;
    }
    const auto generator = m_runtimeEntity->Current<BuildingResourceGeneratorStateData>();
    SetState(generator && !generator->IsGeneratingResources ? BuildingState::Inactive : BuildingState::Active);
}

void BuildingController::SetBuildingLevel(int level) {
    const auto text = Text(LevelText);
    if (!text) return;
    BuildingLevel = level;
    // `m_iCurrentBuildingLevel` is the number last written to the text, so the widget is touched
    // only when the number differs.
    if (level == m_iCurrentBuildingLevel) return;
    m_iCurrentBuildingLevel = level;
    text->SetText(Format("{0}", level));
}

// Maximum level wins over an affordable upgrade, which wins over the default; text and badge
// colours follow the same order.
void BuildingController::UpdateLevelIndicator(bool isMaxLevel, bool canUpgrade) {
    if (!LevelIconSettings) return;
    const auto& settings = *LevelIconSettings;
    const Engine::Color textColor = isMaxLevel   ? settings.LevelTextMaxColor
                                    : canUpgrade ? settings.LevelTextUpgradeColor
                                                 : settings.LevelTextDefaultColor;
    const Engine::Color badgeColor = isMaxLevel   ? settings.LevelBackgroundMaxColor
                                     : canUpgrade ? settings.LevelBackgroundUpgradeColor
                                                  : settings.LevelBackgroundDefaultColor;
    if (const auto text = Text(LevelText)) text->SetTextColor(textColor);
    if (!LevelBackground) return;
    // There are just two sprites: an available upgrade changes the colours, not the shape. A
    // missing sprite leaves the current one in place.
    const auto& sprite = isMaxLevel ? settings.LevelBackgroundMaxSprite : settings.LevelBackgroundDefaultSprite;
    if (sprite) LevelBackground->SetSprite(sprite);
    LevelBackground->SetColor(badgeColor);
}

// Works out from the building's type and data whether it should call for the player's attention.
// Each case only sets `wantsAttention`, apart from the cantina, which also updates its own
// counter; the result is applied once at the end.
void BuildingController::DetermineActionState() {
    const auto services = Services();
    if (!services || !m_runtimeEntity) return;
    const auto rules = services->GetProvider<IPlayerBaseUtilityService>();
    const auto player = services->TryGetServiceProvider<ILocalPlayerService>();
    const auto capacity = services->TryGetServiceProvider<ICapacityService>();
    const auto inventory = services->TryGetServiceProvider<IInventoryService>();
    const Brask::EntityId inventoryId = player ? player->InventoryId() : Brask::EntityId();
    const RuntimeEntity& building = *m_runtimeEntity;
    bool wantsAttention = false;
    switch (rules->GetTypeForBuilding(building.TemplateName())) {
        case BuildingType::Shipyard: wantsAttention = IsTraining(building); break;
        // Calls when the unit capacity is used up: 50 of 50 does, 49 of 50 does not.
        case BuildingType::Hangar:
            wantsAttention = capacity && capacity->GetUsedCapacity(inventoryId, "units") >=
                                             capacity->GetTotalCapacity(inventoryId, "units");
            break;
        // One full resource is enough. Each resource's count is compared with the capacity named
        // after it plus "_capacity", and the search stops at the first one that has reached its
        // limit.
        case BuildingType::Vault:
            for (const char* resource : ResourceTemplateNames) {
                if (!capacity || !inventory) break;
                if (inventory->GetItemCount(inventoryId, resource) >=
                    capacity->GetTotalCapacity(inventoryId, String(resource) + "_capacity")) {
                    wantsAttention = true;
                    break;
                }
            }
            break;
        // Shows a number besides the marker. The text is written even while hidden, so it is
        // current when the icons come back.
        case BuildingType::Cantina: {
            const int64_t commanders = CantinaService(*services, m_runtimeEntity).GetNumActionableCommanders();
            wantsAttention = commanders > 0;
            if (const auto text = Text(ActionIndicatorText)) text->SetText(Format("{0}", commanders));
            if (ActionIndicatorText)
                SetActive(ActionIndicatorText->GetSceneObject(), commanders > 0 && m_baseIconsEnabled);
            break;
        }
        default:
            // Repair data is checked before the building type, so a building that has it is judged
            // by its repair stacks alone. One stack with units in it is enough.
            if (const auto repair = building.Current<BuildingUnitRepairStateData>()) {
                for (const auto& entry : repair->Stacks) {
                    if (entry && entry->Stack && entry->Stack->NumUnits > 0) wantsAttention = true;
                }
            } else if (rules->GetTypeForBuilding(building.TemplateName()) == BuildingType::ResearchLab) {
                // The reverse of the shipyard: the lab calls while nothing is being researched.
                // Missing research data counts as idle, and a single item with a progress timeline
                // counts as busy.
                const auto research = building.Current<BuildingResearchUpdateData>();
                bool researching = false;
                if (research) {
                    for (const auto& item : research->ResearchItemsStatus) {
                        if (item && item->ResearchedPointsState &&
                            !item->ResearchedPointsState->ProgressTimeline.empty())
                            researching = true;
                    }
                }
                wantsAttention = !researching;
            } else if (rules->GetTypeForBuilding(building.TemplateName()) == BuildingType::Materials) {
                // The tech shop calls while the inventory holds a blueprint that the player has not looked at.
                wantsAttention = false;
                for (const auto& blueprint :
                     inventory ? inventory->GetBlueprintsInInventory(inventoryId) : EntityList{}) {
                    if (!inventory->HasInventoryItemBeenViewed(inventoryId, blueprint)) wantsAttention = true;
                }
            } else {
                // Remaining buildings call when their generator stands still, the same condition
                // that makes `SetBuildingUpgradeStatus` show them as inactive. Without generator
                // data they stay quiet.
                const auto generator = building.Current<BuildingResourceGeneratorStateData>();
                wantsAttention = generator && !generator->IsGeneratingResources;
            }
    }
    SetActionState(wantsAttention ? BuildingActionState::ActionState1 : BuildingActionState::None);
}

void BuildingController::OnSelectionChanged(const Ref<RuntimeEntity>& /*previous*/, const Ref<RuntimeEntity>& current) {
    // Set first, because both branches below read it. Selecting any building hides the base icons
    // here, even if it is a different one; clearing the selection or selecting something else
    // brings them back.
    m_isSelected = current && current == m_runtimeEntity;
    if (current && current->ContainsData<BuildingDefinitionData>())
        DisableBaseIcons();
    else
        EnableBaseIcons();
    if (m_isSelected) PlayTapSound(current);
}

void BuildingController::EnableBaseIcons() {
    // Must precede the refresh, which decides from this flag whether the attention marker and the
    // ship in training may be shown.
    m_baseIconsEnabled = true;
    OnModified();
    SetActive(BuildingIcon, true);
}

// Hides the icons directly, without a full refresh. The upgrade indicator is the exception: it
// stays visible if this building is both selected and upgrading.
void BuildingController::DisableBaseIcons() {
    m_baseIconsEnabled = false;
    const auto services = Services();
    const bool upgrading = services && m_runtimeEntity &&
                           services->GetProvider<IPlayerBaseUtilityService>()->BuildingIsUpgrading(m_runtimeEntity);
    SetActive(UpgradeIndicator, upgrading && m_isSelected);
    SetActive(BuildingIcon, false);
    SetActive(FirstActionStateIndicator, false);
    if (ActionIndicatorText) SetActive(ActionIndicatorText->GetSceneObject(), false);
}

// Posts the sound on the entity's own scene object and stays silent if the object, the sound or
// the audio service is missing.
void BuildingController::PlayTapSound(const Ref<RuntimeEntity>& entity) {
    const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
    const auto services = Services();
    if (!data || !data->SceneObject || !BuildingTapSound || !services) return;
    if (const auto audio = services->TryGetServiceProvider<IAudioService>())
        audio->PostEvent(BuildingTapSound, data->SceneObject);
}

// Gives null both for an empty reference and for a component that is not a text widget, so callers
// have to check the result.
Engine::TextWidget* BuildingController::Text(const Ref<Engine::Component>& component) const {
    return dynamic_cast<Engine::TextWidget*>(component.Get());
}

}  // namespace Brask
