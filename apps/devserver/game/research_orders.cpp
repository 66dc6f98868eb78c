/*
 * Runs the research of players' labs and turns finished steps into node levels, from which the
 * player's buffs are worked out. The saved record of a player holds the levels reached, by table
 * and node, and the steps still running, found by their building. Start either pays an instant
 * price and goes straight to Finish, or pays the step's cost and adds a timed record; Rush,
 * TakeTimeOff and Step bring such a record to Finish, where levels go up. Messages are built from
 * the record as it stands, so it is changed before they are queued. Destroying units is answered
 * here too.
 */
#include "devserver/game/research_orders.h"

#include <cmath>

#include "components/definitions.h"
#include "components/definitions/buildings.h"
#include "components/definitions/research.h"
#include "core/numbers.h"
#include "devserver/game/charges.h"
#include "devserver/game/views.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/commanders_generated.h"
#include "schema/messages/player_base_generated.h"
#include "schema/messages/skills_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/game/progress/rush.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Brask::DevServer {
namespace Tables = Generated::FlatBufferData;
namespace {

/// Every player's research, by player id, saved with the world.
Map<String, Ref<PlayerResearch>>& AllResearch(LiveWorld& world) {
    return world.SavedExtension<Map<String, Ref<PlayerResearch>>>("research", LiveWorld::Entries::OfPlayers);
}

// A progress without a timeline starts and ends at 0, so Step sees it as already over and finishes
// it instead of keeping it for good.
int64_t StartOf(const FTUEPointProgressState& progress) {
    return progress.Timeline.empty() ? 0 : progress.Timeline.front()->UniverseTime;
}

int64_t EndOf(const FTUEPointProgressState& progress) {
    return progress.Timeline.empty() ? 0 : progress.Timeline.back()->UniverseTime;
}

/// The next step of one research item for the level its node has reached.
struct ResearchStep {
    String Node;
    int32_t Level = 0;
    int64_t Points = 0;
    std::vector<Ref<ItemWithAmountData>> Cost;
    /// Kept under the level before the step, so that -1 prices the first.
    Ref<ItemWithAmountData> InstantPrice;
};

// Without a price for the level the result is null, and the callers hand that on to the rush
// pricing, which then goes by time. Level 0 looks up key -1, level 3 looks up key 2.
Ref<ItemWithAmountData> InstantPriceOf(const ResearchItemData& item, int32_t level) {
    return item.InstantCostsPerLevel ? item.InstantCostsPerLevel->CostAtLevel.GetOrDefault(level - 1) : nullptr;
}

// The lab's status is a list with the running step as its one entry. With nothing running the
// message still goes out with an empty list, which is how a finished step disappears from the lab.
FinishedBuffer BuildLab(const FTUEBuilding& lab, const RunningResearch* running) {
    return BuildMessage(512, [&](auto& fbb) {
        std::vector<flatbuffers::Offset<Tables::ResearchItemStatus>> statuses;
        if (running && running->Progress) {
            // FlatBuffers forbids building a string or table while another table is open, so the
            // progress and both names are finished before the status builder starts. The same
            // order holds for the envelope and the vectors further down.
            const auto progress = BuildingFBBuilder::BuildPointProgressState(fbb, *running->Progress);
            const auto item = FBBuilderHelpers::CreateRequiredString(fbb, running->Item);
            const auto table = FBBuilderHelpers::CreateRequiredString(fbb, running->Table);
            Tables::ResearchItemStatusBuilder status(fbb);
            status.add_item_name(item);
            status.add_table_name(table);
            status.add_researched_points_state(progress);
            statuses.push_back(status.Finish());
        }
        const auto list = fbb.CreateVector(statuses);
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, lab.Id, lab.Template);
        Tables::BuildingResearchUpdateBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_research_items_status(list);
        return table.Finish();
    });
}

// Keys and values are two parallel vectors: the tree at position i belongs to the table name at
// position i. A null tree is skipped before either gets an entry, which keeps them aligned.
FinishedBuffer BuildState(const String& playerId, const PlayerResearch& research) {
    return BuildMessage(512, [&](auto& fbb) {
        std::vector<flatbuffers::Offset<flatbuffers::String>> keys;
        std::vector<flatbuffers::Offset<Tables::SkillTreeInstance>> values;
        for (const auto& [name, tree] : research.Tables) {
            if (!tree) continue;
            keys.push_back(FBBuilderHelpers::CreateRequiredString(fbb, name));
            values.push_back(CommanderFBBuilder::BuildSkillTreeInstance(fbb, *tree));
        }
        const auto keyVector = fbb.CreateVector(keys);
        const auto valueVector = fbb.CreateVector(values);
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, playerId, "");
        Tables::PlayerResearchStateBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_research_state_keys(keyVector);
        table.add_research_state_values(valueVector);
        return table.Finish();
    });
}

