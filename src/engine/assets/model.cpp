/*
 * Turns the bytes of a binary glTF file into a Model and puts copies of it into a scene.
 * Model::Load checks the container, lets tinygltf parse it, decodes the images and swaps them for
 * equal ones that are already loaded. ModelReader then fills in materials, meshes and nodes in
 * that order, since meshes look up materials and nodes look up meshes; vertex and index data reach
 * it through AccessorReader, which checks ranges first. Instantiate walks the flat node list,
 * where parents come before children, and ModelInstance rebuilds its copy when its model changes.
 */
#include "engine/assets/model.h"

// The reader is built here, from its single header, so that it carries our sanitizers and the fuzzer's coverage. It
// reads no files and decodes no images itself: images go through our own decoder, and a reference to another file
// fails.
#include <fstream>
#include <mutex>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include "core/global.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {
namespace {

/// Deeper JSON than this is refused before it is parsed: the reader walks extensions and extras recursively.
constexpr int MaximumJsonDepth = 64;
// 3 << 22 is 12,582,912 indices, or 4,194,304 triangles. The limit holds for one index accessor,
// not for the whole model.
constexpr size_t MaximumIndices = size_t{3} << 22;

[[noreturn]] void Fail(std::string_view model, std::string_view problem) {
    throw FormatError(fmt::format("The model \"{}\" cannot be read: {}", model, problem));
}

/// The JSON chunk of a binary file, if the header and the first chunk are whole.
std::string_view JsonChunk(ByteSpan file) {
    // Copies the four bytes, as the address need not be aligned for a uint32_t. It checks no
    // range: the size test below has to come first.
    const auto word = [&](size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, file.data() + at, 4);
        return value;
    };
    if (file.size() < 20 || word(0) != 0x46546C67) return {};
    const size_t length = word(12);
    // The length is compared with what is left after the 20 bytes of headers, so nothing is added
    // that could wrap: a file of 100 bytes may claim at most 80.
    if (word(16) != 0x4E4F534A || length > file.size() - 20) return {};
    // A view into the file's bytes, valid as long as they are. A chunk of length 0 looks the same
    // as a refused file, and Load turns both away.
    return {reinterpret_cast<const char*>(file.data() + 20), length};
}

/// How deeply the brackets nest, outside strings.
int JsonDepth(std::string_view json) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Steps over the escaped character, so that an escaped quote does not end the string
            // and let the brackets after it be counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

/// Bytes that one element of an accessor takes, or 0 for a type that is not known.
size_t ElementSize(const tinygltf::Accessor& accessor) {
    // tinygltf answers an unknown type with a negative number, so the signs are tested before the
    // cast to size_t. Three floats give 3 * 4 = 12.
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const int bytes = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    return components > 0 && bytes > 0 ? static_cast<size_t>(components) * static_cast<size_t>(bytes) : 0;
}

/// Reads the accessors of one file, each checked against its buffer before a byte is read.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, std::string_view name) : m_model(model), m_name(name) {}

    /// Each element as `width` floats, integers normalised or not as the accessor says.
    std::vector<float> Floats(int index, int width, size_t maximumCount) const {
        const auto& accessor = Accessor(index);
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
        // A narrower accessor is let through, and its missing components stay 0. A wider one would
        // write into the next element of the result.
        if (components < 1 || components > width) Fail(m_name, fmt::format("accessor {} has the wrong type", index));
        // Comes before the allocation, so that a false count in the file is refused before it asks
        // for memory.
        const auto [bytes, stride] = Checked(accessor, index, maximumCount);
        std::vector<float> values(accessor.count * static_cast<size_t>(width), 0.0f);
        for (size_t element = 0; element < accessor.count; ++element) {
            const uint8_t* at = bytes + element * stride;
            for (int component = 0; component < components; ++component) {
                values[element * width + component] = Component(at, accessor, component);
            }
            // Three components read as four are a colour without alpha, which has to be opaque and
            // not keep the 0 from the fill above.
            if (width == 4 && components == 3) values[element * width + 3] = 1;
        }
        return values;
    }

    // Widens 8, 16 and 32 bit indices to 32 bits and refuses one that is not below `vertexCount`,
    // so that a mesh cannot name a vertex it does not have. With 4 vertices, 3 passes and 4 fails.
    std::vector<uint32_t> Indices(int index, size_t vertexCount) const {
        const auto& accessor = Accessor(index);
        const int type = accessor.componentType;
        const bool isInteger = type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                               type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                               type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        if (accessor.type != TINYGLTF_TYPE_SCALAR || !isInteger) {
            Fail(m_name, fmt::format("the indices in accessor {} are not unsigned integers", index));
        }
        const auto [bytes, stride] = Checked(accessor, index, MaximumIndices);
        std::vector<uint32_t> indices(accessor.count);
        for (size_t i = 0; i < accessor.count; ++i) {
            const uint8_t* at = bytes + i * stride;
            uint32_t value = 0;
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) value = *at;
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) value = Read<uint16_t>(at);
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) value = Read<uint32_t>(at);
            if (value >= vertexCount)
                Fail(m_name, fmt::format("accessor {} names vertex {} of {}", index, value, vertexCount));
            indices[i] = value;
        }
        return indices;
    }

    // This is the count that the file claims. It is held against the buffer later, when the
    // elements are read.
    size_t Count(int index) const { return Accessor(index).count; }

