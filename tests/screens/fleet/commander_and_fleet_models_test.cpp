/*
 * Builds small commander, skill tree and flagship definitions in memory and checks what the view
 * models make of them. Most tests share a fixture whose constructor fills the database, registers
 * the services and starts the shared model service. From there a test either hands data straight
 * to a model or changes an entity, and in the second case each UpdateEntityData call is followed
 * by Update before anything is asserted. Models are then read through typed getters or by string
 * key, much as a binding would read them. The fleet checks at the end call static functions and
 * need no model.
 */
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/units.h"
#include "components/messages/commanders.h"
#include "components/messages/fleets.h"
#include "components/messages/progress.h"
#include "components/messages/skills.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/time/i_time_provider.h"
#include "screens/fleet/fleet_test_fixture.h"
#include "screens/register_types.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/commander_flagship_model.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/fleet_rush_utility.h"
#include "screens/shared/fleet/skill_tree_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "services/game/progress/progress_points_service.h"

namespace Brask {
namespace {

// Time moves only when a test writes Now, so a price that depends on the milliseconds left can be
// checked exactly.
struct SteppedClock final : ITimeProvider {
    int64_t NowMillis() const override { return Now; }
    int64_t Now = 0;
};

/// A skill tree "tactics" of three nodes, the last of which needs the other two, and a commander type with a level
/// table of three levels and that tree and one the definitions lack.
class CommanderModels : public FleetModelsFixture {
protected:
    // Both services are registered before Initialize runs, so they are already available to it.
    // The templates come afterwards and are shared by the tests; a test that needs more adds its
    // own on top.
    CommanderModels() {
        RegisterScreenTypes();
        m_services->Register<ISharedModelService>(m_shared);
        m_services->Register<ITimeProvider>(m_clock);
        m_shared->Initialize();
        auto tree = AddTemplate("tactics")->AddData<SkillTreeDefinitionData>();
        tree->UiPrefab = "TwoColumns";
        // The four nodes cover different shapes: "aim" has two levels, "hull" has one, "strike"
        // needs aim at 2 and hull at 1, and "idle" has no levels at all, which gives the case of a
        // maximum level of 0.
        tree->Nodes.Set("aim", Node({"buff_aim_1", "buff_aim_2"}));
        tree->Nodes.Set("hull", Node({"buff_hull_1"}));
        tree->Nodes.Set("strike", Node({"buff_strike_1"}, {{"aim", 2}, {"hull", 1}}));
        tree->Nodes.Set("idle", Node({}));
        auto levels = AddTemplate("levels")->AddData<CommanderLevelTableData>();
        // Each pair is the total experience at which a level starts and the fleet capacity it
        // grants. The position in the table is the 0-based level, so index 1 starts at 400 and
        // ends where index 2 starts, at 1200.
        for (const auto& [xp, capacity] : std::vector<std::pair<int64_t, int>>{{0, 40}, {400, 60}, {1200, 80}}) {
            auto level = Make<CommanderLevelEntryData>();
            level->RequiredXp = xp;
            level->FleetCapacity = capacity;
            levels->Levels.push_back(level);
        }
        auto commander = AddTemplate("commander")->AddData<CommanderDefinitionData>();
        commander->LevelTable = "levels";
        // No template is added for "unknown_tree", so the tests can check that a name without a
        // definition still gets a tree model, only one without nodes.
        commander->Expertise = {"tactics", "unknown_tree"};
    }
    // A destructor's body runs before the members are destroyed, so the service is reset while the
    // proxies in m_proxies still exist.
    ~CommanderModels() override { m_shared->Reset(); }

