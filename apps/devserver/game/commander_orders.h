#pragma once

#include "components/messages/commanders.h"
#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUECommander;
}

namespace Brask::DevServer {

/// The player's commander orders: recruiting, and spending and resetting the skill points of a commander's
/// expertise. Each checks everything before it changes anything, and throws `RefusedOrder` when it cannot be carried
/// out; what it changed is queued for the player's subscription.
class CommanderOrders {
public:
    /// The longest name a recruit may be given.
    static constexpr size_t MaxNameLength = 32;

    CommanderOrders(LiveWorld& world, std::string playerId);

    /// A new commander of the faction's offer, while the player's buildings have room for one more.
    void Recruit(const RecruitCommanderRequestData& request);
    /// One point into a node of one of the commander's skill trees, within the node's levels and requirements.
    void ApplySkillPoint(const std::string& commanderId, const std::string& expertise, const std::string& node);
    /// Gives back every point spent in that tree.
    void ResetExpertise(const std::string& commanderId, const std::string& expertise);

    /// Gives back every point spent in any of the commander's trees; refused when none is spent.
    void ResetAllExpertise(const std::string& commanderId);
    /// Skill points for the commander to spend, outside its levels' own; at most `MaxSkillPoints` held.
    void GrantSkillPoints(const std::string& commanderId, int32_t points);
    static constexpr int32_t MaxSkillPoints = 100'000;

    /// Fits a mod of the player's inventory into a free slot of its type on the commander's flagship, while the
    /// commander's fleet is at home and the commander's level is at least the mod's. The mod leaves the inventory.
    Ref<ModEquipResultData> EquipMod(const std::string& commanderId, const std::string& mod);
    /// Takes a fitted mod off the flagship, while its fleet is at home, back into the inventory.
    Ref<ModUnequipResultData> UnequipMod(const std::string& commanderId, const std::string& mod);
    /// Sends the buffs of every commander's mods, on the commander and on the fleet that the commander leads.
    void SendModBuffs();
    /// What a new subscription to the player's destination needs besides the player: those buffs.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);
    /// Whether `destination` is the view of a commander's fleet preview, which the fleet creation screen opens.
    static bool IsFleetPreview(const std::string& destination);
    /// What a new subscription to the fleet preview of one of the player's commanders reads: the stats of every unit
    /// type in a fleet of that commander. Nothing for a commander that is not the player's.
    static Bytes FleetPreview(LiveWorld& world, const std::string& playerId, const std::string& destination);

    /// How many commanders the player's buildings have room for.
    int64_t CommanderCapacity() const;

    /// Experience for the commander: it rises through the levels of its level table whose required experience it
    /// reaches, gaining their skill points and, once at home, their flagship. Sends the commander's records.
    void GrantXp(FTUECommander& commander, int64_t xp);
    /// Commanders whose fleets mine earn the mining settings' experience for each second of it.
    static void StepAll(LiveWorld& world);
    /// The experience that the commander of the fleet was paid since the fleet started mining; 0 for a fleet that does
    /// not mine, and after the next `StepAll` for one that stopped.
    static int64_t MiningXpPaid(LiveWorld& world, const std::string& fleetId);

private:
    Ref<FTUECommander> OwnCommander(const std::string& commanderId) const;
    /// The expertise name as the commander's definition spells it.
    String ExpertiseOf(const FTUECommander& commander, const std::string& expertise) const;
    void SendExpertise(const FTUECommander& commander);
    void SendFlagship(const FTUECommander& commander);
    /// The mod went out of the inventory onto the flagship, or back: sends the inventory, the buffs and the flagship.
    void SendFitting(const FTUECommander& commander, const String& mod, bool fitted);
    /// The commander's buffs and, while it leads one, its fleet's.
    void AppendModBuffs(const FTUECommander& commander, MessageBuffers& bytes, MessageTypeList& types) const;

    LiveWorld& m_world;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
