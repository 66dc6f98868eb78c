#pragma once

#include "devserver/game/alliance_orders.h"
#include "devserver/game/battle_reports.h"
#include "devserver/game/chat_orders.h"
#include "devserver/game/governance_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/mailboxes.h"
#include "devserver/game/push_broker.h"
#include "devserver/game/send_routes.h"
#include "devserver/game/summaries.h"
#include "devserver/game/world.h"
#include "devserver/game/world_mails.h"
#include "engine/net/http.h"

namespace Brask::DevServer {

class PlatformBackend;

/// Stands in for the game and content servers: it answers what a client asks on its way into the game, keeps accounts
/// and checks sessions, and hosts the one galaxy that its players share. It answers an operation that it does not
/// play with 501.
///
/// It takes no locks: use it on the server's thread, and stop the server before it goes.
class GameBackend {
public:
    /// The type of the mail that reports a finished research level.
    static constexpr const char* ResearchCompleteMailType = "researchItemComplete";
    /// The type of the mail that reports a building's training that ended, with the units it trained.
    static constexpr const char* UnitsTrainedMailType = "buildingUnitTraining";
    /// The type of the mail that reports a prize-track tier reached, with the reward it granted.
    static constexpr const char* PrizeTierMailType = "prizetrackReward";

    /// Keeps its state in `folder`. `content` is the "server" folder of the packed content.
    GameBackend(const Path& folder, Path content, PlatformBackend& platform);
    ~GameBackend();
    GameBackend(const GameBackend&) = delete;
    GameBackend& operator=(const GameBackend&) = delete;

    /// Mount it first: it claims every path that no later route takes.
    void Mount(Router& router);

    PushBroker& Broker() { return m_broker; }
    LiveWorld& Live() { return m_live; }
    /// Where the accounts and the world are kept; the load probe counts its writes.
    Store& Storage() { return m_store; }
    const Players& Accounts() const { return m_players; }
    Mailboxes& Mail() { return m_mailboxes; }
    /// The alliance orders of a player, as the player's requests carry them out.
    AllianceOrders AlliancesOf(const std::string& playerId) {
        return AllianceOrders(m_alliances, m_live, m_broker, m_schema, playerId);
    }
    const AllianceBook& Alliances() const { return m_alliances; }
    AllianceBook& Alliances() { return m_alliances; }
    /// The mail of the world's events, kept for the mail settings' expiry.
    WorldMails Mails() { return WorldMails(m_live, m_mailboxes, ToLong(MailExpirySeconds() * 1000)); }
    /// The governance orders, as the players' requests carry them out: their news goes by mail.
    GovernanceOrders Governance() { return GovernanceOrders(m_live, &m_alliances); }
    /// Runs the world up to the current time and pushes what changed. Each rule looks only at the players that
    /// changed or whose time came (`LiveWorld::PlayersToStep`), so that a quiet world's step costs the same however
    /// many players it holds.
    void Step();
    /// The name under which the step asks the world whose unit training to watch: those who changed, and those who
    /// train.
    static constexpr std::string_view TrainingStepName = "unit_training";
    /// Answers the orders that arrive as STOMP SEND frames, by the routes of `MountSends`: nothing, or the error text
    /// of a refused order or of a destination that no route takes.
    std::optional<std::string> OnSend(const Player& player, const Frame& frame);
    /// Writes the world and the mailboxes to the store.
    void Save();
    /// Writes what a step of the world changed, and the next few players in turn.
    void SaveStep();

    /// The answer to "/config/client/". "DlcServer" and the upgrade addresses are filled in, unless they are set here.
    Json ClientConfig;
    /// The reports that players filed at the support desk ("LumioDeskServer"), as they came.
    std::vector<Request> Petitions;
    /// Makes the game's operations answer 503.
    bool IsInMaintenance = false;
    /// Serves the debug operations (`DebugEndpoint`); without it they answer 403, saying why.
    bool ServesDebugOperations = false;

private:
    /// How long a mail is kept, in seconds, as the mail settings have it.
    double MailExpirySeconds();

    using PlayerHandler = std::function<Json(Player&, const Request&)>;

    /// The routes of the SEND frames, at the destinations of the client's endpoint tables.
    void MountSends();
    /// Adds a SEND that is a game order of the player: the player's place in the world is made first, and what the
    /// order changed is pushed and written before it is answered, or kept for the next save, as for `AddOrder`.
    template <class Operation>
    void AddSendOrder(const Operation& operation, SendRoutes::Handler handler) {
        AddSendOrder(operation.Destination, std::move(handler));
    }
    void AddSendOrder(std::string_view destination, SendRoutes::Handler handler);

