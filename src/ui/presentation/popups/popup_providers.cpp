/*
 * Turns a popup id into a live popup through two providers with one interface.
 * `BraskPopupProvider` loads the scene named by the id in a coroutine, makes the popup found there
 * the template of a pool and answers everyone who waited; later requests are served from the pool
 * at once. `PopupManifest` hands out the very objects it lists and needs no loading. Both give a
 * popup its services before the callback sees it, and pass null when no popup was found.
 */
#include "ui/presentation/popups/popup_providers.h"

#include "contracts/ui/i_tooltip_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "engine/scene/transform.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/pooling/object_pool.h"
#include "foundation/service_context.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"
#include "ui/presentation/popups/brask_popup.h"
#include "ui/presentation/ui_scene_load.h"

namespace Brask {
namespace {

void ReportMissing(const String& popupId) {
    EngineLog::Warning(fmt::format("The popup {} is not available.", popupId));
}

}  // namespace

void BraskPopupProvider::Describe(Fields<BraskPopupProvider>& fields) {
    fields.Base<Component>().Add("PoolContainer", &BraskPopupProvider::PoolContainer);
}

void BraskPopupProvider::RegisterWithServices(IServiceContext& services) {
    m_services = &services;
    // `m_services` is set first, because a fetch that needs a load takes the application manager
    // from it. The tooltip service is optional.
    services.GetProvider<IUIPopupService>()->RegisterPopupProvider(this);
    if (const auto tooltips = services.TryGetServiceProvider<ITooltipService>()) tooltips->RegisterPopupProvider(this);
}

void BraskPopupProvider::FetchPopup(const String& popupId, FetchCallback callback) {
    if (IsPopupReady(popupId)) return callback(popupId, TakeCopy(popupId));
    // Looked up before `GetOrAdd` creates the entry, so only the first request starts a load.
    // Three requests for one id during loading give one load and three queued callbacks.
    const bool isLoading = m_runningLoads.Contains(popupId);
    m_runningLoads.GetOrAdd(popupId).push_back(std::move(callback));
    if (!isLoading) m_services->GetProvider<IApplicationManager>()->StartSteppedTask(LoadPopup(this, popupId));
}

void BraskPopupProvider::ReleasePopup(const Ref<PopupBase>& popup) {
    const auto gamePopup = popup.As<BraskPopup>();
    if (gamePopup && IsPopupReady(gamePopup->PopupId)) m_popupPoolMap.At(gamePopup->PopupId)->Release(gamePopup);
}

Routine BraskPopupProvider::LoadPopup(Ref<BraskPopupProvider> self, String popupId) {
    const auto load = Make<UISceneLoad>(*self->m_services.Lock(), popupId, "Failed to load popup scene");
    co_await load->Load();
    if (const auto original = load->Find<BraskPopup>(); original && self) {
        // The popup must move under the provider before `Unload` drops the scene it came from.
        self->CreatePool(popupId, original);
    } else {
        ReportMissing(popupId);
    }
    load->Unload();

    // A provider destroyed meanwhile has let go of whoever waited.
    const auto waiting = self->m_runningLoads.GetOrDefault(popupId);
    // The list is copied and its entry removed before the callbacks run, so a callback may fetch
    // again without disturbing the loop, and the next request can retry a failed load.
    self->m_runningLoads.Remove(popupId);
    for (const FetchCallback& callback : waiting) callback(popupId, self->TakeCopy(popupId));
}

void BraskPopupProvider::CreatePool(const String& popupId, const Ref<BraskPopup>& original) {
    original->PopupId = popupId;
    original->SetServices(m_services.Lock());
    original->GetSceneObject()->SetActive(false);
    original->GetSceneObject()->SetParent(GetSceneObject(), Engine::Keep::Local);
    original->GetTransform()->SetLocalScale(Vector3(1));
    m_popupPoolMap.Set(popupId, ComponentObjectPool<BraskPopup>::Create(original, 1, 1, PoolContainer));
}

Ref<BraskPopup> BraskPopupProvider::TakeCopy(const String& popupId) {
    if (!IsPopupReady(popupId)) return nullptr;
    const auto popup = m_popupPoolMap.At(popupId)->Fetch();
    popup->SetServices(m_services.Lock());
    return popup;
}

void PopupManifest::Describe(Fields<PopupManifest>& fields) {
    fields.Base<Component>().Add("LoadedPopups", &PopupManifest::LoadedPopups);
}

void PopupManifest::FetchPopup(const String& popupId, FetchCallback callback) {
    // Empty entries are skipped and the first match wins. Requests for the same id share one
    // object, unlike the pooled copies above.
    for (const auto& popup : LoadedPopups) {
        if (!popup || popup->PopupId != popupId) continue;
        popup->SetServices(Services.Lock());
        return callback(popupId, popup);
    }
    ReportMissing(popupId);
    callback(popupId, nullptr);
}

void PopupManifest::ReleasePopup(const Ref<PopupBase>& popup) {
    if (popup) popup->GetSceneObject()->SetActive(false);
}

void PopupManifest::OnWake() {
    for (const auto& popup : LoadedPopups) popup->PopupId = popup->Name();
}

}  // namespace Brask
