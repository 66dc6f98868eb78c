/*
 * Runs tutorials one after another. A request by name, by definition or by the UI action lands in
 * a queue; the front one moves to a pending slot, and in the next frame gets its own data
 * provider, which plays it. EndTutorial takes provider and panels down again and pulls up the next
 * in the queue. The provider field doubles as the busy mark, so it must be cleared before the
 * queue can move on.
 */
#include "services/game/guidance/tutorial_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/tasks.h"
#include "components/enums.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/frame/i_application_manager.h"
#include "services/game/guidance/guidance_providers.h"
#include "services/game/player/player_history_service.h"

namespace Brask {

TutorialService::TutorialService(IServiceContext& services) : m_services(&services) {
    services.GetProvider<IUIActionRegistry>()->AddActionListener(
        "TriggerTutorial", Bind(this, &TutorialService::HandleTriggerTutorialAction));
}

// Passes false, so a tutorial asked for by the action plays even if the player's history already
// holds it. Parameters that do not start with a string are ignored.
void TutorialService::HandleTriggerTutorialAction(std::string_view, const Values& actionParams) {
    if (!actionParams.empty() && actionParams[0].Is<String>()) PlayTutorial(actionParams[0].ToString(), false);
}

Ref<TutorialDefinitionData> TutorialService::FindTutorial(const String& tutorialName) const {
    return m_services->GetProvider<IDefinitionDatabase>()->FindData<TutorialDefinitionData>(tutorialName);
}

void TutorialService::PlayTutorial(const String& tutorialName, bool ignoreViewedTutorials) {
    const auto tutorial = FindTutorial(tutorialName);
    if (!tutorial) return;
    // True means that tutorials already in the player's history are skipped; false plays them
    // again.
    if (ignoreViewedTutorials) {
        const auto history = m_services->GetProvider<IPlayerHistoryService>();
        if (history->HasPlayerHistoryEvent(PlayerHistoryEvent::Tutorial, tutorial->HistoryEvent)) return;
    }
    PlayTutorial(tutorial);
}

void TutorialService::PlayTutorial(const Ref<TutorialDefinitionData>& tutorialData) {
    // Together with the queue check below, this keeps a repeated request from playing the same
    // tutorial twice in a row.
    if (!tutorialData || tutorialData == m_showingTutorial || tutorialData == m_pendingTutorial) return;
    if (!Contains(m_pendingTutorials, tutorialData)) m_pendingTutorials.push_back(tutorialData);
    PlayNextIfIdle();
}

// Moves the front of the queue to the pending slot, but only if nothing shows or is pending. With
// A showing and B and C queued, the end of A makes B pending and leaves C in the queue.
void TutorialService::PlayNextIfIdle() {
    if (m_tutorialDataProvider || m_pendingTutorial || m_pendingTutorials.empty()) return;
    m_pendingTutorial = m_pendingTutorials.front();
    m_pendingTutorials.erase(m_pendingTutorials.begin());
    const auto application = m_services->TryGetServiceProvider<IApplicationManager>();
    // Without an application manager there is no frame to wait for, so the tutorial starts at
    // once.
    if (!application) return SetupDataProvider();
    // A subscription left over from a cancelled pending tutorial is reused, so setup is not bound
    // twice for the same frame.
    if (m_nextFrame.IsEmpty()) m_nextFrame.Add(application->OnUpdate, Bind(this, &TutorialService::SetupDataProvider));
}

void TutorialService::SetupDataProvider() {
    // Makes the frame subscription fire once; otherwise setup would be called on each update.
    m_nextFrame.Clear();
    const auto tutorial = std::exchange(m_pendingTutorial, nullptr);
    // The slot is empty if CancelTutorial took the tutorial out between the request and this
    // frame.
    if (!tutorial) return;
    const auto provider = DataProviderFactories::Create("TutorialDataProvider").CastTo<TutorialDataProviderBase>();
    // Both fields are set before the provider plays, so code that it calls already finds the
    // service busy and the tutorial showing.
    m_tutorialDataProvider = provider;
    m_showingTutorial = tutorial;
    provider->Initialize(*m_services.Lock());
    const auto providers = m_services->GetProvider<IUIDataProvidingService>();
    providers->AddDataProvider(provider);
    provider->PlayTutorial(tutorial);
    if (const auto pinnedTask = providers->GetDataProvider<IPinnedTaskDataProvider>()) {
        m_pinnedTaskDataProvider = pinnedTask;
        pinnedTask->RefreshVisibility();
    }
}

void TutorialService::ShowPanels(const std::vector<String>& panels) {
    // Asking again for the panels already up does nothing, which spares a hide and show.
    if (panels == m_loadedPanels) return;
    CleanupPanelGroup();
    if (!m_tutorialPanelGroup)
        m_tutorialPanelGroup = m_services->GetProvider<IUIPanelService>()->CreatePanelGroup(*m_services.Lock(), {});
    m_loadedPanels = panels;
    m_tutorialPanelGroup->AddPanels(panels);
    m_tutorialPanelGroup->Show();
}

void TutorialService::CleanupPanelGroup() {
    if (!m_tutorialPanelGroup) return;
    m_tutorialPanelGroup->Hide(true);
    // Emptying the list also lets ShowPanels load the same panels again later. The group itself is
    // kept for reuse.
    m_tutorialPanelGroup->RemovePanels(std::exchange(m_loadedPanels, {}));
}

// The showing state is cleared before PlayNextIfIdle, which would otherwise see a busy service and
// start nothing.
void TutorialService::EndTutorial() {
    CleanupPanelGroup();
    m_showingTutorial = nullptr;
    if (const auto provider = std::exchange(m_tutorialDataProvider, nullptr)) {
        m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(provider);
        provider->Dispose();
    }
    PlayNextIfIdle();
    if (!m_pendingTutorials.empty()) return;
    if (const auto pinnedTask = std::exchange(m_pinnedTaskDataProvider, nullptr)) pinnedTask->RefreshVisibility();
}

void TutorialService::Clear() {
    // Dropped first so that EndTutorial has no pinned task to refresh, and the queue is emptied so
    // that it has none to move up from there.
    m_pinnedTaskDataProvider = nullptr;
    m_pendingTutorials.clear();
    EndTutorial();
}

bool TutorialService::ShowPinnedTask() const {
    return !m_tutorialDataProvider || m_tutorialDataProvider->ShowPinnedTask();
}

bool TutorialService::IsShowingTutorial(const String& tutorialEvent) const {
    return m_showingTutorial && (tutorialEvent.IsNull() || m_showingTutorial->HistoryEvent == tutorialEvent);
}

// The showing tutorial goes first because ending it can move a queued one into the pending slot,
// which is checked next. The last call fills the slot if the pending one was cancelled.
void TutorialService::CancelTutorial(const String& tutorialEvent) {
    const auto matches = [&](const Ref<TutorialDefinitionData>& tutorial) {
        return tutorial && tutorial->HistoryEvent == tutorialEvent;
    };
    if (matches(m_showingTutorial)) EndTutorial();
    if (matches(m_pendingTutorial)) m_pendingTutorial = nullptr;
    const auto queued = std::ranges::find_if(m_pendingTutorials, matches);
    if (queued != m_pendingTutorials.end()) m_pendingTutorials.erase(queued);
    PlayNextIfIdle();
}

void TutorialService::CancelTutorialWithName(const String& tutorialName) {
    if (!m_showingTutorial && !m_pendingTutorial && m_pendingTutorials.empty()) return;
    if (const auto tutorial = FindTutorial(tutorialName)) CancelTutorial(tutorial->HistoryEvent);
}

void TutorialService::SetTutorialGameObject(const Ref<Engine::SceneObject>& tutorialGameObject) {
    m_tutorialGameObject = tutorialGameObject;
    m_tutorialGameObjectName = {};
}

void TutorialService::SetTutorialGameObjectName(const String& name) {
    // Object and name replace each other, so a stale object never hides a newly set name.
    m_tutorialGameObject = nullptr;
    m_tutorialGameObjectName = name;
}

Ref<Engine::SceneObject> TutorialService::GetTutorialGameObject() {
    // The search waits until someone asks, is repeated on each call until it finds something, and
    // its result is then kept.
    if (!m_tutorialGameObject && !m_tutorialGameObjectName.IsNullOrEmpty()) {
        m_tutorialGameObject = Engine::SceneObject::Find(m_tutorialGameObjectName);
    }
    return m_tutorialGameObject;
}

}  // namespace Brask
