#include "engine/render/shader.h"

#include "core/global.h"

namespace Brask::Engine {
namespace {

// Sun, ambient and a soft highlight, then emission (switched by `_PowerOn`) and a rim that lights the edges, all worked
// out at the corners: the art is low-poly with flat faces, over which the light does not change, and the highlight,
// the rim and the fog change slowly. A pixel reads its texture and applies what its corners give, the light and the
// tint as a scale and the highlight, emission, rim and fog as an offset, which keeps a software device to a few
// operations a pixel for most of the base.
constexpr const char* LitVertexSource = R"(
uniform vec4 _Color, _MainColor, _EmissionColor, _RimColor, _SpecColor;
uniform float _RimPower, _Shininess, _PowerOn, _TransparencyAmt;
out vec4 v_litScale;
out vec3 v_litOffset;
#define BRASK_SHADE_VERTEX 1
void ShadeVertex(vec3 position, vec3 worldNormal) {
    vec3 normal = normalize(worldNormal);
    vec3 toEye = normalize(u_cameraPosition - position);
    vec3 halfway = normalize(toEye - u_sunDirection);
    float facing = max(dot(normal, -u_sunDirection), 0.0);
    vec3 highlight = _SpecColor.rgb * u_sunColor * pow(max(dot(normal, halfway), 0.0), _Shininess) * sign(facing);
    float rim = pow(1.0 - clamp(dot(normal, toEye), 0.0, 1.0), _RimPower);
    vec3 added = highlight + _EmissionColor.rgb * _PowerOn + _RimColor.rgb * _RimColor.a * rim;
    vec4 tint = _Color * v_color * _MainColor;
#ifdef BRASK_TRANSPARENT
    tint.a *= 1.0 - clamp(_TransparencyAmt, 0.0, 1.0);
#endif
    float fog = FogAt(position) * u_fogColor.a;
    v_litScale = vec4(tint.rgb * Light(normal) * (1.0 - fog), tint.a);
    v_litOffset = added * (1.0 - fog) + u_fogColor.rgb * fog;
})";

constexpr const char* LitSource = R"(
in vec4 v_litScale;
in vec3 v_litOffset;
vec4 Shade() {
    vec4 texel = MainTexel();
    return vec4(texel.rgb * v_litScale.rgb + v_litOffset, texel.a * v_litScale.a);
})";

constexpr const char* TexturedSource = "vec4 Shade() { return BaseColor(); }";
constexpr const char* UnlitSource = "vec4 Shade() { return Fogged(BaseColor()); }";
constexpr const char* AdditiveSource = "vec4 Shade() { return FoggedAdditive(BaseColor()); }";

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
    return MainTexel() * gradient;
})";

// The splat map covers `_TerrainSize` (width and depth, then the corner of least x and z) of the ground; its red,
// green, blue and alpha weigh the four layers, tiled `_SplatTiling` times a world unit. A layer is a grain of
// brightness, the same channel of `_Splat`, times its colour `_SplatColor0` to `_SplatColor3`. With
// `_TERRAIN_BLENDED`, `_Splat` is the ground's colour over `_TerrainSize` with the layers blended in advance: the one
// texture read a pixel that a software device can afford for most of the screen. The places on the maps, the light
// and the fog are worked out at the corners, as for lit surfaces: the ground's light changes slowly across it.
constexpr const char* TerrainVertexSource = R"(
uniform vec4 _Color, _TerrainSize;
uniform float _SplatTiling, _AlbedoMultiplier;
out vec2 v_ground;
#ifndef _TERRAIN_BLENDED
out vec2 v_grain;
#endif
out vec3 v_groundScale, v_groundOffset;
#define BRASK_SHADE_VERTEX 1
void ShadeVertex(vec3 position, vec3 normal) {
    v_ground = (position.xz - _TerrainSize.zw) / max(_TerrainSize.xy, vec2(1e-4));
#ifndef _TERRAIN_BLENDED
    v_grain = position.xz * _SplatTiling;
#endif
    float fog = FogAt(position) * u_fogColor.a;
    v_groundScale = _Color.rgb * v_color.rgb * _AlbedoMultiplier * Light(normalize(normal)) * (1.0 - fog);
    v_groundOffset = u_fogColor.rgb * fog;
})";

constexpr const char* TerrainSource = R"(
uniform sampler2D _TerrainTex, _Splat;
uniform vec4 _SplatColor0, _SplatColor1, _SplatColor2, _SplatColor3;
in vec2 v_ground;
#ifndef _TERRAIN_BLENDED
in vec2 v_grain;
#endif
in vec3 v_groundScale, v_groundOffset;
vec4 Shade() {
#ifdef _TERRAIN_BLENDED
    vec3 albedo = texture(_Splat, v_ground).rgb;
#else
    vec4 weights = texture(_TerrainTex, v_ground);
    float total = dot(weights, vec4(1.0));
    weights = total > 1e-3 ? weights / total : vec4(1.0, 0.0, 0.0, 0.0);
    weights *= texture(_Splat, v_grain);
    vec3 albedo = _SplatColor0.rgb * weights.r + _SplatColor1.rgb * weights.g + _SplatColor2.rgb * weights.b +
                  _SplatColor3.rgb * weights.a;
#endif
    return vec4(albedo * v_groundScale + v_groundOffset, 1.0);
})";

