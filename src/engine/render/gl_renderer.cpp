#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

#include "core/engine_log.h"
#include "engine/platform/device.h"
#include "engine/render/gl_resources.h"
#include "engine/render/i_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/time.h"

namespace Brask::Engine {
namespace {

void SetCapability(GLenum capability, bool enabled) {
    enabled ? glEnable(capability) : glDisable(capability);
}

/// Where both rectangles overlap; empty where they do not.
PixelRect Overlap(const PixelRect& a, const PixelRect& b) {
    const int left = std::max(a.X, b.X);
    const int bottom = std::max(a.Y, b.Y);
    const int right = std::min(a.X + a.Width, b.X + b.Width);
    const int top = std::min(a.Y + a.Height, b.Y + b.Height);
    return {left, bottom, std::max(right - left, 0), std::max(top - bottom, 0)};
}

bool Overlaps(const PixelRect& a, const PixelRect& b) {
    const PixelRect both = Overlap(a, b);
    return both.Width > 0 && both.Height > 0;
}

/// Where a box in a mesh's space can show on the screen, in whole pixels with one more on each side for rounding; the
/// whole plane where the box reaches behind the camera, whose picture of it then has no bounds.
PixelRect PixelsOf(const Matrix4& localToClip, const PixelRect& viewport, const Bounds& box) {
    constexpr int Far = 1 << 28;
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
        const Vector4 clip = localToClip * Vector4(box.Center + sign * box.Extents, 1);
        if (!(clip.w > 1e-4f)) return {-Far, -Far, 2 * Far, 2 * Far};
        left = std::min(left, clip.x / clip.w);
        right = std::max(right, clip.x / clip.w);
        bottom = std::min(bottom, clip.y / clip.w);
        top = std::max(top, clip.y / clip.w);
    }
    const auto toPixel = [](float ndc, int start, int size) {
        return std::clamp(start + (ndc * 0.5f + 0.5f) * static_cast<float>(size), -float(Far), float(Far));
    };
    const int x0 = static_cast<int>(std::floor(toPixel(left, viewport.X, viewport.Width))) - 1;
    const int y0 = static_cast<int>(std::floor(toPixel(bottom, viewport.Y, viewport.Height))) - 1;
    const int x1 = static_cast<int>(std::ceil(toPixel(right, viewport.X, viewport.Width))) + 1;
    const int y1 = static_cast<int>(std::ceil(toPixel(top, viewport.Y, viewport.Height))) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

void SetBlending(BlendMode mode) {
    SetCapability(GL_BLEND, mode != BlendMode::Opaque);
    switch (mode) {
        case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case BlendMode::Multiply: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
        default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

/// A property as a draw sees it: the material's, else the global one, else the shader's default.
template <class T>
const T* Lookup(const Material& material, std::string_view name,
                const T* (ShaderProperties::*find)(std::string_view) const) {
    if (const T* own = (material.*find)(name)) return own;
    if (const T* global = (ShaderProperties::Globals().*find)(name)) return global;
    return (material.GetShader()->Defaults.*find)(name);
}

bool IsMirrored(const Matrix4& pose) {
    return glm::determinant(glm::mat3(pose)) < 0;
}

Vector4 VectorProperty(const Material& material, std::string_view name) {
    if (const Color* value = Lookup(material, name, &ShaderProperties::FindColor)) return value->ToVector();
    if (name == Material::TilingName) return {1, 1, 0, 0};
    return Vector4(name == Material::MainColorName ? 1.0f : 0.0f);
}

/// The frame is drawn here and then copied to the window, so it can be read back at any time and has any size
/// offscreen.
class FrameBuffer {
public:
    FrameBuffer() {
        glGenFramebuffers(1, &m_handle);
        glGenTextures(1, &m_color);
        glGenRenderbuffers(1, &m_depth);
        glGenVertexArrays(1, &m_noVertices);
        std::string problems;
        m_copy = LinkStages(CopyVertexSource, CopyFragmentSource, problems);
        if (!m_copy) throw InvalidOperationError("The copy to the window does not compile: " + problems);
        glUseProgram(m_copy);
        glUniform1i(glGetUniformLocation(m_copy, "u_frame"), 0);
    }
    ~FrameBuffer() {
        glDeleteProgram(m_copy);
        glDeleteVertexArrays(1, &m_noVertices);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteTextures(1, &m_color);
        glDeleteFramebuffers(1, &m_handle);
    }
    FrameBuffer(const FrameBuffer&) = delete;

    /// Whether the planes were kept, and with them the last frame drawn.
    bool Bind(int width, int height) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_handle);
        if (width == m_width && height == m_height) return true;
        m_width = width;
        m_height = height;
        glBindTexture(GL_TEXTURE_2D, m_color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_width, m_height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        return false;
    }

    /// All of it, or only those parts, drawn as a screen of the frame's pixels read one for one and cut to each part:
    /// a software device blits through a pass of its own, whose setting up and putting back costs more than copying
    /// the parts of a still screen. The copy makes the window opaque, whatever alpha the frame's draws left.
    void CopyToWindow(std::span<const PixelRect> parts) const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, m_width, m_height);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(m_copy);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_color);
        glBindVertexArray(m_noVertices);
        if (parts.empty()) {
            glDisable(GL_SCISSOR_TEST);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        } else {
            glEnable(GL_SCISSOR_TEST);
            for (const PixelRect& part : parts) {
                if (part.Width <= 0 || part.Height <= 0) continue;
                glScissor(part.X, part.Y, part.Width, part.Height);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
            glDisable(GL_SCISSOR_TEST);
        }
        // What draws next never reads the frame it draws into.
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    /// The kept frame, or the window's buffer.
    Ref<Texture> Read(bool window = false) const {
        if (m_width == 0) throw InvalidOperationError("No frame has been drawn yet");
        auto image = Make<Texture>(m_width, m_height);
        Bytes pixels(image->RawPixels().size());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, window ? 0 : m_handle);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_handle);
        // The frame is opaque, as the window shows it.
        if (!window) {
            for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) pixels[alpha] = 255;
        }
        image->SetRawPixels({0, 0, m_width, m_height}, pixels);
        return image;
    }

