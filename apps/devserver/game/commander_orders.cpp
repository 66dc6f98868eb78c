/*
 * Carries out a player's orders on commanders: recruiting, skill points, flagship mods and
 * experience, including what mining pays over time. An order finds the commander through
 * OwnCommander, checks its conditions, changes the commander in the live world and then sends the
 * records that show the new state to the player's host. Those records are built from the commander
 * itself, so the change has to come before the message. StepAll runs for the whole world and keeps
 * its pay clock as a world extension, which MiningXpPaid reads. Snapshot and FleetPreview answer
 * views with bytes and change nothing.
 */
#include "devserver/game/commander_orders.h"

#include "components/definitions/buildings.h"
#include "components/definitions/constants.h"
#include "components/definitions/factions.h"
#include "components/definitions/items.h"
#include "components/definitions/research.h"
#include "components/definitions/units.h"
#include "core/string.h"
#include "devserver/game/charges.h"
#include "devserver/game/flagship_orders.h"
#include "devserver/game/views.h"
#include "devserver/game_backend.h"
#include "devserver/http_message.h"
#include "foundation/persistence/serializer.h"
#include "schema/messages/commanders_generated.h"
#include "schema/messages/fleets_generated.h"
#include "server_api/endpoints/player_endpoint.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_mining.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/commander_fb_builder.h"
#include "world_rules/wire/fb_builder_helpers.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask::DevServer {
namespace {

bool Offers(const std::vector<String>& list, const String& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace

CommanderOrders::CommanderOrders(LiveWorld& world, std::string playerId)
    : m_world(world), m_player(world.FindPlayer(playerId)), m_host(world.HostOf(playerId)) {
    // The other methods use the player without checking it again, so an object is never made
    // without one.
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

// Adds up the "commanders" amounts of all the player's buildings. A building without a definition
// or without a capacity table adds nothing.
int64_t CommanderOrders::CommanderCapacity() const {
    auto& services = m_world.Services();
    int64_t capacity = 0;
    for (const auto& building : m_player->Buildings) {
        const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(building->Template);
        const auto table = definition
                               ? TemplatesOf(services).FindData<BuildingItemCapacityTableData>(definition->ItemCapacity)
                               : nullptr;
        if (!table || table->Levels.empty()) continue;
        // Entry L holds what a building of level L grants.
        const auto& entry =
            table
                ->Levels[std::min<size_t>(static_cast<size_t>(std::max(building->Level, 0)), table->Levels.size() - 1)];
        for (const auto& amount : entry ? entry->Capacities : std::vector<Ref<CapacityData>>()) {
            if (amount->ItemCategory == "commanders") capacity += amount->Amount;
        }
    }
    return capacity;
}

// Every check comes before the first change, so a refused request leaves the player as it was.
void CommanderOrders::Recruit(const RecruitCommanderRequestData& request) {
    // The name is trimmed before it is tested and measured, so blanks alone are no name and outer
    // blanks do not count towards its length.
    const String name = Trim(request.Name);
    if (name.IsNullOrEmpty()) throw RefusedOrder("A commander needs a name");
    if (Utf16Length(name.View()) > MaxNameLength)
        throw RefusedOrder(fmt::format("A commander's name has at most {} characters", MaxNameLength));
    if (Utf16Length(request.Race.View()) > MaxNameLength)
        throw RefusedOrder(fmt::format("A commander's race has at most {} characters", MaxNameLength));
    if (static_cast<int64_t>(m_player->Commanders.size()) >= CommanderCapacity()) {
        throw RefusedOrder("Your buildings have no room for another commander");
    }
    auto& services = m_world.Services();
    const auto configuration =
        TemplatesOf(services).FindData<FactionConfigurationData>(String("factionconfig_" + m_player->Faction.Str()));
    bool offered = false;
    for (const auto& selection :
         configuration ? configuration->CommanderSelection : std::vector<Ref<CommanderSelectionData>>()) {
        // Template and avatar must come from the same selection. If one offers template T1 with
        // avatar A1 and another T2 with A2, then T1 with A2 is refused.
        if (selection && Offers(selection->Templates, request.Template) && Offers(selection->Avatars, request.Avatar)) {
            offered = true;
        }
    }
    if (!offered) throw RefusedOrder("Your faction offers no such commander");

    auto properties = Make<CommanderPropertiesData>();
    properties->Name = name;
    properties->Race = request.Race;
    properties->Avatar = request.Avatar;
    auto commander = Make<FTUECommander>();
    // A template that the definitions lack surfaces as a missing key, which becomes a refusal
    // here. The commander is not in the player's list yet, so nothing has to be undone.
    try {
        commander->CreateNew(TemplatesOf(services), request.Template, m_player->Id, properties.Get());
    } catch (const KeyNotFoundError& error) {
        throw RefusedOrder(error.what());
    }
    m_player->Commanders.push_back(commander);
    // The client learns of the new commander in three records: the summary, the skill trees and
    // the flagship.
    m_player->SendCommanderSummaryMessage(*commander);
    SendExpertise(*commander);
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderFlagship(fbb, *commander); }),
        MessageTypes::FlagshipSummary);
}

