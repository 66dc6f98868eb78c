#pragma once

#include "devserver/game/event_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/mailboxes.h"
#include "devserver/game/project_orders.h"

namespace Brask {
class FTUESectorContent;
}

namespace Brask::DevServer {

/// The player's mailbox orders. Each refuses a mail that the player does not have, with `ForeignEntityOrder` when it
/// is another player's, and changes nothing then.
class MailOrders {
public:
    MailOrders(Mailboxes& mailboxes, LiveWorld& world, std::string playerId);

    void Delete(const std::string& mailId);
    void MarkRead(const std::string& mailId, bool read);
    /// Refuses to save more mails than the mail settings allow.
    void MarkSaved(const std::string& mailId, bool saved);
    void MarkReceived(const std::string& mailId, bool received);
    /// Puts the mail's gifts in the player's inventory, once.
    void ClaimGifts(const std::string& mailId);

    /// A flag of a mail order's destination, "True" or "False" as the client writes it; `RefusedOrder` for another.
    static bool ParseFlag(const std::string& text);

private:
    Mail& Own(const std::string& mailId);

    Mailboxes& m_mailboxes;
    LiveWorld& m_world;
    std::string m_playerId;
};

/// The mail that ends a phase of a sector conflict: when the world's conflict rules end a sector's phase, each player
/// of the galaxy hears its scores, the beachheads the attackers hold and whether the player's faction won it. The
/// attackers win when they hold the conflict's share of the sector's planets. The mail ranks each faction's alliances
/// by what their members contributed to the sector's conflict, and names the place of the player's own alliance on
/// its faction's board; the players of no alliance and those who contributed nothing are on neither.
class ConflictPhaseMails {
public:
    static constexpr const char* MailType = "conflictPhaseSummary";
    /// The most alliances that a board of the mail lists.
    static constexpr size_t TopEntries = 10;

    ConflictPhaseMails(Mailboxes& mailboxes, LiveWorld& world) : m_mailboxes(mailboxes), m_world(world) {}

    /// After each step of the conflict schedule: mails the phases that ended since the last step.
    void Step();

private:
    void MailPhaseOf(const FTUESectorContent& sector);

    Mailboxes& m_mailboxes;
    LiveWorld& m_world;
};

/// The mail that the galaxy's events leave. When a sector's leadership event ends, each player who contributed to it
/// hears the event's standings of players, its own place and points and the prize track tiers that its points
/// earned. When a faction's leadership event ends, each player who contributed hears the same of the faction's board,
/// whose entries are the alliances that scored, each named by its leader, so that the first is the new faction
/// leader; a player in no alliance has its place after the alliances, among the players of none. When a faction reaches
/// a special project's goal, each player who took part hears how long it took and what the player gave of how many;
/// when the project's time is up, each hears its standings and the tiers earned.
class EventMails {
public:
    static constexpr const char* LeadershipEventType = "sleResolution";
    static constexpr const char* FactionLeadershipEventType = "fleResolution";
    static constexpr const char* ProjectCompletedType = "specialProjectCompletedFaction";
    static constexpr const char* ProjectEndedType = "specialProjectEndedFaction";
    /// The most players that a mail's standings list.
    static constexpr size_t TopEntries = 10;

    EventMails(Mailboxes& mailboxes, LiveWorld& world) : m_mailboxes(mailboxes), m_world(world) {}

    void LeadershipEventsEnded(const std::vector<EndedLeadershipEvent>& ended);
    void FactionLeadershipEventsEnded(const std::vector<EndedFactionLeadershipEvent>& ended);
    void ProjectsCompleted(const std::vector<ProjectResult>& completed);
    void ProjectsEnded(const std::vector<ProjectResult>& ended);

private:
    Mail NewMail(const char* type) const;

    Mailboxes& m_mailboxes;
    LiveWorld& m_world;
};

}  // namespace Brask::DevServer
