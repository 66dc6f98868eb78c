/*
 * Runs a particle effect on the CPU. Each frame, OnFrame calls Simulate, which ages and moves the
 * live particles, drops the dead ones and then, while the system plays, emits what the rate and
 * the bursts have come to. New particles are made by NewParticle and let in by Add, which holds
 * the limit on their number. Draw turns the live ones into quads facing the camera, and
 * WorldBounds gives the box round them. Positions are kept in the simulation's space, so both of
 * these go through SimulationToWorld.
 */
#include "engine/render/particle_system.h"

#include "core/fields.h"
#include "core/global.h"
#include "engine/math/rotation.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/shown_changes.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {
namespace {

constexpr float Gravity = 9.81f;

const Ref<Material>& ParticleMaterial() {
    struct Shared {
        Ref<Material> Surface = Make<Material>(Shader::Find(ShaderNames::Particle));
    };
    return Global<Shared>::Get().Surface;
}

}  // namespace

void ParticleSystem::Burst::Describe(Fields<Burst>& fields) {
    fields.Add("Time", &Burst::Time).Add("Count", &Burst::Count);
}

void ParticleSystem::Describe(Fields<ParticleSystem>& fields) {
    fields.Base<Drawable>()
        .Add("Duration", &ParticleSystem::Duration)
        .Add("Loop", &ParticleSystem::Loop)
        .Add("PlayOnAwake", &ParticleSystem::PlayOnAwake)
        .Add("MaxParticles", &ParticleSystem::MaxParticles)
        .Add("EmissionRate", &ParticleSystem::EmissionRate)
        .Add("Bursts", &ParticleSystem::Bursts)
        .Add("Shape", &ParticleSystem::Shape)
        .Add("ShapeRadius", &ParticleSystem::ShapeRadius)
        .Add("ConeAngle", &ParticleSystem::ConeAngle)
        .Add("StartLifetime", &ParticleSystem::StartLifetime)
        .Add("StartLifetimeMax", &ParticleSystem::StartLifetimeMax)
        .Add("StartSpeed", &ParticleSystem::StartSpeed)
        .Add("StartSpeedMax", &ParticleSystem::StartSpeedMax)
        .Add("StartSize", &ParticleSystem::StartSize)
        .Add("StartSizeMax", &ParticleSystem::StartSizeMax)
        .Add("StartColor", &ParticleSystem::StartColor)
        .Add("StartColorMax", &ParticleSystem::StartColorMax)
        .Add("EndColor", &ParticleSystem::EndColor)
        .Add("EndSizeScale", &ParticleSystem::EndSizeScale)
        .Add("GravityModifier", &ParticleSystem::GravityModifier)
        .Add("Drag", &ParticleSystem::Drag)
        .Add("SimulateInLocalSpace", &ParticleSystem::SimulateInLocalSpace)
        .Add("UseUnscaledTime", &ParticleSystem::UseUnscaledTime);
}

template <class Action>
void ParticleSystem::ForEach(bool withChildren, Action action) {
    if (!withChildren) return action(*this);
    for (const auto& system : GetComponentsInChildren<ParticleSystem>(Include::Inactive)) action(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) {
        // Only a stopped system is wound back; one that is playing keeps its time, its emission
        // debt and its place in the bursts.
        if (system.m_state == State::Stopped) {
            system.m_time = 0;
            system.m_emissionDebt = 0;
            system.m_nextBurst = 0;
        }
        system.m_state = State::Playing;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, [clear](ParticleSystem& system) {
        system.m_state = State::Stopped;
        // Without this the live particles carry on, since Simulate moves them whatever the state.
        if (clear) system.m_particles.clear();
    });
    ShownChanges::Mark();
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) { system.m_particles.clear(); });
    ShownChanges::Mark();
}

bool ParticleSystem::IsEmitting() const {
    // The state stays Playing after a run that does not loop is over, so the time has to be asked
    // too.
    return m_state == State::Playing && (Loop || m_time < Duration);
}

Matrix4 ParticleSystem::SimulationToWorld() const {
    // Outside local space the positions are in the world already, hence the identity.
    return SimulateInLocalSpace ? GetTransform()->LocalToWorld() : Matrix4(1);
}

