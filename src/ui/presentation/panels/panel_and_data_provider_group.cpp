/*
 * Ties the life of data providers to the group's panels: they are created before the panels show
 * and destroyed after the panels hide. On an animated hide the destruction waits for
 * AnimateOutComplete, to which it is subscribed for that one hide.
 */
#include "ui/presentation/panels/panel_and_data_provider_group.h"

#include "core/containers.h"

namespace Brask {

void PanelAndDataProviderGroup::Show() {
    if (IsActive()) return;
    // Showing again during a hide animation cancels the pending destruction, so providers that are
    // still active are reused.
    AnimateOutComplete -= Bind(this, &PanelAndDataProviderGroup::DestroyDataProviders);
    InstantiateDataProviders();
    PanelGroup::Show();
}

void PanelAndDataProviderGroup::Hide(bool immediate) {
    if (!IsActive()) return;
    if (immediate || AreAllPanelsHidden()) {
        PanelGroup::Hide(immediate);
        DestroyDataProviders();
        CallAnimateOutComplete();
    } else {
        // Subscribed first, because the panels may finish hiding within the call below.
        AnimateOutComplete += Bind(this, &PanelAndDataProviderGroup::DestroyDataProviders);
        PanelGroup::Hide(false);
    }
}

void PanelAndDataProviderGroup::AddDataProviders(const std::vector<String>& classNames) {
    if (IsActive()) return;
    for (const String& name : classNames) {
        if (!name.IsNullOrEmpty() && !Contains(m_dataProviderClasses, name)) m_dataProviderClasses.push_back(name);
    }
}

void PanelAndDataProviderGroup::RemoveDataProviders(const std::vector<String>& classNames) {
    if (IsActive()) return;
    std::erase_if(m_dataProviderClasses, [&](const String& name) { return Contains(classNames, name); });
}

void PanelAndDataProviderGroup::InstantiateDataProviders() {
    if (AreDataProvidersActive()) return;
    // The copy keeps the loop valid if creating a provider changes the list.
    for (const String& name : std::vector(m_dataProviderClasses)) {
        const auto provider = CreateDataProvider(name);
        if (!provider) continue;
        RegisterDataProvider(provider);
        m_activeDataProviders.push_back(provider);
    }
}

void PanelAndDataProviderGroup::DestroyDataProviders() {
    AnimateOutComplete -= Bind(this, &PanelAndDataProviderGroup::DestroyDataProviders);
    // The list is emptied first, so a nested call finds nothing to destroy twice. Each provider
    // leaves the service before it is disposed, so that the service does not hand out a dead one.
    for (const auto& provider : std::exchange(m_activeDataProviders, {})) {
        UnregisterDataProvider(provider);
        provider->Dispose();
    }
}

}  // namespace Brask