    // The buff at position n belongs to level n + 1, and each requirement pairs a node's name with
    // the lowest level it must have. With no buffs the node has no levels. The arguments are taken
    // by value so that the buff names can be moved out of them.
    static Ref<SkillNodeData> Node(std::vector<String> buffs, std::vector<std::pair<String, int>> requirements = {}) {
        auto node = Make<SkillNodeData>();
        node->Title = "txt_node";
        for (auto& buff : buffs) {
            auto level = Make<SkillNodeLevelData>();
            level->Buff = std::move(buff);
            node->Levels.push_back(level);
        }
        for (auto& [name, level] : requirements) {
            auto requirement = Make<SkillNodeLevelKeyData>();
            requirement->NodeName = name;
            requirement->Level = level;
            node->Requirements.push_back(requirement);
        }
        return node;
    }
    // Maps a node's name to the level invested in it, which is also the number of points the node
    // counts for. Names are not checked against any definition, and some tests rely on that.
    static Ref<SkillTreeInstanceData> Invested(Map<String, int32_t> nodes) {
        auto instance = Make<SkillTreeInstanceData>();
        instance->Nodes = std::move(nodes);
        return instance;
    }
    /// A commander entity at a 0-based level, with its experience, and skill points in "tactics".
    Ref<RuntimeEntity> Commander(const char* id, int level, int64_t xp, Ref<SkillTreeInstanceData> tactics = nullptr) {
        auto entity =
            m_services->EntityManager()->CreateEntity(EntityId(id), m_database->TryGetDefinition("commander"));
        auto summary = entity->AddData<CommanderSummaryData>();
        summary->CommanderProperties = Make<CommanderPropertiesData>();
        summary->CommanderProperties->Name = "Ilsa";
        summary->CommanderProperties->Level = level;
        summary->CommanderProperties->Xp = xp;
        // Without a tree the expertise data is left off the entity altogether rather than added
        // empty, so a test can see how a model behaves when that component is absent.
        if (tactics) {
            auto expertise = entity->AddData<CommanderExpertiseData>();
            expertise->AvailableSkillPoints = 2;
            expertise->Expertise.Set("tactics", tactics);
        }
        return entity;
    }
    // The proxy is stored in m_proxies, so it lives until the fixture goes away instead of ending
    // with this call. Callers create the entity first.
    Ref<CommanderModel> ModelOf(const char* id) {
        m_proxies.push_back(m_shared->GetEntityModelProxy<CommanderModel>("Commander", EntityId(id)));
        return m_proxies.back()->TryCastReferencedModel<CommanderModel>();
    }
    // The key may be a path into a nested model, such as "XpDelta.Max". The result is dereferenced
    // at once, so the key must name an existing primitive model.
    static float Number(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(UIDataKey::CreateDataKey(key).value())->AsFloat();
    }

