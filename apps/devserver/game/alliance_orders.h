#pragma once

#include <set>

#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/leaderboards.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/live_world.h"
#include "devserver/game/mailboxes.h"
#include "devserver/game/push_broker.h"

namespace Brask::DevServer {

/// One alliance of the server's players. A coalition is the tree that the alliances' patrons make.
struct AllianceRecord {
    std::string Id;
    std::string Name;
    std::string Description;
    std::string Faction;
    std::string Leader;
    /// The leader first, then the others in the order they came.
    std::vector<std::string> Members;
    /// Players who applied to join, in the order they applied.
    std::vector<std::string> Applicants;
    /// The alliance this one has pledged its support to, or empty.
    std::string Patron;
    /// Alliances that applied to become vassals of this one.
    std::vector<std::string> VassalApplicants;
    AllianceMembershipStatus MembershipStatus = AllianceMembershipStatus::Open;
    CoalitionMembershipStatus CoalitionStatus = CoalitionMembershipStatus::Open;
};

/// Every alliance of the server, kept in the store across restarts. It takes no locks: use it on the server's
/// thread.
class AllianceBook {
public:
    /// Kept in `store`, each alliance as a row of its own; the file `legacyFile` of an older server is imported once.
    AllianceBook(Store& store, const Path& legacyFile);

    AllianceRecord* Find(const std::string& allianceId);
    const AllianceRecord* Find(const std::string& allianceId) const;
    /// The alliance that the player belongs to, or null.
    AllianceRecord* OfPlayer(const std::string& playerId);
    std::map<std::string, AllianceRecord>& All() { return m_alliances; }
    const std::map<std::string, AllianceRecord>& All() const { return m_alliances; }
    /// The top of the alliance's coalition: the alliance itself when it has pledged to nobody.
    const AllianceRecord& CoalitionRootOf(const AllianceRecord& alliance) const;
    /// The alliances of the alliance's coalition, itself among them; only itself when it is in none.
    std::vector<const AllianceRecord*> CoalitionOf(const AllianceRecord& alliance) const;
    /// The alliances that the player has applied to.
    std::vector<std::string> ApplicationsOf(const std::string& playerId) const;
    /// Rises with each pushed view, so that the client never drops a newer one as late.
    int64_t NextMessageId();
    void Save() const;
    /// Where the book is kept, with the world.
    Store& Storage() const { return m_store; }

    /// The chat rooms of the alliances and their coalitions, which the game's chat keeps. `OpenChatRooms` lets the
    /// rooms in on whoever belongs to them now, after a change of members or of patrons; `ChatRoomsOf` is the record
    /// of an alliance's rooms that its view carries to its members. Unset, the alliances have no rooms.
    std::function<void()> OpenChatRooms;
    std::function<Record(const std::string& allianceId)> ChatRoomsOf;
    /// Puts a mail of the alliances' and the governorships' news in a player's mailbox, which keeps it. Unset, no
    /// such mail is sent.
    std::function<void(const std::string& playerId, Mail mail)> SendMail;

private:
    static constexpr const char* Name = "alliances.json";
    Store& m_store;
    std::map<std::string, AllianceRecord> m_alliances;
    int64_t m_lastMessageId = 0;
    /// The alliances that have a row in the store.
    mutable std::set<std::string> m_stored;
};

/// A player's alliance and coalition orders, by the rules of the shared alliance settings. A refused order answers
/// with its outcome and changes nothing; what a carried-out order changed is pushed at once: the alliances' views to
/// their subscribers, and each affected player's summary and applications to that player.
///
/// Only members see their alliance's view and applications, and only an alliance's leader acts for it.
class AllianceOrders {
public:
    AllianceOrders(AllianceBook& book, LiveWorld& world, PushBroker& broker, Schema& schema, std::string playerId);

    Ref<AllianceCreationResultData> Create(const CreateAllianceRequestData& request);
    Ref<UpdateAllianceResultData> Update(const std::string& allianceId, const UpdateAllianceRequestData& request);
    Ref<AllianceJoinResultData> Join(const std::string& allianceId);
    Ref<AllianceLeaveResultData> Leave();
    Ref<AllianceDisbandResultData> Disband();
    Ref<AllianceKickResultData> Kick(const std::string& playerId);
    Ref<AlliancePromoteResultData> Promote(const std::string& playerId);
    Ref<SubmitAllianceApplicationResultData> Apply(const std::string& allianceId);
    Ref<AllianceApplicationReviewResultData> Review(const std::string& applicantId, bool approve);
    /// Throws `ForeignEntityOrder` for an alliance that the player is not in.
    Ref<AllianceMembershipApplicationsViewData> Applications(const std::string& allianceId, int start) const;

    /// Null for an alliance that does not exist.
    Ref<AllianceSummaryData> Summary(const std::string& allianceId) const;
    Ref<AllianceDetailsData> Details(const std::string& allianceId) const;
    /// The alliances of the player's faction, the fullest first.
    Ref<RecommendedAlliancesListData> Recommended(int start) const;

