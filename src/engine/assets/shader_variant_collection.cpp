#include "engine/assets/shader_variant_collection.h"

#include "core/fields.h"
#include "engine/platform/screen.h"
#include "engine/render/i_renderer.h"
#include "engine/render/mesh.h"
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
    // A driver builds a program anew for each way it is drawn: the vertex layout of a mesh or of loose triangles, and
    // whether depth is tested. So each material is drawn as the scenes draw meshes, in a camera's depth-tested view,
    // and as the canvas and sprites draw triangles, in the screen's view. Collapsed to a point, neither shows.
    IRenderer& renderer = IRenderer::Drawing();
    const RenderView screen = RenderView::ForScreen(Screen::Width(), Screen::Height());
    RenderView camera = screen;
    camera.DepthTest = true;
    const Ref<Mesh> quad = Mesh::CreateQuad();
    const Matrix4 collapsed(0);
    renderer.SetView(camera);
    for (const Ref<Material>& material : m_materials) {
        renderer.DrawMesh(quad, {.Surface = material, .LocalToWorld = collapsed});
    }
    renderer.SetView(screen);
    const Vertex corners[3] = {};
    const uint32_t triangle[] = {0, 1, 2};
    for (const Ref<Material>& material : m_materials) {
        renderer.DrawTriangles(corners, triangle, {.Surface = material});
    }
}

}  // namespace Brask::Engine
