/*
 * Keeps three faction configurations for the life of the service and routes faction ids to them.
 * The constructor makes them empty; `Initialize` then looks up each faction's template, fills the
 * matching configuration and gives the shared slot template to the two playable factions. Since
 * filling appends, a repeated `Initialize` needs `CleanUp` before it.
 */
#include "definitions/faction_config_provider_service.h"

#include "components/definitions/faction.h"
#include "definitions/faction_config.h"

namespace Brask {

// The configurations take the database from the member, because the parameter has been moved from
// by then.
FactionConfigProviderService::FactionConfigProviderService(IServiceContext& serviceContext,
                                                           Ref<IDefinitionDatabase> definitionDatabase)
    : m_definitionDatabase(std::move(definitionDatabase)),
      m_dominionConfig(Make<FactionConfig>(m_definitionDatabase, serviceContext)),
      m_commonwealthConfig(Make<FactionConfig>(m_definitionDatabase, serviceContext)),
      m_noneFactionConfig(Make<FactionConfig>(m_definitionDatabase, serviceContext)) {}

Ref<IFactionConfig> FactionConfigProviderService::Dominion() const {
    return m_dominionConfig;
}

Ref<IFactionConfig> FactionConfigProviderService::Commonwealth() const {
    return m_commonwealthConfig;
}

Ref<IFactionConfig> FactionConfigProviderService::None() const {
    return m_noneFactionConfig;
}

Ref<IFactionConfig> FactionConfigProviderService::GetFactionConfig(std::string_view faction) const {
    if (Faction::IsDominion(faction)) return m_dominionConfig;
    if (Faction::IsCommonwealth(faction)) return m_commonwealthConfig;
    if (EqualsIgnoreCase(faction, Faction::None)) return m_noneFactionConfig;
    throw Error(fmt::format("Unknown Faction: {}", faction));
}

// The configuration objects themselves survive, so references handed out earlier stay valid and
// see the next fill.
void FactionConfigProviderService::CleanUp() {
    m_dominionConfig->CleanUp();
    m_commonwealthConfig->CleanUp();
    m_noneFactionConfig->CleanUp();
}

void FactionConfigProviderService::Initialize() {
    if (auto config = m_definitionDatabase->TryGetDefinition(FACTION_CONFIG_DOMINION)) {
        m_dominionConfig->Initialize(*config, "Dominion", Faction::Dominion);
    }
    if (auto config = m_definitionDatabase->TryGetDefinition(FACTION_CONFIG_COMMONWEALTH)) {
        m_commonwealthConfig->Initialize(*config, "Commonwealth", Faction::Commonwealth);
    }
    if (auto config = m_definitionDatabase->TryGetDefinition(FACTION_CONFIG_NONE)) {
        m_noneFactionConfig->Initialize(*config, "None", Faction::None);
    }
    // Comes after the fills above, so build menu buildings precede slot buildings and a look-up by
    // name or type meets them first. The configuration of no faction gets no slots.
    if (auto slots = m_definitionDatabase->TryGetDefinition(BUILDINGSLOT_CONFIG)) {
        m_dominionConfig->InitializeBuildingSlots(*slots, /*isDominion=*/true, /*isNewCommonwealth=*/false);
        m_commonwealthConfig->InitializeBuildingSlots(*slots, /*isDominion=*/false, /*isNewCommonwealth=*/true);
    }
}

}  // namespace Brask
