#pragma once

#include "foundation/binding/models/primitive_models.h"
#include "services/game/guidance/guidance_providers.h"

namespace Brask {

class ILocalizationService;
class ITriggerableMessageService;

/// Fills the panel of a triggered message with its text for the player's faction. The message service makes it one
/// frame after a message was asked for.
class TriggerableMessageDataProvider final : public TriggerableMessageDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;
    /// Without a message, clears the one that shows.
    void TriggerMessage(const Ref<TriggerableMessageData>& messageData, const Values& parameters) override;

private:
    Ref<ITriggerableMessageService> m_messageService;
    Ref<ILocalizationService> m_localizationService;
    bool m_isDominionPlayer = false;
    Ref<StringModel> m_textModel;
};

}  // namespace Brask