/// The buffs that the player's research gives: of each researched node, the buff of the level that it has reached.
FinishedBuffer BuildBuffs(IServiceContext& services, const String& playerId, const PlayerResearch& research) {
    std::vector<String> buffs;
    for (const auto& [tableName, tree] : research.Tables) {
        // The saved levels know nodes by name only; the buffs come from the definitions, by way of
        // the table's skill tree. A table or node that the definitions no longer have gives no
        // buff, but its level stays saved.
        const auto table = TemplatesOf(services).FindData<ResearchTableDefinitionData>(tableName);
        const auto nodes =
            table ? TemplatesOf(services).FindData<SkillTreeDefinitionData>(table->SkillTreeID) : nullptr;
        if (!tree || !nodes) continue;
        for (const auto& [nodeName, level] : tree->Nodes) {
            const auto node = nodes->Nodes.GetOrDefault(nodeName);
            // Levels count from 1 and the list from 0, so level 3 takes Levels[2]. Level 0 is not
            // researched yet, and a saved level beyond the list would read past its end.
            if (!node || level < 1 || level > CountOf(node->Levels)) continue;
            // The buff of the reached level stands alone; those of the lower levels are not added
            // to it.
            const auto& reached = node->Levels[level - 1];
            if (reached && !reached->Buff.IsNullOrEmpty()) buffs.push_back(reached->Buff);
        }
    }
    return BuildMessage(512, [&](auto& fbb) {
        std::vector<flatbuffers::Offset<Tables::BuffStatus>> statuses;
        for (const String& buff : buffs) {
            const auto name = FBBuilderHelpers::CreateRequiredString(fbb, buff);
            Tables::BuffStatusBuilder status(fbb);
            status.add_buff(name);
            // The largest time there is, as a research buff does not run out; it is replaced when
            // a higher level sends a new list.
            status.add_expiration_time(std::numeric_limits<int64_t>::max());
            status.add_source(static_cast<Tables::BuffSourceFB>(BuffSource::RESEARCH));
            status.add_is_active(true);
            statuses.push_back(status.Finish());
        }
        const auto list = fbb.CreateVector(statuses);
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, playerId, "");
        Tables::PlayerBuffsBuilder table(fbb);
        table.add_message_template(envelope);
        table.add_buffs(list);
        return table.Finish();
    });
}

// What makes a building a lab is its template naming at least one research table, not its kind or
// its level.
bool IsLab(IServiceContext& services, const FTUEBuilding& building) {
    const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(building.Template);
    return definition && definition->ResearchTables && !definition->ResearchTables->ResearchTableIds.empty();
}

}  // namespace

// Asks for the map and drops it, so that the saved research is fetched here and not at the first
// order that needs it.
void ResearchOrders::ReadSaved(LiveWorld& world) {
    AllResearch(world);
}

// FromLevel is the level before the step, fixed at its start, and Finish writes FromLevel + 1. The
// quoted names are those of the record's fields, so they have to stay the same for records saved
// earlier.
void RunningResearch::Describe(Fields<RunningResearch>& fields) {
    fields.Add("BuildingId", &RunningResearch::BuildingId)
        .Add("Table", &RunningResearch::Table)
        .Add("Item", &RunningResearch::Item)
        .Add("FromLevel", &RunningResearch::FromLevel)
        .Add("Progress", &RunningResearch::Progress);
}

void PlayerResearch::Describe(Fields<PlayerResearch>& fields) {
    fields.Add("Tables", &PlayerResearch::Tables).Add("Running", &PlayerResearch::Running);
}

// A player without a place is refused here, so the other methods use m_player without checking it.
// Callers for which a missing player is no error, such as Snapshot, have to look before they
// construct.
ResearchOrders::ResearchOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

// Creates the record of a player who has none, even though the method is const: what it changes is
// the world's map, not this object. The reference is to the live record, so changes through it are
// changes to the saved state.
PlayerResearch& ResearchOrders::State() const {
    auto& research = AllResearch(m_world).GetOrAdd(String(m_playerId));
    if (!research) research = Make<PlayerResearch>();
    return *research;
}

