/*
 * Checks what the local player service answers about the player whose id it was given, and what
 * its dummy answers instead. The tests set an id, put an entity with that id and message data into
 * the fixture's store, and compare the service's answers as the data changes. The id can come
 * before the entity, since the service finds the entity by id when asked. Later steps in a test
 * build on the ids, data and definitions left by earlier ones, so their order matters.
 */
#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "components/messages/alliances.h"
#include "components/messages/player_base.h"
#include "components/messages/players.h"
#include "components/messages/stationed_fleets.h"
#include "components/runtime/player_data.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/entity/runtime_entity.h"
#include "services/game/game_services_fixture.h"
#include "services/game/player/local_player_service.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class LocalPlayerServiceTest : public GameServicesFixture {
protected:
    // Creates the entity straight in the fixture's store, where the service can find it by id.
    // Without a data argument it exists but carries nothing, which is how the first test separates
    // a missing entity from missing data.
    Ref<RuntimeEntity> Entity(const char* id, const DataList& data = {}) {
        return Entities()->CreateEntity(EntityId(id), nullptr, data);
    }
    // Contents has to be made before its fields are written. The caller gets the reference back
    // and may fill in more fields, as the second test does with the name and home planet.
    Ref<PlayerSummaryData> Summary(const char* faction, const char* allianceId = "") {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = faction;
        summary->Contents->AllianceId = allianceId;
        return summary;
    }

    // Built anew for each test together with the fixture, so no player id carries over. Services
    // belongs to the base class and therefore exists before this initializer uses it.
    Ref<LocalPlayerService> m_player = Make<LocalPlayerService>(*Services);
};

TEST_F(LocalPlayerServiceTest, BeforeItsDataArrivesThePlayerHasNoFactionNameOrAlliance) {
    EXPECT_FALSE(m_player->LocalPlayerIsSet());
    EXPECT_FALSE(m_player->LocalPlayerEntity());
    // With no id set, the service's own id is the empty one, so the empty id matches although
    // LocalPlayerIsSet is false. Callers can't take a match as proof that a player is known.
    EXPECT_TRUE(m_player->IsLocalPlayer(EntityId::Empty));
    EXPECT_FALSE(m_player->IsLocalPlayer(EntityId("p1")));

    std::vector<EntityId> told;
    m_player->LocalPlayerIdSet.Add([&](const EntityId& id) { told.push_back(id); });
    m_player->SetLocalPlayerId(EntityId("p1"));
    m_player->SetLocalPlayerId(EntityId("p1"));
    EXPECT_THAT(told, ElementsAre(EntityId("p1"), EntityId("p1"))) << "each setting is told, the same id too";
    EXPECT_TRUE(m_player->LocalPlayerIsSet());
    EXPECT_TRUE(m_player->IsLocalPlayer(RuntimeEntityRef(EntityId("p1"))));

    // The entity appears only after the id was set, and is still found.
    const auto player = Entity("p1");
    EXPECT_EQ(m_player->LocalPlayerEntity(), player);
    // A missing faction reads as the word None, not as an empty text, and the opposing faction
    // does the same.
    EXPECT_EQ(m_player->PlayerFaction(), "None");
    EXPECT_EQ(m_player->OpposingFaction(), "None");
    EXPECT_EQ(m_player->PlayerName(), "");
    EXPECT_EQ(m_player->PlayerHomePlanet(), "");
    EXPECT_FALSE(m_player->IsInAlliance());
    EXPECT_FALSE(m_player->PlayerIsDominionFaction());
    EXPECT_FALSE(m_player->IsLocalPlayerAllianceLeader());
    // Absent data counts as being at the limit, so a caller that asks too early is told no further
    // application fits.
    EXPECT_TRUE(m_player->IsLocalPlayerAtMaxMembershipApplications()) << "no list of applications yet";

    // The faction is read as it stands, so one that arrives after a first question still counts.
    player->AddOrOverride(Summary("DOMINION"));
    EXPECT_TRUE(m_player->PlayerIsDominionFaction()) << "letter case does not matter";
    EXPECT_FALSE(m_player->PlayerIsNewCommonwealthFaction());
    EXPECT_EQ(m_player->OpposingFaction(), "Insurgency");
    // Replaces the earlier summary on the same entity. The faction named Insurgency is the one
    // that PlayerIsNewCommonwealthFaction accepts.
    player->AddOrOverride(Summary("Insurgency"));
    EXPECT_TRUE(m_player->PlayerIsNewCommonwealthFaction());
    EXPECT_EQ(m_player->OpposingFaction(), "Dominion");
    // The provider is registered after the player service was built, so the service can't depend
    // on having it at construction. With the faction now Insurgency, the player's config is
    // Commonwealth and the opposing one Dominion.
    const auto factions =
        Services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*Services, Definitions));
    EXPECT_EQ(m_player->PlayerFactionConfig(), factions->Commonwealth());
    EXPECT_EQ(m_player->OpposingFactionConfig(), factions->Dominion());
}

