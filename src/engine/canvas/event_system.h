#pragma once

#include "core/engine_log.h"
#include "engine/canvas/pointer_event.h"

namespace Brask::Engine {

class Graphic;
struct Touch;

/// Turns touches and the mouse into the events of pointer_event.h, at the start of each frame. Only the current one
/// works; with none enabled the UI takes no input. Disabling it ends presses and drags without a click.
class EventSystem : public Component {
public:
    /// The one that has been enabled for longest, or null.
    static Ref<EventSystem> Instance();
    /// The topmost ray-cast target at a point of the screen, or null.
    static Ref<Graphic> Raycast(const Vector2& screenPoint);
    static void Describe(Fields<EventSystem>& fields);

    /// Calls a handler method on each enabled component of the object that has it, and tells whether there was one.
    /// An error that leaves a handler is logged.
    template <class Handler, class... Parameters, class... Args>
    static bool Send(const Ref<SceneObject>& target, void (Handler::*method)(Parameters...), const Args&... args);

    EventSystem();
    ~EventSystem() override;

    /// How far, in pixels, a pointer moves before it drags.
    int PixelDragThreshold() const { return m_pixelDragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_pixelDragThreshold = pixels; }

    Ref<SceneObject> SelectedObject() const { return m_selected.Lock(); }
    /// Null clears the selection.
    void SetSelectedObject(const Ref<SceneObject>& object);
    /// Whether a pointer was over a ray-cast target in this frame, which includes the frame of its release.
    bool IsPointerOverUI(int pointerId = PointerEvent::MouseId) const;
    /// Plays, at once, what a finger that is not on the screen did in this frame, such as a script's: its id must not
    /// be that of a real finger.
    void PlayTouch(const Touch& touch);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CanvasUpdater;
    struct Pointer;
    struct PointerSample;

    void Process();
    void ProcessMouse();
    void ProcessPointer(const PointerSample& sample);
    std::shared_ptr<Pointer> PointerFor(int id);
    void Press(Pointer& pointer);
    void Drag(Pointer& pointer);
    static void Release(Pointer& pointer, bool mayClick);
    static void Hover(Pointer& pointer, const Ref<SceneObject>& target);

    int m_pixelDragThreshold = 10;
    WeakRef<SceneObject> m_selected;
    std::vector<std::shared_ptr<Pointer>> m_pointers;
};

template <class Handler, class... Parameters, class... Args>
bool EventSystem::Send(const Ref<SceneObject>& target, void (Handler::*method)(Parameters...), const Args&... args) {
    const Ref<SceneObject> object = target;
    bool wasReceived = false;
    // By index, since a handler may add or remove components.
    for (size_t i = 0; object && i < object->Components().size(); ++i) {
        const Ref<Component> component = object->Components()[i];
        auto* handler = dynamic_cast<Handler*>(component.Get());
        if (!handler || !component->IsActiveAndEnabled()) continue;
        wasReceived = true;
        CatchAndLog("UI event", [&] { (handler->*method)(args...); });
    }
    return wasReceived;
}

}  // namespace Brask::Engine