Particle ParticleSystem::NewParticle() {
    std::uniform_real_distribution<float> unit(0, 1);
    const auto between = [&](float a, float b) { return a + (b - a) * unit(m_random); };
    const auto inBall = [&] {
        Vector3 point;
        // Points are picked in a cube and thrown away until one falls inside the ball, which
        // spreads them evenly through it. The ball fills about 52% of the cube, so this takes
        // about two tries on average.
        do point = Vector3(between(-1, 1), between(-1, 1), between(-1, 1));
        while (glm::dot(point, point) > 1);
        return point;
    };

    // Point and Box leave the direction as it is here; Sphere and Cone set their own.
    Vector3 position(0), direction = Axis::Forward;
    switch (Shape) {
        case EmitterShape::Point: break;
        case EmitterShape::Sphere:
            position = inBall() * ShapeRadius;
            // A position at the very centre, or a radius of 0, has no direction to normalize and
            // would give NaN.
            direction = glm::dot(position, position) > 1e-12f ? glm::normalize(position) : Axis::Up;
            break;
        case EmitterShape::Cone: {
            const float angle = between(0, 360) * DegreesToRadians;
            // The square root spreads the points evenly over the disc: the inner half of the
            // radius holds a quarter of the area, and a random 0.25 gives a spread of 0.5. Without
            // it they would crowd round the middle.
            const float spread = std::sqrt(unit(m_random));
            const Vector2 onBase = Vector2(std::cos(angle), std::sin(angle)) * spread;
            position = Vector3(onBase * ShapeRadius, 0);
            // The direction leans outwards with the distance from the axis: at 45 degrees the
            // slope is 1, so a particle at the rim leaves at 45 degrees and one halfway out at
            // about 27. The clamp keeps the tangent finite, as it has no bound towards 90.
            const float slope = std::tan(Clamp(ConeAngle, 0.0f, 89.0f) * DegreesToRadians);
            direction = glm::normalize(Vector3(onBase * slope, 1));
            break;
        }
        case EmitterShape::Box: position = Vector3(between(-1, 1), between(-1, 1), between(-1, 1)) * ShapeRadius; break;
    }

    // Emitted in the object's space, then kept where the simulation runs.
    const Matrix4 objectToSimulation =
        SimulateInLocalSpace
            ? Matrix4(1)
            : Matrix4(ComposeMatrix(GetTransform()->Position(), GetTransform()->Rotation(), Vector3(1)));
    Particle particle;
    // In world space the matrix carries a scale of 1, so the object's scale changes neither the
    // emitter's size nor the speed.
    particle.Position = MultiplyPoint(objectToSimulation, position);
    particle.Velocity = MultiplyVector(objectToSimulation, direction) * between(StartSpeed, StartSpeedMax);
    // At least a millisecond, because Add turns away a particle with no lifetime left.
    particle.StartLifetime = particle.RemainingLifetime = std::max(between(StartLifetime, StartLifetimeMax), 1e-3f);
    particle.Size = between(StartSize, StartSizeMax);
    particle.Tint = Lerp(StartColor, StartColorMax, unit(m_random));
    particle.Rotation = between(0, 360);
    return particle;
}

void ParticleSystem::Add(const Particle& particle) {
    // Each way in ends here, so the limit and the check for dead particles hold for Emit and
    // SetParticles alike.
    if (CountOf(m_particles) < MaxParticles && particle.RemainingLifetime > 0) m_particles.push_back(particle);
}

void ParticleSystem::Emit(int count) {
    // The limit is tested here as well, so that a huge count ends once the system is full instead
    // of making particles that Add would drop.
    for (int i = 0; i < count && CountOf(m_particles) < MaxParticles; ++i) Add(NewParticle());
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count && CountOf(m_particles) < MaxParticles; ++i) {
        Particle particle = NewParticle();
        // An override replaces the finished value, so position and velocity are taken in the
        // simulation's space and are not turned by the object.
        if (params.Position) particle.Position = *params.Position;
        if (params.Velocity) particle.Velocity = *params.Velocity;
        // Both are set, so that the age starts at 0 in Draw. The millisecond minimum does not
        // apply here: a lifetime of 0 makes Add drop the particle.
        if (params.Lifetime) particle.StartLifetime = particle.RemainingLifetime = *params.Lifetime;
        if (params.Tint) particle.Tint = *params.Tint;
        if (params.Size) particle.Size = *params.Size;
        Add(particle);
    }
}

int ParticleSystem::GetParticles(std::span<Particle> into) const {
    const size_t count = std::min(into.size(), m_particles.size());
    std::copy_n(m_particles.begin(), count, into.begin());
    return static_cast<int>(count);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
    m_particles.clear();
    for (const Particle& particle : particles) Add(particle);
    ShownChanges::Mark();
}

