/*
 * Declares the service that shows one tutorial at a time and queues the rest. A tutorial passes
 * from the queue to the pending slot to the showing one, and the private methods make these moves.
 * The public calls only add, cancel or end, then let the queue advance.
 */
#pragma once

#include "core/delegate.h"
#include "core/value.h"
#include "foundation/service_context.h"
#include "services/game/guidance/i_tutorial_service.h"

namespace Brask {

class IPinnedTaskDataProvider;
class IPanelGroup;
class TutorialDataProviderBase;

/// Owns the page provider and the panels of the tutorial that shows. Also answers the action "TriggerTutorial".
class TutorialService final : public ITutorialService {
public:
    explicit TutorialService(IServiceContext& services);

    void Clear() override;
    void PlayTutorial(const String& tutorialName, bool ignoreViewedTutorials) override;
    void PlayTutorial(const Ref<TutorialDefinitionData>& tutorialData) override;
    void ShowPanels(const std::vector<String>& panels) override;
    void EndTutorial() override;
    bool ShowPinnedTask() const override;
    bool IsShowingTutorial(const String& tutorialEvent = {}) const override;
    void CancelTutorial(const String& tutorialEvent) override;
    void CancelTutorialWithName(const String& tutorialName) override;
    void SetTutorialGameObject(const Ref<Engine::SceneObject>& tutorialGameObject) override;
    void SetTutorialGameObjectName(const String& name) override;
    Ref<Engine::SceneObject> GetTutorialGameObject() override;

private:
    void HandleTriggerTutorialAction(std::string_view actionName, const Values& actionParams);
    Ref<TutorialDefinitionData> FindTutorial(const String& tutorialName) const;
    void PlayNextIfIdle();
    void SetupDataProvider();
    void CleanupPanelGroup();

    WeakRef<IServiceContext> m_services;
    Ref<IPanelGroup> m_tutorialPanelGroup;  // Made on first use.
    // What the group holds now; ShowPanels compares against it, and cleanup empties it.
    std::vector<String> m_loadedPanels;
    // Set exactly while the service counts as busy; set and cleared together with the showing
    // tutorial.
    Ref<TutorialDataProviderBase> m_tutorialDataProvider;
    Ref<TutorialDefinitionData> m_showingTutorial;
    Ref<TutorialDefinitionData> m_pendingTutorial;                // Starts in the next frame.
    std::vector<Ref<TutorialDefinitionData>> m_pendingTutorials;  // Wait behind either of the two.
    Ref<IPinnedTaskDataProvider> m_pinnedTaskDataProvider;
    Ref<Engine::SceneObject> m_tutorialGameObject;
    // Used to find the object on demand; setting either the name or the object clears the other.
    String m_tutorialGameObjectName;
    // Holds at most the one update subscription that starts the pending tutorial.
    Subscriptions m_nextFrame;
};

}  // namespace Brask
