#pragma once

#include "screens/world/world_fixture.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/service_stand_ins.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

/// The world models' services with the action registry, recording popups and navigation, and the selection, for the
/// screens that the world's players, planets and galaxies open. Screens opened by `Open` close with the test.
class WorldScreens : public WorldModels {
protected:
    WorldScreens() {
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        m_selection = m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
    }
    ~WorldScreens() override {
        for (const auto& provider : m_open) provider->Dispose();
    }

    template <class T>
    Ref<T> Open() {
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        m_open.push_back(provider);
        return provider;
    }

    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    Ref<IEntitySelectionService> m_selection;
    std::vector<Ref<BraskUIDataProviderBase>> m_open;
};

}  // namespace Brask
