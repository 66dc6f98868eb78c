/*
 * Tests the way from an encoded message frame to the results that processors and services derive
 * from it. JSON records are encoded with the schema, parsed, applied to the entity store and
 * followed by one store frame. One test takes a building through an upgrade and across two game
 * sessions, the other moves the clock along a fleet's route. Both need their processors started
 * and services registered before the frames are pushed, and read the outcome from entities,
 * services and recorded notes or events.
 */
#include <gmock/gmock.h>

#include "components/messages/fleets.h"
#include "components/messages/sectors.h"
#include "components/runtime/fleet_data.h"
#include "components/runtime/scene_data.h"
#include "components/runtime/sector_data.h"
#include "contracts/services/i_local_push_notification_service.h"
#include "contracts/ui/i_localization_service.h"
#include "devserver/game/schema.h"
#include "foundation/event_dispatcher.h"
#include "network/messages/message_parser.h"
#include "network/view/entity_update_parser.h"
#include "network/view/i_view_service.h"
#include "network/view/subscription_details.h"
#include "network/view/visibility_service.h"
#include "processors/fleets/fleet_interpreters.h"
#include "processors/fleets/fleet_utility.h"
#include "processors/fleets/fleet_visibility_processors.h"
#include "processors/player/player_capacity_processor.h"
#include "processors/player_base/local_player_building_processors.h"
#include "processors/player_base/player_base_building_processor.h"
#include "processors/processor_fixture.h"
#include "processors/register_types.h"
#include "processors/sectors/sector_processors.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/progress/progress_points_service.h"
#include "services/game/requirements/requirement_service.h"
#include "services/game/world/visible_fleets_service.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Keeps the delay of each pending note.
class NoteBook final : public ILocalPushNotificationService {
public:
    void SetLocalPNsEnabled(bool) override {}
    void SetCurrentPlayer(const String&) override {}
    void SchedulePush(const String& identifier, const LocalPushNotification& pn) override {
        Delays.Set(identifier, pn.ScheduleInSeconds);
    }
    // Cancelling is the one way an entry leaves the map, so an empty map means that nothing
    // scheduled is still pending.
    void CancelPush(const String& identifier) override { Delays.Remove(identifier); }

    Map<String, int64_t> Delays;
};

