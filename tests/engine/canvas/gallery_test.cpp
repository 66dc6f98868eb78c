/*
 * Drives a whole panel of widgets, loaded from a packed bundle, the way a player would: by taps,
 * drags, typing and the wheel. The fixture loads the scene, fills its list with copies of one row
 * and lets the layout settle. Its tests find widgets by name and check their state, the list's
 * scrolling, and that an idle frame does no work. The pixel tests use the same panel with an
 * offscreen display and compare colours at points on the widgets, so they hold at another
 * resolution or through a camera.
 */
#include <sanitizer/allocator_interface.h>

#include "core/numbers.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/canvas/world_text.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"
#include "support/ui_driver.h"

namespace Brask::Engine {
namespace {

// Counts the authored row too: it stays "Fleet", and its copies are "Fleet 1" to "Fleet 29".
constexpr int RowCount = 30;

/// A panel with every widget, authored in YAML, packed and loaded from its bundle.
class GalleryFixture : public EngineFixture {
protected:
    // The members are ready before this body runs, so the bundle can be opened here. The object
    // that holds the packed content lives as long as the fixture.
    explicit GalleryFixture(DisplayMode display = DisplayMode::None) : EngineFixture({.Display = display}) {
        Scenes::Load(*m_content->OpenBundle("gallery")->FindScene("Gallery"), LoadSceneMode::Additive);
        const Ref<SceneObject> row = UiDriver::Find("Rows/Fleet");
        for (int i = 1; i < RowCount; ++i) {
            const Ref<SceneObject> copy = Instantiate(row, row->Parent());
            // Distinct names let the tests pick out a single row.
            copy->SetName(fmt::format("Fleet {}", i));
            copy->GetComponentInChildren<CanvasText>()->SetText(copy->Name());
        }
        StepFrames(3);
    }

    static float Scrolled() { return UiDriver::Find<RectTransform>("Rows")->AnchoredPosition().y; }