// `_WipeDir`: 0 right to left, 1 left to right, 2 downwards, 3 upwards, 4 from the edges in, 5 from the centre out.
constexpr const char* WipeSource = R"(
uniform float _WipeValue, _WipeDir;
vec4 Shade() {
    int direction = int(_WipeDir + 0.5);
    float position;
    if (direction == 0) position = 1.0 - v_uv.x;
    else if (direction == 1) position = v_uv.x;
    else if (direction == 2) position = 1.0 - v_uv.y;
    else if (direction == 3) position = v_uv.y;
    else {
        float radius = distance(v_uv, vec2(0.5)) / 0.7072;
        position = direction == 4 ? 1.0 - radius : radius;
    }
    const float softness = 0.05;
    float covered = 1.0 - smoothstep(-softness, softness, position - _WipeValue * (1.0 + 2.0 * softness) + softness);
    vec4 color = BaseColor();
    return vec4(color.rgb, color.a * covered);
})";

constexpr const char* ParticleSource = R"(
vec4 Shade() {
    float fromCentre = length(v_uv - 0.5) * 2.0;
    float glow = 1.0 - smoothstep(0.0, 1.0, fromCentre);
    vec4 color = BaseColor();
    return FoggedAdditive(vec4(color.rgb, color.a * glow * glow));
})";

struct ShaderLibrary {
    ShaderLibrary() {
        Add(ShaderNames::Sprite, TexturedSource, BlendMode::Alpha);
        Add(ShaderNames::SpriteGradient, GradientSource, BlendMode::Alpha).Defaults.SetColor("_Color2", Color::White);
        Add(ShaderNames::Additive, AdditiveSource, BlendMode::Additive);
        Add(ShaderNames::UnlitTransparent, UnlitSource, BlendMode::Alpha).Cull = CullMode::Back;
        Add(ShaderNames::Unlit, UnlitSource, BlendMode::Opaque);
        SetLitDefaults(Add(ShaderNames::Lit, LitSource, BlendMode::Opaque));
        Shader& litTransparent = Add(ShaderNames::LitTransparent, LitSource, BlendMode::Alpha);
        litTransparent.Cull = CullMode::Back;
        SetLitDefaults(litTransparent);
        litTransparent.Vertex = "#define BRASK_TRANSPARENT 1\n" + litTransparent.Vertex;

        // The dearest surface to shade, and most of the screen, under the buildings, their slots and the roads.
        Shader& terrain = Add(ShaderNames::Terrain, TerrainSource, BlendMode::Opaque);
        terrain.Vertex = TerrainVertexSource;
        terrain.RenderQueue = RenderQueues::Ground;
        terrain.Defaults.SetVector("_TerrainSize", {100, 100, -50, -50});
        terrain.Defaults.SetFloat("_SplatTiling", 0.1f);
        terrain.Defaults.SetFloat("_AlbedoMultiplier", 1);
        for (const char* layer : {"_SplatColor0", "_SplatColor1", "_SplatColor2", "_SplatColor3"})
            terrain.Defaults.SetColor(layer, Color::White);

        Shader& wipe = Add(ShaderNames::Wipe, WipeSource, BlendMode::Alpha);
        wipe.DepthTest = false;
        wipe.RenderQueue = RenderQueues::Overlay;
        wipe.Defaults.SetColor("_Color", Color::Black);

        Add(ShaderNames::Particle, ParticleSource, BlendMode::Additive);
    }

    static void SetLitDefaults(Shader& shader) {
        shader.Vertex = LitVertexSource;
        shader.Defaults.SetColor("_MainColor", Color::White);
        shader.Defaults.SetColor("_EmissionColor", Color::Black);
        shader.Defaults.SetColor("_RimColor", Color(1, 1, 1, 0));
        shader.Defaults.SetColor("_SpecColor", Color(0.25f, 0.25f, 0.25f));
        shader.Defaults.SetFloat("_RimPower", 3);
        shader.Defaults.SetFloat("_Shininess", 24);
        shader.Defaults.SetFloat("_PowerOn", 1);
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

struct PropertyIds {
    Map<String, int> ByName;
    std::vector<String> Names;
};

}  // namespace

ShaderPropertyId::ShaderPropertyId(int id) {
    const auto& names = Global<PropertyIds>::Get().Names;
    if (id < 0 || id >= CountOf(names)) throw ArgumentError(fmt::format("No shader property has the id {}", id));
    m_name = names[static_cast<size_t>(id)];
}

void ShaderProperties::ClearProperty(std::string_view name) {
    m_floats.Remove(name);
    m_colors.Remove(name);
    m_textures.Remove(name);
    ShownChanges::Mark();
}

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

bool Shader::MovesCorners() const {
    return Vertex.Str().find("Displace") != std::string::npos;
}

Ref<Shader> Shader::Find(std::string_view name) {
    return Global<ShaderLibrary>::Get().Shaders.GetOrDefault(name);
}

int Shader::PropertyToId(std::string_view name) {
    PropertyIds& ids = Global<PropertyIds>::Get();
    if (const int* known = ids.ByName.Find(name)) return *known;
    const int id = CountOf(ids.Names);
    ids.Names.emplace_back(name);
    ids.ByName.Set(String(name), id);
    return id;
}

}  // namespace Brask::Engine
