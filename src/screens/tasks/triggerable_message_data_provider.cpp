/*
 * Turns a triggered message into translated text for the player's faction and has the message
 * service show its panel; Initialize must run first, as it fetches the services and creates the
 * text model.
 */
#include "screens/tasks/triggerable_message_data_provider.h"

#include "components/definitions/faction.h"
#include "components/definitions/tasks.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/models/named_model_collection.h"
#include "services/game/guidance/triggerable_message_service.h"

namespace Brask {

void TriggerableMessageDataProvider::Initialize(IServiceContext& services) {
    TriggerableMessageDataProviderBase::Initialize(services);
    m_messageService = services.GetProvider<ITriggerableMessageService>();
    m_localizationService = services.GetProvider<ILocalizationService>();
    // The faction is read once here, and TriggerMessage then picks between the two texts by this
    // flag.
    m_isDominionPlayer = Faction::IsDominion(services.GetProvider<ILocalPlayerService>()->PlayerFaction());
    const auto root = AddModel(NamedModelCollection::Create("TriggerableMessage"));
    // Receives translated text, so the binders must not translate it again.
    m_textModel = root->AddModel(StringModel::Create("Text", "", false));
}

void TriggerableMessageDataProvider::TriggerMessage(const Ref<TriggerableMessageData>& messageData,
                                                    const Values& parameters) {
    if (!messageData) {
        m_messageService->Clear();
        return;
    }
    const String& text = m_isDominionPlayer ? messageData->DominionText : messageData->CommonwealthText;
    // The text is set before the panel is asked for, so the panel does not open with the previous
    // message.
    m_textModel->SetValue(m_localizationService->Translate(text, parameters));
    m_messageService->ShowPanel(messageData->Panel);
}

}  // namespace Brask
