#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <set>
#include <typeindex>

#include "core/files.h"
#include "core/json.h"
#include "devserver/store.h"
#include "foundation/service_context.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {
class DefinitionDatabase;
class FTUEBuilding;
class FTUEFleet;
class FTUECombat;
class FTUESectorContent;
class FTUESpaceNodeContent;
}  // namespace Brask

namespace Brask::DevServer {

/// The one galaxy that every player of the dev server shares, run by the same world classes as the first session: its
/// sectors, nodes, fleets and each player's base, inventory, buildings and commanders. It is the host of those classes:
/// it keeps the clock, and hands every record that they build to `Deliver`, under the push destination that carries
/// it.
///
/// Each player's content and fleets run on a host of the player's own (`PlayerHost`), whose `FtuePlayer` is that player
/// and whose records go to that player's subscription; sectors, nodes and computer fleets run on the world itself,
/// which has no player. It takes no locks: use it on the server's thread.
class LiveWorld final : public IFTUEWorldHost {
public:
    /// Hears of one stream of records for a push destination, such as "/brask/player/<id>" or "/brask/galaxy".
    using Deliver = std::function<void(const std::string& destination, const Bytes& stream)>;

    /// The galaxy that the world is made of.
    static constexpr const char* GalaxyTemplate = "galaxy_default";

    /// `content` is the content server's folder, whose definition packages the world is built from. The world is
    /// kept in `store`, and read back from it when it is there; the JSON file `legacyFile` of an older server is
    /// imported once.
    LiveWorld(const Path& content, Store& store, const Path& legacyFile, Deliver deliver);
    ~LiveWorld() override;

    // The world's host.

    int64_t CurrentTime() const override;
    Ref<FTUEPlayerContent> FtuePlayer() const override { return nullptr; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return m_galaxy; }
    void AddPlayerMessage(FinishedBuffer message, MessageTypes type) override;
    void AddAllianceMessage(FinishedBuffer message, MessageTypes type) override;
    void ComposeAndSend(const Bytes& stream, const String& destination) override;
    void ComposeAndSendOfNode(const Bytes& stream, const String& destination,
                              const FTUESpaceNodeContent& node) override;
    void Dispatch(Action action) override { m_actions.push_back(std::move(action)); }
    void SetCheckRequirements() override { m_checkRequirements = true; }
    /// The server has no tutorial: a locked slot unlocks once its requirements hold.
    std::optional<int32_t> TutorialTargetSlotId() const override { return std::nullopt; }
    bool SlotsUnlockThroughTheTutorial() const override { return false; }
    bool LogsTaskMilestones() const override { return false; }
    /// The stronger side wins, by the summed strength of its stationed fleets; the defenders win a tie. A round lasts
    /// the combat settings' battle tick. The winners' ships lose hull by how strong the losers were: half the ratio of
    /// the losers' strength to theirs, so at most half of it.
    std::optional<FTUEBattleOutcome> DecideBattle(const FTUESpaceNodeContent& node,
                                                  const std::vector<Ref<FTUEFleet>>& arriving) const override;
    /// The fleets that beat a priority target lose hull as the winners of a battle do, by the target's strength
    /// against theirs.
    double PriorityTargetHullLoss(const FTUESpaceNodeContent& node,
                                  const std::vector<Ref<FTUEFleet>>& arriving) const override;
    /// Told to `GuardDefeated`.
    void PriorityTargetDefeated(const FTUESpaceNodeContent& node, const std::vector<Ref<FTUEFleet>>& victors,
                                const std::vector<Ref<FTUEFleet>>& guards, const FTUEFleetUnits& unitsBefore) override {
        if (GuardDefeated) GuardDefeated(node, victors, guards, unitsBefore);
    }
    bool MiningMeansFleetsMining() const override { return true; }
    /// Told to `MiningStopped`, for the fleet's owner.
    void FleetMined(const FTUEFleet& fleet, const String& resource, int64_t amount) override;
    /// Told to `BuildingFinished`, for the building's owner.
    void BuildingUpgraded(const FTUEBuilding& building) override;
    /// As the combat view rates them: by the unit's definition and the combat settings' strength scalar.
    double UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const override;

    // Players.

