#pragma once

#include "components/forward.h"
#include "foundation/service_context.h"

namespace Brask {

/// The requirements that enable and show each element of the HUD; null while the definitions hold none.
class IHudElementConfigService : public virtual Object {
public:
    using Requirements = Ref<HudElementRequirementsData>;

    virtual void Initialize(IServiceContext& services) = 0;
    virtual Requirements GalaxyButtonRequirements() = 0;
    virtual Requirements SectorButtonRequirements() = 0;
    virtual Requirements BaseButtonRequirements() = 0;
    virtual Requirements ChatElementRequirements() = 0;
    virtual Requirements PostFTUEElementRequirements() = 0;
    virtual Requirements ResourcesRequirements() = 0;
    virtual Requirements CommanderRequirements() = 0;
    virtual Requirements CloseActivityViewRequirements() = 0;
    virtual Requirements PostVideoElementRequirements() = 0;
};

/// The HUD configuration of the live game.
class HudElementConfigService : public IHudElementConfigService {
public:
    void Initialize(IServiceContext& services) override { m_services = &services; }
    Requirements GalaxyButtonRequirements() override;
    Requirements SectorButtonRequirements() override;
    Requirements BaseButtonRequirements() override;
    Requirements ChatElementRequirements() override;
    Requirements PostFTUEElementRequirements() override;
    Requirements ResourcesRequirements() override;
    Requirements CommanderRequirements() override;
    Requirements CloseActivityViewRequirements() override;
    Requirements PostVideoElementRequirements() override;

protected:
    virtual void Init() { Load("HudElementConfig"); }
    /// Does nothing once it has succeeded.
    void Load(const String& templateName);

private:
    Requirements Get(Requirements HudElementConfigDefinitionData::* element);

    WeakRef<IServiceContext> m_services;
    Ref<HudElementConfigDefinitionData> m_hudElementConfigDefinition;
};

/// The HUD configuration of the offline first session.
class FTUEHudElementConfigService final : public HudElementConfigService {
    void Init() override { Load("HudElementConfig_FTUE"); }
};

}  // namespace Brask
