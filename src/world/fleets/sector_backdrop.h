#pragma once

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"

namespace Brask {

/// A backdrop layer whose texture slides with its position, so that it seems farther than the sector.
class Parallax final : public Engine::Component {
public:
    static void Describe(Fields<Parallax>& fields);

    float ParallaxAmount = 2;
    Ref<Engine::MeshRenderer> Renderer;

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    Vector2 m_offset{0};
    Ref<Engine::Material> m_newMaterial;
};

/// Flickering lightning on a planet's surface: each colour channel of the storm layer lights at random, more often
/// the higher the bias.
class RandomLightningController final : public Engine::Component {
public:
    static void Describe(Fields<RandomLightningController>& fields);

    float LightningBias = 0;
    const Ref<Engine::Material>& Material() const { return m_newMaterial; }

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    Ref<Engine::MeshRenderer> m_planetSurface;
    Ref<Engine::Material> m_newMaterial;
};

/// Names the camera that the sector's background effects belong to.
class SectorVisualsController final : public Engine::Component {
public:
    static void Describe(Fields<SectorVisualsController>& fields);

    Ref<Engine::Component> Camera;
};

}  // namespace Brask