// Separates two failures: a commander that another player owns raises ForeignEntityOrder, and an
// id that nobody has raises RefusedOrder. The search through all players runs only when the
// player's own list has no match.
Ref<FTUECommander> CommanderOrders::OwnCommander(const std::string& commanderId) const {
    const auto commander = m_player->GetCommanderWithId(String(commanderId));
    if (commander) return commander;
    for (const std::string& other : m_world.PlayerIds()) {
        if (const auto player = m_world.FindPlayer(other); player && player->GetCommanderWithId(String(commanderId))) {
            throw ForeignEntityOrder(fmt::format("The commander \"{}\" is not yours", commanderId));
        }
    }
    throw RefusedOrder(fmt::format("You have no commander \"{}\"", commanderId));
}

String CommanderOrders::ExpertiseOf(const FTUECommander& commander, const std::string& expertise) const {
    const auto definition = TemplatesOf(m_world.Services()).FindData<CommanderDefinitionData>(commander.Template);
    for (const auto& tree : definition ? definition->Expertise : std::vector<String>()) {
        // Case is ignored in the request, but the definition's own spelling is returned. Callers
        // use it as the key of the tree, so requests in different case reach the same stored tree.
        if (EqualsIgnoreCase(tree, expertise)) return tree;
    }
    throw RefusedOrder(fmt::format("The commander has no expertise \"{}\"", expertise));
}

void CommanderOrders::ApplySkillPoint(const std::string& commanderId, const std::string& expertise,
                                      const std::string& node) {
    const auto commander = OwnCommander(commanderId);
    const String treeName = ExpertiseOf(*commander, expertise);
    if (commander->AvailableSkillPoints < 1) throw RefusedOrder("The commander has no skill point to spend");
    const auto tree = TemplatesOf(m_world.Services()).FindData<SkillTreeDefinitionData>(treeName);
    const auto nodeData = tree ? tree->Nodes.GetOrDefault(node) : nullptr;
    if (!nodeData) throw RefusedOrder(fmt::format("The skill tree \"{}\" has no node \"{}\"", treeName, node));

    const auto state = commander->GetSkillTree(treeName);
    // A tree that was never touched has no state, and a node that was never raised has no entry;
    // both count as level 0.
    const auto levelOf = [&](const String& name) { return state ? state->Nodes.GetOrDefault(name) : 0; };
    // The number of level entries is the highest level. A node with three entries can go from 2 to
    // 3, and at 3 the order is refused.
    if (levelOf(String(node)) >= CountOf(nodeData->Levels)) throw RefusedOrder("The skill is at its highest level");
    // Requirements are looked up in this same tree, and each must be met.
    for (const auto& requirement : nodeData->Requirements) {
        if (levelOf(requirement->NodeName) < requirement->Level) {
            throw RefusedOrder(
                fmt::format("The skill needs \"{}\" at level {}", requirement->NodeName, requirement->Level));
        }
    }

    // The raised level goes into a new tree that starts with the old nodes and then replaces the
    // old tree, so the other nodes keep their levels.
    auto updated = Make<FTUESkillTree>();
    if (state) updated->Nodes = state->Nodes;
    updated->Nodes.Set(String(node), levelOf(String(node)) + 1);
    commander->SetSkillTree(treeName, updated);
    commander->AvailableSkillPoints -= 1;
    SendExpertise(*commander);
}

