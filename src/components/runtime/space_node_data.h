/*
 * Presents a definition and its template as one read-only view. Most getters forward straight to
 * the template, while the last four ask the definition first and fall back to the template. The
 * view holds references to both components and copies no values out of them, so a later change to
 * either shows through the getters.
 */
#pragma once

#include "components/definitions/space_nodes.h"
#include "components/forward.h"
#include "foundation/entity/data.h"

namespace Brask {

/// A space node's definition merged with the template that it names. `ISpaceNodeDataService` hands these out.
class SpaceNodeData final : public RuntimeOnlyData<SpaceNodeData> {
public:
    using NodeTypeEnum = SpaceNodeTemplateData::NodeTypeEnum;

    // The largest radius that a definition can set for itself; a greater one gives way to the
    // template's, which has no such limit.
    static constexpr float MAX_RADIUS = 10000;

    /// A null template reads as neutral values.
    SpaceNodeData(Ref<SpaceNodeDefinitionData> definition, Ref<SpaceNodeTemplateData> nodeTemplate);

    // Needs no null check, because the constructor puts a fresh template in place of a missing
    // one.
    const Ref<ItemWithAmountData>& MiningResources() const { return m_template->MiningResources; }
    SpaceNodeTemplateData::YieldTypeEnum YieldType() const { return m_template->YieldType; }
    const String& OutgoingFleetGroupingSettings() const { return m_template->OutgoingFleetGroupingSettings; }
    bool OccupationAllowed() const { return m_template->OccupationAllowed; }
    float CullingRadius() const { return m_template->CullingRadius; }
    NodeTypeEnum NodeType() const { return m_template->NodeType; }
    bool IsPlanet() const { return NodeType() == NodeTypeEnum::Planet; }
    SpaceNodeTemplateData::CinematicNodeTypeEnum CinematicNodeType() const { return m_template->CinematicNodeType; }
    bool PlayerBaseAllowed() const { return m_template->PlayerBaseAllowed; }
    const String& MiningDropTableOverride() const { return m_template->MiningDropsOverride; }
    const String& CinematicNearCard() const { return m_template->CinematicNearCard; }
    const String& CinematicFarCard() const { return m_template->CinematicFarCard; }
    const String& CinematicMidCard() const { return m_template->CinematicMidCard; }
    const Ref<SpaceNodeSkyboxSettingsData>& SkyboxSettings() const { return m_template->SkyboxSettings; }

    // For these the definition comes first.
    const String& ActivityViewPrefabName() const;
    float HyperspaceRadius() const;
    float OutgoingHyperspaceRadius() const;
    // Null when neither the definition nor the template has sound events.
    const Ref<SoundEventsData>& SoundEvents() const;

private:
    // Must not be null: the getters that ask the definition first dereference it unchecked.
    Ref<SpaceNodeDefinitionData> m_definition;
    Ref<SpaceNodeTemplateData> m_template;
};

}  // namespace Brask
