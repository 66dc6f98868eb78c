/*
 * Queues popup requests by layer and shows one popup at a time on each. PopupManager gives a
 * request its id and passes it to the layer's PopupLayerContentManager, which fetches the popup
 * from the provider, initializes it, shows it, and gives it back after it closes or is pushed
 * aside. Each of these endings leads back to DisplayNextPopup, which starts the next request only
 * when nothing is shown or being fetched.
 */
#include "ui/presentation/popups/popup_manager.h"

#include "contracts/ui/i_ui_layer_service.h"
#include "core/engine_log.h"
#include "ui/presentation/popups/popup_base.h"

namespace Brask {
namespace {

auto HasInstanceId(int popupInstanceId) {
    return [=](const QueuedPopupData& data) { return data.PopupInstanceId == popupInstanceId; };
}

}  // namespace

PopupLayerContentManager::PopupLayerContentManager(Ref<IUILayerService> layerManager, Ref<IPopupProvider> popupProvider,
                                                   String layerId)
    : m_layerId(std::move(layerId)),
      m_layerManager(std::move(layerManager)),
      m_popupProvider(std::move(popupProvider)) {}

// Hidden requests are taken from the back, so the front is the end of the line: with [A, B]
// waiting, a LastInLine C makes [C, A, B], and they come as B, A, C. An Active request goes to the
// pending queue and pushes the displayed popup aside; during a fetch it just waits there.
void PopupLayerContentManager::ActivatePopup(QueuedPopupData data, PopupPosition insertionPosition) {
    if (insertionPosition == PopupPosition::LastInLine && !m_hiddenPopupData.empty()) {
        m_hiddenPopupData.push_front(std::move(data));
    } else if (insertionPosition != PopupPosition::Active && !IsIdle()) {
        m_hiddenPopupData.push_back(std::move(data));
    } else {
        m_pendingPopupData.push_back(std::move(data));
        m_displayedPopup ? HideDisplayedPopup() : DisplayNextPopup();
    }
}

bool PopupLayerContentManager::DeactivatePopup(int popupInstanceId) {
    if (!IsPopupDisplayed(popupInstanceId)) {
        const auto matches = HasInstanceId(popupInstanceId);
        return std::erase_if(m_pendingPopupData, matches) > 0 || std::erase_if(m_hiddenPopupData, matches) > 0;
    }
    // There is no popup to close yet, so the wish is noted and OnPopupFetchComplete acts on it.
    if (m_isWaitingForFetch) {
        m_shouldCloseFetchedPopup = true;
        return true;
    }
    // The request's data outlives its popup for a moment, between ReleaseDisplayedPopup and the
    // reset in DisplayNextPopup.
    if (!m_displayedPopup) return false;
    m_displayedPopup->CloseWithoutAction();
    return true;
}

void PopupLayerContentManager::DeactivateAllPopups() {
    // The queues are emptied first, or closing the displayed popup would bring up the next
    // request.
    m_pendingPopupData.clear();
    m_hiddenPopupData.clear();
    if (m_displayedPopup) {
        m_displayedPopup->CloseWithoutAction(true);
    } else if (m_isWaitingForFetch) {
        m_shouldCloseFetchedPopup = true;
    }
}

void PopupLayerContentManager::Reset() {
    DeactivateAllPopups();
    // A popup still being fetched goes back to the provider when it comes.
    if (m_isWaitingForFetch) m_displayedPopupData.reset();
}

// Counts a request that is displayed, being fetched or in the hidden queue, but not one in the
// pending queue.
bool PopupLayerContentManager::IsPopupActive(int popupInstanceId) const {
    return IsPopupDisplayed(popupInstanceId) || std::ranges::any_of(m_hiddenPopupData, HasInstanceId(popupInstanceId));
}

bool PopupLayerContentManager::IsPopupDisplayed(int popupInstanceId) const {
    return m_displayedPopupData && m_displayedPopupData->PopupInstanceId == popupInstanceId;
}

bool PopupLayerContentManager::IsPopupInTransition() const {
    return m_isWaitingForFetch || (m_displayedPopup && m_displayedPopup->IsInTransition());
}

void PopupLayerContentManager::DisplayNextPopup() {
    if (!IsIdle()) return;
    m_displayedPopupData.reset();
    if (!m_popupProvider) return;
    if (!m_pendingPopupData.empty()) {
        m_displayedPopupData = std::move(m_pendingPopupData.front());
        m_pendingPopupData.pop_front();
    } else if (!m_hiddenPopupData.empty()) {
        m_displayedPopupData = std::move(m_hiddenPopupData.back());
        m_hiddenPopupData.pop_back();
    } else {
        return;
    }
    // Set before the call, because a provider may answer within FetchPopup; set afterwards, the
    // flag would stay on and block the layer. The copied id and the extra Ref likewise stay valid
    // if the answer changes the members.
    m_isWaitingForFetch = true;
    const String popupId = m_displayedPopupData->PopupId;
    Ref(m_popupProvider)->FetchPopup(popupId, BindStrong(this, &PopupLayerContentManager::OnPopupFetchComplete));
}

void PopupLayerContentManager::OnPopupFetchComplete(const String& popupId, const Ref<PopupBase>& popup) {
    m_isWaitingForFetch = false;
    // The exchange stands first so that the flag is cleared even when no popup came; otherwise it
    // would discard the next one fetched.
    if (std::exchange(m_shouldCloseFetchedPopup, false) || !popup) {
        if (popup && m_popupProvider) m_popupProvider->ReleasePopup(popup);
        return DisplayNextPopup();
    }
    m_displayedPopup = popup;
    popup->PopupClosed += Bind(this, &PopupLayerContentManager::OnPopupClosed);
    m_layerManager->SetContentLayer(popup, m_layerId);
    if (CatchAndLog(popupId, [&] { InitializePopup(popup); })) {
        popup->Show();
    } else {
        OnPopupClosed(popup);  // It could never be closed, and would block the layer.
    }
}

void PopupLayerContentManager::InitializePopup(const Ref<PopupBase>& popup) {
    // The extra Ref keeps the details alive if Initialize leads to m_displayedPopupData being
    // replaced.
    popup->Initialize(Ref(m_displayedPopupData->InitializationObject));
}

void PopupLayerContentManager::HideDisplayedPopup() {
    const auto popup = m_displayedPopup;
    if (popup->CurrentAnimationState() == UIAnimationStateBasic::Hidden) return OnPopupHideComplete(popup);
    // Removed before it is added, so that several requests during one outro still give a single
    // call.
    popup->AnimateOutComplete -= Bind(this, &PopupLayerContentManager::OnPopupHideComplete);
    popup->AnimateOutComplete += Bind(this, &PopupLayerContentManager::OnPopupHideComplete);
    popup->Hide();
}

// Decides what the end of an outro means. A popup closed meanwhile is finished; one whose
// successor was withdrawn is shown again; otherwise its request goes to the back of the hidden
// queue, to be fetched and initialized anew once the pending ones are done.
void PopupLayerContentManager::OnPopupHideComplete(const Ref<PanelBase>& popup) {
    popup->AnimateOutComplete -= Bind(this, &PopupLayerContentManager::OnPopupHideComplete);
    if (popup != m_displayedPopup) return;
    // Passed as a copy, since ReleaseDisplayedPopup empties the member that the reference would
    // point to.
    if (m_displayedPopup->AreActionsComplete) return OnPopupClosed(Ref(m_displayedPopup));
    if (m_pendingPopupData.empty()) return popup->Show();
    m_hiddenPopupData.push_back(*m_displayedPopupData);
    ReleaseDisplayedPopup();
    DisplayNextPopup();
}

void PopupLayerContentManager::OnPopupClosed(const Ref<PopupBase>& popup) {
    popup->PopupClosed -= Bind(this, &PopupLayerContentManager::OnPopupClosed);
    if (popup != m_displayedPopup) return;
    ReleaseDisplayedPopup();
    DisplayNextPopup();
}

void PopupLayerContentManager::ReleaseDisplayedPopup() {
    // The member is emptied first, so that calls coming back during CleanUp or ReleasePopup find
    // no displayed popup. CleanUp comes before the provider gets the object back, as it may be
    // used again.
    const auto popup = std::exchange(m_displayedPopup, nullptr);
    popup->AnimateOutComplete -= Bind(this, &PopupLayerContentManager::OnPopupHideComplete);
    popup->CleanUp();
    if (m_popupProvider) m_popupProvider->ReleasePopup(popup);
}

PopupManager::PopupManager(Ref<IUILayerService> layerManager, Ref<IPopupProvider> popupProvider)
    : m_layerManager(std::move(layerManager)), m_popupProvider(std::move(popupProvider)) {}

int PopupManager::ActivatePopup(const String& popupId, const String& layerId, Ref<PopupInitializationDetails> details,
                                PopupPosition insertionPosition) {
    // Without a provider or a known layer no id is used up and nothing is queued.
    if (!m_popupProvider || !m_layerManager->HasLayer(layerId)) return INVALID_ID;
    if (!m_layerContentManagers.Contains(layerId)) {
        m_layerContentManagers.Add(layerId, Make<PopupLayerContentManager>(m_layerManager, m_popupProvider, layerId));
    }
    // One counter serves all layers, so an id names a single request across them. It moves on
    // before the layer is called: if this request gets 4, one made from within that call gets 5.
    const int instanceId = m_nextPopupInstanceId++;
    const auto layer = m_layerContentManagers.At(layerId);
    layer->ActivatePopup({popupId, std::move(details), instanceId}, insertionPosition);
    return instanceId;
}

bool PopupManager::DeactivatePopup(std::string_view layerId, int popupInstanceId) {
    const auto layer = m_layerContentManagers.GetOrDefault(layerId);
    return layer && layer->DeactivatePopup(popupInstanceId);
}

void PopupManager::DeactivateAllPopups() {
    for (const auto& layer : m_layerContentManagers.Values()) layer->DeactivateAllPopups();
}

// Afterwards ActivatePopup returns INVALID_ID until a provider is registered again. The id counter
// runs on, so old ids do not match new requests.
void PopupManager::Reset() {
    for (const auto& layer : m_layerContentManagers.Values()) layer->Reset();
    m_layerContentManagers.Clear();
    m_popupProvider = nullptr;
}

template <class Predicate>
bool PopupManager::AnyLayer(Predicate predicate) const {
    return std::any_of(m_layerContentManagers.begin(), m_layerContentManagers.end(),
                       [&](const auto& entry) { return predicate(*entry.second); });
}

bool PopupManager::IsPopupActive(int popupInstanceId) const {
    return AnyLayer([&](const auto& layer) { return layer.IsPopupActive(popupInstanceId); });
}

bool PopupManager::IsPopupDisplayed(int popupInstanceId) const {
    return AnyLayer([&](const auto& layer) { return layer.IsPopupDisplayed(popupInstanceId); });
}

// Looks at popups already handed over by the provider, so it is false while the first one is still
// being fetched, although IsPopupActive is true for its id.
bool PopupManager::IsAnyPopupActive() const {
    return AnyLayer([](const auto& layer) { return layer.IsAnyPopupActive(); });
}

bool PopupManager::AreAnyPopupsInTransition() const {
    return AnyLayer([](const auto& layer) { return layer.IsPopupInTransition(); });
}

void PopupManager::RegisterPopupProvider(const Ref<IPopupProvider>& popupProvider) {
    m_popupProvider = popupProvider;
    // Existing layers hold their own reference to the provider and must be told; later ones get it
    // when they are made.
    for (const auto& [layerId, layer] : m_layerContentManagers) layer->RegisterPopupProvider(popupProvider);
}

}  // namespace Brask
