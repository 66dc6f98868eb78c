/*
 * Shows one timed message at a time and takes it down when its duration has passed. A request is
 * first kept as pending; the next frame creates a data provider for it, and from then on a
 * per-frame step counts the time. Both steps share one subscription, so starting one ends the
 * other. Sector events feed this path with conflict messages for the sector that the player is in,
 * and clearing undoes whichever stage has been reached.
 */
#include "services/game/guidance/triggerable_message_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/tasks.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_panel_service.h"
#include "engine/scene/time.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_id.h"
#include "foundation/frame/i_application_manager.h"
#include "services/game/guidance/guidance_providers.h"

namespace Brask {

void TriggerableMessageService::ShowMessage(const String& messageName, const Values& parameters) {
    ShowMessage(m_services->GetProvider<IDefinitionDatabase>()->FindData<TriggerableMessageData>(messageName),
                parameters);
}

void TriggerableMessageService::ShowMessage(const Ref<TriggerableMessageData>& messageData, const Values& parameters) {
    if (!messageData) return;
    // Clearing must come first, since it also drops the pending message and the frame step that
    // are set next.
    ClearCurrentMessage();
    m_pendingMessage = messageData;
    m_pendingParams = parameters;
    // Without a frame loop there is no next frame to wait for, so the message is set up at once.
    if (!RunEveryFrame(&TriggerableMessageService::SetupDataProvider)) SetupDataProvider();
}

bool TriggerableMessageService::RunEveryFrame(void (TriggerableMessageService::*step)()) {
    m_frameStep.Clear();
    const auto application = m_services->TryGetServiceProvider<IApplicationManager>();
    // Without an application manager nothing is subscribed, so a message is not timed and stays
    // until it is cleared or replaced.
    if (application) m_frameStep.Add(application->OnUpdate, Bind(this, step));
    return application != nullptr;
}

void TriggerableMessageService::SetupDataProvider() {
    // Ends the subscription that led here, so that the setup runs once per message.
    m_frameStep.Clear();
    const auto message = std::exchange(m_pendingMessage, nullptr);
    if (!message) return;
    const auto provider =
        DataProviderFactories::Create("TriggerableMessageDataProvider").CastTo<TriggerableMessageDataProviderBase>();
    // Stored before the message is triggered, so that a clear during the calls below finds the
    // provider.
    m_triggerableMessageDataProvider = provider;
    provider->Initialize(*m_services.Lock());
    m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(provider);
    provider->TriggerMessage(message, std::exchange(m_pendingParams, {}));
    m_timeShown = 0;
    m_duration = message->Duration;
    RunEveryFrame(&TriggerableMessageService::UpdateTimedTutorial);
}

void TriggerableMessageService::UpdateTimedTutorial() {
    m_timeShown += Engine::Time::DeltaTime();
    // The time must exceed the duration, so a message with duration 0 goes at the first step with
    // a positive frame time.
    if (m_timeShown > m_duration) ClearCurrentMessage();
}

void TriggerableMessageService::ClearCurrentMessage() {
    CleanupPanelGroup();
    // The member is emptied before the provider is removed and disposed, so a nested call does not
    // do it twice.
    if (const auto provider = std::exchange(m_triggerableMessageDataProvider, nullptr)) {
        m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(provider);
        provider->Dispose();
    }
    // A message that still waits for its frame is dropped too, and will not appear.
    m_pendingMessage = nullptr;
    m_frameStep.Clear();
}

void TriggerableMessageService::ShowPanel(const String& panel) {
    // An empty optional equals no string, so the first panel always passes this test.
    if (m_loadedPanel == panel) return;
    CleanupPanelGroup();
    // The group is kept after a message ends and reused for the next; only its panels change.
    if (!m_messagePanelGroup)
        m_messagePanelGroup = m_services->GetProvider<IUIPanelService>()->CreatePanelGroup(*m_services.Lock(), {});
    m_messagePanelGroup->AddPanels(std::vector{panel});
    m_loadedPanel = panel;
    m_messagePanelGroup->Show();
}

void TriggerableMessageService::CleanupPanelGroup() {
    const auto panel = std::exchange(m_loadedPanel, std::nullopt);
    if (!panel) return;
    // A loaded panel implies that the group exists, because ShowPanel sets the name after making
    // the group.
    m_messagePanelGroup->Hide(true);
    m_messagePanelGroup->RemovePanels(std::vector{*panel});
}

void TriggerableMessageService::OnSectorEntered(const Ref<RuntimeEntity>& sectorEntity) {
    if (!sectorEntity) return;
    // Kept even when the sector has no conflict, so that one starting later is recognized as the
    // player's own.
    m_activeSectorId = sectorEntity->UniqueId();
    ShowConflictMessage(*sectorEntity);
}

void TriggerableMessageService::OnSectorLeft() {
    // Without this, a conflict starting in the sector just left would still bring up a message.
    m_activeSectorId = EntityId::Empty;
    ClearCurrentMessage();
}

void TriggerableMessageService::OnSectorConflictStart(const Ref<RuntimeEntity>& sectorEntity) {
    if (IsActiveSector(sectorEntity)) ShowConflictMessage(*sectorEntity);
}

void TriggerableMessageService::OnSectorConflictEnd(const Ref<RuntimeEntity>& sectorEntity) {
    if (IsActiveSector(sectorEntity)) ClearCurrentMessage();
}

void TriggerableMessageService::ShowConflictMessage(const RuntimeEntity& sector) {
    const auto summary = sector.Current<SectorSummaryData>();
    const auto display = sector.Current<UIDisplayData>();
    // Entering a sector without an active conflict ends here and leaves the current message as it
    // is.
    if (!summary || !summary->ConflictSummary || !summary->ConflictSummary->Active) return;
    if (!display || !display->UIDisplayFields) return;
    const String faction = m_services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    const String sectorName =
        m_services->GetProvider<ILocalizationService>()->Translate(display->UIDisplayFields->DisplayName);
    // Any faction other than the defender gets the attack text. The translated sector name is the
    // message's only parameter.
    ShowMessage(faction == summary->ConflictSummary->DefendingFaction ? "ConflictDefend" : "ConflictAttack",
                {sectorName});
}

}  // namespace Brask
