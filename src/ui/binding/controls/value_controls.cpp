/*
 * Ties canvas widgets to models in both directions. On waking, a control gets its dispatcher and
 * subscribes to its widget; a change of the model is then written to the widget, and what the
 * player does is sent as an action rather than written to the model. Writing to a widget can raise
 * the same event as the player's touch, so handlers tell the two apart by a flag held during the
 * write or by comparing with the value last shown. The input field further delays model changes
 * while it is focused, and the sliders while they are pressed.
 */
#include "ui/binding/controls/value_controls.h"

#include "contracts/ui/i_localization_service.h"
#include "core/fields.h"
#include "core/numbers.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/widgets/formatted_input_field.h"

namespace Brask {
namespace {

/// Keeps a flag set while a control writes to its own widget.
class Modifying {
public:
    // The destructor clears the flag on every way out, an exception included. It sets false rather
    // than the earlier value, so two of these must not be nested on one flag: the inner one would
    // end the outer one's cover.
    explicit Modifying(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Modifying() { m_flag = false; }

private:
    bool& m_flag;
};

// The context must not be null. Every value other than `Valid` counts as not valid, so a spinning
// action also disables its widget.
bool IsValid(const Ref<ActionContext>& context) {
    return context->Context() == ActionContextValue::Valid;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(float value) {
    return FloorToInt(value + 0.5);
}

}  // namespace

void CheckboxControl::OnWake() {
    SmartBinderBase::OnWake();
    m_dispatcher = AddDataAction("Toggle");
    m_toggle = GetComponent<Engine::Toggle>();
    m_toggle->ValueChanged.Add(Brask::Bind(this, &CheckboxControl::OnToggleChanged));
}

void CheckboxControl::Refresh() {
    // Stored before the toggle is written, so that an event raised by the write finds both values
    // equal and sends nothing.
    m_dataValue = DataContext()->AsBool();
    m_toggle->SetIsOn(m_dataValue);
}

void CheckboxControl::OnToggleChanged(bool isOn) {
    // "Toggle" carries no value, it only asks for a flip, so it must go out only when the widget
    // differs from the model.
    if (isOn != m_dataValue) m_dispatcher->TriggerAction();
}

void DropdownControl::OnWake() {
    SmartBinderBase::OnWake();
    m_dispatcher = AddDataAction("Set", Brask::Bind(this, &DropdownControl::OnActionContextChangedDeferred));
    m_dropdown = GetComponent<Engine::Dropdown>();
    m_dropdown->ValueChanged.Add(Brask::Bind(this, &DropdownControl::OnOptionChosen));
}

void DropdownControl::PropertyChanged(std::string_view /*propertyName*/) {
    // With the flag set, `OnOptionChosen` ignores events that come from filling the dropdown, and
    // no "Set" goes back to the model.
    const Modifying modifying(m_amModifyingDropdown);
    ShowOptions();
}

void DropdownControl::ShowOptions() {
    const auto model = DataContext();
    std::vector<Engine::DropdownOption> options(model->Count());
    for (int i = 0; i < model->Count(); ++i) {
        const auto item = model->Item(i).As<PrimitiveModel>();
        // Thrown while the list is still being built, so the dropdown keeps its former options.
        if (!item) throw InvalidOperationError("DropdownControl requires a list of primitive models");
        options[i].Text = item->DoesStringRequireLocalization()
                              ? BraskBinderUtils::GetLocalizationService(GetSceneObject())->Translate(item->AsString())
                              : item->AsString();
    }
    m_dropdown->SetOptions(std::move(options));
    // The index counts in the new options, so they have to be in place first.
    m_dropdown->SetValue(model->SelectedIndex());
}

void DropdownControl::OnOptionChosen(int index) {
    if (!m_amModifyingDropdown) m_dispatcher->TriggerAction({index});
}

void DropdownControl::OnActionContextChangedDeferred(const Ref<ActionContext>& context) {
    m_dropdown->SetInteractable(IsValid(context));
}

void OptionPickerControl::Describe(Fields<OptionPickerControl>& fields) {
    fields.Base<SmartBinderBase>().Add("OptionTemplate", &OptionPickerControl::OptionTemplate);
}

void OptionPickerControl::OnWake() {
    SmartBinderBase::OnWake();
    m_dispatcher = AddDataAction("Set", Brask::Bind(this, &OptionPickerControl::OnActionContextChangedDeferred));
    // The template only serves to be copied; `ShowOptions` activates each copy.
    if (OptionTemplate) OptionTemplate->SetActive(false);
}

void OptionPickerControl::PropertyChanged(std::string_view /*propertyName*/) {
    ShowOptions();
}

void OptionPickerControl::RemoveOptions() {
    // Unsubscribed first, so that hiding and destroying the toggles cannot call `OnOptionToggled`.
    // The list is emptied before the loop for a like reason: whatever runs meanwhile finds no
    // half-removed options.
    m_optionSubscriptions.Clear();
    for (const auto& option : std::exchange(m_options, {})) {
        const auto toggle = option.Lock();
        if (!toggle) continue;
        // Hidden at once: the object goes at the end of the frame, and its name is taken by its successor.
        toggle->GetSceneObject()->SetActive(false);
        Engine::Destroy(toggle->GetSceneObject());
    }
}

// Makes the toggles fit the model, then writes text, choice and interactability to each of them.
// With three toggles and a model of four options, all three are removed and four are made; with
// three other options the same toggles get new texts. Without a model or a template, what is shown
// stays as it is.
void OptionPickerControl::ShowOptions() {
    const auto model = DataContext();
    if (!model || !OptionTemplate) return;
    const Modifying modifying(m_amModifyingOptions);
    // The toggles are made again only when the number of options changes, never under a press of one of them.
    if (static_cast<int>(m_options.size()) != model->Count()) {
        RemoveOptions();
        for (int i = 0; i < model->Count(); ++i) {
            const auto instance = Engine::Instantiate(OptionTemplate, GetSceneObject());
            // Named by position, so that each option can be found: "Option0", "Option1".
            instance->SetName(OptionTemplate->Name() + String(std::to_string(i)));
            instance->SetActive(true);
            const auto toggle = instance->GetComponent<Engine::Toggle>();
            if (!toggle) throw InvalidOperationError("OptionPickerControl requires a toggle on its option template");
            // Weak references, so that the subscription keeps neither the control nor the toggle
            // alive.
            m_optionSubscriptions.Add(toggle->ValueChanged, [weakSelf = WeakRef<OptionPickerControl>(this),
                                                             weakToggle = WeakRef(toggle)](bool isOn) {
                const auto self = weakSelf.Lock();
                const auto option = weakToggle.Lock();
                if (self && option) self->OnOptionToggled(option, isOn);
            });
            m_options.emplace_back(toggle);
        }
    }
    for (int i = 0; i < model->Count(); ++i) {
        // The list does not own its toggles; one that has been destroyed is passed over, and the
        // positions of the others still match the model.
        const auto toggle = m_options[i].Lock();
        if (!toggle) continue;
        const auto item = model->Item(i).As<PrimitiveModel>();
        if (!item) throw InvalidOperationError("OptionPickerControl requires a list of primitive models");
        if (const auto label = toggle->GetSceneObject()->GetComponentInChildren<Engine::CanvasText>()) {
            label->SetText(item->DoesStringRequireLocalization()
                               ? BraskBinderUtils::GetLocalizationService(GetSceneObject())->Translate(item->AsString())
                               : item->AsString());
        }
        toggle->SetIsOn(i == model->SelectedIndex());
        // Toggles made just now missed earlier context changes, so they take the state remembered
        // from the last one.
        toggle->SetInteractable(m_interactable);
    }
}

// With option 1 chosen, a press on option 2 sends 2, and `ShowOptions` then turns on whichever
// option the model holds: 2 if it took the action at once, otherwise still 1. A press on option 1
// turns it off, sends nothing, and is undone by the same call.
void OptionPickerControl::OnOptionToggled(const Ref<Engine::Toggle>& option, bool isOn) {
    if (m_amModifyingOptions) return;
    // Holds the control until the end, since the action may release the last other reference to it
    // and `ShowOptions` still follows.
    const Ref self(this);
    const auto model = DataContext();
    const auto found = std::ranges::find_if(m_options, [&](const auto& each) { return each.Lock() == option; });
    if (!model || found == m_options.end()) return;
    const int index = static_cast<int>(found - m_options.begin());
    // A press on the chosen option leaves it on; another shows as chosen once the model has taken it.
    if (isOn && index != model->SelectedIndex()) m_dispatcher->TriggerAction({index});
    ShowOptions();
}

void OptionPickerControl::OnActionContextChangedDeferred(const Ref<ActionContext>& context) {
    // Remembered as well as applied, for toggles that `ShowOptions` makes later.
    m_interactable = IsValid(context);
    for (const auto& option : m_options) {
        if (const auto toggle = option.Lock()) toggle->SetInteractable(m_interactable);
    }
}

void InputFieldControl::Describe(Fields<InputFieldControl>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("ActionName", &InputFieldControl::ActionName)
        .Add("TriggerModifyAction", &InputFieldControl::TriggerModifyAction)
        .Add("ActionContextEffect", &InputFieldControl::ActionContextEffect);
}

void InputFieldControl::OnWake() {
    SmartBinderBase::OnWake();
    const auto callback = Brask::Bind(this, &InputFieldControl::OnActionContextChangedDeferred);
    m_endEditDispatcher = AddDataAction(ActionName, callback);
    m_modifyDispatcher = AddDataAction("Modify", callback);
    m_inputField = GetComponent<Engine::InputField>();
    m_inputField->EditEnded.Add(Brask::Bind(this, &InputFieldControl::OnEditEnded));
    m_inputField->ValueChanged.Add(Brask::Bind(this, &InputFieldControl::OnTextChanged));
}

void InputFieldControl::PropertyChanged(std::string_view /*propertyName*/) {
    if (!m_inputField->IsFocused()) return Refresh();
    // Only the first change records the text. If "10" was shown then, the player types "12" and a
    // second change comes, "10" is kept, so the edit is still recognised as the player's.
    if (!m_textWhenModelChanged) m_textWhenModelChanged = m_inputField->Text();
}

void InputFieldControl::Refresh() {
    // The model's present value is about to be shown, so nothing waits any more.
    m_textWhenModelChanged.reset();
    const String text = DataContext().CastTo<IPrimitiveDataModel>()->AsString();
    if (const auto formatted = m_inputField.As<FormattedInputField>()) return formatted->SetTextAndFormat(text);
    m_inputField->SetText(text);
}

void InputFieldControl::OnEditEnded(const String& text) {
    // The wait ends here either way. If the text is unchanged, the model's newer value is written
    // first, so that the lines below send that value and not the outdated text.
    if (const auto before = std::exchange(m_textWhenModelChanged, std::nullopt); before && *before == text) Refresh();
    m_inputField->SetText(Trim(m_inputField->Text()));
    // Read from the field again, because `text` may be out of date after the refresh and the trim:
    // " 12 " is sent as "12".
    m_endEditDispatcher->TriggerAction({m_inputField->Text()});
}

void InputFieldControl::OnTextChanged(const String& text) {
    if (!TriggerModifyAction) return;
    const auto model = DataContext().CastTo<IPrimitiveDataModel>();
    const String before = model ? model->AsString() : String();
    m_modifyDispatcher->TriggerAction({text});
    // A model that answers the text with a value of its own, as a count held to its bounds does, shows that value at
    // once, since it is what the field now stands for; a model that took nothing from the text leaves it as typed.
    const String after = model ? model->AsString() : String();
    // With an upper bound of 99, a model at 50 and "120" typed, the model becomes "99", which is
    // neither the old value nor the typed one, so the field shows "99". The last condition spares
    // a field that was already rewritten during the action.
    if (after != before && after != text && m_inputField->Text() == text) Refresh();
}

void InputFieldControl::OnActionContextChangedDeferred(const Ref<ActionContext>& context) {
    // The field can still be null, since `OnWake` hands out this callback before it fetches the
    // component.
    if (m_inputField && ActionContextEffect == ButtonActionContextEffect::SetInteractable) {
        m_inputField->SetInteractable(IsValid(context));
    }
}

template <class T>
void SliderControlBase<T>::Describe(Fields<SliderControlBase>& fields) {
    fields.template Base<SmartBinderBase>().Add("IsInt", &SliderControlBase::m_isInt);
}

template <class T>
void SliderControlBase<T>::OnSliderDeselected() {
    // A slider with fractions has already sent its exact value while moving, so there is nothing
    // to snap.
    if (!m_isInt || !m_slider->IsInteractable()) return;
    const int value = RoundHalfUp(m_slider->GetValue());
    m_slider->SetValue(static_cast<float>(value));
    m_dispatcher->TriggerAction({value});
}

template <class T>
void SliderControlBase<T>::OnSliderValueChanged(float value) {
    if (!m_isInt) return m_dispatcher->TriggerAction({value});
    const int whole = RoundHalfUp(value);
    // Moving from 3.2 to 3.4 stays at 3 and sends nothing more; 3.5 becomes 4 and is sent.
    if (std::exchange(m_lastValue, whole) != whole) m_dispatcher->TriggerAction({whole});
}

template <class T>
void SliderControlBase<T>::OnWake() {
    SmartBinderBase::OnWake();
    m_dispatcher = this->AddDataAction("Set", Brask::Bind(this, &SliderControlBase::OnActionContextChangedDeferred));
    m_slider = this->template GetComponent<Engine::Slider>();
    m_slider->ValueChanged.Add(Brask::Bind(this, &SliderControlBase::OnSliderEvent));
}

template <class T>
void SliderControlBase<T>::Refresh() {
    // A new minimum or maximum may move the value too, so the flag covers the limits as well as
    // the value.
    const Modifying modifying(m_bAmModifyingSlider);
    const auto model = this->DataContext();
    m_slider->SetMinValue(model->Min->AsFloat());
    m_slider->SetMaxValue(model->Max->AsFloat());
    // While the slider is pressed, the model does not pull the handle from under the finger.
    if (!m_isSelected) m_slider->SetValue(model->AsFloat());
}

template <class T>
void SliderControlBase<T>::OnSliderEvent(float value) {
    // Overrides of `OnSliderValueChanged` use the model without checking it, so events before
    // binding must stop here.
    if (!m_bAmModifyingSlider && this->IsBound()) OnSliderValueChanged(value);
}

template <class T>
void SliderControlBase<T>::OnActionContextChangedDeferred(const Ref<ActionContext>& context) {
    m_slider->SetInteractable(IsValid(context));
}

// The member templates are defined in this file only. A slider over another model type needs its
// own line here and a matching `extern` one in the header.
template class SliderControlBase<BoundedNumberModel>;
template class SliderControlBase<SoftBoundedNumberModel>;

void SoftBoundedSliderControl::OnSliderValueChanged(float value) {
    const auto model = DataContext();
    const float bounded = std::min(std::max(value, model->SoftMin->AsFloat()), model->SoftMax->AsFloat());
    if (bounded == value) {
        SliderControlBase::OnSliderValueChanged(value);
    } else {
        // With soft limits 10 and 80, a drag to 95 writes 80. That write raises the event again,
        // 80 is within the limits, and the base class sends it. The modifying flag must therefore
        // not be set here.
        m_slider->SetValue(bounded);  // Comes back here.
    }
}

void ScrollRectControl::OnWake() {
    SmartBinderBase::OnWake();
    m_dispatcher = AddDataAction("Set");
    GetComponent<Engine::ScrollView>()->ValueChanged.Add(Brask::Bind(this, &ScrollRectControl::OnScrolled));
}

void ScrollRectControl::OnLateFrame() {
    // A scrollbar that hides itself when there is nothing to scroll, in either manner, is hidden only once the view has
    // laid out, which may be a frame or two after this control wakes: until it has told so once, it looks again.
    if (m_initialCheckDone) return;
    const auto view = GetComponent<Engine::ScrollView>();
    const auto scrollbar = view->VerticalScrollbar();
    // A permanent scrollbar is never taken as a sign, and a view without a scrollbar gives none;
    // for those, only `OnScrolled` reports.
    if (scrollbar && view->VerticalScrollbarVisibility() != Engine::ScrollbarVisibility::Permanent &&
        !scrollbar->GetSceneObject()->ActiveSelf()) {
        // Set before the action goes out, so that it is sent once from here whatever the action
        // causes.
        m_initialCheckDone = true;
        m_dispatcher->TriggerAction({true});
    }
}

void ScrollRectControl::OnScrolled(Vector2 position) {
    constexpr float Bottom = 0.00001f;
    // The vertical position falls to 0 at the bottom, and the small margin absorbs rounding. Each
    // scroll event within it sends the action again.
    if (position.y <= Bottom) m_dispatcher->TriggerAction({true});
}

}  // namespace Brask
