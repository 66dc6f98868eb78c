/*
 * Checks what a SectorModel publishes under its keys as the world around it changes. A test puts
 * entities into the world, binds a model to a sector through SharedSector or with SetValue,
 * changes data and calls Entities()->Update() so that the change reaches the model, and then reads
 * the children by name. Where a test needs to steer or overhear a service, it registers one of the
 * fakes in m_services before it makes the model. A model that a test makes itself is also disposed
 * by that test.
 */
#include "screens/shared/world/sector_model.h"

#include "components/definitions/buffs.h"
#include "components/definitions/galaxy.h"
#include "components/messages/commanders.h"
#include "components/messages/players.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/world/world_fixture.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/world/active_sector_service.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using SectorModels = WorldModels;

/// Keeps what it was told of sectors' conflicts.
class HeardConflicts final : public ITriggerableMessageService {
public:
    void ShowPanel(const String&) override {}
    void ClearCurrentMessage() override {}
    void OnSectorEntered(const Ref<RuntimeEntity>&) override {}
    void OnSectorLeft() override {}
    void OnSectorConflictStart(const Ref<RuntimeEntity>& sector) override { Told.push_back("start " + Id(sector)); }
    void OnSectorConflictEnd(const Ref<RuntimeEntity>& sector) override { Told.push_back("end " + Id(sector)); }

    // Notices in the order in which they came, each as a word and the sector's id, such as "start
    // sec_aurelon". One list for both kinds lets a test check their order and also that neither
    // was repeated.
    std::vector<String> Told;

private:
    static String Id(const Ref<RuntimeEntity>& sector) { return sector->UniqueId().Id(); }
};

/// The sector that the player looks at, and nothing else.
class LookedAt final : public IActiveSectorService {
public:
    // The id is set once here and no override changes it: the Enter and Leave calls do nothing, so
    // the active sector stays the same for the whole test.
    explicit LookedAt(EntityId sector) : m_sector(std::move(sector)) {}

    const EntityId& SectorId() const override { return m_sector; }
    const EntityId& SpaceNodeId() const override { return EntityId::Empty; }
    void SetSpaceNodeId(EntityId) override {}
    void EnterSectorMap(const EntityId&) override {}
    void EnterGalaxyMap() override {}
    void LeaveSectorMap() override {}
    void LeaveGalaxyMap() override {}
    bool IsAtGalaxyMap() const override { return false; }
    Ref<RuntimeEntity> GetFleetTerminalSpaceNodeIfInSector() const override { return nullptr; }
    Ref<RuntimeEntity> GetCapitalSpaceNode() const override { return nullptr; }

private:
    EntityId m_sector;
};

/// Keeps the summary requests, to answer them when the test says.
class HeldSummaries final : public IRemotePlayerInfoService {
public:
    void RequestSummary(const String& playerId, SummaryCallback callback) override {
        // The callback is kept and not called, so the model stays between its question and the
        // answer until Answer runs.
        Asked.emplace_back(playerId, callback);
    }
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}

    void Answer(const String& name) {
        auto summary = Make<PlayerSummaryContentsData>();
        summary->DisplayName = name;
        // std::exchange empties Asked before the first callback runs. A callback that asks again
        // then adds to the fresh list and waits for the next Answer, instead of growing the vector
        // that the loop walks.
        for (const auto& [id, callback] : std::exchange(Asked, {})) callback(id, summary);
    }

    std::vector<std::pair<String, SummaryCallback>> Asked;
};

