/*
 * Turns special project entities into models that screens bind to, and keeps them in step with the
 * entities. A project card reads scope, faction, look and rewards first, then the player's
 * numbers, because the later steps depend on the faction and goal found earlier. The fetcher
 * listens to an entity processor and makes, refreshes or disposes a card as projects of the local
 * player's faction come, change and go. The two screens build their own card from an injected
 * project id, and the project screen adds a job card for each mission it finds through that card.
 * Job cards poll on the dispatcher's update event instead of waiting for entity changes.
 */
#include "screens/events/special_project_models.h"

#include "components/common.h"
#include "components/definitions/buffs.h"
#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/loot.h"
#include "components/definitions/objectives.h"
#include "components/definitions/shared.h"
#include "components/definitions/tasks.h"
#include "components/messages/commanders.h"
#include "components/messages/jobs.h"
#include "components/runtime/player_data.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/time/time_util.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/buff_utility.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/tasks/task_card_model.h"
#include "server_api/requests/i_special_project_service.h"
#include "services/game/requirements/dynamic_amount_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "ui/binding/models/image_models.h"
#include "ui/presentation/popups/notice_popups.h"

namespace Brask {
namespace {

// The card writes the project id under this name before it navigates, and both project screens
// inject it from there, so the two sides must agree on it.
constexpr const char* SPECIAL_PROJECT_PROPERTY = "SpecialProject";

/// The low 32 bits, as the screens show the totals of long fields.
int32_t Low32(int64_t value) {
    // Values up to 2147483647 pass unchanged; beyond that the cast wraps instead of clamping, so
    // 4294967301 comes out as 5.
    return static_cast<int32_t>(value);
}

// Gives null when the database service is absent or the name is empty, so callers can pass
// optional names straight from the data and test just the result.
template <class T>
Ref<T> Find(IServiceContext& services, const String& name) {
    const auto database = services.TryGetServiceProvider<IDefinitionDatabase>();
    return database && !name.IsNullOrEmpty() ? database->FindData<T>(name) : nullptr;
}

// Follows display fields to image set to default entry; a gap at any of these steps ends in an
// empty image name.
String DefaultImageOf(const Ref<UIDisplayData>& display) {
    const auto fields = DisplaySource(display).DisplayFields;
    const auto images = fields ? fields->ImageSet : nullptr;
    const auto found = images ? images->Images.Find(UIImageType::Default) : nullptr;
    return found ? *found : String();
}

void Navigate(IServiceContext& services, const char* transition) {
    services.GetProvider<INavigationService>()->HandleNavigationRequest(transition);
}

}  // namespace

// SpecialProjectCardModel

SpecialProjectCardModel::SpecialProjectCardModel(String name, IServiceContext& services,
                                                 const Ref<RuntimeEntity>& project)
    : EntityListenerModel(services, std::move(name)) {
    // These three literals equal the action constants declared in the class, so a rename has to
    // touch both places.
    HandleAction("ViewDetails", Bind(this, &SpecialProjectCardModel::ViewDetails));
    HandleAction("SpecialProjectShowDialog", Bind(this, &SpecialProjectCardModel::ShowDialog));
    HandleAction("SpecialProjectHideDialog", Bind(this, &SpecialProjectCardModel::HideDialog));
    // Every child model is created with a neutral value before the project is read. A card built
    // for a null project therefore still offers the full set of names to bind to.
    m_showDialogModel = Add<BoolModel>("ShowDialog", false);
    m_isFactionModel = Add<BoolModel>("IsFaction", false);
    m_isPlanetModel = Add<BoolModel>("IsPlanet", false);
    m_isSectorModel = Add<BoolModel>("IsSector", false);
    Add<StringModel>("TemplateType", "SpecialProject");
    m_contributionModel = Add<IntModel>("Contribution", 0);
    m_totalModel = Add<IntModel>("Total", 0);
    m_inProgressModel = Add<BoolModel>("InProgress", false);
    // No handle is kept to this model, so the card leaves it at false.
    Add<BoolModel>("IsComplete", false);
    // Progress is a share of the goal from 0 to 1, not a number of points.
    m_progressModel = AddModel(Make<BoundedNumberModel>("Progress", Value(0.0f), Value(1.0f), Value(0.0f)));
    m_timeLeftModel = Add<LongModel>("TimeLeft", 0);
    m_lengthModel = Add<StringModel>("SpecialProjectsLength");
    m_displayDataModel = AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(), services));
    m_prizeTrackModel = AddModel(Make<PrizetrackModel>(services, "PrizeTrack", 4));
    m_rewardsModel = Add<ListModelCollection>("Rewards", true);
    m_rewardDescriptionModel = Add<StringModel>("RewardDescription");
    // Image names, which the screen shows as pictures.
    m_backgroundModel = Add<SimpleImageModel>("SpecialProjectBackground");
    m_characterModel = Add<SimpleImageModel>("SpecialProjectCharacter");
    m_soloContributionModel = Add<IntModel>("SoloContribution", 0);
    // The nested collection lets the planet, sector or faction have its own "DisplayData" beside
    // the card's model of the same name.
    const auto domain = Add<NamedModelCollection>("Domain");
    m_domainDisplayDataModel = domain->AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(), services));
    // Has to come last, since it writes through the model handles assigned above.
    SetupProjectModelData(project);
}