/// The entity store as the view service fills it: each push is the body of a STOMP frame, encoded from the schema,
/// read by the message parser and applied by the entity update parser.
class PushedFramesTest : public ProcessorFixture {
protected:
    PushedFramesTest() {
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services));
        Services->Register<IProgressPointsService>(Make<ProgressPointsService>());
        Services->Register<ILocalPushNotificationService>(Notes);
        Services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*Services));
        m_view->SubscriptionId = "player";
        // Added once per fixture and not per session, so Changes spans LeaveGame and EnterGame. An
        // entry reads like "req_vault_2 true".
        Services->EventDispatcher()->AddListener<RequirementStatusChangeEvent>(
            [this](const RequirementStatusChangeEvent& event) {
                Changes.push_back(fmt::format("{} {}", event.RequirementName, event.Status));
            });
        DefineVault();
    }

    /// It holds 100 ore for each level; a level 2 vault meets "req_vault_2".
    void DefineVault() {
        const auto levels = Make<BuildingLevelTableData>();
        const auto capacities = Make<BuildingItemCapacityTableData>();
        // The index is the level, so levels 0 to 3 hold 0, 100, 200 and 300 ore. The upgrade test
        // relies on 100 at level 1 and 200 at level 2.
        for (int level = 0; level < 4; ++level) {
            levels->Levels.push_back(Make<BuildingLevelEntryData>());
            capacities->Levels.push_back(Make<BuildingItemCapacityEntryData>());
            capacities->Levels.back()->Capacities = {With<CapacityData>([&](auto& d) {
                d.ItemCategory = "ore_capacity";
                d.Amount = 100 * level;
            })};
        }
        Define("tables", {levels, capacities});
        Define("vault", {With<BuildingDefinitionData>([](auto& d) {
                   // Both fields name the same template because "tables" carries the level table
                   // and the capacity table together.
                   d.LevelTable = d.ItemCapacity = "tables";
                   d.BuildingType = BuildingType::Vault;
               })});
        const auto rule = With<PlayerRequirementRuleData>([](auto& d) {
            d.RuleType = PlayerRequirementRuleData::RuleTypeEnum::BuildingLevelRule;
            d.BuildingType = BuildingType::Vault;
            d.Level = 2;
        });
        Define("req_vault_2", {With<PlayerRequirementDefinitionData>([&](auto& d) { d.Rules = {rule}; })});
    }

    /// As the game state does with the requirements.
    void EnterGame() {
        // Runs on each entry, so a test that enters the game twice also repeats this registration.
        RegisterProcessorTypes();
        m_requirements = Services->Register<IRequirementsService>(Make<RequirementService>(*Services));
    }
    // Needs an earlier EnterGame. The service is disposed before it is unregistered, and
    // m_requirements keeps pointing at it until the next EnterGame. If it still reported changes
    // after this, a later change would show up in Changes twice.
    void LeaveGame() {
        m_requirements.CastTo<RequirementService>()->Dispose();
        Services->UnregisterServiceProvider<IRequirementsService>(m_requirements);
    }

    // All records of one call are applied before the single store frame, so processors meet them
    // together. The body is a named local, which keeps its bytes alive until that frame is done.
    void PushFrame(const std::vector<DevServer::Record>& records) {
        const std::string body = m_schema.EncodeRecords(records);
        MessageTypes type{};
        const auto updates = MessageParser::ParseMessage(AsBytes(body), type, ComponentReading::AsApplied);
        m_parser->ApplyUpdates(*m_view, updates->EntityUpdates);
        Store()->Update();
    }
    // Without upgradeEnd the content has no progress_state, which is how the test pushes a
    // building that is not being upgraded.
    static DevServer::Record Vault(int level, std::optional<int64_t> upgradeEnd = std::nullopt) {
        Json content = {{"message_template", {{"identifier", "b"}, {"template", "vault"}}},
                        {"owner", "me"},
                        {"slot_id", 1},
                        {"level", level}};
        if (upgradeEnd) {
            // The timeline runs from value 0 at time 0 to value 100 at upgradeEnd, both times in
            // universe milliseconds. The start is fixed at 0, so a test that pushes this later
            // than 0 describes an upgrade already under way.
            content["progress_state"] = {
                {"progress_timeline", Json::array({{{"universe_time", 0}, {"completed_value", 0}},
                                                   {{"universe_time", *upgradeEnd}, {"completed_value", 100}}})}};
        }
        return {"BuildingUpdate", content};
    }

    Ref<NoteBook> Notes = Make<NoteBook>();
    std::vector<std::string> Changes;
    Ref<IRequirementsService> m_requirements;

private:
    DevServer::Schema m_schema;
    Ref<SubscriptionEntry> m_view = Make<SubscriptionEntry>();
    // Store() can be called here because the base constructor has already registered the entity
    // manager.
    Ref<EntityUpdateParser> m_parser = Make<EntityUpdateParser>(Store());
};

