/*
 * Fills the "Account" model with the local player's identity, faction and home planet, and keeps
 * it current. Initialize builds the model, fills it once and then subscribes to the dispatcher's
 * update event, whose handler runs the same UpdateData again. Initialize also starts the scene's
 * watermark if there is one.
 */
#include "screens/base/base_placeholder_provider.h"

#include "components/definitions/faction.h"
#include "components/definitions/shared.h"
#include "definitions/i_faction_config.h"
#include "engine/scene/scene.h"
#include "services/account/watermark_controller.h"
#include "services/game/player/i_local_player_service.h"

namespace Brask {

void AccountSummaryModel::UpdateData(IServiceContext& services) {
    const auto players = services.TryGetServiceProvider<ILocalPlayerService>();
    // Without a set player nothing is written, so the models keep what they hold: at first their
    // defaults, such as "None" for the theme.
    if (!players || !players->LocalPlayerIsSet()) return;
    m_name->SetValue(players->PlayerName());
    m_playerId->SetValue(players->LocalPlayerId().Id());
    m_faction->SetValue(players->PlayerFaction());
    const auto config = players->PlayerFactionConfig();
    const auto display = config ? config->DisplayData() : nullptr;
    // Config, display data and display fields can each be missing; the name is then an empty text.
    m_factionName->SetValue(display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String());
    m_homePlanet->SetValue(players->PlayerHomePlanet());
    const String faction = players->PlayerFaction();
    m_isDominion->SetValue(Faction::IsDominion(faction));
    // A faction that is neither of the two gets the theme Faction::None.
    m_theme->SetValue(Faction::IsDominion(faction)       ? Faction::Dominion
                      : Faction::IsCommonwealth(faction) ? Faction::Commonwealth
                                                         : Faction::None);
}

void BasePlaceholderDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    DataModel = Add<AccountSummaryModel>("Account");
    DataModel->UpdateData(services);
    // The player's name and side arrive with the player's entity, which may come after the panel opens.
    m_subscriptions.Add(UIDataProviderDispatcher::UpdateEvent(), Bind(this, &BasePlaceholderDataProvider::OnUpdate));
    if (const auto watermark = Engine::Scenes::FindComponent<WatermarkController>()) watermark->Initialize(services);
}

void BasePlaceholderDataProvider::OnUpdate() {
    DataModel->UpdateData(Services());
}

}  // namespace Brask
