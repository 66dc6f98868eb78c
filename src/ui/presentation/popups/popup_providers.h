#pragma once

#include "contracts/ui/i_popup_manager.h"
#include "core/containers.h"
#include "engine/scene/component.h"

namespace Brask {

class BraskPopup;
class IServiceContext;
template <class T>
class ComponentObjectPool;

/// Loads each popup once, from the content scene of the same name, and hands out pooled copies of it.
class BraskPopupProvider final : public Engine::Component, public IPopupProvider {
public:
    static void Describe(Fields<BraskPopupProvider>& fields);

    /// Becomes the provider of the popup service.
    void RegisterWithServices(IServiceContext& services);

    void FetchPopup(const String& popupId, FetchCallback callback) override;
    void ReleasePopup(const Ref<PopupBase>& popup) override;
    bool IsPopupReady(const String& popupId) const override { return m_popupPoolMap.Contains(popupId); }

    Ref<Engine::SceneObject> PoolContainer;

private:
    static Routine LoadPopup(Ref<BraskPopupProvider> self, String popupId);
    void OnDestroy() override {
        m_popupPoolMap.Clear();
        m_runningLoads.Clear();
    }
    void CreatePool(const String& popupId, const Ref<BraskPopup>& original);

    /// Null for an id without a pool.
    Ref<BraskPopup> TakeCopy(const String& popupId);

    WeakRef<IServiceContext> m_services;
    Map<String, Ref<ComponentObjectPool<BraskPopup>>> m_popupPoolMap;

    /// Who waits for each running load.
    Map<String, std::vector<FetchCallback>> m_runningLoads;
};

/// Serves the popups that lie in the boot flow's own scene, each under the name of its object.
class PopupManifest final : public Engine::Component, public IPopupProvider {
public:
    static void Describe(Fields<PopupManifest>& fields);

    void FetchPopup(const String& popupId, FetchCallback callback) override;
    void ReleasePopup(const Ref<PopupBase>& popup) override;
    bool IsPopupReady(const String& /*popupId*/) const override { return true; }

    std::vector<Ref<BraskPopup>> LoadedPopups;
    WeakRef<IServiceContext> Services;

private:
    void OnWake() override;
};

}  // namespace Brask