TEST_F(PushedFramesTest, AnUpgradeChangesTheListCapacityRequirementAndNoteUntilItCompletes) {
    Start<PlayerCapacityProcessor>();
    Start<PlayerBaseBuildingProcessor>();
    const auto construction = Start<LocalPlayerBuildingConstructionProcessor>();
    EnterGame();
    // The vault's owner is "me", whose inventory is "inv", so level 1 must show up there as 100
    // ore.
    PushFrame({Vault(1)});
    EXPECT_FALSE(m_requirements->ProcessRequirement("req_vault_2"));
    EXPECT_EQ(Capacity->GetTotalCapacity(EntityId("inv"), "ore_capacity"), 100);

    // The clock moves before the push so that part of the upgrade has passed: 80,000 - 20,000
    // leaves 60,000 ms, the 60 seconds expected below. Pushed at time 0, it would leave 80.
    AdvanceTo(20'000);
    PushFrame({Vault(1, 80'000)});
    const auto vault = Store()->GetEntity(EntityId("b"));
    EXPECT_EQ(construction->BuildingsUnderConstruction(), EntityList{vault});
    EXPECT_EQ(Notes->Delays.GetOrDefault("upgrade_b_1"), 60) << "the time already spent is deducted";
    // The level is still 1 during the upgrade, so the requirement must not change yet.
    EXPECT_THAT(Changes, IsEmpty());

    AdvanceTo(80'000);
    // Completion arrives as a push with level 2 and no progress_state. It must clear the
    // construction list and the note, raise the capacity from 100 to 200 and meet the requirement.
    PushFrame({Vault(2)});
    EXPECT_TRUE(construction->BuildingsUnderConstruction().empty());
    EXPECT_TRUE(Notes->Delays.IsEmpty());
    EXPECT_EQ(Capacity->GetTotalCapacity(EntityId("inv"), "ore_capacity"), 200);
    EXPECT_THAT(Changes, ElementsAre("req_vault_2 true"));

    // The new service starts with a level 2 vault already in the store and must find the
    // requirement met without another push.
    LeaveGame();
    EnterGame();
    EXPECT_TRUE(m_requirements->ProcessRequirement("req_vault_2"));
    PushFrame({Vault(1)});
    // The list also shows that entering the second session did not report "true" again.
    EXPECT_THAT(Changes, ElementsAre("req_vault_2 true", "req_vault_2 false")) << "one event, not one a session";
    EXPECT_EQ(Capacity->GetTotalCapacity(EntityId("inv"), "ore_capacity"), 100);
}

DevServer::Record Sector(const char* id, float x) {
    return {"SectorSummary",
            {{"message_template", {{"identifier", id}, {"template", "sector"}}}, {"position", {{"x", x}, {"y", 0}}}}};
}

/// A key in hyperspace names no sector.
Json Key(int64_t time, const char* sector, float x, bool hyperspace = false) {
    // The x of a key that names a sector is relative to that sector; without a sector it is a
    // universe coordinate. The sector pointer must not be null, as its first character is read to
    // decide whether to write the field.
    Json position = {{"position", {{"x", x}, {"y", 0}}}};
    if (*sector) position["sector"] = sector;
    return {{"time", time}, {"position", position}, {"hyperspace", hyperspace}};
}

// Gives two records with the same identifier, so the summary and the travel route land on one
// entity.
std::vector<DevServer::Record> Fleet(const char* id, const char* owner, Json keys) {
    const Json identity = {{"identifier", id}, {"template", "fleet"}};
    return {{"FleetSummary",
             {{"message_template", identity},
              {"owner", owner},
              {"strength", {{"damage_strengths_keys", {"Blaster"}}, {"damage_strengths_values", {10.0}}}}}},
            {"FleetTravel", {{"message_template", identity}, {"position_keys", std::move(keys)}}}};
}

TEST_F(PushedFramesTest, AFleetCrossesASectorHyperspaceAndAnotherSector) {
    // One object is registered under both interfaces, so what is written through the updater can
    // be read through the handle kept here.
    const auto visible =
        Services->Register<IVisibleFleetsService, IVisibleFleetsUpdaterService>(Make<VisibleFleetsService>());
    const auto visibility = Services->Register<IVisibilityService>(Make<VisibilityService>());
    visibility->AddVisibleSector(EntityId("A"));
    visibility->AddVisibleSector(EntityId("B"));
    Start<PositionProcessor>();
    Start<FleetsProcessor>();
    Start<SectorFleetVisibilityProcessor>();
    // Two keys in the same sector give a local position, while a leg with differing ends runs
    // between universe positions, using the sector's own position for its end. From A at 1000 to
    // 2000 in ten seconds, the fleet is at 1100 after one second and 1700 after seven. Halfway
    // from 2000 to B at 5000 it is at 3500.
    const Json keys = Json::array({Key(0, "A", 0), Key(10'000, "A", 100), Key(20'000, "", 2000, true),
                                   Key(30'000, "B", 200), Key(40'000, "B", 400)});
    std::vector<DevServer::Record> frame = {Sector("A", 1000), Sector("B", 5000)};
    for (auto& record : Fleet("fleet", "me", keys)) frame.push_back(std::move(record));
    // The foreign fleet flies the same route at the same times, yet must raise neither the sector
    // counts nor the number of visible fleets, which stay at 1 at most.
    for (auto& record : Fleet("foreign", "other", keys)) frame.push_back(std::move(record));
    PushFrame(frame);
    const auto fleet = Store()->GetEntity(EntityId("fleet"));
    const auto a = Store()->GetEntity(EntityId("A")), b = Store()->GetEntity(EntityId("B"));
    // Stops the test here if an entity was not created, since the code below dereferences all
    // three.
    ASSERT_TRUE(fleet && a && b);
    const auto countIn = [](const Ref<RuntimeEntity>& sector) {
        const auto counts = sector->Current<SectorPlayerFleetsAggregateData>();
        // A sector without the aggregate component counts as zero fleets.
        return counts ? counts->FleetCount : 0;
    };
    // Computes the position for the clock's current time, so it follows AdvanceTo. The fleet must
    // still have its travel data; the other outputs are only there to satisfy the call.
    const auto x = [&] {
        Vector3 position;
        Quaternion rotation;
        float distance = 0;
        bool isFinalLeg = false;
        FleetUtility::CalculateFleetTransform(*Services, fleet->Current<FleetTravelData>(), position, rotation,
                                              distance, isFinalLeg);
        return position.x;
    };

    struct Moment {
        int64_t Time;
        float X;
        const char* Sector;
        bool IsInHyperspace;
        int InA, InB;
        bool IsDrawn;
    };
    // The times must ascend, as the clock is moved through them in order. At 11,000 and 17,000 the
    // fleet is in no sector but not in hyperspace either, since that leg starts at a key without
    // the flag; at 25,000 the leg starts at the hyperspace key. The fleet is still drawn at 1100,
    // just after leaving A, but no longer at 1700.
    for (const Moment& moment : {
             Moment{5'000, 50, "A", false, 1, 0, true},
             Moment{11'000, 1100, "", false, 0, 0, true},
             Moment{17'000, 1700, "", false, 0, 0, false},
             Moment{25'000, 3500, "", true, 0, 0, false},
             Moment{35'000, 300, "B", false, 0, 1, true},
         }) {
        // Adds the moment's time to failure messages, as all rows share the same checks.
        SCOPED_TRACE(moment.Time);
        AdvanceTo(moment.Time);
        const auto phase = fleet->Current<FleetTravelPhaseData>();
        EXPECT_FLOAT_EQ(x(), moment.X);
        EXPECT_EQ(phase->SectorId, EntityId::FromString(moment.Sector));
        EXPECT_EQ(phase->IsInHyperSpace, moment.IsInHyperspace);
        EXPECT_EQ(countIn(a), moment.InA);
        EXPECT_EQ(countIn(b), moment.InB);
        EXPECT_EQ(fleet->ContainsData<VisibilityData>(), moment.IsDrawn);
        EXPECT_EQ(visible->VisibleFleets().Count(), moment.IsDrawn ? 1 : 0);
    }

    // The last moment left the fleet drawn and counted in B, so removing its travel data must undo
    // both. The entity itself is not destroyed.
    PushFrame({{"RemoveUpdateMessage", {{"entity_to_remove_from", "fleet"}, {"message_type_to_delete", 16}}}});
    EXPECT_FALSE(fleet->ContainsData<FleetTravelData>());
    EXPECT_TRUE(visible->VisibleFleets().IsEmpty());
    EXPECT_EQ(countIn(b), 0);
}

}  // namespace
}  // namespace Brask
