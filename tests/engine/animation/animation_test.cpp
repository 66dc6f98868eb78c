/*
 * Runs easing curves, tweens and a state machine through frames of a quarter second and compares
 * the values they leave behind. The tween fixture collects callbacks in a string, while the
 * animator fixture has a probe write hooks and clip events to a journal. Each animator step
 * advances the frames and then takes the journal, so a result covers what happened since the last
 * reading. Expected values depend on the exact number of frames, including the frame in which a
 * state is entered.
 */
#include "engine/animation/animator.h"
#include "engine/animation/ease.h"
#include "engine/animation/tween.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/probe.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

// Each curve eases in, its "Out" form is the same curve turned about, and its "InOut" form runs both at double speed.
TEST(EaseTest, EachCurveTakesItsShapeInItsThreeForms) {
    // The value of the back curve at half time, t * t * (2.70158 * t - 1.70158) with t = 0.5,
    // which is about -0.0877. It is negative because the curve first dips below its start, and for
    // the same reason the "Out" form overshoots to about 1.0877.
    constexpr float BackHalf = 0.25f * (2.70158f * 0.5f - 1.70158f);
    // The "InOut" rows follow from the "In" values: InOutQuad at 0.25 is InQuad(0.5) / 2 = 0.125,
    // and InOutCubic at 0.75 is 1 - InCubic(0.5) / 2 = 0.9375. InExpo at 0 needs an exact 0, since
    // the bare power 2^-10 is about 0.001 and outside the tolerance.
    const struct {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InBack, 0.5f, BackHalf},
        {Ease::OutBack, 0.5f, 1 - BackHalf},
        {Ease::InOutBack, 0.25f, BackHalf / 2},
        {Ease::InSine, 0.5f, 1 - std::cos(Pi / 4)},
        {Ease::InExpo, 0, 0},
        {Ease::InBack, 1, 1},
    };
    for (const auto& each : cases)
        EXPECT_NEAR(ApplyEase(each.ease, each.t), each.expected, 1e-5f)
            << DescribeEnum(each.ease).NameOf(static_cast<int32_t>(each.ease)) << " at " << each.t;
}

class TweenTest : public EngineFixture {
protected:
    // Fades the sprite to alpha 0 in one second. The callbacks append to m_calls, so their order
    // and number can be read off the string.
    Ref<Tween> FadeOut() {
        return Tween::Alpha(m_sprite, 0, 1)
            ->SetEase(Ease::Linear)
            ->OnComplete([this] { m_calls += "complete "; })
            ->OnKill([this] { m_calls += "kill "; });
    }
    // Advances the given number of quarter seconds first and reads the alpha afterwards; 0 reads
    // it without a frame in between.
    float AlphaAfter(int quarterSeconds) {
        StepFrames(quarterSeconds, 0.25);
        return m_sprite->GetColor().A;
    }

    Ref<SpriteRenderer> m_sprite = SceneObject::Create("sprite")->AddComponent<SpriteRenderer>();
    String m_calls;
};

TEST_F(TweenTest, WaitsThenLoopsBackAndForthAndCallsBackAtItsEnd) {
    FadeOut()->SetDelay(0.5f)->SetLoops(2, LoopType::Yoyo);
    // The colour changes while the tween still waits. The fade takes its start value when the
    // delay ends, so it runs from 0.8 and not from 1.
    m_sprite->SetColor(Color::White.WithAlpha(0.8f));
    EXPECT_FLOAT_EQ(AlphaAfter(2), 0.8f);
    // A quarter of the way from 0.8 to 0 is 0.6. Four frames later the tween is a quarter into its
    // way back, at 0.2, and after ten frames in all (0.5 s delay and two passes of 1 s) it rests
    // at 0.8 again.
    EXPECT_FLOAT_EQ(AlphaAfter(1), 0.6f);
    EXPECT_FLOAT_EQ(AlphaAfter(4), 0.2f);
    // The first pass is over by now, yet the completion callback waits for the last one.
    EXPECT_EQ(m_calls, "");
    EXPECT_FLOAT_EQ(AlphaAfter(3), 0.8f);
    EXPECT_EQ(m_calls, "complete kill ");
}

