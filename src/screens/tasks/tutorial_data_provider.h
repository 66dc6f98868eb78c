#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "services/game/guidance/guidance_providers.h"

namespace Brask {

class ITutorialService;
class IUIActionRegistry;

/// The pages of the tutorial that the tutorial service plays: the texts and images of the page that shows, and its
/// scripted steps before and after it. The service makes it, feeds it one tutorial and disposes it at the end.
class TutorialDataProvider final : public TutorialDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    void PlayTutorial(const Ref<TutorialDefinitionData>& tutorialData) override;
    /// Shows the next page, or ends the tutorial after the last. Also the action "AdvanceTutorial".
    void AdvanceTutorial();
    const Ref<TutorialDefinitionData>& GetCurrentTutorial() const { return m_currentTutorial; }
    void TriggerTutorialActions(const std::vector<Ref<TaskFtueTriggerData>>& triggers);
    bool ShowPinnedTask() const override;

private:
    void OnDispose() override;
    const std::vector<Ref<TutorialPageDefinitionData>>& Pages() const;

    Ref<NamedModelCollection> m_textModelCollection;
    Ref<NamedModelCollection> m_imageModelCollection;
    Ref<ITutorialService> m_tutorialService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<TutorialDefinitionData> m_currentTutorial;
    bool m_dominionPlayer = false;
    int m_currentPage = -1;
};

namespace PagedTutorial {

/// The page counter of a paged tutorial screen.
class TutorialDataModel final : public ModelBase {
public:
    TutorialDataModel();

    /// "Current": the shown panel, from 1.
    Ref<IntModel> m_currentPage;
    /// "Total".
    Ref<IntModel> m_numberOfPages;
};

/// Publishes the counter of the paged tutorial screen; the screen's state sets it as each panel shows.
class TutorialDataProvider final : public BraskUIDataProviderBase {
public:
    TutorialDataProvider();

    /// `current` counts from 1.
    void UpdateModel(int current, int total);

    const Ref<TutorialDataModel> DataModel;
};

}  // namespace PagedTutorial

}  // namespace Brask
