#pragma once

#include <span>

#include <random>

#include "engine/render/drawable.h"
#include "engine/render/i_renderer.h"

namespace Brask::Engine {

/// One live particle. Positions and velocities are in world units unless the system simulates in local space.
struct Particle {
    Vector3 Position{0};
    Vector3 Velocity{0};
    /// Seconds left, and seconds in all; a particle dies when the first reaches 0.
    float RemainingLifetime = 1;
    float StartLifetime = 1;
    Color32 Tint = Color32(255, 255, 255, 255);
    /// Across, in world units.
    float Size = 1;
    /// Degrees about the view direction.
    float Rotation = 0;
};

/// Where new particles start, around the object's origin and along its forward direction.
BRASK_ENUM(EmitterShape, Point, Sphere, Cone, Box);

/// Overrides for one call of `Emit`. What is left out comes from the system's start values.
struct EmitParams {
    std::optional<Vector3> Position;
    std::optional<Vector3> Velocity;
    std::optional<float> Lifetime;
    std::optional<Color32> Tint;
    std::optional<float> Size;
};

/// Emits, moves and draws camera-facing particles. It runs for `Duration` seconds, again and again when it loops,
/// emitting `EmissionRate` particles a second and the bursts at their times; live particles carry on after it stops
/// emitting, until their lifetime is up. Without a material it is drawn with "Brask/Particle".
class ParticleSystem : public Drawable {
public:
    struct Burst {
        static void Describe(Fields<Burst>& fields);

        /// Seconds into the run.
        float Time = 0;
        int Count = 10;
    };

    static void Describe(Fields<ParticleSystem>& fields);

    /// Also plays the systems on the objects below. Starts a run from its beginning unless one is going.
    void Play(bool withChildren = true);
    /// Ends emission; `clear` also removes the live particles.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    /// Whether it emits or any particle lives.
    bool IsAlive() const { return IsEmitting() || !m_particles.empty(); }
    bool IsPlaying() const { return m_state == State::Playing; }
    /// Playing and within a run.
    bool IsEmitting() const;

    /// Emits now, whether playing or not; no further than `MaxParticles`.
    void Emit(int count);
    void Emit(const EmitParams& params, int count = 1);

    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    /// Copies up to the span's size of the live particles into it, and returns how many.
    int GetParticles(std::span<Particle> into) const;
    const std::vector<Particle>& Particles() const { return m_particles; }
    /// Replaces the live particles; those whose lifetime is up are dropped, and those past `MaxParticles`.
    void SetParticles(std::span<const Particle> particles);

    /// Moves on by that much, as a frame would.
    void Simulate(float seconds);

    Bounds WorldBounds() const override;
    void Draw(IRenderer& renderer, const Camera& camera) override;

    float Duration = 5;
    bool Loop = true;
    bool PlayOnAwake = true;
    int MaxParticles = 1000;
    float EmissionRate = 10;
    std::vector<Burst> Bursts;
    EmitterShape Shape = EmitterShape::Cone;
    /// Of the sphere, the cone's base, or half the box's side.
    float ShapeRadius = 1;
    /// Half the cone's opening, in degrees.
    float ConeAngle = 25;
    // Each start value is picked between the two.
    float StartLifetime = 2;
    float StartLifetimeMax = 2;
    float StartSpeed = 5;
    float StartSpeedMax = 5;
    float StartSize = 1;
    float StartSizeMax = 1;
    Color StartColor = Color::White;
    Color StartColorMax = Color::White;
    /// Multiplies the end of life's colour; alpha 0 fades particles out.
    Color EndColor = Color::White;
    /// The size at the end of life as a share of the start.
    float EndSizeScale = 1;
    /// Times the world's gravity of 9.81 units a second, downwards.
    float GravityModifier = 0;
    /// Share of the speed lost each second.
    float Drag = 0;
    /// Particles move with the object, else they stay where they were emitted.
    bool SimulateInLocalSpace = false;
    bool UseUnscaledTime = false;

protected:
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing };

    void OnFrame() override;
    template <class Action>
    void ForEach(bool withChildren, Action action);
    Particle NewParticle();
    void Add(const Particle& particle);
    Matrix4 SimulationToWorld() const;

    std::vector<Particle> m_particles;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    /// Its own, so that effects do not move the game's shared sequence.
    std::minstd_rand m_random;
    State m_state = State::Stopped;
    float m_time = 0;
    float m_emissionDebt = 0;
    int m_nextBurst = 0;
};

}  // namespace Brask::Engine
