/*
 * Refreshes the pointer table once per late frame from touches, scripted touches or the mouse. A
 * pass frees the pointers released earlier, feeds in the real touches and the wheel, and then runs
 * either the scripted touches or the mouse. Presses over the UI are marked as used and claimed by
 * the manager, so that the world's code can leave them alone. Turning input off disables the whole
 * component, which stops these passes.
 */
#include "foundation/input/input_manager.h"

#include "core/containers.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "core/global.h"
#include "engine/canvas/event_system.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"

namespace Brask {
namespace {

using Engine::Input;
using Engine::Key;
using Engine::TouchPhase;

PointerState StateOf(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return PointerState::Began;
        case TouchPhase::Moved: return PointerState::Dragging;
        case TouchPhase::Stationary: return PointerState::Down;
        default: return PointerState::Released;
    }
}

bool IsPressed(const PointerData& pointer) {
    // Released no longer counts as pressed, although the pointer stays taken until FreeAllPointers
    // turns it to Up.
    return pointer.State != PointerState::Up && pointer.State != PointerState::Released;
}

bool BelongsToFinger(const PointerData& pointer) {
    // The mouse code writes no device id, so a valid one marks a pointer held by a touch, real or
    // scripted.
    return pointer.DeviceID != PointerData::BadDeviceID;
}

}  // namespace

void InputManager::InitializeInputManager() {
    EngineLog::Info("Initializing InputManager");
    const auto object = Engine::SceneObject::Create("Input Manager");
    object->AddComponent<InputManager>();
    object->KeepAcrossSceneLoads();
}

Ref<InputManager> InputManager::Instance() {
    return Global<WeakRef<InputManager>>::Get().Lock();
}

bool InputManager::IsAltDown() {
    return Input::IsHeld(Key::LeftAlt) || Input::IsHeld(Key::RightAlt);
}

bool InputManager::IsShiftDown() {
    return Input::IsHeld(Key::LeftShift) || Input::IsHeld(Key::RightShift);
}

InputManager::InputManager() {
    for (auto& pointer : Pointers) pointer = Make<PointerData>();
}

Ref<PointerData> InputManager::GetPointerData(int id) {
    // The search by id must come first: a finger that got the third pointer has to keep it even
    // when the first one becomes free during its press.
    const auto owned = std::ranges::find(Pointers, id, &PointerData::DeviceID);
    if (owned != Pointers.end()) return *owned;
    const auto free = std::ranges::find_if(Pointers, &PointerData::Free);
    if (free == Pointers.end()) return nullptr;
    (*free)->DeviceID = id;
    (*free)->SetFree(false);
    return *free;
}

bool InputManager::IsPointerOverUi(int id) {
    const auto eventSystem = Engine::EventSystem::Instance();
    return IsOverUI = eventSystem && eventSystem->IsPointerOverUI(id);
}

void InputManager::FreeAllPointers() {
    for (const auto& pointer : Pointers) {
        if (pointer->State != PointerState::Released) continue;
        pointer->State = PointerState::Up;
        pointer->SetFree(true);
    }
}

void InputManager::AddAutomationTouch(Ref<IAutomationTouch> touch) {
    m_automationTouches.push_back(std::move(touch));
}

void InputManager::DisableInput() {
    ++m_disableCount;
    WheelNotches = 0;  // Kept while off, it would go on zooming.
    SetEnabled(false);
}

void InputManager::EnableInput() {
    // Clamped, so that a surplus EnableInput cannot cancel a later DisableInput. After two
    // disables the count goes from 2 to 1, where input stays off, and then to 0, which turns it
    // on.
    m_disableCount = std::max(0, m_disableCount - 1);
    if (m_disableCount == 0) SetEnabled(true);
}

void InputManager::OnWake() {
    Global<WeakRef<InputManager>>::Get() = this;
}

void InputManager::OnDestroy() {
    for (const auto& pointer : Pointers) pointer->UserData = nullptr;  // It may be this manager.
    m_automationTouches.clear();
}

void InputManager::OnLateFrame() {
    FreeAllPointers();
    // The mouse and scripted paths may overwrite NumTouches later in this pass; the next pass then
    // moves that final count into PreviousNumTouches.
    PreviousNumTouches = std::exchange(NumTouches, CountOf(Input::Touches()));
    for (const auto& touch : Input::Touches())
        UpdatePointer(touch.FingerId, touch.Position, touch.Phase, touch.FingerId);
    // Comes before the early return below, so that WheelNotches is also reset while scripted
    // touches run.
    UpdateWheel();
    // Must return before ReleaseLostFingers: scripted touches use their list index as device id,
    // which need not match any real finger, so their pointers would be released as lost.
    if (!m_automationTouches.empty()) return UpdateAutomation();
    ReleaseLostFingers();
    if (ReadsMouse()) UpdateMouse();
}

void InputManager::UpdatePointer(int deviceId, const Vector2& position, TouchPhase phase, int fingerId) {
    const auto pointer = GetPointerData(deviceId);
    if (!pointer) return;
    pointer->SetPosition(position);
    pointer->State = StateOf(phase);
    // A touch is tested at first contact alone, so a drag that starts in the world and slides over
    // a panel still belongs to the world.
    if (phase == TouchPhase::Began) ClaimIfOverUi(*pointer, fingerId);
    ++pointer->FramesActive;
}

