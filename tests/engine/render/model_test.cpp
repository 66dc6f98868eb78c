/*
 * Loads a ship and an asteroid from GLB files and checks what Model::Load makes of them: nodes,
 * meshes, materials, scene objects, shared resources and errors. The fixture holds the raw bytes
 * of the ship. The tests load them as they are or take them apart with GlbParts, change the JSON
 * or the binary half and pack them again, so a changed file differs from the good one only in
 * known places. Nodes, accessors and materials are addressed by index, so the tests depend on the
 * exact contents of ship.glb. A file that cannot be read must end in a FormatError.
 */
#include <gmock/gmock.h>

#include "core/json.h"
#include "engine/assets/model.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_files.h"
#include "engine/render/render_layers.h"
#include "engine/scene/transform.h"
#include "support/engine_fixture.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

using testing::HasSubstr;

/// The ship's description and binary chunk, to be changed and packed again.
struct GlbParts {
    // Splits a GLB by its fixed layout: a 12-byte file header, then the JSON chunk with an 8-byte
    // header of its own, which puts the JSON length at 12 and the text at 20. Offsets are used as
    // they are read, so the file must be whole and hold the JSON chunk first and the binary chunk
    // second.
    static GlbParts Of(const Bytes& file) {
        const auto word = [&](size_t at) {
            // The copy through memcpy works at offsets that are not aligned for a uint32_t. The
            // bytes are taken in the machine's own order, which has to be little-endian as GLB is.
            uint32_t value;
            std::memcpy(&value, file.data() + at, 4);
            return value;
        };
        const size_t jsonLength = word(12);
        // With 1000 bytes of JSON this is 1020: the binary chunk's length lies there, its type at
        // 1024 and its data at 1028, hence the 8 below.
        const size_t binaryAt = 20 + jsonLength;
        return {ParseJson({reinterpret_cast<const char*>(file.data() + 20), jsonLength}),
                Bytes(file.begin() + static_cast<long>(binaryAt) + 8,
                      file.begin() + static_cast<long>(binaryAt + 8 + word(binaryAt)))};
    }

    // Lengths are worked out anew, so a test may grow or shrink either half. Offsets and counts
    // inside the JSON are written just as the test left them, which is how a file comes to
    // contradict itself.
    Bytes Pack() const {
        std::string text = PrintJson(Description).Str();
        // GLB chunks end on a multiple of 4, so 1001 bytes of text become 1004. Spaces keep the
        // JSON valid, while the binary is filled with zeros. Both are padded before any length is
        // written, because the lengths count the padding.
        text.resize((text.size() + 3) / 4 * 4, ' ');
        Bytes binary = Binary;
        binary.resize((binary.size() + 3) / 4 * 4, 0);
        Bytes file;
        const auto put = [&](uint32_t value) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
            file.insert(file.end(), bytes, bytes + 4);
        };
        put(0x46546C67);
        put(2);
        // The 28 is the file header of 12 bytes and two chunk headers of 8 bytes each.
        put(static_cast<uint32_t>(28 + text.size() + binary.size()));
        put(static_cast<uint32_t>(text.size()));
        put(0x4E4F534A);
        file.insert(file.end(), text.begin(), text.end());
        put(static_cast<uint32_t>(binary.size()));
        put(0x004E4942);
        file.insert(file.end(), binary.begin(), binary.end());
        return file;
    }

    Json Description;
    Bytes Binary;
};

class ModelTest : public EngineFixture {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts from the bytes on disk.
    Bytes m_ship = ReadTestModel("ship.glb");
};