    /// The player's content, made on the first call from the faction's new player state and placed on the second
    /// planet of the faction's capital sector. Throws `ArgumentError` for a faction that the definitions lack.
    Ref<FTUEPlayerContent> AddPlayer(const std::string& playerId, const std::string& faction,
                                     const std::string& displayName, const std::string& avatar);
    /// Takes out a player that `AddPlayer` made and whose account was not kept (its sign-up was rolled back), with
    /// all that the world holds of it, so that no save writes it.
    void TakeBackPlayer(const std::string& playerId);
    /// Where the faction's new players settle; null for a faction that the definitions lack.
    Ref<FTUESpaceNodeContent> StartingHome(const std::string& faction) const;
    /// Null when there is no such player. A resting player's base is brought up to the current time first.
    Ref<FTUEPlayerContent> FindPlayer(const std::string& playerId) const;

    /// The host that the player's content runs on; null when there is no such player. As `FindPlayer`.
    Ref<IFTUEWorldHost> HostOf(const std::string& playerId) const;

    /// Whether a client watches the player's own view. A base that nothing but its generators runs in, and that no
    /// client watches, rests: the step leaves it until someone looks at the player (`FindPlayer`, `HostOf`, a
    /// snapshot) or it changes, and then brings it up to the time at once, as a restart does from a save. Unset, every
    /// player is watched.
    std::function<bool(const std::string& playerId)> IsWatched;
    /// Whether the player's base rests.
    bool IsResting(const std::string& playerId) const { return m_resting.contains(playerId); }
    std::vector<std::string> PlayerIds() const;
    /// The factions that the world's players belong to.
    const std::set<String>& PlayerFactions() const { return m_playerFactions; }

    // What the rules' steps look at.
    //
    // A rule's step need not look at every player: what it finds for a player changes only when the player's state
    // changes, or when a time that the rule noted for the player comes. The world hears of the first wherever it
    // hears of a change to save (a record to the player, `NoteChanged`, the player's order, a new or loaded player),
    // and each rule tells it the second with `WakeAt`. Looking at a player that did not change finds nothing, so a
    // rule that is told of more than changed still steps as if it looked at everyone.

    /// The players that `rule`'s step must look at now, in the order of their ids: every player at the rule's first
    /// step; then those whose state changed since its last step, and those whose time it noted has come. Each time
    /// noted for them is forgotten: the rule notes it again if it still waits.
    std::vector<std::string> PlayersToStep(std::string_view rule);
    /// Marks the player as changed for every rule's next step.
    void Stir(const std::string& playerId);
    /// Marks every player as changed for `rule`'s next step, as when something that all of them follow changed.
    void StirAll(std::string_view rule);
    /// Has `rule`'s step look at the player again at the first step at or after `time`.
    void WakeAt(std::string_view rule, const std::string& playerId, int64_t time);
    /// How many players `rule`'s last step looked at.
    size_t PlayersLastStepped(std::string_view rule) const;
    /// Sends what the rules queued: the dispatched actions, then each player's and alliance's records.
    void Flush();

    // The views.

    /// What a new subscription of the player to `destination` starts with; nothing for a destination that the
    /// player may not see or that this world does not carry.
    std::optional<Bytes> Snapshot(const std::string& playerId, const std::string& destination) const;

    // Time.

    /// One step of the world at the current time: fleets move, land, mine and fight, buildings and training finish.
    void Step();
    /// Moves the world's clock ahead of real time, for tests.
    void AdvanceClock(std::chrono::milliseconds by) { m_clockOffset += by.count(); }
    /// Stops the clock where it is, for tests on a busy machine: from then on only `AdvanceClock` moves it.
    void HoldClock();
    /// Reads the time of the process's `Clock` from now on instead of the system's, for a test whose client runs on
    /// a stepped clock in the same process: both then keep one time, however slowly the machine runs the frames.
    void FollowProcessClock() { m_followsProcessClock = true; }