TEST_F(SectorModels, KeysComeInTheirOrderWithTheirFirstValues) {
    auto sector = Make<SectorModel>(*m_services, "Sector");
    std::vector<String> keys;
    for (const auto& child : sector->GetAllModels(false)) keys.push_back(child->Name());
    // The whole list is compared, so a key that is added, dropped or moved fails the test. A new
    // key of SectorModel must be entered here at its place.
    const std::vector<String> expected{"IsEmpty",
                                       "Name",
                                       "DisplayData",
                                       "Image",
                                       "Id",
                                       "Template",
                                       "IsHome",
                                       "IsRemoteDeployment",
                                       "Conflict",
                                       "IsDominionCapital",
                                       "IsCommonwealthCapital",
                                       "IsFrontier",
                                       "IsCore",
                                       "NextSLEChangeTime",
                                       "TemplateType",
                                       "Governor",
                                       "GovernorNameAndTitle",
                                       "Title",
                                       "Capital",
                                       "CapitalDisplayData",
                                       "TierDisplayData",
                                       "TypeDisplayData",
                                       "SpaceNodes",
                                       "Resources",
                                       "LeadershipBuffs",
                                       "ResidentCount",
                                       "PlanetCount",
                                       "AssignedGovernorsCount",
                                       "RallyCount",
                                       "LocalPlayer",
                                       "ShowConflictUI",
                                       "IsClosedToPlayer"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(Text(*sector, "TemplateType"), "Sector");
    EXPECT_TRUE(sector->ShowUI());
    sector->Dispose();
}

TEST_F(SectorModels, ACapitalSectorShowsItsCapitalTitleAndCounts) {
    // Two nodes of the capital's template: only the one whose summary names this sector is its capital.
    AddEntity("elsewhere", "pln_aurelon_prime", {NodeIn("sec_velmora")});
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    auto summary = Make<SectorSummaryData>();
    summary->ResidentCount = 12;
    // UnsetInt must show as 0 and not as its raw value; the check of PlanetCount below depends on
    // it.
    summary->PlanetCount = UnsetInt;
    summary->AssignedGovernorshipCount = 3;
    auto fleets = Make<SectorPlayerFleetsAggregateData>();
    // The two counts are checked as one joined text below: 4 fleets and 1 in combat read "41".
    fleets->FleetCount = 4;
    fleets->FleetCountInCombat = 1;
    auto resources = Make<SectorResourceInstanceData>();
    resources->ResourceLevel = {{"ferralloy", SectorResourceLevels::High}, {"crystite", SectorResourceLevels::Low}};
    AddEntity("sec_aurelon", "sec_aurelon", {summary, fleets, resources});

    // The checks follow the binding at once: with no update in between, the model must fill its
    // keys from data that is already there.
    const auto sector = SharedSector("sec_aurelon");
    EXPECT_EQ(Text(*sector->TryGetModel<ProxyModel>("Capital")->ReferencedModel(), "Id"), "prime");
    EXPECT_TRUE(Flag(*sector, "IsDominionCapital"));
    EXPECT_FALSE(Flag(*sector, "IsCommonwealthCapital"));
    EXPECT_FALSE(Flag(*sector, "IsCore") || Flag(*sector, "IsFrontier"));
    // A sector of no faction takes the local player's; a capital sector's title is the faction leader's.
    EXPECT_EQ(Text(*sector, "GovernorNameAndTitle"), "First Speaker");
    EXPECT_EQ(sector->TryGetModel<ModelBase>("Title")->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(),
              "txt_title_first_speaker");
    EXPECT_EQ(sector->TryGetModel<IntModel>("ResidentCount")->AsInt(), 12);
    EXPECT_EQ(sector->TryGetModel<IntModel>("PlanetCount")->AsInt(), 0);
    EXPECT_EQ(sector->TryGetModel<IntModel>("AssignedGovernorsCount")->AsInt(), 3);
    const auto local = sector->TryGetModel<ModelBase>("LocalPlayer");
    EXPECT_EQ(Text(*local, "FleetCount") + Text(*local, "InCombatCount"), "41");
    const auto list = sector->TryGetModel<ListModelCollection>("Resources");
    ASSERT_EQ(list->Count(), 2);
    // An item is named by its resource, and its level is joined to the name: "ferralloy" and
    // "High" make "ferralloyHigh".
    EXPECT_EQ(list->Item(0)->Name() + Text(*list->Item(0), "Level"), "ferralloyHigh");
    EXPECT_EQ(Text(*list->Item(1), "Level"), "Low");
    EXPECT_NE(sector->TryGetModel<UIDisplayDataModel>("TierDisplayData")->DisplayName(), "");
    // The sector is closed to the local player's faction.
    EXPECT_EQ(GotoContext(*sector), ActionContextValue::Invalid);
}

// A frontier sector's governor is named with the title of a sector's governor once their summary comes; until then,
// and without a governor, the title stands alone. A sector whose type is not defined is neither core nor frontier, and
// its governor keeps that title.
TEST_F(SectorModels, TheGovernorIsNamedWithTheSectorsTitleOnceTheirSummaryComes) {
    const auto summaries = m_services->Register<IRemotePlayerInfoService>(Make<HeldSummaries>());
    // The title has two texts: one that stands alone and one with a place for the name. "Steward
    // {0}" with "Ann" gives "Steward Ann".
    AddTexts(*m_services, {{"txt_title_steward", "Steward"}, {"txt_title_steward_with_player", "Steward {0}"}});
    const auto governedBy = [](const char* governor) {
        auto summary = Make<SectorSummaryData>();
        summary->Governor = RuntimeEntityRef(EntityId(governor));
        return summary;
    };
    const auto entity = AddEntity("sec_velmora", "sec_velmora", {governedBy("")});
    const auto sector = SharedSector("sec_velmora");
    EXPECT_TRUE(Flag(*sector, "IsFrontier"));
    EXPECT_FALSE(Flag(*sector, "IsCore"));
    EXPECT_EQ(Text(*sector, "GovernorNameAndTitle"), "Steward");

    Entities()->UpdateEntityData(*entity, {governedBy("gov")});
    Entities()->Update();
    // Nothing has been answered so far, so a size of 1 also shows that the empty governor at
    // binding led to no request. The assertion stops the test here because Answer would otherwise
    // have nobody to tell.
    ASSERT_EQ(summaries->Asked.size(), 1u);
    summaries->Answer("Ann");
    EXPECT_EQ(Text(*sector, "GovernorNameAndTitle"), "Steward Ann");
    // Serves whatever has been asked since the first answer, so that no request is left waiting
    // when the governor goes.
    summaries->Answer("");

    // Changes the definition in the test's database in place. After the new summary below, the
    // flags and the title must fit a sector type that has no definition.
    m_database->TryGetDefinition("sec_velmora")->Current<SectorDefinitionData>()->SectorType = "no_such_type";
    Entities()->UpdateEntityData(*entity, {governedBy("")});
    Entities()->Update();
    EXPECT_FALSE(Flag(*sector, "IsFrontier") || Flag(*sector, "IsCore"));
    EXPECT_EQ(Text(*sector, "GovernorNameAndTitle"), "Steward");
}

// The conflict of the sector that the player looks at is told once as it starts and once as it ends; another
// sector's is not told. Each point of interest of the phase under way is listed by its node.
TEST_F(SectorModels, TheActiveSectorsConflictIsToldOnceAsItStartsAndOnceAsItEnds) {
    const auto told = m_services->Register<ITriggerableMessageService>(Make<HeardConflicts>());
    m_services->Register<IActiveSectorService>(Make<LookedAt>(EntityId("sec_aurelon")));
    // The phase and its two points of interest are filled in whether or not the conflict is
    // active, so SpaceNodes can be checked before the war starts.
    const auto atWar = [](bool active) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = active;
        auto phase = Make<ConflictPhaseSummaryData>();
        // These ids belong to no entity in this test; the list items take their names from the ids
        // alone.
        for (const char* node : {"prime", "rock"}) {
            auto poi = Make<ConflictPOISummaryData>();
            poi->SpaceNode = RuntimeEntityRef(EntityId(node));
            poi->OwnerFaction = "Dominion";
            phase->PoiSummaries.push_back(poi);
        }
        summary->ConflictSummary->CurrentConflictPhaseSummary = phase;
        return summary;
    };
    const auto here = AddEntity("sec_aurelon", "sec_aurelon", {atWar(false)});
    AddEntity("sec_velmora", "sec_velmora", {atWar(true)});
    const auto sector = SharedSector("sec_aurelon");
    // Bound to a sector whose conflict is active from the start. It has a conflict to tell of and
    // must still keep quiet, because its sector is not the one looked at.
    const auto other = Make<SectorModel>(*m_services, "Other");
    other->SetValue(RuntimeEntityRef(EntityId("sec_velmora")));
    EXPECT_EQ(told->Told, std::vector<String>()) << "another sector's conflict";
    const auto nodes = sector->TryGetModel<ListModelCollection>("SpaceNodes");
    ASSERT_EQ(nodes->Count(), 2);
    EXPECT_EQ(nodes->Item(0)->Name() + " " + nodes->Item(1)->Name(), "prime rock");

    // The second round sends the same state again in a new record. The model must compare with
    // what it last knew, or "start sec_aurelon" would be told twice.
    for (int update = 0; update < 2; ++update) {
        Entities()->UpdateEntityData(*here, {atWar(true)});
        Entities()->Update();
    }
    EXPECT_EQ(told->Told, std::vector<String>{"start sec_aurelon"});
    // The new summary has no ConflictSummary at all. That must count as the end of the conflict
    // and must empty the node list, as the phase is gone with it.
    Entities()->UpdateEntityData(*here, {Make<SectorSummaryData>()});
    Entities()->Update();
    EXPECT_EQ(told->Told, (std::vector<String>{"start sec_aurelon", "end sec_aurelon"}));
    EXPECT_EQ(nodes->Count(), 0);
    other->Dispose();
}

