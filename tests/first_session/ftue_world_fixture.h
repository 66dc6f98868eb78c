#pragma once

#include <gtest/gtest.h>

#include "components/definitions.h"
#include "components/messages.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/view/entity_update_parser.h"
#include "network/view/i_view_service.h"
#include "network/view/subscription_details.h"
#include "support/engine_fixture.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

/// One record that the world delivered, with the subscription it went to.
struct SentRecord {
    String Destination;
    MessageTypes Type;
};

/// The world's host as the first-session service would be: a clock that the test sets, the two end-of-frame queues,
/// and the dispatcher's actions, run once a frame. Everything it delivers goes through the real message parser into
/// the entity store.
class TestWorldHost final : public IFTUEWorldHost {
public:
    explicit TestWorldHost(IServiceContext& services);

    int64_t CurrentTime() const override { return Now; }
    Ref<FTUEPlayerContent> FtuePlayer() const override { return Player; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return World; }
    void AddPlayerMessage(FinishedBuffer message, MessageTypes type) override;
    void AddAllianceMessage(FinishedBuffer message, MessageTypes type) override;
    void ComposeAndSend(const Bytes& stream, const String& destination) override;
    void Dispatch(Action action) override { m_actions.push_back(std::move(action)); }
    void SetCheckRequirements() override { CheckRequirements = true; }
    std::optional<int32_t> TutorialTargetSlotId() const override { return std::nullopt; }
    /// The local player's side wins, in the player's battle length, at the cost of `WinnerHullLoss` of its hull.
    std::optional<FTUEBattleOutcome> DecideBattle(const FTUESpaceNodeContent& node,
                                                  const std::vector<Ref<FTUEFleet>>& arriving) const override;

    /// The galaxy's update, then the actions queued before it, then the two queues.
    void Frame();
    /// Runs the queued actions and delivers the queues without a world update.
    void Deliver();
    size_t PendingAlliance() const { return m_allianceBytes.size(); }

    int64_t Now = 1'700'000'000'000;
    Ref<FTUEPlayerContent> Player;
    Ref<FTUEGalaxyContent> World;
    bool CheckRequirements = false;
    /// The share of their hull that the winners of a battle lose; none, as in the first session, unless a test says.
    double WinnerHullLoss = 0;
    std::vector<SentRecord> Sent;

private:
    void Flush(MessageBuffers& bytes, MessageTypeList& types, const String& destination);

    IServiceContext& m_services;
    std::vector<Action> m_actions;
    MessageBuffers m_playerBytes, m_allianceBytes;
    MessageTypeList m_playerTypes, m_allianceTypes;
    Ref<SubscriptionEntry> m_view;
    Ref<EntityUpdateParser> m_parser;
};

/// The universe clock, read from the host's.
class HostTime final : public ITimeProvider {
public:
    explicit HostTime(const TestWorldHost& host) : m_host(&host) {}
    int64_t NowMillis() const override { return m_host->Now; }

private:
    const TestWorldHost* m_host;
};

/// A small galaxy and a local "Dominion" player with one commander whose flagship flies at speed 5.
///
///     sector_home (Dominion, at 0,0): node_home (planet, radius 10) at (0, 0), node_far (planet, radius 20) at
///         (100, 0), node_rich (asteroid with 500 ore, radius 10) at (0, 50); an asteroid field of two rocks
///     sector_enemy (Insurgency): left out for a Dominion player
///     sector_frontier (None, at 300, 400): node_frontier (planet, radius 10) at (10, 10)
class FTUEWorldFixture : public EngineFixture {
protected:
    FTUEWorldFixture();
    ~FTUEWorldFixture() override;

    /// Builds the galaxy and the player for `faction`.
    void CreateWorld(const String& faction = "Dominion");
    void Define(const String& name, const DataList& datas);
    static Ref<UnitDefinitionData> Unit(float speed, int64_t hull, double blaster, int64_t cargo = 0,
                                        float miningRate = 0);

    /// A fleet of the player, led by its first free commander, stationed at home.
    Ref<FTUEFleet> CreatePlayerFleet(const Map<String, int64_t>& units, bool autoReturn = false);
    Ref<FTUESpaceNodeContent> Node(const String& nodeTemplate) const;
    /// Moves the clock on and runs a frame.
    void Step(int64_t millis = 16);
    /// Frames of `step` ms until the condition holds or `limit` ms have passed.
    bool StepUntil(const std::function<bool()>& condition, int64_t limit = 600'000, int64_t step = 100);

    Ref<RuntimeEntity> Entity(const String& id) const;
    template <class T>
    Ref<T> Current(const String& id) const {
        const auto entity = Entity(id);
        return entity ? entity->Current<T>() : nullptr;
    }
    size_t CountSent(MessageTypes type, const String& destination = {}) const;
    Ref<EntityManager> Store() const { return Services->EntityManager(); }

    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<DefinitionDatabase> Definitions = Make<DefinitionDatabase>();
    Ref<TestWorldHost> Host;
};

}  // namespace Brask