    /// Writes the whole world to the store, in one transaction, so that a crash leaves the previous save whole. Only
    /// the parts that changed are written.
    void Save() const;
    /// Writes what an order of the player changed, in one transaction, before the order is answered: the nodes
    /// (which list the fleets) where the player's fleets were at the player's last order and are now, and
    /// those that reported a change (all the nodes of a sector that reported one of its own); the rest of the shared
    /// parts (the galaxy, the sectors that reported a change, the list of the fleets, the fleets of no player not yet
    /// written, the rules' shared state); the player's own parts (the content, the fleets and the rules' entries for
    /// the player), and those of every other player whose world reported a change since the last save. So a killed
    /// server never finds a node's lists behind the fleets they name. A part that did not change is not written
    /// again.
    void Save(const std::string& playerId) const { Save(std::set<std::string>{playerId}); }
    /// The same for the orders of several players at once, in one transaction. Of the players in `fleetsOnly`, whose
    /// orders only moved their fleets, the fleets and the rules' entries are written, and their own content only if
    /// it reported a change: what else moved in it since its last save follows from the clock.
    void Save(const std::set<std::string>& players, const std::set<std::string>& fleetsOnly = {}) const;
    /// Writes a tick of game time in one transaction: the shared parts, every player's fleet that changed in it (a
    /// fleet's own records tell its owner of nothing else; a fleet that leaves the galaxy writes its owner, whose
    /// content lists it and takes back its units), and the own parts of the players to whom it reported a change; of
    /// the nodes, those that the tick changed (that reported a change, list a fleet that changed or hold a battle) and
    /// the next ones in turn (at least `NodesPerStep`, and enough that each is offered within ten seconds). What else a
    /// tick changes of a player follows from the clock, and comes out the same when a restart plays it again from the
    /// player's last save, so a tick in which nothing happened writes nothing, however many players there are.
    void SaveStep();
    /// At least this many nodes in turn are written by a `SaveStep`, whether or not they reported a change.
    static constexpr size_t NodesPerStep = 2;

    IServiceContext& Services() { return *m_services; }
    /// The English text of a text id of the content, for the words of a refusal; the id itself where the content
    /// has no such text.
    String Text(const String& id) const;

    // Battles.

    /// A round's length when the combat settings give none.
    static constexpr int64_t DefaultRoundMillis = 8000;
    /// Each fleet's ships that still have their hull, by unit template, by fleet id.
    using FleetUnits = FTUEFleetUnits;
    /// Hears of a battle that ended in the last step, after its losers were destroyed; `unitsBefore` holds what each of
    /// its fleets had before.
    std::function<void(const FTUESpaceNodeContent& node, const FTUECombat& combat, const FleetUnits& unitsBefore)>
        BattleEnded;
    /// Hears of a priority target that arriving fleets beat, after its guards were destroyed and the victors paid
    /// their hull; `unitsBefore` holds what each of those fleets had before.
    std::function<void(const FTUESpaceNodeContent& node, const std::vector<Ref<FTUEFleet>>& victors,
                       const std::vector<Ref<FTUEFleet>>& guards, const FleetUnits& unitsBefore)>
        GuardDefeated;
    /// Offered the damaged units of a fleet that lands at home, with the hull they lack; true when it took them (to
    /// be repaired), false when they go back to the inventory as they are.
    std::function<bool(const std::string& playerId, const String& unit, int64_t count, int64_t hullToRepair)>
        DamagedUnitsLanded;
    /// Told of a commander's flagship that comes home lacking hull, from a fleet that landed or was destroyed (then it
    /// lacks all of it).
    std::function<void(const std::string& playerId, const String& commanderId, int64_t hullToRepair)> FlagshipReturned;
    /// Told of a research level that a player's lab finished, by its time, a rush or at once: the skill tree that
    /// lays the research out, the node and the level reached, counted from 0.
    std::function<void(const std::string& playerId, const String& skillTree, const String& node, int32_t levelIndex)>
        ResearchFinished;
    /// Told of a tier of a special project's prize track that a player's points reached, as its reward is granted.
    struct PrizeTier {
        std::string ProjectId;
        /// The text ids of the project's name and of the scope it runs at.
        String Name;
        String Scope;
        /// The tier's label, the reward and the player's points then.
        String Label;
        String Reward;
        int64_t Points = 0;
    };
    std::function<void(const std::string& playerId, const PrizeTier& tier)> PrizeTierReached;
    /// Told of a player's fleet that stopped mining at its node, with the resource and the amount that it mined there.
    std::function<void(const std::string& playerId, const FTUEFleet& fleet, const String& resource, int64_t amount)>
        MiningStopped;
    /// Told of a player's building that finished its construction or an upgrade, by its time or a rush.
    std::function<void(const std::string& playerId, const FTUEBuilding& building)> BuildingFinished;
    /// Told of a player's operation that finished, by its time or a rush: the operation's template.
    std::function<void(const std::string& playerId, const String& operation)> OperationFinished;
    /// Told of a player's base that was moved by force, from the planet that the other faction took.
    std::function<void(const std::string& playerId, const FTUESpaceNodeContent& from, const FTUESpaceNodeContent& to)>
        BaseForcedToMove;

    // Computer fleets.