// The capital planet stays in the world, so its key must be reset because the sector went and not
// because the planet did.
TEST_F(SectorModels, LosingTheSectorResetsWhatItShowsButKeepsTheCapitalFlags) {
    auto resources = Make<SectorResourceInstanceData>();
    resources->ResourceLevel = {{"ferralloy", SectorResourceLevels::Medium}};
    auto summary = Make<SectorSummaryData>();
    summary->ResidentCount = 5;
    AddEntity("prime", "pln_aurelon_prime", {NodeIn("sec_aurelon")});
    AddEntity("sec_aurelon", "sec_aurelon", {summary, resources});
    const auto sector = Make<SectorModel>(*m_services, "Own");
    sector->SetValue(RuntimeEntityRef(EntityId("sec_aurelon")));
    EXPECT_EQ(Text(*sector->TryGetModel<ProxyModel>("Capital")->ReferencedModel(), "Id"), "prime");

    Entities()->QueueDestroy(EntityId("sec_aurelon"));
    Entities()->Update();
    EXPECT_TRUE(sector->EntityRef().IsEmpty());
    EXPECT_EQ(sector->TryGetModel<ListModelCollection>("Resources")->Count(), 0);
    EXPECT_EQ(sector->TryGetModel<IntModel>("ResidentCount")->AsInt(), 0);
    // The proxy still refers to a model, the one of the null entity, so that its keys can be read
    // without a sector.
    EXPECT_EQ(Text(*sector->TryGetModel<ProxyModel>("Capital")->ReferencedModel(), "Id"), EntityModel::NULL_ENTITY);
    EXPECT_TRUE(Flag(*sector, "IsDominionCapital"));
    // Without a sector the action's context is valid, yet raising the action returns false. The
    // context alone does not tell whether the action will run.
    EXPECT_EQ(GotoContext(*sector), ActionContextValue::Valid);
    EXPECT_FALSE(RaiseAction(sector, SectorModel::GOTO_ACTION));
    sector->Dispose();
}