// The pointer leads into the player data held by the entity, so it is for reading at once, not for
// storing. It is null without an entity or without player data.
const Map<RuntimeEntityRef, Ref<PlayerSpecialProjectMissionInfoData>>* SpecialProjectCardModel::Missions() const {
    const auto player = m_projectEntity ? m_projectEntity->Current<PlayerSpecialProjectRuntimeData>() : nullptr;
    return player ? &player->Missions : nullptr;
}

// Has the same lifetime and null cases as Missions; callers copy the rules or fall back to an
// empty set.
const Map<String, float>* SpecialProjectCardModel::GetCachedDynamicRules() const {
    const auto player = m_projectEntity ? m_projectEntity->Current<PlayerSpecialProjectRuntimeData>() : nullptr;
    return player ? &player->CachedDynamicRules : nullptr;
}

// The scope branch sets the faction and the goal, the faction then picks rewards, look and prize
// track, and UpdateModels finally divides by the goal. With a null project or expired services the
// card keeps what it showed before.
void SpecialProjectCardModel::SetupProjectModelData(const Ref<RuntimeEntity>& project) {
    const auto services = Services.Lock();
    if (!services || !project) return;
    m_projectEntity = project;
    // Each block of data may be missing and is tested separately, so a project without goals can
    // still show its domain and its look.
    const auto summary = project->Current<SpecialProjectSummaryData>();
    const auto definition = project->Current<SpecialProjectDefinitionData>();
    const auto goals = project->Current<SpecialProjectGoalsDefinitionData>();
    if (summary) {
        m_timeLeftModel->SetValue(summary->EndsAt);
        m_contributionModel->SetValue(Low32(summary->SpecialProjectPoints));
    }

    // Both prizes are collected here because the side is chosen after the branches. They stay
    // empty without goals or a scope, which leaves the reward list empty.
    String dominionPrize, otherPrize;
    // Writes all three flags together, so a scope from an earlier read cannot stay set beside the
    // new one.
    const auto scope = [&](bool faction, bool planet, bool sector, int64_t goal, float duration) {
        m_isFactionModel->SetValue(faction);
        m_isPlanetModel->SetValue(planet);
        m_isSectorModel->SetValue(sector);
        m_totalModel->SetValue(Low32(goal));
        m_lengthModel->SetValue(TimeUtil::TimeString(ToInt(duration), 2));
    };
    // When no display data is found, the domain's previous texts and background are kept.
    const auto domain = [&](const String& templateName) {
        const auto display = Find<UIDisplayData>(*services, templateName);
        if (!display) return;
        m_domainDisplayDataModel->SetData(DisplaySource(display));
        m_backgroundModel->SetValue(DefaultImageOf(display));
    };
    // The first match wins: planet, then sector, then faction. With none of them, m_faction keeps
    // its earlier value, which is empty on a new card.
    if (const auto planet = project->Current<PlanetSpecialProjectData>()) {
        if (goals) scope(false, true, false, goals->PlanetGoal, goals->PlanetDuration);
        m_faction = planet->Faction;
        domain(planet->PlanetTemplate);
        // The comma joins both assignments into one statement, so the check for goals covers the
        // second as well.
        if (goals) dominionPrize = goals->DominionPlanetPrize, otherPrize = goals->NewCommonwealthPlanetPrize;
    } else if (const auto sector = project->Current<SectorSpecialProjectData>()) {
        if (goals) scope(false, false, true, goals->SectorGoal, goals->SectorDuration);
        m_faction = sector->Faction;
        domain(sector->SectorTemplate);
        if (goals) dominionPrize = goals->DominionSectorPrize, otherPrize = goals->NewCommonwealthSectorPrize;
    } else if (const auto faction = project->Current<FactionSpecialProjectData>()) {
        if (goals) scope(true, false, false, goals->FactionGoal, goals->FactionDuration);
        m_faction = faction->Faction;
        // A faction project names no template, so its domain is shown from the faction's
        // configuration. That lookup uses m_faction, which must be set first.
        if (const auto config = services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig(m_faction)) {
            m_domainDisplayDataModel->SetData(DisplaySource(config->DisplayData()));
            m_backgroundModel->SetValue(DefaultImageOf(config->DisplayData()));
        }
        if (goals) dominionPrize = goals->DominionFactionPrize, otherPrize = goals->NewCommonwealthFactionPrize;
    }
    // Two-way choice: whatever is not Dominion, an empty faction included, takes the other set of
    // prizes, flavour and rewards.
    const bool isDominion = m_faction == Faction::Dominion;
    SetupRewardsModel(isDominion ? dominionPrize : otherPrize);

    // One name serves two lookups below, the display data and the flavour definition with the
    // character image. Without a definition it is empty, both lookups give null and the previous
    // look stays.
    const String flavour = !definition  ? String()
                           : isDominion ? definition->DominionFlavour
                                        : definition->CommonwealthFlavour;
    if (const auto display = Find<UIDisplayData>(*services, flavour))
        m_displayDataModel->SetData(DisplaySource(display));
    if (const auto look = Find<SpecialProjectFlavourDefinitionData>(*services, flavour)) {
        m_characterModel->SetValue(look->Character);
    }
    // The track gets its rewards before UpdateModels hands it the player's points.
    if (goals) {
        m_prizeTrackModel->UpdatePrizetrack(isDominion ? goals->DominionContributionRewards
                                                       : goals->NewCommonwealthContributionRewards);
    }
    UpdateModels();
}

