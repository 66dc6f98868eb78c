/*
 * Checks the activity view's watching of a space node, the rule that reads its ship list, the
 * rewinding of a stopped timeline and the making of a skybox on enabling. The fixture fills one
 * service context, makes it the global instance for the length of a test and adds a
 * CinematicsManager to the scene. Tests create the activity view themselves, because one of them
 * needs to begin without it. Timelines are moved by stepping real frames, so their times are
 * compared with some slack.
 */
#include "cinematics/activity_view/activity_view_service.h"
#include "cinematics/art/skybox_chooser.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/cinematics_manager.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "engine/animation/playable_director.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Engine::PlayableDirector;
using Engine::SceneObject;

/// A cinematic whose one director runs a one-second timeline.
class OneTimeline final : public ICinematicParams {
public:
    // The clip's last key is at 1, which gives the timeline its length; in that second the object
    // rises from y = 0 to y = 2.
    OneTimeline() {
        auto clip = Make<Engine::AnimationClip>();
        clip->Tracks.push_back(
            {.Component = "Transform",
             .Field = "LocalPosition",
             .Keys = {{.Time = 0, .Value = Json::array({0, 0, 0})}, {.Time = 1, .Value = Json::array({0, 2, 0})}}});
        m_directors.push_back(SceneObject::Create("Rig")->AddComponent<PlayableDirector>());
        m_directors.back()->SetTimeline(clip);
    }
    const std::vector<Ref<PlayableDirector>>& Directors() const override { return m_directors; }
    CinematicLoadStatus LoadStatus() const override { return CinematicLoadStatus::Success; }
    String CinematicName() const override { return String("OneTimeline"); }
    Ref<Engine::Scene> Scene() const override { return nullptr; }
    void AddLoader(const Ref<ICinematicLoader>&) override {}
    // Calls back before returning, in keeping with a status that is Success from the start, so a
    // cinematic can be made from this without any scene.
    void Load(LoadCallback callback) override { callback(Ref(this)); }
    void Setup() override {}
    void Teardown() override {}

private:
    std::vector<Ref<PlayableDirector>> m_directors;
};

class ActivityViewServiceTest : public EngineFixture {
protected:
    ActivityViewServiceTest() {
        IServiceContext::Instance() = m_services;
        m_services->Register<ICinematicService>(m_cinematics);
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(Make<DefinitionDatabase>())));
        // Added last, when the global context already holds the services registered above.
        SceneObject::Create("Cinematics")->AddComponent<CinematicsManager>();
    }
    // Runs before the members are released, so the global instance does not outlive the fixture's
    // own hold on its context.
    ~ActivityViewServiceTest() override { IServiceContext::Instance() = nullptr; }

    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    const Ref<CinematicService> m_cinematics = Make<CinematicService>();
};

TEST_F(ActivityViewServiceTest, OnlyTheWatchedNodeIsLetGoAndDeactivatingKeepsItsId) {
    const auto service = Make<ActivityViewService>(*m_services);
    service->WatchSpaceNode(EntityId("node"));
    service->StopWatchingSpaceNode(EntityId("other"));
    EXPECT_TRUE(service->IsWatching()) << "another node's id changes nothing";
    // Watching another node needs no stop in between; the new id takes the old one's place.
    service->WatchSpaceNode(EntityId("next"));
    EXPECT_EQ(service->WatchedEntityId(), EntityId("next"));
    // Deactivate ends the watching but leaves the id readable. StopWatchingSpaceNode with the
    // matching id, further down, clears both.
    service->Deactivate();
    EXPECT_FALSE(service->IsWatching());
    EXPECT_EQ(service->WatchedEntityId(), EntityId("next"));
    service->WatchSpaceNode(EntityId("node"));
    service->StopWatchingSpaceNode(EntityId("node"));
    EXPECT_FALSE(service->IsWatching());
    EXPECT_TRUE(service->WatchedEntityId().IsEmpty());
    service->Dispose();
}

TEST_F(ActivityViewServiceTest, TheShipListRuleReadsTheOpenView) {
    // Three states in turn: no view registered, a view whose list is not shown, and a view whose
    // list is shown. The rule asks for a shown list, so the last one alone passes.
    const ShipListShownRule rule;
    RuleObject shown;
    shown.ShipListIsShown = true;
    EXPECT_FALSE(rule.Evaluate(RuleData(), shown, m_services.Get())) << "no activity view, no ship list";
    const auto service = m_services->Register<IActivityViewService>(Make<ActivityViewService>(*m_services));
    EXPECT_FALSE(rule.Evaluate(RuleData(), shown, m_services.Get()));
    service->SetShipListIsShown(true);
    EXPECT_TRUE(rule.Evaluate(RuleData(), shown, m_services.Get()));
    EXPECT_TRUE(service->IsInCinematics() == m_cinematics->IsCinematicPlaying());
    service->Deactivate();
}

TEST_F(ActivityViewServiceTest, ATimelineLetGoOfIsRewoundForItsNextPlay) {
    const auto player = m_cinematics->CreateCinematic(Make<OneTimeline>());
    const auto director = player->Params()->Directors().front();
    director->Play();
    // Half of the one-second timeline. The bound of 0.4 leaves room for uneven frames and still
    // proves that the director moved.
    StepSeconds(0.5);
    EXPECT_GT(director->Time(), 0.4);
    director->Stop();
    EXPECT_EQ(director->State(), PlayableDirector::PlayState::Paused);
    EXPECT_EQ(director->Time(), 0);
    // Had Stop merely paused, this play would go on from about 0.5; one frame after a rewind the
    // time is still below 0.1.
    director->Play();
    StepFrames(1);
    EXPECT_LT(director->Time(), 0.1) << "it starts over";
}

TEST_F(ActivityViewServiceTest, TheChosenSkyboxIsMadeOnceAndAgainOnlyWhenItIsGone) {
    const auto sphere = SceneObject::Create("Sphere");
    sphere->SetActive(false);
    const auto holder = SceneObject::Create("Skybox");
    // The holder stays inactive while its components are added and joined, so that its first
    // enabling finds both the sphere and the instantiator in place.
    holder->SetActive(false);
    const auto instantiator = holder->AddComponent<LazyPrefabInstantiator>();
    const auto chooser = holder->AddComponent<SkyboxChooser>();
    chooser->SphereGo = sphere;
    chooser->Instantiator = instantiator;
    holder->SetActive(true);
    StepFrames(1);
    ASSERT_TRUE(instantiator->Instance());
    EXPECT_EQ(holder->Children().size(), 1u);
    // Going off and on runs the enabling again. A second child here would mean that each enabling
    // makes another copy.
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(holder->Children().size(), 1u) << "enabled again, it keeps its copy";
    // Destroyed at once, not at a later frame, so the single child counted at the end is the new
    // copy and not the old one lingering.
    Engine::DestroyNow(instantiator->Instance());
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_TRUE(instantiator->Instance());
    EXPECT_EQ(holder->Children().size(), 1u);
}

}  // namespace
}  // namespace Brask
