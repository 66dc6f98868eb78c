#pragma once

#include "core/routine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace Brask {

class IServiceContext;

/// The loading of the content scene that holds one panel or popup, and is named after it.
class UISceneLoad final : public Object {
public:
    /// `failureMessage` is what the error handler is told when the load fails.
    UISceneLoad(IServiceContext& services, String sceneName, String failureMessage);

    /// Ends whether the load succeeds, fails or is cancelled, and also when there is no such scene.
    Routine Load();

    /// The scene's first `T`, active or not; null when the scene did not load or has none.
    template <class T>
    Ref<T> Find() const {
        if (!m_scene) return nullptr;
        for (const auto& root : m_scene->Roots()) {
            if (auto found = root->GetComponentInChildren<T>(Engine::Include::Inactive)) return found;
        }
        return nullptr;
    }

    /// Destroys whatever was not moved out of the scene.
    void Unload();

private:
    WeakRef<IServiceContext> m_services;
    String m_sceneName;
    String m_failureMessage;
    Ref<Engine::Scene> m_scene;
};

}  // namespace Brask
