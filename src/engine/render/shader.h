#pragma once

#include "core/containers.h"
#include "engine/math/color.h"
#include "engine/render/texture.h"
#include "engine/scene/shown_changes.h"

namespace Brask::Engine {

BRASK_ENUM(BlendMode, Opaque, Alpha, Premultiplied, Additive, Multiply);
/// Which faces are left out. The front of a triangle is the side from which it runs clockwise.
BRASK_ENUM(CullMode, Off, Back, Front);

/// Drawing order within a camera. From `Transparent` on, things are drawn from far to near.
struct RenderQueues {
    static constexpr int Background = 1000;
    static constexpr int Opaque = 2000;
    /// Opaque, after every other opaque thing: the ground that the rest stands on, so that the depth test skips the
    /// shading of what they hide of it.
    static constexpr int Ground = 2450;
    static constexpr int Transparent = 3000;
    static constexpr int Overlay = 4000;
};

/// A property's name, or the number that `Shader::PropertyToId` gave for it. Numbers stand for names only within the
/// process.
class ShaderPropertyId {
public:
    template <std::convertible_to<std::string_view> Text>
    ShaderPropertyId(const Text& name) : m_name(std::string_view(name)) {}
    ShaderPropertyId(String name) : m_name(std::move(name)) {}
    /// Throws `ArgumentError` for a number that no name was given.
    ShaderPropertyId(int id);

    const String& Name() const { return m_name; }
    operator std::string_view() const { return m_name; }

private:
    String m_name;
};

/// Values for a shader's uniforms, by name. A colour and a vector of one name are the same property, and an integer is
/// kept as a float.
class ShaderProperties {
public:
    static void Describe(Fields<ShaderProperties>& fields);
    /// What a shader gets for a property that its material does not set: `_TerrainTex`, `_TerrainSize`,
    /// `_AlbedoMultiplier` and the like.
    static ShaderProperties& Globals();

    // Writing the value that is there already changes nothing, and marks nothing.
    void SetFloat(const ShaderPropertyId& name, float value) {
        const float* existing = m_floats.Find(name.Name());
        if (existing && *existing == value) return;
        m_floats.Set(name.Name(), value);
        ShownChanges::Mark();
    }
    void SetInt(const ShaderPropertyId& name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetColor(const ShaderPropertyId& name, const Color& value) {
        const Color* existing = m_colors.Find(name.Name());
        if (existing && *existing == value) return;
        m_colors.Set(name.Name(), value);
        ShownChanges::Mark();
    }
    void SetVector(const ShaderPropertyId& name, const Vector4& value) { SetColor(name, Color::FromVector(value)); }
    void SetTexture(const ShaderPropertyId& name, Ref<Texture> value) {
        const Ref<Texture>* existing = m_textures.Find(name.Name());
        if (existing && *existing == value) return;
        m_textures.Set(name.Name(), std::move(value));
        ShownChanges::Mark();
    }
    /// Forgets the material's own value, so that the global or default one shows again.
    void ClearProperty(std::string_view name);

    // Null for a property that is not set.
    const float* FindFloat(std::string_view name) const { return m_floats.Find(name); }
    const Color* FindColor(std::string_view name) const { return m_colors.Find(name); }
    const Ref<Texture>* FindTexture(std::string_view name) const { return m_textures.Find(name); }

private:
    Map<String, float> m_floats;
    Map<String, Color> m_colors;
    Map<String, Ref<Texture>> m_textures;
};

/// The names of the built-in shaders.
struct ShaderNames {
    /// Blended and unlit; the default for 2D triangles and sprites.
    static constexpr const char* Sprite = "Brask/Sprite";
    /// A sprite coloured from `_Color` to `_Color2`: vertical, or horizontal with `_GRADIENTDIR_HORIZONTAL`; the vertex
    /// colours are ignored with `_OVERWRITEALLCOLOR_ON`.
    static constexpr const char* SpriteGradient = "Brask/SpriteGradient";
    /// Added onto what is behind, for glows, beams and particles.
    static constexpr const char* Additive = "Brask/Additive";
    /// Opaque, lit by the sun and the ambient light, with emission, rim light and fog.
    static constexpr const char* Lit = "Brask/Lit";
    /// Lit, blended, and faded by `_TransparencyAmt` (0 is fully visible).
    static constexpr const char* LitTransparent = "Brask/LitTransparent";
    /// Opaque and fogged, without light.
    static constexpr const char* Unlit = "Brask/Unlit";
    /// Blended and fogged, without light.
    static constexpr const char* UnlitTransparent = "Unlit/Transparent";
    /// Ground that blends four layers by the channels of the global `_TerrainTex` splat map, each layer a channel of
    /// `_Splat` times its colour `_SplatColor0` to `_SplatColor3`; with the keyword `_TERRAIN_BLENDED`, `_Splat` is
    /// the ground's colour over the splat map's area, blended in advance.
    static constexpr const char* Terrain = "Brask/Terrain";
    /// A full-screen cover that `_WipeValue` (0 to 1) draws in, in the direction that `_WipeDir` gives.
    static constexpr const char* Wipe = "Brask/Wipe";
    /// Soft round dots for particles, added onto what is behind.
    static constexpr const char* Particle = "Brask/Particle";
};

/// How a surface is coloured and blended. The built-in shaders are listed in `ShaderNames`; content may add more.
///
/// `Fragment` is GLSL ES 3 that defines `vec4 Shade()`. `Vertex`, if given, may define `vec3 Displace(vec3 position)`,
/// which moves each corner in the mesh's space (without it, corners stay where the mesh has them), and
/// `BRASK_SHADE_VERTEX` and `void ShadeVertex(vec3 position, vec3 normal)`, which each vertex calls with its world
/// position and normal once the others are out, to work out what its surface needs per corner. Both
/// may declare uniforms, which are filled from properties of the same name, and see the material's keywords as macros.
/// What else they can use is listed in gl_program.cpp.
class Shader final : public Asset {
public:
    static void Describe(Fields<Shader>& fields);
    /// Null for an unknown name.
    static Ref<Shader> Find(std::string_view name);
    /// The same number for the same name, for as long as the process runs.
    static int PropertyToId(std::string_view name);

    /// Whether the vertex part displaces the corners, so that a mesh's bounds may not hold what it draws.
    bool MovesCorners() const;

    String Vertex;
    String Fragment;
    BlendMode Blend = BlendMode::Alpha;
    CullMode Cull = CullMode::Off;
    bool DepthTest = true;
    bool DepthWrite = false;
    int RenderQueue = RenderQueues::Transparent;
    ShaderProperties Defaults;
};

}  // namespace Brask::Engine
