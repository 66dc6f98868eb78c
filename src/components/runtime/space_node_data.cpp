/*
 * Resolves each value that both the definition and the template can give: the definition's own
 * value wins unless it counts as unset, and then the template's is returned. The choice is made
 * anew at each call.
 */
#include "components/runtime/space_node_data.h"

#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "core/numbers.h"

namespace Brask {

namespace {

// Above MAX_RADIUS or about 0 means unset: 0 and 10001 give the fallback, 10000 is kept. The
// fallback is returned unchecked.
float ChooseRadius(float own, float fallback) {
    return own > SpaceNodeData::MAX_RADIUS || Approximately(own, 0) ? fallback : own;
}

}  // namespace

SpaceNodeData::SpaceNodeData(Ref<SpaceNodeDefinitionData> definition, Ref<SpaceNodeTemplateData> nodeTemplate)
    : m_definition(std::move(definition)), m_template(std::move(nodeTemplate)) {
    // Tests the member, since the parameter has been moved from.
    if (m_template) return;
    m_template = Make<SpaceNodeTemplateData>();
    m_template->NodeType = NodeTypeEnum::None;
}

const String& SpaceNodeData::ActivityViewPrefabName() const {
    const String& own = m_definition->ActivityViewPrefabName;
    return own.IsNullOrEmpty() ? m_template->ActivityViewPrefabName : own;
}

float SpaceNodeData::HyperspaceRadius() const {
    return ChooseRadius(m_definition->HyperspaceRadius, m_template->HyperspaceRadius);
}

float SpaceNodeData::OutgoingHyperspaceRadius() const {
    return ChooseRadius(m_definition->OutgoingHyperspaceRadius, m_template->OutgoingHyperspaceRadius);
}

const Ref<SoundEventsData>& SpaceNodeData::SoundEvents() const {
    return m_definition->SoundEvents ? m_definition->SoundEvents : m_template->SoundEvents;
}

}  // namespace Brask