// Reads the entity afresh and relies on m_totalModel having been set by the scope branch. Without
// player data the solo figures and the prize track keep their last state.
void SpecialProjectCardModel::UpdateModels() {
    const auto player = m_projectEntity ? m_projectEntity->Current<PlayerSpecialProjectRuntimeData>() : nullptr;
    const auto summary = m_projectEntity ? m_projectEntity->Current<SpecialProjectSummaryData>() : nullptr;
    if (player) {
        m_inProgressModel->SetValue(player->IsActive);
        m_soloContributionModel->SetValue(Low32(player->PlayerPointsEarned));
        m_prizeTrackModel->UpdatePlayerContribution(Low32(player->PlayerPointsEarned), player->CachedDynamicRules);
    }
    // Must precede the progress below, which is computed from this model and not from the summary.
    if (summary) m_contributionModel->SetValue(Low32(summary->SpecialProjectPoints));
    const int total = m_totalModel->Get();
    // A goal below 1 gives 0 and avoids a division by zero. The cast keeps the fraction: 250 of
    // 1000 gives 0.25, where integer division would give 0.
    m_progressModel->Current->Set(Value(total >= 1 ? static_cast<float>(m_contributionModel->Get()) / total : 0.0f));
}

// Rebuilds the list from scratch, as it runs again on each project change. Rows go in a fixed
// order: community buffs, fixed items, dynamic items, then the contribution amount. The
// description comes from the first item row, unless a buff row came before it.
void SpecialProjectCardModel::SetupRewardsModel(const String& prize) {
    const auto services = Services.Lock();
    m_rewardsModel->Clear();
    bool described = false;
    // Expired services also end up as a null reward, so the early return below covers both cases.
    const auto reward = services ? Find<CommunityRewardDefinitionData>(*services, prize) : nullptr;
    if (!reward) {
        m_rewardDescriptionModel->SetValue("");
        return;
    }
    if (const auto buffs = Find<BuffSetData>(*services, reward->CommunityBuff)) {
        for (const auto& buff : buffs->Buffs) {
            const auto buffDefinition = Find<BuffDefinitionData>(*services, buff);
            if (!buffDefinition) continue;
            // The stats are worked out from the definition and a newly made status object, not
            // from a buff that is running.
            const auto stats = BuffUtility::GenerateBuffStats(*buffDefinition, *Make<BuffStatusData>(), *services);
            // A buff without stats gets no row, and this check also makes the front() below valid.
            // Of several stats, the first one is shown.
            if (stats.empty()) continue;
            auto row = Make<NamedModelCollection>("");
            BuffSetModel::UpdateBuffStatModel(stats.front(), *row->AddModel(BuffStatModel::Create("Stat")));
            row->AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(Find<UIDisplayData>(*services, buff)),
                                                   *services));
            m_rewardsModel->Add(row);
            // A buff row speaks for the rewards: no item's description is shown after it.
            described = true;
        }
    }
    // The first call settles the description and later ones leave it: for items A and B the text
    // is A's. Null fields still add a row, and as the first row they set an empty description.
    const auto itemRow = [&](const Ref<UIDisplayFieldsData>& fields, int64_t amount) {
        auto row = Make<NamedModelCollection>("");
        row->AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(fields), *services));
        row->Add<StringModel>("Amount", String(std::to_string(amount)));
        m_rewardsModel->Add(row);
        if (!described) m_rewardDescriptionModel->SetValue(fields ? fields->Description : String());
        described = true;
    };
    if (const auto prizes = Find<RewardDefinitionData>(*services, reward->IndividualPrizes)) {
        const auto itemFields = [&](const String& item) {
            return DisplaySource(Find<UIDisplayData>(*services, item)).DisplayFields;
        };
        for (const auto& item : prizes->Rewards) {
            // Null entries in the list are skipped, here and in the dynamic list below.
            if (item) itemRow(itemFields(item->Item), item->Amount);
        }
        // Dynamic amounts depend on the player's cached rules; when there are none, the service is
        // given an empty rule set.
        if (!prizes->DynamicRewards.empty()) {
            const auto* rules = GetCachedDynamicRules();
            for (const auto& item : services->GetProvider<IDynamicAmountService>()->GetRewards(
                     prizes->DynamicRewards, rules ? *rules : CachedDynamicRules())) {
                if (item) itemRow(itemFields(item->Item), item->Amount);
            }
        }
        // The amount counts when it is set and at least 1, so an unset or zero contribution adds
        // no row.
        if (IsSet(prizes->Contribution) && prizes->Contribution >= 1) {
            itemRow(services->GetProvider<ISharedConstantsService>()->ContributionDisplayData(), prizes->Contribution);
        }
    }
    // No row was added, so a description left over from an earlier read is cleared.
    if (!described) m_rewardDescriptionModel->SetValue("");
}

