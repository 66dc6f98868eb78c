/*
 * Builds a sector of the local world from its template and answers for it afterwards. Points of
 * interest and asteroid spawn positions both become space nodes in one list, which the lookups,
 * the tick and the re-linking then walk. The definition and the nodes' link to their sector are
 * not among the described fields, so SetupUnsavedReferences has to run before code that relies on
 * them. Client updates are queued on the world host and built from the state found when the queued
 * action runs.
 */
#include "world_rules/content/ftue_sector_content.h"

#include <algorithm>
#include <cmath>

#include "components/definitions/galaxy.h"
#include "components/definitions/loot.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/galaxy_fb_builder.h"
#include "world_rules/wire/sector_fb_builder.h"

namespace Brask {

namespace {

// Throws instead of returning null, so callers can use the reference unchecked. The reference owns
// nothing and is good only while the services keep the provider.
const IEntityTemplateProvider& TemplatesOf(IServiceContext& services) {
    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    if (!templates) throw InvalidOperationError("The local world needs the entity templates");
    return *templates;
}

// Both creation and re-linking go through here, so an unknown template stops either of them with
// its name in the error. `SectorDef` is therefore never set to null by them, and CreateNew may
// dereference it directly.
Ref<SectorDefinitionData> RequireSector(IServiceContext& services, const String& sectorTemplate) {
    auto definition = TemplatesOf(services).FindData<SectorDefinitionData>(sectorTemplate);
    if (!definition) throw KeyNotFoundError(fmt::format("The sector \"{}\" is not defined", sectorTemplate));
    return definition;
}

}  // namespace

void FTUEAsteroidField::Describe(Fields<FTUEAsteroidField>& fields) {
    fields.Add("Id", &FTUEAsteroidField::Id)
        .Add("PosX", &FTUEAsteroidField::PosX)
        .Add("PosY", &FTUEAsteroidField::PosY)
        .Add("ResourceAmt", &FTUEAsteroidField::ResourceAmt)
        .Add("Bounds", &FTUEAsteroidField::Bounds);
}

// Takes two passes, because the radius can only be measured once the centre is known. Spawn
// positions (0, 0) and (4, 0) give the centre (2, 0) and the radius 2, hence the bound (2, 0, 0,
// 2).
void FTUEAsteroidField::CreateNew(const AsteroidFieldData& definition) {
    Id = definition.Id;
    const auto& positions = definition.SpawnPositions;
    float sumX = 0, sumY = 0;
    for (const auto& position : positions) {
        sumX += position.x;
        sumY += position.y;
    }
    // A field without spawn positions has its centre at the origin and no extent.
    const float count = static_cast<float>(positions.size());
    // Without the empty check this would divide 0 by 0 and put NaN into the centre and the bound.
    PosX = positions.empty() ? 0.0f : sumX / count;
    PosY = positions.empty() ? 0.0f : sumY / count;
    ResourceAmt = 0;
    float radius = 0;
    for (const auto& position : positions) {
        const float dx = position.x - PosX, dy = position.y - PosY;
        radius = std::max(radius, std::sqrt(dx * dx + dy * dy));
    }
    Bounds = {Vector4(PosX, 0, PosY, radius)};
}

void FTUESectorContent::Describe(Fields<FTUESectorContent>& fields) {
    fields.Add("Id", &FTUESectorContent::Id)
        .Add("Template", &FTUESectorContent::Template)
        .Add("Faction", &FTUESectorContent::Faction)
        .Add("PosX", &FTUESectorContent::PosX)
        .Add("PosY", &FTUESectorContent::PosY)
        .Add("PlanetCount", &FTUESectorContent::PlanetCount)
        .Add("SpaceNodes", &FTUESectorContent::SpaceNodes)
        .Add("AsteroidFields", &FTUESectorContent::AsteroidFields)
        .Add("FleetGroups", &FTUESectorContent::FleetGroups)
        .Add("FleetOwners", &FTUESectorContent::FleetOwners)
        .Add("Conflict", &FTUESectorContent::Conflict)
        .Add("LeadershipEventTemplate", &FTUESectorContent::LeadershipEventTemplate)
        .Add("LeadershipEventInterval", &FTUESectorContent::LeadershipEventInterval)
        .Add("GovernorEvictEndsAt", &FTUESectorContent::GovernorEvictEndsAt)
        .Add("Governor", &FTUESectorContent::Governor);
}

void FTUESectorContent::CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const String& id,
                                  const String& sectorTemplate, float x, float y) {
    Id = id;
    Template = sectorTemplate;
    PosX = x;
    PosY = y;
    SectorDef = RequireSector(services, sectorTemplate);
    // Must be set before the loops below, since each node copies its faction from the sector while
    // it is created.
    Faction = SectorDef->Faction;
    PlanetCount = 0;
    SpaceNodes.clear();

    for (size_t i = 0; i < SectorDef->Pois.size(); ++i) {
        const auto& poi = SectorDef->Pois[i];
        auto node = Make<FTUESpaceNodeContent>();
        // Ids come from the index in the definition: the second point of interest of sector "s1"
        // becomes "s1_spacenode_1". Reordering the definition would therefore change which node an
        // id means.
        node->CreateNew(services, ftueService, fmt::format("{}_spacenode_{}", id, i), poi->Template, poi->Position.x,
                        poi->Position.y, this);
        SpaceNodes.push_back(node);
        // Only points of interest are counted; the asteroid nodes made below leave the count
        // alone.
        if (node->IsPlanet) ++PlanetCount;
    }

    AsteroidFields.clear();
    const auto& templates = TemplatesOf(services);
    for (size_t f = 0; f < SectorDef->AsteroidFields.size(); ++f) {
        const auto& fieldDef = SectorDef->AsteroidFields[f];
        auto field = Make<FTUEAsteroidField>();
        field->CreateNew(*fieldDef);
        AsteroidFields.push_back(field);
        for (size_t k = 0; k < fieldDef->SpawnPositions.size(); ++k) {
            // Looked up inside the loop, so a field without spawn positions needs no valid spawn
            // table. Only the first ratio's template is used, which makes the result the same on
            // every creation.
            const auto spawnTable = templates.FindData<SpawnTableDefinitionData>(fieldDef->SpawnTable);
            if (!spawnTable || spawnTable->SpawnRatios.empty() || !spawnTable->SpawnRatios.front()) {
                throw KeyNotFoundError(fmt::format("The spawn table \"{}\" spawns nothing", fieldDef->SpawnTable));
            }
            const auto& position = fieldDef->SpawnPositions[k];
            auto node = Make<FTUESpaceNodeContent>();
            // The field index comes first, then the position: the third position of field 0 in
            // "s1" is "s1_asteroid_0-2".
            node->CreateNew(services, ftueService, fmt::format("{}_asteroid_{}-{}", id, f, k),
                            spawnTable->SpawnRatios.front()->Template, position.x, position.y, this);
            SpaceNodes.push_back(node);
        }
    }
    FleetGroups.clear();
    FleetOwners.clear();
    Conflict = nullptr;
}

