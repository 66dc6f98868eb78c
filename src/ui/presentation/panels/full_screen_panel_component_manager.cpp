/*
 * Shares one registry among the managers: the components to switch, by instance id, and a count of
 * open full-screen panels. Activation and deactivation must come in pairs, because the components
 * are switched back on only when the count reaches zero.
 */
#include "ui/presentation/panels/full_screen_panel_component_manager.h"

#include "core/containers.h"
#include "core/fields.h"
#include "core/global.h"

namespace Brask {
namespace {

struct Registry {
    void SetAllEnabled(bool enabled) const {
        for (const auto& component : Components.Values()) {
            // The registry does not keep components alive, so an entry may have lost its object.
            if (component) component->SetEnabled(enabled);
        }
    }

    Map<int, WeakRef<Engine::Component>> Components;
    int ActivePanelCount = 0;
};

}  // namespace

void FullScreenPanelComponentManager::Describe(Fields<FullScreenPanelComponentManager>& fields) {
    fields.Base<Component>().Add("ManagedBehaviours", &FullScreenPanelComponentManager::ManagedBehaviours);
}

void FullScreenPanelComponentManager::FullScreenActivated() {
    Registry& registry = Global<Registry>::Get();
    ++registry.ActivePanelCount;
    registry.SetAllEnabled(false);
}

void FullScreenPanelComponentManager::FullScreenDeactivated() {
    Registry& registry = Global<Registry>::Get();
    // With two panels open, closing one leaves a count of 1 and switches nothing on. The floor
    // keeps an unmatched call from taking the count to -1, from which the next activation would
    // reach only 0.
    registry.ActivePanelCount = std::max(registry.ActivePanelCount - 1, 0);
    if (registry.ActivePanelCount == 0) registry.SetAllEnabled(true);
}

void FullScreenPanelComponentManager::OnEnable() {
    for (const auto& component : ManagedBehaviours) {
        if (component) Global<Registry>::Get().Components.Set(component->InstanceId(), component);
    }
}

void FullScreenPanelComponentManager::RemoveBehavioursFromGlobal() {
    Registry* registry = Global<Registry>::TryGet();
    if (!registry) return;
    for (const auto& component : ManagedBehaviours) {
        if (component.Get()) registry->Components.Remove(component->InstanceId());
    }
}

}  // namespace Brask
