/*
 * Shows a list of options as a copy of a template and reports the one that is picked. `Show`
 * copies the template, makes a row for each option, turns the list over when it would leave the
 * canvas, and lays an invisible blocker beneath it. Both objects stay until `Hide`, which a picked
 * row, a click on the blocker or disabling the dropdown calls. The index in `m_value` decides the
 * caption.
 */
#include "engine/canvas/dropdown.h"

#include "core/fields.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/toggle.h"
#include "engine/render/sprite.h"

namespace Brask::Engine {
namespace {

constexpr int ListSortingOrder = 30000;

// A canvas of its own that overrides sorting lifts the object out of its parent's order; sharing
// the root's layer leaves the order number to decide.
void DrawOnTop(SceneObject& object, const Canvas& root, int order) {
    const auto canvas = object.GetOrAddComponent<Canvas>();
    canvas->SetSortingLayer(root.SortingLayer());
    canvas->SetSortingOrder(order);
    canvas->SetOverridesSorting(true);
}

/// In a copy of `original`, what stands where `part` does in the original.
template <class T>
Ref<T> CounterpartOf(const Ref<T>& part, const Ref<SceneObject>& original, const Ref<SceneObject>& copy) {
    // A copy has the same tree, so the part's position in the search, inactive objects included,
    // finds its twin. A null part gives null.
    const int index = part ? IndexOf(original->GetComponentsInChildren<T>(Include::Inactive), part) : -1;
    return index < 0 ? nullptr : At(copy->GetComponentsInChildren<T>(Include::Inactive), index);
}

void ShowOption(const DropdownOption& option, const Ref<CanvasText>& text, const Ref<CanvasImage>& image) {
    if (text) text->SetText(option.Text);
    if (!image) return;
    image->SetSprite(option.Picture);
    // Without a picture the image would show as a plain rectangle of its colour, so it is switched
    // off.
    image->SetEnabled(static_cast<bool>(option.Picture));
}

}  // namespace

void DropdownOption::Describe(Fields<DropdownOption>& fields) {
    fields.Add("Text", &DropdownOption::Text).Add("Picture", &DropdownOption::Picture);
}

void Dropdown::Describe(Fields<Dropdown>& fields) {
    fields.Base<Selectable>()
        .Add("Template", &Dropdown::m_template)
        .Add("CaptionText", &Dropdown::m_captionText)
        .Add("CaptionImage", &Dropdown::m_captionImage)
        .Add("ItemText", &Dropdown::m_itemText)
        .Add("ItemImage", &Dropdown::m_itemImage)
        .Add("Options", &Dropdown::m_options)
        .Add("Value", &Dropdown::m_value);
    WidgetEvent<int>::AddTo(fields, "OnValueChanged", &Dropdown::ValueChanged);
}

void Dropdown::SetValue(int index) {
    // Values out of range are limited, so 7 with three options picks 2; with no options, or no
    // change, nothing is raised.
    if (m_options.empty() || !Assign(m_value, Clamp(index, 0, CountOf(m_options) - 1))) return;
    // A listener may destroy the dropdown; this reference keeps it alive until the call ends.
    const Ref self(this);
    RefreshCaption();
    ValueChanged.Raise(m_value);
}

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
    m_options = std::move(options);
    // The choice can move without an event here: index 4 becomes 1 when two options are left, and
    // 0 when none are.
    m_value = Clamp(m_value, 0, std::max(CountOf(m_options) - 1, 0));
    RefreshCaption();
}

void Dropdown::AddOption(String text) {
    m_options.push_back({std::move(text), nullptr});
    RefreshCaption();
}

void Dropdown::ClearOptions() {
    SetOptions({});
}

void Dropdown::RefreshCaption() {
    const bool hasChoice = m_value >= 0 && m_value < CountOf(m_options);
    ShowOption(hasChoice ? m_options[m_value] : DropdownOption(), CaptionText(), CaptionImage());
}

void Dropdown::Show() {
    const auto canvas = GetComponentInParent<Canvas>();
    if (IsOpen() || !IsActive() || !IsInteractable() || !canvas) return;
    const Ref<RectTransform> listTemplate = m_template.Lock();
    if (!listTemplate || !listTemplate->GetComponentInChildren<Toggle>(Include::Inactive)) {
        throw InvalidOperationError(
            fmt::format("The dropdown {} needs a template with a toggle", GetSceneObject()->Path()));
    }
    const Ref<Canvas> root = canvas->RootCanvas();
    const Ref<RectTransform> list = Instantiate(listTemplate, listTemplate->GetSceneObject()->Parent());
    m_list = list->GetSceneObject();
    list->GetSceneObject()->SetName("List");
    // It opens beside the dropdown, not in its place: a layout group around the template would squeeze the list
    // into the dropdown's own row, so that its options hang outside it and a tap on them reaches the blocker.
    list->GetSceneObject()->GetOrAddComponent<LayoutElement>()->SetIgnoreLayout(true);
    FillList(list, list->GetComponentInChildren<Toggle>(Include::Inactive));
    // Checked only after filling, which sets the final height, and before the list is shown.
    KeepOnCanvas(*list, *root->GetRectTransform());
    DrawOnTop(*list->GetSceneObject(), *root, ListSortingOrder);
    list->GetSceneObject()->SetActive(true);
    AddBlocker(root);
}

