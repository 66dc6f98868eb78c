#pragma once

#include <functional>

#include "engine/canvas/rect_transform.h"
#include "engine/platform/input.h"

namespace Brask {

/// Operates the UI as a player would: it finds widgets by name or path ("Dialog/Ok", see `SceneObject::Find`) and posts
/// input at the place where they are on the screen, running the frames that this takes.
///
/// It throws when there is no such active widget, or when something else covers it.
///
///     UiDriver ui([this] { StepFrames(); });
///     ui.Type("Login/Name", "Ada");
///     ui.Tap("Login/Ok");
class UiDriver {
public:
    explicit UiDriver(std::function<void()> stepFrame) : m_stepFrame(std::move(stepFrame)) {}

    static Ref<Engine::SceneObject> Find(std::string_view path);
    template <class T>
    static Ref<T> Find(std::string_view path) {
        if (Ref<T> component = Find(path)->GetComponent<T>()) return component;
        throw InvalidOperationError(fmt::format("{} has no {}", path, TypeName<T>()));
    }
    /// The screen point at these fractions of a widget's rectangle, from its bottom left.
    static Vector2 PointOn(std::string_view path, const Vector2& fraction = Vector2(0.5f));
    /// Whether the widget is active and a touch there would land on it or inside it.
    static bool CanReach(std::string_view path, const Vector2& fraction = Vector2(0.5f));
    /// What a touch on the widget would hit instead, for failure messages.
    static std::string WhatIsHit(std::string_view path, const Vector2& fraction = Vector2(0.5f));
    /// How opaquely the widget's own picture is drawn, from 0 to 1: its colour's and tint's alpha and those of the
    /// canvas groups above it. What lies under a widget of less than 1 shows through it.
    static float Opacity(std::string_view path);

    void Tap(std::string_view path, const Vector2& fraction = Vector2(0.5f));
    // The same for a widget already found, such as one row's button of a list, whose names repeat from row to row.
    static Vector2 PointOn(const Engine::SceneObject& widget, const Vector2& fraction = Vector2(0.5f));
    static bool CanReach(const Engine::SceneObject& widget, const Vector2& fraction = Vector2(0.5f));
    void Tap(const Engine::SceneObject& widget, const Vector2& fraction = Vector2(0.5f));
    /// Wherever the point is.
    void TapAt(const Vector2& screenPoint);
    /// Moves a finger from the widget's middle by this many pixels. With `fling` it is lifted while it still moves.
    void Drag(std::string_view path, const Vector2& pixels, bool fling = false);
    /// Two fingers on either side of the point, moved from `from` pixels apart to `to` apart and lifted: a pinch in
    /// when they close, which zooms the world out.
    void Pinch(const Vector2& centre, float from, float to);
    /// Positive notches scroll up.
    void Wheel(std::string_view path, float notches);
    /// Taps an input field and types over its text. It keeps the focus.
    void Type(std::string_view path, String text);
    /// Types at the caret of the field that has the focus, as the keyboard does once a field was tapped.
    void TypeHere(String text);
    void Press(Engine::Key key, Engine::Key modifier = Engine::Key::None);
    /// Opens a dropdown and taps one of its options.
    void Choose(std::string_view path, int option);

private:
    Vector2 Aim(std::string_view path, const Vector2& fraction = Vector2(0.5f));
    void Post(Engine::InputEvent event);

    std::function<void()> m_stepFrame;
};

}  // namespace Brask