TEST_F(ModelTest, ReadsNodesMeshesAndMaterialsIntoOurSpace) {
    const Ref<Model> ship = Model::Load(m_ship, "ship");
    std::vector<std::string> names;
    for (const ModelNode& node : ship->Nodes()) names.push_back(node.Name.Str());
    EXPECT_THAT(names, testing::ElementsAre("Ship", "Hull", "WingLeft", "WingRight", "Engine"));
    EXPECT_EQ(ship->Nodes()[0].Parent, -1);
    EXPECT_EQ(ship->Nodes()[4].Parent, 0);
    // The front still faces +z, and the file's +x, the ship's left, is our -x.
    EXPECT_THAT(ship->Nodes()[4].Position, IsAt(0, 0, -1.62f));
    EXPECT_THAT(ship->Nodes()[2].Position, IsAt(-0.45f, 0, -0.2f));
    // The wing is turned by 0.13963 radians, about 8 degrees, around z. Mirroring x also reverses
    // such a turn, so the sign of y catches a loader that mirrors positions but forgets rotations.
    EXPECT_THAT(ship->Nodes()[2].Rotation * Axis::Right, IsAt(std::cos(0.13963f), -std::sin(0.13963f), 0));
    // The right wing is the left wing's mesh, mirrored by its node's negative scale. The last
    // check of this test relies on that sharing.
    EXPECT_THAT(ship->Nodes()[3].Scale, IsAt(-1, 1, 1));

    const Ref<Mesh>& hull = ship->Nodes()[1].Parts.at(0).Shape;
    // The two ends differ, 2 in front and -1.6 behind, so a hull turned back to front fails here.
    EXPECT_NEAR(hull->GetBounds().Max().z, 2.0f, 1e-5f);
    EXPECT_NEAR(hull->GetBounds().Min().z, -1.6f, 1e-5f);
    EXPECT_EQ(hull->Uvs(0).size(), hull->Vertices().size());
    EXPECT_EQ(hull->Colors().size(), hull->Vertices().size());
    EXPECT_EQ(hull->ValidIndices().size(), hull->Triangles().size());
    // Every triangle of the hull faces out of it, clockwise as we count fronts.
    const auto& v = hull->Vertices();
    const auto& t = hull->Triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 front = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        // The triangle's centre with z set to zero points away from the z axis, around which the
        // hull is built: a centre of (0.3, 0.6, 1.2) gives (0.3, 0.6, 0). A triangle without area
        // has a zero cross product and fails the check too.
        const Vector3 outwards = (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f * Vector3(1, 1, 0);
        ASSERT_GT(glm::dot(front, outwards), 0) << "triangle " << i / 3;
    }

    const Ref<Material>& paint = ship->Nodes()[1].Parts[0].Surface;
    EXPECT_EQ(paint->Name(), "HullPaint");
    EXPECT_EQ(paint->GetShader()->Name(), ShaderNames::Lit);
    ASSERT_TRUE(paint->MainTexture());
    EXPECT_EQ(paint->MainTexture()->Size(), Vector2(32, 32));
    EXPECT_EQ(ship->Nodes()[4].Parts[0].Surface->GetColor("_EmissionColor"), Color(0.4f, 0.8f, 1));
    EXPECT_EQ(ship->Nodes()[2].Parts[0].Shape, ship->Nodes()[3].Parts[0].Shape) << "the two wings share a mesh";
}

TEST_F(ModelTest, ReadsWhatTheArtToolWritesAndRayCastsHitIt) {
    const Ref<Model> rock = Model::Load(ReadTestModel("asteroid.glb"), "asteroid");
    ASSERT_EQ(rock->Nodes().size(), 1u);
    const Ref<Mesh>& mesh = rock->Nodes()[0].Parts.at(0).Shape;
    EXPECT_EQ(rock->Nodes()[0].Parts[0].Surface->Name(), "Rock");
    EXPECT_NEAR(rock->GetBounds().Size().x, 2.6f, 0.1f) << "stretched along x by the tool";
    const auto& v = mesh->Vertices();
    const auto& t = mesh->Triangles();
    ASSERT_EQ(mesh->ValidIndices().size(), t.size());
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 front = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        // The rock surrounds its origin, so the sum of the corners points outwards. It is not
        // divided by 3, because only the sign of the product counts.
        ASSERT_GT(glm::dot(front, v[t[i]] + v[t[i + 1]] + v[t[i + 2]]), 0) << "triangle " << i / 3 << " faces in";
        ASSERT_GT(glm::dot(mesh->Normals()[t[i]], v[t[i]]), 0) << "vertex " << t[i];
    }

    const Ref<SceneObject> placed = rock->Instantiate();
    placed->GetTransform()->SetPosition({0, 0, 20});
    // The renderer sits somewhere below the root, and the collider must join it on the same
    // object: no mesh is handed over, so the hit depends on the collider using the renderer's.
    placed->GetComponentInChildren<MeshRenderer>()->GetSceneObject()->AddComponent<MeshCollider>();
    const auto hit = Physics::Raycast(Ray({0, 0, 0}, Axis::Forward));
    ASSERT_TRUE(hit);
    // The centre is 20 away, so the surface must be met 0.5 to 1.5 units in front of it, with a
    // normal that points back towards the ray.
    EXPECT_GT(hit->Distance, 18.5f);
    EXPECT_LT(hit->Distance, 19.5f);
    EXPECT_LT(hit->Normal.z, -0.5f);
}

