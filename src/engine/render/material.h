#pragma once

#include "engine/render/shader.h"

namespace Brask::Engine {

/// A shader with values for its properties. In a document:
/// `{"ShaderName": "Brask/Lit", "Colors": {"_Color": "#80A0FF"}, "Textures": {"_MainTex": "hull"}}`, or "Shader" for a
/// shader that is an asset.
///
/// A material is shared: a write reaches everything drawn with it. A drawable's `OwnMaterial` gives it a private copy
/// on first use, for the changes that only one object should show.
class Material final : public Asset, public ShaderProperties {
public:
    static constexpr const char* MainColorName = "_Color";
    static constexpr const char* MainTextureName = "_MainTex";
    static constexpr const char* TilingName = "_MainTexTiling";
    /// What a texture's scale and offset are kept under: the texture's name and this.
    static constexpr const char* TilingSuffix = "Tiling";

    /// With "Brask/Sprite".
    Material();
    explicit Material(Ref<Shader> shader);
    static void Describe(Fields<Material>& fields);
    /// Shared by everything that is drawn without a material; do not change it.
    static const Ref<Material>& Default();

    Ref<Material> Copy() const;

    const Ref<Shader>& GetShader() const { return m_shader; }
    /// Null stands for "Brask/Sprite".
    void SetShader(Ref<Shader> shader);

    // A property that is not set reads as the shader's default, or else as 0, white and null.
    bool HasProperty(const ShaderPropertyId& name) const;
    float GetFloat(const ShaderPropertyId& name) const;
    /// The float, rounded.
    int GetInt(const ShaderPropertyId& name) const;
    Color GetColor(const ShaderPropertyId& name) const;
    Vector4 GetVector(const ShaderPropertyId& name) const;
    Ref<Texture> GetTexture(const ShaderPropertyId& name) const;
    /// Texture coordinates for that texture are multiplied by the scale, then moved by the offset. Shaders apply it to
    /// the main texture.
    Vector2 GetTextureScale(const ShaderPropertyId& texture) const;
    Vector2 GetTextureOffset(const ShaderPropertyId& texture) const;
    void SetTextureScale(const ShaderPropertyId& texture, const Vector2& scale);
    void SetTextureOffset(const ShaderPropertyId& texture, const Vector2& offset);

    Color MainColor() const { return GetColor(MainColorName); }
    void SetMainColor(const Color& color) { SetColor(MainColorName, color); }
    Ref<Texture> MainTexture() const { return GetTexture(MainTextureName); }
    void SetMainTexture(Ref<Texture> texture) { SetTexture(MainTextureName, std::move(texture)); }
    void SetMainTextureTiling(const Vector2& scale, const Vector2& offset);

    bool IsKeywordEnabled(std::string_view keyword) const { return Contains(m_keywords, keyword); }
    void SetKeyword(std::string_view keyword, bool enabled);
    const std::vector<String>& Keywords() const { return m_keywords; }

    /// The shader's, unless set to 0 or above.
    int RenderQueue() const { return m_renderQueue >= 0 ? m_renderQueue : GetShader()->RenderQueue; }
    void SetRenderQueue(int queue) {
        if (std::exchange(m_renderQueue, queue) == queue) return;
        ShownChanges::Mark();
    }

private:
    String ShaderName() const { return m_shader->Name(); }
    void SetShaderName(const String& name);

    Ref<Shader> m_shader;
    std::vector<String> m_keywords;
    int m_renderQueue = -1;
};

}  // namespace Brask::Engine