private:
    // Offsets and strides come from the file and need not suit the alignment of T, so the bytes
    // are copied and not read through a cast pointer. They are taken in the machine's own order,
    // which has to be little-endian, as glTF is.
    template <class T>
    static T Read(const uint8_t* at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    // Checks no range itself, so `element` has to lie in a range that Checked has passed. 32 bit
    // integers are converted without scaling, whatever the accessor says.
    static float Component(const uint8_t* element, const tinygltf::Accessor& accessor, int component) {
        const bool normalized = accessor.normalized;
        // Signed types reach one step further below zero than above: -128 / 127 is about -1.008
        // and is raised to -1, while 127 gives exactly 1. For unsigned types the clamp changes
        // nothing.
        const auto scaled = [&](auto value, float range) {
            return normalized ? std::max(static_cast<float>(value) / range, -1.0f) : static_cast<float>(value);
        };
        switch (accessor.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: return Read<float>(element + component * 4);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return scaled(element[component], 255.0f);
            case TINYGLTF_COMPONENT_TYPE_BYTE: return scaled(Read<int8_t>(element + component), 127.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return scaled(Read<uint16_t>(element + component * 2), 65535.0f);
            case TINYGLTF_COMPONENT_TYPE_SHORT: return scaled(Read<int16_t>(element + component * 2), 32767.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                return static_cast<float>(Read<uint32_t>(element + component * 4));
            default: return 0;
        }
    }

    const tinygltf::Accessor& Accessor(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= m_model.accessors.size()) {
            Fail(m_name, fmt::format("there is no accessor {}", index));
        }
        return m_model.accessors[static_cast<size_t>(index)];
    }

    /// The first element's bytes and the distance between elements, once the whole range lies in its buffer.
    std::pair<const uint8_t*, size_t> Checked(const tinygltf::Accessor& accessor, int index,
                                              size_t maximumCount) const {
        // Does not return, because Fail throws. The lines below rely on that when they index
        // straight after a test.
        const auto problem = [&](std::string_view what) { Fail(m_name, fmt::format("accessor {} {}", index, what)); };
        if (accessor.sparse.isSparse) problem("is sparse, which is not supported");
        if (accessor.count > maximumCount) problem("has too many elements");
        const size_t size = ElementSize(accessor);
        if (size == 0) problem("has an unknown type");
        if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= m_model.bufferViews.size()) {
            problem("has no buffer view");
        }
        const auto& view = m_model.bufferViews[static_cast<size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m_model.buffers.size()) problem("has no buffer");
        const auto& buffer = m_model.buffers[static_cast<size_t>(view.buffer)].data;
        // A stride of 0 means that the elements are packed end to end.
        const size_t stride = view.byteStride ? view.byteStride : size;
        // A stride below the element size would make neighbours overlap. 252 is the largest that
        // glTF allows, and it also bounds the product further down.
        if (stride < size || stride > 252) problem("has a bad stride");
        // The offset is tested first, so that the subtraction cannot wrap below zero.
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
            problem("lies outside its buffer");
        }
        // Leaves before count - 1 would wrap. There is nothing to read at the pointer, and the
        // callers' loops do not run.
        if (accessor.count == 0) return {buffer.data(), stride};
        // Counts are capped far below the point where this could overflow.
        const size_t needed = accessor.byteOffset + stride * (accessor.count - 1) + size;
        // The last element needs its size, not a full stride: offset 4, stride 16, size 12 and 6
        // elements need 4 + 80 + 12 = 96 bytes and fit a view of 100, while 7 elements need 112.
        // The offset is also compared alone, since a huge one could wrap the sum to a small
        // number.
        if (accessor.byteOffset > view.byteLength || needed > view.byteLength) problem("runs past its buffer view");
        return {buffer.data() + view.byteOffset + accessor.byteOffset, stride};
    }

    // A reference, and the name below is a view, so both must outlive the reader.
    const tinygltf::Model& m_model;
    std::string_view m_name;
};

