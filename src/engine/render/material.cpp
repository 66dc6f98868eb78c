/*
 * Resolves each property in two layers, the material's own values and then the shader's defaults,
 * before falling back to a fixed value. The getters use `m_shader` without a null check, so the
 * constructors and both shader setters have to leave one in place. A texture's scale and offset
 * share one vector, stored under a name derived from the texture's. Changes to the shader,
 * keywords and render queue are reported through `ShownChanges`.
 */
#include "engine/render/material.h"

#include "core/global.h"

namespace Brask::Engine {

Material::Material() : Material(nullptr) {}

Material::Material(Ref<Shader> shader) {
    SetShader(std::move(shader));
}

void Material::Describe(Fields<Material>& fields) {
    fields.Base<ShaderProperties>()
        .Add("Name", &Material::m_name)
        .Property("ShaderName", &Material::ShaderName, &Material::SetShaderName)
        .Property("Shader", &Material::GetShader, &Material::SetShader)
        .Add("Keywords", &Material::m_keywords)
        .Add("RenderQueue", &Material::m_renderQueue);
}

const Ref<Material>& Material::Default() {
    struct DefaultMaterial {
        Ref<Material> Shared = Make<Material>();
    };
    return Global<DefaultMaterial>::Get().Shared;
}

Ref<Material> Material::Copy() const {
    auto copy = Make<Material>(m_shader);
    // Assigns only the `ShaderProperties` part, so the remaining members follow by hand; a new
    // member of `Material` has to be added here too.
    static_cast<ShaderProperties&>(*copy) = *this;
    copy->m_name = m_name;
    copy->m_keywords = m_keywords;
    copy->m_renderQueue = m_renderQueue;
    return copy;
}

void Material::SetShader(Ref<Shader> shader) {
    Ref<Shader> chosen = shader ? std::move(shader) : Shader::Find("Brask/Sprite");
    if (chosen == m_shader) return;
    m_shader = std::move(chosen);
    ShownChanges::Mark();
}

void Material::SetShaderName(const String& name) {
    const Ref<Shader> shader = Shader::Find(name);
    // Thrown before anything is assigned, so an unknown name leaves the material with the shader
    // it had.
    if (!shader) throw ArgumentError(fmt::format("There is no shader \"{}\"", name));
    m_shader = shader;
    ShownChanges::Mark();
}

bool Material::HasProperty(const ShaderPropertyId& id) const {
    const std::string_view name = id;
    const auto has = [&](const ShaderProperties& set) {
        return set.FindFloat(name) || set.FindColor(name) || set.FindTexture(name);
    };
    // The two main names count as present even when nothing sets them, so `GetVector` on an unset
    // "_Color" gives white rather than zero.
    return name == MainColorName || name == MainTextureName || has(*this) || has(m_shader->Defaults);
}

float Material::GetFloat(const ShaderPropertyId& id) const {
    const std::string_view name = id;
    const float* value = FindFloat(name) ? FindFloat(name) : m_shader->Defaults.FindFloat(name);
    return value ? *value : 0;
}

int Material::GetInt(const ShaderPropertyId& id) const {
    // Rounds halves away from zero: 2.5 reads as 3 and -2.5 as -3.
    return static_cast<int>(std::lround(GetFloat(id)));
}

Color Material::GetColor(const ShaderPropertyId& id) const {
    const std::string_view name = id;
    const Color* value = FindColor(name) ? FindColor(name) : m_shader->Defaults.FindColor(name);
    return value ? *value : Color::White;
}

Vector4 Material::GetVector(const ShaderPropertyId& id) const {
    // Checked first because `GetColor` would answer white, that is all ones, for an unknown name.
    return HasProperty(id) ? GetColor(id).ToVector() : Vector4(0);
}

Ref<Texture> Material::GetTexture(const ShaderPropertyId& id) const {
    const std::string_view name = id;
    const Ref<Texture>* value = FindTexture(name) ? FindTexture(name) : m_shader->Defaults.FindTexture(name);
    return value ? *value : nullptr;
}

namespace {

String TilingOf(const ShaderPropertyId& texture) {
    return String(fmt::format("{}{}", texture.Name(), Material::TilingSuffix));
}

}  // namespace

Vector2 Material::GetTextureScale(const ShaderPropertyId& texture) const {
    const String tiling = TilingOf(texture);
    // An unset tiling has to read as 1, since the zero vector from `GetVector` would shrink the
    // texture coordinates to a single point.
    return HasProperty(tiling) ? Vector2(GetVector(tiling)) : Vector2(1);
}

Vector2 Material::GetTextureOffset(const ShaderPropertyId& texture) const {
    const String tiling = TilingOf(texture);
    return HasProperty(tiling) ? Vector2(GetVector(tiling).z, GetVector(tiling).w) : Vector2(0);
}

void Material::SetTextureScale(const ShaderPropertyId& texture, const Vector2& scale) {
    // The vector holds the scale in x and y and the offset in z and w, so the other half is read
    // and written back. A scale of (2, 2) with no offset set stores (2, 2, 0, 0); an offset that
    // came from the shader's defaults becomes the material's own.
    SetVector(TilingOf(texture), Vector4(scale, GetTextureOffset(texture)));
}

void Material::SetTextureOffset(const ShaderPropertyId& texture, const Vector2& offset) {
    SetVector(TilingOf(texture), Vector4(GetTextureScale(texture), offset));
}

void Material::SetMainTextureTiling(const Vector2& scale, const Vector2& offset) {
    // `TilingName` equals what `TilingOf` makes of "_MainTex", so the scale and offset getters
    // read this value back.
    SetVector(TilingName, Vector4(scale, offset));
}

void Material::SetKeyword(std::string_view keyword, bool enabled) {
    // Beyond this check a keyword to enable is known to be missing, which keeps the list free of
    // duplicates.
    if (IsKeywordEnabled(keyword) == enabled) return;
    std::erase(m_keywords, keyword);
    // Sorted, so that materials with the same keywords share a compiled program.
    if (enabled) m_keywords.emplace_back(keyword);
    std::ranges::sort(m_keywords);
    ShownChanges::Mark();
}

}  // namespace Brask::Engine