// A sector's leadership buffs are the personal buffs of the governance buff sets that its definition names, a set
// without a template giving none, and they go with the sector.
TEST_F(SectorModels, TheLeadershipBuffsAreThePersonalBuffsOfTheSetsOfTheSectorsDefinition) {
    const auto set = Make<EntityTemplate>("set_aurelon_governor");
    set->AddData<GovernanceBuffSetData>()->Buffs = {"buff_trade", "buff_shields"};
    m_database->AddDefinition(set->Name(), set);
    // The second name has no template in the database: it must be passed over without losing the
    // buffs of the first set.
    m_database->TryGetDefinition("sec_aurelon")->Current<SectorDefinitionData>()->LeadershipBuffSets = {
        "set_aurelon_governor", "set_nowhere"};
    AddEntity("sec_aurelon", "sec_aurelon", {Make<SectorSummaryData>()});
    const auto sector = Make<SectorModel>(*m_services, "Own");
    const auto buffs = [&] {
        std::vector<String> names;
        for (const auto& status : sector->TryGetModel<BuffSetModel>("LeadershipBuffs")->Buffs())
            names.push_back(status->Buff);
        return names;
    };
    EXPECT_EQ(buffs(), std::vector<String>()) << "no sector, no buffs";
    sector->SetValue(RuntimeEntityRef(EntityId("sec_aurelon")));
    EXPECT_EQ(buffs(), (std::vector<String>{"buff_trade", "buff_shields"}));

    Entities()->QueueDestroy(EntityId("sec_aurelon"));
    Entities()->Update();
    EXPECT_EQ(buffs(), std::vector<String>()) << "the buffs of a sector that is gone";
    sector->Dispose();
}

// r1 and r2 are there before the model is bound and r3 comes after, so both the first count and
// the listening are covered.
TEST_F(SectorModels, RalliesHeadingHereAreCountedFromBindingOnAndDisposalStopsListening) {
    AddEntity("sec_velmora", "sec_velmora", {Make<SectorSummaryData>()});
    const auto addRally = [&](const char* id, const char* destination) {
        auto rally = Make<RallySummaryData>();
        rally->GatheringNodeId = RuntimeEntityRef(EntityId("node"));
        rally->DestinationSectorId = RuntimeEntityRef(EntityId(destination));
        // A rally has no template, only its summary. Update follows at once, so the rally is in
        // the world before the helper returns.
        Entities()->CreateEntity(EntityId(id), nullptr, {rally});
        Entities()->Update();
    };
    addRally("r1", "sec_velmora");
    addRally("r2", "sec_aurelon");
    const auto sector = Make<SectorModel>(*m_services, "Own");
    sector->SetValue(RuntimeEntityRef(EntityId("sec_velmora")));
    const auto count = sector->TryGetModel<IntModel>("RallyCount");
    // r1 was there before the binding and counts; r2 heads for sec_aurelon and does not.
    EXPECT_EQ(count->AsInt(), 1);
    addRally("r3", "sec_velmora");
    EXPECT_EQ(count->AsInt(), 2);

    sector->Dispose();
    // r1 was heading here, so a model that still listened would go from 2 to 1.
    Entities()->QueueDestroy(EntityId("r1"));
    Entities()->Update();
    EXPECT_EQ(count->AsInt(), 2);
}

}  // namespace
}  // namespace Brask
