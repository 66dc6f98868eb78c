#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/math/matrix.h"
#include "engine/render/material.h"

namespace Brask::Engine {

class Mesh;
struct SceneLighting;

/// A corner of a sprite, a glyph or a canvas triangle.
struct Vertex {
    Vector3 Position;
    Vector2 Uv;
    Color32 Tint = Color::White;
};

/// Where the following draws go, and from where they are seen.
struct RenderView {
    /// World units are screen pixels from the bottom left, and depth is not tested.
    static RenderView ForScreen(int width, int height);

    PixelRect Viewport;
    Matrix4 WorldToView{1};
    Matrix4 Projection{1};
    std::optional<Color> ClearColor;
    bool ClearDepth = false;
    bool DepthTest = true;
};

/// How one batch is drawn.
struct DrawState {
    /// Null stands for `Material::Default()`.
    Ref<Material> Surface;
    /// Takes the place of the material's main texture, if set.
    Ref<Texture> MainTexture;
    /// Multiplies the vertex colours.
    Color Tint = Color::White;
    Matrix4 LocalToWorld{1};
    /// In screen pixels.
    std::optional<PixelRect> Scissor;
    /// What the draw can reach on the screen, in screen pixels, where that is known: while only parts of the frame are
    /// drawn again (see `IRenderer::BeginFrame`), the draw goes only to the parts that this overlaps.
    std::optional<PixelRect> Reach;
    /// False draws over whatever is there, whatever the shader says.
    bool DepthTest = true;
};

/// What was drawn since the frame began.
struct RenderStatistics {
    int DrawCalls = 0;
    /// The draws sent to the device for them: while only parts of the frame are drawn again, one for each part that a
    /// draw goes to, and for each run of a big mesh's pieces there.
    int DeviceDraws = 0;
    /// As sent to the device: while only parts of the frame are drawn again, those of each part that a draw goes to.
    int Triangles = 0;
    /// A shader of the frame reads the time, so the next frame looks different even when nothing else changed.
    bool ReadsTime = false;
    /// The parts of the last frame that this one drew again (see `BeginFrame`); none where it drew all of it. Set from
    /// `BeginFrame` on, so that what draws can leave out what reaches none of them.
    std::vector<PixelRect> Redrawn;
    /// The parts of the frame that `EndFrame` copied to the window; none where it copied all of it.
    std::vector<PixelRect> Presented;
};

/// Everything the engine asks of a graphics device. Textures, meshes and shaders are plain assets: a renderer uploads
/// one when it is first drawn or has changed, and frees its copy once the asset is gone. Draw only inside the frame's
/// draw phase or `Drawable::Draw`; reach the renderer there through `IRenderer::Drawing()`.
class IRenderer : public virtual Object {
public:
    /// Starts a black frame of this size. With `redrawn`, rectangles in screen pixels that do not overlap, the frame is
    /// the last one drawn with only those parts of it drawn again: they alone are cleared, and every draw and clear
    /// goes to each of them in turn, cut to it. Without any, or where the renderer has no last frame of that size, all
    /// of it is drawn.
    virtual void BeginFrame(int width, int height, std::span<const PixelRect> redrawn) = 0;
    virtual void SetLighting(const SceneLighting& lighting) = 0;
    virtual void SetView(const RenderView& view) = 0;
    virtual void DrawMesh(const Ref<Mesh>& mesh, const DrawState& state) = 0;
    /// The mesh once at each pose, in one call where the device allows it: as `DrawMesh` with each pose in turn for
    /// `LocalToWorld`, which `state` leaves unused.
    virtual void DrawMeshInstances(const Ref<Mesh>& mesh, const DrawState& state,
                                   std::span<const Matrix4> localToWorld) = 0;
    /// One batch of triangles, copied during the call. Every index must name one of the vertices.
    virtual void DrawTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                               const DrawState& state) = 0;
    /// Ends the frame and copies it to the window. The window's buffer that it goes to holds what was copied
    /// `windowAge` frames before (1 for a window whose one buffer is kept, 0 where that is not known): only what was
    /// drawn again since then is copied, all of it where that is not known.
    virtual void EndFrame(int windowAge) = 0;

    /// The last frame that was drawn.
    virtual Ref<Texture> Capture() = 0;
    /// What the window's buffer holds, read back from it; where there is no window, `Capture()`. For checking what
    /// the copies to the window add up to.
    virtual Ref<Texture> CaptureWindow() = 0;
    virtual const RenderStatistics& Statistics() const = 0;
    /// The graphics device, for diagnostics.
    virtual String DeviceName() const = 0;

    /// The renderer that the frame goes to: the runtime sets it before each frame's draw phase (a frame that is not
    /// shown goes to a null renderer). Throws `InvalidOperationError` when the engine is not
    /// running.
    static IRenderer& Drawing();
    static void SetDrawing(IRenderer* renderer);
};

/// Counts what it is asked to draw, and draws nothing.
Ref<IRenderer> MakeNullRenderer();
/// Draws with the OpenGL ES 3 context that is current, which must outlive it.
Ref<IRenderer> MakeGlRenderer();

}  // namespace Brask::Engine
