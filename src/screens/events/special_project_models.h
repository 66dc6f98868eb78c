#pragma once

#include <functional>

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_collection_processor.h"
#include "screens/shared/tasks/event_summaries_fetcher.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class PrizetrackModel;
class UIDisplayDataModel;

/// A special project as every screen shows it: its scope, the shared total against the goal, when it ends and how
/// long it runs, the faction's look, its shared rewards and the local player's prize track. "ViewDetails" opens the
/// project's screen; the dialog actions show and hide the project's introduction.
class SpecialProjectCardModel final : public EntityListenerModel {
public:
    static constexpr const char* VIEW_DETAILS_ACTION = "ViewDetails";
    static constexpr const char* SHOW_DIALOG_ACTION = "SpecialProjectShowDialog";
    static constexpr const char* HIDE_DIALOG_ACTION = "SpecialProjectHideDialog";

    SpecialProjectCardModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& project);

    /// Reads the project again; at construction and on each of its changes.
    void SetupProjectModelData(const Ref<RuntimeEntity>& project);

    /// The project's faction, empty when it has no scope.
    const String& Faction() const { return m_faction; }
    const Ref<RuntimeEntity>& ProjectEntity() const { return m_projectEntity; }
    /// The player's missions, by job.
    const Map<RuntimeEntityRef, Ref<PlayerSpecialProjectMissionInfoData>>* Missions() const;
    const Ref<ListModelCollection>& Rewards() const { return m_rewardsModel; }
    const Map<String, float>* GetCachedDynamicRules() const;

protected:
    void UpdateInternalModels() override {}

private:
    // Each is left untaken once the services are gone.
    ActionResult ViewDetails(const DataAction& action);
    ActionResult ShowDialog(const DataAction& action);
    ActionResult HideDialog(const DataAction& action);
    void SetupRewardsModel(const String& prize);
    void UpdateModels();

    Ref<RuntimeEntity> m_projectEntity;
    String m_faction;
    Ref<BoolModel> m_showDialogModel;
    Ref<BoolModel> m_isFactionModel;
    Ref<BoolModel> m_isPlanetModel;
    Ref<BoolModel> m_isSectorModel;
    Ref<IntModel> m_contributionModel;
    Ref<IntModel> m_totalModel;
    Ref<BoolModel> m_inProgressModel;
    Ref<BoundedNumberModel> m_progressModel;
    Ref<LongModel> m_timeLeftModel;
    Ref<StringModel> m_lengthModel;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<PrizetrackModel> m_prizeTrackModel;
    Ref<ListModelCollection> m_rewardsModel;
    Ref<StringModel> m_rewardDescriptionModel;
    Ref<StringModel> m_backgroundModel;
    Ref<StringModel> m_characterModel;
    Ref<IntModel> m_soloContributionModel;
    Ref<UIDisplayDataModel> m_domainDisplayDataModel;
};

/// One mission of a special project on its screen: how far the player has come in it, what it pays and how often it
/// was done. It refreshes every frame.
class JobSummaryCardModel final : public EntityListenerModel {
public:
    JobSummaryCardModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& job,
                        const Ref<PlayerSpecialProjectMissionInfoData>& mission,
                        std::optional<Map<String, float>> cachedRules);

protected:
    void UpdateInternalModels() override {}
    void OnDispose() override;

private:
    void ViewDetails();
    void Refresh();

    Ref<RuntimeEntity> m_jobEntity;
    Ref<JobObjectiveDefinitionData> m_objectiveData;
    Ref<JobUpdateData> m_updateData;
    Ref<PlayerSpecialProjectMissionInfoData> m_jobData;
    std::optional<Map<String, float>> m_cachedDynamicRules;
    Ref<IntModel> m_contributionModel;
    Ref<IntModel> m_totalModel;
    Ref<BoundedNumberModel> m_progressModel;
    Ref<IntModel> m_jobCountModel;
    Action m_unsubscribeUpdate;
};

/// The special projects of the local player's faction, for the tasks hub.
class SpecialProjectsSummariesFetcher final : public EventSummariesFetcherBase {
public:
    void Initialize(IServiceContext& services) override;
    void Cleanup() override;
    String Title() const override { return "txt_tasksandops_special_projects_list_title"; }
    bool UsesCategorySeparators() const override { return false; }
    int TotalEventsCount() const override { return CountOf(m_projectsContainerModels); }
    int ActiveEventsCount() const override { return CountOf(m_projectsContainerModels); }
    Ref<ModelBase> GetEvent(int index, int) override { return At(m_projectsContainerModels, index); }
    int GetEventCategory(const Ref<ModelBase>&) const override { return 0; }
    String GetCategoryTitle(int) const override { return {}; }
    int GetVisibleEventsCount(int) const override { return CountOf(m_projectsContainerModels); }

    static bool ShouldShowSpecialProject(IServiceContext& services, const Ref<RuntimeEntity>& project);

private:
    void OnProjectAdded(const Ref<RuntimeEntity>& project);
    void OnProjectRemoved(const Ref<RuntimeEntity>& project);
    void OnProjectModified(const Ref<RuntimeEntity>& project);

    Map<String, Ref<SpecialProjectCardModel>> m_projectCards;
    std::vector<Ref<ModelBase>> m_projectsContainerModels;
    Ref<EntityCollectionProcessor> m_projectsProcessor;
    Subscriptions m_subscriptions;
};

/// The screen of the special project in "SpecialProject": its card, what its rewards come to, and the player's
/// missions. It opens the project's prize track and leaderboard and shows the rewards in a popup.
class SpecialProjectDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* REWARD_STRING = "txt_specialprojects_menu_label_rewards";
    static constexpr const char* REWARD_LIST_TITLE = "txt_event_tab_factionleadership_Reward_label";

    static void Describe(Fields<SpecialProjectDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String SpecialProject;

protected:
    void OnDispose() override;

private:
    Ref<NamedModelCollection> m_rootModel;
    Ref<SpecialProjectCardModel> m_projectCard;
    Ref<ListModelCollection> m_jobListModel;
    Subscriptions m_subscriptions;
};

/// The prize track screen of the special project in "SpecialProject".
class SpecialProjectPrizeTrackDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<SpecialProjectPrizeTrackDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String SpecialProject;
};

}  // namespace Brask