TEST_F(TweenTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    FadeOut();
    EXPECT_FLOAT_EQ(AlphaAfter(1), 0.75f);
    EXPECT_EQ(Tween::KillAll(m_sprite), 1);
    EXPECT_FLOAT_EQ(AlphaAfter(9), 0.75f);
    EXPECT_EQ(std::exchange(m_calls, ""), "kill ");

    // Without auto kill the completed tween stays, so "kill" is missing from the calls until Kill
    // is called by hand.
    const auto kept = FadeOut()->SetAutoKill(false);
    EXPECT_EQ(Tween::CompleteAll(m_sprite), 1);
    // No frame is stepped here: completing sets the end value at once.
    EXPECT_EQ(AlphaAfter(0), 0);
    // A tween that has already completed is not counted or called back again.
    EXPECT_EQ(Tween::CompleteAll(m_sprite), 0);
    EXPECT_EQ(m_calls, "complete ");
    kept->Kill();
    // The second Kill has no effect, as the single "kill" below shows.
    kept->Kill();
    EXPECT_EQ(m_calls, "complete kill ");
}

TEST_F(TweenTest, EndsSilentlyWithItsTarget) {
    const auto tween = FadeOut();
    DestroyNow(m_sprite);
    // The Ref still allows reading the destroyed sprite, whose alpha was never touched by the
    // tween.
    EXPECT_EQ(AlphaAfter(9), 1);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(m_calls, "");
}

TEST_F(TweenTest, RevealsWholeCharactersAndSpinsFullTurns) {
    struct Label : Object {
        void SetText(String text) { Text = std::move(text); }
        String Text;
    };
    const auto label = Make<Label>();
    // The text has four characters but seven bytes in UTF-8. At three quarters it shows three
    // whole characters, where a count of bytes would cut one in two.
    Tween::Text(label, "äöü!", 1)->SetEase(Ease::Linear);
    Tween::RotateBy(m_sprite->GetTransform(), {0, 0, -360}, 1)->SetEase(Ease::Linear)->SetLoops(Tween::Endless);
    StepFrames(3, 0.25);
    EXPECT_EQ(label->Text, "äöü");
    StepFrames(2, 0.25);
    // After 1.25 s the endless spin has turned by -450 degrees, which is the same as 270.
    EXPECT_THAT(m_sprite->GetTransform()->LocalEulerAngles(), IsAt(0, 0, 270));
}

/// Notes its hooks through the probe on the animator's object; updates only once blending is over.
class NotingBehaviour final : public StateBehaviour {
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&) override { Note(animator, "enter"); }
    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override { Note(animator, "exit"); }
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo&) override {
        // Updates during a blend are left out, so the journal shows when a transition has
        // finished.
        if (!animator.IsInTransition()) Note(animator, "update");
    }
    // Expects a Probe beside the animator, because the result of GetComponent is used without a
    // check.
    static void Note(Animator& animator, const char* hook) { animator.GetComponent<Probe>()->Note(hook); }
};

