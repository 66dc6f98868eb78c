#pragma once

#include "core/vectors.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class SceneObject;
class Transform;

/// A mesh drawn with a material: one primitive of a model's node.
struct ModelPart {
    Ref<Mesh> Shape;
    Ref<Material> Surface;
};

/// An object of a model, placed in its parent's space.
struct ModelNode {
    String Name;
    /// The index of its parent among the nodes, or -1 for a root. Parents come before their children.
    int Parent = -1;
    Vector3 Position{0};
    Quaternion Rotation{1, 0, 0, 0};
    Vector3 Scale{1};
    std::vector<ModelPart> Parts;
};

/// A model read from a binary glTF 2.0 file (".glb"): its node tree, with meshes, lit materials and embedded PNG or
/// JPEG textures. Models come in downloaded bundles, so everything in the file is checked before it is used: a
/// damaged or hostile file fails with `FormatError`, saying what is wrong. Only what is inside the file is read; a
/// reference to another file is refused.
///
/// glTF's right-handed space is turned into ours by mirroring x, which keeps a model's front facing forward (+z), and
/// its anticlockwise front faces into clockwise ones.
class Model final : public Asset {
public:
    /// Limits that keep a hostile file from taking the memory of the device.
    static constexpr size_t MaximumFileSize = size_t{64} << 20;
    static constexpr size_t MaximumVertices = size_t{1} << 22;
    static constexpr size_t MaximumNodes = 4096;

    /// Throws `FormatError`.
    static Ref<Model> Load(ByteSpan file, String name);

    const std::vector<ModelNode>& Nodes() const { return m_nodes; }
    const std::vector<Ref<Mesh>>& Meshes() const { return m_meshes; }
    const std::vector<Ref<Material>>& Materials() const { return m_materials; }
    /// The box around every part of the model, in the space of its roots.
    const Bounds& GetBounds() const { return m_bounds; }

    /// Builds scene objects for the nodes under one root named after the model, each part on a mesh renderer; the
    /// meshes and materials are shared with the model. The root is placed under `parent` if given, and takes the layer
    /// everywhere.
    Ref<SceneObject> Instantiate(const Ref<Transform>& parent = nullptr, int layer = 0) const;

private:
    friend class ModelReader;

    std::vector<ModelNode> m_nodes;
    std::vector<Ref<Mesh>> m_meshes;
    std::vector<Ref<Material>> m_materials;
    std::vector<Ref<Texture>> m_textures;
    Bounds m_bounds;
};

/// Places a model in a scene: when it wakes, the model's objects are built under its own object, on its layer, and
/// go with it. In a
/// document: `{"type": "ModelInstance", "fields": {"Model": "ships/frigate"}}`.
class ModelInstance final : public Component {
public:
    static void Describe(Fields<ModelInstance>& fields);

    const Ref<Model>& GetModel() const { return m_model; }
    /// Replaces what an earlier model built.
    void SetModel(Ref<Model> model);
    /// The root of what was built, or null.
    const Ref<SceneObject>& Instance() const { return m_instance; }

protected:
    void OnWake() override;

private:
    void Build();

    Ref<Model> m_model;
    Ref<SceneObject> m_instance;
};

}  // namespace Brask::Engine
