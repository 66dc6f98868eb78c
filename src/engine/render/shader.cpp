#include "engine/render/shader.h"

#include "core/global.h"

namespace Brask::Engine {
namespace {

constexpr const char* TexturedSource = "vec4 Shade() { return BaseColor(); }";
constexpr const char* UnlitSource = "vec4 Shade() { return Fogged(BaseColor()); }";

constexpr const char* LitSource = R"(
uniform vec4 _EmissionColor;
vec4 Shade() {
    vec4 base = BaseColor();
    return Fogged(vec4(base.rgb * Light(normalize(v_normal)) + _EmissionColor.rgb, base.a));
})";

constexpr const char* GradientSource = R"(
uniform vec4 _Color2;
vec4 Shade() {
#ifdef _GRADIENTDIR_HORIZONTAL
    vec4 gradient = mix(_Color, _Color2, v_uv.x);
#else
    vec4 gradient = mix(_Color2, _Color, v_uv.y);
#endif
#ifndef _OVERWRITEALLCOLOR_ON
    gradient *= v_color;
#endif
    return texture(_MainTex, v_uv) * gradient;
})";

struct ShaderLibrary {
    ShaderLibrary() {
        Add("Brask/Sprite", TexturedSource, BlendMode::Alpha);
        Add("Brask/SpriteGradient", GradientSource, BlendMode::Alpha).Defaults.SetColor("_Color2", Color::White);
        Add("Brask/Additive", TexturedSource, BlendMode::Additive);
        Add("Unlit/Transparent", UnlitSource, BlendMode::Alpha).Cull = CullMode::Back;
        Add("Brask/Unlit", UnlitSource, BlendMode::Opaque);
        Add("Brask/Lit", LitSource, BlendMode::Opaque);
    }

    Shader& Add(const char* name, const char* source, BlendMode blend) {
        const auto shader = Make<Shader>();
        shader->SetName(name);
        shader->Fragment = source;
        shader->Blend = blend;
        if (blend == BlendMode::Opaque) {
            shader->Cull = CullMode::Back;
            shader->DepthWrite = true;
            shader->RenderQueue = RenderQueues::Opaque;
        }
        return *Shaders.Add(name, shader);
    }

    Map<String, Ref<Shader>> Shaders;
};

}  // namespace

void ShaderProperties::Describe(Fields<ShaderProperties>& fields) {
    fields.Add("Floats", &ShaderProperties::m_floats)
        .Add("Colors", &ShaderProperties::m_colors)
        .Add("Textures", &ShaderProperties::m_textures);
}

ShaderProperties& ShaderProperties::Globals() {
    return Global<ShaderProperties>::Get();
}

void Shader::Describe(Fields<Shader>& fields) {
    fields.Add("Name", &Shader::m_name)
        .Add("Vertex", &Shader::Vertex)
        .Add("Fragment", &Shader::Fragment)
        .Add("Blend", &Shader::Blend)
        .Add("Cull", &Shader::Cull)
        .Add("DepthTest", &Shader::DepthTest)
        .Add("DepthWrite", &Shader::DepthWrite)
        .Add("RenderQueue", &Shader::RenderQueue)
        .Add("Defaults", &Shader::Defaults);
}

Ref<Shader> Shader::Find(std::string_view name) {
    return Global<ShaderLibrary>::Get().Shaders.GetOrDefault(name);
}

void Shader::Register(const Ref<Shader>& shader) {
    Global<ShaderLibrary>::Get().Shaders.Set(shader->Name(), shader);
}

}  // namespace Brask::Engine
