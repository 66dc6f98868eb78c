/*
 * Keeps OpenGL copies of textures, meshes and shader programs in step with engine assets, and
 * draws geometry from them. A lookup finds or makes the copy under the asset's instance id;
 * textures and meshes are then uploaded again when their version differs from the one last seen.
 * Geometry passes through one fill step that binds its vertex array and buffers, and attribute
 * pointers are set only after it, since they refer to whatever is bound. References handed out
 * last until a sweep drops the copies whose assets are gone. All of it needs a current GL context,
 * destructors included.
 */
#include "engine/render/gl_resources.h"

#include <algorithm>
#include <vector>

namespace Brask::Engine {
namespace {

struct MeshVertex {
    Vector3 Position;
    Vector2 Uv;
    Color Tint;
    Vector3 Normal;
    Vector2 SecondUv;
    Vector2 ThirdUv;
    Vector2 FourthUv;
};

// Lets a mesh leave out a vertex list, or give one shorter than its positions. The result is a
// copy, so a temporary fallback is fine.
template <class T>
T ItemOr(const std::vector<T>& list, size_t index, const T& fallback) {
    return index < list.size() ? list[index] : fallback;
}

// Describes one field of V to the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER at the time of the call. Types other than float are normalized, so a byte of 255
// reaches the shader as 1.0.
template <class V>
void PointAt(VertexAttribute attribute, GLint count, GLenum type, size_t offset) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, count, type, type != GL_FLOAT, sizeof(V), reinterpret_cast<const void*>(offset));
}

