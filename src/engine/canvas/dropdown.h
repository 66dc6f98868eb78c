#pragma once

#include "engine/canvas/selectable.h"
#include "engine/canvas/widget_event.h"

namespace Brask::Engine {

class CanvasText;
class Toggle;

struct DropdownOption {
    static void Describe(Fields<DropdownOption>& fields);

    String Text;
    Ref<Sprite> Picture;
};

/// A choice of one option from a list that opens over everything else.
///
/// The list is a copy of the template, an inactive child. Somewhere in it is one toggle, the item, which is copied for
/// each option and stacked in its parent; the item text and the item image lie in that toggle.
class Dropdown : public Selectable, public IClickHandler {
public:
    static void Describe(Fields<Dropdown>& fields);

    /// The index of the chosen option.
    int GetValue() const { return m_value; }
    /// Kept inside the options. A differing value raises `ValueChanged` before this returns.
    void SetValue(int index);

    // Changing the options raises no event.
    const std::vector<DropdownOption>& Options() const { return m_options; }
    void SetOptions(std::vector<DropdownOption> options);
    void AddOption(String text);
    /// Also sets the value to 0.
    void ClearOptions();

    Ref<CanvasText> CaptionText() const { return m_captionText.Lock(); }
    Ref<CanvasImage> CaptionImage() const { return m_captionImage.Lock(); }
    Ref<CanvasText> ItemText() const { return m_itemText.Lock(); }
    Ref<CanvasImage> ItemImage() const { return m_itemImage.Lock(); }

    bool IsOpen() const { return static_cast<bool>(m_list); }
    /// Opens the list as the child "List", with items named "Item 0", "Item 1" and so on.
    void Show();
    void Hide();

    void OnPointerClick(const PointerEvent& event) override;

    /// "OnValueChanged" in content.
    WidgetEvent<int> ValueChanged;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshCaption();
    void FillList(const Ref<RectTransform>& list, const Ref<Toggle>& item);
    void KeepOnCanvas(RectTransform& list, const RectTransform& canvas) const;
    void AddBlocker(const Ref<Canvas>& root);

    WeakRef<RectTransform> m_template;
    WeakRef<CanvasText> m_captionText;
    WeakRef<CanvasImage> m_captionImage;
    WeakRef<CanvasText> m_itemText;
    WeakRef<CanvasImage> m_itemImage;
    std::vector<DropdownOption> m_options;
    int m_value = 0;
    WeakRef<SceneObject> m_list;
    WeakRef<SceneObject> m_blocker;
};

}  // namespace Brask::Engine
