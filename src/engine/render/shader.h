#pragma once

#include "core/containers.h"
#include "engine/math/color.h"
#include "engine/render/texture.h"

namespace Brask::Engine {

BRASK_ENUM(BlendMode, Opaque, Alpha, Premultiplied, Additive, Multiply);
/// Which faces are left out. The front of a triangle is the side from which it runs clockwise.
BRASK_ENUM(CullMode, Off, Back, Front);

/// Drawing order within a camera. From `Transparent` on, things are drawn from far to near.
struct RenderQueues {
    static constexpr int Background = 1000;
    static constexpr int Opaque = 2000;
    static constexpr int Transparent = 3000;
    static constexpr int Overlay = 4000;
};

/// Values for a shader's uniforms, by name. A colour and a vector of one name are the same property.
class ShaderProperties {
public:
    static void Describe(Fields<ShaderProperties>& fields);
    /// What a shader gets for a property that its material does not set.
    static ShaderProperties& Globals();

    void SetFloat(String name, float value) { m_floats.Set(std::move(name), value); }
    void SetColor(String name, const Color& value) { m_colors.Set(std::move(name), value); }
    void SetVector(String name, const Vector4& value) { SetColor(std::move(name), Color::FromVector(value)); }
    void SetTexture(String name, Ref<Texture> value) { m_textures.Set(std::move(name), std::move(value)); }

    // Null for a property that is not set.
    const float* FindFloat(std::string_view name) const { return m_floats.Find(name); }
    const Color* FindColor(std::string_view name) const { return m_colors.Find(name); }
    const Ref<Texture>* FindTexture(std::string_view name) const { return m_textures.Find(name); }

private:
    Map<String, float> m_floats;
    Map<String, Color> m_colors;
    Map<String, Ref<Texture>> m_textures;
};

/// How a surface is coloured and blended. Built in are "Brask/Sprite" (blended; the default for 2D triangles),
/// "Brask/SpriteGradient", "Brask/Additive", "Unlit/Transparent", "Brask/Unlit" and "Brask/Lit"; content may add more.
///
/// `Fragment` is GLSL ES 3 that defines `vec4 Shade()`, and `Vertex`, if given, `vec3 Displace(vec3 position)`. Both
/// may declare uniforms, which are filled from properties of the same name, and see the material's keywords as macros.
/// What else they can use is listed in gl_program.cpp.
class Shader final : public Asset {
public:
    static void Describe(Fields<Shader>& fields);
    /// Null for an unknown name.
    static Ref<Shader> Find(std::string_view name);
    /// Lets `Find` return the shader, in place of any other of its name.
    static void Register(const Ref<Shader>& shader);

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
