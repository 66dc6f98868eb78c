/*
 * Supplies panels by id from two sources: content scenes loaded on demand with a cache behind
 * them, and a fixed list already in a scene. In the first, a fetch is served from the cache or
 * starts a load, whose result goes to whichever callback is registered when it ends. Panels that
 * are refused or released go back to the cache, or are destroyed if it does not take them. The
 * second hands out its panels by name and keeps them where they are.
 */
#include "ui/presentation/panels/panel_providers.h"

#include "core/engine_log.h"
#include "core/fields.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/asset_bundle_manager_events.h"
#include "foundation/service_context.h"
#include "ui/presentation/panels/brask_panel_cache_manager.h"
#include "ui/presentation/ui_scene_load.h"

namespace Brask {
namespace {

void DestroyPanel(const Ref<BraskPanel>& panel) {
    Engine::Destroy(panel->GetSceneObject());
}

void ReportMissing(const String& panelId) {
    EngineLog::Warning(fmt::format("The panel {} is not available.", panelId));
}

}  // namespace

BraskPanelProvider::BraskPanelProvider(IServiceContext& services, const Ref<Engine::SceneObject>& defaultPanelParent)
    : m_services(&services),
      m_defaultPanelParent(defaultPanelParent),
      m_panelCacheManager(Make<BraskPanelCacheManager>()) {
    m_panelCacheManager->OnCacheEntryExpired += &DestroyPanel;
    m_subscriptions.Add(AssetBundleManagerEvents::UnloadCachedAssets(), Bind(this, &BraskPanelProvider::Reset));
}

void BraskPanelProvider::FetchPanel(const String& panelId, FetchCallback callback) {
    const auto cached = m_panelCacheManager->TryGetEntry(panelId);
    // A panel leaves the cache before it is handed over, so that one in use cannot expire or be
    // given to a second taker.
    m_panelCacheManager->RemoveEntry(panelId);
    if (cached) {
        if (!callback(panelId, cached)) ReleasePanel(cached);
        return;
    }
    const bool isLoading = m_runningLoads.Contains(panelId);
    // The latest caller replaces the earlier one, and a load already under way is reused. Fetch,
    // cancel and fetch again during one load gives a single load that answers the last callback.
    m_runningLoads.Set(panelId, std::move(callback));
    if (!isLoading) m_services->GetProvider<IApplicationManager>()->StartSteppedTask(LoadPanel(this, panelId));
}

void BraskPanelProvider::CancelPanelFetch(const String& panelId) {
    // The key stays although the callback is emptied, because the load itself runs on and
    // FetchPanel must know of it.
    if (auto* callback = m_runningLoads.Find(panelId)) *callback = nullptr;
}

void BraskPanelProvider::ReleasePanel(const Ref<PanelBase>& panel) {
    if (!panel) return;
    const auto gamePanel = panel.As<BraskPanel>();
    // Only a BraskPanel can be cached. Other panels, and those the cache turns down, are destroyed
    // with their scene object.
    if (!gamePanel || !m_panelCacheManager->AddEntry(gamePanel)) Engine::Destroy(panel->GetSceneObject());
}

bool BraskPanelProvider::IsPanelReady(const String& panelId) const {
    return m_panelCacheManager->HasEntry(panelId);
}

void BraskPanelProvider::Reset() {
    m_panelCacheManager->PurgeCache();
}

void BraskPanelProvider::CleanUp() {
    // The cache is emptied while the provider is still whole, and after that it no longer answers
    // requests to unload cached assets.
    Reset();
    m_subscriptions.Clear();
}

Routine BraskPanelProvider::LoadPanel(Ref<BraskPanelProvider> self, String panelId) {
    // The routine owns a Ref to the provider, which keeps it alive while the load is awaited.
    const auto load = Make<UISceneLoad>(*self->m_services.Lock(), panelId, "Failed to load panel scene");
    co_await load->Load();
    CatchAndLog(panelId, [&] { self->Deliver(panelId, load->Find<BraskPanel>()); });
    // Comes after delivery, which has moved the panel out of the loaded scene by then.
    load->Unload();
}

void BraskPanelProvider::Deliver(const String& panelId, const Ref<BraskPanel>& panel) {
    const FetchCallback callback = m_runningLoads.At(panelId);
    // Removed before the callback runs, so that a fetch of the same id from inside it starts a new
    // load instead of waiting on this finished one.
    m_runningLoads.Remove(panelId);
    if (!panel) {
        ReportMissing(panelId);
        callback(panelId, nullptr);
        return;
    }
    panel->SetServices(m_services.Lock());
    panel->PanelId = panelId;
    // Parked first, so that it outlives its scene even if its layer turns out not to exist.
    panel->GetSceneObject()->SetParent(m_defaultPanelParent.Lock(), Engine::Keep::Local);
    if (callback(panelId, panel)) return;
    // Nobody took the panel, so it is switched off and offered to the cache, where it can serve
    // the next fetch.
    panel->GetSceneObject()->SetActive(false);
    ReleasePanel(panel);
}

void PanelManifest::Describe(Fields<PanelManifest>& fields) {
    fields.Base<Component>().Add("LoadedPanels", &PanelManifest::LoadedPanels);
}

void PanelManifest::FetchPanel(const String& panelId, FetchCallback callback) {
    for (const auto& panel : LoadedPanels) {
        // Empty slots in the list are passed over.
        if (!panel || panel->PanelId != panelId) continue;
        panel->SetServices(Services.Lock());
        // The result is ignored, since a refused panel simply stays in its scene.
        callback(panelId, panel);
        return;
    }
    ReportMissing(panelId);
    callback(panelId, nullptr);
}

void PanelManifest::OnWake() {
    // FetchPanel compares against this id, so a panel can be found by its object's name only after
    // this has run.
    for (const auto& panel : LoadedPanels) panel->PanelId = panel->Name();
}

}  // namespace Brask
