/*
 * Drives canvas widgets with simulated mouse, keyboard and wheel input, or through their own
 * setters, and checks what they show, hold and raise. The fixture's helpers build a field or a
 * list; a test then alternates input with stepped frames, because layout, tint fades, coasting and
 * scrollbar visibility move on with the frames. Handlers append to local lists, so the order and
 * number of notifications are checked along with the final state. Two list types derived from the
 * scroll view override its bounds hook, one to grow the content during a drag and one to count the
 * calls.
 */
#include <gmock/gmock.h>

#include "canvas_fixture.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/layout_groups.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/render/sprite.h"

namespace Brask::Engine {
namespace {

using testing::ElementsAre;

class WidgetsTest : public CanvasFixture {
protected:
    // The text is a child of the field and has the same 300 by 40 size, so a test that enlarges
    // the field has to enlarge both.
    Ref<InputField> AddField() {
        const auto field = Attach<InputField>(Add<Graphic>("Field", {300, 40}));
        field->SetTextComponent(Add<CanvasText>("Text", {300, 40}, field));
        return field;
    }

    /// A view of 500 over content of 2000, at its top.
    template <class View = ScrollView>
    Ref<View> AddList() {
        const auto view = Attach<View>(Add<Graphic>("List", Vector2(500)));
        const auto content = Add<RectTransform>("Content", Vector2(500), view);
        // With the pivot on the top edge, the anchored y is 0 at the top and grows as the list
        // scrolls, up to 2000 - 500 = 1500 at the end. The positions that the scroll tests expect
        // are on this scale.
        content->SetPivot({0.5f, 1});
        content->SetInsetAndSize(1, 0, 2000);
        view->SetContent(content);
        view->SetHorizontal(false);
        // Lets the view take in its content's bounds before a test drags or scrolls it.
        StepFrames();
        return view;
    }
};

TEST_F(WidgetsTest, ButtonShowsItsStateAndClicksOnlyWhenReleasedOnIt) {
    const auto image = Add<CanvasImage>("Button");
    const auto button = Attach<Button>(image);
    int clicks = 0;
    button->Clicked += [&] { ++clicks; };
    StepFrames();

    PressMouse({640, 360});
    EXPECT_TRUE(m_events->IsPointerOverUI());
    EXPECT_EQ(m_events->SelectedObject(), button->GetSceneObject());
    // The tint fades to the pressed colour, so the comparison waits for the fade to end.
    StepSeconds(0.2);
    EXPECT_EQ(image->Tint(), button->Colors().Pressed);
    // The pointer leaves the button while the mouse is still down, which turns the release into no
    // click.
    MoveMouse({10, 10});
    ReleaseMouse();
    EXPECT_FALSE(m_events->IsPointerOverUI());
    EXPECT_EQ(clicks, 0);

    PressMouse({640, 360});
    // Switching the event system off in the middle of a press has to drop the press: the button
    // goes back to normal at once, and the release that follows the switching on again belongs to
    // nothing.
    m_events->SetEnabled(false);
    EXPECT_EQ(button->State(), SelectableState::Normal);
    m_events->SetEnabled(true);
    ReleaseMouse();
    EXPECT_EQ(clicks, 0);

    const auto grey = Make<Sprite>();
    button->SetTransition(SelectableTransition::SpriteSwap);
    // The third sprite is the one shown while the button cannot be used.
    button->SetSprites({nullptr, nullptr, grey});
    button->SetInteractable(false);
    m_ui.Tap("Button");
    EXPECT_EQ(image->ShownSprite(), grey);
    EXPECT_EQ(clicks, 0);

    button->SetInteractable(true);
    // Runs after the counting handler and takes away both the event system and the button while
    // the click is still being raised. The tap has to get through that, and the count has gone
    // from 0 to 1.
    button->Clicked += [&] {
        m_events->SetEnabled(false);
        DestroyNow(button->GetSceneObject());
    };
    m_ui.Tap("Button");
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, AnimatedButtonFiresOnlyItsLatestState) {
    const auto graph = Make<AnimationGraph>();
    // Each name serves as a parameter, a state and a transition from any state on that parameter,
    // so the animator's current state tells which parameter the button set last.
    for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled"}) {
        graph->Parameters.emplace_back().Name = name;
        graph->States.emplace_back().Name = name;
        AnimatorTransition& transition = graph->AnyStateTransitions.emplace_back();
        transition.To = name;
        transition.Conditions.emplace_back().Parameter = name;
    }
    const auto animator = Attach<Animator>(Add<Graphic>("Button"));
    animator->SetGraph(graph);
    const auto button = Attach<Button>(animator);
    button->SetTransition(SelectableTransition::Animation);
    StepFrames();
    PressMouse({640, 360});
    EXPECT_EQ(animator->CurrentState().Name, "Pressed");
    button->SetInteractable(false);
    // Several frames pass, so that a Pressed parameter left set would have time to pull the
    // animator out of Disabled.
    StepFrames(3);
    EXPECT_EQ(animator->CurrentState().Name, "Disabled");
}

TEST_F(WidgetsTest, ValuesSetFromCodeRaiseAtOnceAndReentrantly) {
    const auto slider = Add<Slider>("Slider");
    slider->SetMaxValue(10);
    std::vector<float> seen;
    slider->ValueChanged += [&](float value) {
        // The value is recorded before the nested call below, which keeps the list in the order of
        // the changes.
        seen.push_back(value);
        if (value > 6) slider->SetValue(6);
    };
    // Clamped to the maximum, 50 becomes 10 and is raised as 10. The handler then sets 6, which is
    // raised inside the first notification.
    slider->SetValue(50);
    // The slider already stands at 6, so nothing is raised.
    slider->SetValue(6);
    // Lowering the maximum below the value pulls the value down to 4, and that counts as a change.
    slider->SetMaxValue(4);
    EXPECT_THAT(seen, ElementsAre(10, 6, 4));
}

TEST_F(WidgetsTest, InputFieldEditsWholeCharacters) {
    const auto field = AddField();
    std::vector<String> ended;
    field->EditEnded += [&](const String& text) { ended.push_back(text); };
    // The ñ and the 𝄞 take several bytes each in UTF-8, so an edit that worked by bytes would
    // leave broken text behind.
    m_ui.Type("Field", "añb𝄞c");
    m_ui.Press(Key::Left);
    // The caret stands between 𝄞 and c, and one key removes the whole 𝄞, leaving "añbc".
    m_ui.Press(Key::Backspace);
    m_ui.Press(Key::Left, Key::LeftShift);
    m_ui.Press(Key::Left, Key::LeftShift);
    // The two shifted steps have selected "ñb", which the dash replaces. The line break neither
    // enters this single-line field nor ends the editing: "a-c" is missing from the ended list.
    TypeText("-\n");
    EXPECT_EQ(field->Text(), "a-c");
    // The tap lands at the left edge and puts the caret before the a, which Delete then removes.
    // What is left, "-c", is the first text reported as ended.
    m_ui.Tap("Field", {0.001f, 0.8f});
    m_ui.Press(Key::Delete);
    // A tap outside the field ends the editing, so the characters typed next go nowhere.
    m_ui.TapAt({1, 1});
    TypeText("lost");

    // Escape, the phone's back key, puts the keyboard away and keeps what was typed.
    m_ui.Type("Field", "kept");
    m_ui.Press(Key::Escape);
    EXPECT_FALSE(field->IsFocused());
    m_ui.Type("Field", "cut short");
    // Deactivating the object of a focused field ends the editing too, and the text typed so far
    // is still reported.
    field->GetSceneObject()->SetActive(false);
    EXPECT_THAT(ended, ElementsAre("-c", "kept", "cut short"));
}

TEST_F(WidgetsTest, InputFieldValidatesTypedAndAssignedText) {
    const auto field = AddField();
    field->ContentType = InputContentType::IntegerNumber;
    field->CharacterLimit = 5;
    // The x, the point and the second minus are dropped without using up the limit. The kept
    // characters are -, 1, 2, 3 and 4, which makes five, so 5 and 6 no longer fit.
    m_ui.Type("Field", "-1x2.3-456");
    EXPECT_EQ(field->Text(), "-1234");
    field->SetText("1.2K");
    EXPECT_EQ(field->Text(), "12");
    // A validator of its own takes the place of the content type's check: the point and the K now
    // stay, although the type is still a whole number.
    field->Validate = [](const String&, int, char32_t character) { return character; };
    field->SetText("1.2K");
    EXPECT_EQ(field->Text(), "1.2K");

    field->ContentType = InputContentType::Password;
    field->SetText("abc");
    // Only the shown text is masked; the text component gets one dot for each character.
    EXPECT_EQ(field->TextComponent()->Text(), "•••");
    field->Validate = nullptr;
    // A limit of 0 means no limit, or the texts below would come out empty.
    field->CharacterLimit = 0;

    // Each content type keeps only its own characters: a decimal number one point, an alphanumeric text letters and
    // digits.
    for (const auto& [type, typed, kept] : {std::tuple{InputContentType::DecimalNumber, "-1.2.3x", "-1.23"},
                                            std::tuple{InputContentType::Alphanumeric, "a-b 1!é", "ab1é"}}) {
        field->ContentType = type;
        field->SetText(typed);
        EXPECT_EQ(field->Text(), kept) << typed;
    }
    // Nothing goes before a number's minus sign.
    field->ContentType = InputContentType::IntegerNumber;
    field->SetText("-12");
    m_ui.Tap("Field", {0.001f, 0.5f});
    // The tap that focused the field has selected the number, so the 7 would replace it. Home
    // drops the selection and puts the caret before the minus sign, where the digit is refused.
    m_ui.Press(Key::Home);
    TypeText("7");
    EXPECT_EQ(field->Text(), "-12");
}

TEST_F(WidgetsTest, TheTapThatFocusesANumberFieldSelectsTheNumber) {
    const auto field = AddField();
    field->ContentType = InputContentType::IntegerNumber;
    // One digit leaves most of the field empty, and the tap at the left edge would put a caret
    // before it. Only selecting the whole number makes "25" replace the 1 instead of joining it.
    field->SetText("1");
    m_ui.Tap("Field", {0.001f, 0.5f});
    TypeText("25");
    EXPECT_EQ(field->Text(), "25") << "typed over, wherever the tap landed";
    m_ui.Tap("Field", {0.001f, 0.5f});
    TypeText("1");
    EXPECT_EQ(field->Text(), "125") << "a tap while editing puts the caret where it lands";
}

// A drag across the field selects what it passes over, and a field of many lines moves its caret up and down a line
// at about the same place, to a line's end where the line is shorter.
TEST_F(WidgetsTest, InputFieldSelectsByDragAndMovesBetweenLines) {
    const auto field = AddField();
    m_ui.Type("Field", "abcdef");
    // The drag is as long as the field is wide, so it ends at the left edge or beyond it.
    m_ui.Drag("Field", {-300, 0});
    TypeText("Z");
    EXPECT_EQ(field->Text(), "Z") << "the drag from after the text to its start selected all of it";

    field->IsMultiLine = true;
    // The field and its text both need the height for two lines.
    field->GetRectTransform()->SetSizeDelta({300, 100});
    field->TextComponent()->GetRectTransform()->SetSizeDelta({300, 100});
    m_ui.Type("Field", "abcd\nab");
    // The caret goes from after "ab" in the second line to after "ab" in the first, where the X is
    // typed. It then stands at the third place, which the second line does not have, so Down takes
    // it to that line's end.
    m_ui.Press(Key::Up);
    TypeText("X");
    m_ui.Press(Key::Down);
    TypeText("Y");
    EXPECT_EQ(field->Text(), "abXcd\nabY");
}

// Control and C copies the selection, X cuts it and V pastes over it; what a password field holds is never copied.
TEST_F(WidgetsTest, InputFieldCopiesCutsAndPastesThroughTheClipboard) {
    const auto field = AddField();
    m_ui.Type("Field", "abc");
    m_ui.Press(Key::A, Key::LeftControl);
    m_ui.Press(Key::X, Key::LeftControl);
    EXPECT_EQ(field->Text(), "");
    // The first paste leaves the caret after the pasted text, so the second one adds to it.
    m_ui.Press(Key::V, Key::LeftControl);
    m_ui.Press(Key::V, Key::LeftControl);
    EXPECT_EQ(field->Text(), "abcabc");
    // Selects only the last c, which the copy puts on the clipboard in place of "abc". Pasting it
    // over the whole text leaves "c".
    m_ui.Press(Key::Left, Key::LeftShift);
    m_ui.Press(Key::C, Key::LeftControl);
    m_ui.Press(Key::A, Key::LeftControl);
    m_ui.Press(Key::V, Key::LeftControl);
    EXPECT_EQ(field->Text(), "c");

    field->ContentType = InputContentType::Password;
    field->SetText("secret");
    m_ui.Press(Key::A, Key::LeftControl);
    m_ui.Press(Key::C, Key::LeftControl);
    // The paste shows what the clipboard holds. Had the copy taken the password, the field would
    // read "secret" again instead of "c".
    m_ui.Press(Key::V, Key::LeftControl);
    EXPECT_EQ(field->Text(), "c");
}

// A link in a label of rich text is found where it is shown on the screen.
TEST_F(WidgetsTest, ALabelFindsTheLinkUnderAScreenPoint) {
    const auto label = Add<RichCanvasText>("Label", {300, 40});
    label->SetAlignment(Alignment::MiddleCenter);
    // Sixteen equal characters centred in the label put the border between the linked half and the
    // plain half at the middle of the screen, so 20 to the left is on the link and 20 to the right
    // is not.
    label->SetText(R"(<link="home">00000000</link>00000000)");
    StepFrames();
    const Vector2 middle(640, 360);
    EXPECT_EQ(label->LinkAt(middle - Vector2(20, 0)), String("home"));
    EXPECT_FALSE(label->LinkAt(middle + Vector2(20, 0)));
}

TEST_F(WidgetsTest, ScrollViewStretchesPastItsEdgeAndComesBack) {
    const auto view = AddList();
    auto position = [&] { return view->Content()->AnchoredPosition().y; };
    auto pullDown = [&] {
        PressMouse({640, 400});
        // This first step of 20 only starts the drag. The next 100 pull the content, which is
        // already at its edge and so follows about half the way, 49.5.
        MoveMouse({640, 380});
        MoveMouse({640, 280});
    };
    pullDown();
    EXPECT_NEAR(position(), -49.5f, 0.1f);
    ReleaseMouse();
    // Letting go does not snap the content back; it is still stretched here and needs some frames
    // to return.
    EXPECT_LT(position(), -10);
    StepSeconds(2);
    EXPECT_NEAR(position(), 0, 0.01f);

    // Without elasticity the content is back at its edge as soon as it is let go, and no speed is
    // left over.
    view->SetElasticity(0);
    pullDown();
    ReleaseMouse();
    EXPECT_NEAR(position(), 0, 0.001f);
    EXPECT_EQ(view->Velocity(), Vector2(0));

    // A clamped view does not pass its edge even while the mouse is still held.
    view->SetMovementType(MovementType::Clamped);
    pullDown();
    EXPECT_NEAR(position(), 0, 0.001f);
}

// A list that is let go coasts at a speed that keeps the deceleration rate's share of itself each second, until less
// than a unit a second is left, and stops when it is disabled. A permanent scrollbar shows exactly while its axis
// scrolls, whether or not the content outgrows the view; one that hides itself shows only while the content does.
TEST_F(WidgetsTest, AListCoastsToAStopAndItsScrollbarsShowByTheirVisibility) {
    const auto view = AddList();
    // No edge can pull the list back or stop it, so only the deceleration acts on its speed.
    view->SetMovementType(MovementType::Unrestricted);
    view->SetVelocity({0, 100});
    StepSeconds(1);
    // A share of 0.135 is kept each second: 100 becomes 13.5 after one second and about 0.25 after
    // three, which is under 1 and therefore set to 0.
    EXPECT_NEAR(view->Velocity().y, 13.5f, 0.2f);
    StepSeconds(2);
    EXPECT_EQ(view->Velocity(), Vector2(0)) << "a quarter of a unit a second is no speed";
    view->SetVelocity({0, 100});
    view->SetEnabled(false);
    EXPECT_EQ(view->Velocity(), Vector2(0));
    view->SetEnabled(true);

    // Axis 0 is horizontal and any other vertical. The scene object is returned because the view
    // shows and hides a bar through its active flag.
    const auto bar = [&](int axis) {
        const auto scrollbar = Attach<Scrollbar>(Add<CanvasImage>("Bar", Vector2(10), view));
        axis == 0 ? view->SetHorizontalScrollbar(scrollbar) : view->SetVerticalScrollbar(scrollbar);
        return scrollbar->GetSceneObject();
    };
    const auto across = bar(0), along = bar(1);
    StepFrames(2);
    EXPECT_FALSE(across->ActiveSelf()) << "its axis does not scroll";
    EXPECT_TRUE(along->ActiveSelf());
    view->SetHorizontal(true);
    StepFrames(2);
    EXPECT_TRUE(across->ActiveSelf()) << "the content is no wider than the view";
    view->SetHorizontalScrollbarVisibility(ScrollbarVisibility::AutoHide);
    view->SetVerticalScrollbarVisibility(ScrollbarVisibility::AutoHide);
    StepFrames(2);
    // The content is 500 wide in a view of 500, so it does not outgrow the view on this axis.
    EXPECT_FALSE(across->ActiveSelf());
    EXPECT_TRUE(along->ActiveSelf()) << "the content is taller than the view";
}

/// Grows at its top whenever less than 100 of it lies above the view, as a list that makes its items on demand does.
class EndlessList : public ScrollView {
protected:
    // Growing and shifting work as a pair. The pivot is on the content's top edge, so 200 more
    // height pushes the bottom down by 200, and the shift lifts everything by 200 again. The
    // bottom ends where it was and the new space lies above the view. The stored bounds have to be
    // read again, because those taken before the growth no longer fit the content.
    void OnBoundsUpdated(const Bounds& view, const Bounds& content) override {
        if (IsRebuilding() || content.Max().y > view.Max().y + 100) return;
        Content()->SetSizeAlong(1, Content()->Size().y + 200);
        ShiftContent({0, 200});
        m_contentBounds = GetBounds();
    }
};

TEST_F(WidgetsTest, ContentThatGrowsDuringADragStaysUnderTheFinger) {
    const auto view = AddList<EndlessList>();
    // The bottom edge is measured because growth at the top leaves it alone, so it moves only with
    // the finger.
    const float bottom = view->Content()->WorldCorners()[0].y;
    // The list starts with about 200 above the view, so a drag this long brings it under 100 and
    // makes it grow on the way. The drag comes in steps of 15 and the first one only starts it,
    // which leaves 285 of movement.
    m_ui.Drag("List", {0, -300});
    EXPECT_GT(view->Content()->Size().y, 2200);
    EXPECT_NEAR(view->Content()->WorldCorners()[0].y, bottom - 285, 0.5f) << "the drag begins after its first step";
}

/// Counts the refreshes of its bounds that reach the hook.
class CountingList : public ScrollView {
public:
    int Refreshes = 0;

protected:
    void OnBoundsUpdated(const Bounds& /*view*/, const Bounds& /*content*/) override { ++Refreshes; }
};

// Content shorter than the view fills it away from the content's pivot and does not scroll; a position that moves the
// content by a hundredth or less moves nothing; and a view without content asks its hook nothing.
TEST_F(WidgetsTest, ShortContentDoesNotScrollATinyPositionChangeIsNoMoveAndNoContentIsNoHook) {
    const auto view = AddList<CountingList>();
    view->SetVelocity({0, 50});
    // The position spans 1500 units, so this step is 0.000005 * 1500 = 0.0075 units. It is under
    // the hundredth, and the speed is left alone.
    view->SetVerticalNormalizedPosition(view->VerticalNormalizedPosition() - 0.000005f);
    EXPECT_EQ(view->Velocity(), Vector2(0, 50)) << "0.0075 of a unit";
    // A real move to a set position stops the coasting.
    view->SetVerticalNormalizedPosition(0.5f);
    EXPECT_EQ(view->Velocity(), Vector2(0));

    view->SetMovementType(MovementType::Clamped);
    // The content is now 200 high in a view of 500, so neither the position set next nor the wheel
    // may move it.
    view->Content()->SetInsetAndSize(1, 0, 200);
    view->SetVerticalNormalizedPosition(1);
    StepFrames(2);
    const Vector2 top = view->Content()->AnchoredPosition();
    PointerEvent wheel;
    wheel.WheelDelta = {0, -3};
    view->OnWheel(wheel);
    EXPECT_EQ(view->Content()->AnchoredPosition(), top);
    EXPECT_EQ(view->VerticalNormalizedPosition(), 0) << "the box reaches the view's bottom";
    // Shows that the counter does count, which gives the zero at the end its meaning.
    EXPECT_GT(view->Refreshes, 0);

    view->SetContent(nullptr);
    view->Refreshes = 0;
    view->OnWheel(wheel);
    StepFrames(2);
    EXPECT_EQ(view->VerticalNormalizedPosition(), 0);
    EXPECT_EQ(view->Refreshes, 0);
}

TEST_F(WidgetsTest, ScrollViewReportsItsNormalizedPosition) {
    const auto view = AddList();
    std::vector<float> seen;
    view->ValueChanged += [&](Vector2 position) { seen.push_back(position.y); };
    view->SetVerticalNormalizedPosition(0.5f);
    // The change is raised once and not again in the later frames, when the position stays the
    // same.
    StepFrames(3);
    EXPECT_THAT(seen, ElementsAre(0.5f));
    EXPECT_EQ(view->Content()->AnchoredPosition().y, 750);

    PointerEvent wheel;
    // Only the vertical axis scrolls here, and the larger part of the turn, the 3 sideways, drives
    // it: 750 + 3 = 753.
    wheel.WheelDelta = {3, 1};
    view->OnWheel(wheel);
    EXPECT_EQ(view->Content()->AnchoredPosition(), Vector2(0, 753));
}

TEST_F(WidgetsTest, AWheelThatStepsByRowBringsTheNextRowsTopUpANotchWhateverTheRowsHeight) {
    const auto view = AddList();
    view->SetMovementType(MovementType::Clamped);
    view->SetWheelStepsByRow(true);
    const auto rows = Attach<VerticalLayoutGroup>(view->Content());
    rows->SetSpacing(8);
    rows->SetControlChildHeight(true);
    // Rows of 156 and 190 by turns: their tops lie at 0, 164, 362, 526, 724...
    for (int i = 0; i < 10; ++i) {
        const float height = i % 2 == 0 ? 156 : 190;
        Attach<LayoutElement>(Add<RectTransform>("Row", {500, height}, view->Content()))->SetPreferredHeight(height);
    }
    StepFrames(2);
    // The pitch is the first row and the spacing, 156 + 8. Without this layout the steps below
    // would mean nothing, so the test stops here if it is wrong.
    ASSERT_EQ(view->RowPitch(1), 164);

    auto turn = [&](float notches) {
        PointerEvent wheel;
        // A negative wheel delta scrolls towards the end, so the sign is turned to make positive
        // notches go down the list.
        wheel.WheelDelta = {0, -notches * WheelUnitsPerNotch};
        view->OnWheel(wheel);
        return view->Content()->AnchoredPosition().y;
    };
    EXPECT_EQ(turn(1), 164) << "a notch towards the end shows the next row whole at the top";
    EXPECT_EQ(turn(1), 362) << "the next row's top, past a taller row";
    EXPECT_EQ(turn(2), 724);
    EXPECT_EQ(turn(-1), 526);
    EXPECT_EQ(turn(0.3f), 526) << "a part of a notch waits";
    // The two parts add up to 0.6 of a notch, so a row moves before a full notch is reached.
    EXPECT_EQ(turn(0.3f), 724) << "until the parts make a row";
    // The rows end at 1802, but the content keeps its height of 2000, so the last position is 2000
    // - 500 = 1500.
    EXPECT_EQ(turn(40), 1500) << "the end stops it";
    EXPECT_EQ(turn(-40), 0);
}

}  // namespace
}  // namespace Brask::Engine