private:
    /// One triangle over the whole window, whose pixels read the frame's at the same place.
    static constexpr const char* CopyVertexSource = R"(#version 300 es
void main() {
    gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
})";
    static constexpr const char* CopyFragmentSource = R"(#version 300 es
precision highp float;
uniform highp sampler2D u_frame;
out vec4 o_color;
void main() { o_color = vec4(texelFetch(u_frame, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); })";

    GLuint m_handle = 0;
    GLuint m_color = 0;
    GLuint m_depth = 0;
    GLuint m_noVertices = 0;
    GLuint m_copy = 0;
    int m_width = 0;
    int m_height = 0;
};

/// Clears parts of the frame by drawing over them, the far depth and a colour, as the device's own clear leaves them: a
/// software device clears within a scissor through a pass of its own, which sets up and then puts back its whole
/// state, once for each part.
class PartClear {
public:
    PartClear() {
        glGenVertexArrays(1, &m_noVertices);
        std::string problems;
        m_program = LinkStages(VertexSource, FragmentSource, problems);
        if (!m_program) throw InvalidOperationError("The clear of a part does not compile: " + problems);
        m_color = glGetUniformLocation(m_program, "u_color");
    }
    ~PartClear() {
        glDeleteProgram(m_program);
        glDeleteVertexArrays(1, &m_noVertices);
    }
    PartClear(const PartClear&) = delete;

    /// Sets the device to clear the planes, `GL_COLOR_BUFFER_BIT` and `GL_DEPTH_BUFFER_BIT`, over the viewport and
    /// within the scissor at each `Draw`; `End` puts back what a draw does not set for itself.
    void Begin(GLbitfield planes, const Color& color) const {
        glUseProgram(m_program);
        glUniform4f(m_color, color.R, color.G, color.B, 1);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // The depth is written only where its test is on, which every fragment passes.
        const bool depth = (planes & GL_DEPTH_BUFFER_BIT) != 0;
        SetCapability(GL_DEPTH_TEST, depth);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(depth);
        if (!(planes & GL_COLOR_BUFFER_BIT)) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glBindVertexArray(m_noVertices);
    }
    void Draw() const { glDrawArrays(GL_TRIANGLES, 0, 3); }
    void End() const { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }

private:
    /// One triangle over the whole viewport, on the far plane.
    static constexpr const char* VertexSource = R"(#version 300 es
void main() {
    gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 1.0, 1.0);
})";
    static constexpr const char* FragmentSource = R"(#version 300 es