    /// How many of its faction's first trainable ship a computer fleet holds its node with, and of their first ship
    /// the corsairs' fleet: a new player needs most of the starting fleet to beat one.
    static constexpr int64_t ComputerFleetSize = 32;
    /// A node that a computer fleet holds, and when a new one comes after the last was destroyed (0 while one is
    /// there).
    struct HeldNode {
        std::string Faction;
        int64_t ReturnsAt = 0;
    };
    /// The nodes that computer fleets hold, by node id: in each frontier sector, its second planet, held by the faction
    /// whose capital is the farther; in each faction's sector, its third planet, held by the sector's corsairs (the
    /// faction "None") as a priority target.
    const std::map<std::string, HeldNode>& HeldNodes() const { return m_heldNodes; }

    /// Queues a record for a player's or an alliance's destination.
    void Queue(const String& destination, FinishedBuffer message, MessageTypes type);
    /// Marks the player's own parts as changed, for rules that changed the player's state without a record to the
    /// player: they are written with the next save.
    void NoteChanged(const std::string& playerId) {
        if (!m_players.contains(playerId)) return;
        m_reportedPlayers.insert(playerId);
        Stir(playerId);
    }

    /// State that another set of rules keeps for this world, made on first use and gone with the world.
    template <class T>
    T& Extension() {
        auto& slot = m_extensions[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    /// Whose entries a map of saved state holds.
    enum class Entries {
        /// Anyone's, or anything's: every save offers the store those that are not a player's.
        Any,
        /// Only players', by player id: each is written with its player alone.
        OfPlayers,
    };
    /// State that another set of rules keeps in the world's save under its own `name`: read back from the save on its
    /// first use, and written with the world. `T` is described (`Describe`) or a list or map of described values; one
    /// name always holds one type. Throws `StoreSpoiled`, naming the record, for a save that does not read as `T`: the
    /// rules read theirs as the world opens (`GameBackend`), so that a spoiled one stops the start.
    template <class T>
    T& SavedExtension(const std::string& name, Entries entries = Entries::Any) {
        SavedState& slot = m_saved[name];
        slot.IsOfPlayers = entries == Entries::OfPlayers;
        if (!slot.Value) {
            auto value = std::make_shared<T>(ReadSaved<T>(name, slot.Loaded));
            slot.Value = value;
            slot.Write = [value] { return ToJson(*value); };
            // A map by text, such as one entry a player, is kept as one part an entry, so that an order writes only
            // the entry of its player. State of another shape names its entries itself, as `SavedEntries(value)` and
            // `SavedEntry(value, key)`, and reads them back as an object of those entries by key.
            if constexpr (requires {
                              { SavedEntries(*value) } -> std::same_as<std::vector<std::string>>;
                              { SavedEntry(*value, std::string()) } -> std::same_as<std::optional<Json>>;
                          }) {
                slot.Entries = [value] { return SavedEntries(*value); };
                slot.WriteEntry = [value](const std::string& key) { return SavedEntry(*value, key); };
            } else if constexpr (requires {
                                     value->Find(String());
                                     value->begin()->first.Str();
                                 }) {
                slot.Entries = [value] {
                    std::vector<std::string> keys;
                    for (const auto& [key, entry] : *value) keys.push_back(key.Str());
                    return keys;
                };
                slot.WriteEntry = [value](const std::string& key) -> std::optional<Json> {
                    const auto* entry = value->Find(String(key));
                    return entry ? std::optional(ToJson(*entry)) : std::nullopt;
                };
            }
        }
        return *static_cast<T*>(slot.Value.get());
    }

    /// Faction leadership events run back to back, each as long as the shared constants' interval, from the start of
    /// the universe clock: when the one that runs now ends; 0 without an interval.
    int64_t FactionLeadershipEventEnd() const;

private:
    /// Sets that end on the galaxy, and shows the galaxy's view anew to whoever watches it once an event has ended.
    void StepFactionLeadershipEvent();

    class PlayerHost;
    template <class T>
    T ReadSaved(const std::string& name, const Json& loaded) const {
        if (loaded.is_null()) return T();
        try {
            return FromJson<T>(loaded);
        } catch (const std::exception&) {
            RefuseSaved(name, loaded, [](const Json& entries) {
                try {
                    FromJson<T>(entries);
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            });
        }
    }
    /// Refuses the saved state of the rule `name` that does not read, by the row of the first of its entries that
    /// does not read alone, or else by the rule's own record.
    [[noreturn]] void RefuseSaved(const std::string& name, const Json& loaded,
                                  const std::function<bool(const Json& entries)>& reads) const;
    struct SavedState {
        /// What the save held, until the rules first use it.
        Json Loaded;
        std::shared_ptr<void> Value;
        std::function<Json()> Write;
        /// For a map by text: its keys, and each entry's content (none once it is gone).
        std::function<std::vector<std::string>()> Entries;
        std::function<std::optional<Json>(const std::string&)> WriteEntry;
        bool IsOfPlayers = false;
    };

    void CreateGalaxy();
    void ChooseHeldNodes();
    /// Brings back the computer fleets whose time has come.
    void SpawnComputerFleets();
    /// What a sector's new subscriber sees of the fleets in it: the groups under way in sight of its nodes, and their
    /// owners.
    void ShowFleetsOf(FTUESectorContent& sector) const;
    void Load(const std::map<std::string, Json>& saved);
    /// Stores the world file of an older server as the store's parts.
    void Import(const Path& legacyFile);
    int64_t SavedClockOffset() const;
    /// Runs `write` in one transaction.
    void Commit(const std::function<void()>& write) const;
    /// The changes reported to the world that a save wrote.
    struct Reports {
        std::set<std::string> Players, Sectors, Nodes;
    };
    /// Once the transaction that wrote `written` rolled back: the caches of what is stored go back to what the store
    /// holds, and what it wrote is written again.
    void Forget(Reports& written) const;

    // These write in the transaction that is open.

    /// The clock, the held nodes, the galaxy, the sectors (all of them, or those that reported a change and those not
    /// yet stored), the order of the fleets, the fleets of no player (all of them, or those not yet stored), the rules
    /// that are not kept by entry and the entries that are not a player's. `all` is for a tick and a whole save.
    void SaveShared(bool all) const;
    /// The nodes: all of them, or those that reported a change, those that list or listed a fleet whose part was
    /// written or removed in the open transaction, those whose fleet lists changed since they were written, and those
    /// not yet stored. It goes last, after the fleets.
    void SaveNodes(bool all) const;
    /// Writes a node without the lists of its fleets, whose entries are rows of their own, and those of them that
    /// changed.
    void SaveNode(const std::string& id, Json node) const;
    /// The node as it was saved, with the lists that its entries' rows hold (unless not `putBack`); the entries are
    /// known as stored from then on.
    Json NodeWithItsLists(const std::string& id, Json node, const std::map<std::string, Json>& saved,
                          bool putBack = true) const;
    /// A mark of the fleets that the node lists, which changes when they change.
    static size_t ListsOf(const FTUESpaceNodeContent& node);
    /// The player's content, fleets and rule entries.
    void SavePlayer(const std::string& playerId) const;
    /// The nodes that the player's fleets are at, or travel from and to.
    std::set<std::string> NodesOf(const std::string& playerId) const;
    /// The nodes that the fleet is at, or travels from and to.
    static std::set<std::string> NodesOf(const FTUEFleet& fleet);
    /// The own parts of `players` and of the owners in `m_ownersToSave`.
    void SaveOwners(const std::set<std::string>& players) const;
    /// Every player's fleet that changed, without its owner.
    void SaveChangedFleets() const;
    /// The player's fleets and the rules' entries for the player, without the player's content.
    void SaveFleetsOf(const std::string& playerId) const;
    /// The fleets' places in their order; the parts of fleets that are gone are removed.
    void SaveFleetList() const;
    /// True when the fleet's part changed; the nodes that listed it then and list it now are written with it.
    bool SaveFleet(const FTUEFleet& fleet) const;
    void SaveRuleEntry(const std::string& rule, const SavedState& slot, const std::string& key) const;
    /// Queues a record that reports no change that a save must keep.
    void QueueUnchanged(const String& destination, FinishedBuffer message, MessageTypes type);
    void ReturnUnitsOfLeavingFleets(const std::vector<std::pair<Ref<PlayerHost>, Ref<FTUEFleet>>>& fleets);
    /// Marks what a report to `destination` says changed: a player, a sector and all its nodes, or a node.
    void NoteReport(const String& destination);
    /// Hands a stream to the subscribers of a world destination id.
    void Send(const Bytes& stream, const String& destination);
    /// The push destination of a world destination id.
    std::string PushDestination(const String& destination) const;

    Store& m_store;
    Deliver m_deliver;
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_definitions;
    Map<String, String> m_texts;
    Ref<FTUEGalaxyContent> m_galaxy;
    std::map<std::string, Ref<PlayerHost>> m_players;
    /// The players whose bases the step runs, and those whose bases rest (`IsWatched`).
    std::set<std::string> m_active;
    mutable std::set<std::string> m_resting;
    /// Runs the player's buildings up to the current time and queues what they report.
    void StepBase(const std::string& playerId, PlayerHost& host);
    /// Brings a resting base up to the current time, and has the step run it again.
    void Wake(const std::string& playerId) const;
    std::set<String> m_playerFactions;
    std::vector<Action> m_actions;
    /// Records waiting for a player's or an alliance's destination, by its world id.
    std::map<std::string, std::pair<MessageBuffers, MessageTypeList>> m_queued;
    std::map<std::string, HeldNode> m_heldNodes;
    // The first frame checks every player's slots, which a saved world may have left behind its requirements.
    bool m_checkRequirements = true;
    int64_t m_clockOffset = 0;
    bool m_followsProcessClock = false;
    /// The time that the clock runs on, before it is held or moved on.
    int64_t RealNow() const;
    /// The real time at which the clock was held, if it was.
    std::optional<int64_t> m_heldAt;
    std::map<std::type_index, std::shared_ptr<void>> m_extensions;
    std::map<std::string, SavedState> m_saved;
    /// A fleet that has a part in the store: its owner, and the nodes that listed it when the part was written.
    struct StoredFleet {
        std::string Owner;
        std::set<std::string> Nodes;
    };
    /// The fleets that have a part in the store, and the rule entries that have one.
    mutable std::map<std::string, StoredFleet> m_storedFleets;
    mutable std::vector<String> m_storedFleetOrder;
    /// Each stored fleet's place in the order, and the place of the next one.
    mutable std::map<std::string, int64_t> m_fleetPlaces;
    mutable int64_t m_nextFleetPlace = 0;
    /// Whether the fleets' order was read from the one record of an older store, which the next save removes.
    mutable bool m_isFleetListKept = false;
    mutable std::map<std::string, std::set<std::string>> m_storedEntries;
    /// The entries of each node's lists that are stored, by list, with their places.
    mutable std::map<std::string, std::map<std::string, std::map<std::string, std::vector<int64_t>>>> m_storedNodeLists;
    /// Once a save was rolled back, the stored entries of a node are read from the store before it is written.
    mutable bool m_isNodeListsUnknown = false;
    /// The members of each player's world that are stored as parts of their own.
    mutable std::map<std::string, std::set<std::string>> m_storedPlayerPieces;
    /// The rules kept by entry that an older save kept as one document, until that is removed.
    mutable std::set<std::string> m_wholeRules;
    /// Where the next `SaveStep` goes on with the nodes.
    size_t m_nextNodeToSave = 0;
    /// What each rule's step looks at next (`PlayersToStep`), by the rule's name.
    struct RuleVisits {
        bool HasStepped = false;
        std::set<std::string> Stirred;
        std::set<std::pair<int64_t, std::string>> Due;
        std::map<std::string, int64_t> DueOf;
        size_t LastStepped = 0;
    };
    std::map<std::string, RuleVisits, std::less<>> m_ruleVisits;
    /// The players to whom the world reported a change since the last save.
    mutable std::set<std::string> m_reportedPlayers;
    /// The sectors that reported a change of theirs, or of one of their nodes, since the last save.
    mutable std::set<std::string> m_reportedSectors;
    /// The nodes that reported a change since the last save, or that an order may have changed.
    mutable std::set<std::string> m_reportedNodes;
    /// The sectors that have a part of their own in the store, without their nodes, and the nodes that have one.
    mutable std::set<std::string> m_storedSectors;
    mutable std::set<std::string> m_storedNodes;
    /// By node, the mark of its fleet lists when its part was written (`ListsOf`).
    mutable std::map<std::string, size_t> m_storedLists;
    /// By player, the nodes where the player's fleets were at the player's last order.
    mutable std::map<std::string, std::set<std::string>> m_nodesOf;
    /// The owners of fleets whose parts were written or removed in the open transaction, whose own parts go with them.
    mutable std::set<std::string> m_ownersToSave;
    /// What puts back the caches of what is stored, should the open transaction roll back: the entries of what it
    /// removed.
    mutable std::vector<std::function<void()>> m_undo;
};

}  // namespace Brask::DevServer
