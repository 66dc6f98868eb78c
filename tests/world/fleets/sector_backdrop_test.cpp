#include "world/fleets/sector_backdrop.h"

#include <gmock/gmock.h>

#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

class SectorBackdropTest : public EngineFixture {};

TEST_F(SectorBackdropTest, LightningBiasDecidesHowOftenTheChannelsLight) {
    const struct {
        float bias;
        float lit;
    } cases[] = {{0, 0}, {1, 1}};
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

}  // namespace
}  // namespace Brask
