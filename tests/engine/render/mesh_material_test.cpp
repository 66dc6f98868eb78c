/*
 * Checks the data side of rendering: meshes, materials and their shader properties, layer masks,
 * the choice of the sun, and lines turned into triangles. Apart from the line test, the tests read
 * results straight back from the objects they set up, without stepping a frame. The line test
 * steps frames first, because its triangle counts come from the renderer's statistics. Several
 * tests build on state set a few lines earlier, so the order of their statements matters.
 */
#include <gmock/gmock.h>

#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_layers.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

class MeshMaterialTest : public EngineFixture {};

TEST_F(MeshMaterialTest, MeshesKeepFourUvSetsByteColoursAndWholeTriangles) {
    auto mesh = Make<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    for (int channel = 0; channel < Mesh::UvChannelCount; ++channel) {
        mesh->SetUvs(channel, std::vector<Vector2>(4, Vector2(static_cast<float>(channel))));
    }
    // Channel c was filled with (c, c), so channel 3 reads (3, 3) and the second set, channel 1,
    // reads (1, 1). Channels run from 0 to 3, and 4 is refused.
    EXPECT_EQ(mesh->Uvs(3)[0], Vector2(3));
    EXPECT_EQ(mesh->SecondUvs()[0], Vector2(1));
    EXPECT_THROW(mesh->Uvs(4), OutOfRangeError);
    const Color32 colors[] = {{255, 0, 0, 255}, {0, 255, 0, 128}};
    mesh->SetColors32(colors);
    EXPECT_EQ(mesh->Colors32()[1], Color32(0, 255, 0, 128));
    // The second triangle names a vertex that is not there, and the last is not whole.
    mesh->SetTriangles({0, 1, 2, 0, 2, 7, 0, 2});
    // A bad index takes its whole triangle with it: were only the 7 dropped, the leftover 0 and 2
    // would join the indices after them into a false triangle.
    EXPECT_THAT(mesh->ValidIndices(), testing::ElementsAre(0u, 1u, 2u));
    mesh->RecalculateNormals();
    EXPECT_THAT(mesh->Normals()[1], IsAt(0, 0, -1)) << "a clockwise face points at the viewer";
    EXPECT_THAT(mesh->Normals()[3], IsAt(0, 0, -1)) << "a vertex of no triangle faces back";

    // Clearing empties the data but must not restart the version, or whoever remembers the old
    // number could miss the change. The dynamic mark outlives it too.
    const uint32_t version = mesh->Version();
    mesh->MarkDynamic();
    mesh->Clear();
    EXPECT_GT(mesh->Version(), version);
    EXPECT_TRUE(mesh->IsDynamic());
    EXPECT_TRUE(mesh->Uvs(2).empty());
    EXPECT_EQ(mesh->GetBounds().Size(), Vector3(0));
}

TEST_F(MeshMaterialTest, PropertiesGoByNameOrIdAndPrivateCopiesAreMadeOnWrite) {
    const int wipe = Shader::PropertyToId("_WipeValue");
    EXPECT_EQ(Shader::PropertyToId("_WipeValue"), wipe);
    EXPECT_NE(Shader::PropertyToId("_PowerOn"), wipe);
    EXPECT_EQ(ShaderPropertyId(wipe).Name(), "_WipeValue");
    // An id is good only once a name has been given it; this one is far above those handed out.
    EXPECT_THROW(ShaderPropertyId(1 << 20), ArgumentError);

    const auto shared = Make<Material>(Shader::Find(ShaderNames::Lit));
    shared->SetFloat(wipe, 0.25f);
    shared->SetInt("_Faction", 3);
    EXPECT_EQ(shared->GetFloat("_WipeValue"), 0.25f);
    EXPECT_EQ(shared->GetInt("_Faction"), 3);
    EXPECT_EQ(shared->GetFloat("_PowerOn"), 1) << "the shader's default";
    shared->SetFloat("_PowerOn", 0);
    // Zero is a value like another and hides the default; only clearing the property lets the
    // shader's 1 through again.
    shared->ClearProperty("_PowerOn");
    EXPECT_EQ(shared->GetFloat("_PowerOn"), 1);
    shared->SetTextureScale(Material::MainTextureName, {2, 3});
    shared->SetTextureOffset(Material::MainTextureName, {0.5f, 0});
    // Scale and offset share one vector, scale in x and y, offset in z and w. A texture with
    // nothing set has scale 1.
    EXPECT_EQ(shared->GetVector(Material::TilingName), Vector4(2, 3, 0.5f, 0));
    EXPECT_EQ(shared->GetTextureScale("_Other"), Vector2(1));

    const auto first = SceneObject::Create("first")->AddComponent<MeshRenderer>();
    const auto second = SceneObject::Create("second")->AddComponent<MeshRenderer>();
    first->SetSharedMaterial(shared);
    second->SetSharedMaterial(shared);
    shared->SetMainColor(Color::Red);
    EXPECT_EQ(second->SharedMaterial()->MainColor(), Color::Red) << "a shared write reaches every user";
    // The copy takes over the values set so far, hence the 0.25 below, and from then on writes to
    // it no longer reach the shared material.
    const Ref<Material> own = first->OwnMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(first->OwnMaterial(), own) << "copied once";
    own->SetMainColor(Color::Blue);
    EXPECT_EQ(shared->MainColor(), Color::Red);
    EXPECT_EQ(own->GetFloat("_WipeValue"), 0.25f);
}