    void MountBoot(Router& router);
    void MountAccounts(Router& router);
    void MountPlayer(Router& router);
    void MountFleets(Router& router);
    void MountStore(Router& router);
    void MountMail(Router& router);
    void MountChat(Router& router);
    void MountSummaries(Router& router);
    void MountResearch(Router& router);
    void MountRallies(Router& router);
    void MountConflicts(Router& router);
    void MountAlliances(Router& router);
    void MountEvents(Router& router);
    void MountGovernance(Router& router);
    void MountCrafting(Router& router);
    void MountCommanders(Router& router);
    void MountFlagships(Router& router);
    void MountRelocation(Router& router);
    void MountProfiles(Router& router);
    void MountDebug(Router& router);
    /// The fake remote fleets of the debug operations, which answer with text.
    void MountFakeFleets(Router& router);

    /// Adds a game order of a player, answered with `handler`'s record. A refused order answers 400, or 403 when it
    /// names another player's entity, and changes nothing. What a carried-out order changed is pushed and written
    /// before it is answered, by `SaveOrders`, which the server runs once for the orders of many players when they
    /// come in together. A carried-out order whose write the disk refuses is answered as carried out all the same
    /// (`KeepUnsaved`).
    /// An order that moves the player's fleets and changes nothing else of the player (`isFleetsOnly`) writes the
    /// fleets and the nodes that list them, and the player's own parts only if it reported a change to the player.
    void AddOrder(Router& router, std::string method, std::string_view pattern, PlayerHandler handler,
                  bool isFleetsOnly = false);
    /// Each of these takes an operation of the client's endpoint tables (`src/server_api/endpoints/`) for its verb and
    /// path, so that the server answers at the path that the client asks, by the parameter names the table gives.
    template <class Operation>
    void AddOrder(Router& router, const Operation& operation, PlayerHandler handler) {
        AddOrder(router, HttpMethodName(operation.Verb).Str(), operation.Path, std::move(handler));
    }
    template <class Operation>
    void AddFleetOrder(Router& router, const Operation& operation, PlayerHandler handler) {
        AddOrder(router, HttpMethodName(operation.Verb).Str(), operation.Path, std::move(handler), true);
    }
    using DebugHandler = std::function<void(Player&, const Request&)>;
    /// Adds a debug operation of the endpoint table: an order of the player, answered with nothing, that is refused
    /// while the debug operations are not served.
    template <class Operation>
    void AddDebugOrder(Router& router, const Operation& operation, DebugHandler handler);
    /// Adds an operation that answers 503 in maintenance, and 400 to a body that it cannot read.
    /// `guard` refuses from the head, before the body is read; in maintenance every route refuses so.
    void Add(Router& router, std::string method, std::string_view pattern, Router::Handler handler,
             Router::Guard guard = {});
    template <class Operation>
    void Add(Router& router, const Operation& operation, Router::Handler handler) {
        Add(router, HttpMethodName(operation.Verb).Str(), operation.Path, std::move(handler));
    }
    /// 401 for a request that names no valid session.
    std::optional<Response> RefusedSession(const Request& head) const;
    /// The same for one that needs a session.
    void AddForPlayer(Router& router, std::string method, std::string_view pattern, PlayerHandler handler);
    template <class Operation>
    void AddForPlayer(Router& router, const Operation& operation, PlayerHandler handler) {
        AddForPlayer(router, HttpMethodName(operation.Verb).Str(), operation.Path, std::move(handler));
    }

    /// Pushes what the orders answered since the last time changed, then writes it in one transaction.
    void SaveOrders();
    /// Keeps for the next save what an order carried out and the disk refused to write (`error`): the world and the
    /// mailboxes hold it, and their next save that gets through writes it, the next tick's among them. The order
    /// stands, and is answered as carried out: a refusal would say that nothing of it was kept, and the player who
    /// sends it again would have it twice (a purchase paid twice).
    void KeepUnsaved(const std::set<std::string>& players, const std::set<std::string>& fleetsOnly,
                     const StoreUnavailable& error);
    /// Writes the mailboxes after an order of the mail or the news that an order sends, or keeps them for the next
    /// save, as `KeepUnsaved`.
    void SaveMailOfOrder();

    Response Login(const Request& request);
    Response CreatePlayer(const Json& request);
    Json OpenSession(const Player& player);
    /// The outcome's name: "Success", "Fail", or "Ignore" for a transaction that was completed before.
    std::string CompletePurchase(Player& player, const Json& request);
    /// Six names that no player of this server holds, different from those of the requests before.
    Json SuggestNames();
    Json PlayersOf(const Request& request) const;

    Path m_content;
    PlatformBackend& m_platform;
    Schema m_schema;
    Store m_store;
    World m_world;
    Players m_players;
    PushBroker m_broker;
    LiveWorld m_live;
    Mailboxes m_mailboxes;
    BattleReports m_reports;
    Summaries m_summaries;
    AllianceBook m_alliances;
    GameChat m_chat;
    SendRoutes m_sends;
    /// The players whose orders were answered but not yet written: their answers wait for `SaveOrders`.
    std::set<std::string> m_unsaved;
    /// Of those, the players whose orders only moved their fleets.
    std::set<std::string> m_unsavedFleetsOnly;
    /// How far the suggestions have gone through the stems and their numbered forms, so that players who create
    /// their profiles at the same time are not all offered the same name.
    std::size_t m_suggested = 0;
};

}  // namespace Brask::DevServer
