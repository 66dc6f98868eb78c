#include "canvas_fixture.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/layout_groups.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"

namespace Brask::Engine {
namespace {

class LayoutTest : public CanvasFixture {
protected:
    /// Left, top, width and height inside the parent.
    static Vector4 PlaceOf(const Ref<UIComponent>& element) {
        const Ref<RectTransform> rect = element->GetRectTransform();
        const Vector3 corner = rect->WorldCorners()[1] - rect->ParentRect()->WorldCorners()[1];
        return {corner.x, -corner.y, rect->Size()};
    }
};

TEST_F(LayoutTest, RectFollowsItsAnchorsAlsoWhenInactiveOrCopied) {
    const auto parent = Add<RectTransform>("Parent", {400, 200});
    const auto child = Add<RectTransform>("Child", {}, parent);
    child->Stretch();
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    parent->GetSceneObject()->SetActive(false);
    parent->SetSizeDelta({600, 300});
    const std::array<Vector3, 4> corners{{{350, 230, 0}, {350, 470, 0}, {910, 470, 0}, {910, 230, 0}}};
    EXPECT_EQ(child->WorldCorners(), corners);
    EXPECT_EQ(Instantiate(child, parent->GetSceneObject())->WorldCorners(), corners);

    const Vector2 anchored = child->AnchoredPosition();
    child->SetPosition(child->Position() + Vector3(5, 7, 0));
    EXPECT_EQ(child->AnchoredPosition(), anchored + Vector2(5, 7));
}

TEST_F(LayoutTest, RowHandsOutMinimumThenPreferredThenFlexible) {
    const auto row = Add<HorizontalLayoutGroup>("Row");
    row->SetPadding({.Left = 5, .Right = 5});
    row->SetSpacing(10);
    const auto first = Add<LayoutElement>("First", {}, row);
    Add<LayoutElement>("Ignored", {}, row)->SetIgnoreLayout(true);
    const auto second = Add<LayoutElement>("Second", {}, row);
    first->SetMinWidth(20);
    first->SetPreferredWidth(100);
    first->SetFlexibleWidth(1);
    second->SetMinWidth(60);
    second->SetFlexibleWidth(3);

    for (const auto& [room, firstWidth, secondWidth] :
         {std::array{50.f, 20.f, 60.f}, {140.f, 60.f, 60.f}, {180.f, 100.f, 60.f}, {260.f, 120.f, 120.f}}) {
        row->GetRectTransform()->SetSizeAlong(0, room);
        StepFrames();
        EXPECT_EQ(PlaceOf(first), Vector4(5, 0, firstWidth, 0)) << room;
        EXPECT_EQ(PlaceOf(second), Vector4(15 + firstWidth, 0, secondWidth, 0)) << room;
    }
    first->GetSceneObject()->SetActive(false);
    StepFrames();
    EXPECT_EQ(PlaceOf(second), Vector4(5, 0, 250, 0));
}

TEST_F(LayoutTest, HeightFollowsWrappedTextInOneFrameAndOnlyWhenItChanges) {
    const auto column = Add<VerticalLayoutGroup>("Column", {100, 0});
    Attach<ContentSizeFitter>(column)->SetVerticalFit(FitMode::PreferredSize);
    const auto text = Add<CanvasText>("Text", {}, column);
    text->SetFontSize(20);
    text->SetText("wrapping needs 100 more");
    StepFrames();
    EXPECT_EQ(column->GetRectTransform()->Size().y, 3 * 25);

    const int64_t rebuilds = CanvasStatistics::Instance().LayoutRebuilds;
    text->SetText("wrapping needs 200 more");
    StepFrames();
    EXPECT_EQ(CanvasStatistics::Instance().LayoutRebuilds, rebuilds);
    text->SetText("short");
    StepFrames();
    EXPECT_EQ(CanvasStatistics::Instance().LayoutRebuilds, rebuilds + 1);
    EXPECT_EQ(column->GetRectTransform()->Size().y, 25);

    Attach<LayoutElement>(text)->SetPreferredHeight(10);
    Layout::RebuildNow(m_canvas->GetRectTransform());
    EXPECT_EQ(column->GetRectTransform()->Size().y, 10) << "the higher priority wins, though it is smaller";
}

// A panel that hangs in a room of 200 and holds a list that fits its content: as high as its rows while they fit,
// and no higher than the room once they do not, the rest of them scrolled to.
TEST_F(LayoutTest, AListSizedToItsContentGrowsWithItsRowsUpToTheRoomItsGroupHas) {
    const auto room = Add<VerticalLayoutGroup>("Room", {300, 200});
    room->SetExpandChildWidth(true);
    const auto panel = Add<VerticalLayoutGroup>("Panel", {}, room);
    panel->SetPadding({.Top = 10, .Bottom = 10});
    panel->SetExpandChildWidth(true);
    // Drawn on a picture of its own, whose size must not outweigh the content's.
    const auto list = Attach<ScrollView>(Add<CanvasImage>("List", {}, panel));
    list->SetHorizontal(false);
    list->SetSizeToContent(true);
    Attach<LayoutElement>(list)->SetMinHeight(40);
    const auto content = Add<VerticalLayoutGroup>("Content", {}, list);
    content->GetRectTransform()->SetPivot({0.5f, 1});
    content->SetExpandChildWidth(true);
    Attach<ContentSizeFitter>(content)->SetVerticalFit(FitMode::PreferredSize);
    list->SetContent(content->GetRectTransform());
    const auto addRow = [&] { Add<LayoutElement>("Row", {}, content)->SetMinHeight(40); };

    for (const auto& [rows, panelHeight] : {std::pair{1, 60.f}, {4, 180.f}, {5, 200.f}, {9, 200.f}}) {
        while (content->GetSceneObject()->ChildCount() < rows) addRow();
        StepFrames();
        EXPECT_EQ(panel->GetRectTransform()->Size().y, panelHeight) << rows << " rows";
        EXPECT_EQ(list->GetRectTransform()->Size().y, panelHeight - 20) << rows << " rows";
        EXPECT_EQ(content->GetRectTransform()->Size().y, 40.f * rows) << "the content keeps its height";
        list->VerticalNormalizedPosition();
        EXPECT_EQ(list->IsScrollingNeeded(1), rows > 4) << rows << " rows";
    }
    list->SetSizeToContent(false);
    StepFrames();
    EXPECT_EQ(list->GetRectTransform()->Size().y, 40) << "otherwise only as high as its least";
}

// A card in a room of 200 whose list of facts, sized to its content, gets a scrollbar that takes its room from the
// view once the facts outgrow the card: each fact's right edge then lies inside the view, clear of the bar, however
// many facts came at once and whatever the card showed before.
TEST_F(LayoutTest, AListSizedToItsContentMakesRoomForItsScrollbarAsItsRowsOutgrowTheRoom) {
    const auto room = Add<VerticalLayoutGroup>("Room", {300, 200});
    room->SetExpandChildWidth(true);
    const auto list = Attach<ScrollView>(Add<CanvasImage>("List", {}, room));
    list->SetHorizontal(false);
    list->SetSizeToContent(true);
    const auto view = Add<RectTransform>("Viewport", {}, list);
    view->SetPivot({0, 1});
    Attach<ClipRect>(view);
    const auto content = Add<VerticalLayoutGroup>("Content", {}, view);
    content->GetRectTransform()->SetAnchorMin({0, 1});
    content->GetRectTransform()->SetAnchorMax({1, 1});
    content->GetRectTransform()->SetPivot({0.5f, 1});
    content->GetRectTransform()->SetSizeDelta({0, 0});
    content->SetExpandChildWidth(true);
    Attach<ContentSizeFitter>(content)->SetVerticalFit(FitMode::PreferredSize);
    const auto bar = Attach<Scrollbar>(Add<CanvasImage>("Scrollbar", {6, 0}, list));
    bar->GetRectTransform()->SetAnchorMin({1, 0});
    bar->GetRectTransform()->SetAnchorMax({1, 1});
    bar->GetRectTransform()->SetPivot({1, 1});
    bar->GetRectTransform()->SetSizeDelta({6, 0});
    list->SetViewport(view);
    list->SetContent(content->GetRectTransform());
    list->SetVerticalScrollbar(bar);
    list->SetVerticalScrollbarVisibility(ScrollbarVisibility::AutoHideAndExpandViewport);
    list->SetVerticalScrollbarSpacing(4);
    const auto right = [](const Ref<Component>& part) {
        return part->GetSceneObject()->GetComponent<RectTransform>()->WorldCorners()[2].x;
    };
    for (const int rows : {1, 4, 6, 2, 9}) {
        while (content->GetSceneObject()->ChildCount() < rows) Add<LayoutElement>("Row", {}, content)->SetMinHeight(40);
        while (content->GetSceneObject()->ChildCount() > rows) DestroyNow(content->GetSceneObject()->Children().back());
        // The content lays itself out before the frame is drawn, and the view follows it a frame later.
        StepFrames(2);
        const bool scrolls = rows * 40 > 200;
        EXPECT_EQ(bar->GetSceneObject()->ActiveSelf(), scrolls) << rows << " rows";
        const float viewRight = right(view), barLeft = right(bar) - 6;
        for (const auto& row : content->GetSceneObject()->Children())
            EXPECT_LE(row->GetComponent<RectTransform>()->WorldCorners()[2].x, viewRight) << rows << " rows";
        EXPECT_EQ(viewRight, scrolls ? barLeft - 4 : right(list)) << rows << " rows";
    }
}

TEST_F(LayoutTest, GridFillsFromItsCornerAlongItsAxis) {
    const auto grid = Add<GridLayoutGroup>("Grid", {320, 320});
    grid->SetSpacing({10, 10});
    Ref<LayoutElement> last;
    for (int i = 0; i < 5; ++i) last = Add<LayoutElement>("Cell", {}, grid);
    StepFrames();
    EXPECT_EQ(PlaceOf(last), Vector4(110, 110, 100, 100));
    EXPECT_EQ(grid->PreferredHeight(), 210);

    grid->SetConstraint(GridConstraint::FixedRowCount);
    grid->SetStartAxis(GridAxis::Vertical);
    grid->SetStartCorner(GridCorner::LowerLeft);
    StepFrames();
    EXPECT_EQ(PlaceOf(last), Vector4(220, 110, 100, 100));
}

// A picture's frame at its shape stands whole and centred in its parent, as large as fits, and keeps so as the parent
// takes another shape: bars at the sides of a wide parent, above and below a tall one.
TEST_F(LayoutTest, AnAspectFitterKeepsItsShapeCentredAsTheParentChanges) {
    const auto parent = Add<RectTransform>("Screen", {1680, 720});
    const auto frame = Attach<AspectRatioFitter>(Add<RectTransform>("Frame", {}, parent));
    frame->SetAspectRatio(16.0f / 9);
    for (const auto& [size, place] : {std::pair{Vector2(1680, 720), Vector4(200, 0, 1280, 720)},
                                      {Vector2(1280, 720), Vector4(0, 0, 1280, 720)},
                                      {Vector2(960, 720), Vector4(0, 90, 960, 540)}}) {
        parent->SetSizeDelta(size);
        StepFrames();
        EXPECT_EQ(PlaceOf(frame), place) << size.x << "x" << size.y;
    }
}

}  // namespace
}  // namespace Brask::Engine