    std::unique_ptr<PackedContent> m_content = PackedContent::FromFolder("tests/engine/canvas/content");
    UiDriver m_ui{[this] { StepFrames(); }};
};

class GalleryTest : public GalleryFixture {};

TEST_F(GalleryTest, WidgetsFollowInjectedInput) {
    m_ui.Tap("Launch");
    EXPECT_TRUE(SceneObject::Find("Launched"));

    m_ui.Tap("Shields/Box");
    EXPECT_TRUE(UiDriver::Find<Toggle>("Shields")->IsOn());

    const auto power = UiDriver::Find<Slider>("Power");
    // Measured by the track's own width, so the result does not depend on how wide the layout
    // makes it.
    m_ui.Drag("Knob", {UiDriver::Find<RectTransform>("Track")->Size().x / 2, 0});
    EXPECT_EQ(power->GetValue(), 75);
    m_ui.Tap("Power", {0.01f, 0.5f});
    EXPECT_EQ(power->GetValue(), 0);

    // The accented letter and the unclosed tag must come through as typed, not be taken as markup
    // or dropped.
    m_ui.Type("Name", "Zoë's <b>own");
    m_ui.Press(Key::Return);
    EXPECT_EQ(UiDriver::Find<CanvasText>("Echo")->Text(), "Zoë's <b>own");
    EXPECT_FALSE(UiDriver::Find<CanvasText>("Hint")->Enabled());

    m_ui.Choose("Stance", 2);
    EXPECT_EQ(UiDriver::Find<Dropdown>("Stance")->GetValue(), 2);
    EXPECT_EQ(UiDriver::Find<CanvasText>("Caption")->Text(), "Attack");

    // An open list covers the rest, and a tap beside it only closes it.
    m_ui.Tap("Stance");
    m_ui.TapAt(UiDriver::PointOn("Shields/Box"));
    EXPECT_FALSE(UiDriver::Find<Dropdown>("Stance")->IsOpen());
    EXPECT_TRUE(UiDriver::Find<Toggle>("Shields")->IsOn());

    const auto controls = UiDriver::Find<CanvasGroup>("Controls");
    // A group that is not interactable still takes the tap but does not act on it, so the toggle
    // stays on. Once it no longer blocks raycasts either, its button cannot be reached at all.
    controls->SetInteractable(false);
    m_ui.Tap("Shields/Box");
    EXPECT_TRUE(UiDriver::Find<Toggle>("Shields")->IsOn());
    controls->SetBlocksRaycasts(false);
    EXPECT_FALSE(UiDriver::CanReach("Launch"));
}

TEST_F(GalleryTest, ListScrollsByDragWheelAndScrollbar) {
    const auto view = UiDriver::Find<ScrollView>("Fleets");
    int clicks = 0;
    UiDriver::Find<Button>("Fleet 5")->Clicked += [&] { ++clicks; };
    // While the scrollbar shows, the viewport gives up 20 units of width. The end of this test
    // checks that it gets them back.
    EXPECT_NEAR(UiDriver::Find<RectTransform>("Viewport")->Size().x, view->GetRectTransform()->Size().x - 20, 0.01f);

    m_ui.Drag("Fleet 5", {0, 5});
    EXPECT_EQ(clicks, 1) << "a movement below the threshold is a click";
    m_ui.Drag("Fleet 5", {0, 200});
    EXPECT_EQ(clicks, 1);
    // The first ten pixels are spent on the drag threshold, so 200 pixels scroll the list by 190.
    EXPECT_NEAR(Scrolled(), 190, 0.5f);
    EXPECT_FALSE(EventSystem::Raycast({UiDriver::PointOn("Fleet 2").x, 715})) << "what is clipped is not hit";

    m_ui.Wheel("Fleets", -2);
    // Each of the two wheel steps scrolls by 50.
    EXPECT_NEAR(Scrolled(), 290, 0.5f);
    // Far more than the thumb can travel, so the list has to stop at its end, where the normalized
    // position is 0.
    m_ui.Drag("Thumb", {0, -700});
    EXPECT_NEAR(view->VerticalNormalizedPosition(), 0, 0.001f);

    view->SetVerticalNormalizedPosition(1);
    m_ui.Drag("Fleets", {0, 200}, true);
    const float released = Scrolled();
    // After the release the list coasts on by more than 100 units, and within this time its
    // velocity must come to exactly zero.
    StepSeconds(5);
    EXPECT_GT(Scrolled(), released + 100);
    EXPECT_EQ(view->Velocity(), Vector2(0));

    // Leaves three rows, which fit: the scrollbar goes, the viewport takes the full width, and the
    // list returns to its start.
    for (int i = 3; i < RowCount; ++i) DestroyNow(UiDriver::Find(fmt::format("Fleet {}", i)));
    StepSeconds(2);
    EXPECT_FALSE(SceneObject::Find("Scrollbar"));
    EXPECT_EQ(UiDriver::Find<RectTransform>("Viewport")->Size(), view->GetRectTransform()->Size());
    EXPECT_NEAR(Scrolled(), 0, 0.01f);
}

/// The allocations that this thread makes during some work. Without the address sanitizer they are not seen.
int CountAllocations(const std::function<void()>& work) {
    // One count per thread, so allocations made by other threads meanwhile do not disturb the
    // result.
    static thread_local int count = 0;
#if __has_feature(address_sanitizer)
    // Being static, the hooks are installed once, on the first call, however often this runs. They
    // capture nothing, as the sanitizer takes plain function pointers, and reach the count because
    // it is static.
    [[maybe_unused]] static const int hooks = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t) { ++count; }, [](const volatile void*) {});
#endif
    count = 0;
    work();
    return count;
}

TEST_F(GalleryTest, AFrameWithoutChangesDoesNoWork) {
    m_ui.Drag("Fleets", {0, -100});
    MoveMouse(UiDriver::PointOn("Launch"));
    // Lets the scrolling and the hover effect come to rest first, since anything still moving
    // would count as work.
    StepSeconds(3);
    const CanvasStatistics before = CanvasStatistics::Instance();
    EXPECT_EQ(CountAllocations([&] { StepFrames(10); }), 0);
    EXPECT_EQ(CanvasStatistics::Instance(), before);
#if __has_feature(address_sanitizer)
    // Without the sanitizer the count stays 0 and the check above passes by itself, so this one
    // proves that the hooks see allocations.
    EXPECT_GT(CountAllocations([&] { m_ui.Tap("Stance"); }), 0) << "the counting works";
#endif
}

class GalleryPixelsTest : public GalleryFixture {
protected:
    GalleryPixelsTest() : GalleryFixture(DisplayMode::Offscreen) {}