TEST_F(ModelTest, InstancesBuildObjectsWithSharedMeshesOnOneLayer) {
    const Ref<Model> ship = Model::Load(m_ship, "ship");
    const auto holder = SceneObject::Create("Hangar");
    // The layer is set before the model, since the objects built for the instance must take over
    // the layer of their holder.
    holder->SetLayer(22);
    const auto instance = holder->AddComponent<ModelInstance>();
    instance->SetModel(ship);
    const Ref<SceneObject> root = instance->Instance();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetTransform()->Parent(), holder->GetTransform());
    const auto renderers = root->GetComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 4u);
    for (const auto& renderer : renderers) EXPECT_EQ(renderer->GetSceneObject()->Layer(), 22);
    EXPECT_EQ(renderers[0]->GetMesh(), ship->Meshes()[0]);
    root->SetLayerRecursively(RenderLayers::Panorama);
    for (const auto& renderer : renderers) EXPECT_EQ(renderer->GetSceneObject()->Layer(), RenderLayers::Panorama);

    // The test still holds its Ref to the old root, yet that Ref must test false once the model is
    // removed. Destroying an object shows through every Ref checked here, not only through the
    // instance.
    instance->SetModel(nullptr);
    EXPECT_FALSE(root) << "the old instance goes";
    EXPECT_FALSE(instance->Instance());
}

