/*
 * Checks the drawing of canvases from the geometry up. The first tests build fill, patch and
 * clipped meshes directly and compare their area, bounds and texture coordinates with numbers
 * worked out by hand. The fixture tests then change live elements, step a frame, and read the draw
 * calls, the rebuild counters or the graphic hit at a screen point. A frame has to pass between a
 * change and its check, since the counters and hits follow from it.
 */
#include "canvas_fixture.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/image_mesh.h"
#include "engine/render/i_renderer.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {
namespace {

// Half the cross product of a quad's diagonals is its area, also when it is turned or has shrunk
// to a triangle. A square of 8 has the diagonals (8, 8) and (8, -8), so |-64 - 64| / 2 = 64.
// Overlapping quads count twice, which lets the tests notice them.
float AreaOf(const QuadMesh& mesh) {
    float area = 0;
    for (const Quad& quad : mesh.Quads) {
        const Vector2 first = quad[2].Position - quad[0].Position, second = quad[3].Position - quad[1].Position;
        area += std::abs(first.x * second.y - first.y * second.x) / 2;
    }
    return area;
}

TEST(ImageMeshTest, FillsStartAtTheirOrigin) {
    using enum FillMethod;
    // The areas are the filled share of 64, so 0.375 gives 24. Area alone would not show where a
    // fill starts, so the bounds are compared too: a quarter from the right is {6, 0, 2, 8}. Half
    // of a Radial90 is a triangle across the whole rect, hence its full bounds.
    const std::tuple<ImageFill, float, Rect> cases[] = {
        {{Horizontal, 1, true, 0.25f}, 16, {6, 0, 2, 8}}, {{Vertical, 0, true, 0.25f}, 16, {0, 0, 8, 2}},
        {{Radial360, 2, true, 0.25f}, 16, {4, 4, 4, 4}},  {{Radial360, 0, false, 0.375f}, 24, {4, 0, 4, 8}},
        {{Radial180, 0, true, 0.5f}, 32, {0, 0, 4, 8}},   {{Radial90, 2, true, 0.5f}, 32, {0, 0, 8, 8}}};
    for (const auto& [fill, area, bounds] : cases) {
        SCOPED_TRACE(EnumName(fill.Method));
        QuadMesh mesh;
        AddFill(mesh, {0, 0, 8, 8}, {0, 0, 1, 1}, Color::White, fill);
        EXPECT_NEAR(AreaOf(mesh), area, 0.01f);
        EXPECT_EQ(PixelRect::Round(BoundsOf(mesh.Quads)), PixelRect::Round(bounds));
    }
}

TEST(ImageMeshTest, PatchesKeepTheirBordersAndCoverTheRect) {
    const SpriteShape sprite{{30, 30}, {10, 10}, {10, 10}};
    auto mesh = [&](const Vector2& size, bool fillCenter, bool tile) {
        QuadMesh made;
        AddPatches(made, {0, 0, size.x, size.y}, sprite, Color::White, fillCenter, tile);
        return made;
    };
    EXPECT_EQ(AreaOf(mesh({100, 50}, false, false)), 100 * 50 - 80 * 30);
    EXPECT_EQ(AreaOf(mesh({10, 50}, true, false)), 10 * 50) << "borders shrink to fit";
    // Between borders of 10, a width of 45 leaves 25, which takes tiles of 10, 10 and 5. With both
    // borders that makes 5 columns, and a height of 30 makes 3 rows.
    EXPECT_EQ(mesh({45, 30}, true, true).Quads.size(), 5u * 3);
    EXPECT_EQ(AreaOf(mesh({45, 30}, true, true)), 45 * 30);
    // An enormous rect must not ask for a quad per tile, so the number of tiles has a ceiling.
    EXPECT_LT(mesh({3e38f, 3e38f}, true, true).Quads.size(), 11000u);
}

TEST(QuadMeshTest, ClippingCutsATurnedQuadAndItsTexture) {
    const Quad diamond{{{{-2, 0}, {0, 0}, {}}, {{0, 2}, {0, 1}, {}}, {{2, 0}, {1, 1}, {}}, {{0, -2}, {1, 0}, {}}}};
    QuadMesh mesh;
    mesh.AddClipped(diamond, {-1.5f, -1.5f, 3, 3});
    // The diamond covers 8, and the clip cuts off four tips, each 1 wide and 0.5 high, so 0.25
    // apiece.
    EXPECT_FLOAT_EQ(AreaOf(mesh), 8 - 4 * 0.25f);
    for (const Quad& quad : mesh.Quads) {
        // The diamond's u runs evenly as (x - y + 2) / 4, for example 0 at (-2, 0) and 1 at (2,
        // 0). Corners made by the cut must lie on the same slope, or the texture would be bent.
        for (const QuadVertex& corner : quad)
            EXPECT_NEAR(corner.Uv.x, (corner.Position.x - corner.Position.y + 2) / 4, 1e-5f);
    }
}

class DrawingTest : public CanvasFixture {
protected:
    // Steps a frame first, so that the count belongs to the changes just made.
    int DrawCalls() {
        StepFrames();
        return GetRuntime().Renderer().Statistics().DrawCalls;
    }
};

TEST_F(DrawingTest, OneChangedLabelCostsOneMeshAndAllShareABatch) {
    std::vector<Ref<CanvasText>> labels;
    for (int i = 0; i < 50; ++i) {
        labels.push_back(Add<CanvasText>("Label", {100, 20}, Add<Graphic>("Plate")));
        labels.back()->SetText("99");
    }
    EXPECT_EQ(DrawCalls(), 1);

    // A copy of the counters, to which the expected costs are added. Label 7 needs a new mesh,
    // label 8 only moves, and label 9 is given the text it already has, which must cost nothing.
    CanvasStatistics expected = CanvasStatistics::Instance();
    labels[7]->SetText("100");
    labels[8]->GetRectTransform()->SetAnchoredPosition({5, 5});
    labels[9]->SetText("99");
    StepFrames();
    expected.MeshRebuilds += 1;
    expected.Placements += 2;
    EXPECT_EQ(CanvasStatistics::Instance(), expected);

    const int triangles = GetRuntime().Renderer().Statistics().Triangles;
    labels[7]->SetText("1,000,000");
    StepFrames();
    EXPECT_GT(GetRuntime().Renderer().Statistics().Triangles, triangles) << "it outgrew its slot";
}

TEST_F(DrawingTest, HiddenThingsAreNotDrawnAndComeBack) {
    const auto group = Add<CanvasGroup>("Group");
    const auto inner = Add<Canvas>("Inner", Vector2(100), group);
    const auto plate = Add<Graphic>("Plate", Vector2(100), inner);
    // The inner canvas is tried both sorted with its parent and sorted on its own, as hiding the
    // group or the outer canvas has to reach it either way.
    for (const bool overrides : {false, true}) {
        inner->SetOverridesSorting(overrides);
        EXPECT_EQ(DrawCalls(), 1);
        group->SetAlpha(0);
        EXPECT_EQ(DrawCalls(), 0);
        group->SetAlpha(1);
        for (const Ref<Component>& part : std::vector<Ref<Component>>{inner, plate, m_canvas}) {
            part->SetEnabled(false);
            EXPECT_EQ(DrawCalls(), 0);
            part->SetEnabled(true);
            EXPECT_EQ(DrawCalls(), 1);
        }
    }
    // A size that is not a number must draw nothing. This comes last because the plate is not
    // given a usable size again.
    plate->GetRectTransform()->SetSizeDelta(Vector2(std::nanf("")));
    EXPECT_EQ(DrawCalls(), 0);
}

TEST_F(DrawingTest, TheTopmostGraphicIsHitAsOrderAndParentsChange) {
    const auto first = Add<Graphic>("First");
    const auto second = Add<Graphic>("Second");
    auto hit = [&] {
        StepFrames();
        return EventSystem::Raycast({640, 360});
    };
    EXPECT_EQ(hit(), second);
    // Later siblings lie on top, so as the first sibling it falls behind the other.
    second->GetSceneObject()->SetAsFirstSibling();
    EXPECT_EQ(hit(), first);

    const auto above = SceneObject::Create("Above")->AddComponent<Canvas>();
    // The higher order puts this canvas over the fixture's, whatever the order among siblings.
    above->SetSortingOrder(1);
    second->GetSceneObject()->SetParent(above->GetSceneObject());
    EXPECT_EQ(hit(), second);
    second->GetRectTransform()->SetAnchoredPosition({300, 0});
    EXPECT_EQ(hit(), first);
}

// A clip inside another shows only where both let it, and a graphic is hit only there.
TEST_F(DrawingTest, AClipInsideAClipLetsThroughOnlyWhereBothDo) {
    const auto outer = Add<RectTransform>("Outer", Vector2(200));
    Attach<ClipRect>(outer);
    const auto inner = Add<RectTransform>("Inner", Vector2(200), outer);
    inner->SetAnchoredPosition({150, 0});
    Attach<ClipRect>(inner);
    const auto plate = Add<Graphic>("Plate", Vector2(400), inner);
    // Across the screen the outer clip spans 540 to 740, the inner 690 to 890 and the plate 590 to
    // 990. The three points all lie on the plate, but only 715 is within both clips.
    StepFrames();
    EXPECT_EQ(EventSystem::Raycast({715, 360}), plate);
    EXPECT_FALSE(EventSystem::Raycast({800, 360})) << "inside the inner clip only";
    EXPECT_FALSE(EventSystem::Raycast({600, 360})) << "inside the outer clip only";
}

// A canvas moved under another is drawn with it, in its batch, and on its own again once moved out.
TEST_F(DrawingTest, ACanvasMovedUnderAnotherIsDrawnWithItAndOnItsOwnOnceMovedOut) {
    Add<Graphic>("Plate");
    const auto other = SceneObject::Create("Other")->AddComponent<Canvas>();
    const auto moved = SceneObject::Create("Moved", other->GetSceneObject())->AddComponent<Canvas>();
    RectTransform::Create("Plate", moved->GetSceneObject())->GetSceneObject()->AddComponent<Graphic>();
    // The canvas "Other" has no graphic of its own, so the two calls come from the two plates.
    EXPECT_EQ(DrawCalls(), 2);
    moved->GetSceneObject()->SetParent(m_canvas->GetSceneObject());
    EXPECT_EQ(DrawCalls(), 1);
    moved->GetSceneObject()->SetParent(nullptr);
    EXPECT_EQ(DrawCalls(), 2);
}

TEST_F(DrawingTest, TextsAreMeshedAgainWhenTheAtlasStartsAfresh) {
    const auto small = Add<CanvasText>("Small");
    small->SetText("A");
    StepFrames();
    const int generation = GlyphAtlas::Instance().Generation();
    const auto large = Add<CanvasText>("Large");
    large->SetFontSize(250);
    // So many letters at this size overfill the atlas, which then starts a new generation and
    // leaves the small text's coordinates out of date.
    large->SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    StepFrames();
    ASSERT_GT(GlyphAtlas::Instance().Generation(), generation);

    // Texture coordinates times the atlas size give texels. They match the quad's size in pixels
    // only if the small text was meshed again for the new atlas.
    const Quad quad = small->BuiltMesh().Quads.at(0);
    const Vector2 texels = (quad[2].Uv - quad[0].Uv) * GlyphAtlas::Instance().GetTexture()->Size();
    EXPECT_EQ(texels, quad[2].Position - quad[0].Position) << "one texel for each pixel";
}

}  // namespace
}  // namespace Brask::Engine
