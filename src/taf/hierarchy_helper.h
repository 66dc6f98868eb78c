#pragma once

// Questions about scene objects that the game-side handlers ask before they touch a control.
//
//     if (!HierarchyHelper::IsActive(object)) return false;            // missing, destroyed or inactive
//     auto label = HierarchyHelper::FindDescendant(panel, "Title");     // depth first, inactive ones too

#include <functional>
#include <vector>

#include "core/value.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace Brask::Taf {

class HierarchyHelper {
public:
    HierarchyHelper() = delete;

    /// Pre-order: a match deep below the first child wins over a direct child further on.
    static Ref<Engine::SceneObject> FindDescendant(const Ref<Engine::SceneObject>& parent, std::string_view name);
    /// Every scene object that lives, active or not, but those whose hide flags are exactly `NotEditable` or exactly
    /// `HideAndDontSave`.
    static std::vector<Ref<Engine::SceneObject>> GetAllObjectsInScene();
    /// The flags of a helper object that nobody sees or saves.
    static Engine::HideFlags HideDontSaveFlags() { return Engine::HideFlags::HideAndDontSave; }
    static Ref<Engine::SceneObject> GetGameObjectSafely(const Ref<Engine::Component>& component);
    /// Exists, is enabled, and its object is active in the hierarchy.
    static bool IsActive(const Ref<Engine::Component>& component);
    static bool IsActive(const Ref<Engine::SceneObject>& object);
    /// A reference to an engine object that has been destroyed.
    static bool IsDanglingReference(const Value& value);
    /// A helper object with those hide flags, kept across scene loads.
    static Ref<Engine::SceneObject> CreateHybridObject(const String& name, Engine::HideFlags flags);
    static void DestroyHybridObject(const Ref<Engine::EngineObject>& object);
    /// The message, then " --> " and the message of each cause.
    static String FormatFullExceptionMessage(const std::exception_ptr& error);
};

/// The framework's own checks of itself.
class DbgUtils {
public:
    DbgUtils() = delete;

    /// Logs an error and throws `InvalidOperationError` "Assert failed: 'message'!" (or "Assert failed!") unless the
    /// condition holds. A message that does not fit its arguments is shown as it stands, with " [Format Error]".
    static void Assert(bool condition, const String& message, const Values& args);
    /// Without arguments it checks nothing.
    static void Assert(bool, const String&) {}
    static void DebugOperation(const std::function<void()>& action) {
        if (action) action();
    }
    /// The message, then " --> " and the message of each cause.
    static String FormatFullExceptionMessage(const std::exception_ptr& error);
};

}  // namespace Brask::Taf
