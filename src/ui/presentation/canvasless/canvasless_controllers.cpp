/*
 * Lets sprites and texts that are drawn by world renderers sort with their container and take part
 * in layout. On waking, a controller takes its renderer's own order as an offset; while enabled,
 * it adds that offset to each base order the container announces. The sprite controller scales its
 * object to fill the rectangle, whereas the text controller measures the text, caches the sizes
 * for layout and can resize the rectangle. Neither watches for new content, so whoever changes it
 * must call UpdateScale or OnTextChanged.
 */
#include "ui/presentation/canvasless/canvasless_controllers.h"

#include <algorithm>

#include "core/fields.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/canvasless/canvasless_ui_container.h"

namespace Brask {

using Engine::RectTransform;

void CanvaslessUIRendererOrderController::InitializeRenderer(const Ref<Engine::Drawable>& renderer) {
    // Must run before a base order has been added. A renderer at 3 gives the offset 3 and goes to
    // 103 with a base of 100; taken again then, the offset would be 103 and the same base would
    // give 203.
    m_renderer = renderer;
    m_relativeOrderInLayer = renderer->SortingOrder();
}

void CanvaslessUIRendererOrderController::SetOrderInLayer(int order) {
    // The order is stored even without a renderer. Setting the same order again leaves the
    // renderer alone, and with it the base that was already added.
    if (std::exchange(m_relativeOrderInLayer, order) != order && m_renderer) m_renderer->SetSortingOrder(order);
}

int CanvaslessUIRendererOrderController::CurrentAbsoluteSortingOrder() const {
    return m_renderer ? m_renderer->SortingOrder() : m_relativeOrderInLayer;
}

void CanvaslessUIRendererOrderController::OnEnable() {
    // The container is kept across disabling and is looked for again only when there is none.
    // Without one, the renderer keeps its own order.
    if (!m_canvaslessUiContainer) m_canvaslessUiContainer = GetComponentInParent<CanvaslessUIContainer>();
    if (!m_canvaslessUiContainer) return;
    m_containerSubscription.Add(m_canvaslessUiContainer->BaseSortingOrderChanged,
                                Bind(this, &CanvaslessUIRendererOrderController::OnBaseSortingOrderChanged));
}

void CanvaslessUIRendererOrderController::OnBaseSortingOrderChanged(int baseOrder) {
    // Starts from the stored offset and not from the renderer's present order, so that successive
    // bases do not add up.
    if (m_renderer) m_renderer->SetSortingOrder(baseOrder + m_relativeOrderInLayer);
}

void CanvaslessUISpriteOrderController::Describe(Fields<CanvaslessUISpriteOrderController>& fields) {
    fields.Base<Component>().Add("SpriteRenderer", &CanvaslessUISpriteOrderController::SpriteRenderer);
}

void CanvaslessUISpriteOrderController::OnWake() {
    if (!SpriteRenderer) SpriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!SpriteRenderer) return;
    InitializeRenderer(SpriteRenderer);
    SpriteRenderer->SetSortingLayerName("UI_3D_Sprites");
}

float CanvaslessUISpriteController::PixelsPerUnit() const {
    const auto sprite = CurrentSprite();
    return sprite ? sprite->PixelsPerUnit() : DEFAULT_PIXELS_PER_UNIT;
}

void CanvaslessUISpriteController::UpdateScale() {
    const auto rect = RectTransform::Of(GetSceneObject());
    const Vector2 nativeSize = NativeSize();
    // A zero size means there is no sprite or an empty one, and would be divided by below. Passing
    // this check also proves that SpriteRenderer is set.
    if (!rect || !GetSceneObject()->ActiveSelf() || nativeSize.x == 0 || nativeSize.y == 0) return;
    // Width and height are scaled separately, so the proportions may change. A sprite of 200 by
    // 100 pixels at 100 pixels per unit is 2 by 1 units; in a rectangle of 4 by 3 its scale
    // becomes 2 by 3. The depth scale is kept.
    if (SpriteRenderer->Enabled()) rect->SetLocalScale({rect->Size() / nativeSize, rect->LocalScale().z});
}

void CanvaslessUISpriteController::OnEnable() {
    CanvaslessUISpriteOrderController::OnEnable();
    // Catches up with changes of size or sprite that were skipped while the object was switched
    // off.
    UpdateScale();
}

Ref<Engine::Sprite> CanvaslessUISpriteController::CurrentSprite() const {
    return SpriteRenderer ? SpriteRenderer->GetSprite() : nullptr;
}

Vector2 CanvaslessUISpriteController::NativeSize() const {
    const auto sprite = CurrentSprite();
    // The area is in pixels, and the division turns it into the units of the rectangle.
    return sprite ? sprite->Area().Size() / PixelsPerUnit() : Vector2(0);
}

