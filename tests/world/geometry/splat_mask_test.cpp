/*
 * Paints splats into a terrain mask and reads the result back through GetValue and the mask
 * texture. The fixture makes one builder of known extent and size; tests fill its channel lists,
 * step frames so that it repaints, and compare pixels. Those pixels come from scaling terrain
 * units to the mask and rounding, so they hold for these sizes alone. The sampling test calls
 * static helpers directly, and the last test looks at preview quads instead of the mask.
 */
#include <gmock/gmock.h>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "world/geometry/splat_mask_builder.h"

namespace Brask {
namespace {

using Engine::Color32;

class SplatMaskTest : public EngineFixture {
protected:
    /// A builder over 300 x 300 terrain units with a mask of 128 x 128 pixels.
    SplatMaskTest() {
        // Set up before it wakes, so that it never makes a mask of the default size.
        const auto terrain = Engine::SceneObject::Create("terrain");
        terrain->SetActive(false);
        m_builder = terrain->AddComponent<SplatMaskBuilder>();
        // Extents reach from the centre to either side, so 300 units share 128 pixels, about 2.34
        // units a pixel.
        m_builder->Extents = {150, 150};
        m_builder->ImageSize = {128, 128};
        terrain->SetActive(true);
    }

    // The image is black but opaque: its alpha is what marks the mask, whichever channel the splat
    // is listed in.
    static Ref<Splat> Stamp(const Vector2& position, const Vector2& scale, float alpha, bool withImage = true) {
        auto splat = Make<Splat>();
        if (withImage) {
            splat->Image = Make<Engine::Texture>(4, 4);
            splat->Image->SetPixels(std::vector<Color32>(16, Color32(0, 0, 0, 255)));
        }
        splat->Position = position;
        splat->Scale = scale;
        splat->Alpha = alpha;
        return splat;
    }

    // Rows follow one another, 128 values each, so this index is wrong once a test changes
    // ImageSize.
    float Red(int x, int y) const { return m_builder->GetValue(SplatMaskChannels::Red, x + 128 * y); }

