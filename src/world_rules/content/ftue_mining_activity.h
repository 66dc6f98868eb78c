#pragma once

#include "core/fields.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class FTUEFleet;
class FTUEFleetMining;
class FTUESpaceNodeContent;

/// One mining step of one fleet.
class FTUEMiningResult final : public Object {
public:
    static void Describe(Fields<FTUEMiningResult>& fields);

    String Resource;
    int64_t Time = 0;
    double Amount = 0;
    /// The node has less than one unit left.
    bool Exhausted = false;
};

/// The remaining resource of a minable node and the fleets that mine it.
class FTUEMiningActivity final : public Object {
public:
    static void Describe(Fields<FTUEMiningActivity>& fields);

    void CreateNew(const String& resource, int64_t amount, const Ref<FTUESpaceNodeContent>& node);
    void SetupUnsavedReferences(const FTUEGalaxyContent& galaxy, const Ref<FTUESpaceNodeContent>& node);
    void AddFleet(const Ref<FTUEFleet>& fleet);
    void RemoveFleet(const Ref<FTUEFleet>& fleet);
    /// Resource units per millisecond of all mining fleets.
    double CalculateMiningRate() const;
    void Update(int64_t currentTime);
    Ref<FTUEMiningResult> MineResources(int64_t currentTime, const FTUEFleetMining& fleetDetails);

    Ref<FTUESpaceNodeContent> SpaceNode() const { return m_spaceNode.Lock(); }

    String ResourceType;
    double RemainingResources = 0;
    std::vector<Ref<FTUEFleet>> Fleets;
    std::vector<String> FleetIds;

private:
    WeakRef<FTUESpaceNodeContent> m_spaceNode;
};

}  // namespace Brask
