/*
 * Fills a tab group with one pooled tab and one pooled page per item of the bound collection.
 * Binding leads through OnDataContextSet to Populate, and a change in the collection clears
 * everything and populates again instead of patching single tabs. Tab and page of an item share
 * one data key, so whatever is bound inside them resolves against the same item. The pools are
 * made on the first Populate and live until OnDestroy.
 */
#include "ui/binding/binders/tab_list_binder.h"

#include "engine/scene/scene_object.h"

namespace Brask {

using namespace RelativeListBinderUtils;

void TabListBinder::Describe(Fields<TabListBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("TabTemplate", &TabListBinder::TabTemplate)
        .Add("ContentTemplate", &TabListBinder::ContentTemplate)
        .Add("Tabs", &TabListBinder::Tabs)
        .Add("Contents", &TabListBinder::Contents);
}

void TabListBinder::ClearAndPopulate() {
    Clear();
    Populate();
}

void TabListBinder::Unbind() {
    if (const auto group = GetComponent<BraskTabGroup>()) {
        // The group is switched off before its tabs are taken away, so it does not work on a
        // half-emptied list.
        group->SetIsBindingEnabled(false);
        group->SetEnabled(false);
    }
    Clear();
    SmartBinderBase::Unbind();
}

void TabListBinder::OnDataContextSet() {
    const auto group = GetComponent<BraskTabGroup>();
    Populate();
    group->SetEnabled(true);
    group->SetIsBindingEnabled(true);
}

void TabListBinder::OnDestroy() {
    // The base unbinds, which returns tabs and pages to the pools, so the pools must still exist
    // here. They are null if nothing was ever populated.
    SmartBinderBase::OnDestroy();
    if (m_tabsPool) m_tabsPool->Dispose();
    if (m_contentsPool) m_contentsPool->Dispose();
}

void TabListBinder::CreatePools() {
    constexpr int InitialSize = 5;
    TabTemplate->SetEnabled(false);
    ContentTemplate->SetEnabled(false);
    m_tabsPool = ComponentObjectPool<BraskTab>::Create(TabTemplate, InitialSize, 1,
                                                       PreparePoolContainer(*this, nullptr, "TabsPool"));
    m_contentsPool = ComponentObjectPool<RelativeBindingContainer>::Create(
        ContentTemplate, InitialSize, 1, PreparePoolContainer(*this, nullptr, "ContentsPool"));
}

void TabListBinder::Populate() {
    if (!m_tabsPool) CreatePools();
    const auto group = GetComponent<BraskTabGroup>();
    for (int i = 0; i < DataContext()->Count(); ++i) AddTab(group, i);
    group->Rebind();  // A group that is already bound has yet to select one of these tabs.
}

void TabListBinder::AddTab(const Ref<BraskTabGroup>& group, int position) {
    const auto tab = m_tabsPool->Fetch();
    const auto content = m_contentsPool->Fetch();
    tab->TabGroup = group;
    tab->Identifier = DataContext()->Item(position)->Name();
    tab->TabContents = content->GetSceneObject();
    // Items are read by position but keyed by data index: if the first data index is 10, position
    // 2 gets the key of item 12.
    const UIDataKeyRoot key = KeyOfItem(DataKey, DataContext()->FirstItemDataIndex() + position);
    const auto tabContainer = tab->GetSceneObject()->GetOrAddComponent<RelativeBindingContainer>();
    PlaceItem(*tabContainer, Tabs, key);
    PlaceItem(*content, Contents, key);
    for (const auto& container : {content, tabContainer}) {
        // Enabled only after PlaceItem has been given the key for this item.
        container->SetEnabled(true);
        m_containers.push_back(container);
    }
    tab->SetEnabled(true);
    group->Add(tab);
}

void TabListBinder::Clear() {
    if (const auto group = GetComponent<BraskTabGroup>()) group->ClearTabs();
    for (const auto& container : std::exchange(m_containers, {})) {
        // Pooled objects are reused, so their binding is stopped before they go back. A container
        // may be gone by now, hence the check.
        if (container) container->GetBindingContainerImplementation()->SetIsBindingEnabled(false);
    }
    if (m_tabsPool) m_tabsPool->ReleaseAll();
    if (m_contentsPool) m_contentsPool->ReleaseAll();
}

}  // namespace Brask
