#include "devserver/game/research_orders.h"

#include "components/definitions.h"
#include "devserver/game_backend.h"
#include "first_session/content/ftue_definitions.h"
#include "first_session/content/ftue_inventory.h"
#include "first_session/content/ftue_player_content.h"
#include "foundation/persistence/serializer.h"

namespace Brask::DevServer {

ResearchOrders::ResearchOrders(LiveWorld& world, std::string playerId)
    : m_world(world), m_player(world.FindPlayer(playerId)), m_host(world.HostOf(playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

void ResearchOrders::Send(MessageBuffers& bytes, MessageTypeList& types) {
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types.at(i));
    bytes.clear();
    types.clear();
}

Ref<DestroyUnitsResultData> ResearchOrders::DestroyUnits(const DestroyUnitsRequestData& request) {
    using Result = DestroyUnitsResultData;
    auto result = Make<Result>();
    result->DestroyResult = Result::DestroyResultEnum::Failure;
    const auto& units = request.UnitsToDestroy;
    if (!units || units->Unit.IsNullOrEmpty() || units->Count < 1) {
        result->FailureReason = Result::FailureReasonEnum::RequestValueTooLow;
        return result;
    }
    if (!TemplatesOf(m_world.Services()).FindData<UnitDefinitionData>(units->Unit)) {
        throw RefusedOrder(fmt::format("There is no unit \"{}\"", units->Unit.Str()));
    }
    const auto stack = m_player->Inventory ? m_player->Inventory->GetItemStack(units->Unit) : nullptr;
    if (!stack || stack->Count < units->Count) {
        result->FailureReason = Result::FailureReasonEnum::NotEnoughUnits;
        return result;
    }
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->Inventory->RemoveItem(units->Unit, units->Count, bytes, types);
    Send(bytes, types);
    result->DestroyResult = Result::DestroyResultEnum::Success;
    return result;
}

void GameBackend::MountResearch(Router& router) {
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, "POST", "/player/unit/destroy", [this, answer](Player& player, const Request& request) {
        const auto body = Serializer::Deserialize<Ref<DestroyUnitsRequestData>>(request.Body);
        if (!body) throw RefusedOrder("A destruction needs its units");
        return answer(ResearchOrders(m_live, player.Id).DestroyUnits(*body));
    });
}

}  // namespace Brask::DevServer