void CommanderOrders::ResetExpertise(const std::string& commanderId, const std::string& expertise) {
    const auto commander = OwnCommander(commanderId);
    const String treeName = ExpertiseOf(*commander, expertise);
    const auto state = commander->GetSkillTree(treeName);
    int32_t spent = 0;
    if (state) {
        // ApplySkillPoint takes one point for one level, so the sum of the levels is what was
        // spent: nodes at levels 2 and 3 give back 5. A negative level counts as 0.
        for (const auto& [name, level] : state->Nodes) spent = WrappingAdd(spent, std::max(level, 0));
    }
    if (spent == 0) throw RefusedOrder("No skill point is spent in that expertise");
    // An empty tree puts every node back to level 0, just when the points are returned; doing only
    // one of the two would lose points or create them.
    commander->SetSkillTree(treeName, Make<FTUESkillTree>());
    commander->AvailableSkillPoints = WrappingAdd(commander->AvailableSkillPoints, spent);
    SendExpertise(*commander);
}

void CommanderOrders::ResetAllExpertise(const std::string& commanderId) {
    const auto commander = OwnCommander(commanderId);
    int32_t spent = 0;
    // Goes by the trees the commander holds and not by those its definition lists, so points in a
    // tree that the definition does not name come back as well.
    for (const auto& [name, tree] : commander->Skills) {
        for (const auto& [node, level] : tree ? tree->Nodes : Map<String, int32_t>()) {
            spent = WrappingAdd(spent, std::max(level, 0));
        }
    }
    if (spent == 0) throw RefusedOrder("No skill point is spent");
    std::vector<String> trees;
    // The names are copied first, because replacing a tree writes to the same map that this loop
    // reads.
    for (const auto& [name, tree] : commander->Skills) trees.push_back(name);
    for (const String& name : trees) commander->SetSkillTree(name, Make<FTUESkillTree>());
    commander->AvailableSkillPoints = WrappingAdd(commander->AvailableSkillPoints, spent);
    SendExpertise(*commander);
}

void CommanderOrders::GrantSkillPoints(const std::string& commanderId, int32_t points) {
    const auto commander = OwnCommander(commanderId);
    if (points < 1) throw RefusedOrder("A grant is of one skill point at least");
    // The room left is compared instead of the sum, which could overflow for a huge grant. If the
    // most were 100 and the commander held 95, 5 would pass and 6 would be refused.
    if (points > MaxSkillPoints - commander->AvailableSkillPoints) {
        throw RefusedOrder(fmt::format("A commander holds at most {} skill points", MaxSkillPoints));
    }
    commander->AvailableSkillPoints += points;
    SendExpertise(*commander);
}

// Only a commander that is not the player's throws. Each other obstacle is returned as a failure
// with a reason, and the first check that fails decides which one.
Ref<ModEquipResultData> CommanderOrders::EquipMod(const std::string& commanderId, const std::string& mod) {
    using Reason = ModEquipResultData::EquipFailureReasonEnum;
    const auto commander = OwnCommander(commanderId);
    auto result = Make<ModEquipResultData>();
    result->EquipResult = ModEquipResultData::EquipResultEnum::Failure;
    const auto fail = [&](Reason reason) {
        result->EquipFailureReason = reason;
        return result;
    };
    auto& templates = TemplatesOf(m_world.Services());
    const auto item = templates.FindData<ItemDefinitionData>(String(mod));
    const auto modification = item ? item->UnitModification : nullptr;
    // An unknown item and an item that is no mod give the same reason.
    if (!modification) return fail(Reason::Other);
    const auto stack = m_player->Inventory->GetItemStack(String(mod));
    if (!stack || stack->Count < 1) return fail(Reason::ModNotOwned);
    // A commander with a fleet id is out with that fleet, and its flagship's mods stay fixed
    // meanwhile.
    if (!commander->FleetId.IsNullOrEmpty()) return fail(Reason::FlagshipIsDeployed);
    if (commander->Level < modification->Level) return fail(Reason::CommanderLevelTooLow);
    if (!commander->Flagship) return fail(Reason::Other);
    const auto flagship = templates.FindData<FlagshipDefinitionData>(commander->Flagship->FlagshipTemplate);
    const int32_t* slots = flagship && flagship->Slots ? flagship->Slots->ModSlots.Find(modification->Type) : nullptr;
    const auto taken = std::ranges::count_if(commander->Flagship->Mods, [&](const Ref<FTUEFlagshipMod>& fitted) {
        return fitted && fitted->SlotType == modification->Type;
    });
    // A flagship without slots of this type is answered like one whose slots are full. With two
    // slots, one fitted mod leaves room and two do not.
    if (!slots || taken >= *slots) return fail(Reason::NoAvailableSlot);

    auto fitted = Make<FTUEFlagshipMod>();
    fitted->Mod = String(mod);
    fitted->SlotType = modification->Type;
    // The mod is fitted before SendFitting runs, since that builds the buff and flagship records
    // from the commander. SendFitting also takes the item out of the inventory.
    commander->Flagship->Mods.push_back(fitted);
    SendFitting(*commander, String(mod), true);
    result->EquipResult = ModEquipResultData::EquipResultEnum::Success;
    return result;
}