/// The images and materials that loaded models hold, by their content. Models are made apart, and each file carries
/// its own copies of what it shares with others (the palette that most ships are painted from, say): a model gets the
/// image or material of one loaded before that is the same, so that the renderer sees one material and draws the
/// meshes that share it together. Weak, so that each lasts only as long as a model holds it.
class SharedLooks {
public:
    static SharedLooks& Get() { return Global<SharedLooks>::Get(); }

    /// The first loaded image with the same size, format and pixels, or this one.
    Ref<Texture> ImageLike(Ref<Texture> image) {
        const ByteSpan pixels = image->RawPixels();
        // The code merely picks candidates. Different images can share one, so size, format and
        // pixels are compared below before an image counts as the same.
        const size_t code = std::hash<std::string_view>()(
                                std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size())) ^
                            (static_cast<size_t>(image->Width()) << 40) ^ (static_cast<size_t>(image->Height()) << 20) ^
                            static_cast<size_t>(image->Format());
        // One lock covers the search and the insertion, so two threads that load the same image
        // cannot both enter theirs as the first.
        const std::lock_guard lock(m_mutex);
        const auto [first, last] = m_images.equal_range(code);
        for (auto at = first; at != last; ++at) {
            // Keeps the image alive while it is compared. It is null once the image is gone, and
            // such an entry is passed over until a sweep drops it.
            const Ref<Texture> known = at->second.Lock();
            if (known && known->Width() == image->Width() && known->Height() == image->Height() &&
                known->Format() == image->Format() && std::ranges::equal(known->RawPixels(), pixels)) {
                return known;
            }
        }
        Sweep(m_images);
        m_images.emplace(code, image);
        return image;
    }

    /// The first loaded material that `key` describes, or this one, which it then stands for.
    Ref<Material> MaterialLike(const std::string& key, Ref<Material> material) {
        const std::lock_guard lock(m_mutex);
        // Makes an empty entry when the key is new, so one lookup serves both the search and the
        // insertion.
        WeakRef<Material>& known = m_materials[key];
        if (const Ref<Material> same = known.Lock()) return same;
        // The entry has to be filled before the sweep, which erases empty ones and would take this
        // one with them.
        known = material;
        Sweep(m_materials);
        return material;
    }

private:
    /// Forgets what no model holds any more, once the table has doubled since it last did.
    template <class Table>
    void Sweep(Table& table) {
        size_t& sweepAt = std::is_same_v<Table, decltype(m_images)> ? m_imagesSweepAt : m_materialsSweepAt;
        if (table.size() < sweepAt) return;
        std::erase_if(table, [](const auto& entry) { return !entry.second; });
        // A sweep walks the whole table, so the next one waits until the table has grown: 100
        // survivors put it at 264. The 64 keeps a nearly empty table from being swept at each
        // insertion.
        sweepAt = 2 * table.size() + 64;
    }

    std::mutex m_mutex;
    // A multimap, because different images may have the same code. A material's key spells out the
    // compared values themselves, so one entry for each key is enough there.
    std::unordered_multimap<size_t, WeakRef<Texture>> m_images;
    std::unordered_map<std::string, WeakRef<Material>> m_materials;
    size_t m_imagesSweepAt = 64;
    size_t m_materialsSweepAt = 64;
};

/// glTF is right-handed with the front of a model facing +z; mirroring x brings it into our space, where +z is forward
/// too.
Vector3 Mirrored(const Vector3& v) {
    // (1, 2, 3) becomes (-1, 2, 3), and a second call gives the first vector back. Triangle order
    // and rotations must be changed to match, which ReadMesh and Place do.
    return {-v.x, v.y, v.z};
}

}  // namespace

/// Turns a parsed file into a model, checking every index on the way.
class ModelReader {
public:
    ModelReader(const tinygltf::Model& source, Model& target, std::vector<Ref<Texture>> images)
        : m_source(source), m_target(target), m_images(std::move(images)), m_accessors(source, target.Name()) {}

    void Read() {
        ReadMaterials();
        // One slot for each mesh of the file, even one that ends up with no parts, so that a
        // node's mesh number can index the list directly.
        m_meshParts.resize(m_source.meshes.size());
        for (size_t mesh = 0; mesh < m_source.meshes.size(); ++mesh) ReadMesh(mesh);
        ReadNodes();
    }

private:
    [[noreturn]] void Fail(std::string_view problem) const { Engine::Fail(m_target.Name(), problem); }

