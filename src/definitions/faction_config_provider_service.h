/*
 * Offers one configuration each for Dominion, Commonwealth and no faction, made once and refilled
 * in place. The getters hand out the interface, while the members keep the concrete type, because
 * the methods that fill a configuration are not part of `IFactionConfig`.
 */
#pragma once

#include "components/definitions/i_definition_database.h"
#include "definitions/i_faction_config.h"

namespace Brask {

class FactionConfig;
class IServiceContext;

/// Owns the three faction configurations and fills them from their templates. A missing template is no error.
class FactionConfigProviderService final : public virtual IFactionConfigProviderService {
public:
    static constexpr const char* FACTION_CONFIG_DOMINION = "factionconfig_Dominion";
    // The template's name says `Insurgency`, not Commonwealth; it is a look-up key and must match
    // the loaded definition.
    static constexpr const char* FACTION_CONFIG_COMMONWEALTH = "factionconfig_Insurgency";
    static constexpr const char* FACTION_CONFIG_NONE = "factionconfig_None";
    static constexpr const char* BUILDINGSLOT_CONFIG = "BuildingSlotConfig";

    FactionConfigProviderService(IServiceContext& serviceContext, Ref<IDefinitionDatabase> definitionDatabase);

    Ref<IFactionConfig> Dominion() const override;
    Ref<IFactionConfig> Commonwealth() const override;
    Ref<IFactionConfig> None() const override;
    Ref<IFactionConfig> GetFactionConfig(std::string_view faction) const override;
    void CleanUp() override;
    void Initialize() override;

private:
    // Must stay declared before the configurations: members are initialised in this order, and
    // theirs read it.
    Ref<IDefinitionDatabase> m_definitionDatabase;
    Ref<FactionConfig> m_dominionConfig;
    Ref<FactionConfig> m_commonwealthConfig;
    Ref<FactionConfig> m_noneFactionConfig;
};

}  // namespace Brask