precision highp float;
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; })";

    GLuint m_noVertices = 0;
    GLuint m_program = 0;
    GLint m_color = -1;
};

/// With the launch parameter "draw_profile" set to a number of frames, logs what each kind of draw (its shader and
/// its mesh) cost the graphics device over each such run of drawn frames, and the clear and the copy to the window
/// beside them: the device is waited for before and after each, so that a software device's shading is counted
/// where it is done. For finding what a frame pays for; it slows the frames it measures.
class DrawProfile {
public:
    DrawProfile() {
        const String frames = Device::LaunchParameters().Get("draw_profile");
        if (!frames.IsNullOrEmpty()) m_span = std::max(0, static_cast<int>(std::strtol(frames.CStr(), nullptr, 10)));
    }

    bool IsOn() const { return m_span > 0; }

    /// Waits for the device and starts the clock for one piece of work.
    void Begin() {
        if (!IsOn()) return;
        glFinish();
        m_start = std::chrono::steady_clock::now();
    }

    /// Waits for the device, and counts the time since `Begin` to the named piece of work.
    void End(const std::string& name, int triangles, int deviceDraws = 0) {
        if (!IsOn()) return;
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        Tally& tally = m_tallies[name];
        tally.Seconds += seconds;
        tally.Triangles += triangles;
        tally.DeviceDraws += deviceDraws;
        ++tally.Calls;
    }

    void EndFrame() {
        if (!IsOn() || ++m_frames < m_span) return;
        std::vector<std::pair<std::string, Tally>> sorted(m_tallies.begin(), m_tallies.end());
        std::ranges::sort(sorted, [](const auto& a, const auto& b) { return a.second.Seconds > b.second.Seconds; });
        double total = 0;
        for (const auto& [name, tally] : sorted) total += tally.Seconds;
        std::string lines;
        for (const auto& [name, tally] : sorted) {
            lines += fmt::format("\n  {:7.2f} ms {:5.1f}%  {:6.1f} calls  {:6.1f} sent  {:8.0f} triangles  {}",
                                 tally.Seconds * 1000 / m_frames, 100 * tally.Seconds / std::max(total, 1e-9),
                                 static_cast<double>(tally.Calls) / m_frames,
                                 static_cast<double>(tally.DeviceDraws) / m_frames,
                                 static_cast<double>(tally.Triangles) / m_frames, name);
        }
        EngineLog::Info(fmt::format("Draw profile: {:.2f} ms of the device a frame over {} frames:{}",
                                    total * 1000 / m_frames, m_frames, lines));
        m_tallies.clear();
        m_frames = 0;
    }

private:
    struct Tally {
        double Seconds = 0;
        int64_t Triangles = 0;
        int64_t Calls = 0;
        int64_t DeviceDraws = 0;
    };

    int m_span = 0;
    int m_frames = 0;
    std::chrono::steady_clock::time_point m_start;
    std::unordered_map<std::string, Tally> m_tallies;
};

class GlRenderer final : public IRenderer {
public:
    GlRenderer() { glGenBuffers(1, &m_poses); }
    ~GlRenderer() override { glDeleteBuffers(1, &m_poses); }
    GlRenderer(const GlRenderer&) = delete;

