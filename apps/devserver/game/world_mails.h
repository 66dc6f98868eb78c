#pragma once

#include <map>
#include <string>

#include "devserver/game/live_world.h"
#include "devserver/game/mailboxes.h"

namespace Brask {
class FTUEBuilding;
}

namespace Brask::DevServer {

struct AllianceRecord;

/// The mail that the events of the world leave to the players whom they concern: a mining trip's haul, a building's
/// finished level, a finished operation, a base moved by force, and resources that another player sends. Each mail is
/// kept as every other mail, for the mail settings' expiry.
class WorldMails {
public:
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);
    /// The mail types, one a kind of event.
    static constexpr const char* MiningMailType = "miningReport";
    static constexpr const char* BuildingMailType = "buildingComplete";
    static constexpr const char* OperationMailType = "operationComplete";
    static constexpr const char* RelocationMailType = "forcedToRelocate";
    static constexpr const char* TransferMailType = "resourceGiftSent";
    static constexpr const char* GiftMailType = "resourceGiftArrived";

    WorldMails(LiveWorld& world, Mailboxes& mailboxes, int64_t expiryMillis)
        : m_world(world), m_mailboxes(mailboxes), m_expiryMillis(expiryMillis) {}

    /// What a player's fleet mined at a node, as its mining stopped there: the resource and its amount, the fleet
    /// whose hold took it, and its commander.
    void MiningStopped(const std::string& playerId, const FTUEFleet& fleet, const String& resource, int64_t amount);
    /// A building that finished its construction or an upgrade, at the level it reached.
    void BuildingFinished(const std::string& playerId, const FTUEBuilding& building);
    /// An operation whose time is up, or that was rushed: it waits for its reward to be collected.
    void OperationFinished(const std::string& playerId, const String& operation);
    /// The base was moved by force from one planet to another.
    void BaseForcedToMove(const std::string& playerId, const FTUESpaceNodeContent& from,
                          const FTUESpaceNodeContent& to);

    /// Tells the recipient of the resources that a member of its alliance sent, which arrive at `eta`, and keeps them
    /// until then. `items` holds their amounts by item.
    void ResourcesSent(const std::string& senderId, const std::string& recipientId, const AllianceRecord& alliance,
                       const std::map<std::string, int64_t>& items, int64_t eta);
    /// Hands over the sent resources whose time has come, each in a mail that its recipient claims them from.
    void DeliverArrivedResources();

private:
    Mail NewMail(const char* type) const;

    LiveWorld& m_world;
    Mailboxes& m_mailboxes;
    int64_t m_expiryMillis;
};

}  // namespace Brask::DevServer