    // The service registry belongs to the base fixture, and bases are constructed before members,
    // so it can be used in this initializer.
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    Ref<SteppedClock> m_clock = Make<SteppedClock>();
    std::vector<Ref<ProxyModel>> m_proxies;
};

// Feeds invested levels directly to a tree model, with no entity involved. A node is blocked only
// while it has no investment of its own and some requirement falls short. Asking for a buff above
// the top level gives the top level's buff.
TEST_F(CommanderModels, SkillNodesFollowTheInvestedLevelsTheirRequirementsAndTheirBuffs) {
    const auto treeModel = Make<SkillTreeModel>(*m_services, "tactics", "tactics");
    auto& tree = *treeModel;
    ASSERT_EQ(tree.NodeModels().Count(), 4);
    const auto aim = tree.NodeModel("aim");
    const auto strike = tree.NodeModel("strike");
    const auto idle = tree.NodeModel("idle");

    // The one buff that a node's buff set shows.
    const auto shown = [](const Ref<BuffSetModel>& set) {
        // Taking the front of an empty list would be undefined, so an empty set reads as an empty
        // string and can be compared like any other result.
        return set->Buffs().empty() ? std::string() : set->Buffs().front()->Buff.Str();
    };
    EXPECT_EQ(shown(aim->CurrentBuffSet()), "") << "nothing invested yet";
    EXPECT_EQ(shown(aim->NextBuffSet()), "buff_aim_1") << "the first level's, from the start";
    // Null instance data counts as nothing invested. It still makes the tree evaluate its
    // requirements, which is why strike is blocked afterwards.
    tree.UpdateFromInstanceData(nullptr);
    EXPECT_EQ(tree.SkillPointsValue(), 0);
    EXPECT_TRUE(strike->Blocked()) << "requirements unmet";
    EXPECT_FALSE(aim->Blocked()) << "no requirements";
    EXPECT_EQ(aim->GetBuffForLevel(1), "buff_aim_1") << "the next level's buff";
    EXPECT_EQ(idle->MaxLevel(), 0);
    EXPECT_EQ(idle->GetBuffForLevel(1), "");

    // The first three fields are the levels fed in and the rest are the expected results. AimNext
    // equals AimBuff once aim is at its top level, because there is no further buff to move on to.
    struct Case {
        int Aim, Hull, Strike;
        bool StrikeBlocked;
        const char* AimBuff;
        const char* AimNext;
        int Spent;
    };
    for (const Case& c : {Case{1, 1, 0, true, "buff_aim_1", "buff_aim_2", 2},      // aim must reach 2
                          Case{2, 1, 0, false, "buff_aim_2", "buff_aim_2", 3},     // met at exactly the level
                          Case{1, 0, 1, false, "buff_aim_1", "buff_aim_2", 2},     // invested, so never blocked
                          Case{5, 1, 0, false, "buff_aim_2", "buff_aim_2", 6}}) {  // above the maximum
        // "other" is not a node of this tree, so its 9 must stay out of the sum: the first case
        // gives 1 + 1 + 0 = 2, not 11. Levels are summed as given and not cut to the maximum, so
        // aim at 5 of 2 with hull at 1 counts as 6, even though the buff shown is that of level 2.
        tree.UpdateFromInstanceData(
            Invested({{"aim", c.Aim}, {"hull", c.Hull}, {"strike", c.Strike}, {"other", 9}}).Get());
        EXPECT_EQ(strike->Blocked(), c.StrikeBlocked) << c.Aim << "/" << c.Hull << "/" << c.Strike;
        EXPECT_EQ(aim->Level(), c.Aim);
        EXPECT_EQ(aim->GetBuffForLevel(aim->Level()), c.AimBuff);
        EXPECT_EQ(aim->GetBuffForLevel(aim->Level() + 1), c.AimNext);
        EXPECT_EQ(shown(aim->CurrentBuffSet()), c.AimBuff) << "the node's \"Buff\"";
        EXPECT_EQ(shown(aim->NextBuffSet()), c.AimNext) << "the node's \"BuffUpgrade\"";
        EXPECT_EQ(tree.SkillPointsValue(), c.Spent) << "nodes of other trees do not count";
    }
    // Invested with a required node at 0: that requirement shows unmet, yet the node is open.
    tree.UpdateFromInstanceData(Invested({{"aim", 2}, {"strike", 1}}).Get());
    EXPECT_FALSE(strike->Blocked());
    // Requirement models keep the order of the definition: aim is item 0 and hull is item 1.
    EXPECT_FALSE(strike->NodeRequirementModels()->Item(1).CastTo<SkillNodeRequirementModel>()->RequirementMet())
        << "hull is still at 0";
    EXPECT_EQ(shown(idle->CurrentBuffSet()), "");
    EXPECT_EQ(shown(idle->NextBuffSet()), "") << "a node with no levels shows no buff";
    EXPECT_TRUE(strike->NodeRequirementModels()->Item(0).CastTo<SkillNodeRequirementModel>()->RequirementMet());

    // Points are counted through the nodes of the definition. With no definition there are no
    // nodes, so the 3 invested in "aim" adds nothing.
    const auto unknown = Make<SkillTreeModel>(*m_services, "unknown_tree", "unknown_tree");
    unknown->UpdateFromInstanceData(Invested({{"aim", 3}}).Get());
    EXPECT_EQ(unknown->SkillPointsValue(), 0);
    EXPECT_TRUE(unknown->NodeModels().IsEmpty());
}

TEST_F(CommanderModels, TreesCompareByPointsAndListsMatchByNameAndOrder) {
    auto many = Make<SkillTreeModel>(*m_services, "tactics", "tactics");
    auto few = Make<SkillTreeModel>(*m_services, "tactics", "tactics");
    // This tree holds 2 + 1 = 3 points and the other holds 1. The comparer returns a negative
    // number when its first argument has more, so an ascending sort puts the most invested tree at
    // the front.
    many->UpdateFromInstanceData(Invested({{"aim", 2}, {"hull", 1}}).Get());
    few->UpdateFromInstanceData(Invested({{"aim", 1}}).Get());
    EXPECT_LT(SkillTreeModelInvestedPointsComparer::Compare(many, few), 0) << "most points first";
    EXPECT_EQ(SkillTreeModelInvestedPointsComparer::Compare(few, few), 0);

    const auto listModel = Make<ListModelCollection>("Trees");
    auto& list = *listModel;
    // A match needs the same names, in the same order and number. No names against an empty list
    // is a match; swapped names are not, and neither is a list that starts with the right name but
    // has one tree too many.
    EXPECT_TRUE(SkillTreeUtils::CheckSkillTreesMatch({}, list));
    SkillTreeUtils::BuildSkillTreeModels(*m_services, {"tactics", "unknown_tree"}, list);
    EXPECT_TRUE(SkillTreeUtils::CheckSkillTreesMatch({"tactics", "unknown_tree"}, list));
    EXPECT_FALSE(SkillTreeUtils::CheckSkillTreesMatch({"unknown_tree", "tactics"}, list));
    EXPECT_FALSE(SkillTreeUtils::CheckSkillTreesMatch({"tactics"}, list));
}

TEST_F(CommanderModels, ACommanderShowsItsLevelExperienceCapacityAndExpertise) {
    // Level index 1 starts at 400 and the next at 1200, so 700 experience is 300 into a span of
    // 800, a progress of 0.375. The level is stored from 0 but shown from 1, hence the 2 expected
    // below.
    Commander("c-1", 1, 700, Invested({{"aim", 2}, {"hull", 1}}));
    const auto commander = ModelOf("c-1");
    EXPECT_EQ(commander->CommanderName(), "Ilsa");
    EXPECT_EQ(commander->Level(), 2);
    EXPECT_FLOAT_EQ(Number(*commander, "XpToCurrent"), 400);
    EXPECT_FLOAT_EQ(Number(*commander, "XpToNext"), 1200);
    EXPECT_FLOAT_EQ(Number(*commander, "Progress"), 300.0f / 800.0f);
    EXPECT_FLOAT_EQ(Number(*commander, "XpDelta.Max"), 800);
    EXPECT_FLOAT_EQ(Number(*commander, "FleetCapacityCurrentLevel"), 60);
    EXPECT_FLOAT_EQ(Number(*commander, "FleetCapacityNextLevel"), 80);
    EXPECT_EQ(commander->AvailableSkillPoints(), 2);
    EXPECT_EQ(commander->SpentSkillPoints(), 3);
    ASSERT_EQ(commander->Expertise()->Count(), 2) << "one tree per name, known or not";
    EXPECT_FALSE(commander->GetSkillTree("tactics")->NodeModel("strike")->Blocked()) << "aim 2 and hull 1 open it";
    EXPECT_FALSE(commander->IsDeployed());

    // At the top of the table the next level is the current one.
    Commander("c-2", 2, 5000);
    const auto top = ModelOf("c-2");
    EXPECT_FLOAT_EQ(Number(*top, "XpToNext"), Number(*top, "XpToCurrent"));
    EXPECT_FLOAT_EQ(Number(*top, "Progress"), 1);
    EXPECT_FLOAT_EQ(Number(*top, "XpDelta.Max"), 0);
    EXPECT_FLOAT_EQ(Number(*top, "FleetCapacityNextLevel"), -1);
    EXPECT_EQ(top->AvailableSkillPoints(), 0) << "no expertise data";
    EXPECT_EQ(top->SpentSkillPoints(), 0);

    // EXPECT_THROW checks only the type of the exception. The inner catch therefore compares the
    // message first and rethrows, so that the macro still sees the error. Index 3 is the first one
    // past the end, as the three entries end at index 2.
    EXPECT_THROW(
        {
            try {
                CommanderModel::FleetCapacityAt(*m_database->FindData<CommanderLevelTableData>("levels"), 3);
            } catch (const ArgumentError& error) {
                EXPECT_STREQ(error.what(),
                             "CommanderLevelTableData only has 3 entries but you asked for an entry at index 3");
                throw;
            }
        },
        ArgumentError);
}

TEST_F(CommanderModels, TheMostInvestedTwoTreesAreSortedAndTheStatusAndTreesFollowTheServer) {
    // The two extra trees have a single node each with three levels, so a tree's points equal the
    // level given to that node.
    AddTemplate("command")->AddData<SkillTreeDefinitionData>()->Nodes.Set("lead", Node({"b1", "b2", "b3"}));
    AddTemplate("logistics")->AddData<SkillTreeDefinitionData>()->Nodes.Set("cargo", Node({"b1", "b2", "b3"}));
    auto veteran = AddTemplate("veteran")->AddData<CommanderDefinitionData>();
    veteran->LevelTable = "levels";
    veteran->Expertise = {"tactics", "command", "logistics"};

    const auto entities = m_services->EntityManager();
    const auto entity = entities->CreateEntity(EntityId("c-3"), m_database->TryGetDefinition("veteran"));
    // Makes a complete new summary for each update. The fleet reference is set only when a name is
    // given and otherwise keeps its default, which the model takes as no fleet. The name is read
    // through the pointer, so it must not be null.
    auto properties = [](CommanderStatus status, const char* fleet) {
        auto summary = Make<CommanderSummaryData>();
        summary->CommanderProperties = Make<CommanderPropertiesData>();
        summary->CommanderProperties->Name = "Ilsa";
        summary->CommanderProperties->Status = status;
        if (*fleet) summary->CommanderProperties->FleetId = RuntimeEntityRef(EntityId(fleet));
        return summary;
    };
    auto expertise = Make<CommanderExpertiseData>();
    expertise->AvailableSkillPoints = 4;
    expertise->Expertise = {{"tactics", Invested({{"aim", 1}})},
                            {"command", Invested({{"lead", 3}})},
                            {"logistics", Invested({{"cargo", 2}})}};
    // The entity starts without data and receives both components in one update, before its model
    // is first requested.
    entities->UpdateEntityData(*entity, {properties(CommanderStatus::OPERATION, ""), expertise});
    entities->Update();
    const auto commander = ModelOf("c-3");
    // Looks the model up again on each call, so the value is the one in force after the latest
    // update.
    const auto flag = [&](const char* key) { return commander->TryGetModel<BoolModel>(key)->AsBool(); };
    EXPECT_TRUE(flag("IsOnOperation"));
    EXPECT_FALSE(flag("IsDeployed"));
    EXPECT_EQ(commander->SpentSkillPoints(), 6);
    const auto sorted = commander->TryGetModel<ListModelCollection>("ExpertiseSorted");
    // The points are 1 for tactics, 3 for command and 2 for logistics, 6 in all. Only the two
    // highest are listed, so tactics drops out although it comes first in the definition. The
    // entries are the same tree models that GetSkillTree returns.
    ASSERT_EQ(sorted->Count(), 2);
    EXPECT_EQ(sorted->Item(0), commander->GetSkillTree("command"));
    EXPECT_EQ(sorted->Item(1), commander->GetSkillTree("logistics"));

    // A fleet deploys the commander whatever its status says; without expertise data no tree shows points.
    entities->UpdateEntityData(*entity, {properties(CommanderStatus::IDLE, "fleet-1")},
                               {DataTypeMap<CommanderExpertiseData>::TypeId()});
    entities->Update();
    EXPECT_FALSE(flag("IsOnOperation"));
    EXPECT_TRUE(flag("IsDeployed"));
    EXPECT_EQ(commander->AvailableSkillPoints(), 0);
    EXPECT_EQ(commander->SpentSkillPoints(), 0);
    EXPECT_EQ(commander->Expertise()->Count(), 3) << "the trees stay, emptied";
}

TEST_F(CommanderModels, ARecruitKeepsItsTreesWhileTheTemplatesExpertiseStaysTheSame) {
    const auto recruitModel = Make<RecruitableCommanderModel>(*m_services, "Commander");
    auto& recruit = *recruitModel;
    EXPECT_FALSE(recruit.IsRecruitValid());
    recruit.SetTemplate("commander");
    ASSERT_EQ(recruit.GetSkillTree("tactics") != nullptr, true);
    const auto tree = recruit.GetSkillTree("tactics");
    // Setting the same template again must not rebuild the trees. The check below compares the
    // tree object itself, as a new tree with equal contents would leave existing bindings on the
    // old one.
    recruit.SetTemplate("commander");
    EXPECT_EQ(recruit.GetSkillTree("tactics"), tree) << "bindings keep their tree";
    // A recruit is shown at the first level of the table, whose capacity is 40.
    EXPECT_FLOAT_EQ(Number(recruit, "FleetCapacityCurrentLevel"), 40);
    recruit.SetCommanderName("Corvin");
    // The template and the name are set by now, so the missing avatar alone keeps the recruit
    // invalid.
    EXPECT_FALSE(recruit.IsRecruitValid()) << "no avatar yet";
    recruit.SetAvatar("avatar_1");
    EXPECT_TRUE(recruit.IsRecruitValid());
    recruit.SetTemplate("");
    EXPECT_EQ(recruit.GetSkillTree("tactics"), nullptr);
}

// Takes one flagship through a running repair, the end of that repair and the loss of its summary,
// counting the two events along the way. The counters are never reset, so each later total
// includes the earlier steps.
TEST_F(CommanderModels, AFlagshipShowsItsRepairAtEveryChangeAndNothingWithoutItsSummary) {
    // The progress service must be registered before the flagship model is built, because the
    // repair's duration comes from it.
    m_services->Register<IProgressPointsService>(Make<ProgressPointsService>());
    auto unitItem = AddTemplate("flagship_unit");
    unitItem->AddData<ItemDefinitionData>();
    unitItem->AddData<UnitDefinitionData>()->Unit = Make<UnitData>();
    unitItem->Current<UnitDefinitionData>()->Unit->Classes = {ShipClass::Flagship};
    // The equipped buff is reached in steps: the definition offers one Armament slot, the summary
    // puts "mod_a" in a slot of that type, and that item's modification lists "buff_damage". This
    // chain gives the count of 1 expected of the aggregate below.
    auto definition = AddTemplate("flagship_mk1")->AddData<FlagshipDefinitionData>();
    definition->Slots = Make<FlagshipSlotsData>();
    definition->Slots->ModSlots = {{UnitModificationType::Armament, 1}};
    AddPercentBuff("buff_damage", GlobalStatModifierId::Damage, 0.1f);
    auto mod = AddTemplate("mod_a")->AddData<ItemDefinitionData>();
    mod->ItemType = ItemType::UnitModification;
    mod->UnitModification = Make<UnitModificationData>();
    mod->UnitModification->Buffs = {"buff_damage"};

    const auto entities = m_services->EntityManager();
    const auto entity = Commander("c-1", 0, 0);
    auto summary = Make<FlagshipSummaryData>();
    summary->UnitTemplate = "flagship_unit";
    summary->FlagshipDefinitionTemplate = "flagship_mk1";
    auto slot = Make<ModSlotSummaryData>();
    slot->EquippedMod = "mod_a";
    slot->ModSlotType = UnitModificationType::Armament;
    summary->ModSlotSummaries = {slot};
    auto repair = Make<FlagshipRepairProgressData>();
    repair->Progress = Make<ProgressPointsStateData>();
    // Progress runs from 0 at 10'000 to 100 at 70'000. The time of the last point is the end that
    // the repair timer must show.
    for (auto [time, done] : {std::pair{10'000, 0}, std::pair{70'000, 100}}) {
        auto point = Make<ProgressTimelineData>();
        point->UniverseTime = time;
        point->CompletedValue = done;
        repair->Progress->ProgressTimeline.push_back(point);
    }
    entities->UpdateEntityData(*entity, {summary, repair});
    entities->Update();

    auto flagship = Make<CommanderFlagshipModel>(*m_services, "Flagship", entity);
    int started = 0, complete = 0;
    // The handlers are added after the model was built from an entity already under repair, so
    // that first state is not counted and started stays at 0 until the next change.
    flagship->RepairStarted.Add([&] { ++started; });
    flagship->RepairComplete.Add([&] { ++complete; });
    EXPECT_TRUE(flagship->IsRepairing());
    EXPECT_EQ(flagship->BuffedUnit()->TemplateModel()->UnitTemplateName(), "flagship_unit");
    const auto timer = flagship->TryGetModel<BoundedTimerModel>("RepairTimer");
    EXPECT_EQ(timer->EndTimestamp(), 70'000);
    EXPECT_EQ(timer->Duration(),
              m_services->GetProvider<IProgressPointsService>()->GetExtrapolatedDuration(repair->Progress));
    EXPECT_EQ(flagship->TryGetModel<BuffSetModel>("BuffAggregate")->GetNumBuffs(), 1) << "the equipped mod's buff";

    // Any change of the commander tells again that a repair runs, and its end tells that it is done.
    entities->UpdateEntityData(*entity, {Make<CommanderSummaryData>()});
    entities->Update();
    EXPECT_EQ(started, 1);
    // Taking the repair data away is what ends the repair: the timer's end goes back to 0 and
    // RepairComplete fires once.
    entities->UpdateEntityData(*entity, {}, {DataTypeMap<FlagshipRepairProgressData>::TypeId()});
    entities->Update();
    EXPECT_FALSE(flagship->IsRepairing());
    EXPECT_EQ(timer->EndTimestamp(), 0);
    EXPECT_EQ(complete, 1);

    // Without its summary the flagship shows no unit, no slots and no buffs, and tells nothing.
    entities->UpdateEntityData(*entity, {}, {DataTypeMap<FlagshipSummaryData>::TypeId()});
    entities->Update();
    EXPECT_TRUE(flagship->BuffedUnit()->TemplateModel().As<EmptyUnitTemplateModel>());
    EXPECT_EQ(flagship->TryGetModel<ModelBase>("ModSlots")->TryGetModel("FlagshipModSlots_Armament"), nullptr);
    EXPECT_EQ(flagship->TryGetModel<BuffSetModel>("BuffAggregate")->GetNumBuffs(), 0);
    // One start and one completion came from the earlier steps, so a total of 2 means that
    // removing the summary fired neither event.
    EXPECT_EQ(started + complete, 2);

    // The store that rushes a repair finds no free rush here.
    auto freeRush = Make<ProxyModel>("FreeRush");
    flagship->ConfigureProxyToFreeRush(*freeRush);
    EXPECT_FALSE(freeRush->TryCastReferencedModel<PrimitiveModel>()->AsBool());
    auto countdown = Make<ProxyModel>("Countdown");
    flagship->ConfigureProxyToBoundedTimer(*countdown);
    // The proxy refers to the flagship's own timer and not to a copy, so later changes to the
    // countdown show through it.
    EXPECT_EQ(countdown->ReferencedModel(), timer);

    // The summary gone in the middle of a repair: the countdown stays as it was, told to no one.
    flagship->SetData(summary, repair);
    flagship->SetData(nullptr, repair);
    EXPECT_FALSE(flagship->IsRepairing());
    EXPECT_EQ(timer->EndTimestamp(), 70'000);
    EXPECT_EQ(started + complete, 3);
    // The test made this model itself, so it also disposes of it, while the entity and the
    // services still exist.
    flagship->Dispose();
}

// Needs no fixture, since the text depends only on the activity data passed in.
TEST(FleetStatus, TheStatusTextFollowsTheQueuedOrderFirstAndThenTheActivity) {
    struct Case {
        FleetOrder Order;
        FleetActivity Activity;
        const char* Expected;
    };
    // A recall wins even over combat, but not every order does: with Redirected the activity still
    // decides. Null data gives the same text as an idle fleet without orders.
    for (const Case& c : {Case{FleetOrder::Recalled, FleetActivity::Combat, "txt_returning_home"},
                          Case{FleetOrder::None, FleetActivity::Idle, "txt_deployed"},
                          Case{FleetOrder::Move, FleetActivity::Moving, "txt_travelling"},
                          Case{FleetOrder::None, FleetActivity::Mining, "txt_mining"},
                          Case{FleetOrder::Redirected, FleetActivity::Combat, "txt_in_combat"}}) {
        FleetActivitySummaryData activity;
        activity.QueuedOrder = c.Order;
        activity.CurrentActivity = c.Activity;
        EXPECT_EQ(FleetModel::DetermineFleetStatus(&activity), c.Expected);
    }
    EXPECT_EQ(FleetModel::DetermineFleetStatus(nullptr), "txt_deployed");
}

TEST_F(CommanderModels, TheRushPriceIsTheSecondsLeftTimesTheRateRoundedUp) {
    auto rush = m_database->TryGetDefinition("shared_constants")->AddData<FleetTravelConstantsData>();
    rush->FleetTravelSettings = Make<FleetTravelSettingsData>();
    FleetTravelData travel;
    auto arrival = Make<PositionKeyData>();
    // This is the only position key, so its time is the arrival from which the seconds left are
    // counted.
    arrival->Time = 100'000;
    travel.PositionKeys = {arrival};
    struct Case {
        float Rate;
        int64_t Now;
        int Price;
    };
    // With 90.5 seconds left at rate 2 the price is exactly 181, and with 90.6 it is 181.2, which
    // becomes 182. Rounding the seconds first would give 182 for both, so the product is what gets
    // rounded. At rate 1, 0.4 seconds still costs 1, and nothing is charged at the moment of
    // arrival.
    for (const Case& c : {Case{2, 100'000 - 90'500, 181}, Case{2, 100'000 - 90'600, 182}, Case{1, 100'000 - 400, 1},
                          Case{1, 100'000, 0}}) {
        // The rate and the clock are changed in place between calls, so the utility must read both
        // afresh each time.
        rush->FleetTravelSettings->FleetRushCostPerSecond = c.Rate;
        m_clock->Now = c.Now;
        EXPECT_EQ(FleetRushUtility::CalculateFleetRushCostValue(*m_services, travel), c.Price) << c.Now;
    }
}

}  // namespace
}  // namespace Brask
