/*
 * Answers which requirements each HUD element has from a single configuration definition, found by
 * template name on demand and then kept. Each public getter hands `Get` a pointer to its member;
 * `Get` runs the virtual `Init`, through which a subclass picks another template, and reads that
 * member. `Initialize` must come before the first getter, since the search goes through the
 * service context.
 */
#include "services/game/ui/hud_element_config_service.h"

#include "components/definitions/presentation.h"
#include "definitions/entity_template_provider.h"
#include "engine/assets/resources.h"
#include "foundation/entity/entity_manager.h"

namespace Brask {

using Config = HudElementConfigDefinitionData;

void HudElementConfigService::Load(const String& templateName) {
    // A search that finds nothing leaves the reference null, so the next getter call searches
    // again.
    if (m_hudElementConfigDefinition) return;
    m_hudElementConfigDefinition =
        m_services->EntityManager()->EntityTemplateProvider()->FindData<Config>(templateName);
}

auto HudElementConfigService::Get(Requirements Config::* element) -> Requirements {
    // Called on each request rather than once, which lets definitions that arrive later still be
    // picked up.
    Init();
    return m_hudElementConfigDefinition ? (*m_hudElementConfigDefinition).*element : nullptr;
}

auto HudElementConfigService::GalaxyButtonRequirements() -> Requirements {
    return Get(&Config::GalaxyButton);
}

auto HudElementConfigService::SectorButtonRequirements() -> Requirements {
    return Get(&Config::SectorButton);
}

auto HudElementConfigService::BaseButtonRequirements() -> Requirements {
    return Get(&Config::BaseButton);
}

auto HudElementConfigService::ChatElementRequirements() -> Requirements {
    return Get(&Config::ChatElement);
}

auto HudElementConfigService::PostFTUEElementRequirements() -> Requirements {
    return Get(&Config::PostFTUEElements);
}

auto HudElementConfigService::ResourcesRequirements() -> Requirements {
    return Get(&Config::Resources);
}

auto HudElementConfigService::CommanderRequirements() -> Requirements {
    return Get(&Config::Commander);
}

auto HudElementConfigService::CloseActivityViewRequirements() -> Requirements {
    return Get(&Config::CloseActivityView);
}

auto HudElementConfigService::PostVideoElementRequirements() -> Requirements {
    return Get(&Config::PostVideoElements);
}

}  // namespace Brask
