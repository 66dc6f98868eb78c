#include <gmock/gmock.h>

#include "cinematics/art/cinematic_slots.h"
#include "cinematics/art/ship_lasers.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/service_context.h"
#include "support/engine_fixture.h"
#include "support/game/quiet_audio.h"
#include "support/vector_matchers.h"

namespace Brask {
namespace {

using Engine::SceneObject;
using testing::ElementsAre;

/// Keeps the names of the objects that sounds were posted on.
class PostedSounds final : public QuietAudio {
public:
    void PostEvent(const Ref<IBraskSound>& sound, const Emitter& emitter) override {
        Posted.push_back(sound ? emitter->Name() : "no sound");
    }
    std::vector<String> Posted;
};

/// Two sides of a cinematic scene, each with the emitter of its bolts.
class ShipWeaponsTest : public EngineFixture {
protected:
    ShipWeaponsTest() {
        IServiceContext::Instance() = m_services;
        m_services->Register<IAudioService>(m_audio);
        for (const auto faction : {CinematicFaction::Subject, CinematicFaction::Other}) {
            const auto object = SceneObject::Create(EnumName(faction));
            object->SetActive(false);
            object->AddComponent<Engine::ParticleSystem>()->PlayOnAwake = false;
            object->AddComponent<CinematicFactionController>()->Faction = faction;
            m_sides.push_back(object);
        }
    }
    ~ShipWeaponsTest() override { IServiceContext::Instance() = nullptr; }

