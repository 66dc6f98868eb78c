/*
 * Keeps the items in one vector and derives data indices from their positions plus an offset,
 * which changes at the front adjust so that the remaining items keep theirs. Items that leave go
 * through `Drop`, which queues them for disposal if the list owns them, and changes of size end in
 * `OnSizeChanged`, which refreshes "Count" and notifies. The deferred dispatch later disposes the
 * queued items, except those that are back in the list. The selection model at the end wraps such
 * a list together with a chosen position.
 */
#include "foundation/binding/models/list_model_collection.h"

#include "core/numbers.h"
#include "engine/scene/time.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/own_actions.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"

namespace Brask {

ListModelCollection::ListModelCollection(String collectionName, bool shouldDisposeItemModels)
    : ModelBase(std::move(collectionName)), m_bShouldDisposeItemModels(shouldDisposeItemModels) {
    // "Count" is made on first request, so `m_countModel` stays null until then and has to be
    // checked before use.
    AddLazyInstantiator("Count", Bind(this, &ListModelCollection::CreateCountModel));
}

// Starts from the present size, so it is right however late it is asked for.
void ListModelCollection::CreateCountModel(const String& name) {
    m_countModel = AddModel(IntModel::Create(name, Count()));
}

// The count model is updated even when the list's own notification is held back.
void ListModelCollection::OnSizeChanged(bool preventNotification) {
    if (m_countModel) m_countModel->SetValue(Count());
    if (!preventNotification) OnPropertyChanged();
}

void ListModelCollection::Insert(int index, Ref<ModelBase> model, bool decrementFirstItemDataIndex) {
    InsertRange(index, {std::move(model)}, decrementFirstItemDataIndex);
}

void ListModelCollection::InsertRange(int index, const ModelList& models, bool decrementFirstItemDataIndex) {
    // Prepending 3 items when the first data index is 10 makes it 7; the item that was first now
    // sits at position 3 and still has data index 10. The index stops at 0.
    if (decrementFirstItemDataIndex) m_firstItemDataIndex = std::max(m_firstItemDataIndex - CountOf(models), 0);
    // An empty batch at or past the end returns without notifying.
    if (index < 0 || (index >= Count() && models.empty())) return;
    index = std::min(index, Count());
    m_firstNewIndex = std::min(m_firstNewIndex, index);
    m_indexedModels.insert(m_indexedModels.begin() + index, models.begin(), models.end());
    OnSizeChanged();
}

// Removes the half-open range from `start` to `end`: with 5 items, `Drop(3, 5)` takes positions 3
// and 4. Callers must pass bounds inside the list and call `OnSizeChanged` themselves. Borrowed
// items are just erased.
void ListModelCollection::Drop(int start, int end) {
    for (int i = start; i < end && m_bShouldDisposeItemModels; ++i) {
        // The frame number lets the dispatch tell items dropped in this frame from older ones.
        m_modelsToDispose.push_back({m_indexedModels[i], Engine::Time::FrameNumber()});
        QueuePostUpdateEvent();
    }
    m_indexedModels.erase(m_indexedModels.begin() + start, m_indexedModels.begin() + end);
}

void ListModelCollection::RemoveAt(int index, bool incrementFirstItemDataIndex) {
    // With a first data index of 10, the item at position 1 has 11; after the removal it is at
    // position 0 and the first index is 11, so its key still fits.
    if (incrementFirstItemDataIndex) ++m_firstItemDataIndex;
    RemoveRange(index, 1);
}

// Goes through the virtual `RemoveAt`, so a subclass that overrides it sees this removal too.
bool ListModelCollection::Remove(const Ref<ModelBase>& model) {
    const int index = IndexOf(m_indexedModels, model);
    if (index >= 0) RemoveAt(index);
    return index >= 0;
}

void ListModelCollection::RemoveRange(int startIndex, int removeCount) {
    // Subtracting from the count avoids the overflow that adding a huge `removeCount` to the start
    // could cause. With 5 items and a start of 3, at most 2 can go.
    if (startIndex < 0 || startIndex >= Count() || removeCount < 0 || removeCount > Count() - startIndex) return;
    Drop(startIndex, startIndex + removeCount);
    OnSizeChanged();
}

void ListModelCollection::Clear(int newFirstItemDataIndex) {
    if (newFirstItemDataIndex >= 0) m_firstItemDataIndex = newFirstItemDataIndex;
    // A list that is already empty takes the new data index without notifying.
    if (Count() > 0) SetRange({});
}

// Items that compare equal keep their order. The size stays the same, so this notifies directly
// and leaves "Count" alone.
void ListModelCollection::Sort(const Delegate<int(const Ref<ModelBase>&, const Ref<ModelBase>&)>& comparer) {
    if (Count() < 2) return;
    StableSort(m_indexedModels, comparer);
    OnPropertyChanged();
}

void ListModelCollection::SetRange(ModelList models, int newFirstItemDataIndex) {
    if (newFirstItemDataIndex >= 0) m_firstItemDataIndex = newFirstItemDataIndex;
    m_firstNewIndex = 0;
    // The old items are queued even if they are also in `models`; the dispatch finds those present
    // again and spares them.
    Drop(0, Count());
    m_indexedModels = std::move(models);
    OnSizeChanged();
}

void ListModelCollection::Resize(int size, const std::function<void(int)>& update,
                                 const std::function<Ref<ModelBase>(int)>& create, int newFirstItemDataIndex,
                                 bool preventNotification) {
    // Going from empty to empty does nothing, and the data index is not changed either.
    if (size <= 0 && Count() == 0) return;
    if (newFirstItemDataIndex >= 0) m_firstItemDataIndex = newFirstItemDataIndex;
    m_firstNewIndex = 0;
    // The clamp makes a negative size drop everything. Shrinking from 5 to 3 drops positions 3 and
    // 4 before any update runs.
    Drop(std::clamp(size, 0, Count()), Count());
    // `Count()` grows with each push, so from 2 items to 4, positions 0 and 1 are updated and 2
    // and 3 created in order.
    for (int i = 0; i < size; ++i) i < Count() ? update(i) : m_indexedModels.push_back(create(i));
    OnSizeChanged(preventNotification);
}

// A key without an index names a sub-model such as "Count". Otherwise the data index becomes a
// position: with a first index of 10, key 12 finds position 2, while key 9 gives -1 and so null.
// The subtraction is done in 64 bits so that it cannot overflow.
Ref<ModelBase> ListModelCollection::FindModel(const UIDataKey& key, const ModelQuery& query) {
    if (!key.Index) return ModelBase::FindModel(key, query);
    const int64_t position = int64_t{*key.Index} - m_firstItemDataIndex;
    return position >= 0 && position < Count() ? Item(position)->FindBelow(key, query) : nullptr;
}

ModelList ListModelCollection::GetAllModels(bool includeLazyInstantiations) {
    ModelList models = ModelBase::GetAllModels(includeLazyInstantiations);
    models.insert(models.end(), m_indexedModels.begin(), m_indexedModels.end());
    return models;
}

void ListModelCollection::DispatchDeferredChangeEvents() {
    ModelBase::DispatchDeferredChangeEvents();
    m_firstNewIndex = 0;
    if (m_modelsToDispose.empty()) return;

    // An item that was removed and has come back, in the same call or a later one, stays alive.
    Set<Ref<ModelBase>> present;
    for (const auto& item : m_indexedModels) present.Add(item);
    for (auto& entry : std::exchange(m_modelsToDispose, {})) {
        if (present.Contains(entry.Model)) continue;
        // An item dropped in frame 100 is put back if the dispatch also runs in frame 100, and
        // disposed by a dispatch in a later one.
        if (entry.DisposalFrame == Engine::Time::FrameNumber()) {
            m_modelsToDispose.push_back(std::move(entry));
        } else {
            entry.Model->Dispose();
        }
    }
}

std::vector<IndexRange> ListModelCollection::GetActivelyViewedRanges() const {
    return m_activelyViewedRanges ? m_activelyViewedRanges->Values() : std::vector<IndexRange>();
}

bool ListModelCollection::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    using Self = ListModelCollection;
    // The ranges that list views show, by the view's number; malformed parameters are taken and change nothing.
    static constexpr OwnAction<Self> Actions[] = {
        {"SetRange",
         [](Self& model, const Values& params) {
             if (params.size() != 3) return ActionResult::Handled;
             const auto number = [&](int index) { return ToInt(params[index].ToInt64()); };
             // The map's existence is what `HasActivelyViewedRanges` reports. "ClearRange" removes
             // an entry but keeps the map, so the answer stays true.
             if (!model.m_activelyViewedRanges) model.m_activelyViewedRanges.emplace();
             // Parameters 20, 29 and 1 store the range 20 to 29 under view 1.
             model.m_activelyViewedRanges->Set(number(2), {number(0), number(1)});
             model.ActivelyViewedRangeUpdated.Raise(&model, model.GetActivelyViewedRanges());
             return ActionResult::Handled;
         }},
        {"ClearRange",
         [](Self& model, const Values& params) {
             // Clearing a range does not raise `ActivelyViewedRangeUpdated`.
             if (params.size() == 1 && model.m_activelyViewedRanges)
                 model.m_activelyViewedRanges->Remove(ToInt(params[0].ToInt64()));
             return ActionResult::Handled;
         }},
    };
    return TakeOwnAction(Actions, *this, actionName, actionParams,
                         [&] { return RunActionHandler(actionName, actionParams); });
}