TEST_F(LocalPlayerServiceTest, ApplicationsCountAgainstTheMaximumAndTheFleetTerminalFallsBackToTheBase) {
    m_player->SetLocalPlayerId(EntityId("p1"));
    auto internals = Make<PlayerInternalUpdateData>();
    auto base = Make<PlayerBaseUpdateData>();
    base->HomePOI = RuntimeEntityRef(EntityId("home"));
    auto remote = Make<RemoteDeploymentUpdateData>();
    remote->RemoteDeployment = Make<RemoteDeploymentData>();
    remote->RemoteDeployment->SpaceNode = RuntimeEntityRef(EntityId("outpost"));
    internals->Inventory = RuntimeEntityRef(EntityId("bag"));
    const auto summary = Summary("Dominion", "a1");
    summary->Contents->DisplayName = "Wren";
    summary->Contents->HomeSpaceNodeTemplate = "planet_vesta";
    auto slots = Make<BuildingSlotUpdateData>();
    slots->LockStatus = {Make<BuildingSlotLockStatusData>()};
    auto permissions = Make<PlayerAlliancePermissionsData>();
    permissions->IsLeader = true;
    // All data goes in with the entity, but the test keeps its references. Changes made to
    // internals below reach the service through the same object, without adding it again.
    Entity("p1", {summary, internals, base, remote, slots, permissions});
    EXPECT_EQ(m_player->PlayerName(), "Wren");
    EXPECT_EQ(m_player->PlayerHomePlanet(), "planet_vesta");
    EXPECT_EQ(m_player->InventoryId(), EntityId("bag"));
    EXPECT_EQ(m_player->PlayerAllianceId(), EntityId("a1"));
    EXPECT_EQ(m_player->BuildingLockStatus(), slots->LockStatus);
    EXPECT_TRUE(m_player->IsLocalPlayerAllianceLeader());
    // Only the base's node is created here. The outpost's stays out of the store until the end,
    // which sets up the fallback check.
    const auto home = Entity("home");
    // The limit comes from this definition, and each case below rewrites it in place.
    auto settings = Define<AllianceSettingsConstantsData>("shared_constants");
    settings->AllianceSettings = Make<AllianceSettingsData>();

    struct Case {
        int applications;
        int maximum;
        bool atMaximum;
    };
    // The limit is reached when applications are equal to or above the maximum: 1 of 2 leaves
    // room, 2 of 2 does not, and a maximum of 0 is reached with none at all.
    for (const auto& [applications, maximum, atMaximum] :
         std::vector<Case>{{0, 0, true}, {1, 2, false}, {2, 2, true}}) {
        // The list is shared by the cases. Without clearing it, the third case would hold 1 + 2 =
        // 3 entries instead of 2.
        internals->AllianceMembershipApplications.clear();
        for (int i = 0; i < applications; ++i)
            internals->AllianceMembershipApplications.push_back(RuntimeEntityRef(EntityId(fmt::format("b{}", i))));
        settings->AllianceSettings->MaxPendingMembershipApplicationsPerPlayer = maximum;
        EXPECT_EQ(m_player->IsLocalPlayerAtMaxMembershipApplications(), atMaximum) << applications << " of " << maximum;
    }
    // Relies on the last case above, which left applications to b0 and b1 in the list.
    EXPECT_TRUE(m_player->HasAppliedToAlliance(EntityId("b1")));
    EXPECT_FALSE(m_player->HasAppliedToAlliance(EntityId("b2")));

    // The player's summary already names alliance a1, but no entity with that id exists. Coalition
    // applications are read from the alliance's data, not the player's, so the answer is false
    // until a1 is created.
    EXPECT_FALSE(m_player->HasAppliedToCoalition(EntityId("c1"))) << "the alliance has not arrived";
    auto alliance = Make<AllianceSubscriptionData>();
    alliance->Summary = Make<AllianceSummaryData>();
    alliance->Summary->CoalitionApplicationsSubmitted = {RuntimeEntityRef(EntityId("c1"))};
    Entity("a1", {alliance});
    EXPECT_TRUE(m_player->HasAppliedToCoalition(EntityId("c1")));
    EXPECT_FALSE(m_player->HasAppliedToCoalition(EntityId("c2")));

    EXPECT_EQ(m_player->FleetTerminalSpaceNodeEntity(), home) << "the outpost's node is not in the store";
    const auto outpost = Entity("outpost");
    // Once its entity exists, the remote deployment's node takes precedence over the home base,
    // though the player's own data has not changed.
    EXPECT_EQ(m_player->FleetTerminalSpaceNodeEntity(), outpost);
}

