/*
 * Fills the ship, node and card slots of a cinematic scene with models and turns watchable values
 * into animation and gunfire. A faction controller collects the ship slots below it, chooses a
 * template for each and has the slot check the ship out of a pool; it notes the filled slots per
 * loader, so that each loader tears down only its own. A ship slot ties its properties to the
 * animator of its current model. Whenever the model changes, DisposeShip has to run before
 * InitShip, or the handlers would be subscribed twice.
 */
#include "cinematics/art/cinematic_slots.h"

#include <deque>

#include "cinematics/art/ship_lasers.h"
#include "cinematics/cinematic_ship_pool.h"
#include "components/definitions/faction.h"
#include "engine/animation/animator.h"
#include "engine/audio/sound_engine.h"
#include "engine/audio/switch_trigger.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/scene/scene_object_utils.h"

namespace Brask {

namespace {

using Engine::Include;
using Engine::SceneObject;

/// Every component of the type from the object down, breadth first, inactive ones too.
template <class T>
std::vector<Ref<T>> BreadthFirst(const Ref<SceneObject>& root) {
    // Children join the end of the queue, so slots nearer the root come first, and on one level
    // they keep their order. The root must not be null.
    std::vector<Ref<T>> found;
    std::deque<Ref<SceneObject>> queue{root};
    while (!queue.empty()) {
        const auto object = queue.front();
        queue.pop_front();
        for (const auto& component : object->GetComponents<T>()) found.push_back(component);
        for (const auto& child : object->Children()) queue.push_back(child);
    }
    return found;
}

}  // namespace

void CinematicSquadronController::Describe(Fields<CinematicSquadronController>& fields) {
    fields.Base<Engine::Component>().Add("ShipTemplate", &CinematicSquadronController::ShipTemplate);
}

void CinematicShipTargetController::Describe(Fields<CinematicShipTargetController>& fields) {
    fields.Base<Engine::Component>();
}

void CinematicFactionController::Describe(Fields<CinematicFactionController>& fields) {
    fields.Base<Engine::Component>()
        .Add("ShipControllers", &CinematicFactionController::ShipControllers)
        .Add("Faction", &CinematicFactionController::Faction);
}

void CinematicFactionController::OnWake() {
    // The particle system is optional; without one FireLaser does nothing.
    m_particleSystem = GetSceneObject()->GetComponent<Engine::ParticleSystem>();
    m_emitParams = {};
    UpdateShipControllers();
}

// Rebuilds both lists from the hierarchy as it is now, so a slot added below the object later is
// not known until this runs again.
void CinematicFactionController::UpdateShipControllers() {
    m_shipControllers = BreadthFirst<CinematicShipController>(GetSceneObject());
    m_classShipControllers.Clear();
    for (const auto& slot : m_shipControllers) {
        auto& slots = m_classShipControllers.GetOrAdd(slot->ShipClass);
        slots.push_back(slot);
        // The sort is stable, so slots of equal priority stay in breadth-first order and are
        // filled in the same order each time.
        StableSort(slots, [](const auto& a, const auto& b) { return Compare(a->ShipPriority, b->ShipPriority); });
    }
}

// Any faction other than Subject gets the other side's template. Without a description the result
// is empty.
String CinematicFactionController::GetEventShip(const Ref<CombatRoundEventDescription>& description) const {
    if (!description) return String();
    return Faction == CinematicFaction::Subject ? description->SubjectTemplate : description->OtherTemplate;
}

void CinematicFactionController::InstantiateShips(const Ref<CombatRoundEventDescription>& description,
                                                  CinematicShipSetup& setup, const Ref<CinematicShipPool>& pool,
                                                  int resourceInt, const Object* loader) {
    const Ref<CinematicFactionController> self(this);
    auto& filled = m_loadedShips.GetOrAdd(loader);
    // Ships that this loader placed earlier go back first; otherwise their slots would still have
    // children and be passed over below. The list is emptied before the loop, so it can be filled
    // again from the start.
    for (const auto& slot : std::exchange(filled, {})) {
        if (const auto live = slot.Lock()) live->DestroyShip();
    }
    const String eventShip = GetEventShip(description);
    for (const auto& [shipClass, slots] : m_classShipControllers) {
        for (const auto& slot : slots) {
            String chosen;
            // An event slot is filled only if the setup has the event ship in the slot's own
            // class, and otherwise stays empty. Without a description it is treated like an
            // ordinary slot.
            if (description && slot->IsEventShip) {
                if (setup.GetShip(shipClass, eventShip)) chosen = eventShip;
            } else if (const auto& squadron = slot->SquadronController) {
                // The first slot of a squadron draws the template and the others reuse it, so
                // three slots that share a controller show three ships of one kind. The template
                // is not cleared here, so later calls keep it as well.
                if (squadron->ShipTemplate.IsNullOrEmpty())
                    squadron->ShipTemplate = setup.GetRandomShipForClass(shipClass);
                // A slot whose class does not have the squadron's template stays empty; it does
                // not draw a ship of its own.
                if (setup.GetShip(shipClass, squadron->ShipTemplate)) chosen = squadron->ShipTemplate;
            } else {
                chosen = setup.GetRandomShipForClass(shipClass);
            }
            auto& loaded = *m_loadedShips.Find(loader);
            const bool listed = std::ranges::any_of(loaded, [&](const auto& each) { return each.Lock() == slot; });
            // A slot that has a child is occupied, for instance by another loader's ship, and
            // keeps what it has. It is not noted for this loader either, so this loader's teardown
            // leaves it alone.
            if (chosen.IsNullOrEmpty() || listed || slot->GetSceneObject()->ChildCount() > 0) continue;
            loaded.push_back(slot);
            slot->InstantiateShip(chosen, pool, setup.CameraLayer, resourceInt, self);
        }
    }
}

void CinematicFactionController::TeardownShips(const Object* loader) {
    auto* filled = m_loadedShips.Find(loader);
    if (!filled) return;
    // The slots are held weakly, since they may be gone with their scene before the loader tears
    // down; those are skipped.
    for (const auto& slot : std::exchange(*filled, {})) {
        if (const auto live = slot.Lock()) live->DestroyShip();
    }
    m_loadedShips.Remove(loader);
}

void CinematicFactionController::FireLaser(const Vector3& position, const Vector3& direction, float speed,
                                           const Engine::Color& color, float size) {
    const auto particles = m_particleSystem.Lock();
    if (!particles) return;
    m_emitParams.Position = position;
    // The direction should have unit length, as its length scales the speed: (0, 0, 1) at speed
    // 200 gives (0, 0, 200), while (0, 0, 2) would give twice that.
    m_emitParams.Velocity = direction * speed;
    m_emitParams.Tint = Engine::Color32(color);
    m_emitParams.Size = size;
    particles->Emit(m_emitParams, 1);
}

void CinematicShipController::Describe(Fields<CinematicShipController>& fields) {
    fields.Base<Engine::Component>()
        .Add("ShipClass", &CinematicShipController::ShipClass)
        .Add("ShipPriority", &CinematicShipController::ShipPriority)
        .Add("IsEventShip", &CinematicShipController::IsEventShip)
        .Add("TargetController", &CinematicShipController::TargetController)
        .Add("TargetTiming", &CinematicShipController::TargetTiming)
        .Add("SquadronController", &CinematicShipController::SquadronController);
}

void CinematicShipController::OnStart() {
    // InitParameters finds the animator's parameters by these ids. InitShip itself sets only the
    // one for AttackMode, so a slot filled before this point needs the second InitShip below to
    // bind the rest.
    AttackMode.PropertyId = Engine::Animator::StringToHash(ATTACK_MODE);
    Laser01.PropertyId = Engine::Animator::StringToHash(LASER_01);
    Destroyed.PropertyId = Engine::Animator::StringToHash(DESTROYED);
    PulseTorpedo01.PropertyId = Engine::Animator::StringToHash(PULSE_TORPEDO_01);
    Shield.PropertyId = Engine::Animator::StringToHash(SHIELD);
    Mining.PropertyId = Engine::Animator::StringToHash(MINING);
    ResourceInt.PropertyId = Engine::Animator::StringToHash(RESOURCE_INT);
    // A slot filled before its first frame subscribed already; starting again must not subscribe twice.
    DisposeShip();
    InitShip();
}

void CinematicShipController::OnDestroy() {
    // The handlers come off before the ship goes back, so that none of them acts on a model that
    // the slot no longer owns.
    DisposeShip();
    DestroyShip();
}

void CinematicShipController::InstantiateShip(const String& shipTemplate, const Ref<CinematicShipPool>& pool,
                                              int cameraLayer, int resourceInt,
                                              const Ref<CinematicFactionController>& side) {
    m_shipPool = pool;
    m_shipTemplate = shipTemplate;
    m_resourceInt = resourceInt;
    m_factionController = side;
    // Without a pool the slot gets no ship but is still initialized. A ship that is already held
    // is not checked in here, so the caller must have emptied the slot first, as InstantiateShips
    // does.
    m_pooledShip = pool ? pool->CheckOutShip(shipTemplate, GetSceneObject(), cameraLayer) : nullptr;
    DisposeShip();
    InitShip();
}

void CinematicShipController::DestroyShip() {
    // Checked in under the template that it was checked out with, which is why the template is
    // cleared only afterwards.
    if (m_shipPool && m_pooledShip) m_shipPool->CheckInShip(m_shipTemplate, m_pooledShip);
    m_shipPool = nullptr;
    m_shipTemplate = String();
    m_pooledShip = nullptr;
    if (GetSceneObject()) Engine::AkSoundEngine::UnregisterEmitter(GetSceneObject());
}

// ResourceInt is left out on purpose of the order in InitShip, which sets it for miners just
// before calling this.
void CinematicShipController::SetDefaults() {
    AttackMode.SetValue(false);
    Laser01.SetValue(false);
    Destroyed.SetValue(false);
    PulseTorpedo01.SetValue(false);
    Shield.SetValue(false);
    Mining.SetValue(false);
    AutoTargeting.SetValue(false);
}

Ref<CinematicFactionController> CinematicShipController::GetFactionController() {
    // InstantiateShip normally supplies the side. A slot that was not filled that way looks up the
    // hierarchy once and remembers what it found; the result is null when there is no faction
    // controller above it.
    if (auto side = m_factionController.Lock()) return side;
    auto side = GetSceneObject()->GetComponentInParent<CinematicFactionController>();
    m_factionController = side;
    return side;
}

// The ship's own animator is known by its Destroyed parameter, since a model may carry other
// animators too. Only the slot's children are searched, not the slot itself, and inactive
// animators are passed over.
Ref<Engine::Animator> CinematicShipController::FindAnimatorForShip() const {
    const auto destroyed = Engine::Animator::StringToHash(DESTROYED);
    for (const auto& child : GetSceneObject()->Children()) {
        for (const auto& animator : child->GetComponentsInChildren<Engine::Animator>(Include::ActiveOnly)) {
            if (animator->HasParameter(destroyed)) return animator;
        }
    }
    return nullptr;
}

void CinematicShipController::InitShip() {
    const auto animator = FindAnimatorForShip();
    m_animator = animator;
    AttackMode.PropertyId = Engine::Animator::StringToHash(ATTACK_MODE);
    // Capital ships and frigates aim through a targeting manager in their model; the other classes
    // fire through a single laser controller.
    if (ShipClass == ShipClass::CapitalShip || ShipClass == ShipClass::Frigate) {
        SetupTargeting();
    } else {
        // Taken afresh for each model: the last one's guns went back to the pool with it.
        const auto laser = GetSceneObject()->GetComponentInChildren<ShipLaserController>(Include::ActiveOnly);
        m_laserController = laser;
        if (laser) laser->FactionController = GetFactionController();
    }
    const auto& object = GetSceneObject();
    // The emitter is registered before the model's switches are set on it, and DestroyShip
    // unregisters it.
    Engine::AkSoundEngine::RegisterEmitter(object);
    for (const auto& trigger : object->GetComponentsInChildren<Engine::SwitchTrigger>(Include::ActiveOnly)) {
        Engine::AkSoundEngine::SetSwitch(trigger->GroupId, trigger->ValueId, object);
    }
    if (animator) {
        // Rebound before InitParameters, so that the values pushed there land on the fresh
        // binding.
        animator->Rebind();
        InitParameters();
        // Comes after InitParameters, whose subscription carries the value on to the animator.
        if (ShipClass == ShipClass::Miner) ResourceInt.SetValue(m_resourceInt);
    }
    SetDefaults();
}

void CinematicShipController::SetupTargeting() {
    const auto manager = GetSceneObject()->GetComponentInChildren<CinematicTargetingManager>(Include::ActiveOnly);
    m_targetingManager = manager;
    if (manager) {
        if (TargetController) manager->ManualTarget = TargetController->GetSceneObject()->GetTransform();
        manager->FactionController = GetFactionController();
    }
    const auto side = GetFactionController();
    // A manual target set above stands even without a side; only the search for opponents needs
    // one, to tell friend from foe.
    if (!side || !manager) return;
    const auto scene = GetSceneObject()->GetScene();
    if (!scene) return;
    // Walks a copy of the roots, so that a change to the scene's own list in the meantime does not
    // upset the loop.
    for (const auto& root : std::vector(scene->Roots())) {
        for (const auto& other : root->GetComponentsInChildren<CinematicFactionController>(Include::ActiveOnly)) {
            // Compares the faction value and not the controller, so this leaves out the slot's own
            // side and any second controller of the same faction.
            if (other->Faction == side->Faction) continue;
            for (const auto& slot :
                 other->GetSceneObject()->GetComponentsInChildren<CinematicShipController>(Include::ActiveOnly)) {
                // Slots are added whether or not they hold a ship at this moment.
                manager->AddTarget(slot);
            }
        }
    }
}

void CinematicShipController::InitParameters() {
    const auto animator = m_animator.Lock();
    if (!animator) return;
    m_existingParams.clear();
    if (const auto& graph = animator->Graph()) {
        for (const auto& parameter : graph->Parameters)
            m_existingParams.push_back(Engine::Animator::StringToHash(parameter.Name));
    }
    // Properties that the model's animator lacks are not subscribed. Laser01 is missing from the
    // list because it has a handler of its own.
    for (WatchableBool* property : {&AttackMode, &Destroyed, &PulseTorpedo01, &Shield, &Mining}) {
        if (!animator->HasParameter(property->PropertyId)) continue;
        property->Changed.Add(Bind(this, &CinematicShipController::UpdateBool));
        // Changed reports only what comes later, so the present value is pushed once by hand.
        UpdateBool(property->PropertyId, property->Value());
    }
    if (animator->HasParameter(ResourceInt.PropertyId)) {
        ResourceInt.Changed.Add(Bind(this, &CinematicShipController::UpdateInt));
        UpdateInt(ResourceInt.PropertyId, ResourceInt.Value());
    }
    AutoTargeting.Changed.Add(Bind(this, &CinematicShipController::AutoTargetingOnChanged));
    // AutoTargeting has no animator parameter; its handler ignores the id and passes the value to
    // the targeting manager.
    AutoTargetingOnChanged(AutoTargeting.PropertyId, AutoTargeting.Value());
    Laser01.Changed.Add(Bind(this, &CinematicShipController::UpdateLaser));
    UpdateBool(Laser01.PropertyId, Laser01.Value());
}

// Mirrors the subscriptions in InitParameters: a property that is added there must be removed
// here, or its handler would run twice after the next model.
void CinematicShipController::DisposeShip() {
    for (WatchableBool* property : {&AttackMode, &Destroyed, &PulseTorpedo01, &Shield, &Mining}) {
        property->Changed.Remove(Bind(this, &CinematicShipController::UpdateBool));
    }
    Laser01.Changed.Remove(Bind(this, &CinematicShipController::UpdateLaser));
    AutoTargeting.Changed.Remove(Bind(this, &CinematicShipController::AutoTargetingOnChanged));
    ResourceInt.Changed.Remove(Bind(this, &CinematicShipController::UpdateInt));
}

void CinematicShipController::UpdateBool(int32_t id, bool value) {
    const auto animator = m_animator.Lock();
    // The value reaches the animator only while a pooled ship is held and active. A change made at
    // another time stays in the property, and InitParameters passes it on when it next runs.
    if (animator && m_pooledShip && m_pooledShip->ActiveInHierarchy()) animator->SetBool(id, value);
}

void CinematicShipController::UpdateInt(int32_t id, int32_t value) {
    const auto animator = m_animator.Lock();
    if (animator && m_pooledShip && m_pooledShip->ActiveInHierarchy()) animator->SetInteger(id, value);
}

void CinematicShipController::UpdateLaser(int32_t, bool value) {
    // Only a change to true fires; going back to false just readies the property for the next
    // shot.
    if (!value) return;
    if (const auto manager = m_targetingManager.Lock(); manager && TargetController) {
        // Target and timing are handed over again for each shot, so changes made since
        // SetupTargeting take effect.
        manager->ManualTarget = TargetController->GetSceneObject()->GetTransform();
        manager->ManualTargetTiming = TargetTiming;
        manager->FireLaser();
    } else if (const auto laser = m_laserController.Lock()) {
        laser->Fire();
    }
}

void CinematicShipController::AutoTargetingOnChanged(int32_t, bool value) {
    if (const auto manager = m_targetingManager.Lock()) manager->AutoTargeting = value;
}

void CinematicPoiController::Describe(Fields<CinematicPoiController>& fields) {
    fields.Base<Engine::Component>().Add("PoiType", &CinematicPoiController::PoiType);
}

void CinematicPoiController::InstantiatePoi(const Ref<Engine::SceneObject>& model, int cameraLayer) {
    // The first model stays: further calls are ignored until Teardown has emptied the slot.
    if (m_poiGo || !model) return;
    m_poiGo = Engine::Instantiate(model, GetSceneObject());
    SceneObjectUtils::SetLayerRecursively(m_poiGo, cameraLayer);
}

void CinematicPoiController::Teardown() {
    // The member is emptied first, so a repeated call does nothing and the slot can be filled
    // again.
    if (const auto model = std::exchange(m_poiGo, nullptr)) Engine::Destroy(model);
}

void CinematicCameraCardController::Describe(Fields<CinematicCameraCardController>& fields) {
    fields.Base<Engine::Component>().Add("CardType", &CinematicCameraCardController::CardType);
}

void CinematicCameraCardController::InstantiateCard(const Ref<Engine::SceneObject>& model, int cameraLayer) {
    if (!model) return;
    // Unlike InstantiatePoi this does not look for an earlier model, so DestroyCard has to come
    // before a second card.
    m_gameObject = Engine::Instantiate(model, GetSceneObject());
    SceneObjectUtils::SetLayerRecursively(m_gameObject, cameraLayer);
}

void CinematicCameraCardController::DestroyCard() {
    // Without a card this does nothing, so it can be called whether or not one was made.
    if (const auto card = std::exchange(m_gameObject, nullptr)) Engine::Destroy(card);
}

void CinematicExportController::Describe(Fields<CinematicExportController>& fields) {
    fields.Base<Engine::Component>().Add("ExportType", &CinematicExportController::ExportType);
}

void CameraDistanceRenderer::Describe(Fields<CameraDistanceRenderer>& fields) {
    fields.Base<Engine::Component>();
}

}  // namespace Brask
