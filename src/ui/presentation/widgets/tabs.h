#pragma once

#include "core/containers.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

class BraskTab;

/// Shows the tab whose identifier its model holds. A press goes to the model, as the action "Set".
class BraskTabGroup final : public BraskControlBase<TabGroupModel> {
public:
    /// The first tab of an identifier stays.
    void Add(const Ref<BraskTab>& tab);
    void OnTabSelectionRequested(const Ref<BraskTab>& selectedTab);
    /// Also empties the model.
    void ClearTabs();
    /// An unknown identifier changes nothing.
    void SetSelectedTab(const String& identifier);

private:
    void OnWake() override;
    void OnDestroy() override;
    void Refresh() override;
    Ref<IActionDispatcher> TabActionDispatcher();

    Map<String, WeakRef<BraskTab>> m_groupTabs;
    Ref<IActionDispatcher> m_tabActionDispatcher;
};

/// One tab. Content wires the button of its unselected view to "OnPressed".
class BraskTab final : public Engine::Component {
public:
    static void Describe(Fields<BraskTab>& fields);

    void OnPressed();
    void SetSelected(bool selected);

    Ref<BraskTabGroup> TabGroup;
    Ref<Engine::SceneObject> SelectedView;
    Ref<Engine::SceneObject> UnselectedView;
    /// The page, if it has one.
    Ref<Engine::SceneObject> TabContents;
    String Identifier = "";

private:
    void OnEnable() override;
    void OnDisable() override;
    void ReportSelection();
};

namespace TabGroupHelper {

/// Selects a tab from code. Does nothing when there is no such model.
void SetSelectedTabModel(IServiceContext& services, std::string_view modelName, const String& tabToSelect);

}  // namespace TabGroupHelper
}  // namespace Brask
