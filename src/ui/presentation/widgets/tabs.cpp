/*
 * Shows one tab of a group at a time, with the choice held in the data context and not in the
 * tabs. A press triggers the group's Set action with the tab's identifier; Refresh reads an
 * identifier from the data context, and SetSelectedTab switches the views of each live tab to
 * match. Tabs register with their group when enabled, and the group refers to them weakly.
 */
#include "ui/presentation/widgets/tabs.h"

#include "contracts/services/telemetry_types.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "engine/canvas/button.h"
#include "engine/scene/scene_object.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/game/audio/i_audio_service.h"
#include "ui/binding/binders/telemetry_menu_tracker.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

void BraskTabGroup::Add(const Ref<BraskTab>& tab) {
    // The first tab registered under an identifier keeps it, and enabling that tab again changes
    // nothing.
    if (!m_groupTabs.Contains(tab->Identifier)) m_groupTabs.Add(tab->Identifier, tab);
}

void BraskTabGroup::OnTabSelectionRequested(const Ref<BraskTab>& selectedTab) {
    TabActionDispatcher()->TriggerAction({selectedTab->Identifier});
}

void BraskTabGroup::ClearTabs() {
    m_groupTabs.Clear();
    if (IsBound()) TabActionDispatcher()->TriggerAction({String("")});
}

void BraskTabGroup::SetSelectedTab(const String& identifier) {
    // An unknown identifier leaves the current selection alone, where the loop would deselect
    // every live tab.
    if (!m_groupTabs.Contains(identifier)) return;
    // Walks a copy, since SetActive can enable a tab, whose OnEnable may add to m_groupTabs.
    for (const auto& [id, weakTab] : Map(m_groupTabs)) {
        if (const auto tab = weakTab.Lock()) tab->SetSelected(id == identifier);
    }
}

void BraskTabGroup::OnWake() {
    // Called for its side effect: the action is added before the base class wakes.
    TabActionDispatcher();
    SmartBinderBase::OnWake();
}

void BraskTabGroup::OnDestroy() {
    m_tabActionDispatcher = nullptr;
    SmartControlBase::OnDestroy();
}

void BraskTabGroup::Refresh() {
    const String identifier = DataContext()->AsString();
    if (!identifier.IsNullOrEmpty()) return SetSelectedTab(identifier);
    // With nothing chosen, the first live tab is requested through the action and not selected
    // here, so that the choice goes by way of the data.
    for (const auto& weakTab : m_groupTabs.Values()) {
        if (const auto tab = weakTab.Lock()) return OnTabSelectionRequested(tab);
    }
}

Ref<IActionDispatcher> BraskTabGroup::TabActionDispatcher() {
    if (!m_tabActionDispatcher) m_tabActionDispatcher = AddDataAction("Set");
    return m_tabActionDispatcher;
}

void BraskTab::Describe(Fields<BraskTab>& fields) {
    fields.Base<Component>()
        .Add("TabGroup", &BraskTab::TabGroup)
        .Add("SelectedView", &BraskTab::SelectedView)
        .Add("UnselectedView", &BraskTab::UnselectedView)
        .Add("TabContents", &BraskTab::TabContents)
        .Add("Identifier", &BraskTab::Identifier)
        .Method("OnPressed", &BraskTab::OnPressed);
}

void BraskTab::OnPressed() {
    if (!TabGroup) return EngineLog::Error("TabGroup is mandatory");
    TabGroup->OnTabSelectionRequested(this);
    // The sound belongs to the press, so a selection that comes from the data plays none here.
    if (const auto audio = BraskBinderUtils::FetchService<IAudioService>(GetSceneObject())) {
        audio->PostEventForUI(BraskSoundEvents::Play_UI_Tab_Change);
    }
}

void BraskTab::SetSelected(bool selected) {
    if (SelectedView) SelectedView->SetActive(selected);
    if (UnselectedView) UnselectedView->SetActive(!selected);
    if (TabContents) TabContents->SetActive(selected);
    if (selected) ReportSelection();
}

void BraskTab::OnEnable() {
    if (TabGroup) TabGroup->Add(this);
}

void BraskTab::OnDisable() {
    const auto button = UnselectedView ? UnselectedView->GetComponentInChildren<Engine::Button>() : nullptr;
    if (button) button->Clicked -= Bind(this, &BraskTab::OnPressed);
}

void BraskTab::ReportSelection() {
    const auto tracker = BraskTallyEventUIInteraction::GetTrackerForGameObject(*GetSceneObject());
    const bool isTabMenu = tracker && tracker->MenuType == "tab_menu";
    // The first selection in a tab menu is no tap; it only names the page.
    if (!isTabMenu || !tracker->SubMenu.IsNullOrEmpty()) {
        BraskTelemetryController::Instance().LogEvent(
            TallyEventNames::UI_INTERACTION,
            BraskTallyEventUIInteraction::GenerateButtonTelemetryEvent(*GetSceneObject(), Identifier));
    }
    // Stays last, since the check above reads SubMenu to tell the first selection from later ones.
    if (isTabMenu) tracker->UpdateSubMenu(Identifier);
}

void TabGroupHelper::SetSelectedTabModel(IServiceContext& services, std::string_view modelName,
                                         const String& tabToSelect) {
    const auto model = services.GetProvider<IUIDataProvider>()->TryGetModel<TabGroupModel>(modelName);
    // Without the model the request is dropped.
    if (model) model->Set(tabToSelect);
}

}  // namespace Brask
