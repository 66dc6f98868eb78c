/*
 * Drives one particle system through emitting, simulating, playing and drawing, and compares
 * counts and positions with values worked out by hand. The fixture stops and clears the system and
 * sets its rate to zero, so a test sees only the particles it asks for. Simulate moves the system
 * alone, while StepSeconds and StepFrames run the whole engine, which is what playing and drawing
 * need.
 */
#include "engine/render/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/i_renderer.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

class ParticleSystemTest : public EngineFixture {
protected:
    ParticleSystemTest() {
        const auto object = SceneObject::Create("effect");
        object->GetTransform()->SetPosition({0, 0, 10});
        m_system = object->AddComponent<ParticleSystem>();
        m_system->Stop(true, true);
        m_system->EmissionRate = 0;
        m_system->Shape = EmitterShape::Point;
        SceneObject::Create("camera")->AddComponent<Camera>();
    }

    Ref<ParticleSystem> m_system;
};

TEST_F(ParticleSystemTest, EmitsWithinItsLimitAndParticlesDieWhenTheirTimeIsUp) {
    m_system->MaxParticles = 5;
    // With the lower and upper limits equal, the lifetime is no longer random, and the first three
    // particles all die at 1 second.
    m_system->StartLifetime = m_system->StartLifetimeMax = 1;
    m_system->Emit(3);
    m_system->Emit({.Position = Vector3(1, 2, 3),
                    .Velocity = Vector3(0, 0, 4),
                    .Lifetime = 3,
                    .Tint = Color32(9, 8, 7, 6),
                    .Size = 0.5f},
                   4);
    // Three particles are alive when four more are asked for, so only two fit under the limit of
    // 5.
    ASSERT_EQ(m_system->ParticleCount(), 5);
    const Particle last = m_system->Particles().back();
    EXPECT_THAT(last.Position, IsAt(1, 2, 3));
    EXPECT_EQ(last.Tint, Color32(9, 8, 7, 6));
    EXPECT_THAT(m_system->Particles().front().Position, IsAt(0, 0, 10)) << "emitted where the object is";

    m_system->Simulate(1.5f);
    // After 1.5 seconds the three short-lived ones are gone. The other two moved from z = 3 by 4 *
    // 1.5 to 9 and have 3 - 1.5 seconds left.
    ASSERT_EQ(m_system->ParticleCount(), 2);
    EXPECT_THAT(m_system->Particles()[0].Position, IsAt(1, 2, 9));
    EXPECT_NEAR(m_system->Particles()[0].RemainingLifetime, 1.5f, 1e-5f);

    std::vector<Particle> copy(1);
    // Two particles are alive, but the vector has room for one, and the result is the number
    // copied.
    EXPECT_EQ(m_system->GetParticles(copy), 1);
    copy[0].Velocity = Vector3(0);
    copy.push_back(copy[0]);
    copy.back().RemainingLifetime = 0;
    m_system->SetParticles(copy);
    EXPECT_EQ(m_system->ParticleCount(), 1) << "a spent particle is dropped";
    m_system->Simulate(1);
    EXPECT_THAT(m_system->Particles()[0].Position, IsAt(1, 2, 9));
}

TEST_F(ParticleSystemTest, PlaysRunsWithRateAndBurstsAndStopsEmitting) {
    m_system->Duration = 2;
    m_system->Loop = false;
    m_system->EmissionRate = 10;
    m_system->StartLifetime = m_system->StartLifetimeMax = 10;
    m_system->Bursts = {{.Time = 0.5f, .Count = 7}};
    EXPECT_FALSE(m_system->IsEmitting());
    m_system->Play();
    StepSeconds(1);
    EXPECT_TRUE(m_system->IsEmitting());
    // One second at 10 a second and the burst of 7 make 17. The margin of 1 allows for how frames
    // divide the time.
    EXPECT_NEAR(m_system->ParticleCount(), 17, 1);
    StepSeconds(2);
    EXPECT_FALSE(m_system->IsEmitting()) << "the run is over";
    EXPECT_TRUE(m_system->IsAlive());
    // The run ends at 2 seconds: 20 from the rate and 7 from the burst. Lifetimes of 10 seconds
    // outlast the whole test, so no particle dies and the counts only add up.
    EXPECT_NEAR(m_system->ParticleCount(), 27, 1);

    m_system->Loop = true;
    m_system->Stop();
    m_system->Play();
    StepSeconds(2.6);
    // In 2.6 seconds the burst falls at 0.5 and again at 2.5, and the rate gives about 26, of
    // which 25 are required.
    EXPECT_GE(m_system->ParticleCount(), 27 + 2 * 7 + 25) << "bursts again in the second run";
    m_system->Stop();
    const int kept = m_system->ParticleCount();
    StepSeconds(0.5);
    EXPECT_EQ(m_system->ParticleCount(), kept) << "stopping keeps the live ones";
    m_system->Stop(true, true);
    EXPECT_FALSE(m_system->IsAlive());
}

TEST_F(ParticleSystemTest, FallsUnderGravityAndDrawsTwoTrianglesEach) {
    m_system->GravityModifier = 1;
    m_system->Emit({.Velocity = Vector3(0)}, 3);
    m_system->Simulate(0.5f);
    // Half a second at 9.81 gives 4.905 downwards.
    EXPECT_NEAR(m_system->Particles()[0].Velocity.y, -4.905f, 1e-4f);
    StepFrames();
    // Three particles of two triangles each. Nothing else in the scene draws, so the renderer's
    // total is theirs.
    EXPECT_EQ(GetRuntime().Renderer().Statistics().Triangles, 6);
    EXPECT_TRUE(m_system->IsVisible());
}

}  // namespace
}  // namespace Brask::Engine