ActionResult SpecialProjectCardModel::ViewDetails(const DataAction&) {
    const auto services = Services.Lock();
    if (!services) return ActionResult::NotHandled;
    // The id has to be in the property block before navigation starts, because the project's
    // screen takes it from there as a required injection. Without an entity an empty id is
    // written.
    services->GetProvider<INavigationService>()->PropertyBlock()->SetProperty(
        SPECIAL_PROJECT_PROPERTY, m_projectEntity ? m_projectEntity->UniqueId().Id() : String());
    Navigate(*services, "open_special_project_menu");
    return ActionResult::Handled;
}

ActionResult SpecialProjectCardModel::ShowDialog(const DataAction&) {
    // The services are used here just as a sign of life: once they are gone the action counts as
    // not handled and the dialog stays as it is.
    if (!Services.Lock()) return ActionResult::NotHandled;
    m_showDialogModel->SetValue(true);
    return ActionResult::Handled;
}

ActionResult SpecialProjectCardModel::HideDialog(const DataAction&) {
    const auto services = Services.Lock();
    if (!services) return ActionResult::NotHandled;
    const auto player = m_projectEntity ? m_projectEntity->Current<PlayerSpecialProjectRuntimeData>() : nullptr;
    // The view is reported when the dialog closes, and not again once the player data says it was
    // viewed. The flag is read here, not set. A non-null player also means that m_projectEntity is
    // non-null in the call below.
    if (player && !player->DialogViewed) {
        services->GetProvider<ISpecialProjectService>()->MarkSpecialProjectViewed(m_projectEntity->UniqueId().Id());
    }
    // Closing does not depend on the report above, so the dialog is also hidden when there is no
    // player data.
    m_showDialogModel->SetValue(false);
    return ActionResult::Handled;
}