// Adds up the levels over all tables, looking the player up without creating a record. Negative
// levels count as 0, so levels 3, 1 and -1 give 4.
int64_t ResearchOrders::LevelsResearched(LiveWorld& world, const std::string& playerId) {
    const auto research = AllResearch(world).GetOrDefault(String(playerId));
    int64_t levels = 0;
    if (!research) return levels;
    for (const auto& [name, tree] : research->Tables) {
        if (!tree) continue;
        for (const auto& [node, level] : tree->Nodes) levels += std::max(level, 0);
    }
    return levels;
}

// An unknown table or node reads as level 0, the state before the first step, so callers need no
// case for research never begun.
int32_t ResearchOrders::LevelOf(const String& table, const String& node) const {
    const auto tree = State().Tables.GetOrDefault(table);
    return tree ? std::max(tree->Nodes.GetOrDefault(node), 0) : 0;
}

// The common gate for orders that name a lab: the building must be the player's, a lab, and built.
Ref<FTUEBuilding> ResearchOrders::OwnLab(const RuntimeEntityRef& buildingId) const {
    const String id = buildingId.ToString();
    auto building = m_player->GetBuilding(id);
    if (!building) {
        // Other players are searched only once the own lookup has failed, to tell a foreign
        // building from one that does not exist; the two are answered with different exceptions.
        for (const std::string& other : m_world.PlayerIds()) {
            if (const auto player = m_world.FindPlayer(other); player && player->GetBuilding(id)) {
                throw ForeignEntityOrder(fmt::format("The building \"{}\" is not yours", id.Str()));
            }
        }
        throw RefusedOrder(fmt::format("There is no building \"{}\"", id.Str()));
    }
    if (!IsLab(m_world.Services(), *building)) throw RefusedOrder("The building does no research");
    if (building->Level < 1) throw RefusedOrder("The lab is not built yet");
    return building;
}

// A lab has at most one running step, because Start refuses a second, so the first match is the
// answer. It returns its own Ref, which keeps the record alive after Finish has taken it off the
// list.
Ref<RunningResearch> ResearchOrders::RunningIn(const String& buildingId) const {
    for (const auto& running : State().Running) {
        if (running && running->BuildingId == buildingId) return running;
    }
    return nullptr;
}

