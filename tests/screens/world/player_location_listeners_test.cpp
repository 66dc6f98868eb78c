/*
 * Checks that two listeners turn component data pushed to the local player into from/to events and
 * stay quiet when nothing moved. The player "me" must be in the store before a listener is made,
 * because what it holds at that time is the starting point of the first event. New data goes in
 * through Push, and each callback writes what it was told as a short string into m_told, which the
 * tests compare. Cleanup must end both the events and the watch on "me".
 */
#include "screens/shared/world/player_location_listeners.h"

#include "components/messages/player_base.h"
#include "components/messages/stationed_fleets.h"
#include "screens/world/world_fixture.h"
#include "services/game/player/local_player_service.h"

namespace Brask {
namespace {

/// The local player "me", whose base and remote deployment the listeners follow, and what each listener told.
class PlayerLocationListeners : public WorldModels {
protected:
    PlayerLocationListeners() {
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
    }

    static Ref<PlayerBaseUpdateData> BaseAt(const char* node) {
        auto base = Make<PlayerBaseUpdateData>();
        base->HomePOI = RuntimeEntityRef(EntityId(node));
        return base;
    }
    /// Deployed at a node of a sector, or withdrawn when the node is null.
    static Ref<RemoteDeploymentUpdateData> DeployedAt(const char* sector, const char* node) {
        auto update = Make<RemoteDeploymentUpdateData>();
        if (node) {
            update->RemoteDeployment = Make<RemoteDeploymentData>();
            update->RemoteDeployment->Sector = RuntimeEntityRef(EntityId(sector));
            update->RemoteDeployment->SpaceNode = RuntimeEntityRef(EntityId(node));
        }
        return update;
    }
    // Needs "me" in the store, since the entity is used without a check. The update belongs to the
    // push: the tests read m_told straight after it.
    void Push(const Ref<IData>& data) {
        Entities()->GetEntity(EntityId("me"))->AddOrOverride(data);
        Entities()->Update();
    }
    // An empty id is written as "-", so "->farrow" reads as "-", then ">", then "farrow": a move
    // from nowhere.
    static String Name(const EntityId& id) { return id.IsEmpty() ? String("-") : id.Id(); }

    std::vector<String> m_told;
};

TEST_F(PlayerLocationListeners, TheBaseIsReportedOnlyAsItMovesAndFromNowhereAfterThePlayerWasGone) {
    AddEntity("me", "", {BaseAt("prime")});
    auto listener = Make<PlayerBaseRelocationListener>(*m_services);
    listener->OnPlayerBaseRelocated.Add(
        [&](const EntityId& from, const EntityId& to) { m_told.push_back(Name(from) + ">" + Name(to)); });
    // The listener was made when the base was already "prime", so this push must tell nothing; an
    // entry "->prime" would mean that the starting base was not taken over.
    Push(BaseAt("prime"));
    Push(BaseAt("farrow"));
    Push(BaseAt("farrow"));
    EXPECT_EQ(m_told, std::vector<String>{"prime>farrow"}) << "the same base twice is no move";

    Entities()->QueueDestroy(EntityId("me"));
    Entities()->Update();
    EXPECT_EQ(m_told.size(), 1u) << "a player that goes reports nothing";
    // The add and the push after it carry the same base and together give one event: the list
    // grows from one entry to two and stays at two to the end.
    AddEntity("me", "", {BaseAt("farrow")});
    Push(BaseAt("farrow"));
    EXPECT_EQ(m_told.back(), "->farrow") << "after the player was gone, a base comes from nowhere";

    listener->Cleanup();
    Push(BaseAt("prime"));
    EXPECT_EQ(m_told.size(), 2u) << "nothing after the clean-up";
    EXPECT_FALSE(Entities()->IsWatched(EntityId("me")));
}

TEST_F(PlayerLocationListeners, TheDeploymentIsReportedAsItsNodeChangesAndAsItIsWithdrawn) {
    AddEntity("me", "", {DeployedAt("sec_aurelon", "prime")});
    auto listener = Make<RemoteDeploymentListener>(*m_services);
    listener->OnRemoteDeploymentMoved.Add(
        [&](const EntityId& oldSector, const EntityId& oldNode, const EntityId& sector, const EntityId& node) {
            m_told.push_back(Name(oldSector) + "/" + Name(oldNode) + ">" + Name(sector) + "/" + Name(node));
        });
    Push(DeployedAt("sec_aurelon", "castellan"));
    // Only the node counts: a sector that changes alone is neither told nor kept.
    Push(DeployedAt("sec_velmora", "castellan"));
    Push(DeployedAt("sec_velmora", "farrow"));
    // With no node the update carries no deployment at all, so both the sector and the node are
    // told as empty.
    Push(DeployedAt(nullptr, nullptr));
    EXPECT_EQ(m_told, (std::vector<String>{"sec_aurelon/prime>sec_aurelon/castellan",
                                           "sec_aurelon/castellan>sec_velmora/farrow", "sec_velmora/farrow>-/-"}));
    listener->Cleanup();
    EXPECT_FALSE(Entities()->IsWatched(EntityId("me")));
}

}  // namespace
}  // namespace Brask