    // A negative index means no texture and gives null, while an index that leads nowhere is an
    // error. The way goes from texture to image, as several textures may use one image.
    Ref<Texture> TextureAt(int index) const {
        if (index < 0) return nullptr;
        if (static_cast<size_t>(index) >= m_source.textures.size()) Fail(fmt::format("there is no texture {}", index));
        const auto& texture = m_source.textures[static_cast<size_t>(index)];
        if (texture.source < 0 || static_cast<size_t>(texture.source) >= m_images.size()) {
            Fail(fmt::format("texture {} has no image", index));
        }
        const Ref<Texture>& image = m_images[static_cast<size_t>(texture.source)];
        if (!image) Fail(fmt::format("texture {} has no image", index));
        // The image may also belong to a model loaded earlier, by way of SharedLooks. Both get the
        // same two settings, so it does not matter which is read last.
        image->Wrap = TextureWrap::Repeat;
        image->Filter = TextureFilter::Mipmapped;
        return image;
    }

    void ReadMaterials() {
        for (const auto& source : m_source.materials) {
            const bool unlit = source.extensions.contains("KHR_materials_unlit");
            // Alpha mode MASK counts as not blended and gets the same shader as OPAQUE.
            const bool blended = source.alphaMode == "BLEND";
            const char* shader = unlit ? (blended ? ShaderNames::UnlitTransparent : ShaderNames::Unlit)
                                       : (blended ? ShaderNames::LitTransparent : ShaderNames::Lit);
            auto material = Make<Material>(Shader::Find(shader));
            material->SetName(source.name.empty() ? String(m_target.Name()) : String(source.name));
            const auto& pbr = source.pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4) {
                material->SetMainColor(
                    Color(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                          static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])));
            }
            if (const Ref<Texture> texture = TextureAt(pbr.baseColorTexture.index)) material->SetMainTexture(texture);
            if (source.emissiveFactor.size() == 3) {
                material->SetColor("_EmissionColor", Color(static_cast<float>(source.emissiveFactor[0]),
                                                           static_cast<float>(source.emissiveFactor[1]),
                                                           static_cast<float>(source.emissiveFactor[2])));
            }
            // A rough stand-in for the metal and roughness model: smoother surfaces shine more tightly.
            const float smoothness = 1 - Clamp01(static_cast<float>(pbr.roughnessFactor));
            // Roughness 1 gives a shininess of 4 and a highlight of 0.04, roughness 0.5 gives 19
            // and 0.24, and roughness 0 gives 64 and 0.44.
            material->SetFloat("_Shininess", 4 + 60 * smoothness * smoothness);
            const float shine = 0.04f + 0.4f * smoothness;
            material->SetColor("_SpecColor", Color(shine, shine, shine));
            // Adds one entry for each material of the file, even if two turn out to be the same,
            // because MaterialAt finds them by the file's numbers.
            m_target.m_materials.push_back(Shared(std::move(material)));
        }
    }

    /// The material of a model loaded before with the same shader and values, or this one. Its name is left out,
    /// as nothing draws by it.
    static Ref<Material> Shared(Ref<Material> material) {
        const auto color = [&](const char* name) {
            const Color value = material->GetColor(name);
            return fmt::format("{},{},{},{}", value.R, value.G, value.B, value.A);
        };
        const Ref<Texture> image = material->MainTexture();
        // The image goes in by instance id and not by content. That works across files because
        // Load has already swapped equal images for a single one. A further value set in
        // ReadMaterials must join the key too, or materials that differ in it alone would be
        // merged.
        const std::string key =
            fmt::format("{}|{}|{}|{}|{}|{}", material->GetShader()->Name(), color(Material::MainColorName),
                        image ? image->InstanceId() : 0, color("_EmissionColor"), material->GetFloat("_Shininess"),
                        color("_SpecColor"));
        return SharedLooks::Get().MaterialLike(key, std::move(material));
    }

    // A part that names no material has a negative index and gets a plain lit one, made on first
    // need and kept for later parts. It stays out of m_materials, whose positions match the
    // file's.
    Ref<Material> MaterialAt(int index) {
        if (index < 0) {
            if (!m_defaultMaterial) m_defaultMaterial = Shared(Make<Material>(Shader::Find(ShaderNames::Lit)));
            return m_defaultMaterial;
        }
        if (static_cast<size_t>(index) >= m_target.m_materials.size())
            Fail(fmt::format("there is no material {}", index));
        return m_target.m_materials[static_cast<size_t>(index)];
    }

    int Attribute(const tinygltf::Primitive& primitive, const char* name) const {
        const auto found = primitive.attributes.find(name);
        return found == primitive.attributes.end() ? -1 : found->second;
    }

    // Makes one Mesh for each triangle part, as each part names its own material. The accessors
    // are checked against the vertex count of the positions, so those are looked up first.
    void ReadMesh(size_t meshIndex) {
        const auto& source = m_source.meshes[meshIndex];
        for (size_t part = 0; part < source.primitives.size(); ++part) {
            const auto& primitive = source.primitives[part];
            // Points and lines have no place in a model here; they are left out.
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) continue;
            const int positions = Attribute(primitive, "POSITION");
            if (positions < 0) Fail(fmt::format("mesh {} has a part without positions", meshIndex));

            const size_t vertexCount = m_accessors.Count(positions);
            // The total runs over the whole file, so many small parts cannot add up past the
            // limit. Parts that share an accessor count it again, as each gets its own copy of the
            // vertices.
            m_vertexTotal += vertexCount;
            if (m_vertexTotal > Model::MaximumVertices) Fail("it has too many vertices");

            auto mesh = Make<Mesh>();
            mesh->SetName(source.name.empty() ? String(fmt::format("{}.{}", m_target.Name(), meshIndex))
                                              : String(source.name));
            mesh->SetVertices(Vectors<Vector3>(positions, vertexCount, true));
            if (const int normals = Attribute(primitive, "NORMAL"); normals >= 0) {
                std::vector<Vector3> list = Vectors<Vector3>(normals, vertexCount, true);
                // A normal of length 0 would turn into NaN when normalised, so it becomes the up
                // axis.
                for (Vector3& normal : list) {
                    normal =
                        glm::dot(normal, normal) > 0 && std::isfinite(normal.x) ? glm::normalize(normal) : Axis::Up;
                }
                mesh->SetNormals(std::move(list));
            }
            for (int channel = 0; channel < Mesh::UvChannelCount; ++channel) {
                const int uvs = Attribute(primitive, fmt::format("TEXCOORD_{}", channel).c_str());
                if (uvs < 0) continue;
                std::vector<Vector2> list = Vectors<Vector2>(uvs, vertexCount, false);
                // Turns v over, as glTF measures it from the top of the image: 0.25 becomes 0.75.
                for (Vector2& uv : list) uv.y = 1 - uv.y;
                mesh->SetUvs(channel, std::move(list));
            }
            if (const int colors = Attribute(primitive, "COLOR_0"); colors >= 0) {
                const std::vector<Vector4> list = Vectors<Vector4>(colors, vertexCount, false);
                std::vector<Color> tints;
                tints.reserve(list.size());
                for (const Vector4& color : list) tints.push_back(Color::FromVector(color));
                mesh->SetColors(std::move(tints));
            }

            std::vector<uint32_t> indices;
            if (primitive.indices >= 0) {
                indices = m_accessors.Indices(primitive.indices, vertexCount);
            } else {
                indices.resize(vertexCount);
                std::iota(indices.begin(), indices.end(), 0u);
            }
            // Drops a last triangle that is not whole, so 8 indices leave 6 and the swap below
            // cannot reach past the end at i + 2.
            indices.resize(indices.size() / 3 * 3);
            // Mirroring turns the file's anticlockwise fronts clockwise as seen from the mirrored side, which is
            // the wrong way round for us: swap two corners of each.
            for (size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
            mesh->SetTriangles(std::move(indices));
            // Runs for a part whose file gives no normals. SetTriangles comes before it, so the
            // mesh already holds the corners in their final order.
            if (mesh->Normals().empty()) mesh->RecalculateNormals();

            m_target.m_meshes.push_back(mesh);
            m_meshParts[meshIndex].push_back({mesh, MaterialAt(primitive.material)});
        }
    }

    template <class V>
    std::vector<V> Vectors(int accessor, size_t vertexCount, bool mirror) const {
        constexpr int width = V::length();
        // The loop below reads `vertexCount` elements from a list that is sized by the accessor's
        // own count, so the two have to agree.
        if (m_accessors.Count(accessor) != vertexCount) {
            Fail(fmt::format("accessor {} does not have one element for each vertex", accessor));
        }
        const std::vector<float> floats = m_accessors.Floats(accessor, width, Model::MaximumVertices);
        std::vector<V> list(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            for (int component = 0; component < width; ++component) list[i][component] = floats[i * width + component];
            if constexpr (width == 3) {
                if (mirror) list[i] = Mirrored(list[i]);
            }
        }
        return list;
    }

    void ReadNodes() {
        const size_t count = m_source.nodes.size();
        if (count > Model::MaximumNodes) Fail("it has too many nodes");
        // The roots are those of the default scene, or else every node that is nobody's child.
        std::vector<int> parents(count, -1);
        for (size_t node = 0; node < count; ++node) {
            for (const int child : m_source.nodes[node].children) {
                if (child < 0 || static_cast<size_t>(child) >= count)
                    Fail(fmt::format("node {} has a missing child", node));
                // -1 means no parent so far. A child listed twice fails here, under one node or
                // two, and so does a node that lists itself. With at most one parent each, nodes
                // form trees or closed circles, and a circle cannot be entered from a root, since
                // that would take a second parent.
                if (parents[static_cast<size_t>(child)] != -1 || static_cast<size_t>(child) == node) {
                    Fail(fmt::format("node {} has more than one parent", child));
                }
                parents[static_cast<size_t>(child)] = static_cast<int>(node);
            }
        }
        std::vector<int> roots;
        // Without a default scene the first one is used. Nodes that the chosen scene does not
        // reach are left out of the model.
        const int scene = m_source.defaultScene >= 0 ? m_source.defaultScene : 0;
        if (static_cast<size_t>(scene) < m_source.scenes.size()) {
            roots = m_source.scenes[static_cast<size_t>(scene)].nodes;
        } else {
            for (size_t node = 0; node < count; ++node) {
                if (parents[node] == -1) roots.push_back(static_cast<int>(node));
            }
        }

        // Shared by the walks from all the roots, so that a root which the scene lists twice is
        // caught.
        std::vector<bool> visited(count, false);
        for (const int root : roots) {
            if (root < 0 || static_cast<size_t>(root) >= count)
                Fail(fmt::format("the scene names a missing node {}", root));
            if (parents[static_cast<size_t>(root)] != -1) Fail(fmt::format("the scene's node {} has a parent", root));
            AddNode(root, -1, visited);
        }

        // Empty until the first part is met, as starting from a default box could stretch the
        // result to a place where nothing is.
        std::optional<Bounds> bounds;
        std::vector<Matrix4> toRoot(m_target.m_nodes.size());
        for (size_t i = 0; i < m_target.m_nodes.size(); ++i) {
            const ModelNode& node = m_target.m_nodes[i];
            const Matrix4 local = ComposeMatrix(node.Position, node.Rotation, node.Scale);
            // A parent stands before its children in m_nodes, so its matrix is ready by the time a
            // child needs it.
            toRoot[i] = node.Parent < 0 ? local : toRoot[static_cast<size_t>(node.Parent)] * local;
            for (const ModelPart& part : node.Parts) {
                const Bounds placed = part.Shape->GetBounds().Transformed(toRoot[i]);
                if (bounds)
                    bounds->Encapsulate(placed);
                else
                    bounds = placed;
            }
        }
        m_target.m_bounds = bounds.value_or(Bounds());
    }

    /// Depth first, so parents come before children; the walk follows each parent link once, so a circle cannot
    /// loop.
    void AddNode(int index, int parent, std::vector<bool>& visited) {
        // Holds file node numbers, each with its parent's position in m_nodes. A list in place of
        // recursion lets a long chain of nodes pass without using up the call stack.
        std::vector<std::pair<int, int>> pending{{index, parent}};
        while (!pending.empty()) {
            const auto [next, parentIndex] = pending.back();
            pending.pop_back();
            if (visited[static_cast<size_t>(next)]) Fail(fmt::format("node {} is reached twice", next));
            visited[static_cast<size_t>(next)] = true;
            const auto& source = m_source.nodes[static_cast<size_t>(next)];

            ModelNode node;
            node.Name = source.name.empty() ? String(fmt::format("node {}", next)) : String(source.name);
            node.Parent = parentIndex;
            Place(source, node);
            if (source.mesh >= 0) {
                if (static_cast<size_t>(source.mesh) >= m_meshParts.size())
                    Fail(fmt::format("there is no mesh {}", source.mesh));
                node.Parts = m_meshParts[static_cast<size_t>(source.mesh)];
            }
            // Positions in m_nodes follow the walk and not the file: if file node 7 is the first
            // root, it lands at 0 and its children get 0 as their parent.
            const int placed = CountOf(m_target.m_nodes);
            m_target.m_nodes.push_back(std::move(node));
            // Pushed last to first, so that they come off the stack in the file's order: of the
            // children 4 and 5, 4 is taken first and its whole subtree is placed before 5.
            for (auto child = source.children.rbegin(); child != source.children.rend(); ++child) {
                pending.emplace_back(*child, placed);
            }
        }
    }

    void Place(const tinygltf::Node& source, ModelNode& node) const {
        const auto finite = [](const std::vector<double>& values) {
            // Tested as a float, since 1e300 is finite as a double but not once it is narrowed.
            return std::ranges::all_of(values, [](double value) { return std::isfinite(static_cast<float>(value)); });
        };
        if (!finite(source.matrix) || !finite(source.translation) || !finite(source.rotation) ||
            !finite(source.scale)) {
            Fail(fmt::format("node \"{}\" is placed at a number that is not finite", source.name));
        }
        // A matrix takes the place of the separate values. glTF and glm both store it column by
        // column, so the 16 numbers are copied as they come.
        if (source.matrix.size() == 16) {
            Matrix4 matrix;
            for (int i = 0; i < 16; ++i)
                glm::value_ptr(matrix)[i] = static_cast<float>(source.matrix[static_cast<size_t>(i)]);
            // Mirroring on both sides goes from our space to the file's, applies the matrix there
            // and comes back. A move by (1, 2, 3) becomes one by (-1, 2, 3).
            const Matrix4 mirror = glm::scale(Matrix4(1), Vector3(-1, 1, 1));
            matrix = mirror * matrix * mirror;
            node.Position = Vector3(matrix[3]);
            // The length of a column is the scale along that axis. Dividing it out below leaves
            // the turn, except for a column of length 0, which cannot be divided.
            node.Scale = {glm::length(Vector3(matrix[0])), glm::length(Vector3(matrix[1])),
                          glm::length(Vector3(matrix[2]))};
            glm::mat3 turn(matrix);
            for (int axis = 0; axis < 3; ++axis) {
                if (node.Scale[axis] > 0) turn[axis] /= node.Scale[axis];
            }
            node.Rotation = glm::normalize(glm::quat_cast(turn));
            return;
        }
        if (source.translation.size() == 3) {
            node.Position = Mirrored(Vector3(source.translation[0], source.translation[1], source.translation[2]));
        }
        if (source.rotation.size() == 4) {
            // glTF keeps x, y, z, w. Mirroring x turns the rotation about y and z the other way.
            const Quaternion turn(static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                                  static_cast<float>(-source.rotation[1]), static_cast<float>(-source.rotation[2]));
            // A quaternion close to zero cannot be normalised and counts as no turn; w comes first
            // in the constructor.
            const float length = glm::length(turn);
            node.Rotation = length > 1e-6f ? turn / length : Quaternion(1, 0, 0, 0);
        }
        // Scale needs no mirroring: it works along the axes, and two changes of sign cancel out.
        if (source.scale.size() == 3) node.Scale = Vector3(source.scale[0], source.scale[1], source.scale[2]);
    }

    const tinygltf::Model& m_source;
    Model& m_target;
    std::vector<Ref<Texture>> m_images;
    AccessorReader m_accessors;
    std::vector<std::vector<ModelPart>> m_meshParts;
    Ref<Material> m_defaultMaterial;
    size_t m_vertexTotal = 0;
};