// Live particles are moved before new ones are emitted, so a new particle is first drawn where it
// started.
void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0 || !std::isfinite(seconds)) return;
    const Vector3 gravity = Axis::Down * (Gravity * GravityModifier);
    // Floored at 0, so that a long step stops a particle rather than turning it back: a Drag of 2
    // over 0.25 s keeps half the speed, while 5 over 0.5 s would give -1.5.
    const float keep = std::max(0.0f, 1 - Drag * seconds);
    for (Particle& particle : m_particles) {
        particle.RemainingLifetime -= seconds;
        particle.Velocity = (particle.Velocity + gravity * seconds) * keep;
        particle.Position += particle.Velocity * seconds;
    }
    std::erase_if(m_particles, [](const Particle& particle) { return particle.RemainingLifetime <= 0; });

    if (m_state != State::Playing) return;
    const float before = m_time;
    m_time += seconds;
    if (!Loop && before >= Duration) return;
    // Only the part of the step within the run emits. With a Duration of 5, a step of 0.2 s from
    // 4.9 counts 0.1 s when not looping, and all 0.2 s when looping, as the next run takes up the
    // rest.
    m_emissionDebt += EmissionRate * std::min(seconds, std::max(Duration - before, 0.0f) + (Loop ? seconds : 0));
    // No more than fit, however high a rate the content gives.
    if (!(m_emissionDebt < static_cast<float>(MaxParticles)))
        m_emissionDebt = std::max(static_cast<float>(MaxParticles), 0.0f);
    const int due = static_cast<int>(m_emissionDebt);
    // The fraction waits for later steps: at 10 a second and 60 frames a second each frame adds
    // about 0.17, which makes a particle about every sixth frame. Dropping it would emit nothing
    // at all.
    m_emissionDebt -= static_cast<float>(due);
    Emit(due);
    // Bursts are taken in list order and the loop stops at the first that is not due, so they need
    // to be sorted by time. This runs before the time wraps, so that bursts near the end of a run
    // still fire.
    while (m_nextBurst < CountOf(Bursts) && Bursts[static_cast<size_t>(m_nextBurst)].Time <= m_time) {
        Emit(Bursts[static_cast<size_t>(m_nextBurst++)].Count);
    }
    if (Loop && Duration > 0 && m_time >= Duration) {
        // The overshoot is kept, so that loops do not drift: 5.1 with a Duration of 5 goes on from
        // 0.1.
        m_time = std::fmod(m_time, Duration);
        m_nextBurst = 0;
    }
}

void ParticleSystem::OnWake() {
    // The same instance id gives the same sequence of particles.
    m_random.seed(static_cast<uint32_t>(InstanceId()));
}

void ParticleSystem::OnEnable() {
    Drawable::OnEnable();
    // Disabling does not stop the system, so one that was playing goes on from where it was when
    // enabled again.
    if (PlayOnAwake && m_state == State::Stopped) Play(false);
}

void ParticleSystem::OnDisable() {
    Drawable::OnDisable();
}

void ParticleSystem::OnFrame() {
    const bool wasAlive = !m_particles.empty();
    Simulate(UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    // Live particles move while it plays, and the last ones to die leave the frame once.
    const bool isAlive = !m_particles.empty();
    if ((IsPlaying() && isAlive) || wasAlive != isAlive) ShownChanges::Mark();
}

Bounds ParticleSystem::WorldBounds() const {
    if (m_particles.empty()) return Bounds(GetTransform()->Position(), Vector3(0));
    const Matrix4 toWorld = SimulationToWorld();
    Bounds bounds(MultiplyPoint(toWorld, m_particles.front().Position), Vector3(0));
    float largest = 0;
    for (const Particle& particle : m_particles) {
        bounds.Encapsulate(MultiplyPoint(toWorld, particle.Position));
        // The size runs from Size to Size * EndSizeScale over a life, so the larger end covers
        // every age: a Size of 2 with a scale of 3 counts as 6, with 0.5 as 2.
        largest = std::max(largest, particle.Size * std::max(EndSizeScale, 1.0f));
    }
    bounds.Expand(largest);
    return bounds;
}

void ParticleSystem::Draw(IRenderer& renderer, const Camera& camera) {
    if (m_particles.empty()) return;
    const Matrix4 toWorld = SimulationToWorld();
    const Vector3 right = camera.GetTransform()->Right();
    const Vector3 up = camera.GetTransform()->Up();
    // The buffers are members so that their memory is used again from frame to frame.
    m_vertices.clear();
    m_indices.clear();
    for (const Particle& particle : m_particles) {
        // 0 at birth and 1 at death. A Size of 2 with an EndSizeScale of 0.5 gives, at age 0.5, a
        // half width of 2 * 0.75 * 0.5 = 0.75.
        const float age = 1 - particle.RemainingLifetime / std::max(particle.StartLifetime, 1e-6f);
        const float half = particle.Size * LerpUnclamped(1.0f, EndSizeScale, age) * 0.5f;
        const Color tint = particle.Tint.ToColor() * Lerp(Color::White, EndColor, age);
        const float turn = particle.Rotation * DegreesToRadians;
        // The camera's right and up, turned by the particle's rotation, span the quad, so it faces
        // the camera at any angle.
        const Vector3 across = (right * std::cos(turn) + up * std::sin(turn)) * half;
        const Vector3 along = (up * std::cos(turn) - right * std::sin(turn)) * half;
        const Vector3 centre = MultiplyPoint(toWorld, particle.Position);
        const auto first = static_cast<uint32_t>(m_vertices.size());
        m_vertices.push_back({centre - across - along, {0, 0}, tint});
        m_vertices.push_back({centre - across + along, {0, 1}, tint});
        m_vertices.push_back({centre + across + along, {1, 1}, tint});
        m_vertices.push_back({centre + across - along, {1, 0}, tint});
        // Two triangles share the diagonal from the first corner to the third; the second particle
        // starts at 4 and gives 4, 5, 6 and 4, 6, 7.
        m_indices.insert(m_indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    renderer.DrawTriangles(m_vertices, m_indices,
                           {.Surface = SharedMaterial() ? SharedMaterial() : ParticleMaterial()});
}

}  // namespace Brask::Engine