// A finger that was lifted while input was off would keep its pointer for ever.
void InputManager::ReleaseLostFingers() {
    for (const auto& pointer : Pointers) {
        if (!BelongsToFinger(*pointer) || !IsPressed(*pointer)) continue;
        if (std::ranges::count(Input::Touches(), pointer->DeviceID, &Engine::Touch::FingerId) > 0) continue;
        pointer->State = PointerState::Released;
        pointer->Used = true;  // Nobody saw it lifted, so it is no tap.
    }
}

void InputManager::ClaimIfOverUi(PointerData& pointer, int id) {
    if (!IsPointerOverUi(id)) return;
    pointer.Used = true;
    pointer.UserData = this;
}

// A desktop may have both: whichever took the first pointer keeps it until it lets go.
bool InputManager::ReadsMouse() const {
    const PointerData& first = *Pointers[0];
    // The second condition lets a mouse press that has begun run on to its release, even if touch
    // support is reported meanwhile.
    return !BelongsToFinger(first) && (SimulateTouchesWithMouse() || IsPressed(first));
}

void InputManager::UpdateMouse() {
    PointerData& mouse = *Pointers[0];
    mouse.SetPosition(Input::MousePosition());
    const bool isHeld = Input::IsHeld(Engine::MouseButton::Left);
    if (isHeld) {
        NumTouches = 1;
        // Unlike a touch, the mouse is tested on every held frame, so a drag that moves onto the
        // UI is claimed there.
        ClaimIfOverUi(mouse, Engine::PointerEvent::MouseId);
        // FreeAllPointers has already turned last frame's Released into Up, so a quick second
        // click starts with Began again. The frame after Began reads Dragging, even if the mouse
        // rests.
        if (mouse.State == PointerState::Up) {
            mouse.State = PointerState::Began;
            mouse.SetFree(false);
        } else if (mouse.State == PointerState::Began) {
            mouse.State = PointerState::Dragging;
        }
        ++mouse.FramesActive;
    } else if (IsPressed(mouse)) {
        NumTouches = 1;
        mouse.State = PointerState::Released;
    }
    // Comes last because the second finger copies the state just set. Letting go of Alt alone
    // lifts the second finger while the mouse stays pressed.
    UpdateSecondMouseFinger(isHeld && IsAltDown());
}

// The wheel over a panel scrolls the panel, not the world.
void InputManager::UpdateWheel() {
    const float notches = Input::WheelDelta().y;
    const auto eventSystem = Engine::EventSystem::Instance();
    // Asks the event system directly, as IsPointerOverUi would overwrite IsOverUI with the wheel's
    // own test.
    const bool overUi = eventSystem && eventSystem->IsPointerOverUI(Engine::PointerEvent::MouseId);
    WheelNotches = notches != 0 && !overUi && m_automationTouches.empty() ? notches : 0;
}

void InputManager::UpdateSecondMouseFinger(bool isDown) {
    const PointerData& mouse = *Pointers[0];
    PointerData& second = *Pointers[1];
    // A touch that holds the second pointer keeps it; the simulated finger must not overwrite it.
    if (BelongsToFinger(second)) return;
    if (!isDown) {
        if (IsPressed(second)) second.State = PointerState::Released;
        return;
    }

    const Vector2 centre = Engine::Screen::Size() / 2.0f;
    // Half a screen width towards the side with room: at width 1000, a press that started at x =
    // 300 gets +500, one at 700 gets -500. The start position decides, so dragging across the
    // centre does not make the finger change sides.
    const Vector2 beside(mouse.StartPosition.x < centre.x ? centre.x : -centre.x, 0);
    NumTouches = 2;
    second.State = mouse.State;
    // A pinch mirrors the mouse through the centre: on a 1000 by 600 screen, (400, 300) gives
    // (600, 300), and moving outward spreads the pair. Otherwise the offset is fixed and both
    // fingers move in parallel.
    second.SetPosition(SimulatePinch() ? centre + (centre - mouse.Position()) : mouse.Position() + beside);
    ++second.FramesActive;
}

void InputManager::UpdateAutomation() {
    FreeAllPointers();
    NumTouches = CountOf(m_automationTouches);
    const auto eventSystem = Engine::EventSystem::Instance();
    // The header has no increment because erasing moves the next touch into this index; stepping
    // on as well would skip it.
    for (int index = 0; index < CountOf(m_automationTouches);) {
        const auto touch = m_automationTouches[index];
        // One that finds every pointer taken waits, unreported and unadvanced.
        if (!GetPointerData(index)) {
            ++index;
            continue;
        }
        // The UI sees it first, as it sees a real finger, so that a press on a button claims the pointer.
        if (eventSystem) eventSystem->PlayTouch({touch->FingerId(), touch->TouchPhase(), touch->Position()});
        // The pointer is filed under the list index, but the hit test needs the finger id that
        // PlayTouch was given.
        UpdatePointer(index, touch->Position(), touch->TouchPhase(), touch->FingerId());
        if (touch->TouchPhase() == TouchPhase::Ended) {
            m_automationTouches.erase(m_automationTouches.begin() + index);
        } else {
            // Advanced after the report, so its first state is not skipped. An ended touch is
            // likewise reported before it is erased, which leaves its pointer Released.
            touch->Update();
            ++index;
        }
    }
}

}  // namespace Brask