    Ref<AlliancePledgeResultData> Pledge(const std::string& allianceId);
    Ref<AlliancePledgeResultData> Withdraw();
    Ref<AlliancePledgeResultData> KickVassal(const std::string& allianceId);
    Ref<SubmitCoalitionApplicationResultData> ApplyAsVassal(const std::string& allianceId);
    Ref<CoalitionApplicationReviewResultData> ReviewVassal(const std::string& allianceId, bool approve);
    Ref<CoalitionApplicationsViewData> VassalApplications(const std::string& allianceId) const;
    /// The whole coalition of the alliance, or of the player's own for an empty id; no root outside a coalition. With
    /// contributions, each node carries its alliance's figures in the faction leadership event.
    Ref<CoalitionTreeResponseData> Coalition(const std::string& allianceId, bool withContributions) const;
    /// The alliances of the alliance's coalition in an event of the sector, the highest score first: in its
    /// leadership event ("SLE") what their members contributed to it; the server keeps no conflict scores, so there
    /// they have none.
    Ref<CoalitionLeaderBoardViewData> SectorLeaderboard(const std::string& allianceId, const std::string& sectorId,
                                                        const std::string& eventType) const;
    /// What the alliance's coalition brought to the sector's leadership event: the alliance's own members, and the
    /// members of the alliances pledged below it, at any depth.
    Ref<CoalitionSLEContributionResponseData> SectorLeadershipContribution(const std::string& allianceId,
                                                                           const std::string& sectorId) const;

    /// What a player's new subscription starts with: an alliance's view for its members, and the player's
    /// applications on the player's own view, after the rest of the player; nothing for any other destination.
    static std::optional<std::string> Snapshot(AllianceBook& book, LiveWorld& world, PushBroker& broker, Schema& schema,
                                               const std::string& playerId, const std::string& destination);
    /// Whether the player may see what is pushed to `destination`: an alliance's view is its members' alone, until
    /// the alliance is gone, when all that is left to hear is that it went. Any other view is not the book's to say.
    static bool MayWatch(const AllianceBook& book, const std::string& playerId, const std::string& destination);

    static constexpr int RecommendedPageSize = 10;
    /// The most characters of an alliance's description, which the content does not limit: a longer one is refused
    /// as a description that is not allowed, and the client's form keeps to it.
    static constexpr size_t MaxDescriptionLength = 300;

    /// Pushes the views of these players' alliances again, after orders of another kind changed what they show (the
    /// governorships they hold and the offers made to them). Nothing of the book changes, so a disk that refuses the
    /// write leaves nothing to undo: the world holds what those orders changed and writes it with its next save, and
    /// the views show it all the same.
    void RepublishAlliancesOf(const std::vector<std::string>& playerIds);

private:
    AllianceRecord* Own() { return m_book.OfPlayer(m_playerId); }
    /// The player's alliance when the player leads it, or null.
    AllianceRecord* Led();
    void SetMembership(const std::string& playerId, const AllianceRecord* alliance);
    const AllianceRecord* Root(const AllianceRecord& alliance) const;
    std::vector<const AllianceRecord*> VassalsOf(const std::string& allianceId) const;
    int Depth(const AllianceRecord& alliance) const;
    int Height(const AllianceRecord& alliance) const;
    bool IsInSubtree(const AllianceRecord& alliance, const std::string& rootId) const;
    AllianceOperationStatus CheckPledge(const AllianceRecord& vassal, const AllianceRecord& patron) const;
    /// Each alliance's figures in its coalition, by alliance id.
    using Contributions = std::map<std::string, Ref<CoalitionContributionSummaryData>>;
    /// The node of the alliance with its vassals, and with their figures when `contributions` are given.
    Ref<CoalitionTreeNodeData> Node(const AllianceRecord& alliance, const Contributions* contributions) const;
    /// The figures of every alliance of the coalition below `root`: its solo contribution is what its members
    /// contributed to the faction leadership event, its attributed one that and what its vassals are attributed; each
    /// ranking places the coalition's alliances from 0, the highest first.
    Contributions CoalitionContributions(const AllianceRecord& root) const;
    /// What the alliance and the alliances pledged below it contributed to the faction leadership event.
    int64_t AttributedContribution(const AllianceRecord& alliance) const;
    /// Opens the alliances' rooms to whoever belongs to them now and saves the book and the world, in one
    /// transaction, then pushes what changed. An order that fails on the way leaves nothing of itself: the book and
    /// its players' memberships are as they were before it (`TakeBack`), and it is answered with its error.
    void Publish();
    /// Pushes what changed, once it is kept.
    void PushChanges();
    void TakeBack();

    AllianceBook& m_book;
    LiveWorld& m_world;
    PushBroker& m_broker;
    Schema& m_schema;
    std::string m_playerId;
    std::string m_faction;
    std::set<std::string> m_changedAlliances;
    std::set<std::string> m_changedPlayers;
    /// The alliances as they were before the orders, for `TakeBack`.
    std::map<std::string, AllianceRecord> m_before;
};

}  // namespace Brask::DevServer
