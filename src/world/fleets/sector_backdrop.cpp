/*
 * Animates backdrop materials: Parallax shifts a texture with its object's position, and
 * RandomLightningController switches three shader values at random. Both copy the shared material
 * in OnStart, change that copy every frame and let go of it in OnDestroy. Without a renderer or
 * material there is no copy, and OnFrame does nothing.
 */
#include "world/fleets/sector_backdrop.h"

#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brask {

namespace {

const char* const LightningChannels[] = {"_VertColorMultR", "_VertColorMultG", "_VertColorMultB"};

}  // namespace

void Parallax::Describe(Fields<Parallax>& fields) {
    fields.Base<Component>().Add("ParallaxAmount", &Parallax::ParallaxAmount).Add("Renderer", &Parallax::Renderer);
}

void Parallax::OnStart() {
    if (!Renderer || !Renderer->SharedMaterial()) return;
    // Working on a copy keeps the offset from showing on other objects that use the same material.
    m_newMaterial = Renderer->SharedMaterial()->Copy();
    Renderer->SetSharedMaterial(m_newMaterial);
}

void Parallax::OnFrame() {
    if (!m_newMaterial) return;
    const Vector3 position = GetTransform()->Position();
    const Vector3 scale = GetTransform()->LocalScale();
    // A zero scale or amount from content would make the offset infinite: keep the last one then.
    if (scale.x == 0 || scale.y == 0 || ParallaxAmount == 0) return;
    // At x = 100, scale 50 and amount 4 the offset is 100 / 50 / 4 = 0.5.
    m_offset = {position.x / scale.x / ParallaxAmount, position.y / scale.y / ParallaxAmount};
    m_newMaterial->SetTextureOffset(Engine::Material::MainTextureName, m_offset);
}

void Parallax::OnDestroy() {
    // Takes off only the copy made in OnStart; a material that other code has set since then
    // stays.
    if (Renderer && m_newMaterial && Renderer->SharedMaterial() == m_newMaterial) Renderer->SetSharedMaterial(nullptr);
    m_newMaterial = nullptr;
}

void RandomLightningController::Describe(Fields<RandomLightningController>& fields) {
    fields.Base<Component>().Add("LightningBias", &RandomLightningController::LightningBias);
}

void RandomLightningController::OnStart() {
    m_planetSurface = GetComponent<Engine::MeshRenderer>();
    if (!m_planetSurface || !m_planetSurface->SharedMaterial()) return;
    m_newMaterial = m_planetSurface->SharedMaterial()->Copy();
    m_planetSurface->SetSharedMaterial(m_newMaterial);
}

void RandomLightningController::OnFrame() {
    if (!m_newMaterial) return;
    for (const char* channel : LightningChannels) {
        // Each channel has its own draw. With a bias of 0.3 a draw above 0.7 gives 1, so a higher
        // bias means more flashes.
        m_newMaterial->SetInt(channel, Engine::Random::Value() > 1 - LightningBias ? 1 : 0);
    }
}

void RandomLightningController::OnDestroy() {
    if (m_planetSurface && m_planetSurface->SharedMaterial() == m_newMaterial)
        m_planetSurface->SetSharedMaterial(nullptr);
    m_newMaterial = nullptr;
}

void SectorVisualsController::Describe(Fields<SectorVisualsController>& fields) {
    fields.Base<Component>().Add("Camera", &SectorVisualsController::Camera);
}

}  // namespace Brask
