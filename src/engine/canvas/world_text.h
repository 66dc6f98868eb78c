#pragma once

#include "engine/canvas/text_widget.h"
#include "engine/scene/component.h"

namespace Brask::Engine {

class Mesh;
class MeshRenderer;

/// Text in the 3D world, in its object's x-y plane. It feeds the object's mesh renderer, and adds one if there is none.
/// On a rect transform it is laid out in the rectangle; otherwise the alignment names the corner or edge of the text
/// that lies at the object's origin.
class WorldText : public Component, public TextWidget {
public:
    /// Local units for one unit of the font size, at a character size of 1.
    static constexpr float UnitsPerFontUnit = 0.1f;

    WorldText();
    ~WorldText() override;
    static void Describe(Fields<WorldText>& fields);

    Color TextColor() const override { return m_color; }
    void SetTextColor(const Color& color) override;
    float CharacterSize() const { return m_characterSize; }
    void SetCharacterSize(float size);
    Ref<MeshRenderer> GetRenderer() const;

    // In local units.
    float PreferredWidth() const;

protected:
    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectSizeChanged() override;
    void OnFieldsAnimated() override;
    void OnTextChanged() override;
    float LayoutScale() const override { return m_characterSize * UnitsPerFontUnit; }

private:
    friend class CanvasUpdater;

    void RebuildMesh();

    Color m_color = Color::White;
    float m_characterSize = 1;
    Ref<Mesh> m_mesh;
    bool m_isQueued = false;
};

/// World text that reads tags and wraps in its rectangle.
class RichWorldText : public WorldText {
public:
    RichWorldText();
};

}  // namespace Brask::Engine