    void BeginFrame(int width, int height, std::span<const PixelRect> redrawn) override {
        m_statistics = {};
        m_resources.FreeUnused();
        const bool kept = m_frame.Bind(width, height);
        // The frame is kept whole: only what lies in the parts drawn again changes, the depth of the rest included. A
        // part off the screen draws nothing, but still stands for a frame that is not drawn whole.
        m_redrawn.clear();
        if (kept) {
            for (const PixelRect& part : redrawn) m_redrawn.push_back(Overlap(part, {0, 0, width, height}));
        }
        m_statistics.Redrawn = m_redrawn;
        m_frameArea = {0, 0, width, height};
        // Every channel is written, the alpha too: with one channel kept, a software device clears by drawing over
        // what it clears, and a camera's clear of the whole frame costs it a pass over every pixel. No colour drawn
        // depends on the frame's alpha, which the copy to the window and the capture make opaque.
        if (m_redrawn.empty()) {
            m_profile.Begin();
            SetView({.Viewport = m_frameArea, .ClearColor = Color::Black, .ClearDepth = true});
            m_profile.End("the frame's clear", 0);
        }
        // The parts' clear waits for what comes first: a view that clears them itself, as a camera that sees the
        // whole screen does, leaves it out. A software device clears a part through a pass of its own.
        m_isClearPending = !m_redrawn.empty();
    }

    void SetLighting(const SceneLighting& lighting) override { m_lighting = lighting; }

    void SetView(const RenderView& view) override {
        if (m_isClearPending) {
            const bool clearsParts =
                view.ClearColor && view.ClearDepth && std::ranges::all_of(m_redrawn, [&](const PixelRect& part) {
                    return Overlap(part, view.Viewport) == part;
                });
            clearsParts ? void(m_isClearPending = false) : ClearPendingParts();
        }
        m_view = view;
        m_worldToClip = view.Projection * view.WorldToView;
        m_cameraPosition = Vector3(glm::inverse(view.WorldToView)[3]);
        glViewport(view.Viewport.X, view.Viewport.Y, view.Viewport.Width, view.Viewport.Height);
        const GLbitfield planes =
            (view.ClearColor ? GL_COLOR_BUFFER_BIT : 0) | (view.ClearDepth ? GL_DEPTH_BUFFER_BIT : 0);
        if (planes) Clear(planes, view.ClearColor.value_or(Color::Black), view.Viewport);
    }

