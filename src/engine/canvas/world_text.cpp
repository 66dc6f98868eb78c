/*
 * Turns a text into a mesh in the object's x-y plane. A change to the text, its look, its
 * rectangle or the glyph atlas leads to OnTextChanged, which queues the widget with the canvas
 * updater at most once. RebuildMesh then arranges the shaped text and copies its quads into the
 * mesh made in OnWake. The layout works in units of the font size, and LayoutScale converts
 * between those and local units.
 */
#include "engine/canvas/world_text.h"

#include "core/fields.h"
#include "engine/canvas/canvas_updater.h"
#include "engine/canvas/quad_mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/text/glyph_atlas.h"

namespace Brask::Engine {
namespace {

/// The size that glyphs are drawn at, however large the text turns out on the screen.
constexpr float GlyphPixelSize = 40;

void CopyQuads(const QuadMesh& quads, float scale, Mesh& mesh) {
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
    for (const Quad& quad : quads.Quads) {
        // The indices are added before the quad's corners, while the count of positions is still
        // the index of its first corner.
        for (const uint32_t corner : QuadTriangles)
            triangles.push_back(static_cast<uint32_t>(positions.size()) + corner);
        for (const QuadVertex& corner : quad) {
            positions.emplace_back(corner.Position * scale, 0);
            uvs.push_back(corner.Uv);
            colors.push_back(corner.Tint.ToColor());
        }
    }
    mesh.SetVertices(std::move(positions));
    mesh.SetUvs(std::move(uvs));
    mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(triangles));
}

}  // namespace

WorldText::WorldText() {
    m_format.WordWrap = false;
}

WorldText::~WorldText() = default;

void WorldText::Describe(Fields<WorldText>& fields) {
    fields.Base<Component>()
        .Base<TextWidget>()
        .Add("Color", &WorldText::m_color)
        .Add("CharacterSize", &WorldText::m_characterSize);
}

void WorldText::SetTextColor(const Color& color) {
    if (std::exchange(m_color, color) != color) OnTextChanged();
}

void WorldText::SetCharacterSize(float size) {
    if (std::exchange(m_characterSize, size) != size) OnTextChanged();
}

Ref<MeshRenderer> WorldText::GetRenderer() const {
    return GetSceneObject() ? GetSceneObject()->GetOrAddComponent<MeshRenderer>() : nullptr;
}

float WorldText::PreferredWidth() const {
    return Shaped().SizeWithin(Infinity, m_format).x * LayoutScale();
}

void WorldText::OnWake() {
    m_mesh = Make<Mesh>();
    const Ref<MeshRenderer> renderer = GetRenderer();
    renderer->SetMesh(m_mesh);
    if (!renderer->SharedMaterial()) renderer->SetSharedMaterial(GetFont()->GetMaterial());
    // Once the atlas is cleared, the uvs in the mesh may point at glyphs that are gone, so the
    // text is built again.
    GlyphAtlas::Instance().Cleared += Bind(this, &WorldText::OnTextChanged);
}

void WorldText::OnEnable() {
    OnTextChanged();
}

void WorldText::OnDisable() {
    m_mesh->Clear();
}

void WorldText::OnRectSizeChanged() {
    OnTextChanged();
}

void WorldText::OnFieldsAnimated() {
    OnTextChanged();
}

void WorldText::OnTextChanged() {
    // The mark is set only on an active widget: a disabled one leaves it unset, so that OnEnable
    // can still queue it.
    if (IsActiveAndEnabled() && !std::exchange(m_isQueued, true)) CanvasUpdater::Instance().QueueWorldText(this);
}

void WorldText::RebuildMesh() {
    // Cleared before the early return, or a widget disabled while queued could never be queued
    // again.
    m_isQueued = false;
    if (!IsActiveAndEnabled()) return;
    ++CanvasStatistics::Instance().MeshRebuilds;
    if (const Ref<RectTransform> rect = RectTransform::Of(GetSceneObject())) {
        const Rect& box = rect->GetRect();
        // At a character size of 1 the scale is 0.1, so a box 5 wide is arranged as 50 wide, and
        // CopyQuads brings it back to 5.
        Shaped().Arrange(Rect::FromMinMax(box.Min() / LayoutScale(), box.Max() / LayoutScale()), m_format);
    } else {
        // Without a rectangle the text is aligned to an empty one at the origin. Wrapping is off
        // even if the widget asks for it, as there is no width to wrap at.
        const TextFormat aroundOrigin{
            .Typeface = nullptr, .Align = m_format.Align, .LineSpacing = m_format.LineSpacing, .WordWrap = false};
        Shaped().Arrange({}, aroundOrigin);
    }
    QuadMesh quads;
    AddGlyphs(quads, m_color, GlyphPixelSize / FontSize(), false);
    CopyQuads(quads, LayoutScale(), *m_mesh);
}

RichWorldText::RichWorldText() {
    m_format.Markup = true;
    m_format.WordWrap = true;
}

}  // namespace Brask::Engine
