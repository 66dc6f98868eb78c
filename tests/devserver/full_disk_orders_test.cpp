#include <gmock/gmock.h>

#include "components/definitions/galaxy.h"
#include "devserver/game/governance_orders.h"
#include "devserver/player_fixture.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask::DevServer {
namespace {

/// Kestrel of the dev server, whose orders meet a disk that refuses every write.
class FullDiskOrdersTest : public DevServerPlayerTest {
public:
    using DevServerPlayerTest::Count;
    using DevServerPlayerTest::m_game;
    std::string Me() const { return m_session->PlayerId.Str(); }
    Ref<FTUEPlayerContent> Content() { return m_game->Live().FindPlayer(Me()); }
    Response Call(const char* method, std::string target, std::string body = "{}") {
        return m_server->Routes().Answer(
            {method, std::move(target), {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    }
    /// A STOMP order: true when it was taken, rather than answered with an error frame.
    bool Send(const std::string& destination, std::string body = "") {
        return !m_game->OnSend(Player{.Id = Me(), .Faction = "Dominion"},
                               {"SEND", {{"destination", destination}}, std::move(body)});
    }
    void Hold(const char* item, int64_t count) {
        MessageBuffers bytes;
        MessageTypeList types;
        Content()->Inventory->AddItem(item, count, bytes, types);
    }
    /// A mail to the player, with `gifts`, that the store holds already.
    void Mail(std::map<std::string, int64_t> gifts) {
        DevServer::Mail mail;
        mail.Type = "defaultMail";
        mail.CreatedAt = m_game->Live().CurrentTime();
        mail.ExpiresAt = mail.CreatedAt + 3'600'000;
        mail.Gifts = std::move(gifts);
        m_mailId = m_game->Mail().Send(Me(), std::move(mail));
        m_game->Save();
    }
    Ref<FTUEBuilding> Shipyard() {
        for (const auto& building : Content()->Buildings) {
            if (building->UnitTrainer) return building;
        }
        return nullptr;
    }
    /// The server is killed and started again: it opens on what its store holds.
    void Kill() {
        m_server.reset();
        m_game.reset();
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        m_server->Start();
    }

    /// Has the player govern a sector, beside the leader of an alliance of its faction, "leader".
    void Govern() {
        const auto sector = m_game->Live().Galaxy()->GetSectorByTemplate("sec_aurelon");
        for (const auto& node : sector->SpaceNodes) {
            if (node->IsPlanet && node->Template != sector->SectorDef->CapitalSpaceNode) m_planetId = node->Id.Str();
        }
        m_sectorId = sector->Id.Str();
        GovernanceOrders(m_game->Live()).AppointSectorGovernor(m_sectorId, Me());
        m_game->Live().AddPlayer("leader", "Dominion", "Reeve", "")->Alliance = "a1";
        m_game->Save();
    }

    std::string m_mailId, m_sectorId, m_planetId;
};

struct Case {
    const char* Name;
    void (*Prepare)(FullDiskOrdersTest&);
    /// True when the order was taken.
    bool (*Order)(FullDiskOrdersTest&);
    /// What the order changes, as a text.
    std::string (*State)(FullDiskOrdersTest&);
    /// The state once the order was carried out once.
    const char* Carried;
};

const Case Cases[] = {
    {"purchase", [](FullDiskOrdersTest&) {},
     [](FullDiskOrdersTest& t) {
         return t.Call("POST", "/player/purchaseItem/store_rush_1m/quantity/3").Status == 200;
     },
     [](FullDiskOrdersTest& t) {
         return fmt::format("{} crystals, {} rushes", t.Count("crystals"), t.Count("con_rush_1m"));
     },
     "247 crystals, 3 rushes"},
    {"launch", [](FullDiskOrdersTest&) {},
     [](FullDiskOrdersTest& t) {
         const auto player = t.Content();
         const std::string body =
             fmt::format(R"({{"CommanderId": "{}", "AutoReturn": false, "Units": {{"ship_dominion_starfighter": 2}}}})",
                         player->Commanders.at(0)->Id);
         return t.Call("PUT", "/fleet/v2/launch/" + player->HomeSpaceNode->Sector()->SpaceNodes.back()->Id.Str(), body)
                    .Status == 200;
     },
     [](FullDiskOrdersTest& t) {
         return fmt::format("{} fleets, {} starfighters held", t.Content()->ActiveFleets.size(),
                            t.Count("ship_dominion_starfighter"));
     },
     "1 fleets, 10 starfighters held"},
    {"name change", [](FullDiskOrdersTest& t) { t.Hold("con_name_change", 1); },
     [](FullDiskOrdersTest& t) {
         auto request = Make<UseConsumableRequestData>();
         request->Consumable = "con_name_change";
         request->TargetEntityType = ConsumableTargetEntityType::Player;
         request->Quantity = 1;
         request->Parameters.Set("name", "Kestrel_Two");
         return t.Call("POST", "/player/useConsumable", Serializer::Serialize(request).Str()).Status == 200;
     },
     [](FullDiskOrdersTest& t) {
         return fmt::format("{} in the world, {} in the account, {} items", t.Content()->DisplayName,
                            t.m_game->Accounts().Find(t.Me())->Name, t.Count("con_name_change"));
     },
     "Kestrel_Two in the world, Kestrel_Two in the account, 0 items"},
    {"gift claim", [](FullDiskOrdersTest& t) { t.Mail({{"crystals", 5}}); },
     [](FullDiskOrdersTest& t) { return t.Call("POST", "/mailbox/claimGifts/" + t.m_mailId).Status == 200; },
     [](FullDiskOrdersTest& t) {
         const auto* mail = t.m_game->Mail().Find(t.Me(), t.m_mailId);
         return fmt::format("{} crystals, {} gifts", t.Count("crystals"), mail ? mail->Gifts.size() : 99);
     },
     "255 crystals, 0 gifts"},
    {"training", [](FullDiskOrdersTest&) {},
     [](FullDiskOrdersTest& t) {
         const auto request = Make<TrainUnitRequestData>();
         request->BuildingId = RuntimeEntityRef(EntityId(t.Shipyard()->Id));
         request->Unit = "ship_dominion_starfighter";
         request->Count = 2;
         return t.Send("/brask/player/unit/train", Serializer::Serialize(request).Str());
     },
     [](FullDiskOrdersTest& t) {
         const auto& trainer = t.Shipyard()->UnitTrainer;
         return fmt::format("{} in training", trainer->UnitBeingTrained ? trainer->InitialCount : 0);
     },
     "2 in training"},
    {"mail deleted", [](FullDiskOrdersTest& t) { t.Mail({}); },
     [](FullDiskOrdersTest& t) { return t.Send("/brask/mailbox/delete/" + t.m_mailId); },
     [](FullDiskOrdersTest& t) { return fmt::format("{} mails", t.m_game->Mail().Of(t.Me()).size()); }, "0 mails"},
    {"governorship offer", [](FullDiskOrdersTest& t) { t.Govern(); },
     [](FullDiskOrdersTest& t) {
         return t.Call("PUT", fmt::format("/sector/{}/governor/appoint/{}/leader", t.m_sectorId, t.m_planetId))
                    .Status == 200;
     },
     [](FullDiskOrdersTest& t) {
         return fmt::format("{} offers", GovernanceOrders(t.m_game->Live()).OffersTo({"leader"}).size());
     },
     "1 offers"},
    {"faction switch", [](FullDiskOrdersTest&) {},
     [](FullDiskOrdersTest& t) { return t.Send("/brask/player/switchFaction/Insurgency"); },
     [](FullDiskOrdersTest& t) {
         return fmt::format("{} in the world, {} in the account", t.Content()->Faction,
                            t.m_game->Accounts().Find(t.Me())->Faction);
     },
     "Insurgency in the world, Insurgency in the account"},
};

void PrintTo(const Case& order, std::ostream* out) {
    *out << order.Name;
}

class FullDiskOrderTest : public FullDiskOrdersTest, public testing::WithParamInterface<Case> {};

// An order that meets a full disk is either carried out and answered so, when the world or the mail holds what it
// changed (the next save writes it, and a killed server then finds it), or refused leaving nothing of itself, when
// what it writes first (an account) is refused; a refused order that is sent again, as the player does, is carried out
// once, and an order answered as carried out is not sent again. Either way the order counts once: a refusal of an
// order that was kept had the player pay twice for a purchase sent again.
TEST_P(FullDiskOrderTest, AnOrderThatMeetsAFullDiskIsTakenOrLeavesNothingAndCountsOnce) {
    struct Room {
        ~Room() { Store::FailWritesAfter(std::nullopt); }
    } roomAgain;
    const Case& order = GetParam();
    order.Prepare(*this);
    const std::string before = order.State(*this);
    Store::FailWritesAfter(0);
    const bool taken = order.Order(*this);
    Store::FailWritesAfter(std::nullopt);
    if (!taken) {
        EXPECT_EQ(order.State(*this), before) << "refused, yet kept";
        ASSERT_TRUE(order.Order(*this)) << "sent again once there is room";
    }
    EXPECT_EQ(order.State(*this), order.Carried);
    m_game->SaveStep();
    Kill();
    EXPECT_EQ(order.State(*this), order.Carried) << "after the next save and a kill";
}

INSTANTIATE_TEST_SUITE_P(Orders, FullDiskOrderTest, testing::ValuesIn(Cases), [](const auto& info) {
    std::string name = info.param.Name;
    std::ranges::replace(name, ' ', '_');
    return name;
});

}  // namespace
}  // namespace Brask::DevServer
