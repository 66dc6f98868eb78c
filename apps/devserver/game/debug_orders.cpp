#include "devserver/game/debug_orders.h"

#include "components/definitions/items.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game_backend.h"
#include "engine/net/http.h"
#include "first_session/content/ftue_definitions.h"
#include "first_session/content/ftue_inventory.h"
#include "first_session/content/ftue_player_content.h"
#include "server_api/endpoints/debug_endpoint.h"

namespace Brask::DevServer {
namespace {

/// A whole number of the path, or `RefusedOrder`.
int64_t WholeNumber(const Request& request, const std::string& name) {
    const std::string& text = request.Parameters.at(name);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw RefusedOrder(fmt::format("\"{}\" is not a whole number", text));
    }
    return number;
}

int64_t PositiveNumber(const Request& request, const std::string& name) {
    const int64_t number = WholeNumber(request, name);
    if (number < 1) throw RefusedOrder(fmt::format("The {} must be at least 1", name));
    return number;
}

/// The body of `DebugEndpoint::TriggerConflict`.
ConflictOrders::Trigger ParseConflictTrigger(const std::string& body) {
    const std::optional<Json> json = TryParseJson(body);
    if (!json || !json->is_object()) throw RefusedOrder("The conflict's order needs a JSON object");
    std::map<std::string, std::string> parameters;
    if (const auto found = json->find("urlParameters"); found != json->end()) {
        if (!found->is_object()) throw RefusedOrder("\"urlParameters\" must be an object of texts");
        for (const auto& [name, value] : found->items()) {
            if (!value.is_string()) throw RefusedOrder(fmt::format("\"{}\" must be a text", name));
            parameters[name] = value.get<std::string>();
        }
    }
    try {
        auto beachheads = json->value("beachheadsForRound", Json::array()).get<std::vector<std::vector<std::string>>>();
        auto thresholds = json->value("thresholdsForRounds", Json::array()).get<std::vector<std::vector<int32_t>>>();
        return ConflictOrders::Trigger::Parse(parameters, std::move(beachheads), std::move(thresholds));
    } catch (const Json::exception&) {
        throw RefusedOrder("The beachheads must be lists of planet names and the thresholds lists of whole numbers");
    }
}

}  // namespace

DebugOrders::DebugOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

void DebugOrders::RequireItem(const String& item) const {
    if (!TemplatesOf(m_world.Services()).FindData<ItemDefinitionData>(item)) {
        throw RefusedOrder(fmt::format("There is no item \"{}\"", item));
    }
}

void DebugOrders::GrantItem(const String& item, int64_t count) {
    RequireItem(item);
    const auto stack = m_player->Inventory->GetItemStack(item);
    const int64_t held = stack ? stack->Count : 0;
    if (count > MaxCount - held) throw RefusedOrder(fmt::format("A count of \"{}\" stays below {}", item, MaxCount));
    m_host->AddPlayerMessage(m_player->Inventory->AddItem(item, count), MessageTypes::ItemStack);
}

void DebugOrders::RemoveItem(const String& item, int64_t count) {
    RequireItem(item);
    const auto stack = m_player->Inventory->GetItemStack(item);
    if (!stack || stack->Count <= 0) return;
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->Inventory->RemoveItem(item, std::min(count, stack->Count), bytes, types);
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types[i]);
}

template <class Operation>
void GameBackend::AddDebugOrder(Router& router, const Operation& operation, DebugHandler handler) {
    AddOrder(router, HttpMethodName(operation.Verb).Str(), operation.Path,
             [this, handler = std::move(handler)](Player& player, const Request& request) {
                 if (!ServesDebugOperations) throw DebugOperationsOff(DebugOperationsOffReason);
                 handler(player, request);
                 return Json::object();
             });
}

void GameBackend::MountDebug(Router& router) {
    // Whatever else is asked under "/debug" is refused alike while the switch is off.
    Add(router, "*", "/debug/*", [this](const Request& request) -> Response {
        if (!ServesDebugOperations) throw DebugOperationsOff(DebugOperationsOffReason);
        return Response::Text(
            fmt::format("The dev server does not implement the debug operation {} {}", request.Method, request.Path()),
            501);
    });
    const auto text = [](const Request& request, const char* name) { return String(request.Parameters.at(name)); };
    AddDebugOrder(router, DebugEndpoint::GrantItem, [this, text](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).GrantItem(text(request, "item"), PositiveNumber(request, "count"));
    });
    AddDebugOrder(router, DebugEndpoint::RemoveItem, [this, text](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).RemoveItem(text(request, "item"), PositiveNumber(request, "count"));
    });
    AddDebugOrder(router, DebugEndpoint::TriggerConflict, [this](Player&, const Request& request) {
        ConflictOrders(m_live).StartTriggered(request.Parameters.at("sectorId"), ParseConflictTrigger(request.Body));
    });
    MountFakeFleets(router);
}

}  // namespace Brask::DevServer
