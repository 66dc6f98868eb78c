#pragma once

#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "support/engine_fixture.h"
#include "support/ui_driver.h"

namespace Brask::Engine {

/// An overlay canvas with one unit to a pixel, and an event system.
class CanvasFixture : public EngineFixture {
protected:
    /// A new element in the middle of its parent, or of the canvas.
    template <class T>
    Ref<T> Add(String name, const Vector2& size = Vector2(100), const Ref<Component>& parent = nullptr) {
        const auto rect =
            RectTransform::Create(std::move(name), parent ? parent->GetSceneObject() : m_canvas->GetSceneObject());
        rect->SetSizeDelta(size);
        return rect->GetSceneObject()->GetOrAddComponent<T>();
    }

    template <class T>
    static Ref<T> Attach(const Ref<Component>& sibling) {
        return sibling->GetSceneObject()->AddComponent<T>();
    }

    Ref<Canvas> m_canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    Ref<EventSystem> m_events = SceneObject::Create("Events")->AddComponent<EventSystem>();
    UiDriver m_ui{[this] { StepFrames(); }};
};

}  // namespace Brask::Engine