void ListModelCollection::OnDispose() {
    // Items that the list only borrows belong to someone else, who may still show them.
    for (const auto& item : std::exchange(m_indexedModels, {})) {
        if (m_bShouldDisposeItemModels) item->Dispose();
    }
    // No ownership check is needed, since `Drop` queues items only when the list owns them. They
    // do not wait for a later frame here.
    for (const auto& entry : std::exchange(m_modelsToDispose, {})) entry.Model->Dispose();
    ModelBase::OnDispose();
}

// The index is stored unchecked. Filling the list by size passes the smaller of the index and
// `size - 1`, so an empty list gives -1.
void SelectionListModel::SetSelectedIndex(int index) {
    m_selectedItemModel->SetValue(index);
    OnPropertyChanged();
}

void SelectionListModel::Clear() {
    m_listModel->Clear();
    m_selectedItemModel->SetValue(0);
}

// Leaves the selected position as it was, even if the new list is shorter; a caller that needs
// another must set it.
void SelectionListModel::SetRange(ModelList models, int newFirstItemDataIndex) {
    m_listModel->SetRange(std::move(models), newFirstItemDataIndex);
    OnPropertyChanged();
}

bool SelectionListModel::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    static constexpr OwnAction<SelectionListModel> Actions[] = {
        {"Set",
         [](SelectionListModel& model, const Values& params) {
             // A missing or non-integer parameter is passed on and leaves the selection alone.
             if (params.empty() || !params[0].Is<int>()) return ActionResult::PassOn;
             model.m_selectedItemModel->Set(params[0]);
             // Raised after the new position is stored, so listeners that read `SelectedIndex` see
             // the new choice.
             model.SelectionChanged.Raise(&model, model.SelectedIndex());
             return ActionResult::Handled;
         }},
    };
    return TakeOwnAction(Actions, *this, actionName, actionParams,
                         [&] { return ModelBase::TryDefaultActionHandling(actionName, actionParams); });
}

}  // namespace Brask
