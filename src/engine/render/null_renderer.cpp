/*
 * Stands in for a renderer where nothing is to be drawn: it keeps the frame's size and counts the
 * draw calls and triangles that it is handed. BeginFrame starts the counts afresh, the draw
 * methods add to them through Count, and Statistics gives the sums until the next frame begins.
 */
#include "engine/render/i_renderer.h"
#include "engine/render/mesh.h"

namespace Brask::Engine {
namespace {

class NullRenderer final : public IRenderer {
public:
    void BeginFrame(int width, int height, std::span<const PixelRect> redrawn) override {
        m_width = width;
        m_height = height;
        // Redrawn must be kept, as the render world reads it back from Statistics to leave out
        // draws that miss those parts.
        m_statistics = {.Redrawn = {redrawn.begin(), redrawn.end()}};
    }
    void SetLighting(const SceneLighting&) override {}
    void SetView(const RenderView&) override {}
    void DrawMesh(const Ref<Mesh>& mesh, const DrawState&) override { Count(mesh->Triangles().size()); }
    void DrawMeshInstances(const Ref<Mesh>& mesh, const DrawState&, std::span<const Matrix4> poses) override {
        if (poses.empty()) return;
        Count(mesh->Triangles().size(), static_cast<int>(poses.size()));
    }
    void DrawTriangles(std::span<const Vertex>, std::span<const uint32_t> indices, const DrawState&) override {
        Count(indices.size());
    }
    void EndFrame(int) override {}

    Ref<Texture> Capture() override { return Make<Texture>(m_width, m_height); }
    Ref<Texture> CaptureWindow() override { return Capture(); }
    const RenderStatistics& Statistics() const override { return m_statistics; }
    String DeviceName() const override { return "None"; }

private:
    // Instances share one call: 12 indices with 5 instances add 1 draw call and 4 * 5 = 20
    // triangles.
    void Count(size_t indices, int instances = 1) {
        if (indices < 3) return;
        ++m_statistics.DrawCalls;
        m_statistics.Triangles += static_cast<int>(indices / 3) * instances;
    }

    int m_width = 1;
    int m_height = 1;
    RenderStatistics m_statistics;
};

}  // namespace

Ref<IRenderer> MakeNullRenderer() {
    return Make<NullRenderer>();
}

}  // namespace Brask::Engine