void FTUESectorContent::SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService) {
    // Comes first because it may throw: an undefined template then stops the call before a node or
    // the conflict has been touched.
    SectorDef = RequireSector(services, Template);
    for (const auto& node : SpaceNodes) node->SetupUnsavedReferences(ftueService, this);
    if (Conflict) Conflict->SetupUnsavedReferences(services, ftueService, *this);
}

void FTUESectorContent::Update(IServiceContext& services, IFTUEWorldHost& /*ftueService*/, MessageBuffers& messageBytes,
                               MessageTypeList& messageTypes) {
    // Iterates over a copy, so a change to `SpaceNodes` during the tick neither breaks the loop
    // nor frees a node still to be updated. A node added meanwhile waits for the next tick.
    const auto nodes = SpaceNodes;
    for (const auto& node : nodes) node->Update(services, messageBytes, messageTypes);
}

Ref<FTUESpaceNodeContent> FTUESectorContent::GetSpaceNode(const String& spaceNodeId) const {
    for (const auto& node : SpaceNodes) {
        if (node->Id == spaceNodeId) return node;
    }
    return nullptr;
}

// Several nodes can share a template, as those of one asteroid field do. The first in list order
// wins, so a point of interest goes before an asteroid node. Returns null when none matches.
Ref<FTUESpaceNodeContent> FTUESectorContent::GetSpaceNodeByTemplate(const String& nodeTemplate) const {
    for (const auto& node : SpaceNodes) {
        if (node->Template == nodeTemplate) return node;
    }
    return nullptr;
}

void FTUESectorContent::SendUpdate(IFTUEWorldHost& ftueService) {
    // The action holds only weak references, so a queued update does not keep a discarded sector
    // or world alive. If either is gone when it runs, nothing is sent.
    ftueService.Dispatch([self = WeakRef<FTUESectorContent>(this),
                          weakService = WeakRef<IFTUEWorldHost>(&ftueService)] {
        const auto sector = self.Lock();
        const auto service = weakService.Lock();
        if (!sector || !service) return;
        const auto summary =
            BuildMessage(1024, [&](auto& fbb) { return SectorFBBuilder::BuildSectorSummary(fbb, *sector); });
        service->ComposeAndSend(FBWriter::ToBytes(summary, MessageTypes::SectorSummary), sector->Id);
        // Without a galaxy the sector summary still goes out and only the snapshot is left out.
        if (const auto galaxy = service->Galaxy()) {
            const auto snapshot =
                BuildMessage(1024, [&](auto& fbb) { return GalaxyFBBuilder::BuildGalaxyOnSubscribe(fbb, *galaxy); });
            service->ComposeAndSend(FBWriter::ToBytes(snapshot, MessageTypes::GalaxyOnSubscribe),
                                    FTUEGalaxyContent::GALAXY_SUBSCRIPTION);
        }
    });
}

}  // namespace Brask
