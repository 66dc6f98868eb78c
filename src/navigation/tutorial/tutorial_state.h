#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/delegate.h"
#include "foundation/binding/brask_ui_data_provider_base.h"

namespace Brask {

class BraskPanelGroup;
class IUIDataProvidingService;
class IUIPanelService;

/// The page counter that a paged tutorial publishes, which the screens define; the application fills it.
struct PagedTutorialCounter {
    Delegate<Ref<BraskUIDataProviderBase>()> Create;
    /// `current` counts from 1.
    Delegate<void(BraskUIDataProviderBase& provider, int current, int total)> Update;
};

/// A paged sequence of tutorial panels, one panel a page, turned by the actions "Next", "Prev" and "Complete".
class TutorialState final : public HierarchicalNavigationState {
public:
    static void Describe(Fields<TutorialState>& fields);
    static void SetPageCounter(PagedTutorialCounter counter);

    /// Once the page shown last has had a frame and no panel moves, hides the pages shown before it.
    void HidePreviousPanelsIfValid();
    /// True once a page has had its first frame; counts that frame down otherwise.
    bool VerifyLoadingTick();

    /// One panel id a page.
    std::vector<String> TutorialPanels;
    /// Fired once the last page is done; "advance" when it is null.
    String ExitCommand;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    void ShowCurrentPage();
    void Next();
    void Prev();
    void Complete();
    void RemovePages();
    bool ShouldHidePreviousPanels();

    int m_currentPanelIndex = 0;
    Ref<BraskPanelGroup> m_currentPanel;
    Map<int, Ref<BraskPanelGroup>> m_panelDictionary;
    int m_loadingTick = 0;
    Ref<BraskUIDataProviderBase> m_tutorialDataProvider;
    Ref<IUIDataProvidingService> m_dataProvidingService;
    Ref<IUIPanelService> m_panelService;
    Subscriptions m_actions;
};

}  // namespace Brask