Ref<ModUnequipResultData> CommanderOrders::UnequipMod(const std::string& commanderId, const std::string& mod) {
    using Reason = ModUnequipResultData::UnequipFailureReasonEnum;
    const auto commander = OwnCommander(commanderId);
    auto result = Make<ModUnequipResultData>();
    result->UnequipResult = ModUnequipResultData::UnequipResultEnum::Failure;
    if (!commander->Flagship) {
        result->UnequipFailureReason = Reason::ModNotEquipped;
        return result;
    }
    auto& mods = commander->Flagship->Mods;
    // When the same mod is fitted twice, only the first one found comes off, which matches the
    // single item that goes back to the inventory.
    const auto fitted =
        std::ranges::find_if(mods, [&](const Ref<FTUEFlagshipMod>& each) { return each && each->Mod == mod; });
    if (fitted == mods.end()) {
        result->UnequipFailureReason = Reason::ModNotEquipped;
        return result;
    }
    // This comes after the search, so a mod that is not fitted is reported as such even while the
    // flagship is deployed.
    if (!commander->FleetId.IsNullOrEmpty()) {
        result->UnequipFailureReason = Reason::FlagshipIsDeployed;
        return result;
    }
    mods.erase(fitted);
    SendFitting(*commander, String(mod), false);
    result->UnequipResult = ModUnequipResultData::UnequipResultEnum::Success;
    return result;
}

namespace {

/// The buffs that the mods fitted to a commander's flagship grant, in force for as long as they are fitted.
std::vector<String> ModBuffsOf(IServiceContext& services, const FTUECommander& commander) {
    std::vector<String> buffs;
    for (const auto& fitted : commander.Flagship ? commander.Flagship->Mods : std::vector<Ref<FTUEFlagshipMod>>()) {
        const auto item = fitted ? TemplatesOf(services).FindData<ItemDefinitionData>(fitted->Mod) : nullptr;
        if (!item || !item->UnitModification) continue;
        // Buffs are not merged: two mods that grant the same buff put it in the list twice.
        for (const String& buff : item->UnitModification->Buffs) buffs.push_back(buff);
    }
    return buffs;
}

// The commander's and the fleet's buff records take the same fields, so one template fills either
// table.
template <class Table, class Builder>
FinishedBuffer BuildBuffList(const String& entityId, const String& templateName, const std::vector<String>& buffs) {
    namespace Tables = Generated::FlatBufferData;
    return BuildMessage(512, [&](auto& fbb) {
        std::vector<flatbuffers::Offset<Tables::BuffStatus>> statuses;
        for (const String& buff : buffs) {
            // FlatBuffers does not allow a string or vector to be created while a table is being
            // built. Each name is therefore made before its status is started, and the list and
            // envelope before the outer table.
            const auto name = FBBuilderHelpers::CreateRequiredString(fbb, buff);
            Tables::BuffStatusBuilder status(fbb);
            status.add_buff(name);
            // The greatest possible time stands for no expiry; a buff ends when a later list no
            // longer has it.
            status.add_expiration_time(std::numeric_limits<int64_t>::max());
            status.add_source(static_cast<Tables::BuffSourceFB>(BuffSource::FLAGSHIPMOD));
            status.add_is_active(true);
            statuses.push_back(status.Finish());
        }
        const auto list = fbb.CreateVector(statuses);
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, entityId, templateName);
        Builder table(fbb);
        table.add_message_template(envelope);
        table.add_buffs(list);
        return flatbuffers::Offset<Table>(table.Finish());
    });
}

}  // namespace

