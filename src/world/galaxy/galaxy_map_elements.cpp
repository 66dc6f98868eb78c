/*
 * Fades galaxy map elements by zoom level and dresses the map's sectors and points of interest. An
 * element registers with the current controller when it starts; the controller then sets target
 * opacities when the zoom level changes, moves the colours while the map clock runs and forces
 * them to their targets when it runs out. Each kind of element supplies only how its colour is
 * read and written. Separately, a sector shape picks an animation graph from conflict and owner,
 * and sector and point-of-interest components set up map objects from entity data.
 */
#include "world/galaxy/galaxy_map_elements.h"

#include <utility>

#include "boot/content/asset_instantiator.h"
#include "components/definitions/faction.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "core/engine_log.h"
#include "core/global.h"
#include "core/routine.h"
#include "engine/animation/animator.h"
#include "engine/canvas/world_text.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/entity/entity_component.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "processors/scene/prefab_references.h"
#include "processors/sectors/galaxy_processors.h"
#include "services/game/entity_util.h"
#include "ui/binding/binders/binding_container.h"
#include "ui/binding/binders/entity_binding_containers.h"

namespace Brask {
namespace {

// One slot shared by all controllers. It is weak, so it does not keep a controller alive, and it
// is returned by reference because OnEnable and OnDisable assign to it.
WeakRef<GalaxyMapElementController>& CurrentController() {
    return Global<WeakRef<GalaxyMapElementController>, GalaxyMapElementController>::Get();
}

}  // namespace

void GalaxyMapElement::Describe(Fields<GalaxyMapElement>& fields) {
    fields.Base<Component>().Add("AllowedLevels", &GalaxyMapElement::AllowedLevels);
}

void GalaxyMapElement::OnStart() {
    // Without an active map camera there is no zoom level to follow, so the element keeps its
    // authored colour and does not register.
    if (!GalaxyMapCamera::Active()) {
        Init();
        ResetElement();
        return;
    }
    CurrentAlphaValue = 1;
    if (const auto controller = GalaxyMapElementController::Controller()) {
        m_controller = controller;
        controller->AddElement(this);
    }
    // The order matters: Init reads the authored colour, OnVisibiltyChange takes its alpha as the
    // target, and ForceAlpha applies that at once so that a new element does not fade in from a
    // wrong value.
    Init();
    OnVisibiltyChange();
    ForceAlpha();
}

void GalaxyMapElement::OnDestroy() {
    // Uses the controller joined in OnStart, not the current one, which may have changed since.
    // The lock yields nothing if that controller is already gone.
    if (const auto controller = m_controller.Lock()) controller->RemoveElement(this);
}

void GalaxyMapElement::OnVisibiltyChange() {
    const auto camera = GalaxyMapCamera::Active();
    // An empty list means that the element is shown at no level, not at every level.
    if (AllowedLevels.empty() || !camera) {
        CurrentAlphaValue = 0;
        return;
    }
    const bool allowed =
        std::find(AllowedLevels.begin(), AllowedLevels.end(), camera->CurrentZoomLevel) != AllowedLevels.end();
    // The target is the authored alpha rather than 1, so a sprite drawn at 0.5 comes back at 0.5.
    // Nothing is drawn here; ForceAlpha or LerpAlpha carries the target to the renderer.
    CurrentAlphaValue = allowed ? InitialColor.A : 0;
}

void GalaxyMapElement::ForceAlpha() {
    Color.A = CurrentAlphaValue;
    ApplyColor();
}

void GalaxyMapElement::LerpAlpha() {
    const auto camera = GalaxyMapCamera::Active();
    const float time = camera && camera->MapTime() ? camera->MapTime()->TotalTime() : 1;
    // The share grows with the clock: at 0.4 it is 0.2, so a fade from 0 to 1 reaches 0.2, and a
    // next step at 0.5 covers a quarter of the rest and reaches 0.4. With no clock, each call
    // covers half of what is left.
    const float t = std::clamp(time * LERP_TIME, 0.0f, 1.0f);
    Color.A = Color.A + (CurrentAlphaValue - Color.A) * t;
    ApplyColor();
}

void GalaxyMapElement::ShowWhenVisible(Engine::Component* renderer, float alpha) {
    // An alpha of exactly 1/256 still counts as visible.
    const bool visible = alpha >= AlphaEpsilon;
    if (renderer && renderer->Enabled() != visible) renderer->SetEnabled(visible);
}

void GalaxyMapSpriteElement::Init() {
    m_renderer = GetComponent<Engine::SpriteRenderer>();
    if (m_renderer) InitialColor = Color = m_renderer->GetColor();
}

void GalaxyMapSpriteElement::LerpAlpha() {
    const auto camera = GalaxyMapCamera::Active();
    const float time = camera && camera->MapTime() ? camera->MapTime()->TotalTime() : 1;
    const float t = std::clamp(time * LERP_TIME, 0.0f, 1.0f);
    // InitialColor.A must not be negative, since std::clamp needs its lower bound to be no greater
    // than its upper one.
    Color.A = std::clamp(Color.A + (CurrentAlphaValue - Color.A) * t, 0.0f, InitialColor.A);
    ApplyColor();
}

void GalaxyMapSpriteElement::ResetElement() {
    if (!m_renderer) return;
    Color = InitialColor;
    ApplyColor();
}

void GalaxyMapSpriteElement::ApplyColor() {
    if (!m_renderer) return;
    m_renderer->SetColor(Color);
    ShowWhenVisible(m_renderer.Get(), Color.A);
}

void GalaxyMapTextElement::Init() {
    m_text = GetComponent<Engine::WorldText>();
    if (m_text) InitialColor = Color = m_text->TextColor();
}

void GalaxyMapTextElement::ResetElement() {
    if (!m_text) return;
    Color = InitialColor;
    ApplyColor();
}

void GalaxyMapTextElement::ApplyColor() {
    if (!m_text) return;
    m_text->SetTextColor(Color);
    // The renderer is switched for both kinds of text; the text component itself only where
    // SwitchesText says so.
    if (SwitchesText()) ShowWhenVisible(m_text.Get(), Color.A);
    if (const auto renderer = m_text->GetRenderer()) ShowWhenVisible(renderer.Get(), Color.A);
}

void GalaxyMapPathElement::Init() {
    m_renderer = GetComponent<Engine::MeshRenderer>();
    const auto mesh = m_renderer ? m_renderer->GetMesh() : nullptr;
    // The first vertex colour stands for the whole line, and a mesh without vertex colours counts
    // as white.
    InitialColor = Color = mesh && !mesh->Colors().empty() ? mesh->Colors().front() : Engine::Color::White;
}

void GalaxyMapPathElement::SetAlphaPerVertex() {
    const auto mesh = m_renderer ? m_renderer->GetMesh() : nullptr;
    if (!mesh) return;
    // Every vertex gets the same colour, so any variation of colour along the line is replaced by
    // that of its first vertex.
    mesh->SetColors(std::vector<Engine::Color>(mesh->Vertices().size(), Color));
    ShowWhenVisible(m_renderer.Get(), Color.A);
}

Ref<GalaxyMapElementController> GalaxyMapElementController::Controller() {
    return CurrentController().Lock();
}

void GalaxyMapElementController::OnEnable() {
    CurrentController() = WeakRef<GalaxyMapElementController>(this);
}

void GalaxyMapElementController::OnDisable() {
    // Another controller may have been enabled since. If A is enabled, then B, then A is disabled,
    // B must stay current.
    if (CurrentController().Lock() == this) CurrentController() = nullptr;
}

void GalaxyMapElementController::AddElement(const Ref<GalaxyMapElement>& element) {
    if (element) m_elementsInExistence.Add(element);
}

void GalaxyMapElementController::RemoveElement(const Ref<GalaxyMapElement>& element) {
    m_elementsInExistence.Remove(element);
}

// Elements added during a pass are first visited by the next pass, because the loop runs over the
// copy.
template <class Action>
void GalaxyMapElementController::ForEachElement(Action action) {
    // A snapshot, since an element may be destroyed by what another one's change sets off.
    const std::vector<Ref<GalaxyMapElement>> elements(m_elementsInExistence.begin(), m_elementsInExistence.end());
    for (const auto& element : elements) {
        if (element) action(*element);
    }
}

void GalaxyMapElementController::UpdateVisibility() {
    ForEachElement([](GalaxyMapElement& element) { element.OnVisibiltyChange(); });
}

void GalaxyMapElementController::LerpAlphaOnElements() {
    ForEachElement([](GalaxyMapElement& element) { element.LerpAlpha(); });
}

void GalaxyMapElementController::ResetMaterials() {
    // Sprites and texts return to their authored colour; path elements have an empty ResetElement
    // and keep the colour they have.
    ForEachElement([](GalaxyMapElement& element) { element.ResetElement(); });
}

void GalaxyMapElementController::OnStart() {
    UpdateVisibility();
    // Remembering the level here spares the first frame a second, needless update of the targets.
    if (const auto camera = GalaxyMapCamera::Active()) m_lastZoomLevel = camera->CurrentZoomLevel;
}

void GalaxyMapElementController::OnFrame() {
    const auto camera = GalaxyMapCamera::Active();
    if (!camera) return;
    if (camera->CurrentZoomLevel != m_lastZoomLevel) {
        // Targets are renewed before the fade step below, so a zoom change takes effect in the
        // same frame.
        UpdateVisibility();
        m_lastZoomLevel = camera->CurrentZoomLevel;
    }
    if (camera->MapTime() && camera->MapTime()->TotalTime() < 1) {
        LerpAlphaOnElements();
        // Arms the branch below, which then runs once when the clock reaches 1 and not on each
        // idle frame after it.
        m_settled = false;
    } else if (!std::exchange(m_settled, true)) {
        // A fade moves by a share of what is left each frame, so it ends part way where few frames come before the
        // clock runs out, as on a slow device: a name that the zoom level hides would stay faintly drawn. Once the
        // clock has run out every element takes its target.
        ForEachElement([](GalaxyMapElement& element) { element.ForceAlpha(); });
    }
}

void SectorShapeController::Describe(Fields<SectorShapeController>& fields) {
    fields.Base<EntityListenerBehaviour>()
        .Add("ShapeAnimator", &SectorShapeController::ShapeAnimator)
        .Add("DominionOverride", &SectorShapeController::DominionOverride)
        .Add("CommonwealthOverride", &SectorShapeController::CommonwealthOverride)
        .Add("ConflictOverride", &SectorShapeController::ConflictOverride)
        .Add("ConflictBetweenRoundsOverride", &SectorShapeController::ConflictBetweenRoundsOverride)
        .Add("NoneOverride", &SectorShapeController::NoneOverride)
        .Add("ConflictDefenderOverride", &SectorShapeController::ConflictDefenderOverride);
}

// A running conflict decides before ownership does. With no phase under way it is between rounds;
// otherwise the choice depends on whether the local player's faction defends, and a player who
// can't be found counts as not defending. A null result makes ApplyGraph leave the animator's
// present graph in place.
Ref<Engine::AnimationGraph> SectorShapeController::ChooseGraph(const Ref<RuntimeEntity>& sector) const {
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    if (const auto conflict = summary ? summary->ConflictSummary : nullptr; conflict && conflict->Active) {
        if (!conflict->CurrentConflictPhaseSummary) return ConflictBetweenRoundsOverride;
        const auto services = Services();
        const auto player = services ? services->GetProvider<ILocalPlayerService>() : nullptr;
        const bool defending = player && conflict->DefendingFaction == player->PlayerFaction();
        return defending ? ConflictDefenderOverride : ConflictOverride;
    }
    const auto faction = sector ? sector->Current<FactionData>() : nullptr;
    if (!faction) return nullptr;
    if (faction->Faction == Faction::Commonwealth) return CommonwealthOverride;
    if (faction->Faction == Faction::Dominion) return DominionOverride;
    if (faction->Faction == Faction::None) return NoneOverride;
    return nullptr;
}

void SectorShapeController::Evaluate(const Ref<RuntimeEntity>& entity) {
    const auto graph = ChooseGraph(entity);
    // The first graph goes in directly, with no hide and no delay, since there is no earlier shape
    // to replace.
    if (!m_hasApplied) {
        m_hasApplied = true;
        ApplyGraph(graph);
    } else if (graph != m_oldController) {
        // A swap still waiting would otherwise wake later and put its outdated graph over the
        // newer choice.
        if (m_swap) m_swap->Stop();
        SetBool("isVisible", false);
        // The component and graph are passed as parameters, not captured: a coroutine keeps its
        // parameters in its own frame, while captures would die with this temporary lambda before
        // the wait ends.
        m_swap = StartRoutine([](Ref<SectorShapeController> self, Ref<Engine::AnimationGraph> next) -> Routine {
            co_await Seconds(SwapDelaySeconds);
            self->ApplyGraph(next);
            self->SetBool("isVisible", true);
        }(Ref<SectorShapeController>(this), graph));
    }
    SetBool("isSelected", entity && entity->ContainsData<SelectedInstanceData>());
    // Records the graph chosen, not the one already applied, so further changes to the entity
    // during the delay do not restart the same swap.
    m_oldController = graph;
}

void SectorShapeController::ApplyGraph(const Ref<Engine::AnimationGraph>& graph) {
    if (ShapeAnimator && graph) ShapeAnimator->SetGraph(graph);
}

void SectorShapeController::SetBool(const char* parameter, bool value) {
    if (ShapeAnimator) ShapeAnimator->SetBool(parameter, value);
}

void GalaxyMapSector::OnStart() {
    const auto entityComponent = GetComponentInParent<EntityComponent>();
    // A sector object must sit under an entity component that already has its entity; missing
    // services, by contrast, just end the setup quietly.
    if (!entityComponent || !entityComponent->Entity) throw InvalidOperationError("Could not find entity component");
    const auto services = entityComponent->Services();
    if (!services) return;
    m_services = services.Get();
    const EntityId sectorId = entityComponent->Entity->UniqueId();
    for (const auto& node : services->EntityManager()->GetEntitiesWithData<SpaceNodeSummaryData>()) {
        const auto summary = node->Current<SpaceNodeSummaryData>();
        // The query returns nodes of the whole galaxy, so those of other sectors are dropped here.
        if (!summary || summary->Sector.EntityId() != sectorId) continue;
        if (EntityUtil::IsPlanetSpaceNode(node, *services))
            GalaxySpaceNodeProcessor::CreateSpaceNodeObject(node, *services);
    }
}

void GalaxyMapPOIComponent::Initialize(IServiceContext& services, const Ref<RuntimeEntity>& poiEntity) {
    const auto object = GetSceneObject();
    EntityComponent::Setup(*object, poiEntity, services);
    object->AddComponent<RelativeBindingContainer>();
    object->AddComponent<EntityIdRelativeBindingComponent>();
    object->AddComponent<AssetInstantiator>()->SetPrefabName(PrefabReferences::gal_Pedestal);
    const auto position = poiEntity ? poiEntity->Current<PositionData>() : nullptr;
    const auto transform = GetTransform();
    // The map lies flat: a data position of (3, 5) becomes (3, 0, 5) in the scene.
    if (position) transform->SetLocalPosition({position->Position.x, 0, position->Position.y});
    if (const auto parent = transform->Parent()) {
        const Vector3 scale = parent->LocalScale();
        // Cancels the direct parent's scale so that the object keeps its own size: a parent scaled
        // by 2 gives 0.5 here. No axis of the parent's scale may be zero.
        transform->SetLocalScale({1 / scale.x, 1 / scale.y, 1 / scale.z});
    }
}

void GlobalShaderParameters::InitializeParameters() {
    EngineLog::Info("Initializing GlobalShaderParameters");
    Engine::ShaderProperties::Globals().SetFloat("_AlbedoMultiplier", 1);
}

}  // namespace Brask