namespace {

/// Takes the images that the file spells out inline, already decoded from text into the bytes that it hands over. An
/// image in a buffer view is left for later: the reader does not check that the view lies inside its buffer, so it is
/// read only once we have.
bool TakeInlineImage(tinygltf::Image* image, const int index, std::string* error, std::string* /*warning*/,
                     int /*width*/, int /*height*/, const unsigned char* bytes, int size, void* images) {
    if (image->bufferView >= 0) return true;
    auto& decoded = *static_cast<std::vector<Ref<Texture>>*>(images);
    if (index < 0 || size <= 0) return false;
    try {
        // Grown as needed, since the file's image count is not known here. Slots that are skipped
        // stay null, and those of images in buffer views are filled by DecodeViewImages.
        if (decoded.size() <= static_cast<size_t>(index)) decoded.resize(static_cast<size_t>(index) + 1);
        decoded[static_cast<size_t>(index)] = Texture::Decode(ByteSpan(bytes, static_cast<size_t>(size)));
        return true;
    } catch (const Error& problem) {
        // The problem goes back as text, so that no exception has to pass through the reader.
        // Returning false makes the reader give up, and Load then throws with this text.
        if (error) *error += fmt::format("image {}: {}\n", index, problem.what());
        return false;
    }
}

/// Decodes the images that lie in buffer views.
void DecodeViewImages(const tinygltf::Model& source, std::vector<Ref<Texture>>& images, std::string_view name) {
    // `images` must already have a slot for each image of the file, which the resize in Load sees
    // to.
    for (size_t index = 0; index < source.images.size(); ++index) {
        const int viewIndex = source.images[index].bufferView;
        if (viewIndex < 0) continue;
        if (static_cast<size_t>(viewIndex) >= source.bufferViews.size())
            Fail(name, fmt::format("image {} has no buffer view", index));
        const auto& view = source.bufferViews[static_cast<size_t>(viewIndex)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= source.buffers.size()) {
            Fail(name, fmt::format("image {} has no buffer", index));
        }
        const auto& buffer = source.buffers[static_cast<size_t>(view.buffer)].data;
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
            Fail(name, fmt::format("image {} lies outside its buffer", index));
        }
        // Caught to add the image's number and the model's name to the message.
        try {
            images[index] = Texture::Decode(ByteSpan(buffer.data() + view.byteOffset, view.byteLength));
        } catch (const Error& problem) {
            Fail(name, fmt::format("image {}: {}", index, problem.what()));
        }
    }
}

}  // namespace