// Refusals come before the charge, so a refused order costs nothing. The steps are: the lab, its
// table, the item, the node, the level, the requirements, and then one of two ways to pay.
void ResearchOrders::Start(const ResearchRequestData& request) {
    const auto lab = OwnLab(request.ResearchBuildingId);
    if (RunningIn(lab->Id)) throw RefusedOrder("The lab is researching already");
    auto& services = m_world.Services();
    const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(lab->Template);
    if (!Contains(definition->ResearchTables->ResearchTableIds, request.ResearchItemTableName)) {
        throw RefusedOrder(fmt::format("The lab has no research table \"{}\"", request.ResearchItemTableName.Str()));
    }
    const auto table = TemplatesOf(services).FindData<ResearchTableDefinitionData>(request.ResearchItemTableName);
    const auto item = table ? table->ResearchItems.GetOrDefault(request.ResearchItemName) : nullptr;
    if (!item) throw RefusedOrder(fmt::format("There is no research item \"{}\"", request.ResearchItemName.Str()));
    const auto tree = TemplatesOf(services).FindData<SkillTreeDefinitionData>(table->SkillTreeID);
    const auto node = tree ? tree->Nodes.GetOrDefault(item->SkillNodeID) : nullptr;
    if (!node) throw RefusedOrder(fmt::format("The research item \"{}\" has no node", request.ResearchItemName.Str()));

    const int32_t level = LevelOf(request.ResearchItemTableName, item->SkillNodeID);
    // The shorter of the two lists is the limit. With 5 node levels but points for only 4 steps,
    // level 4 is refused; this also keeps the index into the points below within range.
    if (level >= std::min(CountOf(node->Levels), CountOf(item->ProgressToCompletePerLevel))) {
        throw RefusedOrder("The research is at its highest level");
    }
    for (const auto& requirement : node->Requirements) {
        // Requirements are looked up in the requested table, so a node can only depend on nodes of
        // its own tree.
        if (requirement && LevelOf(request.ResearchItemTableName, requirement->NodeName) < requirement->Level) {
            // Said to the player, so by the research's name.
            const auto needed = tree->Nodes.GetOrDefault(requirement->NodeName);
            throw RefusedOrder(fmt::format("The research needs {} at level {}",
                                           m_world.Text(needed ? needed->Title : requirement->NodeName).Str(),
                                           requirement->Level));
        }
    }
    const auto points = item->ProgressToCompletePerLevel[static_cast<size_t>(level)];
    if (request.Instant) {
        // Priced as the lab's card prices it: the level's instant price, or the price a second of the step's whole
        // time without one, and nothing for a step under the free threshold, which its rush would finish for free.
        const auto rate = m_player->GetProgressPointRate(ProgressType::Research);
        // The rate is points a second: 7200 points at rate 2 make 3,600,000 ms, priced as 3600
        // seconds. A missing rate or missing points give 0, which also avoids dividing by zero.
        const int64_t millis = rate && rate->Rate > 0 && points
                                   ? Divide(WrappingMultiply(points->RequiredPoints, int64_t{1000}), rate->Rate)
                                   : 0;
        // The last argument is the share of the step still to be paid for, here the whole of it;
        // RushCost passes what is left.
        const auto price =
            RushUtils::GetRushItemWithAmountData(services, static_cast<float>(millis) / 1000.0f,
                                                 RushType::ResearchProject, InstantPriceOf(*item, level), 1.0f);
        if (price->Amount > 0) Charge(*m_player, *m_host, {price});
        // This record never joins the running list and has no progress; it only carries to Finish
        // what a timed step would. Finish's erase then simply finds nothing to remove.
        auto done = Make<RunningResearch>();
        done->BuildingId = lab->Id;
        done->Table = request.ResearchItemTableName;
        done->Item = request.ResearchItemName;
        done->FromLevel = level;
        return Finish(done);
    }
    const auto rate = m_player->GetProgressPointRate(ProgressType::Research);
    if (!rate || rate->Rate <= 0) throw RefusedOrder("The player cannot research");
    if (!points || points->RequiredPoints <= 0) throw RefusedOrder("The research step has no points to do");
    // The costs may list fewer levels than there are steps; a level without an entry is charged an
    // empty list.
    const auto costs = static_cast<size_t>(level) < item->CostsPerLevel.size()
                           ? item->CostsPerLevel[static_cast<size_t>(level)]
                           : nullptr;
    Charge(*m_player, *m_host, costs ? costs->Cost : std::vector<Ref<ItemWithAmountData>>());
    const int64_t now = m_world.CurrentTime();
    // The same time as the instant price is based on, in universe milliseconds: 7200 points at
    // rate 2 end 3,600,000 after now.
    const int64_t end = WrappingAdd(now, Divide(WrappingMultiply(points->RequiredPoints, int64_t{1000}), rate->Rate));
    auto running = Make<RunningResearch>();
    running->BuildingId = lab->Id;
    running->Table = request.ResearchItemTableName;
    running->Item = request.ResearchItemName;
    running->FromLevel = level;
    running->Progress = FTUEPointProgressState::CreateNew(now, end, points->RequiredPoints, 1);
    // Added before SendLab, which looks the step up in this list; the other way round the lab
    // would be reported as idle.
    State().Running.push_back(running);
    SendLab(lab->Id);
}

// Prices the rest of the running step without changing anything. Rush charges this very result, so
// a quote and a charge at the same universe time agree.
Ref<ItemWithAmountData> ResearchOrders::RushCost(const RuntimeEntityRef& buildingId) const {
    const auto lab = OwnLab(buildingId);
    const auto running = RunningIn(lab->Id);
    if (!running || !running->Progress) throw RefusedOrder("The lab is not researching");
    auto& services = m_world.Services();
    const auto table = TemplatesOf(services).FindData<ResearchTableDefinitionData>(running->Table);
    const auto item = table ? table->ResearchItems.GetOrDefault(running->Item) : nullptr;
    // Priced as the lab's card prices it: the whole seconds left of the whole seconds of the step, the share of the
    // level's instant price that they are, or the price a second without one; nothing below the free threshold.
    const int64_t end = EndOf(*running->Progress);
    // Both times are cut to whole seconds before the share is taken: 90,500 ms left of 3,600,000
    // count as 90 of 3600 seconds.
    const int64_t left = WrappingSubtract(end, m_world.CurrentTime()) / 1000;
    const int64_t duration = WrappingSubtract(end, StartOf(*running->Progress)) / 1000;
    const auto price = item ? InstantPriceOf(*item, running->FromLevel) : nullptr;
    // A step can be past its end until Step gets to it; its negative rest is then priced as 0
    // seconds.
    return RushUtils::GetRushItemWithAmountData(services, static_cast<float>(std::max<int64_t>(left, 0)),
                                                RushType::ResearchProject, price,
                                                RushUtils::RemainingShare(left, duration));
}

