/*
 * Answers questions about scene objects that may be missing or already destroyed, creates and
 * removes helper objects, and implements the framework's assertion. The lookups check for null and
 * for destruction before they touch an object, since a reference can outlive the engine object's
 * destruction. A failed assertion is both logged and thrown.
 */
#include "taf/hierarchy_helper.h"
#include "core/format.h"

#include <chrono>

#include "core/engine_log.h"
#include "engine/scene/scene.h"
#include "taf/runtime_executor.h"
#include "taf/taf_core.h"

namespace Brask::Taf {

// Nanoseconds of a clock that never runs backwards; its starting point is arbitrary, so only
// differences between two readings mean anything.
int64_t TimestampTicks() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The parent's own name is not compared, and each child's subtree is searched in full before the
// next child.
Ref<Engine::SceneObject> HierarchyHelper::FindDescendant(const Ref<Engine::SceneObject>& parent,
                                                         std::string_view name) {
    if (!parent) return nullptr;
    for (const auto& child : parent->Children()) {
        if (child->Name() == name) return child;
        if (auto below = FindDescendant(child, name)) return below;
    }
    return nullptr;
}

std::vector<Ref<Engine::SceneObject>> HierarchyHelper::GetAllObjectsInScene() {
    std::vector<Ref<Engine::SceneObject>> all = Engine::EngineObject::AllLive<Engine::SceneObject>();
    std::erase_if(all, [](const Ref<Engine::SceneObject>& object) {
        const Engine::HideFlags flags = object->GetHideFlags();
        // Compares for equality rather than testing bits, so an object that combines one of these
        // flags with others stays in the list.
        return flags == Engine::HideFlags::NotEditable || flags == Engine::HideFlags::HideAndDontSave;
    });
    return all;
}

Ref<Engine::SceneObject> HierarchyHelper::GetGameObjectSafely(const Ref<Engine::Component>& component) {
    if (!component || component->IsDestroyed()) return nullptr;
    return component->GetSceneObject();
}

// The checks run from left to right, so the component is not asked for its state or its object
// once it is null or destroyed.
bool HierarchyHelper::IsActive(const Ref<Engine::Component>& component) {
    return component && !component->IsDestroyed() && component->Enabled() && IsActive(component->GetSceneObject());
}

bool HierarchyHelper::IsActive(const Ref<Engine::SceneObject>& object) {
    return object && !object->IsDestroyed() && object->ActiveInHierarchy();
}

// A value that yields no engine object is not dangling; EventDictionary therefore tests separately
// for expired handlers.
bool HierarchyHelper::IsDanglingReference(const Value& value) {
    auto object = value.AsObject<Engine::EngineObject>();
    return object.Get() && object.Get()->IsDestroyed();
}

Ref<Engine::SceneObject> HierarchyHelper::CreateHybridObject(const String& name, Engine::HideFlags flags) {
    auto object = Engine::SceneObject::Create(name);
    object->SetHideFlags(flags);
    object->KeepAcrossSceneLoads();
    return object;
}

// Does nothing for an object already destroyed, so cleanup may reach it twice.
void HierarchyHelper::DestroyHybridObject(const Ref<Engine::EngineObject>& object) {
    if (!object || object->IsDestroyed()) return;
    Engine::Destroy(object);
}

String HierarchyHelper::FormatFullExceptionMessage(const std::exception_ptr& error) {
    return TAFCore::FormatTestResultDescription(error);
}

void DbgUtils::Assert(bool condition, const String& message, const Values& args) {
    if (condition) return;
    String text = "Assert failed!";
    if (!message.IsNullOrEmpty()) {
        String shown = message;
        // Without arguments the message skips the formatter, so braces in it are kept. With them,
        // "{0} left" and 3 give "Assert failed: '3 left'!".
        if (!args.empty()) {
            try {
                shown = FormatList(message.View(), args);
            } catch (const FormatError&) {
                shown = Replace(Replace(message.View(), "{", "{{").View(), "}", "}}") + " [Format Error]";
            }
        }
        text = "Assert failed: '" + shown.Str() + "'!";
    }
    // Logged before the throw, so the failure is on record even if a caller catches the exception.
    EngineLog::Error(text.View());
    throw InvalidOperationError(text.Str());
}

String DbgUtils::FormatFullExceptionMessage(const std::exception_ptr& error) {
    return TAFCore::FormatTestResultDescription(error);
}

}  // namespace Brask::Taf