Ref<Model> Model::Load(ByteSpan file, String name) {
    if (file.size() > MaximumFileSize) Fail(name, "the file is too large");
    const std::string_view json = JsonChunk(file);
    if (json.empty()) Fail(name, "it is not a binary glTF file");
    if (JsonDepth(json) > MaximumJsonDepth) Fail(name, "its description nests too deeply");

    tinygltf::TinyGLTF loader;
    std::vector<Ref<Texture>> images;
    // The loader keeps the address of `images`, so the vector has to stay where it is until the
    // parse is done.
    loader.SetImageLoader(&TakeInlineImage, &images);
    // The JSON text of extensions need not be kept, as ReadMaterials asks no more than whether one
    // is present.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(false);
    tinygltf::Model source;
    std::string error, warning;
    bool loaded = false;
    try {
        loaded =
            loader.LoadBinaryFromMemory(&source, &error, &warning, file.data(), static_cast<unsigned>(file.size()));
    } catch (const std::exception& problem) {
        error = problem.what();
    }
    if (!loaded) {
        while (!error.empty() && error.back() == '\n') error.pop_back();
        Fail(name, error.empty() ? "it is damaged" : error);
    }

    auto model = Make<Model>();
    // `name` is moved from here, so errors after this line take the name from the model.
    model->SetName(std::move(name));
    images.resize(source.images.size());
    DecodeViewImages(source, images, model->Name());
    // Has to come before ModelReader runs, because its material keys hold the ids of the images
    // that are kept here.
    for (Ref<Texture>& image : images) {
        if (image) image = SharedLooks::Get().ImageLike(std::move(image));
    }
    // Copied first, as the next line moves the vector into the reader.
    model->m_textures = images;
    ModelReader(source, *model, std::move(images)).Read();
    return model;
}

