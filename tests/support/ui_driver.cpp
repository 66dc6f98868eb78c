/*
 * Plays a user's input against the live UI: a widget's path becomes a screen point, and touch,
 * mouse or key events are posted there. Calls that take a path go through `Aim`, which throws
 * unless a raycast at the point ends on the widget or inside it. The member `Post` queues one
 * event and runs one frame, while `Input::Post` alone queues without a frame, which is how two
 * events come to share one.
 */
#include "support/ui_driver.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/render/camera.h"

namespace Brask {

using namespace Engine;

namespace {

constexpr int Finger = 0;
constexpr int DragFrames = 20;
/// Enough for a scroll view to lose its speed under a resting finger.
constexpr int RestFrames = 50;

}  // namespace

Ref<SceneObject> UiDriver::Find(std::string_view path) {
    if (Ref<SceneObject> object = SceneObject::Find(path)) return object;
    throw InvalidOperationError(fmt::format("There is no active object {}", path));
}

// The fraction is applied in the widget's local space and only then transformed: 0.5, 0.5 of a 200
// by 100 rectangle is its minimum corner plus (100, 50), wherever the widget has been moved or
// scaled to. Without a canvas above it, the point is projected with a null camera.
Vector2 UiDriver::PointOn(std::string_view path, const Vector2& fraction) {
    const auto rect = Find<RectTransform>(path);
    const auto canvas = rect->GetComponentInParent<Canvas>();
    const Vector3 world = rect->TransformPoint({rect->GetRect().Min() + rect->Size() * fraction, 0});
    return WorldToScreenPoint(world, canvas ? canvas->EventCamera() : nullptr);
}

// An absent object gives false here rather than the error that `PointOn` would throw. A hit on a
// child, such as a button's label, counts as reaching the widget.
bool UiDriver::CanReach(std::string_view path, const Vector2& fraction) {
    const Ref<SceneObject> object = SceneObject::Find(path);
    const Ref<Graphic> hit = object ? EventSystem::Raycast(PointOn(path, fraction)) : nullptr;
    return hit && hit->GetSceneObject()->IsDescendantOf(*object);
}

std::string UiDriver::WhatIsHit(std::string_view path, const Vector2& fraction) {
    if (!SceneObject::Find(path)) return fmt::format("there is no active object {}", path);
    const Ref<Graphic> hit = EventSystem::Raycast(PointOn(path, fraction));
    return fmt::format("a touch on {} hits {}", path, hit ? hit->GetSceneObject()->Path() : "nothing");
}

// Multiplies the alphas from the graphic's own object up to the root: a colour of 0.8, a tint of 1
// and one group of 0.5 give 0.4.
float UiDriver::Opacity(std::string_view path) {
    const auto graphic = Find<Graphic>(path);
    float alpha = graphic->GetColor().A * graphic->Tint().A;
    for (auto object = graphic->GetSceneObject(); object; object = object->Parent()) {
        if (const auto group = object->GetComponent<CanvasGroup>()) alpha *= group->Alpha();
    }
    return alpha;
}

Vector2 UiDriver::Aim(std::string_view path, const Vector2& fraction) {
    // The canvases are updated before the point is taken, so that the point and the raycast work
    // from the same, current state.
    Canvas::UpdateAll();
    const Vector2 point = PointOn(path, fraction);
    if (CanReach(path, fraction)) return point;
    throw InvalidOperationError(WhatIsHit(path, fraction));
}

void UiDriver::Post(InputEvent event) {
    Input::Post(std::move(event));
    m_stepFrame();
}

void UiDriver::Tap(std::string_view path, const Vector2& fraction) {
    TapAt(Aim(path, fraction));
}

Vector2 UiDriver::PointOn(const SceneObject& widget, const Vector2& fraction) {
    const auto rect = widget.GetComponent<RectTransform>();
    if (!rect) throw InvalidOperationError(fmt::format("{} has no {}", widget.Path(), TypeName<RectTransform>()));
    const auto canvas = rect->GetComponentInParent<Canvas>();
    const Vector3 world = rect->TransformPoint({rect->GetRect().Min() + rect->Size() * fraction, 0});
    return WorldToScreenPoint(world, canvas ? canvas->EventCamera() : nullptr);
}

bool UiDriver::CanReach(const SceneObject& widget, const Vector2& fraction) {
    if (!widget.ActiveInHierarchy()) return false;
    const Ref<Graphic> hit = EventSystem::Raycast(PointOn(widget, fraction));
    return hit && hit->GetSceneObject()->IsDescendantOf(widget);
}

void UiDriver::Tap(const SceneObject& widget, const Vector2& fraction) {
    Canvas::UpdateAll();
    if (!CanReach(widget, fraction)) {
        // An inactive widget is not aimed at, so its error says that the touch hits nothing.
        const Ref<Graphic> hit = widget.ActiveInHierarchy() ? EventSystem::Raycast(PointOn(widget, fraction)) : nullptr;
        throw InvalidOperationError(
            fmt::format("a touch on {} hits {}", widget.Path(), hit ? hit->GetSceneObject()->Path() : "nothing"));
    }
    TapAt(PointOn(widget, fraction));
}

// Press and release fall in separate frames, as `Post` steps one after each.
void UiDriver::TapAt(const Vector2& screenPoint) {
    Post(TouchEvent{Finger, TouchPhase::Began, screenPoint});
    Post(TouchEvent{Finger, TouchPhase::Ended, screenPoint});
}

void UiDriver::Drag(std::string_view path, const Vector2& pixels, bool fling) {
    // The start is taken once. The later points are offsets from it, not from the widget, which
    // may itself move under the finger.
    const Vector2 start = Aim(path);
    Post(TouchEvent{Finger, TouchPhase::Began, start});
    for (int frame = 1; frame <= DragFrames; ++frame) {
        Post(TouchEvent{Finger, TouchPhase::Moved, start + pixels * (static_cast<float>(frame) / DragFrames)});
    }
    // A resting finger lets the speed die down before it is lifted; a fling skips this and lifts
    // in the frame after the last move.
    for (int frame = 0; !fling && frame < RestFrames; ++frame) m_stepFrame();
    Post(TouchEvent{Finger, TouchPhase::Ended, start + pixels});
}

// Both fingers change within one frame: the first is queued without a step, the second steps.
// Going from 100 to 200 apart, they begin 50 to either side of the centre, are 75 away after frame
// 10 of 20, and are lifted 100 away.
void UiDriver::Pinch(const Vector2& centre, float from, float to) {
    const auto fingers = [&](TouchPhase phase, float apart) {
        Input::Post(TouchEvent{Finger, phase, centre - Vector2(apart / 2, 0)});
        Post(TouchEvent{Finger + 1, phase, centre + Vector2(apart / 2, 0)});
    };
    fingers(TouchPhase::Began, from);
    for (int frame = 1; frame <= DragFrames; ++frame) {
        fingers(TouchPhase::Moved, from + (to - from) * (static_cast<float>(frame) / DragFrames));
    }
    for (int frame = 0; frame < RestFrames; ++frame) m_stepFrame();
    fingers(TouchPhase::Ended, to);
}

void UiDriver::Wheel(std::string_view path, float notches) {
    // The pointer is moved there a frame ahead, since the wheel event itself carries no position.
    Post(MouseMoveEvent{Aim(path)});
    Post(WheelEvent{{0, notches}});
}

void UiDriver::Type(std::string_view path, String text) {
    Tap(path);
    // Selects the old text, so that what follows replaces it. An empty text has nothing to type
    // over the selection, so Backspace removes it instead.
    Press(Key::A, Key::LeftControl);
    text.IsNullOrEmpty() ? Press(Key::Backspace) : Post(TextEvent{std::move(text)});
}

void UiDriver::TypeHere(String text) {
    Post(TextEvent{std::move(text)});
}

void UiDriver::Press(Key key, Key modifier) {
    for (const bool isDown : {true, false}) {
        // The modifier is queued ahead of the key in the same frame, both going down and coming
        // up, so it is already held when the key goes down.
        if (modifier != Key::None) Input::Post(KeyEvent{modifier, isDown});
        Post(KeyEvent{key, isDown});
    }
}

void UiDriver::Choose(std::string_view path, int option) {
    Tap(path);
    // The options are looked up below the dropdown's "List" object after the tap that opens it,
    // and are matched by name: option 2 is the object called "Item 2". It is then tapped by its
    // full path, which fails like any other tap if something covers it.
    const auto item = Find(fmt::format("{}/List", path))->GetComponentsInChildren<RectTransform>();
    const auto found =
        std::ranges::find(item, String(fmt::format("Item {}", option)), [](const auto& each) { return each->Name(); });
    if (found == item.end()) throw InvalidOperationError(fmt::format("{} has no option {}", path, option));
    Tap((*found)->GetSceneObject()->Path());
}

}  // namespace Brask