    /// Set BRASK_SCREENSHOTS to a folder to keep the pictures.
    Ref<Texture> Capture(std::string_view name) {
        StepFrames();
        Ref<Texture> picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("gallery_{}.png", name), picture->EncodePng());
        }
        return picture;
    }

    // Gives six hex digits without alpha, so that only the visible colour is compared.
    static String ColorAt(const Texture& picture, const Vector2& point) {
        return picture.GetPixel(ToInt(point.x), ToInt(point.y)).ToColor().ToHex(false);
    }
};

TEST_F(GalleryPixelsTest, IsDrawnAndClippedAtEachResolutionAndThroughACamera) {
    m_ui.Tap("Shields/Box");
    // After the threshold this scrolls by about 30, which leaves a row lying across the viewport's
    // top edge for the clipping check.
    m_ui.Drag("Fleets", {0, 40});
    m_ui.Type("Name", "The first and only fleet of the outer rim colonies");
    // Selects the last eight characters, the word "colonies", so that the pictures also show a
    // selection in a text too long for its field.
    for (int i = 0; i < 8; ++i) m_ui.Press(Key::Left, Key::LeftShift);

    // The points are looked up anew on each call, so the same colours are expected wherever the
    // widgets have moved to.
    auto check = [&](std::string_view name) {
        SCOPED_TRACE(name);
        StepFrames(3);
        const Ref<Texture> picture = Capture(name);
        EXPECT_EQ(ColorAt(*picture, UiDriver::PointOn("Launch")), "2A6FD0");
        EXPECT_EQ(ColorAt(*picture, UiDriver::PointOn("Mark")), "FFB030");
        EXPECT_EQ(ColorAt(*picture, UiDriver::PointOn("Radial360", {0.7f, 0.7f})), "FFB030");
        EXPECT_EQ(ColorAt(*picture, UiDriver::PointOn("Radial360", {0.3f, 0.7f})), "141C2E");
        // The first row reaches over the viewport's top edge.
        const Vector2 edge = UiDriver::PointOn("Viewport", {0.8f, 1});
        EXPECT_EQ(ColorAt(*picture, edge - Vector2(0, 2)), "22304A");
        EXPECT_EQ(ColorAt(*picture, edge + Vector2(0, 2)), "000000");
    };
    check("1280x720");
    Screen::SetResolution(2340, 1080);
    check("2340x1080");

    const auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    // The camera is turned so that the canvas must really follow it to give the same picture as
    // before.
    camera->GetTransform()->SetEulerAngles({20, 70, 0});
    const auto canvas = UiDriver::Find<Canvas>("Gallery");
    canvas->SetMode(CanvasMode::Camera);
    canvas->SetWorldCamera(camera);
    check("camera");
    m_ui.Tap("Stance");
    EXPECT_EQ(ColorAt(*Capture("dropdown"), UiDriver::PointOn("Item 1")), "34476B");
    m_ui.Tap("Item 1");
    EXPECT_EQ(UiDriver::Find<Dropdown>("Stance")->GetValue(), 1);
}

TEST_F(GalleryPixelsTest, StandsInTheWorldBesideWorldText) {
    const auto camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->GetSceneObject()->SetTag(Camera::MainTag);
    const auto canvas = UiDriver::Find<Canvas>("Gallery");
    canvas->SetMode(CanvasMode::World);
    canvas->GetTransform()->SetPosition({0, -100, 990});
    canvas->GetTransform()->SetEulerAngles({0, 20, 0});
    // The canvas stands 990 away and is turned, so part of it lies farther off. The far plane is
    // set well behind it.
    camera->FarClipPlane = 2000;
    const auto text = SceneObject::Create("Sector")->AddComponent<RichWorldText>();
    text->GetTransform()->SetPosition({0, 10, 20});
    text->SetAlignment(Alignment::MiddleCenter);
    // Equal words on both sides of the green square put it in the middle of the centred text, so
    // the text's own position projects onto it.
    text->SetText("Outer rim <color=#00ff00>\u25a0</color> Outer rim");

    m_ui.Tap("Shields/Box");
    StepSeconds(0.2);
    const Ref<Texture> picture = Capture("world");
    EXPECT_EQ(ColorAt(*picture, UiDriver::PointOn("Mark")), "FFB030");
    EXPECT_EQ(ColorAt(*picture, WorldToScreenPoint(text->GetTransform()->Position(), camera)), "00FF00");
}

}  // namespace
}  // namespace Brask::Engine