// The two loads use different names, so sharing must follow from the content. The comparisons are
// between Refs: equal means the same object, not merely one that looks alike.
TEST_F(ModelTest, ModelsWithTheSameLookShareTheirImagesAndMaterials) {
    const Ref<Model> first = Model::Load(m_ship, "ship");
    const Ref<Model> second = Model::Load(m_ship, "ship copy");
    ASSERT_FALSE(first->Materials().empty());
    EXPECT_EQ(first->Materials(), second->Materials());
    EXPECT_EQ(first->Nodes()[1].Parts[0].Surface, second->Nodes()[1].Parts[0].Surface);

    GlbParts repainted = GlbParts::Of(m_ship);
    // Only the colour factor of material 0 changes. Its image and the other materials stay as they
    // were, so they must still be found and shared.
    repainted.Description["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {0.5, 0.25, 1, 1};
    const Ref<Model> third = Model::Load(repainted.Pack(), "repainted ship");
    EXPECT_NE(third->Materials()[0], first->Materials()[0]) << "another colour is another material";
    EXPECT_EQ(third->Materials()[0]->MainColor(), Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(third->Materials()[0]->MainTexture(), first->Materials()[0]->MainTexture()) << "on the same image";
    for (size_t at = 1; at < first->Materials().size(); ++at) EXPECT_EQ(third->Materials()[at], first->Materials()[at]);
}

// One way to spoil the ship: Apply edits a fresh GlbParts in place, and Message is text that the
// error must contain.
struct Damage {
    const char* Name;
    std::function<void(GlbParts&)> Apply;
    const char* Message;
};

TEST_F(ModelTest, DamagedOrHostileFilesFailWithAClearError) {
    const std::vector<Damage> damages = {
        {"an index past the vertices",
         [](GlbParts& glb) {
             // Accessor 4 holds the indices of the first part. Four bytes of 0xFF at the start of
             // its view make the first index 4294967295, the largest that 32 bits can hold.
             const Json& accessor = glb.Description["accessors"][4];
             const size_t at = glb.Description["bufferViews"][accessor["bufferView"].get<int>()]["byteOffset"];
             std::memset(glb.Binary.data() + at, 0xFF, 4);
         },
         "names vertex 4294967295"},
        {"normals for only some vertices", [](GlbParts& glb) { glb.Description["accessors"][1]["count"] = 3; },
         "does not have one element for each vertex"},
        {"positions that run past their view",
         [](GlbParts& glb) {
             // All four counts are raised together so that they still agree. Otherwise the error
             // could be the one about unequal counts, as in the case above, and not the one about
             // the view.
             for (int i : {0, 1, 2, 3}) glb.Description["accessors"][i]["count"] = 10000;
         },
         "runs past its buffer view"},
        {"a view past its buffer", [](GlbParts& glb) { glb.Description["bufferViews"][0]["byteLength"] = 1 << 30; },
         ""},
        {"a node that is its own ancestor", [](GlbParts& glb) { glb.Description["nodes"][1]["children"] = {0}; },
         "parent"},
        {"a missing mesh", [](GlbParts& glb) { glb.Description["nodes"][1]["mesh"] = 99; }, ""},
        {"a buffer in another file",
         [](GlbParts& glb) { glb.Description["buffers"].push_back({{"uri", "/etc/passwd"}, {"byteLength", 10}}); }, ""},
        {"a damaged image",
         [](GlbParts& glb) {
             const size_t view = glb.Description["images"][0]["bufferView"];
             const size_t at = glb.Description["bufferViews"][view]["byteOffset"];
             // The JSON stays valid and the view stays inside the buffer. Only the start of the
             // image data is wiped, so the failure has to come from decoding it.
             std::memset(glb.Binary.data() + at, 0, 16);
         },
         "image"},
        {"an image whose view leaves its buffer",
         [](GlbParts& glb) {
             const size_t view = glb.Description["images"][0]["bufferView"];
             // The view keeps its length but now starts 16 bytes before the end, so a longer image
             // runs out of the buffer.
             glb.Description["bufferViews"][view]["byteOffset"] = glb.Binary.size() - 16;
         },
         "image 0 lies outside its buffer"},
        {"a sparse accessor",
         [](GlbParts& glb) {
             glb.Description["accessors"][0]["sparse"] = {{"count", 1},
                                                          {"indices", {{"bufferView", 0}, {"componentType", 5125}}},
                                                          {"values", {{"bufferView", 0}}}};
         },
         "sparse"},
        {"deeply nested extras",
         [](GlbParts& glb) {
             Json deep = Json::array();
             // Each pass wraps the array once more, which ends at 201 levels with the innermost
             // empty one. Extras carry no model data, yet their depth must be refused as well.
             for (int i = 0; i < 200; ++i) deep = Json::array({deep});
             glb.Description["extras"] = deep;
         },
         "nests too deeply"},
        {"positions of the wrong type", [](GlbParts& glb) { glb.Description["accessors"][0]["type"] = "MAT4"; },
         "accessor 0 has the wrong type"},
        {"indices that are not integers",
         [](GlbParts& glb) { glb.Description["accessors"][4]["componentType"] = 5126; },
         "the indices in accessor 4 are not unsigned integers"},
        {"a part that names a missing accessor",
         [](GlbParts& glb) { glb.Description["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 99; },
         "there is no accessor 99"},
        {"a part without positions",
         [](GlbParts& glb) { glb.Description["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
         "mesh 0 has a part without positions"},
        {"a part with a missing material",
         [](GlbParts& glb) { glb.Description["meshes"][0]["primitives"][0]["material"] = 99; },
         "there is no material 99"},
        {"a texture without its image", [](GlbParts& glb) { glb.Description["textures"][0]["source"] = 99; },
         "texture 0 has no image"},
        {"a missing child", [](GlbParts& glb) { glb.Description["nodes"][1]["children"] = {99}; },
         "node 1 has a missing child"},
        {"a node that is its own child", [](GlbParts& glb) { glb.Description["nodes"][1]["children"] = {1}; },
         "node 1 has more than one parent"},
        {"a scene that names a missing node", [](GlbParts& glb) { glb.Description["scenes"][0]["nodes"] = {99}; },
         "the scene names a missing node 99"},
        {"a rotation that is not a number",
         [](GlbParts& glb) { glb.Description["nodes"][2]["rotation"] = {0, 0, 1e39, 1}; }, "not finite"},
    };
    // Each case starts from an undamaged copy, so no damage carries over to the next.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        GlbParts glb = GlbParts::Of(m_ship);
        damage.Apply(glb);
        // ADD_FAILURE records a failure without throwing, so the handler below does not swallow
        // it. An exception of another type is not caught here and fails the test.
        try {
            Model::Load(glb.Pack(), "ship");
            ADD_FAILURE() << "loaded";
        } catch (const FormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("The model \"ship\" cannot be read: "));
            EXPECT_THAT(error.what(), HasSubstr(damage.Message));
        }
    }

    // An empty file, a ship cut off after 600 bytes and 40 letters. They go straight to
    // Model::Load, since GlbParts can take apart only a whole file.
    for (const Bytes& file : {Bytes{}, Bytes(m_ship.begin(), m_ship.begin() + 600), Bytes(40, 'x')}) {
        EXPECT_THROW(Model::Load(file, "ship"), FormatError);
    }
}

}  // namespace
}  // namespace Brask::Engine
