#pragma once

#include <deque>

#include "contracts/ui/i_popup_manager.h"
#include "contracts/ui/popup_types.h"
#include "core/containers.h"

namespace Brask {

class IUILayerService;
class PanelBase;

/// One request for a popup.
struct QueuedPopupData {
    String PopupId;
    Ref<PopupInitializationDetails> InitializationObject;
    int PopupInstanceId = 0;
};

/// The popups of one layer. Pending ones come in order of arrival; then those pushed aside, the latest first.
class PopupLayerContentManager : public virtual Object {
public:
    PopupLayerContentManager(Ref<IUILayerService> layerManager, Ref<IPopupProvider> popupProvider, String layerId);

    void ActivatePopup(QueuedPopupData data, PopupPosition insertionPosition);
    bool DeactivatePopup(int popupInstanceId);
    void DeactivateAllPopups();
    /// Closes everything and lets go of every request's details, also of the one whose popup is still being fetched:
    /// a provider that never answers must not keep what those details hold.
    void Reset();

    bool IsPopupActive(int popupInstanceId) const;
    bool IsPopupDisplayed(int popupInstanceId) const;
    bool IsAnyPopupActive() const { return m_displayedPopup != nullptr; }
    bool IsPopupInTransition() const;

    virtual void RegisterPopupProvider(const Ref<IPopupProvider>& popupProvider) { m_popupProvider = popupProvider; }

protected:
    virtual void DisplayNextPopup();
    virtual void OnPopupFetchComplete(const String& popupId, const Ref<PopupBase>& popup);
    virtual void InitializePopup(const Ref<PopupBase>& popup);
    virtual void HideDisplayedPopup();
    virtual void OnPopupHideComplete(const Ref<PanelBase>& popup);
    virtual void OnPopupClosed(const Ref<PopupBase>& popup);

    std::deque<QueuedPopupData> m_pendingPopupData;
    std::deque<QueuedPopupData> m_hiddenPopupData;
    Ref<PopupBase> m_displayedPopup;

    /// Set as soon as its fetch begins.
    std::optional<QueuedPopupData> m_displayedPopupData;
    String m_layerId;
    Ref<IUILayerService> m_layerManager;
    Ref<IPopupProvider> m_popupProvider;

private:
    bool IsIdle() const { return !m_displayedPopup && !m_isWaitingForFetch; }
    void ReleaseDisplayedPopup();

    bool m_isWaitingForFetch = false;
    bool m_shouldCloseFetchedPopup = false;
};

/// Hands out popup instance ids, and keeps a queue for each layer.
class PopupManager : public virtual IPopupManager {
public:
    explicit PopupManager(Ref<IUILayerService> layerManager, Ref<IPopupProvider> popupProvider = nullptr);

    int ActivatePopup(const String& popupId, const String& layerId, Ref<PopupInitializationDetails> details,
                      PopupPosition insertionPosition);
    bool DeactivatePopup(std::string_view layerId, int popupInstanceId);

    void DeactivateAllPopups() override;
    void Reset() override;
    bool IsPopupActive(int popupInstanceId) const override;
    bool IsPopupDisplayed(int popupInstanceId) const override;
    bool IsAnyPopupActive() const override;
    bool AreAnyPopupsInTransition() const override;
    void RegisterPopupProvider(const Ref<IPopupProvider>& popupProvider) override;

protected:
    Ref<IUILayerService> m_layerManager;
    Ref<IPopupProvider> m_popupProvider;
    Map<String, Ref<PopupLayerContentManager>> m_layerContentManagers;

private:
    template <class Predicate>
    bool AnyLayer(Predicate predicate) const;

    int m_nextPopupInstanceId = 0;
};

}  // namespace Brask