void UploadPixels(const Texture& texture) {
    const bool alphaOnly = texture.Format() == TextureFormat::Alpha8;
    // Rows are packed without padding. At GL's default alignment of 4, a one-byte row 5 wide would
    // be read as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, alphaOnly ? GL_R8 : GL_RGBA8, texture.Width(), texture.Height(), 0,
                 alphaOnly ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, texture.RawPixels().data());
    if (!alphaOnly) return;
    // A one-channel texture samples as white with its byte as alpha: a stored 128 reads as (1, 1,
    // 1, 0.502).
    for (const GLenum channel : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B}) {
        glTexParameteri(GL_TEXTURE_2D, channel, GL_ONE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
}

/// The smaller levels of a mipmapped texture, each a box filter of the one above, as `glGenerateMipmap` makes them: a
/// software device makes them through its own drawing, many times slower than this loop, and a large image would hold
/// up the frame that first shows it.
void UploadSmallerLevels(const Texture& texture) {
    const bool alphaOnly = texture.Format() == TextureFormat::Alpha8;
    const size_t channels = alphaOnly ? 1 : 4;
    const uint8_t* above = texture.RawPixels().data();
    int width = texture.Width();
    int height = texture.Height();
    std::vector<uint8_t> level;
    std::vector<uint8_t> next;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Runs down to 1x1, as a mipmapped minifying filter needs the full chain. A 5x3 image gives
    // 2x1, then 1x1.
    for (GLint index = 1; width > 1 || height > 1; ++index) {
        const int smallWidth = std::max(1, width / 2);
        const int smallHeight = std::max(1, height / 2);
        next.resize(static_cast<size_t>(smallWidth) * static_cast<size_t>(smallHeight) * channels);
        // An odd last row or column of the level above is left out, as the smaller level's size leaves it.
        const auto rowOf = [&](int y) {
            // The clamp matters once a side has shrunk to 1: going from 2x1 to 1x1, rows 0 and 1
            // both resolve to row 0, which is then averaged with itself.
            return above + static_cast<size_t>(std::min(y, height - 1)) * width * channels;
        };
        for (int y = 0; y < smallHeight; ++y) {
            const uint8_t* top = rowOf(2 * y);
            const uint8_t* bottom = rowOf(2 * y + 1);
            uint8_t* out = next.data() + static_cast<size_t>(y) * smallWidth * channels;
            for (int x = 0; x < smallWidth; ++x) {
                const size_t left = static_cast<size_t>(std::min(2 * x, width - 1)) * channels;
                const size_t right = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * channels;
                for (size_t c = 0; c < channels; ++c) {
                    const int sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                    // Adding 2 rounds to nearest instead of down: a sum of 2 gives 1, not 0. Four
                    // values of 255 give 1022 / 4 = 255, so the byte can't overflow.
                    out[x * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        glTexImage2D(GL_TEXTURE_2D, index, alphaOnly ? GL_R8 : GL_RGBA8, smallWidth, smallHeight, 0,
                     alphaOnly ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        // The finished level becomes the source of the following one, and the old source's memory
        // is reused for output. The pointer has to be taken again after the swap, and the sizes
        // change last because the row lookup reads them by reference.
        level.swap(next);
        above = level.data();
        width = smallWidth;
        height = smallHeight;
    }
}

void ApplySampling(const Texture& texture) {
    const bool mipmapped = texture.Filter == TextureFilter::Mipmapped;
    const GLint filter = texture.Filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.Wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Only minification can use smaller levels; magnification has no such modes and stays linear.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmapped) UploadSmallerLevels(texture);
}

// Constructs the copy in place only when the id is new, which suits types that can't be copied.
// Map elements don't move on a rehash, so the reference survives later insertions.
template <class Copy, class Source>
Copy& CopyOf(std::unordered_map<int, Copy>& copies, const Ref<Source>& source) {
    const auto [entry, isNew] = copies.try_emplace(source->InstanceId());
    if (isNew) entry->second.Source = source;
    return entry->second;
}

}  // namespace

GlGeometry::GlGeometry() {
    glGenVertexArrays(1, &m_array);
    glGenBuffers(2, m_buffers);
}

GlGeometry::~GlGeometry() {
    glDeleteBuffers(2, m_buffers);
    glDeleteVertexArrays(1, &m_array);
}

// Interleaves the mesh's separate lists into one buffer, then boxes its pieces. The fill clears
// the old pieces, so boxes must be added after it.
void GlGeometry::Upload(const Mesh& mesh) {
    std::vector<MeshVertex> vertices(mesh.Vertices().size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = {mesh.Vertices()[i],
                       ItemOr(mesh.Uvs(0), i, {}),
                       ItemOr(mesh.Colors(), i, Color::White),
                       ItemOr(mesh.Normals(), i, Axis::Back),
                       ItemOr(mesh.Uvs(1), i, {}),
                       ItemOr(mesh.Uvs(2), i, {}),
                       ItemOr(mesh.Uvs(3), i, {})};
    }
    const std::vector<uint32_t> indices = mesh.ValidIndices();
    Fill(std::as_bytes(std::span(vertices)), indices, mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // A mesh of a few pieces gains nothing from leaving some out.
    constexpr size_t pieceIndices = PieceTriangles * 3;
    // The threshold is 192 indices, or 64 triangles. A mesh of 210 indices gets five pieces, the
    // last holding the remaining 18.
    if (indices.size() >= 4 * pieceIndices) {
        for (size_t start = 0; start < indices.size(); start += pieceIndices) {
            const Vector3& first = mesh.Vertices()[indices[start]];
            // Growing from the first corner keeps the origin out of the box unless the piece
            // reaches it.
            Bounds box(first, Vector3(0));
            for (size_t i = start + 1; i < std::min(start + pieceIndices, indices.size()); ++i) {
                box.Encapsulate(mesh.Vertices()[indices[i]]);
            }
            m_pieces.push_back(box);
        }
    }
    PointAt<MeshVertex>(PositionAttribute, 3, GL_FLOAT, offsetof(MeshVertex, Position));
    PointAt<MeshVertex>(UvAttribute, 2, GL_FLOAT, offsetof(MeshVertex, Uv));
    PointAt<MeshVertex>(ColorAttribute, 4, GL_FLOAT, offsetof(MeshVertex, Tint));
    PointAt<MeshVertex>(NormalAttribute, 3, GL_FLOAT, offsetof(MeshVertex, Normal));
    PointAt<MeshVertex>(SecondUvAttribute, 2, GL_FLOAT, offsetof(MeshVertex, SecondUv));
    PointAt<MeshVertex>(ThirdUvAttribute, 2, GL_FLOAT, offsetof(MeshVertex, ThirdUv));
    PointAt<MeshVertex>(FourthUvAttribute, 2, GL_FLOAT, offsetof(MeshVertex, FourthUv));
}

// For triangles streamed in. Their colour is four bytes rather than four floats, and no pieces are
// made.
void GlGeometry::Upload(std::span<const Vertex> vertices, std::span<const uint32_t> indices) {
    Fill(std::as_bytes(vertices), indices, GL_STREAM_DRAW);
    PointAt<Vertex>(PositionAttribute, 3, GL_FLOAT, offsetof(Vertex, Position));
    PointAt<Vertex>(UvAttribute, 2, GL_FLOAT, offsetof(Vertex, Uv));
    PointAt<Vertex>(ColorAttribute, 4, GL_UNSIGNED_BYTE, offsetof(Vertex, Tint));
    glVertexAttrib3f(NormalAttribute, 0, 0, -1);
    // Vertex has no such fields; with the arrays disabled, every vertex reads the constant zero
    // instead.
    for (const GLuint unused : {SecondUvAttribute, ThirdUvAttribute, FourthUvAttribute}) {
        glDisableVertexAttribArray(unused);
        glVertexAttrib2f(unused, 0, 0);
    }
}

// The vertex array is bound first because it records the index buffer binding. Both it and the
// vertex buffer stay bound for the attribute setup that follows in the callers.
void GlGeometry::Fill(std::span<const std::byte> vertices, std::span<const uint32_t> indices, GLenum usage) {
    m_pieces.clear();
    glBindVertexArray(m_array);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, vertices.size_bytes(), vertices.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size_bytes(), indices.data(), usage);
    m_indexCount = static_cast<GLsizei>(indices.size());
}

void GlGeometry::Draw() const {
    glBindVertexArray(m_array);
    glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
}

// The end is cut to the index count, as the last piece may be short. With 210 indices, first 4 and
// count 3 give the range 192 to 210, so 6 triangles are drawn; first 5 starts at 240 and draws
// none.
int GlGeometry::DrawPieces(int first, int count) const {
    const GLsizei start = first * PieceTriangles * 3;
    const GLsizei end = std::min<GLsizei>((first + count) * PieceTriangles * 3, m_indexCount);
    if (end <= start) return 0;
    glBindVertexArray(m_array);
    glDrawElements(GL_TRIANGLES, end - start, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(start) * sizeof(uint32_t)));
    return (end - start) / 3;
}

// A matrix attribute takes four consecutive locations, one per column, each 16 bytes further into
// the matrix. The divisor of 1 advances them once per instance instead of once per vertex.
void GlGeometry::DrawInstances(GLuint poses, GLsizei count) const {
    glBindVertexArray(m_array);
    glBindBuffer(GL_ARRAY_BUFFER, poses);
    for (GLuint column = 0; column < 4; ++column) {
        const GLuint at = LocalToWorldAttribute + column;
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4),
                              reinterpret_cast<const void*>(column * sizeof(Vector4)));
        glVertexAttribDivisor(at, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr, count);
    // A single draw of this array reads the pose as one value again.
    for (GLuint column = 0; column < 4; ++column) glDisableVertexAttribArray(LocalToWorldAttribute + column);
}

void GlResources::BindTexture(const Ref<Texture>& texture) {
    TextureCopy& copy = CopyOf(m_textures, texture);
    glBindTexture(GL_TEXTURE_2D, copy.Handle);
    // The exchange stores the new version and yields the old one, so the comparison and the update
    // are one step.
    const bool pixelsChanged = std::exchange(copy.Version, texture->Version()) != texture->Version();
    if (pixelsChanged) UploadPixels(*texture);
    texture->MarkUploaded();
    // New pixels go on to the sampling step even when filter and wrap are unchanged, because a
    // mipmapped texture's smaller levels must be rebuilt from them.
    if (!pixelsChanged && copy.Filter == texture->Filter && copy.Wrap == texture->Wrap) return;
    copy.Filter = texture->Filter;
    copy.Wrap = texture->Wrap;
    ApplySampling(*texture);
}

const GlGeometry& GlResources::GeometryOf(const Ref<Mesh>& mesh) {
    MeshCopy& copy = CopyOf(m_meshes, mesh);
    if (std::exchange(copy.Version, mesh->Version()) != mesh->Version()) copy.Geometry.Upload(*mesh);
    return copy.Geometry;
}

// Variants are searched in turn and built on first request. Keywords compare as lists, so order
// counts. Programs are held by pointer, which keeps returned references good when the list grows.
const GlProgram& GlResources::ProgramOf(const Material& material, bool whiteMainTexture) {
    auto& programs = CopyOf(m_shaders, material.GetShader()).ByKeywords;
    for (const auto& [keywords, white, program] : programs) {
        if (white == whiteMainTexture && keywords == material.Keywords()) return *program;
    }
    auto program = std::make_unique<GlProgram>(*material.GetShader(), material.Keywords(), whiteMainTexture);
    return *programs.emplace_back(material.Keywords(), whiteMainTexture, std::move(program)).Program;
}

// Erasing an entry runs its destructor, which for textures and meshes deletes the GL objects.
// References obtained earlier to the erased copies are then dead.
void GlResources::FreeUnused() {
    const auto isGone = [](const auto& entry) { return !entry.second.Source; };
    std::erase_if(m_textures, isGone);
    std::erase_if(m_meshes, isGone);
    std::erase_if(m_shaders, isGone);
}

}  // namespace Brask::Engine
