#pragma once

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/world/sector_model.h"
#include "support/game/game_scenario.h"

namespace Brask {

/// A new player of the dev server in the base, with the ways in to the governance and event screens: navigation by
/// transition, the models the open screens show, and a sector's conflict as the sector's shared model holds it.
class SectorEventsScenario : public GameScenario {
protected:
    /// Ends in the player's base; `m_playerId` is then the player's id.
    void EnterGame(const String& name, const String& faction) {
        EnterGameAs(name, faction);
        m_playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    }
    static void Navigate(std::string_view transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    /// Closes a dialogue that the first session's guidance may have left over the base.
    [[nodiscard]] bool CloseGlobalMenus() {
        if (IsIn("global", "Dialogue")) Navigate("global_menu_close");
        return Await([] { return IsIn("global", "Closed"); });
    }
    /// The model of that key among the open screens' models, or null.
    template <class T = ModelBase>
    static Ref<T> Shown(std::string_view key) {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel<T>(
            *UIDataKey::CreateDataKey(String(key)));
    }
    /// The text of a label, or "(none)" while there is no such label.
    static std::string TextOf(const std::string& path) {
        const auto label = Engine::SceneObject::Find(path);
        const auto text = label ? label->GetComponent<Engine::CanvasText>() : nullptr;
        return text ? text->Text().Str() : "(none)";
    }
    /// Whether a widget is shown, whether or not a tap would reach it.
    static bool Shows(const std::string& path) {
        const auto shown = Engine::SceneObject::Find(path);
        return shown && shown->ActiveInHierarchy();
    }
    /// How many rows a list shows.
    static size_t Rows(const std::string& list) {
        const auto shown = Engine::SceneObject::Find(list);
        size_t rows = 0;
        for (const auto& child : shown ? shown->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            rows += child->ActiveInHierarchy() ? 1 : 0;
        }
        return rows;
    }
    static bool Act(std::string_view key, std::string_view action) {
        return Services().GetProvider<IUIDataProvidingService>()->HandleDataAction(
            *UIDataKey::CreateDataKey(String(key)), action);
    }
    /// Opens the sector's map, whose subscription brings the sector's conflict.
    static void OpenSector(const std::string& sectorId) {
        Services().GetProvider<INavigationService>()->PropertyBlock()->SetProperty("Sector", String(sectorId));
        Navigate("enter_sector");
    }
    /// The sector's conflict; null until its shared model has one.
    Ref<SectorConflictModel> Conflict(const std::string& sectorId) {
        if (!m_sector) {
            m_sector = Services().GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>(
                "Sector", EntityId(String(sectorId)));
        }
        const auto& model = m_sector->ReferencedModel();
        return model ? model->TryGetModel<SectorConflictModel>("Conflict") : nullptr;
    }

    std::string m_playerId;
    Ref<ProxyModel> m_sector;
};

}  // namespace Brask
