#include <gmock/gmock.h>

#include "app/application_state.h"
#include "cinematics/cinematic_service.h"
#include "cinematics/cinematics_manager.h"
#include "core/format.h"
#include "engine/animation/playable_director.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/service_context.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using Engine::PlayableDirector;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

/// A cinematic whose directors each run a one-second timeline, and which notes what is done with it.
class NotingParams final : public ICinematicParams {
public:
    NotingParams(String name, std::vector<String>& calls, int directors, CinematicLoadStatus status)
        : m_name(std::move(name)), m_calls(calls), m_status(status) {
        for (int i = 0; i < directors; ++i) {
            const auto object = Engine::SceneObject::Create(Format("{0} {1}", m_name, i));
            auto clip = Make<Engine::AnimationClip>();
            clip->Tracks.push_back(
                {.Component = "Transform",
                 .Field = "LocalPosition",
                 .Keys = {{.Time = 0, .Value = Json::array({0, 0, 0})}, {.Time = 1, .Value = Json::array({0, 2, 0})}}});
            const auto director = object->AddComponent<PlayableDirector>();
            director->SetTimeline(clip);
            m_directors.push_back(director);
        }
        m_directors.push_back(nullptr);  // an empty slot is skipped
    }

    const std::vector<Ref<PlayableDirector>>& Directors() const override { return m_directors; }
    CinematicLoadStatus LoadStatus() const override { return m_status; }
    String CinematicName() const override { return m_name; }
    Ref<Engine::Scene> Scene() const override { return nullptr; }
    void AddLoader(const Ref<ICinematicLoader>&) override {}
    void Load(LoadCallback callback) override { callback(Ref(this)); }
    void Setup() override { m_calls.push_back("setup " + m_name); }
    void Teardown() override { m_calls.push_back("teardown " + m_name); }

private:
    String m_name;
    std::vector<String>& m_calls;
    CinematicLoadStatus m_status;
    std::vector<Ref<PlayableDirector>> m_directors;
};

class CinematicServiceTest : public EngineFixture {
protected:
    CinematicServiceTest() {
        IServiceContext::Instance() = m_services;
        m_services->Register<ICinematicService>(m_cinematics);
        m_cinematics->CinematicStarted.Add([this](const auto& player) { Note("started", player); });
        m_cinematics->CinematicEnded.Add([this](const auto& player) { Note("ended", player); });
    }

    Ref<CinematicsManager> AddManager() {
        return Engine::SceneObject::Create("Cinematics")->AddComponent<CinematicsManager>();
    }
    Ref<CinematicPlayer> Player(const char* name, int directors = 1,
                                CinematicLoadStatus status = CinematicLoadStatus::Success) {
        return m_cinematics->CreateCinematic(Make<NotingParams>(name, m_calls, directors, status));
    }
    void Note(const char* what, const Ref<CinematicPlayer>& player) {
        m_calls.push_back(Format("{0} {1}", what, player->Params()->CinematicName()));
    }

    const Ref<ServiceContext> m_services = Make<ServiceContext>();
    const Ref<CinematicService> m_cinematics = Make<CinematicService>();
    std::vector<String> m_calls;
};

TEST_F(CinematicServiceTest, ATracksPlayersFollowEachOtherAsTheirTimelinesEnd) {
    AddManager();
    EXPECT_EQ(m_cinematics->CreateTrack(), 0u);
    const uint32_t track = m_cinematics->CreateTrack();
    EXPECT_EQ(track, 1u);
    const auto first = Player("first"), second = Player("second");
    std::vector<String> played;
    second->PlayStarted.Add([&](const auto&) { played.push_back("second"); });

    m_cinematics->PlayCinematic(first, track);
    m_cinematics->PlayCinematic(second, track);
    m_cinematics->PauseCinematic(second, track);  // queued, so nothing happens
    EXPECT_TRUE(m_cinematics->IsCinematicPlaying());
    EXPECT_THAT(m_calls, ElementsAre("started first", "setup first"));
    m_calls.clear();

    StepSeconds(1.2);
    EXPECT_THAT(m_calls, ElementsAre("teardown first", "ended first", "started second", "setup second"));
    EXPECT_THAT(played, ElementsAre("second"));
    const auto& director = first->Params()->Directors().front();
    EXPECT_EQ(director->State(), PlayableDirector::PlayState::Paused);
    EXPECT_FLOAT_EQ(director->GetTransform()->LocalPosition().y, 2);
    EXPECT_FALSE(director->Enabled());

    // Pausing and playing the current player again resumes it, without a second set-up.
    m_calls.clear();
    m_cinematics->PauseCinematic(second, track);
    StepSeconds(2);
    EXPECT_TRUE(m_cinematics->IsCinematicPlaying());
    m_cinematics->PlayCinematic(second, track);
    EXPECT_THAT(m_calls, IsEmpty());
    StepSeconds(1.2);
    EXPECT_THAT(m_calls, ElementsAre("teardown second", "ended second"));
    EXPECT_FALSE(m_cinematics->IsCinematicPlaying());
}