class AnimatorTest : public ProbeFixture {
protected:
    AnimatorTest() {
        // The scene's "$type" entries look this name up, so it has to be added before the scene
        // loads.
        ContentTypes().Add<NotingBehaviour>("Noting");
        // The path through the graph is Hidden to Showing on the trigger, and on to Shown when the
        // one second clip ends. From any state a level above 1 blends into Raised over half a
        // second.
        const auto scene = LoadScene(R"({"objects": [{"name": "a", "children": [
            {"name": "icon", "active": false, "components": [{"type": "SpriteRenderer"}]}], "components": [
            {"type": "Probe", "enabled": false},
            {"type": "Animator", "fields": {"Graph": {
                "Parameters": [{"Name": "show"}, {"Name": "level", "Type": "Int"}],
                "AnyStateTransitions": [
                    {"To": "Raised", "Duration": 0.5, "Conditions": [{"Parameter": "level", "Test": "Greater", "Value": 1}]}],
                "States": [
                    {"Name": "Hidden", "Transitions": [{"To": "Showing", "Conditions": [{"Parameter": "show"}]}]},
                    {"Name": "Showing", "Transitions": [{"To": "Shown"}], "Clip": {
                        "Events": [{"Time": 0.5, "Method": "Note", "Argument": "half"}],
                        "Tracks": [
                            {"Path": "icon", "Field": "Active", "Keys": [{"Value": true}]},
                            {"Path": "icon", "Component": "SpriteRenderer", "Field": "Color.a",
                             "Keys": [{"Value": 0}, {"Time": 1, "Value": 0.8}]}]}},
                    {"Name": "Shown", "Behaviours": [{"$type": "Noting"}]},
                    {"Name": "Raised", "Behaviours": [{"$type": "Noting"}], "Clip": {"Tracks": [
                        {"Component": "Transform", "Field": "LocalPosition", "Keys": [{"Value": [0, 4, 0]}]}]}}]}}}]}]})");
        m_animator = scene->Roots()[0]->GetComponent<Animator>();
        // The icon starts inactive and would not be found without Include::Inactive.
        m_icon = m_animator->GetComponentInChildren<SpriteRenderer>(Include::Inactive);
        // Throws away anything noted during loading, so each test begins with an empty journal.
        Probe::Journal();
    }

    String Step(int quarterSeconds) {
        StepFrames(quarterSeconds, 0.25);
        return Probe::Journal();
    }

    Ref<Animator> m_animator;
    Ref<SpriteRenderer> m_icon;
};

TEST_F(AnimatorTest, ATriggerPlaysItsClipThroughToTheEndState) {
    m_animator->SetTrigger("unknown");
    m_animator->SetTrigger(Animator::StringToHash("show"));
    // One of the three frames goes into entering Showing, so the clip stands at 0.5 s: its event
    // has fired and the alpha is half of 0.8.
    EXPECT_EQ(Step(3), "a.half");
    EXPECT_FALSE(m_animator->GetBool("show"));
    EXPECT_TRUE(m_icon->IsActiveAndEnabled());
    EXPECT_FLOAT_EQ(m_icon->GetColor().A, 0.4f);
    m_animator->SetSpeed(2);
    // At double speed the first frame takes the clip from 0.5 to its end at 1, which leaves time
    // to enter Shown and update it once.
    EXPECT_EQ(Step(3), "a.enter a.update");
    EXPECT_FLOAT_EQ(m_icon->GetColor().A, 0.8f);

    m_animator->SetSpeed(1);
    m_animator->SetInteger("level", 2);
    // The exit and enter hooks both run as the blend begins. After two frames it is half done, so
    // the height is 2 of 4.
    EXPECT_EQ(Step(2), "a.exit a.enter");
    EXPECT_THAT(m_animator->GetTransform()->LocalPosition(), IsAt(0, 2, 0));
    // The level is still 2, but Raised is not entered again from itself.
    EXPECT_EQ(Step(2), "a.update a.update");
}

TEST_F(AnimatorTest, StoppingSkipsToTheRestingPoseAndDeactivatingRewinds) {
    m_animator->SetTrigger("show");
    // No frame has run yet, so stopping has to follow the pending trigger through Showing to
    // Shown. The journal read below has no "half", so the clip's event is skipped on the way.
    m_animator->StopPlayback();
    EXPECT_FLOAT_EQ(m_icon->GetColor().A, 0.8f);
    EXPECT_EQ(m_animator->CurrentState().Name, "Shown");

    m_animator->GetComponent<Probe>()->Plans.Add("update",
                                                 [](Probe& self) { self.GetSceneObject()->SetActive(false); });
    EXPECT_EQ(Step(3), "a.enter a.update");
    EXPECT_EQ(m_animator->CurrentState().Name, "Hidden");
}

TEST_F(AnimatorTest, AnEventMayDestroyItsAnimator) {
    m_animator->GetComponent<Probe>()->Plans.Add("half", [](Probe& self) { DestroyNow(self.GetSceneObject()); });
    // The fixture gives up its own reference, so it does not keep the animator alive when the
    // event destroys the object in the middle of a clip.
    std::exchange(m_animator, nullptr)->SetTrigger("show");
    EXPECT_EQ(Step(9), "a.half a.destroy");
}

}  // namespace
}  // namespace Brask::Engine
