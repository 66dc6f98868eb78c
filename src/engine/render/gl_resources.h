#pragma once

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_program.h"
#include "engine/render/i_renderer.h"
#include "engine/render/mesh.h"

namespace Brask::Engine {

/// A vertex array with its vertex and index buffers.
///
/// A mesh's triangles are also kept as pieces, runs of `PieceTriangles` in the order of its index buffer, each with
/// the box of its corners in the mesh's space: a draw of which only parts of the screen are drawn again can leave out
/// the pieces that show in none of them, and with them their corners' work, which a software device does on the main
/// thread for every corner of a draw whatever the scissor.
class GlGeometry {
public:
    static constexpr int PieceTriangles = 16;

    GlGeometry();
    ~GlGeometry();
    GlGeometry(const GlGeometry&) = delete;
    GlGeometry& operator=(const GlGeometry&) = delete;

    void Upload(const Mesh& mesh);
    void Upload(std::span<const Vertex> vertices, std::span<const uint32_t> indices);
    void Draw() const;
    /// The triangles of pieces `first` to `first + count - 1`; how many they are.
    int DrawPieces(int first, int count) const;
    /// None for a mesh too small to split, and for triangles streamed in.
    std::span<const Bounds> Pieces() const { return m_pieces; }
    /// Once for each of the `count` matrices in the buffer `poses`, which stand for the pose attribute.
    void DrawInstances(GLuint poses, GLsizei count) const;
    int TriangleCount() const { return m_indexCount / 3; }

private:
    void Fill(std::span<const std::byte> vertices, std::span<const uint32_t> indices, GLenum usage);

    GLuint m_array = 0;
    GLuint m_buffers[2] = {};
    GLsizei m_indexCount = 0;
    std::vector<Bounds> m_pieces;
};

/// The device's copies of textures, meshes and shaders, each kept for as long as its asset lives.
class GlResources {
public:
    /// Binds to the active texture unit.
    void BindTexture(const Ref<Texture>& texture);
    const GlGeometry& GeometryOf(const Ref<Mesh>& mesh);
    /// For the material's keywords, and for a main texture that is plain white or any other.
    const GlProgram& ProgramOf(const Material& material, bool whiteMainTexture);
    void FreeUnused();

private:
    struct TextureCopy {
        TextureCopy() { glGenTextures(1, &Handle); }
        ~TextureCopy() { glDeleteTextures(1, &Handle); }
        TextureCopy(const TextureCopy&) = delete;

        WeakRef<Asset> Source;
        GLuint Handle = 0;
        uint32_t Version = 0;
        TextureFilter Filter{};
        TextureWrap Wrap{};
    };

    struct MeshCopy {
        WeakRef<Asset> Source;
        GlGeometry Geometry;
        uint32_t Version = 0;
    };

    struct ShaderCopy {
        WeakRef<Asset> Source;
        struct Variant {
            std::vector<String> Keywords;
            bool WhiteMainTexture = false;
            std::unique_ptr<GlProgram> Program;
        };
        std::vector<Variant> ByKeywords;
    };

    // By instance id.
    std::unordered_map<int, TextureCopy> m_textures;
    std::unordered_map<int, MeshCopy> m_meshes;
    std::unordered_map<int, ShaderCopy> m_shaders;
};

}  // namespace Brask::Engine