// JobSummaryCardModel

JobSummaryCardModel::JobSummaryCardModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& job,
                                         const Ref<PlayerSpecialProjectMissionInfoData>& mission,
                                         std::optional<Map<String, float>> cachedRules)
    : EntityListenerModel(services, std::move(name)),
      m_jobEntity(job),
      m_jobData(mission),
      m_cachedDynamicRules(std::move(cachedRules)) {
    HandleAction("ViewDetails", Bind(this, &JobSummaryCardModel::ViewDetails));
    Add<StringModel>("TemplateType", "JobSummary");
    m_contributionModel = Add<IntModel>("Contribution", 0);
    m_totalModel = Add<IntModel>("Total", 0);
    // This and the flag below are fixed for the life of the card, as no handle to either is kept.
    Add<BoolModel>("InProgress", true);
    Add<BoolModel>("IsComplete", false);
    m_progressModel = AddModel(Make<BoundedNumberModel>("Progress", Value(0.0f), Value(1.0f), Value(0.0f)));
    // Numbers that are not set are shown as 0 instead of their marker value.
    const auto number = [](int32_t value) { return IsSet(value) ? value : 0; };
    // Both rewards are read once here, whereas the job count is kept in a field and renewed by
    // Refresh.
    Add<IntModel>("Reward", mission ? number(mission->Points) : 0);
    Add<IntModel>("ContributionReward", mission ? number(mission->Contribution) : 0);
    m_jobCountModel = Add<IntModel>("JobCount", mission ? number(mission->TimesCompleted) : 0);
    const auto display = AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(), services));
    // A null job leaves the objective and update data null; the card still works and Refresh then
    // shows a progress of 0.
    if (job) {
        // The data objects are fetched once and kept, so Refresh sees changes made to these same
        // objects.
        m_updateData = job->Current<JobUpdateData>();
        m_objectiveData = job->Current<JobObjectiveDefinitionData>();
        if (m_updateData) m_progressModel->Current->Set(Value(m_updateData->Progress));
        display->SetData(DisplaySource(job->Current<UIDisplayData>()));
        // The parameters use the card's own copy of the rules; a null pointer stands for having
        // none. Refresh passes the same rules for the target, so text and numbers agree.
        display->SetDescriptionParameters(
            services, JobObjectiveHelper::GetParameters(
                          m_objectiveData, m_cachedDynamicRules ? &*m_cachedDynamicRules : nullptr, services));
    }
    // Comes last because Refresh writes to the models created above. The returned action is the
    // means to unsubscribe and is kept for OnDispose.
    m_unsubscribeUpdate = UIDataProviderDispatcher::UpdateEvent().Subscribe(Bind(this, &JobSummaryCardModel::Refresh));
}

