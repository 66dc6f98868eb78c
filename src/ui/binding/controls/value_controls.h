#pragma once

#include "engine/canvas/pointer_event.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "ui/binding/controls/button_controls.h"

// Each of these shows a model in the widget on its object, and sends what the player does as actions on that model.

namespace Brask {

namespace Engine {
class Dropdown;
class SceneObject;
class InputField;
class Slider;
class Toggle;
}  // namespace Engine

/// Sends "Toggle".
class CheckboxControl final : public BraskControlBase<PrimitiveModel> {
protected:
    void OnWake() override;
    void Refresh() override;

private:
    void OnToggleChanged(bool isOn);

    Ref<Engine::Toggle> m_toggle;
    Ref<IActionDispatcher> m_dispatcher;
    bool m_dataValue = false;
};

/// Sends "Set" with the chosen position.
class DropdownControl final : public BraskControlBase<SelectionListModel> {
protected:
    void OnWake() override;
    void OnDataContextSet() override { ShowOptions(); }
    void PropertyChanged(std::string_view propertyName) override;

private:
    void ShowOptions();
    void OnOptionChosen(int index);
    void OnActionContextChangedDeferred(const Ref<ActionContext>& context);

    Ref<Engine::Dropdown> m_dropdown;
    Ref<IActionDispatcher> m_dispatcher;
    bool m_amModifyingDropdown = false;
};

/// Shows the options of a selection list side by side, as toggles made from `OptionTemplate`, with the chosen one
/// on; pressing another sends "Set" with its position. For a short list whose options all fit at once.
class OptionPickerControl final : public BraskControlBase<SelectionListModel> {
public:
    static void Describe(Fields<OptionPickerControl>& fields);

    /// An inactive object with a `Toggle`, and a `CanvasText` among its children for the option's text.
    Ref<Engine::SceneObject> OptionTemplate;

protected:
    void OnWake() override;
    void OnDataContextSet() override { ShowOptions(); }
    void PropertyChanged(std::string_view propertyName) override;

private:
    void ShowOptions();
    void RemoveOptions();
    void OnOptionToggled(const Ref<Engine::Toggle>& option, bool isOn);
    void OnActionContextChangedDeferred(const Ref<ActionContext>& context);

    Ref<IActionDispatcher> m_dispatcher;
    std::vector<WeakRef<Engine::Toggle>> m_options;
    Subscriptions m_optionSubscriptions;
    bool m_interactable = true;
    bool m_amModifyingOptions = false;
};

/// Sends `ActionName` with the trimmed text when editing ends.
///
/// A value that the model takes while the field is being edited (a suggestion that arrives late, a push) is not
/// written over what the player types: it waits for the edit to end, and shows then only if the player changed nothing
/// since it came.
class InputFieldControl final : public BraskControlBase<IPrimitiveModel> {
public:
    static void Describe(Fields<InputFieldControl>& fields);

    String ActionName = "";
    /// Also sends "Modify" with the text at each change.
    bool TriggerModifyAction = false;
    ButtonActionContextEffect ActionContextEffect = ButtonActionContextEffect::SetInteractable;

protected:
    void OnWake() override;
    void PropertyChanged(std::string_view propertyName) override;
    void Refresh() override;

private:
    void OnEditEnded(const String& text);
    void OnTextChanged(const String& text);
    void OnActionContextChangedDeferred(const Ref<ActionContext>& context);

    Ref<Engine::InputField> m_inputField;
    Ref<IActionDispatcher> m_endEditDispatcher;
    Ref<IActionDispatcher> m_modifyDispatcher;
    /// What the field showed when the model changed while it was being edited; unset while nothing waits.
    std::optional<String> m_textWhenModelChanged;
};

/// Sends "Set" with the slider's value. `T` is a bounded number model.
template <class T>
class SliderControlBase : public BraskControlBase<T>, public Engine::IPressHandler {
public:
    static void Describe(Fields<SliderControlBase>& fields);

    void OnPointerDown(const Engine::PointerEvent&) override {
        m_isSelected = true;
        OnSliderSelected();
    }
    void OnPointerUp(const Engine::PointerEvent&) override {
        m_isSelected = false;
        OnSliderDeselected();
    }

protected:
    virtual void OnSliderSelected() {}
    /// A whole-number slider snaps to the nearest whole value as it is let go, and sends it again.
    virtual void OnSliderDeselected();
    /// The player moved the slider.
    virtual void OnSliderValueChanged(float value);
    void OnWake() override;
    void Refresh() override;

    Ref<Engine::Slider> m_slider;

private:
    void OnSliderEvent(float value);
    void OnActionContextChangedDeferred(const Ref<ActionContext>& context);

    Ref<IActionDispatcher> m_dispatcher;
    /// Values are whole numbers.
    bool m_isInt = true;
    bool m_isSelected = false;
    bool m_bAmModifyingSlider = false;
    int m_lastValue = -1;
};

extern template class SliderControlBase<BoundedNumberModel>;
extern template class SliderControlBase<SoftBoundedNumberModel>;

class SliderControl final : public SliderControlBase<BoundedNumberModel> {};

/// Shows the whole range, but springs back to the soft limits.
class SoftBoundedSliderControl final : public SliderControlBase<SoftBoundedNumberModel> {
protected:
    void OnSliderValueChanged(float value) override;
};

/// Sends "Set" with true when the bottom is reached, or when there is nothing to scroll and its scrollbar hides.
class ScrollRectControl final : public BraskControlBase<PrimitiveModel> {
protected:
    void OnWake() override;

private:
    void OnLateFrame() override;
    void OnScrolled(Vector2 position);

    Ref<IActionDispatcher> m_dispatcher;
    /// Whether it has told that there is nothing to scroll.
    bool m_initialCheckDone = false;
};

}  // namespace Brask