    Ref<SplatMaskBuilder> m_builder;
};

TEST_F(SplatMaskTest, ASplatCoversTheRoundedPixelBoxOfItsArea) {
    m_builder->RedChannel = {Stamp({0, 0}, {30, 30}, 0.5f)};
    StepFrames();
    EXPECT_EQ(m_builder->SplatMask()->Width(), 128);
    // 30 units are 12.8 pixels, from 57.6 to 70.4 around the centre at 64. Rounded, the box starts
    // at 58 and stops before 70, so 69 is the last pixel painted.
    EXPECT_FLOAT_EQ(Red(58, 58), 0.5f);
    EXPECT_FLOAT_EQ(Red(69, 69), 0.5f);
    EXPECT_EQ(Red(57, 60), 0);
    EXPECT_EQ(Red(70, 60), 0);
    EXPECT_EQ(Red(60, 70), 0);
    // 0.5 * 255 is 127.5, which is rounded up.
    EXPECT_EQ(m_builder->SplatMask()->GetPixel(60, 60).R, 128);

    // Splats add up and saturate.
    m_builder->RedChannel.push_back(Stamp({0, 0}, {30, 30}, 0.5f));
    m_builder->RedChannel.push_back(Stamp({0, 0}, {30, 30}, 0.5f));
    StepFrames();
    EXPECT_FLOAT_EQ(Red(60, 60), 1);
}

TEST_F(SplatMaskTest, SplatsWithoutAnImageOrARowPaintNothing) {
    // A height of 0.5 units is about 0.2 pixels. Both of its edges round to 64, which leaves no
    // row to paint.
    m_builder->RedChannel = {Stamp({0, 0}, {30, 30}, 1, false), Stamp({0, 0}, {30, 0.5f}, 1)};
    StepFrames();
    for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(m_builder->GetValue(SplatMaskChannels::Red, i), 0) << i;
    EXPECT_EQ(m_builder->GetValue(SplatMaskChannels::Red, -1), 0);
    EXPECT_EQ(m_builder->GetValue(static_cast<SplatMaskChannels>(7), 0), 0);
}

TEST_F(SplatMaskTest, ASplatOverTheEdgeIsClippedToTheMask) {
    // Half of it hangs over the left edge: nothing may land on the right end of the rows below.
    m_builder->RedChannel = {Stamp({-150, 0}, {30, 30}, 1)};
    StepFrames();
    // The box runs from -6.4 to 6.4 and rounds to -6 and 6, so 0 to 5 remain. Unclipped, x = -6 in
    // row 64 would be the same index as x = 122 in row 63, which the loop below looks at.
    EXPECT_FLOAT_EQ(Red(0, 64), 1);
    EXPECT_FLOAT_EQ(Red(5, 64), 1);
    EXPECT_EQ(Red(7, 64), 0);
    for (int x = 100; x < 128; ++x) ASSERT_EQ(Red(x, 63), 0) << x;
    EXPECT_EQ(Red(0, 0), 0);
}

TEST_F(SplatMaskTest, OnlyTheCurrentChannelIsRepaintedEachFrame) {
    m_builder->RedChannel = {Stamp({0, 0}, {30, 30}, 1)};
    m_builder->GreenChannel = {Stamp({0, 0}, {30, 30}, 1)};
    StepFrames();
    EXPECT_FLOAT_EQ(Red(60, 60), 1);
    EXPECT_EQ(m_builder->GetValue(SplatMaskChannels::Green, 60 + 128 * 60), 0);

    m_builder->ImageSize = {64, 64};
    // A new image size repaints all channels, so green appears although red is still the current
    // one.
    StepFrames();
    EXPECT_EQ(m_builder->SplatMask()->Width(), 64);
    EXPECT_FLOAT_EQ(m_builder->GetValue(SplatMaskChannels::Green, 30 + 64 * 30), 1);
    EXPECT_EQ(m_builder->SplatMask()->GetPixel(30, 30), Color32(255, 255, 0, 0));

    m_builder->CurrentChannel = static_cast<SplatMaskChannels>(9);
    StepFrames();
    // An unknown channel has no splats and clears nothing: red keeps its earlier paint.
    EXPECT_TRUE(m_builder->GetCurrentSplats().empty());
    EXPECT_FLOAT_EQ(m_builder->GetValue(SplatMaskChannels::Red, 30 + 64 * 30), 1);
}

TEST(SplatSamplingTest, StampsAreReadBilinearlyAndClampedAtTheirEdges) {
    // A 2 x 1 stamp, clear on the left and opaque on the right.
    const std::vector<float> alpha{0, 1};
    EXPECT_FLOAT_EQ(SplatMaskBuilder::SamplePoint(0, 0, 2, 1, alpha), 0);
    // 0.25 of 2 pixels is position 0.5, halfway between 0 and 1. At 0.75 the position is 1.5, and
    // its right neighbour is clamped back to the opaque pixel.
    EXPECT_FLOAT_EQ(SplatMaskBuilder::SamplePoint(0.25f, 0, 2, 1, alpha), 0.5f);
    EXPECT_FLOAT_EQ(SplatMaskBuilder::SamplePoint(0.75f, 0.5f, 2, 1, alpha), 1);
    EXPECT_FLOAT_EQ(SplatMaskBuilder::GetPixel(-3, 9, 2, 1, alpha), 0);
    EXPECT_FLOAT_EQ(SplatMaskBuilder::BlendValues(0.75f, 0.5f), 1);
}

// The preview draws, for this frame, a flat quad of each splat's size with its image, at its place on the terrain.
TEST_F(SplatMaskTest, ThePreviewDrawsEachSplatAsAFlatQuadOfItsImageAtItsPlace) {
    m_builder->GetTransform()->SetPosition({10, 0, 5});
    const auto wide = Stamp({20, -10}, {30, 40}, 1), small = Stamp({0, 0}, {10, 10}, 1);
    auto& drawn = Engine::RenderWorld::Instance().LooseMeshes;
    drawn.clear();
    m_builder->Draw({wide, small});
    ASSERT_EQ(drawn.size(), 2u);
    const auto corner = [](const Engine::RenderWorld::LooseMesh& mesh, int vertex) {
        const Vector4 world = mesh.LocalToWorld * Vector4(mesh.Shape->Vertices().at(vertex), 1);
        return Vector3(world);
    };
    // The wide splat's centre is (20, -10) plus the terrain's (10, 5), or (30, -5). Half its size,
    // 15 by 20, puts opposite corners at (15, -25) and (45, 15).
    const struct {
        Ref<Splat> Splat;
        Vector3 First, Third;
    } cases[] = {{wide, {15, 0, -25}, {45, 0, 15}}, {small, {5, 0, 0}, {15, 0, 10}}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& mesh = drawn[i];
        EXPECT_EQ(corner(mesh, 0), cases[i].First) << i;
        EXPECT_EQ(corner(mesh, 2), cases[i].Third) << i;
        EXPECT_EQ(mesh.Shape->Uvs(), std::vector<Vector2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
        EXPECT_EQ(mesh.Shape->Triangles(), std::vector<uint32_t>({0, 1, 3, 1, 2, 3}));
        EXPECT_EQ(mesh.Surface->GetShader()->Name(), "Unlit/Transparent");
        EXPECT_EQ(mesh.Surface->MainTexture(), cases[i].Splat->Image);
        EXPECT_EQ(mesh.Layer, 0);
    }
    StepFrames();
    EXPECT_TRUE(drawn.empty()) << "for one frame";
}

}  // namespace
}  // namespace Brask
