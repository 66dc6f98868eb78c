/*
 * Supplies the steps that the base group leaves open: building a data provider from its class
 * name, and adding it to or taking it from the data service. A provider goes through creation,
 * injection, Initialize, registration and PostInitialize, in that order. The context and the data
 * service are held weakly, so the group keeps neither alive.
 */
#include "ui/presentation/panels/brask_panel_group.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/service_context.h"

namespace Brask {
namespace {

/// Counts down from -1: navigation states use their instance ids, which are positive, as group ids.
int NextGroupId() {
    return --Global<int, BraskPanelGroup>::Get();
}

}  // namespace

Ref<BraskPanelGroup> BraskPanelGroup::Create(IServiceContext& services, const std::vector<String>& panelIds) {
    return Make<BraskPanelGroup>(NextGroupId(), services, panelIds);
}

Ref<BraskPanelGroup> BraskPanelGroup::Create(int groupId, IServiceContext& services,
                                             const std::vector<String>& providerClasses) {
    auto group = Make<BraskPanelGroup>(groupId, services, std::vector<String>());
    group->AddDataProviders(providerClasses);
    return group;
}

BraskPanelGroup::BraskPanelGroup(int groupId, IServiceContext& services, const std::vector<String>& panelIds)
    : PanelAndDataProviderGroup(groupId, services.GetProvider<IUIPanelService>(), panelIds),
      m_serviceContext(&services),
      m_dataProvidingService(services.GetProvider<IUIDataProvidingService>()) {}

bool BraskPanelGroup::IsInjectedPropertyDifferent(const Ref<Brask::PropertyBlock>& properties) const {
    // No block counts as no difference, and so does a group without active providers.
    return properties && std::ranges::any_of(m_activeDataProviders, [&](const Ref<UIDataProviderBase>& provider) {
               return provider.As<BraskUIDataProviderBase>()->IsInjectedPropertyDifferent(*properties);
           });
}

Ref<UIDataProviderBase> BraskPanelGroup::CreateDataProvider(const String& className) {
    // A null result makes the base class skip this name, so the other providers still start.
    if (!DataProviderFactories::Contains(className)) {
        EngineLog::Warning(fmt::format("There is no data provider class {}.", className));
        return nullptr;
    }
    auto provider = DataProviderFactories::Create(className).As<BraskUIDataProviderBase>();
    if (!provider) return nullptr;
    // Injection comes first so that Initialize can already use the values. A block set later does
    // not reach providers that exist by then.
    if (PropertyBlock) provider->Inject(*PropertyBlock);
    provider->Initialize(*m_serviceContext.Lock());
    return provider;
}

void BraskPanelGroup::RegisterDataProvider(const Ref<UIDataProviderBase>& provider) {
    m_dataProvidingService->AddDataProvider(provider);
    provider.As<BraskUIDataProviderBase>()->PostInitialize();
}

void BraskPanelGroup::UnregisterDataProvider(const Ref<UIDataProviderBase>& provider) {
    // The service may be gone by the time the group is torn down, and then there is nothing to
    // remove the provider from.
    if (m_dataProvidingService) m_dataProvidingService->RemoveDataProvider(provider);
}

}  // namespace Brask