// Turns the stored share back into counts, rounding down: with a target of 50 and a progress of
// 0.25, 12.5 is shown as 12 of 50.
void JobSummaryCardModel::Refresh() {
    const auto services = Services.Lock();
    if (!services || IsDisposed()) return;
    const float target = JobObjectiveHelper::GetTarget(
        m_objectiveData, m_cachedDynamicRules ? &*m_cachedDynamicRules : nullptr, *services);
    const float progress = m_updateData ? m_updateData->Progress : 0.0f;
    m_contributionModel->SetValue(FloorToInt(target * progress));
    m_totalModel->SetValue(FloorToInt(target));
    m_progressModel->Current->Set(Value(progress));
    // An unset count leaves the last number on the card instead of resetting it.
    if (m_jobData && IsSet(m_jobData->TimesCompleted)) m_jobCountModel->SetValue(m_jobData->TimesCompleted);
}

void JobSummaryCardModel::ViewDetails() {
    // Writes no property itself: the prize track screen reads the project id that already stands
    // under SPECIAL_PROJECT_PROPERTY.
    if (const auto services = Services.Lock()) Navigate(*services, "open_specialproject_prizetrack");
}

void JobSummaryCardModel::OnDispose() {
    // The exchange empties the field before the call, so disposing twice cannot unsubscribe twice.
    // It runs ahead of the base so that updates stop before the rest is taken down.
    if (const auto unsubscribe = std::exchange(m_unsubscribeUpdate, nullptr)) unsubscribe();
    EntityListenerModel::OnDispose();
}

// SpecialProjectsSummariesFetcher

bool SpecialProjectsSummariesFetcher::ShouldShowSpecialProject(IServiceContext& services,
                                                               const Ref<RuntimeEntity>& project) {
    // The faction is taken from the first scope found and compared with the player's.
    String faction;
    if (const auto scope = project->Current<FactionSpecialProjectData>()) {
        faction = scope->Faction;
    } else if (const auto sector = project->Current<SectorSpecialProjectData>()) {
        faction = sector->Faction;
    } else if (const auto planet = project->Current<PlanetSpecialProjectData>()) {
        faction = planet->Faction;
    } else {
        // Leaves before the comparison, so a project without a scope is hidden even if the
        // player's faction is empty too.
        return false;
    }
    return faction == services.GetProvider<ILocalPlayerService>()->PlayerFaction();
}

