#pragma once

#include "components/forward.h"
#include "core/object.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

/// Plays tutorials one at a time, in the order in which they were asked for. Each starts in the next frame.
class ITutorialService : public virtual Object {
public:
    /// Ends the tutorial that shows and drops those that wait behind it.
    virtual void Clear() = 0;
    void PlayTutorialIfUnseen(const String& tutorialName) { PlayTutorial(tutorialName, true); }
    /// With `ignoreViewedTutorials`, one that the player has seen is not played again.
    virtual void PlayTutorial(const String& tutorialName, bool ignoreViewedTutorials) = 0;
    virtual void PlayTutorial(const Ref<TutorialDefinitionData>& tutorialData) = 0;
    virtual void ShowPanels(const std::vector<String>& panels) = 0;
    virtual void EndTutorial() = 0;
    virtual bool ShowPinnedTask() const = 0;
    /// Tutorials go by their history event. A null one asks for any tutorial.
    virtual bool IsShowingTutorial(const String& tutorialEvent = {}) const = 0;
    virtual void CancelTutorial(const String& tutorialEvent) = 0;
    virtual void CancelTutorialWithName(const String& tutorialName) = 0;

    // The scene object that the current step points at, given directly or by name.
    virtual void SetTutorialGameObject(const Ref<Engine::SceneObject>& tutorialGameObject) = 0;
    virtual void SetTutorialGameObjectName(const String& name) = 0;
    virtual Ref<Engine::SceneObject> GetTutorialGameObject() = 0;
};

}  // namespace Brask
