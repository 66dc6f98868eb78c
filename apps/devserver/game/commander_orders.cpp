#include "devserver/game/commander_orders.h"

#include "components/definitions/buildings.h"
#include "components/definitions/factions.h"
#include "components/definitions/research.h"
#include "core/string.h"
#include "devserver/http_message.h"
#include "first_session/content/ftue_building.h"
#include "first_session/content/ftue_commander.h"
#include "first_session/content/ftue_definitions.h"
#include "first_session/content/ftue_player_content.h"
#include "first_session/wire/commander_fb_builder.h"
#include "first_session/wire/fb_writer.h"
#include "foundation/persistence/serializer.h"

namespace Brask::DevServer {
namespace {

constexpr std::string_view Prefix = "/brask/player/commander/";

std::vector<std::string> Parts(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        parts.push_back(Unescape(path.substr(start, end == std::string_view::npos ? path.npos : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

bool Offers(const std::vector<String>& list, const String& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace

CommanderOrders::CommanderOrders(LiveWorld& world, std::string playerId)
    : m_world(world), m_player(world.FindPlayer(playerId)), m_host(world.HostOf(playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

bool CommanderOrders::Takes(std::string_view destination) {
    return destination.starts_with(Prefix);
}

void CommanderOrders::Carry(std::string_view destination, const std::string& body) {
    const auto parts = Parts(destination.substr(Prefix.size()));
    if (parts.size() == 1 && parts[0] == "recruit") {
        const auto request = Serializer::Deserialize<Ref<RecruitCommanderRequestData>>(body);
        if (!request) throw RefusedOrder("A recruit needs its request record");
        return Recruit(*request);
    }
    if (parts.size() == 6 && parts[1] == "expertise" && parts[3] == "node" && parts[5] == "applySkillPoint") {
        return ApplySkillPoint(parts[0], parts[2], parts[4]);
    }
    if (parts.size() == 4 && parts[1] == "expertise" && parts[3] == "reset") return ResetExpertise(parts[0], parts[2]);
    throw RefusedOrder(fmt::format("There is no commander order \"{}\"", destination));
}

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

void CommanderOrders::Recruit(const RecruitCommanderRequestData& request) {
    const String name = Trim(request.Name);
    if (name.IsNullOrEmpty()) throw RefusedOrder("A commander needs a name");
    if (name.Size() > MaxNameLength) throw RefusedOrder("The commander's name is too long");
    if (static_cast<int64_t>(m_player->Commanders.size()) >= CommanderCapacity()) {
        throw RefusedOrder("Your buildings have no room for another commander");
    }
    auto& services = m_world.Services();
    const auto configuration =
        TemplatesOf(services).FindData<FactionConfigurationData>(String("factionconfig_" + m_player->Faction.Str()));
    bool offered = false;
    for (const auto& selection :
         configuration ? configuration->CommanderSelection : std::vector<Ref<CommanderSelectionData>>()) {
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
    try {
        commander->CreateNew(TemplatesOf(services), request.Template, m_player->Id, properties.Get());
    } catch (const KeyNotFoundError& error) {
        throw RefusedOrder(error.what());
    }
    m_player->Commanders.push_back(commander);
    m_player->SendCommanderSummaryMessage(*commander);
    SendExpertise(*commander);
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderFlagship(fbb, *commander); }),
        MessageTypes::FlagshipSummary);
}

Ref<FTUECommander> CommanderOrders::OwnCommander(const std::string& commanderId) const {
    const auto commander = m_player->GetCommanderWithId(String(commanderId));
    if (!commander) throw RefusedOrder(fmt::format("You have no commander \"{}\"", commanderId));
    return commander;
}

String CommanderOrders::ExpertiseOf(const FTUECommander& commander, const std::string& expertise) const {
    const auto definition = TemplatesOf(m_world.Services()).FindData<CommanderDefinitionData>(commander.Template);
    for (const auto& tree : definition ? definition->Expertise : std::vector<String>()) {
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
    const auto levelOf = [&](const String& name) { return state ? state->Nodes.GetOrDefault(name) : 0; };
    if (levelOf(String(node)) >= CountOf(nodeData->Levels)) throw RefusedOrder("The skill is at its highest level");
    for (const auto& requirement : nodeData->Requirements) {
        if (levelOf(requirement->NodeName) < requirement->Level) {
            throw RefusedOrder(
                fmt::format("The skill needs \"{}\" at level {}", requirement->NodeName, requirement->Level));
        }
    }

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
        for (const auto& [name, level] : state->Nodes) spent = WrappingAdd(spent, std::max(level, 0));
    }
    if (spent == 0) throw RefusedOrder("No skill point is spent in that expertise");
    commander->SetSkillTree(treeName, Make<FTUESkillTree>());
    commander->AvailableSkillPoints = WrappingAdd(commander->AvailableSkillPoints, spent);
    SendExpertise(*commander);
}

void CommanderOrders::ResetAllExpertise(const std::string& commanderId) {
    const auto commander = OwnCommander(commanderId);
    int32_t spent = 0;
    for (const auto& [name, tree] : commander->Skills) {
        for (const auto& [node, level] : tree ? tree->Nodes : Map<String, int32_t>()) {
            spent = WrappingAdd(spent, std::max(level, 0));
        }
    }
    if (spent == 0) throw RefusedOrder("No skill point is spent");
    std::vector<String> trees;
    for (const auto& [name, tree] : commander->Skills) trees.push_back(name);
    for (const String& name : trees) commander->SetSkillTree(name, Make<FTUESkillTree>());
    commander->AvailableSkillPoints = WrappingAdd(commander->AvailableSkillPoints, spent);
    SendExpertise(*commander);
}

void CommanderOrders::SendExpertise(const FTUECommander& commander) {
    m_host->AddPlayerMessage(
        BuildMessage(512, [&](auto& fbb) { return CommanderFBBuilder::BuildCommanderExpertise(fbb, commander); }),
        MessageTypes::CommanderExpertise);
}

}  // namespace Brask::DevServer