    /// A slot of the side at that place, with a model below it unless it is empty.
    Ref<CinematicShipController> Slot(int side, ShipClass shipClass, const Vector3& position, bool withModel = true) {
        const auto object = SceneObject::Create("Slot", m_sides.at(side));
        object->GetTransform()->SetPosition(position);
        if (withModel) Model(object, "Model");
        const auto slot = object->AddComponent<CinematicShipController>();
        slot->ShipClass = shipClass;
        return slot;
    }
    /// A model whose animation has the switch by which a slot knows a ship's.
    static Ref<SceneObject> Model(const Ref<SceneObject>& slot, const char* name) {
        const auto model = SceneObject::Create(name, slot);
        auto graph = Make<Engine::AnimationGraph>();
        graph->Parameters = {{.Name = CinematicShipController::DESTROYED, .Type = Engine::AnimatorParameterType::Bool}};
        graph->States.push_back({.Name = "Idle"});
        model->AddComponent<Engine::Animator>()->SetGraph(graph);
        return model;
    }
    static Ref<Engine::Transform> Place(const Ref<SceneObject>& parent, const char* name, const Vector3& position) {
        const auto object = SceneObject::Create(name, parent);
        object->GetTransform()->SetPosition(position);
        return object->GetTransform();
    }
    /// Wakes the sides and runs the slots' first frame.
    void Start() {
        for (const auto& side : m_sides) side->SetActive(true);
        StepFrames();
    }
    std::vector<Engine::Particle> Bolts(int side) const {
        const auto particles = m_sides.at(side)->GetComponent<Engine::ParticleSystem>();
        std::vector<Engine::Particle> bolts(static_cast<size_t>(particles->ParticleCount()));
        particles->GetParticles(bolts);
        return bolts;
    }
    void ClearBolts() {
        for (const auto& side : m_sides) side->GetComponent<Engine::ParticleSystem>()->Clear();
    }

    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    const Ref<PostedSounds> m_audio = Make<PostedSounds>();
    std::vector<Ref<SceneObject>> m_sides;
};

TEST_F(ShipWeaponsTest, ASmallShipFiresItsGroupsInTurnFromItsMuzzlesWithOneSoundEach) {
    const auto slot = Slot(0, ShipClass::Starfighter, Vector3(0));
    const auto model = slot->GetSceneObject()->Children().at(0);
    const auto lasers = model->AddComponent<ShipLaserController>();
    const auto sound = Make<BraskSound>();
    lasers->PlayAudio = true;
    lasers->DefaultSoundEvent = sound;
    lasers->LaserGroups.resize(3);
    for (int i = 0; i < 4; ++i)
        lasers->LaserGroups[0].LaserPositions.push_back(Place(model, "Muzzle", Vector3(i, 0, 0)));
    lasers->LaserGroups[0].SoundEvent = sound;
    lasers->LaserGroups[1].LaserPositions = {Place(model, "Nose", Vector3(0, 0, 5))};
    Start();
    ASSERT_EQ(lasers->FactionController.Lock(), m_sides[0]->GetComponent<CinematicFactionController>())
        << "armed by its slot";

    std::vector<int> bolts;
    for (int i = 0; i < 4; ++i) {
        ClearBolts();
        slot->Laser01.SetValue(true);
        slot->Laser01.SetValue(false);
        bolts.push_back(CountOf(Bolts(0)));
    }
    EXPECT_THAT(bolts, ElementsAre(4, 1, 0, 4)) << "groups 0, 1, 2 and 0 again";
    EXPECT_THAT(m_audio->Posted, ElementsAre("Model", "Model", "Model", "Model")) << "the group's or the default";
    const auto bolt = Bolts(0).at(3);
    EXPECT_THAT(bolt.Position, IsAt(3, 0, 0));
    EXPECT_THAT(bolt.Velocity, IsAt(0, 0, lasers->LaserSpeed));

    // Without a side it fires nothing but still moves on to the next group.
    lasers->FactionController = nullptr;
    lasers->Fire();
    lasers->FactionController = m_sides[0]->GetComponent<CinematicFactionController>();
    ClearBolts();
    lasers->Fire();
    EXPECT_EQ(CountOf(Bolts(0)), 0) << "group 2";
    lasers->LaserGroups.clear();
    lasers->Fire();
    EXPECT_EQ(CountOf(Bolts(0)), 0);
}

TEST_F(ShipWeaponsTest, ASlotThatShowsAnotherModelFiresOnlyWithTheNewModelsLasers) {
    const auto slot = Slot(0, ShipClass::Starfighter, Vector3(0));
    const auto first = slot->GetSceneObject()->Children().at(0);
    first->AddComponent<ShipLaserController>()->LaserGroups = {{.LaserPositions = {first->GetTransform()}}};
    Start();
    slot->Laser01.SetValue(true);
    slot->Laser01.SetValue(false);
    ASSERT_EQ(CountOf(Bolts(0)), 1);

    // The first model goes back to a pool, hidden; the next has no guns.
    first->SetActive(false);
    Model(slot->GetSceneObject(), "Unarmed");
    slot->InstantiateShip("unarmed", nullptr, 0, -1, m_sides[0]->GetComponent<CinematicFactionController>());
    ClearBolts();
    slot->Laser01.SetValue(true);
    EXPECT_EQ(CountOf(Bolts(0)), 0);
}

TEST_F(ShipWeaponsTest, ALargeShipAimsAtTheNearestLiveEnemyAndFiresOnItsOwnOnlyWhileAutoTargeting) {
    const auto ship = Slot(0, ShipClass::CapitalShip, Vector3(0));
    const auto model = ship->GetSceneObject()->Children().at(0);
    const auto guns = model->AddComponent<CinematicTargetingManager>();
    guns->LaserSettings.resize(2);
    guns->LaserSettings[0].Laser = Place(model, "Fore", Vector3(0, 0, 1));
    guns->LaserSettings[1].Laser = Place(model, "Aft", Vector3(0, 0, -1));
    guns->LaserSettings[0].SoundEvent = Make<BraskSound>();
    guns->LaserSettings[1].SoundEvent = Make<BraskSound>();
    guns->PlayAudio = true;
    Slot(0, ShipClass::Starfighter, Vector3(0, 0, 5));  // a friend, never a target
    const auto far = Slot(1, ShipClass::Starfighter, Vector3(40, 0, 0));
    const auto near = Slot(1, ShipClass::Starfighter, Vector3(-20, 0, 0));
    Slot(1, ShipClass::Bomber, Vector3(0, 0, 3), false);  // shows no model
    Start();
    ASSERT_EQ(CountOf(guns->Targets), 3) << "every slot of the other side";

    // Off, nothing fires however long; once on, the guns turn to the nearest and a gun fires at the first check.
    StepSeconds(2);
    EXPECT_TRUE(Bolts(0).empty());
    ship->AutoTargeting.SetValue(true);
    ASSERT_TRUE(guns->AutoTargeting) << "the slot's switch";
    StepSeconds(1.1);
    const auto towards = [](const Ref<Engine::Transform>& from, const Vector3& to) {
        return glm::normalize(to - from->Position());
    };
    EXPECT_LT(
        glm::distance(guns->LaserSettings[0].Laser->Forward(), towards(guns->LaserSettings[0].Laser, {-20, 0, 0})),
        1e-3F);
    const auto bolts = Bolts(0);
    ASSERT_FALSE(bolts.empty());
    EXPECT_LE(CountOf(bolts), 3) << "at most one gun a check, each at most once a second";
    EXPECT_NEAR(glm::length(bolts[0].Velocity), guns->LaserSpeed, 0.01F);
    EXPECT_LT(bolts[0].Velocity.x, -0.99F * guns->LaserSpeed) << "at the nearest";
    // Each shot's sound is posted on the gun that fired it.
    ASSERT_EQ(CountOf(m_audio->Posted), CountOf(bolts));
    for (size_t i = 0; i < bolts.size(); ++i)
        EXPECT_EQ(m_audio->Posted[i], bolts[i].Position.z > 0 ? "Fore" : "Aft") << i;
    // Which gun a check fires is drawn at random; with the one that fired held cooling, the other fires, so that
    // each gun's shot is seen to sound on it whatever the draw. A bolt tells its gun by its heading: the fore gun,
    // above the target's line, shoots down across it.
    const bool foreFired = bolts[0].Velocity.z < 0;
    guns->LaserSettings[foreFired ? 0 : 1].GunCooldown = 1000;
    ClearBolts();
    m_audio->Posted.clear();
    StepSeconds(1.1);
    const auto others = Bolts(0);
    ASSERT_FALSE(others.empty());
    ASSERT_EQ(CountOf(m_audio->Posted), CountOf(others));
    for (size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(others[i].Velocity.z < 0, !foreFired) << i;
        EXPECT_EQ(m_audio->Posted[i], foreFired ? "Aft" : "Fore") << i;
    }

    // With the nearest destroyed they turn to the other; with none left alive nothing fires.
    near->Destroyed.SetValue(true);
    StepFrames();
    EXPECT_LT(glm::distance(guns->LaserSettings[1].Laser->Forward(), towards(guns->LaserSettings[1].Laser, {40, 0, 0})),
              1e-3F);
    far->Destroyed.SetValue(true);
    StepFrames();
    ClearBolts();
    StepSeconds(3);
    EXPECT_TRUE(Bolts(0).empty());
    ship->AutoTargeting.SetValue(false);
    EXPECT_FALSE(guns->AutoTargeting) << "the slot's switch";
}

TEST_F(ShipWeaponsTest, AManualShotIsTimedToArriveAndTakesTheNearestGunThatHasTheTargetInRange) {
    const auto ship = Slot(0, ShipClass::Frigate, Vector3(0));
    const auto model = ship->GetSceneObject()->Children().at(0);
    const auto guns = model->AddComponent<CinematicTargetingManager>();
    guns->LaserSettings.resize(2);
    guns->LaserSettings[0].Laser = Place(model, "Near", Vector3(0, 0, 0));
    guns->LaserSettings[0].MinRange = 400;  // too close for this one
    guns->LaserSettings[1].Laser = Place(model, "Far", Vector3(0, 0, -20));
    const auto target = SceneObject::Create("Target")->AddComponent<CinematicShipTargetController>();
    ship->TargetController = target;
    ship->TargetTiming = 2;
    Start();

    const struct {
        float distance;  // from the first gun, along its forward axis
        int bolts;
        float speed;
    } cases[] = {
        {300, 1, 160},  // the second gun, 320 away: 320 / 2
        {500, 1, 250},  // the first gun now has it in range and is nearer
        {5, 1, 12.5F},  // only the second gun reaches that close
        {560, 0, 0},    // beyond both
    };
    for (const auto& c : cases) {
        target->GetSceneObject()->GetTransform()->SetPosition(Vector3(0, 0, c.distance));
        ClearBolts();
        ship->Laser01.SetValue(true);
        ship->Laser01.SetValue(false);
        const auto bolts = Bolts(0);
        ASSERT_EQ(CountOf(bolts), c.bolts) << c.distance;
        if (c.bolts) EXPECT_NEAR(glm::length(bolts[0].Velocity), c.speed, 0.01F) << c.distance;
    }

    // A target closer than every gun's smallest range, and no target at all: nothing fires.
    guns->LaserSettings[1].MinRange = 400;
    target->GetSceneObject()->GetTransform()->SetPosition(Vector3(0, 0, 300));
    ClearBolts();
    guns->FireLaser();
    guns->ManualTarget = nullptr;
    guns->FireLaser();
    EXPECT_TRUE(Bolts(0).empty());
}

}  // namespace
}  // namespace Brask
