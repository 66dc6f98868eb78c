#pragma once

#include "screens/base/base_fixture.h"
#include "screens/profile/game_mode_data_provider.h"
#include "services/game/ui/hud_element_config_service.h"

namespace Brask {

/// A HUD whose post-first-session element stays hidden until the first session ends, which is what the world's
/// cameras and taps ask before they take a touch.
class FirstSessionHud {
public:
    explicit FirstSessionHud(IServiceContext& services) : m_services(&services) {
        services.RegisterServiceProvider<IRequirementsService>(m_requirements);
        services.RegisterServiceProvider<IHudElementConfigService>(Make<Config>());
        m_hud = Make<HudElementControlModel>("HudElementControl", services, nullptr);
    }
    ~FirstSessionHud() { m_hud->Dispose(); }

    /// The first session is over: a HUD built now shows the element.
    void End() {
        m_requirements->Status.Set(Over, true);
        m_hud->Dispose();
        m_hud = Make<HudElementControlModel>("HudElementControl", *m_services.Lock(), nullptr);
    }

private:
    static constexpr const char* Over = "first_session_over";

    class Config final : public IHudElementConfigService {
    public:
        void Initialize(IServiceContext&) override {}
        Requirements GalaxyButtonRequirements() override { return nullptr; }
        Requirements SectorButtonRequirements() override { return nullptr; }
        Requirements BaseButtonRequirements() override { return nullptr; }
        Requirements ChatElementRequirements() override { return nullptr; }
        Requirements PostFTUEElementRequirements() override {
            auto record = Make<HudElementRequirementsData>();
            record->VisibleRequirements = {String(Over)};
            return record;
        }
        Requirements ResourcesRequirements() override { return nullptr; }
        Requirements CommanderRequirements() override { return nullptr; }
        Requirements CloseActivityViewRequirements() override { return nullptr; }
        Requirements PostVideoElementRequirements() override { return nullptr; }
    };

    WeakRef<IServiceContext> m_services;
    Ref<DecidedRequirements> m_requirements = Make<DecidedRequirements>(*m_services.Lock());
    Ref<HudElementControlModel> m_hud;
};

}  // namespace Brask
