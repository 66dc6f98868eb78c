#pragma once

#include "engine/render/shader.h"

namespace Brask::Engine {

/// A shader with values for its properties. In a document:
/// `{"ShaderName": "Brask/Lit", "Colors": {"_Color": "#80A0FF"}, "Textures": {"_MainTex": "hull"}}`, or "Shader" for a
/// shader that is an asset.
class Material final : public Asset, public ShaderProperties {
public:
    static constexpr const char* MainColorName = "_Color";
    static constexpr const char* MainTextureName = "_MainTex";
    static constexpr const char* TilingName = "_MainTexTiling";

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
    bool HasProperty(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Ref<Texture> GetTexture(std::string_view name) const;

    Color MainColor() const { return GetColor(MainColorName); }
    void SetMainColor(const Color& color) { SetColor(MainColorName, color); }
    Ref<Texture> MainTexture() const { return GetTexture(MainTextureName); }
    void SetMainTexture(Ref<Texture> texture) { SetTexture(MainTextureName, std::move(texture)); }
    /// Texture coordinates are multiplied by the scale, then moved by the offset.
    void SetMainTextureTiling(const Vector2& scale, const Vector2& offset);

    bool IsKeywordEnabled(std::string_view keyword) const { return Contains(m_keywords, keyword); }
    void SetKeyword(std::string_view keyword, bool enabled);
    const std::vector<String>& Keywords() const { return m_keywords; }

    /// The shader's, unless set to 0 or above.
    int RenderQueue() const { return m_renderQueue >= 0 ? m_renderQueue : GetShader()->RenderQueue; }
    void SetRenderQueue(int queue) { m_renderQueue = queue; }

private:
    String ShaderName() const { return m_shader->Name(); }
    void SetShaderName(const String& name);

    Ref<Shader> m_shader;
    std::vector<String> m_keywords;
    int m_renderQueue = -1;
};

}  // namespace Brask::Engine
