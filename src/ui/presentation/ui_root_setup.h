/*
 * Declares the setup that registers the UI's root, layers and providers on scene objects passed in
 * by the caller, working through one service context.
 */
#pragma once

#include "contracts/ui/i_ui_root_setup.h"
#include "foundation/service_context.h"

namespace Brask {

class UIRootSetup final : public IUIRootSetup {
public:
    explicit UIRootSetup(IServiceContext& services) : m_services(services) {}

    void RegisterBootflowRoot(Engine::SceneObject& root) override;
    Ref<Engine::SceneObject> RegisterGameLayers(Engine::SceneObject& root) override;
    void RegisterGameProviders(Engine::SceneObject& root) override;
    void RegisterGamePanelProvider(const Ref<Engine::SceneObject>& firstLayer) override;

private:
    // Borrowed, so the context must outlive this object.
    IServiceContext& m_services;
};

}  // namespace Brask
