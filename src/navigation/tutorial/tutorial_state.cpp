/*
 * Runs a paged tutorial as a navigation state: entry resets the pages, subscribes to the actions
 * and shows the first page, and leaving undoes this. Page groups are kept in m_panelDictionary by
 * index, so turning back reuses a group already made. A page that was turned stays up until a
 * later update finds the new one settled, and is hidden then. The optional page counter comes from
 * delegates in one slot shared by all instances.
 */
#include "navigation/tutorial/tutorial_state.h"

#include "contracts/screens/i_watermark_controller.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "core/global.h"
#include "engine/scene/scene.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {
namespace {

PagedTutorialCounter& PageCounter() {
    return Global<PagedTutorialCounter, TutorialState>::Get();
}

}  // namespace

void TutorialState::Describe(Fields<TutorialState>& fields) {
    fields.Base<HierarchicalNavigationState>()
        .Add("TutorialPanels", &TutorialState::TutorialPanels)
        .Add("ExitCommand", &TutorialState::ExitCommand);
}

// Call it before the state is entered: Create is read once on entry, while Update is read at each
// page shown.
void TutorialState::SetPageCounter(PagedTutorialCounter counter) {
    PageCounter() = std::move(counter);
}

void TutorialState::OnEnter() {
    // Needed for a second visit, since completing the last page leaves the index past the end of
    // TutorialPanels.
    m_panelDictionary.Clear();
    m_currentPanelIndex = 0;
    m_currentPanel = nullptr;
    m_dataProvidingService = Services().GetProvider<IUIDataProvidingService>();
    if (const auto& create = PageCounter().Create) {
        m_tutorialDataProvider = create();
        m_dataProvidingService->AddDataProvider(m_tutorialDataProvider);
        m_tutorialDataProvider->Initialize(Services());
    }
    // May be null; ShouldHidePreviousPanels then stays false, and earlier pages remain until
    // RemovePages.
    m_panelService = Services().TryGetServiceProvider<IUIPanelService>();
    const auto actions = Services().GetProvider<IUIActionRegistry>();
    m_actions.Add(actions->Subscribe("Next", Bind(this, &TutorialState::Next)));
    m_actions.Add(actions->Subscribe("Prev", Bind(this, &TutorialState::Prev)));
    m_actions.Add(actions->Subscribe("Complete", Bind(this, &TutorialState::Complete)));
    const auto player = Services().TryGetServiceProvider<ILocalPlayerService>();
    if (const auto watermark = Engine::Scenes::FindComponent<IWatermarkController>();
        watermark && player && player->LocalPlayerIsSet() && !watermark->IsInitialized()) {
        watermark->Initialize(Services());
    }
    ShowCurrentPage();
}

void TutorialState::ShowCurrentPage() {
    const int pages = static_cast<int>(TutorialPanels.size());
    if (m_tutorialDataProvider && PageCounter().Update) {
        // The index counts from 0 and the counter from 1, so index 0 of three pages is reported as
        // 1 of 3.
        PageCounter().Update(*m_tutorialDataProvider, m_currentPanelIndex + 1, pages);
    }
    if (m_currentPanelIndex < 0 || m_currentPanelIndex >= pages) return;
    m_currentPanel = m_panelDictionary.GetOrAdd(m_currentPanelIndex, [&] {
        return BraskPanelGroup::Create(Services(), {TutorialPanels.at(m_currentPanelIndex)});
    });
    m_currentPanel->Show();
    // Makes the next update count down instead of hiding, so the earliest hide comes on the update
    // after that.
    m_loadingTick = 1;
}

void TutorialState::Next() {
    ++m_currentPanelIndex;
    // With three pages, Next on index 2 gives 3, which is out of range and completes the tutorial.
    if (m_currentPanelIndex < static_cast<int>(TutorialPanels.size())) return ShowCurrentPage();
    Complete();
}

void TutorialState::Prev() {
    if (m_currentPanelIndex <= 0) return;
    --m_currentPanelIndex;
    ShowCurrentPage();
}

void TutorialState::Complete() {
    RemovePages();
    DoTransition(ExitCommand.IsNull() ? String("advance") : ExitCommand);
}

// Runs on Complete and again on OnLeave; the second call finds an empty map and does nothing.
void TutorialState::RemovePages() {
    for (const auto& [index, group] : m_panelDictionary) group->Hide(true);
    m_panelDictionary.Clear();
    m_currentPanel = nullptr;
}

void TutorialState::OnUpdate(float) {
    HidePreviousPanelsIfValid();
}

// Each call uses up a tick, so it should run once per update.
bool TutorialState::VerifyLoadingTick() {
    if (m_loadingTick < 1) return true;
    --m_loadingTick;
    return false;
}

bool TutorialState::ShouldHidePreviousPanels() {
    if (!VerifyLoadingTick()) return false;
    const auto active =
        std::ranges::count_if(m_panelDictionary, [](const auto& entry) { return entry.second->IsActive(); });
    // More than one active group means a page besides the current one is still up.
    return active > 1 && m_panelService && !m_panelService->AreAnyPanelsInTransition();
}

void TutorialState::HidePreviousPanelsIfValid() {
    if (!ShouldHidePreviousPanels()) return;
    for (const auto& [index, group] : m_panelDictionary) {
        if (group != m_currentPanel) group->Hide(false);
    }
}

void TutorialState::OnLeave() {
    RemovePages();
    // The counter is this state's own: nothing else disposes it.
    if (const auto provider = std::exchange(m_tutorialDataProvider, nullptr)) {
        // Taken off the service before it is disposed, so the service never lists a disposed
        // provider.
        m_dataProvidingService->RemoveDataProvider(provider);
        provider->Dispose();
    }
    m_actions.Clear();
}

}  // namespace Brask