// RushCost throws when the lab has no running step, so the record found afterwards is there for
// Finish. The charge comes first, so that a charge that throws leaves the step running.
void ResearchOrders::Rush(const RushResearchRequestData& request) {
    const auto cost = RushCost(request.ResearchBuildingId);
    const auto running = RunningIn(OwnLab(request.ResearchBuildingId)->Id);
    if (cost->Amount > 0) Charge(*m_player, *m_host, {cost});
    Finish(running);
}

// No value means that nothing runs in the lab, while 0 means a step that is over but not yet
// finished; callers have to keep the two apart.
std::optional<int64_t> ResearchOrders::TimeLeftIn(const String& labId) const {
    const auto running = RunningIn(labId);
    if (!running || !running->Progress) return std::nullopt;
    return std::max<int64_t>(0, WrappingSubtract(EndOf(*running->Progress), m_world.CurrentTime()));
}

void ResearchOrders::TakeTimeOff(const String& labId, int64_t millis) {
    const auto running = RunningIn(labId);
    if (!running || !running->Progress) throw RefusedOrder("The lab is not researching");
    ShiftEarlier(*running->Progress, millis);
    // With 10 minutes left and 15 taken off, the end lies 5 minutes back and the step finishes at
    // once rather than at the next Step. Finish sends the lab itself, so SendLab below serves only
    // a step that goes on.
    if (EndOf(*running->Progress) <= m_world.CurrentTime()) return Finish(running);
    SendLab(labId);
}

// The caller must pass a Ref of its own, not a reference to an element of the running list: the
// erase would change that element, and the record is still read after it.
void ResearchOrders::Finish(const Ref<RunningResearch>& running) {
    auto& tree = State().Tables.GetOrAdd(running->Table);
    if (!tree) tree = Make<FTUESkillTree>();
    const auto table = TemplatesOf(m_world.Services()).FindData<ResearchTableDefinitionData>(running->Table);
    const auto item = table ? table->ResearchItems.GetOrDefault(running->Item) : nullptr;
    // Set from the level at the start, not counted up from the current one, so finishing the same
    // record again would not raise the node twice. If the definitions have lost the item, the step
    // ends without a level.
    if (item) tree->Nodes.Set(item->SkillNodeID, running->FromLevel + 1);
    // Taken off the list before SendLab, which would otherwise report the step as still running.
    std::erase(State().Running, running);
    SendLab(running->BuildingId);
    SendState();
    // Called last, when the level is stored and the messages are queued, and with the level before
    // the step, not the one reached.
    if (item && m_world.ResearchFinished) {
        m_world.ResearchFinished(m_playerId, table->SkillTreeID, item->SkillNodeID, running->FromLevel);
    }
}

// Gives a newly placed lab its first, normally empty, research status; other buildings are passed
// over.
void ResearchOrders::LabPlaced(const String& buildingId) {
    const auto lab = m_player->GetBuilding(buildingId);
    if (lab && IsLab(m_world.Services(), *lab)) SendLab(buildingId);
}

void ResearchOrders::SendLab(const String& buildingId) {
    const auto lab = m_player->GetBuilding(buildingId);
    if (!lab) return;
    const auto running = RunningIn(buildingId);
    m_host->AddPlayerMessage(BuildLab(*lab, running.Get()), MessageTypes::BuildingResearchUpdate);
}

// Levels and buffs go out together because the buffs are derived from the levels; sending one
// alone would leave the player's view at odds with itself.
void ResearchOrders::SendState() {
    m_host->AddPlayerMessage(BuildState(m_player->Id, State()), MessageTypes::PlayerResearchState);
    m_host->AddPlayerMessage(BuildBuffs(m_world.Services(), m_player->Id, State()), MessageTypes::PlayerBuffs);
}

