/*
 * Checks three components behind the sector view: one that lights a planet's material, one that
 * scrolls a backdrop's texture, and one that holds a camera set by content. The first two work on
 * their own copy of a shared material and are tested by stepping frames and reading the values
 * they wrote; the third is loaded from a scene description.
 */
#include "world/fleets/sector_backdrop.h"

#include <gmock/gmock.h>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"
#include "world/fleets/register_types.h"

namespace Brask {
namespace {

class SectorBackdropTest : public EngineFixture {};

TEST_F(SectorBackdropTest, LightningBiasDecidesHowOftenTheChannelsLight) {
    const struct {
        float bias;
        float lit;
    } cases[] = {{0, 0}, {1, 1}};
    // Biases 0 and 1 are the ends at which the outcome is certain, so the average over 20 frames
    // must be exactly 0 or 1.
    for (const auto& c : cases) {
        const auto planet = Engine::SceneObject::Create("Planet");
        const auto shared = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit));
        planet->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(shared);
        const auto lightning = planet->AddComponent<RandomLightningController>();
        lightning->LightningBias = c.bias;
        float sum = 0;
        for (int frame = 0; frame < 20; ++frame) {
            StepFrames();
            sum += lightning->Material()->GetFloat("_VertColorMultG");
        }
        EXPECT_FLOAT_EQ(sum / 20, c.lit) << c.bias;
        EXPECT_NE(lightning->Material(), shared) << "the planet's own copy, not the shared material";
    }
}

TEST_F(SectorBackdropTest, AParallaxLayerScrollsItsOwnMaterialByItsPositionOverItsScaleAndAmount) {
    const auto shared = Make<Engine::Material>(Engine::Shader::Find(Engine::ShaderNames::Lit));
    const auto layer = Engine::SceneObject::Create("Backdrop");
    // The layer stays inactive until its renderer, amount, scale and position are set, so the
    // first stepped frame works with all of them.
    layer->SetActive(false);
    const auto renderer = layer->AddComponent<Engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    const auto parallax = layer->AddComponent<Parallax>();
    parallax->Renderer = renderer;
    parallax->ParallaxAmount = 2;
    layer->GetTransform()->SetLocalScale({4, 5, 1});
    layer->GetTransform()->SetPosition({8, -20, 3});
    layer->SetActive(true);
    StepFrames();
    // Fetched after the frame, since the component has by then put its copy in place of the shared
    // material.
    const auto own = renderer->SharedMaterial();
    ASSERT_NE(own, shared) << "a copy of its own on the renderer";
    EXPECT_EQ(own->GetTextureOffset(Engine::Material::MainTextureName), Vector2(1, -2)) << "(8 / 4 / 2, -20 / 5 / 2)";
    EXPECT_EQ(shared->GetTextureOffset(Engine::Material::MainTextureName), Vector2(0, 0));

    layer->GetTransform()->SetPosition({-4, 10, 0});
    StepFrames();
    // -4 / 4 / 2 = -0.5 and 10 / 5 / 2 = 1, on the same copy as before.
    EXPECT_EQ(own->GetTextureOffset(Engine::Material::MainTextureName), Vector2(-0.5f, 1)) << "every frame";

    Engine::DestroyNow(parallax);
    // The renderer is left with no material; the shared one is not put back.
    EXPECT_FALSE(renderer->SharedMaterial()) << "its copy is taken off the renderer";
}

TEST_F(SectorBackdropTest, TheSectorsVisualsHoldTheCameraThatContentGivesThem) {
    // The types must be registered before the scene is loaded, since the scene names
    // SectorVisualsController as text. "@camera" points to the component whose id is "camera".
    RegisterWorldMapTypes(Engine::ContentTypes());
    LoadScene(R"({"objects": [{"name": "SectorCamera", "components": [{"type": "Camera", "id": "camera"}]},
        {"name": "Visuals", "components": [{"type": "SectorVisualsController", "fields": {"Camera": "@camera"}}]}]})");
    const auto visuals = Engine::SceneObject::Find("Visuals")->GetComponent<SectorVisualsController>();
    ASSERT_TRUE(visuals);
    EXPECT_EQ(visuals->Camera, Engine::SceneObject::Find("SectorCamera")->GetComponent<Engine::Camera>());
}

}  // namespace
}  // namespace Brask
