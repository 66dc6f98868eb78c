#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "core/value.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

class IPanelGroup;
class TriggerableMessageDataProviderBase;

/// Timed messages in a panel of their own, such as the one on entering a sector in conflict. A new message replaces
/// the current one, and shows from the next frame on.
class ITriggerableMessageService : public virtual Object {
public:
    void Clear() { ClearCurrentMessage(); }
    /// For the message's data provider.
    virtual void ShowPanel(const String& panel) = 0;
    virtual void ClearCurrentMessage() = 0;
    virtual void OnSectorEntered(const Ref<RuntimeEntity>& sectorEntity) = 0;
    virtual void OnSectorLeft() = 0;
    virtual void OnSectorConflictStart(const Ref<RuntimeEntity>& sectorEntity) = 0;
    virtual void OnSectorConflictEnd(const Ref<RuntimeEntity>& sectorEntity) = 0;
};

/// Owns the provider and the panel of the message that shows.
class TriggerableMessageService final : public ITriggerableMessageService {
public:
    explicit TriggerableMessageService(IServiceContext& services) : m_services(&services) {}

    void ShowMessage(const String& messageName, const Values& parameters);
    void ShowMessage(const Ref<TriggerableMessageData>& messageData, const Values& parameters);

    void ShowPanel(const String& panel) override;
    void ClearCurrentMessage() override;
    void OnSectorEntered(const Ref<RuntimeEntity>& sectorEntity) override;
    void OnSectorLeft() override;
    void OnSectorConflictStart(const Ref<RuntimeEntity>& sectorEntity) override;
    void OnSectorConflictEnd(const Ref<RuntimeEntity>& sectorEntity) override;

private:
    bool IsActiveSector(const Ref<RuntimeEntity>& sector) const {
        return sector && sector->UniqueId() == m_activeSectorId;
    }
    void ShowConflictMessage(const RuntimeEntity& sector);
    /// Makes `step` the one per-frame step. False when there is no frame loop.
    bool RunEveryFrame(void (TriggerableMessageService::*step)());
    void SetupDataProvider();
    void UpdateTimedTutorial();
    void CleanupPanelGroup();

    WeakRef<IServiceContext> m_services;
    Ref<IPanelGroup> m_messagePanelGroup;  // Made on first use.
    std::optional<String> m_loadedPanel;
    Ref<TriggerableMessageDataProviderBase> m_triggerableMessageDataProvider;
    Ref<TriggerableMessageData> m_pendingMessage;
    Values m_pendingParams;
    float m_timeShown = 0;
    float m_duration = 0;
    EntityId m_activeSectorId;
    Subscriptions m_frameStep;
};

}  // namespace Brask