// The stand-in for screens shown without a session: every player is the local one, and every entity a blank new one.
TEST_F(LocalPlayerServiceTest, TheDummyIsAPlayerWithoutDataWhomEveryPlayerIs) {
    // The dummy is made beside the fixture's real service and shares nothing with it but the
    // Services passed in.
    const auto dummy = Make<LocalPlayerServiceDummy>(*Services);
    int told = 0;
    dummy->LocalPlayerIdSet.Add([&](const EntityId&) { ++told; });
    dummy->SetLocalPlayerId(EntityId("p1"));
    EXPECT_EQ(dummy->LocalPlayerId(), EntityId("p1"));
    EXPECT_EQ(told, 0) << "setting the id does nothing else";
    EXPECT_TRUE(dummy->LocalPlayerIsSet());
    EXPECT_TRUE(dummy->IsLocalPlayer(EntityId("someone")));

    const auto entity = dummy->LocalPlayerEntity();
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->UniqueId(), EntityId::Empty);
    // The first entity is still held here, so the second can't reuse its address and the
    // comparison truly tells two objects apart.
    EXPECT_NE(dummy->FleetTerminalSpaceNodeEntity(), entity) << "a new one on every call";
    EXPECT_FALSE(Entities()->GetEntity(EntityId::Empty)) << "none of them in the store";

    // These two answers hold before a faction is set: the dummy starts out on the New Commonwealth
    // side.
    EXPECT_FALSE(dummy->PlayerIsDominionFaction());
    EXPECT_TRUE(dummy->PlayerIsNewCommonwealthFaction());
    dummy->SetPlayerFaction("Dominion");
    EXPECT_EQ(dummy->PlayerFaction(), "Dominion");
    EXPECT_EQ(dummy->OpposingFaction(), "Insurgency");
    // Stays null even with a faction set, so screens that run on the dummy must cope without a
    // config.
    EXPECT_FALSE(dummy->PlayerFactionConfig());
    // The opposite of the real service, which reports the limit as reached when it has no data.
    EXPECT_FALSE(dummy->IsLocalPlayerAtMaxMembershipApplications());
    EXPECT_FALSE(dummy->IsInAlliance());
    EXPECT_EQ(dummy->InventoryId(), EntityId::Empty);
    EXPECT_TRUE(dummy->ProgressPointsRates().empty());
}

}  // namespace
}  // namespace Brask
