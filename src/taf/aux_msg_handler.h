#pragma once

// The game side of the framework's control commands, and the steps that drive controls (which the game's adapter
// uses as well):
//
//     auto object = Engine::SceneObject::Find("Login/Connect");
//     if (GUIMsgHelper::IsSelectableReady(object)) GUIMsgHelper::ClickButton(object);
//
// A handler returns false while its control is missing, inactive or not interactable, so that the command waits for
// a later frame; a control of the wrong kind throws `InvalidOperationError`. Game thread only.

#include "core/value.h"
#include "core/vectors.h"
#include "engine/canvas/pointer_event.h"
#include "engine/scene/component.h"
#include "taf/runtime_executor.h"

namespace Brask::Taf {

class GUIMsgHelper {
public:
    GUIMsgHelper() = delete;

    /// Active in the hierarchy and interactable. An object without a selectable control throws.
    static bool IsSelectableReady(const Ref<Engine::SceneObject>& object);
    /// A press, a release and a click on the object itself; throws when none of them had a receiver.
    static void ClickButton(const Ref<Engine::SceneObject>& object);
    /// The option of that text in any case; with `force` adds it when there is none.
    static void SelectDropDown(const Ref<Engine::SceneObject>& object, const String& value, bool force);
    /// Sets the text and ends the edit, even when the text was already the same.
    static void SetInputField(const Ref<Engine::SceneObject>& object, const String& value);
    static void SetToggle(const Ref<Engine::SceneObject>& object, bool value);
    static Engine::PointerEvent CreatePointerEventDataFromPoint(Vector2 point);
};

/// The handlers of "_BtnClick", "_SelectDropDown", "_SetInputField", "_SetToggle", "_CreateComponent", "_Sleep",
/// "_MsgTakeScreenshot" and "_MsgSendFile". Each answers under its command with the key first and the result last.
class AuxMsgHandler final : public RuntimeExecutorBase {
public:
    /// Game-side waits run on `parent`.
    explicit AuxMsgHandler(const Ref<Engine::Component>& parent) : m_parent(parent) {}

    void Destroy() override {}

    bool ButtonClick(const Values& args);
    bool SelectDropDown(const Values& args);
    bool SetInputField(const Values& args);
    bool SetToggle(const Values& args);
    bool CreateComponent(const Values& args);
    bool Sleep(const Values& args);
    bool TakeScreenshot(const Values& args);
    bool SendFile(const Values& args);

    /// Registers each handler under its command.
    void Register();
    void Unregister();

private:
    WeakRef<Engine::Component> m_parent;
};

}  // namespace Brask::Taf
