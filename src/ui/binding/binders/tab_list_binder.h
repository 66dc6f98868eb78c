#pragma once

#include "ui/binding/binders/list_binder_utils.h"
#include "ui/presentation/widgets/tabs.h"

namespace Brask {

/// Gives the tab group on its object a tab and a page for each item of a collection, identified by the item's name.
class TabListBinder final : public BraskBinderBase<IIndexedModelCollection> {
public:
    static void Describe(Fields<TabListBinder>& fields);

    void ClearAndPopulate();
    void Unbind() override;

    Ref<BraskTab> TabTemplate;
    Ref<RelativeBindingContainer> ContentTemplate;
    /// The parents of the tabs and of the pages.
    Ref<Engine::SceneObject> Tabs;
    Ref<Engine::SceneObject> Contents;

protected:
    void OnDataContextSet() override;
    void PropertyChanged(std::string_view) override { ClearAndPopulate(); }
    void OnDestroy() override;

private:
    void CreatePools();
    void Populate();
    void AddTab(const Ref<BraskTabGroup>& group, int position);
    void Clear();

    std::vector<Ref<RelativeBindingContainer>> m_containers;
    Ref<ComponentObjectPool<BraskTab>> m_tabsPool;
    Ref<ComponentObjectPool<RelativeBindingContainer>> m_contentsPool;
};

}  // namespace Brask