void ResearchOrders::Step() {
    // Find is used instead of State so that stepping a player who never researched does not create
    // a record.
    const auto* research = AllResearch(m_world).Find(String(m_playerId));
    if (!research || !*research) return;
    const int64_t now = m_world.CurrentTime();
    // Runs over a copy, since both branches erase from the real list, which would invalidate the
    // iteration. The copy also holds the Refs that Finish needs to outlive its erase.
    for (const auto& running : std::vector((*research)->Running)) {
        // A record without progress has no end to wait for and would block its lab for good, so it
        // is dropped without giving a level.
        if (!running || !running->Progress) {
            std::erase((*research)->Running, running);
        } else if (EndOf(*running->Progress) <= now) {
            Finish(running);
        }
    }
    // What still runs is looked at again when it ends.
    for (const auto& running : (*research)->Running) {
        if (running && running->Progress) m_world.WakeAt(StepName, m_playerId, EndOf(*running->Progress));
    }
}

void ResearchOrders::StepAll(LiveWorld& world) {
    // Steps the players that the world names for this step, then flushes once for all of them
    // instead of after each.
    for (const std::string& id : world.PlayersToStep(StepName)) ResearchOrders(world, id).Step();
    world.Flush();
}

// Empty for a destination other than the player's own subscription and for an unknown player, whom
// the constructor below would answer with an exception.
Bytes ResearchOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    if (!IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId)) return {};
    const auto player = world.FindPlayer(playerId);
    if (!player) return {};
    const ResearchOrders orders(world, playerId);
    // The two lists are parallel: each buffer needs its type pushed at the same position.
    MessageBuffers bytes;
    MessageTypeList types;
    bytes.push_back(BuildState(player->Id, orders.State()));
    types.push_back(MessageTypes::PlayerResearchState);
    bytes.push_back(BuildBuffs(world.Services(), player->Id, orders.State()));
    types.push_back(MessageTypes::PlayerBuffs);
    for (const auto& building : player->Buildings) {
        // Idle labs are included, with an empty list, so that the subscriber starts with a status
        // for each lab and not just for the busy ones.
        if (!IsLab(world.Services(), *building)) continue;
        bytes.push_back(BuildLab(*building, orders.RunningIn(building->Id).Get()));
        types.push_back(MessageTypes::BuildingResearchUpdate);
    }
    return FBWriter::ToBytes(bytes, types);
}

// What the player can get wrong, such as a count too low or too few units, comes back as a Failure
// result with its reason; a name that is no unit at all is thrown as a refusal.
Ref<DestroyUnitsResultData> ResearchOrders::DestroyUnits(const DestroyUnitsRequestData& request) {
    using Result = DestroyUnitsResultData;
    auto result = Make<Result>();
    result->DestroyResult = Result::DestroyResultEnum::Failure;
    const auto& units = request.UnitsToDestroy;
    if (!units || units->Unit.IsNullOrEmpty() || units->Count < 1) {
        result->FailureReason = Result::FailureReasonEnum::RequestValueTooLow;
        return result;
    }
    // The inventory is searched by name alone, so this check is what keeps the order from removing
    // items other than units.
    if (!TemplatesOf(m_world.Services()).FindData<UnitDefinitionData>(units->Unit)) {
        throw RefusedOrder(fmt::format("There is no unit \"{}\"", units->Unit.Str()));
    }
    const auto stack = m_player->Inventory ? m_player->Inventory->GetItemStack(units->Unit) : nullptr;
    // All or nothing: asking for 60 with 50 in the stack removes none.
    if (!stack || stack->Count < units->Count) {
        result->FailureReason = Result::FailureReasonEnum::NotEnoughUnits;
        return result;
    }
    MessageBuffers bytes;
    MessageTypeList types;
    // The removal writes its own update messages into the two lists, and they have to be sent on
    // for the player to see the new count.
    m_player->Inventory->RemoveItem(units->Unit, units->Count, bytes, types);
    SendToPlayer(*m_host, bytes, types);
    result->DestroyResult = Result::DestroyResultEnum::Success;
    return result;
}

void GameBackend::MountResearch(Router& router) {
    // Turns a result record into the JSON answer by way of the serializer's text. The handler
    // captures it by value, as this local is gone by the time a request arrives.
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, PlayerEndpoint::DestroyUnits, [this, answer](Player& player, const Request& request) {
        const auto body = Serializer::Deserialize<Ref<DestroyUnitsRequestData>>(request.Body);
        if (!body) throw RefusedOrder("A destruction needs its units");
        return answer(ResearchOrders(m_live, player.Id).DestroyUnits(*body));
    });
}

}  // namespace Brask::DevServer