void CommanderOrders::AppendModBuffs(const FTUECommander& commander, MessageBuffers& bytes,
                                     MessageTypeList& types) const {
    namespace Tables = Generated::FlatBufferData;
    const auto buffs = ModBuffsOf(m_world.Services(), commander);
    // The record is added even when there are no buffs, so that taking off the last mod reaches
    // the client as an empty list.
    bytes.push_back(
        BuildBuffList<Tables::CommanderBuffs, Tables::CommanderBuffsBuilder>(commander.Id, commander.Template, buffs));
    types.push_back(MessageTypes::CommanderBuffs);
    // Only a commander with a fleet has a second record, which repeats the buffs under the fleet's
    // id.
    if (commander.FleetId.IsNullOrEmpty()) return;
    bytes.push_back(
        BuildBuffList<Tables::FleetBuffSummary, Tables::FleetBuffSummaryBuilder>(commander.FleetId, "", buffs));
    types.push_back(MessageTypes::FleetBuffSummary);
}

void CommanderOrders::SendModBuffs() {
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& commander : m_player->Commanders) {
        if (commander) AppendModBuffs(*commander, bytes, types);
    }
    // The records of all commanders are gathered first and handed over together, in the order of
    // the player's list.
    SendToPlayer(*m_host, bytes, types);
}

Bytes CommanderOrders::Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    // A view of something else, or a player without a place in the galaxy, gets no bytes. The
    // player is checked here because the constructor below would throw.
    if (!IsView(destination, PlayerEndpoint::SubscribeToPlayer, playerId) || !world.FindPlayer(playerId)) return {};
    const CommanderOrders orders(world, playerId);
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& commander : orders.m_player->Commanders) {
        if (commander) orders.AppendModBuffs(*commander, bytes, types);
    }
    return FBWriter::ToBytes(bytes, types);
}

bool CommanderOrders::IsFleetPreview(const std::string& destination) {
    return MatchView(PlayerEndpoint::SubscribeToFleetPreview, destination).has_value();
}

Bytes CommanderOrders::FleetPreview(LiveWorld& world, const std::string& playerId, const std::string& destination) {
    const auto view = MatchView(PlayerEndpoint::SubscribeToFleetPreview, destination);
    const auto player = world.FindPlayer(playerId);
    if (!view || !player) return {};
    const String commanderId(view->at("commanderId"));
    // Looks through the player's own commanders only. An id that is not among them gives an empty
    // answer, where OwnCommander would throw.
    const auto own =
        std::ranges::find_if(player->Commanders, [&](const auto& each) { return each && each->Id == commanderId; });
    if (own == player->Commanders.end()) return {};
    auto& services = world.Services();
    const auto& templates = *services.GetProvider<IEntityTemplateProvider>();
    const float scalar = services.GetProvider<ISharedConstantsService>()->GetFleetStrengthScalar();
    const auto message = BuildMessage(
        4096, [&](auto& fbb) { return CommanderFBBuilder::BuildBuffedFleetPreview(fbb, **own, templates, scalar); });
    return FBWriter::ToBytes(message, MessageTypes::BuffedFleetPreview);
}

// Moves one item between inventory and flagship: fitting removes it from the inventory, taking it
// off adds it back. The caller has already changed the flagship's list, so this must be called
// exactly once for each change.
void CommanderOrders::SendFitting(const FTUECommander& commander, const String& mod, bool fitted) {
    MessageBuffers bytes;
    MessageTypeList types;
    if (fitted) {
        m_player->Inventory->RemoveItem(mod, 1, bytes, types);
    } else {
        m_player->Inventory->AddItem(mod, 1, bytes, types);
    }
    // Appended after the inventory's records and sent in one go with them; the flagship's record
    // follows.
    AppendModBuffs(commander, bytes, types);
    SendToPlayer(*m_host, bytes, types);
    SendFlagship(commander);
}

void CommanderOrders::SendFlagship(const FTUECommander& commander) {
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderFlagship(fbb, commander); }),
        MessageTypes::FlagshipSummary);
}

void GameBackend::MountCommanders(Router& router) {
    // The result becomes the JSON answer whether it tells of success or failure, so a failed
    // fitting reaches the client with its reason.
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, PlayerEndpoint::EquipMod, [this, answer](Player& player, const Request& request) {
        // Each request makes its own CommanderOrders for the player who sent it, so nothing is
        // carried from one order to the next.
        return answer(CommanderOrders(m_live, player.Id)
                          .EquipMod(request.Parameters.at("commanderId"), request.Parameters.at("modDefinition")));
    });
    AddOrder(router, PlayerEndpoint::UnequipMod, [this, answer](Player& player, const Request& request) {
        return answer(CommanderOrders(m_live, player.Id)
                          .UnequipMod(request.Parameters.at("commanderId"), request.Parameters.at("modDefinition")));
    });
}