    /// The parts drawn again as black with the far depth, as a frame drawn whole begins, where no view did so.
    void ClearPendingParts() {
        if (!std::exchange(m_isClearPending, false)) return;
        m_profile.Begin();
        Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, Color::Black, m_frameArea);
        m_profile.End("the frame's clear", 0);
    }

    /// The planes cleared over the area: by the device's own clear in a frame drawn whole, and by drawing over each
    /// part of the area in one drawn again in parts (see `PartClear`).
    void Clear(GLbitfield planes, const Color& color, const PixelRect& area) {
        if (m_redrawn.empty()) {
            glDepthMask(GL_TRUE);
            glClearColor(color.R, color.G, color.B, 1);
            SetScissor(area);
            glClear(planes);
            return;
        }
        glViewport(area.X, area.Y, area.Width, area.Height);
        m_partClear.Begin(planes, color);
        InEachPart(area, std::nullopt, [&](const PixelRect*) { m_partClear.Draw(); });
        m_partClear.End();
        glViewport(m_view.Viewport.X, m_view.Viewport.Y, m_view.Viewport.Width, m_view.Viewport.Height);
    }

    void DrawMesh(const Ref<Mesh>& mesh, const DrawState& state) override {
        Draw(m_resources.GeometryOf(mesh), state, std::span(&state.LocalToWorld, 1), mesh.Get());
    }

    void DrawMeshInstances(const Ref<Mesh>& mesh, const DrawState& state,
                           std::span<const Matrix4> localToWorld) override {
        if (localToWorld.empty()) return;
        const GlGeometry& geometry = m_resources.GeometryOf(mesh);
        // A mirrored pose turns which side of a face is its front, which is set for a whole draw: each run of one
        // handedness is drawn together.
        for (size_t start = 0, end = 0; start < localToWorld.size(); start = end) {
            const bool mirrored = IsMirrored(localToWorld[start]);
            for (end = start + 1; end < localToWorld.size() && IsMirrored(localToWorld[end]) == mirrored;) ++end;
            Draw(geometry, state, localToWorld.subspan(start, end - start), mesh.Get());
        }
    }

    void DrawTriangles(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                       const DrawState& state) override {
        if (indices.empty()) return;
        if (std::ranges::max(indices) >= vertices.size()) throw OutOfRangeError("A triangle names a missing vertex");
        if (ReachesNoPart(state)) return;
        m_stream.Upload(vertices, indices);
        Draw(m_stream, state, std::span(&state.LocalToWorld, 1), nullptr);
    }

    void EndFrame(int windowAge) override {
        ClearPendingParts();
        m_redrawn.clear();
        SetScissor(std::nullopt);
        // The window's buffer is brought up to this frame by what was drawn again in the frames since it was last
        // copied to: this one and the `windowAge - 1` before it. One drawn whole, or an age not known, copies all.
        m_drawnParts.insert(m_drawnParts.begin(), m_statistics.Redrawn);
        if (m_drawnParts.size() > KeptParts) m_drawnParts.pop_back();
        m_statistics.Presented.clear();
        const auto since = static_cast<size_t>(std::max(windowAge, 0));
        bool isWhole = since == 0 || since > m_drawnParts.size();
        for (size_t frame = 0; frame < since && !isWhole; ++frame) {
            isWhole = m_drawnParts[frame].empty();
            m_statistics.Presented.insert(m_statistics.Presented.end(), m_drawnParts[frame].begin(),
                                          m_drawnParts[frame].end());
        }
        if (isWhole) m_statistics.Presented.clear();
        m_profile.Begin();
        m_frame.CopyToWindow(m_statistics.Presented);
        m_profile.End("the copy to the window", 0);
        m_profile.EndFrame();
    }

    Ref<Texture> Capture() override { return m_frame.Read(); }
    Ref<Texture> CaptureWindow() override { return m_frame.Read(true); }
    const RenderStatistics& Statistics() const override { return m_statistics; }
    String DeviceName() const override { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

private:
    /// With every pose, all of one handedness; with one, the pose is a single value of the pose attribute.
    void Draw(const GlGeometry& geometry, const DrawState& state, std::span<const Matrix4> poses, const Mesh* mesh) {
        if (geometry.TriangleCount() == 0) return;
        ClearPendingParts();
        const Material& material = state.Surface ? *state.Surface : *Material::Default();
        const GlProgram& program = m_resources.ProgramOf(material, HasWhiteMainTexture(material, state));
        if (program.Builtins().Time >= 0) m_statistics.ReadsTime = true;
        if (ReachesNoPart(state)) return;
        glUseProgram(program.Handle());
        SetPipeline(*material.GetShader(), state, IsMirrored(poses.front()));
        SetBuiltins(program.Builtins(), state);
        SetProperties(program, material, state);
        m_profile.Begin();
        int triangles = 0;
        const int sentBefore = m_statistics.DeviceDraws;
        if (poses.size() == 1) {
            for (GLuint column = 0; column < 4; ++column) {
                glVertexAttrib4fv(LocalToWorldAttribute + column, glm::value_ptr(poses.front()[column]));
            }
            FindPiecesReach(geometry, *material.GetShader(), poses.front());
            InEachPart(state.Scissor, state.Reach,
                       [&](const PixelRect* cut) { triangles += DrawWithin(geometry, cut); });
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, m_poses);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(poses.size_bytes()), poses.data(), GL_STREAM_DRAW);
            InEachPart(state.Scissor, state.Reach, [&](const PixelRect*) {
                geometry.DrawInstances(m_poses, static_cast<GLsizei>(poses.size()));
                triangles += geometry.TriangleCount() * static_cast<int>(poses.size());
                ++m_statistics.DeviceDraws;
            });
        }
        if (m_profile.IsOn()) {
            m_profile.End(fmt::format("{} {} {}", m_view.DepthTest ? "3D" : "2D", material.GetShader()->Name(),
                                      mesh ? mesh->Name() : String("(triangles)")),
                          triangles, m_statistics.DeviceDraws - sentBefore);
        }
        ++m_statistics.DrawCalls;
        m_statistics.Triangles += triangles;
    }

    /// While only parts of the frame are drawn again, where each piece of the geometry can show at that pose; none
    /// where it has no pieces, or where its shader moves its corners from where the boxes hold them.
    void FindPiecesReach(const GlGeometry& geometry, const Shader& shader, const Matrix4& pose) {
        m_piecesReach.clear();
        if (m_redrawn.empty() || geometry.Pieces().empty() || shader.MovesCorners()) return;
        const Matrix4 localToClip = m_worldToClip * pose;
        for (const Bounds& box : geometry.Pieces())
            m_piecesReach.push_back(PixelsOf(localToClip, m_view.Viewport, box));
    }

    /// The geometry, all of it, or within a part that a scissor cuts it to: the runs of its pieces that reach the cut.
    /// How many triangles went to the device.
    int DrawWithin(const GlGeometry& geometry, const PixelRect* cut) {
        if (!cut || m_piecesReach.empty()) {
            geometry.Draw();
            ++m_statistics.DeviceDraws;
            return geometry.TriangleCount();
        }
        const int count = static_cast<int>(m_piecesReach.size());
        int triangles = 0;
        for (int start = 0, end = 0; start < count; start = end) {
            for (end = start; end < count && Overlaps(m_piecesReach[end], *cut);) ++end;
            if (end == start) {
                ++end;
                continue;
            }
            triangles += geometry.DrawPieces(start, end - start);
            ++m_statistics.DeviceDraws;
        }
        return triangles;
    }

    /// Whether the draw is left out, as it reaches none of the parts drawn again: it is not sent at all.
    bool ReachesNoPart(const DrawState& state) const {
        return !m_redrawn.empty() && state.Reach &&
               std::ranges::none_of(m_redrawn, [&](const PixelRect& part) { return Overlaps(part, *state.Reach); });
    }

    static void SetScissor(const std::optional<PixelRect>& area) {
        SetCapability(GL_SCISSOR_TEST, area.has_value());
        if (area) glScissor(area->X, area->Y, std::max(area->Width, 0), std::max(area->Height, 0));
    }

    /// Does the work once, cut to the area if it is set; while only parts of the frame are drawn again, once in each
    /// part that the area and what the work can reach overlap, cut to the part and the area. The work is told what it
    /// is cut to there, or null for the frame drawn whole.
    template <class Work>
    void InEachPart(const std::optional<PixelRect>& area, const std::optional<PixelRect>& reach,
                    const Work& work) const {
        if (m_redrawn.empty()) {
            SetScissor(area);
            work(nullptr);
            return;
        }
        for (const PixelRect& part : m_redrawn) {
            if (reach && !Overlaps(part, *reach)) continue;
            const PixelRect cut = area ? Overlap(*area, part) : part;
            if (cut.Width <= 0 || cut.Height <= 0) continue;
            SetScissor(cut);
            work(&cut);
        }
    }

    void SetPipeline(const Shader& shader, const DrawState& state, bool mirrored) const {
        SetBlending(shader.Blend);
        SetCapability(GL_DEPTH_TEST, m_view.DepthTest && state.DepthTest);
        glDepthFunc(shader.DepthTest ? GL_LEQUAL : GL_ALWAYS);
        glDepthMask(shader.DepthWrite);
        SetCapability(GL_CULL_FACE, shader.Cull != CullMode::Off);
        glCullFace(shader.Cull == CullMode::Front ? GL_FRONT : GL_BACK);
        glFrontFace(mirrored ? GL_CCW : GL_CW);
    }

    void SetBuiltins(const GlProgram::Locations& at, const DrawState& state) const {
        const auto setColor = [](GLint location, const Color& color) {
            glUniform3f(location, color.R, color.G, color.B);
        };
        const Color& fog = m_lighting.FogColor;
        glUniformMatrix4fv(at.WorldToClip, 1, GL_FALSE, glm::value_ptr(m_worldToClip));
        glUniform4f(at.Tint, state.Tint.R, state.Tint.G, state.Tint.B, state.Tint.A);
        glUniform3fv(at.CameraPosition, 1, glm::value_ptr(m_cameraPosition));
        glUniform1f(at.Time, Time::Now());
        setColor(at.Ambient, m_lighting.AmbientColor);
        const Color& ground = m_lighting.AmbientGroundColor;
        glUniform4f(at.AmbientGround, ground.R, ground.G, ground.B,
                    m_lighting.Ambient == AmbientMode::Gradient ? 1 : 0);
        setColor(at.SunColor, m_lighting.SunColor);
        glUniform3fv(at.SunDirection, 1, glm::value_ptr(Normalized(m_lighting.SunDirection)));
        glUniform4f(at.FogColor, fog.R, fog.G, fog.B, m_lighting.Fog && m_view.DepthTest ? 1 : 0);
        glUniform4f(at.FogRange, m_lighting.FogStart, m_lighting.FogEnd, m_lighting.FogDensity,
                    static_cast<float>(m_lighting.FogKind));
    }

    /// Whether the main texture that the draw reads is plain white, as the one drawn where nothing sets one is, unless
    /// somebody paints on it.
    static bool HasWhiteMainTexture(const Material& material, const DrawState& state) {
        const Ref<Texture>* set = state.MainTexture
                                      ? &state.MainTexture
                                      : Lookup(material, Material::MainTextureName, &Material::FindTexture);
        const Texture& texture = set && *set ? **set : *Texture::White();
        // What it shows now depends on its pixels, read or not.
        texture.MarkUploaded();
        constexpr size_t LargestChecked = 64;  // Bytes: a tiny texture of one colour, as the white one is.
        return texture.Format() != TextureFormat::Alpha8 && texture.RawPixels().size() <= LargestChecked &&
               std::ranges::all_of(texture.RawPixels(), [](auto channel) { return static_cast<int>(channel) == 255; });
    }

    void SetProperties(const GlProgram& program, const Material& material, const DrawState& state) {
        GLint unit = 0;
        for (const auto& [name, location, type] : program.Properties()) {
            if (type == GL_SAMPLER_2D) {
                const bool isReplaced = state.MainTexture && name == Material::MainTextureName;
                const auto* texture = isReplaced ? &state.MainTexture : Lookup(material, name, &Material::FindTexture);
                glActiveTexture(GL_TEXTURE0 + unit);
                m_resources.BindTexture(texture && *texture ? *texture : Texture::White());
                glUniform1i(location, unit++);
            } else if (type == GL_FLOAT) {
                const float* value = Lookup(material, name, &Material::FindFloat);
                glUniform1f(location, value ? *value : 0);
            } else {
                const Vector4 value = VectorProperty(material, name);
                if (type == GL_FLOAT_VEC2) glUniform2fv(location, 1, glm::value_ptr(value));
                if (type == GL_FLOAT_VEC3) glUniform3fv(location, 1, glm::value_ptr(value));
                if (type == GL_FLOAT_VEC4) glUniform4fv(location, 1, glm::value_ptr(value));
            }
        }
    }

    FrameBuffer m_frame;
    PartClear m_partClear;
    GlResources m_resources;
    GlGeometry m_stream;
    /// The poses of the draw at hand, when it has many.
    GLuint m_poses = 0;
    RenderView m_view;
    /// The parts of the frame being drawn again, while only parts are.
    std::vector<PixelRect> m_redrawn;
    PixelRect m_frameArea;
    /// The parts drawn again are yet to be cleared.
    bool m_isClearPending = false;
    /// Where each piece of the geometry at hand can show, while only parts are drawn again.
    std::vector<PixelRect> m_piecesReach;
    /// What the last few frames drew again, the newest first: none for a frame drawn whole.
    static constexpr size_t KeptParts = 3;
    std::vector<std::vector<PixelRect>> m_drawnParts;
    Matrix4 m_worldToClip;
    Vector3 m_cameraPosition;
    SceneLighting m_lighting;
    RenderStatistics m_statistics;
    DrawProfile m_profile;
};

}  // namespace

Ref<IRenderer> MakeGlRenderer() {
    return Make<GlRenderer>();
}

}  // namespace Brask::Engine
