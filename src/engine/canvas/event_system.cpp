/*
 * Turns the touches and mouse state of a frame into handler calls on scene objects. Process makes
 * a sample of each touch and mouse button in use, and ProcessPointer ray-casts it, then hovers,
 * presses, drags and releases in that order. A pointer record carries the receivers found at the
 * press into later frames, so a release reaches them wherever the pointer has moved since.
 * Handlers run in the midst of these steps and may disable the system or move the selection, so
 * the code stores its state before calling them and checks again afterwards.
 */
#include "engine/canvas/event_system.h"

#include "core/fields.h"
#include "engine/canvas/canvas_updater.h"
#include "engine/canvas/graphic.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"

namespace Brask::Engine {
namespace {

/// Canvas units for one notch of the wheel. Turning it to the right shows what lies to the right.
constexpr Vector2 UnitsPerNotch{-WheelUnitsPerNotch, WheelUnitsPerNotch};

template <class Handler>
Ref<Handler> EnabledHandler(const Ref<SceneObject>& object) {
    if (!object) return nullptr;
    for (const auto& component : object->Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        if (auto handler = component.As<Handler>()) return handler;
    }
    return nullptr;
}

/// The first object, from this one upwards, with any of the handlers.
template <class... Handlers>
Ref<SceneObject> FindReceiver(Ref<SceneObject> object) {
    while (object && !(EnabledHandler<Handlers>(object) || ...)) object = object->Parent();
    return object;
}

}  // namespace

/// What is remembered about a finger or a mouse button.
struct EventSystem::Pointer {
    PointerEvent Event;
    // The object still owed an OnPointerUp. Null when there is none, which also rules out a click.
    Ref<SceneObject> Pressed;
    // The drag receiver found at the press; whether the drag has begun is told by
    // Event.IsDragging.
    Ref<SceneObject> Dragged;
    /// The object under the pointer, then its ancestors.
    std::vector<Ref<SceneObject>> Hovered;
    /// A finger that was lifted is forgotten in the next frame.
    bool IsGone = false;
};

/// What a finger or a mouse button did in this frame.
struct EventSystem::PointerSample {
    int Id;
    PointerButton Button;
    Vector2 Position;
    bool WasPressed;
    bool WasReleased;
    bool WasCanceled = false;
};

Ref<EventSystem> EventSystem::Instance() {
    const auto& systems = CanvasUpdater::Instance().EventSystems;
    return systems.empty() ? nullptr : systems.front();
}

Ref<Graphic> EventSystem::Raycast(const Vector2& screenPoint) {
    const auto& batchers = CanvasUpdater::Instance().Batchers;
    // From the back, so where canvases overlap the batcher last in the list wins.
    for (auto batcher = batchers.rbegin(); batcher != batchers.rend(); ++batcher) {
        if (Ref<Graphic> hit = (*batcher)->Raycast(screenPoint)) return hit;
    }
    return nullptr;
}

void EventSystem::Describe(Fields<EventSystem>& fields) {
    fields.Base<Component>().Add("PixelDragThreshold", &EventSystem::m_pixelDragThreshold);
}

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

void EventSystem::SetSelectedObject(const Ref<SceneObject>& object) {
    const Ref<SceneObject> wanted = object;
    const Ref<SceneObject> previous = m_selected.Lock();
    if (previous == wanted) return;
    // Stored before any handler runs, so that OnDeselect already sees the new selection and may
    // change it.
    m_selected = wanted;
    Send(previous, &ISelectionHandler::OnDeselect);
    // If OnDeselect selected something else, that nested call has sent its own events, and the
    // object wanted here is no longer selected.
    if (m_selected.Lock() == wanted) Send(wanted, &ISelectionHandler::OnSelect);
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    return std::ranges::any_of(m_pointers, [&](const auto& pointer) {
        return pointer->Event.PointerId == pointerId && pointer->Event.Hit.Get() != nullptr;
    });
}

void EventSystem::OnEnable() {
    CanvasUpdater::Instance().EventSystems.emplace_back(this);
}

void EventSystem::OnDisable() {
    RemoveFirst(CanvasUpdater::Instance().EventSystems, this);
    // The list is emptied first, since the handlers called in this loop may come back to it.
    for (const auto& pointer : std::exchange(m_pointers, {})) {
        Release(*pointer, false);
        Hover(*pointer, nullptr);
    }
    SetSelectedObject(nullptr);
}

void EventSystem::Process() {
    std::erase_if(m_pointers, [](const auto& pointer) { return pointer->IsGone; });
    Send(m_selected.Lock(), &ISelectionHandler::OnUpdateSelected);
    for (const Touch& touch : Input::Touches()) PlayTouch(touch);
    ProcessMouse();
}

void EventSystem::PlayTouch(const Touch& touch) {
    const bool wasCanceled = touch.Phase == TouchPhase::Canceled;
    ProcessPointer({touch.FingerId, PointerButton::Left, touch.Position, touch.Phase == TouchPhase::Began,
                    wasCanceled || touch.Phase == TouchPhase::Ended, wasCanceled});
}

void EventSystem::ProcessMouse() {
    for (int index = 0; index < 3; ++index) {
        const auto button = static_cast<MouseButton>(index);
        // The left button is played even while it is up, because its pointer carries the mouse's
        // hovering and the hit that the wheel uses.
        if (button != MouseButton::Left && !Input::IsHeld(button) && !Input::WasReleased(button)) continue;
        ProcessPointer({PointerEvent::MouseId - index, static_cast<PointerButton>(index), Input::MousePosition(),
                        Input::WasPressed(button), Input::WasReleased(button)});
    }
    if (Input::WheelDelta() == Vector2(0) || !IsActiveAndEnabled()) return;
    // A copy, so that the wheel's movement does not stay in the pointer's later events.
    PointerEvent event = PointerFor(PointerEvent::MouseId)->Event;
    event.WheelDelta = Input::WheelDelta() * UnitsPerNotch;
    Send(FindReceiver<IWheelHandler>(event.Hit), &IWheelHandler::OnWheel, event);
}

std::shared_ptr<EventSystem::Pointer> EventSystem::PointerFor(int id) {
    for (const auto& pointer : m_pointers) {
        if (pointer->Event.PointerId == id) return pointer;
    }
    m_pointers.push_back(std::make_shared<Pointer>());
    m_pointers.back()->Event.PointerId = id;
    return m_pointers.back();
}

void EventSystem::ProcessPointer(const PointerSample& sample) {
    // Any handler may disable this, which ends all pointers.
    if (!IsActiveAndEnabled()) return;
    // Shared ownership keeps the record alive when a handler disables the system and so empties
    // the list.
    const std::shared_ptr<Pointer> pointer = PointerFor(sample.Id);
    const bool isFinger = sample.Id >= 0;
    const Ref<Graphic> hit = Raycast(sample.Position);
    PointerEvent& event = pointer->Event;
    event.Button = sample.Button;
    // A press starts afresh: a pointer last seen at (100, 100) and pressed at (300, 200) gets 0,
    // not (200, 100), and so cannot drag in that frame.
    event.Delta = sample.WasPressed ? Vector2(0) : sample.Position - event.Position;
    event.Position = sample.Position;
    event.Hit = hit ? hit->GetSceneObject() : nullptr;

    // Of the mouse's pointers only the left button's hovers, or each held button would send its
    // own enter and exit.
    const bool hovers = isFinger || (sample.Id == PointerEvent::MouseId && !Input::TouchSupported());
    Hover(*pointer, hovers ? event.Hit : nullptr);
    if (sample.WasPressed && IsActiveAndEnabled()) Press(*pointer);
    if (event.Delta != Vector2(0)) Drag(*pointer);
    if (!sample.WasReleased) return;
    Release(*pointer, !sample.WasCanceled);
    // The left button's record stays, as the mouse goes on hovering. The others are dropped by the
    // next Process.
    pointer->IsGone = sample.Id != PointerEvent::MouseId;
    if (isFinger) Hover(*pointer, nullptr);
}

void EventSystem::Press(Pointer& pointer) {
    // Ends a press whose release never arrived, without a click.
    Release(pointer, false);
    PointerEvent& event = pointer.Event;
    const auto canvas = event.Hit ? event.Hit->GetComponentInParent<Canvas>() : nullptr;
    event.PressPosition = event.Position;
    event.PressCamera = canvas ? canvas->EventCamera() : nullptr;
    // The two searches are separate: for a button within a scrolling area, the button can take the
    // press and the area the drag.
    pointer.Pressed = FindReceiver<IPressHandler, IClickHandler>(event.Hit);
    pointer.Dragged = FindReceiver<IDragHandler>(event.Hit);

    // Pressing within the selected object keeps it selected. Any other press clears the selection
    // before OnPointerDown, where a handler can then select its own object.
    if (FindReceiver<ISelectionHandler>(event.Hit) != SelectedObject()) SetSelectedObject(nullptr);
    Send(pointer.Pressed, &IPressHandler::OnPointerDown, event);
    Send(pointer.Dragged, &IDragHandler::OnPotentialDrag, event);
}

void EventSystem::Drag(Pointer& pointer) {
    PointerEvent& event = pointer.Event;
    if (!event.IsDragging) {
        const auto handler = EnabledHandler<IDragHandler>(pointer.Dragged);
        if (!handler) return;
        const float distance = glm::distance(event.Position, event.PressPosition);
        // Measured from the press, not from the last frame. With a threshold of 10, a press at (0,
        // 0) moved to (6, 0) waits, and at (6, 8) the distance is 10 and the drag begins.
        if (handler->UsesDragThreshold() && distance < static_cast<float>(m_pixelDragThreshold)) return;
        event.IsDragging = true;
        Send(pointer.Dragged, &IDragHandler::OnBeginDrag, event);
        // A drag taken by another object ends the press, and with it the chance of a click. An
        // object that handles both keeps its press and may still be clicked at the end.
        if (pointer.Pressed != pointer.Dragged) {
            Send(std::exchange(pointer.Pressed, nullptr), &IPressHandler::OnPointerUp, event);
        }
    }
    Send(pointer.Dragged, &IDragHandler::OnDrag, event);
}

void EventSystem::Release(Pointer& pointer, bool mayClick) {
    PointerEvent& event = pointer.Event;
    // Taken out before any handler runs, so that a nested Release cannot send a second
    // OnPointerUp.
    const Ref<SceneObject> pressed = std::exchange(pointer.Pressed, nullptr);
    const Ref<SceneObject> dragged = std::exchange(pointer.Dragged, nullptr);
    // Decided before OnPointerUp, which may change the hierarchy searched here. Letting go over a
    // different child of the pressed object still counts, as the search climbs to the same
    // receiver.
    const bool isClick = mayClick && pressed && FindReceiver<IPressHandler, IClickHandler>(event.Hit) == pressed;
    Send(pressed, &IPressHandler::OnPointerUp, event);
    if (isClick) Send(pressed, &IClickHandler::OnPointerClick, event);
    if (std::exchange(event.IsDragging, false)) Send(dragged, &IDragHandler::OnEndDrag, event);
}

void EventSystem::Hover(Pointer& pointer, const Ref<SceneObject>& target) {
    if (pointer.Hovered.empty() ? !target : pointer.Hovered.front() == target) return;
    std::vector<Ref<SceneObject>> now;
    for (Ref<SceneObject> object = target; object; object = object->Parent()) now.push_back(object);
    // Moving from A to its sibling B under P turns {A, P} into {B, P}: A gets the exit, B the
    // enter, and P nothing.
    const auto before = std::exchange(pointer.Hovered, now);
    for (const auto& object : before) {
        if (!Contains(now, object)) Send(object, &IHoverHandler::OnPointerExit, pointer.Event);
    }
    for (const auto& object : now) {
        if (!Contains(before, object)) Send(object, &IHoverHandler::OnPointerEnter, pointer.Event);
    }
}

}  // namespace Brask::Engine
