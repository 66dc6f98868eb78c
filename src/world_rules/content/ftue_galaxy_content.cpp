/*
 * Builds the local galaxy from its definition, relinks it after a load and answers lookups into it
 * by walking its lists. `CreateNew` comes first and fills `Sectors`; `SetupUnsavedReferences` then
 * passes the host on to sectors, fleets, rallies and the rally owner. After that, `Update` hands
 * the frame to the sectors, which receive the caller's two message buffers. A lookup that finds no
 * match returns null, so its result must be tested.
 */
#include "world_rules/content/ftue_galaxy_content.h"

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {

namespace {

// Shared by the sector, fleet and rally lookups. The first match in list order wins, and an empty
// list or an unknown id gives null. The items are dereferenced untested, so the lists must hold no
// null.
template <class T>
Ref<T> FirstWithId(const std::vector<Ref<T>>& items, const String& id) {
    for (const auto& item : items) {
        if (item->Id == id) return item;
    }
    return nullptr;
}

}  // namespace

// `FactionLeadershipEventEndTime` is left out because it is not saved; a new saved field has to be
// added here.
void FTUEGalaxyContent::Describe(Fields<FTUEGalaxyContent>& fields) {
    fields.Add("Sectors", &FTUEGalaxyContent::Sectors)
        .Add("Fleets", &FTUEGalaxyContent::Fleets)
        .Add("RallyList", &FTUEGalaxyContent::RallyList)
        .Add("RallyOwner", &FTUEGalaxyContent::RallyOwner)
        .Add("DominionLeader", &FTUEGalaxyContent::DominionLeader)
        .Add("DominionLeaderContribution", &FTUEGalaxyContent::DominionLeaderContribution)
        .Add("CommonwealthLeader", &FTUEGalaxyContent::CommonwealthLeader)
        .Add("CommonwealthLeaderContribution", &FTUEGalaxyContent::CommonwealthLeaderContribution);
}

void FTUEGalaxyContent::CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& faction) {
    Sectors.clear();
    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    // A missing template provider ends in the same error as an unknown galaxy.
    const auto galaxy = templates ? templates->FindData<GalaxyDefinitionData>(GALAXY_TEMPLATE) : nullptr;
    if (!galaxy) throw KeyNotFoundError(fmt::format("The galaxy \"{}\" is not defined", GALAXY_TEMPLATE));
    const String opposing = Brask::Faction::GetOpposingFaction(faction);
    for (size_t i = 0; i < galaxy->Sectors.size(); ++i) {
        const auto& entry = galaxy->Sectors[i];
        const auto sectorDef = templates->FindData<SectorDefinitionData>(entry->Template);
        if (!sectorDef) throw KeyNotFoundError(fmt::format("The sector \"{}\" is not defined", entry->Template));
        // The opposing faction's sectors are left out, but still counted, so ids keep the definition's positions.
        if (sectorDef->Faction == opposing) continue;
        auto sector = Make<FTUESectorContent>();
        // With three entries of which entry 1 belongs to the opposing faction, the ids made are
        // ftue_sector_0 and ftue_sector_2.
        sector->CreateNew(services, ftueService, fmt::format("{}{}", SECTOR_ID_PREFIX, i), entry->Template,
                          entry->Position.x, entry->Position.y);
        Sectors.push_back(sector);
    }
    // Fleets, rallies and their owner arise during play and not from the definition, so a new
    // galaxy starts without them.
    Fleets.clear();
    RallyList.clear();
    RallyOwner = nullptr;
}

// `FTUEMiningActivity` finds its fleets again through `GetFleet`, so `Fleets` must be loaded
// before relinking starts.
void FTUEGalaxyContent::SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService) {
    for (const auto& sector : Sectors) sector->SetupUnsavedReferences(services, ftueService);
    for (const auto& fleet : Fleets) fleet->SetupUnsavedReferences(ftueService);
    for (const auto& rally : RallyList) rally->SetupUnsavedReferences(ftueService);
    if (RallyOwner) RallyOwner->SetupUnsavedReferences(services, ftueService);
}

void FTUEGalaxyContent::Update(IServiceContext& services, IFTUEWorldHost& ftueService, MessageBuffers& messageBytes,
                               MessageTypeList& messageTypes) {
    // Keeps this object alive until the loop ends, even if a sector's update makes the host let go
    // of the galaxy.
    const Ref<FTUEGalaxyContent> self(this);
    // The loop walks a copy, so a change to `Sectors` during an update cannot invalidate the
    // iteration.
    const auto sectors = Sectors;
    for (const auto& sector : sectors) sector->Update(services, ftueService, messageBytes, messageTypes);
}

Ref<FTUESectorContent> FTUEGalaxyContent::GetSector(const String& sectorId) const {
    return FirstWithId(Sectors, sectorId);
}

// Where sectors share a template, the one earliest in the definition is returned.
Ref<FTUESectorContent> FTUEGalaxyContent::GetSectorByTemplate(const String& sectorTemplate) const {
    for (const auto& sector : Sectors) {
        if (sector->Template == sectorTemplate) return sector;
    }
    return nullptr;
}

Ref<FTUESpaceNodeContent> FTUEGalaxyContent::GetSpaceNode(const String& spaceNodeId) const {
    for (const auto& sector : Sectors) {
        if (auto node = sector->GetSpaceNode(spaceNodeId)) return node;
    }
    return nullptr;
}

Ref<FTUESpaceNodeContent> FTUEGalaxyContent::GetSpaceNodeByTemplate(const String& spaceNodeTemplate) const {
    for (const auto& sector : Sectors) {
        if (auto node = sector->GetSpaceNodeByTemplate(spaceNodeTemplate)) return node;
    }
    return nullptr;
}

Ref<FTUEFleet> FTUEGalaxyContent::GetFleet(const String& fleetId) const {
    return FirstWithId(Fleets, fleetId);
}

void FTUEGalaxyContent::AddFleet(const Ref<FTUEFleet>& fleet) {
    Fleets.push_back(fleet);
}

// Touches the galaxy's list only. The player's active fleets and a mining activity hold entries of
// their own, which their own `RemoveFleet` methods take out.
void FTUEGalaxyContent::RemoveFleet(const Ref<FTUEFleet>& fleet) {
    RemoveFirst(Fleets, fleet);
}

Ref<FTUERally> FTUEGalaxyContent::GetRally(const String& rallyId) const {
    return FirstWithId(RallyList, rallyId);
}

void FTUEGalaxyContent::AddRally(const Ref<FTUERally>& rally) {
    RallyList.push_back(rally);
}

void FTUEGalaxyContent::RemoveRally(const Ref<FTUERally>& rally) {
    RemoveFirst(RallyList, rally);
}

}  // namespace Brask