void Dropdown::FillList(const Ref<RectTransform>& list, const Ref<Toggle>& item) {
    // The item text and image point into the template's own item, so each row's parts are looked
    // up by their position there.
    const Ref<SceneObject> authoredItem =
        m_template->GetComponentInChildren<Toggle>(Include::Inactive)->GetSceneObject();
    const Ref<RectTransform> content = item->GetRectTransform()->ParentRect();
    const float itemHeight = item->GetRectTransform()->Size().y;
    for (int index = 0; index < CountOf(m_options); ++index) {
        const Ref<Toggle> row = Instantiate(item, content->GetSceneObject());
        const Ref<SceneObject>& object = row->GetSceneObject();
        object->SetName(fmt::format("Item {}", index));
        object->SetActive(true);
        ShowOption(m_options[index], CounterpartOf(ItemText(), authoredItem, object),
                   CounterpartOf(ItemImage(), authoredItem, object));
        // With rows 30 high, index 2 gets an inset of 60.
        row->GetRectTransform()->SetInsetAndSize(1, itemHeight * static_cast<float>(index), itemHeight);
        // Set before the listener is attached, so that marking the current row does not pick it.
        row->SetIsOn(index == m_value);
        // Any change of the toggle counts, off as well as on, so the current row also closes the
        // list; `SetValue` then finds no change. The weak reference keeps rows from holding the
        // dropdown alive.
        row->ValueChanged += [weak = WeakRef(this), index](bool) {
            if (const auto dropdown = weak.Lock()) {
                dropdown->Hide();
                dropdown->SetValue(index);
            }
        };
    }
    item->GetSceneObject()->SetActive(false);

    // The template's height is the most that the list takes.
    const float height = itemHeight * static_cast<float>(m_options.size());
    // With a template 150 high and rows of 30, 3 options give a list of 90; 10 options give 150,
    // around a content of 300.
    list->SetSizeAlong(1, std::min(height, list->Size().y));
    if (content != list) content->SetInsetAndSize(1, 0, height);
}

void Dropdown::KeepOnCanvas(RectTransform& list, const RectTransform& canvas) const {
    const auto corners = list.WorldCorners();
    const Rect& area = canvas.GetRect();
    if (canvas.InverseTransformPoint(corners[0]).y >= area.Y &&
        canvas.InverseTransformPoint(corners[2]).y <= area.YMax()) {
        return;
    }
    // It opens on the other side instead.
    const Vector2 position = list.AnchoredPosition();
    list.SetPivot({list.Pivot().x, 1 - list.Pivot().y});
    // Mirrored about the parent's middle: anchors 0.2 and 0.6 become 0.4 and 0.8, swapped so that
    // the lower stays first, and the offset changes sign.
    list.SetPlacement({list.AnchorMin().x, 1 - list.AnchorMax().y}, {list.AnchorMax().x, 1 - list.AnchorMin().y},
                      {position.x, -position.y}, list.SizeDelta());
}

void Dropdown::AddBlocker(const Ref<Canvas>& root) {
    const Ref<RectTransform> rect = RectTransform::Create("Blocker", root->GetSceneObject());
    const Ref<SceneObject>& blocker = rect->GetSceneObject();
    m_blocker = blocker;
    rect->Stretch();
    blocker->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    // One below the list, so that rows get their clicks first while the rest of the canvas is
    // covered. The clear graphic shows nothing but gives the button something to be hit on.
    DrawOnTop(*blocker, *root, ListSortingOrder - 1);
    blocker->AddComponent<Graphic>()->SetColor(Color::Clear);
    blocker->AddComponent<Button>()->Clicked += Bind(this, &Dropdown::Hide);
}

void Dropdown::Hide() {
    for (auto* part : {&m_list, &m_blocker}) {
        // Each member is emptied before its object is touched, so a nested call finds that object
        // already gone.
        if (const auto object = std::exchange(*part, nullptr).Lock()) {
            object->SetActive(false);
            Destroy(object);
        }
    }
}

void Dropdown::OnPointerClick(const PointerEvent& event) {
    if (Accepts(event)) Show();
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    if (const auto listTemplate = m_template.Lock()) listTemplate->GetSceneObject()->SetActive(false);
    RefreshCaption();
}

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, not the dropdown, so it would otherwise stay and
    // keep taking clicks.
    Hide();
    Selectable::OnDisable();
}

}  // namespace Brask::Engine