void CanvaslessUITextOrderController::Describe(Fields<CanvaslessUITextOrderController>& fields) {
    fields.Base<Component>()
        .Add("MeshRenderer", &CanvaslessUITextOrderController::MeshRenderer)
        .Add("RelativeOrderInLayer", &CanvaslessUITextOrderController::RelativeOrderInLayer);
}

void CanvaslessUITextOrderController::OnWake() {
    if (!MeshRenderer) {
        // A world text that wakes after this has yet to add its renderer.
        MeshRenderer = GetComponent<Engine::WorldText>() ? GetSceneObject()->GetOrAddComponent<Engine::MeshRenderer>()
                                                         : GetComponent<Engine::MeshRenderer>();
    }
    if (!MeshRenderer) return;
    InitializeRenderer(MeshRenderer);
    MeshRenderer->SetSortingLayerName("UI_3D_Text");
}

void CanvaslessUITextController::Describe(Fields<CanvaslessUITextController>& fields) {
    using Self = CanvaslessUITextController;
    fields.Base<CanvaslessUITextOrderController>()
        .Add("TextMesh", &Self::m_textMesh)
        .Add("FitRectToWidth", &Self::FitRectToWidth)
        .Add("FitRectToHeight", &Self::FitRectToHeight)
        .Add("IgnoreLayout", &Self::m_ignoreLayout)
        .Add("LayoutMinWidth", &Self::LayoutMinWidth)
        .Add("LayoutMinHeight", &Self::LayoutMinHeight);
}

void CanvaslessUITextController::CalculateLayoutInputHorizontal() {
    // Measured afresh before PreferredWidth is used, which would otherwise give the width of the
    // earlier text.
    m_cachedWidth = MeasureWidth();
    // The minimum counts here too: a text 2.5 wide with a LayoutMinWidth of 4 gets a rectangle 4
    // wide.
    if (FitRectToWidth) FitRect(0, PreferredWidth());
}

void CanvaslessUITextController::CalculateLayoutInputVertical() {
    m_cachedHeight = MeasureHeight();
    if (FitRectToHeight) FitRect(1, PreferredHeight());
}

float CanvaslessUITextController::PreferredWidth() const {
    // Layout may ask before the first measurement. After that the cached value stands until the
    // next calculation, even if the text changes.
    if (m_cachedWidth < 0) m_cachedWidth = MeasureWidth();
    return std::max(m_cachedWidth, LayoutMinWidth);
}

float CanvaslessUITextController::PreferredHeight() const {
    if (m_cachedHeight < 0) m_cachedHeight = MeasureHeight();
    return std::max(m_cachedHeight, LayoutMinHeight);
}

void CanvaslessUITextController::OnTextChanged() {
    CalculateLayoutInputHorizontal();
    CalculateLayoutInputVertical();
    // Marked after measuring, so that the new layout pass finds the new sizes. An inactive object
    // is left out, and OnEnable makes up for it.
    if (GetSceneObject()->ActiveInHierarchy()) Engine::Layout::MarkDirty(RectTransform::Of(GetSceneObject()));
}

void CanvaslessUITextController::OnEnable() {
    CanvaslessUITextOrderController::OnEnable();
    OnTextChanged();
}

Ref<Engine::WorldText> CanvaslessUITextController::TextMesh() const {
    // Looked up on each call and not stored, so a text component that is added later is still
    // found.
    return m_textMesh ? m_textMesh : GetComponent<Engine::WorldText>();
}

float CanvaslessUITextController::MeasureWidth() const {
    const auto text = TextMesh();
    return text ? text->MeasureWidth(text->Text()) : 0;
}

float CanvaslessUITextController::MeasureHeight() const {
    const auto text = TextMesh();
    if (!text) return 0;
    // Only line breaks in the text count, not wrapping. An empty text is one line high, and a
    // break at the end adds a line.
    const auto lines = static_cast<float>(1 + std::ranges::count(text->Text().View(), '\n'));
    const float lineHeight = Engine::Font::LineHeightPerSize * text->FontSize() * text->LineSpacing();
    // Two lines with a line height of 20 and a character size of 1 give 2 * 20 * 1 * 0.1 = 4.
    return lines * lineHeight * text->CharacterSize() * TEXTMESH_SIZE_MULTIPLIER;
}

void CanvaslessUITextController::FitRect(int axis, float size) {
    // Axis 0 is the width and 1 the height. An object without a rectangle is left as it is.
    if (const auto rect = RectTransform::Of(GetSceneObject())) rect->SetSizeAlong(axis, size);
}

}  // namespace Brask