TEST_F(MeshMaterialTest, LayersHaveNamesAndMasks) {
    EXPECT_EQ(RenderLayers::NameToLayer("GalaxyMap"), RenderLayers::GalaxyMap);
    EXPECT_EQ(RenderLayers::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(RenderLayers::NameToLayer(""), -1);
    // An unknown name adds no bit; its -1 must not be used as a shift.
    EXPECT_EQ(RenderLayers::GetMask({"Terrain", "BuildingSlots", "Nowhere"}), (1 << 18) | (1 << 15));
    RenderLayers::SetName(12, "Hologram");
    EXPECT_EQ(RenderLayers::LayerToName(12), "Hologram");
    // Reading a name out of range gives an empty one, while setting one throws: layers are 0 to
    // 31, one for each bit of the mask.
    EXPECT_EQ(RenderLayers::LayerToName(40), "");
    EXPECT_THROW(RenderLayers::SetName(32, "Beyond"), OutOfRangeError);
    EXPECT_TRUE(RenderLayers::Contains(RenderLayers::Everything, 31));
    EXPECT_FALSE(RenderLayers::Contains(RenderLayers::DefaultRaycastMask, RenderLayers::IgnoreRaycast));
}

TEST_F(MeshMaterialTest, TheBrightestLightIsTheSun) {
    RenderSettings::Active().SunColor = Color::Red;
    // With no light in the scene, the colour from the settings stands.
    EXPECT_EQ(RenderSettings::Effective().SunColor, Color::Red);
    const auto dim = SceneObject::Create("dim")->AddComponent<Light>();
    dim->Intensity = 0.5f;
    const auto bright = SceneObject::Create("bright")->AddComponent<Light>();
    bright->Intensity = 2;
    bright->GetTransform()->SetEulerAngles({90, 0, 0});
    EXPECT_EQ(Light::Sun(), bright);
    // White times an intensity of 2, not clamped to 1. The pitch of 90 degrees turns the forward
    // axis from +z to straight down.
    EXPECT_EQ(RenderSettings::Effective().SunColor, Color(2, 2, 2));
    EXPECT_THAT(RenderSettings::Effective().SunDirection, IsAt(0, -1, 0));
    bright->SetEnabled(false);
    EXPECT_EQ(Light::Sun(), dim);
}

TEST_F(MeshMaterialTest, LinesAreBandsOfTwoTrianglesASegment) {
    SceneObject::Create("camera")->AddComponent<Camera>();
    const auto line = SceneObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}});
    line->StartWidth = line->EndWidth = 0.2f;
    // Half the width, 0.1, is added on every axis, depth included: 5 becomes 4.9.
    EXPECT_THAT(line->WorldBounds().Min(), IsAt(-0.1f, -0.1f, 4.9f));
    StepFrames();
    // Three points make two segments, so four triangles; the loop's closing segment makes it six.
    EXPECT_EQ(GetRuntime().Renderer().Statistics().Triangles, 4);
    line->Loop = true;
    StepFrames();
    EXPECT_EQ(GetRuntime().Renderer().Statistics().Triangles, 6);
    EXPECT_THROW(line->SetPosition(3, {}), OutOfRangeError);
    // A single point has no segment to draw, even with the loop still on.
    line->SetPositionCount(1);
    StepFrames();
    EXPECT_EQ(GetRuntime().Renderer().Statistics().Triangles, 0);
}

}  // namespace
}  // namespace Brask::Engine
