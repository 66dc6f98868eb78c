/*
 * Plays a single tutorial page by page: it publishes the current page's texts and images under
 * "Tutorial" and runs the page's scripted steps before it shows and after it is left. PlayTutorial
 * stores the definition and rewinds the page index, and AdvanceTutorial, called from there or by
 * the "AdvanceTutorial" action, makes every move from page to page. The index is -1 before the
 * first page and equals the page count once the last has been left. A scripted step can end the
 * tutorial in the middle of a move, so the code checks after each batch of steps that the same
 * tutorial is still current.
 */
#include "screens/tasks/tutorial_data_provider.h"

#include "components/definitions/tasks.h"
#include "components/enums.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/ui_data_provider.h"
#include "screens/tasks/tutorial_action_helpers.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/player/player_history_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

void TutorialDataProvider::Initialize(IServiceContext& services) {
    TutorialDataProviderBase::Initialize(services);
    m_tutorialService = services.GetProvider<ITutorialService>();
    // Read once, so Pages keeps to the same faction's list for as long as this provider lives.
    m_dominionPlayer = services.GetProvider<ILocalPlayerService>()->PlayerFaction() == "Dominion";
    const auto root = AddModel(NamedModelCollection::Create("Tutorial"));
    m_textModelCollection = root->AddModel(NamedModelCollection::Create("Text"));
    m_imageModelCollection = root->AddModel(NamedModelCollection::Create("Image"));
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("AdvanceTutorial", Action(Bind(this, &TutorialDataProvider::AdvanceTutorial))));
    m_currentPage = -1;
}

void TutorialDataProvider::OnDispose() {
    m_currentTutorial = nullptr;
    TutorialDataProviderBase::OnDispose();
}

void TutorialDataProvider::PlayTutorial(const Ref<TutorialDefinitionData>& tutorialData) {
    m_currentTutorial = tutorialData;
    // With -1 the advance below finds no page to leave, runs no post steps and lands on page 0.
    m_currentPage = -1;
    AdvanceTutorial();
}

// Needs a current tutorial, so callers test m_currentTutorial first. The reference points into the
// definition and is good only while something holds that definition.
const std::vector<Ref<TutorialPageDefinitionData>>& TutorialDataProvider::Pages() const {
    return m_dominionPlayer ? m_currentTutorial->DominionPages : m_currentTutorial->CommonwealthPages;
}

void TutorialDataProvider::AdvanceTutorial() {
    // The "Dominion" pages decide for both factions whether the tutorial has any.
    if (!m_currentTutorial || m_currentTutorial->DominionPages.empty()) {
        m_tutorialService->EndTutorial();
        return;
    }
    // This second reference keeps the definition, and so the page list, alive if a step clears
    // m_currentTutorial. It is also what the checks after the steps compare with.
    const Ref<TutorialDefinitionData> tutorial = m_currentTutorial;
    const auto& pages = Pages();
    if (m_currentPage >= 0 && m_currentPage < CountOf(pages)) {
        if (const auto& page = pages[m_currentPage]) TriggerTutorialActions(page->PostTutorialActions);
        // A step may have ended the tutorial.
        if (m_currentTutorial != tutorial) return;
    }
    // With two pages the calls move the index -1 to 0, 0 to 1 and 1 to 2; the third runs page 1's
    // post steps, finds no page 2 and falls through to the end.
    ++m_currentPage;
    if (m_currentPage < CountOf(pages)) {
        const auto& page = pages[m_currentPage];
        // Pages need not use the same keys, so without clearing, a text or image of the last page
        // could stay beside the new ones.
        m_textModelCollection->RemoveAll();
        m_imageModelCollection->RemoveAll();
        for (const auto& [key, text] : page->Text)
            m_textModelCollection->AddModel(StringModel::Create(key, text, true));
        for (const auto& [key, image] : page->Images)
            m_imageModelCollection->AddModel(Make<SimpleImageModel>(key, image));
        // Runs once the page's models are in place but before its panels show, so the steps can
        // prepare the screen for them.
        TriggerTutorialActions(page->PreTutorialActions);
        if (m_currentTutorial != tutorial) return;
        m_tutorialService->ShowPanels(page->Panels);
        // Each page says whether the pinned task shows beside it, so the pinned task looks again at every page.
        if (const auto providers = Services().TryGetServiceProvider<IUIDataProvidingService>()) {
            if (const auto pinned = providers->GetDataProvider<IPinnedTaskDataProvider>()) pinned->RefreshVisibility();
        }
        return;
    }
    // Reached only by going past the last page; a tutorial without pages ends above and leaves no
    // history event.
    Services().GetProvider<IPlayerHistoryService>()->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial,
                                                                              tutorial->HistoryEvent);
    m_tutorialService->EndTutorial();
}

void TutorialDataProvider::TriggerTutorialActions(const std::vector<Ref<TaskFtueTriggerData>>& triggers) {
    TutorialActionHelpers::ResolveTriggers(Services(), triggers);
}

bool TutorialDataProvider::ShowPinnedTask() const {
    // False as well before the first page. The null test has to come before Pages, which
    // dereferences the tutorial.
    if (!m_currentTutorial || m_currentTutorial->DominionPages.empty() || m_currentPage < 0) return false;
    const auto& pages = Pages();
    return m_currentPage < CountOf(pages) && pages[m_currentPage] && pages[m_currentPage]->ShowPinnedTask;
}

namespace PagedTutorial {

TutorialDataModel::TutorialDataModel() : ModelBase("Tutorial") {
    m_currentPage = Add<IntModel>("Current", 0);
    m_numberOfPages = Add<IntModel>("Total", 0);
}

TutorialDataProvider::TutorialDataProvider() : DataModel(Make<TutorialDataModel>()) {
    AddModel(DataModel);
}

// Until the first call the counter reads 0 of 0.
void TutorialDataProvider::UpdateModel(int current, int total) {
    DataModel->m_currentPage->SetValue(current);
    DataModel->m_numberOfPages->SetValue(total);
}

}  // namespace PagedTutorial

}  // namespace Brask
