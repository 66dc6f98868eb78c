#include "engine/assets/shader_variant_collection.h"

#include "core/fields.h"
#include "engine/render/i_renderer.h"
#include "engine/scene/frame_loop.h"

namespace Brask::Engine {

void ShaderVariantCollection::Describe(Fields<ShaderVariantCollection>& fields) {
    fields.Add("Materials", &ShaderVariantCollection::m_materials);
}

void ShaderVariantCollection::WarmUp() {
    if (std::exchange(m_isWarmedUp, true)) return;
    FrameLoop::Attach(FramePhase::Draw, BindStrong(this, &ShaderVariantCollection::DrawEachOnce));
}

void ShaderVariantCollection::DrawEachOnce() {
    FrameLoop::Detach(FramePhase::Draw, BindStrong(this, &ShaderVariantCollection::DrawEachOnce));
    const Vertex corner[] = {{}};
    const uint32_t emptyTriangle[] = {0, 0, 0};
    for (const Ref<Material>& material : m_materials) {
        IRenderer::Drawing().DrawTriangles(corner, emptyTriangle, {.Surface = material});
    }
}

}  // namespace Brask::Engine