void SpecialProjectsSummariesFetcher::Initialize(IServiceContext& services) {
    EventSummariesFetcherBase::Initialize(services);
    m_projectsProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            // All three kinds of data must be present, so the cards made here start with a
            // summary, goals and player data.
            return entity->ContainsData<SpecialProjectSummaryData>() &&
                   entity->ContainsData<SpecialProjectGoalsDefinitionData>() &&
                   entity->ContainsData<PlayerSpecialProjectRuntimeData>();
        });
    // The handlers hold a weak reference, so the subscriptions do not keep the fetcher alive and
    // do nothing once it is gone.
    const auto self = WeakRef(this);
    const auto on = [&](EntityCollectionProcessor::EntityEvent& event,
                        void (SpecialProjectsSummariesFetcher::*handler)(const Ref<RuntimeEntity>&)) {
        m_subscriptions.Add(event, [self, handler](EntityCollectionProcessor&, const Ref<RuntimeEntity>& project) {
            if (const auto fetcher = self.Lock()) ((*fetcher).*handler)(project);
        });
    };
    // Subscribed before the processor is initialized and added to the entity manager, so that no
    // event raised by those two calls is missed.
    on(m_projectsProcessor->EntityAddedEvent, &SpecialProjectsSummariesFetcher::OnProjectAdded);
    on(m_projectsProcessor->EntityRemovedEvent, &SpecialProjectsSummariesFetcher::OnProjectRemoved);
    on(m_projectsProcessor->EntityModifiedEvent, &SpecialProjectsSummariesFetcher::OnProjectModified);
    m_projectsProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_projectsProcessor);
}

// Takes everything down without sending removed events. The exchange empties the list first, so
// the event counts already read 0 while the cards are being disposed.
void SpecialProjectsSummariesFetcher::Cleanup() {
    for (const auto& card : std::exchange(m_projectsContainerModels, {})) card->Dispose();
    // The processor is needed for its own removal, which is why the field is reset at the very
    // end.
    if (const auto services = Services(); services && m_projectsProcessor) {
        services->EntityManager()->RemoveProcessor(m_projectsProcessor);
    }
    m_subscriptions.Clear();
    m_projectCards.Clear();
    m_projectsProcessor = nullptr;
}

void SpecialProjectsSummariesFetcher::OnProjectAdded(const Ref<RuntimeEntity>& project) {
    const auto services = Services();
    // Ids already in the map are ignored, so a repeated added event makes no second card.
    if (!services || m_projectCards.Contains(project->UniqueId().Id()) ||
        !ShouldShowSpecialProject(*services, project)) {
        return;
    }
    const auto card = Make<SpecialProjectCardModel>("", *services, project);
    // The map finds a card by id and the vector gives the order used by GetEvent; both must change
    // together. The event follows, so a listener that asks for counts already finds the new card.
    m_projectCards.Add(project->UniqueId().Id(), card);
    m_projectsContainerModels.push_back(card);
    FireEventAddedEvent(card);
}

void SpecialProjectsSummariesFetcher::OnProjectRemoved(const Ref<RuntimeEntity>& project) {
    const auto found = m_projectCards.Find(project->UniqueId().Id());
    if (!found) return;
    // Takes its own reference first, because removing the entry ends the validity of the found
    // pointer and drops the map's hold on the card.
    const Ref<SpecialProjectCardModel> card = *found;
    m_projectCards.Remove(project->UniqueId().Id());
    std::erase(m_projectsContainerModels, Ref<ModelBase>(card));
    FireEventRemovedEvent(card);
    // Disposal waits until the event has been sent, so listeners receive a card that is still
    // live.
    card->Dispose();
}

void SpecialProjectsSummariesFetcher::OnProjectModified(const Ref<RuntimeEntity>& project) {
    const auto found = m_projectCards.Find(project->UniqueId().Id());
    const auto services = Services();
    // A project without a card may have come to qualify through this change, so it goes through
    // the same checks as a new one.
    if (!found) return OnProjectAdded(project);
    if (services && ShouldShowSpecialProject(*services, project)) {
        (*found)->SetupProjectModelData(project);
        FireEventModifiedEvent(*found);
    } else {
        // Reached when the project no longer belongs to the player's faction, and also when the
        // services are gone.
        OnProjectRemoved(project);
    }
}

// The project screens

void SpecialProjectDataProvider::Describe(Fields<SpecialProjectDataProvider>& fields) {
    fields.Inject(SPECIAL_PROJECT_PROPERTY, &SpecialProjectDataProvider::SpecialProject, Injection::Required);
}

void SpecialProjectDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Should this be null, the card keeps its neutral values, Missions gives null and the job list
    // stays empty.
    const auto project = services.EntityManager()->GetEntity(EntityId(SpecialProject));
    m_rootModel = Add<NamedModelCollection>("SpecialProjects");
    m_projectCard = m_rootModel->AddModel(Make<SpecialProjectCardModel>("Project", services, project));
    const auto localization = services.GetProvider<ILocalizationService>();
    // Needs the finished card, whose constructor has filled the reward list. The number counts
    // rows: two buffs and one item give 3. It is taken once and does not follow later changes.
    m_rootModel->Add<StringModel>("RewardText",
                                  localization->Translate(REWARD_STRING, {m_projectCard->Rewards()->Count()}));
    m_jobListModel = m_rootModel->Add<ListModelCollection>("JobList", true);
    if (const auto* missions = m_projectCard->Missions()) {
        const auto* rules = m_projectCard->GetCachedDynamicRules();
        for (const auto& [job, mission] : *missions) {
            // Each job card gets its own copy of the rules, since the pointer leads into the
            // player data and is not meant to be kept.
            m_jobListModel->Add(Make<JobSummaryCardModel>("", services,
                                                          services.EntityManager()->GetEntity(job.EntityId()), mission,
                                                          rules ? std::optional(*rules) : std::nullopt));
        }
    }

    const auto actions = services.GetProvider<IUIActionRegistry>();
    const auto navigate = [&](const char* transition) {
        // The weak reference keeps a handler from holding the services alive. The transition is
        // captured as a bare pointer, which holds good because the callers pass string literals.
        return Action([weak = WeakRef<IServiceContext>(&services), transition] {
            if (const auto live = weak.Lock()) Navigate(*live, transition);
        });
    };
    for (const char* action : {"ViewPrizetrack", "ViewLeaderboard", "ShowRewardsPopup"}) {
        actions->SetActionContext(action, ActionContextValue::Valid);
    }
    m_subscriptions.Add(actions->Subscribe("ViewPrizetrack", navigate("open_specialproject_prizetrack")));
    m_subscriptions.Add(actions->Subscribe("ViewLeaderboard", navigate("open_specialproject_leaderboard")));
    m_subscriptions.Add(actions->Subscribe(
        "ShowRewardsPopup", Action([weak = WeakRef<IServiceContext>(&services)] {
            const auto live = weak.Lock();
            if (!live) return;
            auto details = Make<RewardsListBoxInitializationData>();
            // This path repeats the names under which the reward list was added: the root of this
            // screen, the card and its "Rewards". Renaming one of those models means changing it
            // here too.
            details->DataKey = UIDataKeyRoot({{.Name = "SpecialProjects"}, {.Name = "Project"}, {.Name = "Rewards"}});
            details->Title = live->GetProvider<ILocalizationService>()->Translate(REWARD_LIST_TITLE);
            live->GetProvider<IUIPopupService>()->ActivatePopup("RewardsListBox", UILayerId::GlobalPopupLayer, details);
        })));
}

void SpecialProjectDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // The action registry is not owned by this screen, so its handlers have to be dropped here.
    m_subscriptions.Clear();
}

void SpecialProjectPrizeTrackDataProvider::Describe(Fields<SpecialProjectPrizeTrackDataProvider>& fields) {
    fields.Inject(SPECIAL_PROJECT_PROPERTY, &SpecialProjectPrizeTrackDataProvider::SpecialProject, Injection::Required);
}

void SpecialProjectPrizeTrackDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Builds a separate full card instead of sharing the project screen's; the track is found
    // inside it as "PrizeTrack". The root name differs from that screen's, so bindings must use
    // this path.
    const auto root = Add<NamedModelCollection>("SpecialProjectPrizeTrack");
    root->AddModel(Make<SpecialProjectCardModel>("Project", services,
                                                 services.EntityManager()->GetEntity(EntityId(SpecialProject))));
}

}  // namespace Brask
