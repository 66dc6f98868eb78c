#pragma once

#include "foundation/factories.h"
#include "ui/presentation/panels/panel_and_data_provider_group.h"

namespace Brask {

class IServiceContext;
class PropertyBlock;

/// The game's panel group: its providers are given the navigation properties and the services.
class BraskPanelGroup final : public PanelAndDataProviderGroup {
public:
    /// With a group id of its own.
    static Ref<BraskPanelGroup> Create(IServiceContext& services, const std::vector<String>& panelIds);

    /// Without panels.
    static Ref<BraskPanelGroup> Create(int groupId, IServiceContext& services,
                                       const std::vector<String>& providerClasses);

    BraskPanelGroup(int groupId, IServiceContext& services, const std::vector<String>& panelIds);

    /// Whether the block would change what was injected into any of the active providers.
    bool IsInjectedPropertyDifferent(const Ref<Brask::PropertyBlock>& properties) const;

    /// Injected into new providers; may be null.
    Ref<Brask::PropertyBlock> PropertyBlock;

private:
    Ref<UIDataProviderBase> CreateDataProvider(const String& className) override;
    void RegisterDataProvider(const Ref<UIDataProviderBase>& provider) override;
    void UnregisterDataProvider(const Ref<UIDataProviderBase>& provider) override;

    WeakRef<IServiceContext> m_serviceContext;
    WeakRef<IUIDataProvidingService> m_dataProvidingService;
};

}  // namespace Brask
