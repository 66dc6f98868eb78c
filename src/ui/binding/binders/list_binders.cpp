/*
 * Fills a scene object with one child per item of a bound collection, in two ways. The pooled list
 * remembers which models, template keys and first index it last showed, and `Refresh` rebuilds
 * only when the collection no longer matches that record. The widget binder instantiates named
 * templates when its collection is set and destroys them when unbound. In both, a child's key is
 * the binder's `DataKey` plus the item's data index.
 */
#include "ui/binding/binders/list_binders.h"

#include "engine/scene/scene_object.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

using namespace RelativeListBinderUtils;

void RelativeListBinder::Describe(Fields<RelativeListBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("Template", &RelativeListBinder::Template)
        .Add("TemplateMap", &RelativeListBinder::TemplateMap)
        .Add("InitialPoolSize", &RelativeListBinder::InitialPoolSize)
        .Add("PoolGrowthIncrement", &RelativeListBinder::PoolGrowthIncrement)
        .Add("PooledItemContainer", &RelativeListBinder::PooledItemContainer)
        .Add("Content", &RelativeListBinder::Content)
        .Add("EmptyObject", &RelativeListBinder::EmptyObject);
}

void RelativeListBinder::Clear() {
    // The exchange empties the member before the loop starts, so a call that comes back here finds
    // no rows. Rows stop binding before they return to the pool.
    for (const auto& container : std::exchange(m_activeItems, {})) container->SetIsBindingEnabled(false);
    // There is no pooler until `OnWake` has run.
    if (m_itemPooler) m_itemPooler->ReleaseAll();
    m_shownItems.clear();
    if (EmptyObject) EmptyObject->SetActive(false);
}

void RelativeListBinder::ClearAndPopulate() {
    Clear();
    const auto collection = DataContext();
    m_shownFirstIndex = collection ? collection->FirstItemDataIndex() : 0;
    for (int i = 0; collection && i < collection->Count(); ++i) {
        const auto model = collection->Item(i);
        // Recorded even when no template is found, so the record stays as long as the collection.
        // Three items with one lacking a template give three records and two rows; without the
        // third record, every refresh would see a different count and rebuild.
        m_shownItems.push_back({model, GetItemKey(model)});
        if (const auto item = PopulateListItem(i, *collection, *m_itemPooler, Content, DataKey))
            m_activeItems.push_back(item->GetBindingContainerImplementation());
    }
    // Goes by the collection's count, not by the rows made: items that all lack a template leave
    // this hidden.
    if (EmptyObject) EmptyObject->SetActive(collection && collection->Count() == 0);
}

bool RelativeListBinder::ShowsTheCurrentItems() const {
    const auto collection = DataContext();
    // The first index is part of every row's key, so a shift from 0 to 10 calls for new rows even
    // if the models are the same.
    if (!collection || collection->FirstItemDataIndex() != m_shownFirstIndex ||
        collection->Count() != static_cast<int>(m_shownItems.size()))
        return false;
    for (int i = 0; i < collection->Count(); ++i) {
        const auto model = collection->Item(i);
        const auto& shown = m_shownItems[static_cast<size_t>(i)];
        // A shown model that has since died locks to null and so matches no live one. A null item
        // in the collection also forces a rebuild.
        if (!model || shown.Model.Lock().Get() != model.Get() || shown.TemplateKey != GetItemKey(model)) return false;
    }
    return true;
}

void RelativeListBinder::Unbind() {
    Clear();
    BraskBinderBase<IIndexedModelCollection>::Unbind();
}

void RelativeListBinder::OnDataContextSet() {
    // A newly set collection rebuilds without the comparison that `Refresh` makes.
    ClearAndPopulate();
}

void RelativeListBinder::Refresh() {
    // The rows bind their own items and follow their changes; only a change of the list itself moves them.
    if (!ShowsTheCurrentItems()) ClearAndPopulate();
}

void RelativeListBinder::OnWake() {
    SmartBinderBase::OnWake();
    // Must come first, since the pooler is built on this container.
    PooledItemContainer = PreparePoolContainer(*this, PooledItemContainer);
    m_itemPooler = CreatePooler(PooledItemContainer, Template, TemplateMap, InitialPoolSize, PoolGrowthIncrement);
}

void RelativeListBinder::OnDestroy() {
    SmartBinderBase::OnDestroy();
    if (m_itemPooler) m_itemPooler->Dispose();
    m_activeItems.clear();
}

void WidgetsList::Widget::Describe(Fields<Widget>& fields) {
    fields.Add("Name", &Widget::Name).Add("WidgetTemplate", &Widget::WidgetTemplate);
}

void WidgetsList::Describe(Fields<WidgetsList>& fields) {
    fields.Base<Component>().Add("Widgets", &WidgetsList::Widgets);
}

Ref<Engine::SceneObject> WidgetsList::GetWidgetTemplate(std::string_view name) const {
    // If two widgets share a name, the first in the list wins.
    const auto found = std::ranges::find_if(Widgets, [&](const Widget& widget) { return widget.Name == name; });
    return found == Widgets.end() ? nullptr : found->WidgetTemplate;
}

void WidgetsBinder::Describe(Fields<WidgetsBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("WidgetsList", &WidgetsBinder::WidgetsList);
}

void WidgetsBinder::Unbind() {
    for (const auto& item : std::exchange(m_activeItems, {})) Engine::Destroy(item.Lock());
    SmartBinderBase::Unbind();
}

void WidgetsBinder::OnDataContextSet() {
    const auto collection = DataContext();
    for (int i = 0; i < collection->Count(); ++i) {
        const auto type = collection->Item(i)->TryGetModel<StringModel>("WidgetType");
        const auto widget = type ? WidgetsList->GetWidgetTemplate(type->AsString()) : nullptr;
        // An item with no "WidgetType", or with an unknown name, gets no widget but still uses up
        // its index: with a first index of 0, skipping item 1 leaves item 2 keyed as 2.
        if (!widget) continue;
        const auto instance = Engine::Instantiate(widget, GetSceneObject());
        m_activeItems.emplace_back(instance);
        instance->GetOrAddComponent<RelativeBindingContainer>()
            ->GetBindingContainerImplementation()
            ->SetRelativeKeyPrefix(KeyOfItem(DataKey, collection->FirstItemDataIndex() + i));
    }
}

}  // namespace Brask