void CommanderOrders::GrantXp(FTUECommander& commander, int64_t xp) {
    if (xp <= 0) return;
    // The summary is sent after any gain, as the experience changed. The trees and the flagship
    // follow only when at least one level was gained.
    const int32_t levels = commander.GainXp(TemplatesOf(m_world.Services()), xp);
    m_player->SendCommanderSummaryMessage(commander);
    if (levels < 1) return;
    // The new skill points show with the commander's trees.
    SendExpertise(commander);
    FlagshipOrders(m_world, m_player->Id.Str()).FollowLevel(commander);
}

namespace {

/// When each mining fleet's commander was last paid for its mining, and the part of a point that is still owed.
struct MiningXpClock {
    struct Entry {
        // World time in milliseconds up to which the mining has been counted.
        int64_t Since = 0;
        // Below one point after each step, since whole points are paid at once.
        double Owed = 0;
        /// What the commander was paid since the fleet started mining.
        int64_t Paid = 0;
    };
    std::map<std::string, Entry> Fleets;
};

// The first constants entry that sets a rate decides. A negative rate counts as 0, and so does
// having none, which stops mining pay altogether.
double MiningXpPerSecond(IServiceContext& services) {
    for (const auto& entry : TemplatesOf(services).GetTemplatesWithData<ConstantsData>()) {
        const auto constants = entry->Current<ConstantsData>();
        if (constants && constants->MiningSettings && IsSet(constants->MiningSettings->CommanderXpPerSecond)) {
            return std::max(constants->MiningSettings->CommanderXpPerSecond, 0.0);
        }
    }
    return 0;
}

}  // namespace

void CommanderOrders::StepAll(LiveWorld& world) {
    auto& clock = world.Extension<MiningXpClock>().Fleets;
    const double rate = MiningXpPerSecond(world.Services());
    const int64_t now = world.CurrentTime();
    // The clock is built anew in each step from the fleets that are mining now. One that stopped
    // or is full drops out, and when it mines again it starts with nothing owed and nothing paid.
    std::map<std::string, MiningXpClock::Entry> mining;
    // Only the owners of fleets that mine earn any.
    std::set<std::string> miners;
    if (rate > 0) {
        for (const auto& fleet : world.Galaxy()->Fleets) {
            if (fleet && fleet->Mining && !fleet->Mining->IsFull()) miners.insert(fleet->OwnerId.Str());
        }
    }
    for (const std::string& id : miners) {
        const auto player = world.FindPlayer(id);
        if (!player || rate <= 0) continue;
        // Loops over a copy of the list, so the loop holds even if paying a commander changes the
        // player's fleets.
        for (const auto& fleet : std::vector(player->ActiveFleets)) {
            if (!fleet || !fleet->Mining || fleet->Mining->IsFull()) continue;
            const auto commander = player->GetCommanderWithId(fleet->CommanderId);
            if (!commander) continue;
            const auto known = clock.find(fleet->Id.Str());
            // A fleet that starts mining is paid from now on.
            MiningXpClock::Entry entry = known == clock.end() ? MiningXpClock::Entry{now, 0} : known->second;
            // A time that went backwards counts as no time. At 0.4 points a second and one step a
            // second, the debt grows to 0.4, 0.8 and 1.2; the third step pays 1 and keeps 0.2.
            entry.Owed += rate * static_cast<double>(std::max<int64_t>(now - entry.Since, 0)) / 1000;
            entry.Since = now;
            const auto whole = static_cast<int64_t>(std::floor(entry.Owed));
            entry.Owed -= static_cast<double>(whole);
            entry.Paid = WrappingAdd(entry.Paid, whole);
            mining[fleet->Id.Str()] = entry;
            // The orders object is made for the fleet's owner, so the records go to that player's
            // host. Steps that yield less than one point send nothing.
            if (whole > 0) CommanderOrders(world, id).GrantXp(*commander, whole);
        }
    }
    clock = std::move(mining);
}

int64_t CommanderOrders::MiningXpPaid(LiveWorld& world, const std::string& fleetId) {
    const auto& clock = world.Extension<MiningXpClock>().Fleets;
    const auto found = clock.find(fleetId);
    // Zero also for a fleet that was not mining at the last step, so the total has to be read
    // before a step drops the fleet.
    return found == clock.end() ? 0 : found->second.Paid;
}

void CommanderOrders::SendExpertise(const FTUECommander& commander) {
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderExpertise(fbb, commander); }),
        MessageTypes::CommanderExpertise);
}

}  // namespace Brask::DevServer
