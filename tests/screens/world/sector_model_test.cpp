#include "screens/shared/world/sector_model.h"

#include "components/definitions/buffs.h"
#include "components/definitions/galaxy.h"
#include "components/messages/commanders.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/world/world_fixture.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using SectorModels = WorldModels;

TEST_F(SectorModels, KeysComeInTheirOrderWithTheirFirstValues) {
    auto sector = Make<SectorModel>(*m_services, "Sector");
    std::vector<String> keys;
    for (const auto& child : sector->GetAllModels(false)) keys.push_back(child->Name());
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
    summary->PlanetCount = UnsetInt;
    summary->AssignedGovernorshipCount = 3;
    auto fleets = Make<SectorPlayerFleetsAggregateData>();
    fleets->FleetCount = 4;
    fleets->FleetCountInCombat = 1;
    auto resources = Make<SectorResourceInstanceData>();
    resources->ResourceLevel = {{"ferralloy", SectorResourceLevels::High}, {"crystite", SectorResourceLevels::Low}};
    AddEntity("sec_aurelon", "sec_aurelon", {summary, fleets, resources});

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
    EXPECT_EQ(list->Item(0)->Name() + Text(*list->Item(0), "Level"), "ferralloyHigh");
    EXPECT_EQ(Text(*list->Item(1), "Level"), "Low");
    EXPECT_NE(sector->TryGetModel<UIDisplayDataModel>("TierDisplayData")->DisplayName(), "");
    // The sector is closed to the local player's faction.
    EXPECT_EQ(GotoContext(*sector), ActionContextValue::Invalid);
}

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
    EXPECT_EQ(Text(*sector->TryGetModel<ProxyModel>("Capital")->ReferencedModel(), "Id"), EntityModel::NULL_ENTITY);
    EXPECT_TRUE(Flag(*sector, "IsDominionCapital"));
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

TEST_F(SectorModels, RalliesHeadingHereAreCountedFromBindingOnAndDisposalStopsListening) {
    AddEntity("sec_velmora", "sec_velmora", {Make<SectorSummaryData>()});
    const auto addRally = [&](const char* id, const char* destination) {
        auto rally = Make<RallySummaryData>();
        rally->GatheringNodeId = RuntimeEntityRef(EntityId("node"));
        rally->DestinationSectorId = RuntimeEntityRef(EntityId(destination));
        Entities()->CreateEntity(EntityId(id), nullptr, {rally});
        Entities()->Update();
    };
    addRally("r1", "sec_velmora");
    addRally("r2", "sec_aurelon");
    const auto sector = Make<SectorModel>(*m_services, "Own");
    sector->SetValue(RuntimeEntityRef(EntityId("sec_velmora")));
    const auto count = sector->TryGetModel<IntModel>("RallyCount");
    EXPECT_EQ(count->AsInt(), 1);
    addRally("r3", "sec_velmora");
    EXPECT_EQ(count->AsInt(), 2);

    sector->Dispose();
    Entities()->QueueDestroy(EntityId("r1"));
    Entities()->Update();
    EXPECT_EQ(count->AsInt(), 2);
}

}  // namespace
}  // namespace Brask
