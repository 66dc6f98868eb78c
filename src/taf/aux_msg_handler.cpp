/*
 * Lets a test drive the game's controls by command. Each handler reads its arguments by position,
 * acts through GUIMsgHelper, the engine or TestRunner, and has the answer sent through
 * TAFCore::Respond under its own command. The control handlers go through ReadyControl first and
 * return false, without an answer, while the control is not ready. An exception on the way leaves
 * the handler before a success is reported. Register and Unregister must list the same handlers.
 */
#include "taf/aux_msg_handler.h"
#include "core/format.h"

#include "engine/canvas/dropdown.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/selectable.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "taf/hierarchy_helper.h"
#include "taf/taf.h"
#include "taf/test_runner.h"

namespace Brask::Taf {
namespace {

String Lower(const String& text) {
    std::string lower = text.Str();
    // The cast is needed because std::tolower is undefined for most negative values, which bytes
    // above 127 become where char is signed. Work goes byte by byte, so a multi-byte letter is not
    // folded as a whole.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Never returns null: a missing component throws, with the object's name in place of {0} in the
// pattern.
template <class Control>
Ref<Control> Require(const Ref<Engine::SceneObject>& object, const char* pattern) {
    auto control = object->GetComponent<Control>();
    if (!control) throw InvalidOperationError(Format(pattern, object->Name()).Str());
    return control;
}

// Takes the seconds by value, so the waiting routine depends neither on the command's arguments
// nor on the handler.
Routine WaitThenAnswer(float seconds) {
    co_await Seconds(seconds);
    TAFCore::Respond(TAF::MsgSleep, {seconds});
}

}  // namespace

bool GUIMsgHelper::IsSelectableReady(const Ref<Engine::SceneObject>& object) {
    // Comes before the component lookup, so an inactive object without a Selectable gives false
    // and throws only once it is active.
    if (!HierarchyHelper::IsActive(object)) return false;
    auto selectable = object->GetComponent<Engine::Selectable>();
    if (!selectable) {
        throw InvalidOperationError(
            Format("SceneObject must always has a Selectable component: {0}", object->Name()).Str());
    }
    return selectable->IsInteractable();
}

Engine::PointerEvent GUIMsgHelper::CreatePointerEventDataFromPoint(Vector2 point) {
    Engine::PointerEvent event;
    event.PointerId = Engine::PointerEvent::MouseId;
    event.Position = point;
    event.PressPosition = point;
    return event;
}

void GUIMsgHelper::ClickButton(const Ref<Engine::SceneObject>& object) {
    auto event = CreatePointerEventDataFromPoint(Vector2(0));
    event.Hit = object;
    // Each result has its own variable so that all three events are sent; joined with ||, the
    // first receiver would end the sequence. One receiver is enough for success.
    bool down = Engine::EventSystem::Send(object, &Engine::IPressHandler::OnPointerDown, event);
    bool up = Engine::EventSystem::Send(object, &Engine::IPressHandler::OnPointerUp, event);
    bool click = Engine::EventSystem::Send(object, &Engine::IClickHandler::OnPointerClick, event);
    if (!down && !up && !click) throw InvalidOperationError(Format("ButtonClick error '{0}'", object->Name()).Str());
}

// The first match wins. With the options Low and High, "HIGH" selects index 1; "Ultra" throws
// without force, and with it is added and selected as index 2.
void GUIMsgHelper::SelectDropDown(const Ref<Engine::SceneObject>& object, const String& value, bool force) {
    auto dropdown = Require<Engine::Dropdown>(object, "No Dropdown component found in {0}");
    const auto& options = dropdown->Options();
    for (size_t i = 0; i < options.size(); ++i) {
        if (Lower(options[i].Text) == Lower(value)) {
            dropdown->SetValue(static_cast<int>(i));
            return;
        }
    }
    if (!force) {
        throw InvalidOperationError(
            Format("Dropdown component '{0}' does not match any of the drop down values for '{1}'", object->Name(),
                   value)
                .Str());
    }
    dropdown->AddOption(value);
    dropdown->SetValue(static_cast<int>(dropdown->Options().size()) - 1);
}

void GUIMsgHelper::SetInputField(const Ref<Engine::SceneObject>& object, const String& value) {
    auto field = Require<Engine::InputField>(object, "No InputField component found in {0}");
    field->SetText(value.View());
    // Comes after SetText, so a listener that reads the field finds the new text.
    field->EditEnded.Raise(value);
}

void GUIMsgHelper::SetToggle(const Ref<Engine::SceneObject>& object, bool value) {
    Require<Engine::Toggle>(object, "No Toggle component found in {0}")->SetIsOn(value);
}

namespace {

/// The control that a command names, once it is ready.
Ref<Engine::SceneObject> ReadyControl(const Values& args) {
    auto object = Engine::SceneObject::Find(args.at(0).As<String>().View());
    // Null stands for "not yet" and becomes false in each handler that calls this; an active
    // object without a Selectable throws instead of waiting.
    return GUIMsgHelper::IsSelectableReady(object) ? object : nullptr;
}

}  // namespace

bool AuxMsgHandler::ButtonClick(const Values& args) {
    auto object = ReadyControl(args);
    if (!object) return false;
    GUIMsgHelper::ClickButton(object);
    TAFCore::Respond(TAF::MsgBtnClick, {args.at(0)});
    return true;
}

bool AuxMsgHandler::SelectDropDown(const Values& args) {
    auto object = ReadyControl(args);
    if (!object) return false;
    GUIMsgHelper::SelectDropDown(object, args.at(1).As<String>(), args.at(2).As<bool>());
    TAFCore::Respond(TAF::MsgSelectDropDown, {args.at(0)});
    return true;
}

bool AuxMsgHandler::SetInputField(const Values& args) {
    auto object = ReadyControl(args);
    if (!object) return false;
    GUIMsgHelper::SetInputField(object, args.at(1).As<String>());
    TAFCore::Respond(TAF::MsgSetInputField, {args.at(0)});
    return true;
}

bool AuxMsgHandler::SetToggle(const Values& args) {
    auto object = ReadyControl(args);
    if (!object) return false;
    GUIMsgHelper::SetToggle(object, args.at(1).As<bool>());
    TAFCore::Respond(TAF::MsgSetToggle, {args.at(0)});
    return true;
}

// Arguments: name, component type, then the local position as x, y and z. It waits for no control
// and answers within the same call.
bool AuxMsgHandler::CreateComponent(const Values& args) {
    auto object = Engine::SceneObject::Create(args.at(0).As<String>());
    object->GetTransform()->SetLocalPosition(
        Vector3(args.at(2).As<float>(), args.at(3).As<float>(), args.at(4).As<float>()));
    // The test waits for a component of the type it asked for.
    Ref<Engine::Component> component;
    // When the argument is not a ComponentType the object still exists, and the answer carries a
    // null component.
    if (auto type = args.at(1).AsObject<ComponentType>()) component = type->AddTo(*object);
    TAFCore::Respond(TAF::MsgCreateComponent, {args.at(0), Value(component)});
    return true;
}

bool AuxMsgHandler::Sleep(const Values& args) {
    float seconds = args.at(0).As<float>();
    // The parent is held weakly, so a handler that outlives it throws here. Otherwise true comes
    // back at once, while the answer follows from the routine when the time is up.
    auto parent = m_parent.Lock();
    if (!parent) throw InvalidOperationError("The engine proxy is gone");
    parent->StartRoutine(WaitThenAnswer(seconds));
    return true;
}

bool AuxMsgHandler::TakeScreenshot(const Values& args) {
    TestRunner::CaptureScreenShot(args.at(0).As<String>());
    TAFCore::Respond(TAF::MsgTakeScreenshot, {args.at(0)});
    return true;
}

bool AuxMsgHandler::SendFile(const Values& args) {
    TestRunner::SendFile(args.at(0).As<String>(), args.at(1).As<String>());
    // The key is the second argument here, not the first as in the other handlers.
    TAFCore::Respond(TAF::MsgSendFile, {args.at(1)});
    return true;
}

void AuxMsgHandler::Register() {
    TAFCore::RegisterMessage(TAF::MsgBtnClick, Bind(this, &AuxMsgHandler::ButtonClick), "ButtonClick");
    TAFCore::RegisterMessage(TAF::MsgSelectDropDown, Bind(this, &AuxMsgHandler::SelectDropDown), "SelectDropDown");
    TAFCore::RegisterMessage(TAF::MsgSetInputField, Bind(this, &AuxMsgHandler::SetInputField), "SetInputField");
    TAFCore::RegisterMessage(TAF::MsgSetToggle, Bind(this, &AuxMsgHandler::SetToggle), "SetToggle");
    TAFCore::RegisterMessage(TAF::MsgCreateComponent, Bind(this, &AuxMsgHandler::CreateComponent), "CreateComponent");
    TAFCore::RegisterMessage(TAF::MsgSleep, Bind(this, &AuxMsgHandler::Sleep), "Sleep");
    TAFCore::RegisterMessage(TAF::MsgTakeScreenshot, Bind(this, &AuxMsgHandler::TakeScreenshot), "TakeScreenshot");
    TAFCore::RegisterMessage(TAF::MsgSendFile, Bind(this, &AuxMsgHandler::SendFile), "SendFile");
}

// Repeats the command, method and label of each Register call. A handler added there needs its
// line here too, or nothing takes its registration back when the proxy is destroyed.
void AuxMsgHandler::Unregister() {
    TAFCore::UnregisterMessage(TAF::MsgBtnClick, Bind(this, &AuxMsgHandler::ButtonClick), "ButtonClick");
    TAFCore::UnregisterMessage(TAF::MsgSelectDropDown, Bind(this, &AuxMsgHandler::SelectDropDown), "SelectDropDown");
    TAFCore::UnregisterMessage(TAF::MsgSetInputField, Bind(this, &AuxMsgHandler::SetInputField), "SetInputField");
    TAFCore::UnregisterMessage(TAF::MsgSetToggle, Bind(this, &AuxMsgHandler::SetToggle), "SetToggle");
    TAFCore::UnregisterMessage(TAF::MsgCreateComponent, Bind(this, &AuxMsgHandler::CreateComponent), "CreateComponent");
    TAFCore::UnregisterMessage(TAF::MsgSleep, Bind(this, &AuxMsgHandler::Sleep), "Sleep");
    TAFCore::UnregisterMessage(TAF::MsgTakeScreenshot, Bind(this, &AuxMsgHandler::TakeScreenshot), "TakeScreenshot");
    TAFCore::UnregisterMessage(TAF::MsgSendFile, Bind(this, &AuxMsgHandler::SendFile), "SendFile");
}

}  // namespace Brask::Taf