// Makes a root named after the model and one object below it for each node. The renderers are
// given the model's own meshes and materials.
Ref<SceneObject> Model::Instantiate(const Ref<Transform>& parent, int layer) const {
    const auto root = SceneObject::Create(Name(), parent ? parent->GetSceneObject() : nullptr);
    root->SetLayer(layer);
    std::vector<Ref<SceneObject>> objects;
    objects.reserve(m_nodes.size());
    for (const ModelNode& node : m_nodes) {
        // `objects` runs parallel to m_nodes, and a parent is pushed before its children, so its
        // slot is already filled. A parent of -1 hangs the node from the new root.
        const Ref<SceneObject>& above = node.Parent < 0 ? root : objects[static_cast<size_t>(node.Parent)];
        const auto object = SceneObject::Create(node.Name, above);
        object->SetLayer(layer);
        const Ref<Transform>& transform = object->GetTransform();
        transform->SetLocalPosition(node.Position);
        transform->SetLocalRotation(node.Rotation);
        transform->SetLocalScale(node.Scale);
        // Part 0 goes on the node's own object. A node called "Hull" with three parts also gets
        // the children "Hull 1" and "Hull 2".
        for (size_t part = 0; part < node.Parts.size(); ++part) {
            // A node of several parts gets a child for each after the first, as one object draws one mesh.
            const Ref<SceneObject> holder =
                part == 0 ? object : SceneObject::Create(fmt::format("{} {}", node.Name, part), object);
            holder->SetLayer(layer);
            const auto renderer = holder->AddComponent<MeshRenderer>();
            renderer->SetMesh(node.Parts[part].Shape);
            renderer->SetSharedMaterial(node.Parts[part].Surface);
        }
        objects.push_back(object);
    }
    return root;
}

// The property goes through SetModel, so a model that is set this way also brings the instance up
// to date.
void ModelInstance::Describe(Fields<ModelInstance>& fields) {
    fields.Base<Component>().Property("Model", &ModelInstance::GetModel, &ModelInstance::SetModel);
}

// Before waking, this just keeps the model and leaves the building to OnWake. Afterwards a
// different model replaces the instance at once, and null removes it.
void ModelInstance::SetModel(Ref<Model> model) {
    if (model == m_model) return;
    m_model = std::move(model);
    if (IsAwake()) Build();
}

void ModelInstance::OnWake() {
    Build();
}

void ModelInstance::Build() {
    // m_instance is cleared before DestroyNow runs, so code that runs during the destruction does
    // not find the old instance there.
    if (m_instance) DestroyNow(std::exchange(m_instance, nullptr));
    // Takes the layer that the object has at this moment; a later change of layer is not followed
    // here until the next build.
    if (m_model) m_instance = m_model->Instantiate(GetTransform(), GetSceneObject()->Layer());
}

}  // namespace Brask::Engine