// Playing the running player again queues it behind itself: once it ends it is current again, but still paused and
// torn down (its timelines run over what is no longer there), so it never ends by itself and stays until skipped.
TEST_F(CinematicServiceTest, PlayingTheRunningPlayerAgainLeavesItCurrentButStill) {
    AddManager();
    const uint32_t track = m_cinematics->CreateTrack();
    const auto player = Player("twice");
    m_cinematics->PlayCinematic(player, track);
    m_cinematics->PlayCinematic(player, track);
    StepSeconds(1.2);
    EXPECT_THAT(m_calls, ElementsAre("started twice", "setup twice", "teardown twice", "ended twice", "started twice"));
    EXPECT_TRUE(m_cinematics->IsCinematicPlaying());
    m_calls.clear();
    StepSeconds(2.5);
    EXPECT_THAT(m_calls, IsEmpty());
    m_cinematics->SkipCinematic(track);
    EXPECT_THAT(m_calls, ElementsAre("teardown twice", "ended twice"));
    EXPECT_FALSE(m_cinematics->IsCinematicPlaying());
}

TEST_F(CinematicServiceTest, OnlyASkipOrACancelEndsAPlayerThatLoopsOrHasNoTimelines) {
    AddManager();
    const uint32_t track = m_cinematics->CreateTrack(), other = m_cinematics->CreateTrack();
    const auto looping = Player("looping"), empty = Player("empty", 0), queued = Player("queued");
    looping->PlayType = CinematicPlayer::PlaybackType::Loop;
    m_cinematics->PlayCinematic(looping, track);
    m_cinematics->PlayCinematic(queued, track);
    m_cinematics->PlayCinematic(empty, other);
    m_cinematics->PlayCinematic(Player("nowhere"), 7);  // a track that was never made
    StepSeconds(3.5);
    EXPECT_EQ(looping->Params()->Directors().front()->State(), PlayableDirector::PlayState::Playing);
    EXPECT_THAT(m_calls, ElementsAre("started looping", "setup looping", "started empty", "setup empty"));

    m_calls.clear();
    m_cinematics->SkipCinematic(other);
    m_cinematics->CancelAllCinematics();
    EXPECT_THAT(m_calls, ElementsAre("teardown empty", "ended empty", "teardown looping", "ended looping"));
    EXPECT_FALSE(m_cinematics->IsCinematicPlaying());
}

TEST_F(CinematicServiceTest, APlayerThatDidNotLoadEndsAsSoonAsItIsPlayed) {
    AddManager();
    const auto broken = Player("broken", 1, CinematicLoadStatus::Failed);
    int loaded = 0, started = 0;
    broken->CinematicLoaded.Add([&](const auto&) { ++loaded; });
    broken->PlayStarted.Add([&](const auto&) { ++started; });
    broken->Load();
    m_cinematics->PlayCinematic(broken, m_cinematics->CreateTrack());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(started, 0);
    EXPECT_THAT(m_calls, ElementsAre("started broken", "teardown broken", "ended broken"));
    EXPECT_THROW(broken->Play(m_cinematics), ArgumentError);
}

TEST_F(CinematicServiceTest, WithoutAManagerOnlyTheRegistriesWork) {
    const auto player = Player("lonely");
    EXPECT_FALSE(m_cinematics->IsCinematicPlaying());
    const auto noManager =
        ThrowsMessage<NullReferenceError>(StrEq("Cinematic Manager is null.  Unable to play cinematic"));
    EXPECT_THAT([&] { m_cinematics->PlayCinematic(player, 0); }, noManager);
    EXPECT_THAT([&] { m_cinematics->PauseCinematic(player, 0); }, noManager);
    EXPECT_THAT(
        [&] { m_cinematics->CreateTrack(); },
        ThrowsMessage<InvalidOperationError>(StrEq("Unable to create track.  Cinematics manager does not exist.")));
    m_cinematics->SkipCinematic(0);
    m_cinematics->CancelAllCinematics();

    for (int i = 0; i < 2; ++i) m_cinematics->TrackSceneForCinematic("Panorama");
    m_cinematics->UnTrackSceneForCinematic("Panorama");
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Panorama"), 1);
    for (int i = 0; i < 2; ++i) m_cinematics->UnTrackSceneForCinematic("Panorama");
    EXPECT_EQ(m_cinematics->SceneCountForCinematic("Panorama"), 0);
    m_cinematics->TrackCameraForScene("Panorama", "Wide", "Intro");
    m_cinematics->TrackCameraForScene("Panorama", "Close", "Intro");
    EXPECT_EQ(m_cinematics->GetLastCameraForScene("Panorama", "Intro"), "Close");
    EXPECT_EQ(m_cinematics->GetLastCameraForScene("Panorama", "Outro"), "");
}

TEST_F(CinematicServiceTest, OneManagerAtATimeAndADestroyedOneEndsItsPlayersSilently) {
    const auto manager = AddManager();
    EXPECT_THAT([&] { m_cinematics->RegisterManager(manager); },
                ThrowsMessage<ArgumentError>(
                    StrEq("Unable to regiseter new Cinematics Manager when one is already registerd")));
    EXPECT_THAT([&] { m_cinematics->UnregisterManager(Make<CinematicsManager>()); },
                ThrowsMessage<ArgumentError>(
                    StrEq("Trying to unregiseter Cinematics Manager that is not the currently registerd manger.")));
    const auto player = Player("cut");
    m_cinematics->PlayCinematic(player, m_cinematics->CreateTrack());
    m_calls.clear();

    Engine::Destroy(manager->GetSceneObject());
    StepFrames();
    EXPECT_THAT(m_calls, ElementsAre("teardown cut"));
    AddManager();
    EXPECT_EQ(m_cinematics->CreateTrack(), 0u);
}

}  // namespace
}  // namespace Brask
