#pragma once

#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// What list binders show. Item k has the data index `FirstItemDataIndex() + k`; keys use data indices, and everything
/// else positions.
class IIndexedModelCollection : public virtual Object {
public:
    virtual int Count() const = 0;
    /// The lowest position that views must refresh at the next change.
    virtual int FirstNewIndex() const = 0;
    virtual int FirstItemDataIndex() const = 0;
    virtual void SetFirstItemDataIndex(int index) = 0;
    virtual Ref<ModelBase> Item(int position) const = 0;
};

struct IndexRange {
    int IndexLow = 0;
    int IndexHigh = 0;
};

/// A sequence of item models, with a lazy sub-model "Count". Items that leave it are disposed in a later frame, so
/// that views can still read them. A negative `newFirstItemDataIndex` keeps the old one.
class ListModelCollection : public ModelBase, public IIndexedModelCollection {
public:
    explicit ListModelCollection(String collectionName = "", bool shouldDisposeItemModels = true);

    int Count() const override { return CountOf(m_indexedModels); }
    int FirstNewIndex() const override { return m_firstNewIndex; }
    int FirstItemDataIndex() const override { return m_firstItemDataIndex; }
    void SetFirstItemDataIndex(int index) override { m_firstItemDataIndex = index; }
    Ref<ModelBase> Item(int position) const override { return At(m_indexedModels, position); }
    const ModelList& GetIndexedModels() const { return m_indexedModels; }

    void Add(Ref<ModelBase> model) { Insert(Count(), std::move(model)); }
    void AddRange(const ModelList& models) { InsertRange(Count(), models); }
    /// Past the end it appends; at a negative index it inserts nothing.
    void Insert(int index, Ref<ModelBase> model, bool decrementFirstItemDataIndex = false);
    void InsertRange(int index, const ModelList& models, bool decrementFirstItemDataIndex = false);
    void InsertRangeAtBeginning(const ModelList& models) { InsertRange(0, models, true); }

    virtual void RemoveAt(int index, bool incrementFirstItemDataIndex = false);
    void RemoveFromBeginning() { RemoveAt(0, true); }
    virtual bool Remove(const Ref<ModelBase>& model);
    /// Ignores a range that is not inside the list.
    virtual void RemoveRange(int startIndex, int removeCount);
    virtual void Clear(int newFirstItemDataIndex = -1);
    void Sort(const Delegate<int(const Ref<ModelBase>&, const Ref<ModelBase>&)>& comparer);

    /// Replaces every item.
    void SetRange(ModelList models, int newFirstItemDataIndex = -1);
    /// Resizes, keeping the item models in place so that views stay bound: `update(item, i)` for those that exist, and
    /// `create(i)` for the rest.
    template <class T, class Update, class Create>
    void SetRange(int size, Update update, Create create, int newFirstItemDataIndex = -1,
                  bool preventNotification = false) {
        Resize(
            size, [&](int i) { update(Item(i).template CastTo<T>(), i); },
            [&](int i) -> Ref<ModelBase> { return create(i); }, newFirstItemDataIndex, preventNotification);
    }
    template <class T, class Update, class Create>
    void SetRangeWithoutNotification(int size, Update update, Create create, int newFirstItemDataIndex = -1) {
        SetRange<T>(size, update, create, newFirstItemDataIndex, true);
    }
    /// One `Row` for each record, made from `args` where missing and then filled: `Sync<Row>(records, &Row::SetData)`.
    template <class Row, class Records, class Fill, class... Args>
    void Sync(const Records& records, Fill fill, Args&&... args) {
        auto update = [&](const Ref<Row>& row, int i) {
            std::invoke(fill, *row, records[i]);
            return row;
        };
        SetRange<Row>(CountOf(records), update, [&](int i) { return update(Make<Row>(args...), i); });
    }

    /// True from the first report of a view on.
    bool HasActivelyViewedRanges() const { return m_activelyViewedRanges.has_value(); }
    /// One for each view.
    std::vector<IndexRange> GetActivelyViewedRanges() const;
    Event<const Ref<ListModelCollection>&, const std::vector<IndexRange>&> ActivelyViewedRangeUpdated;

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;
    void DispatchDeferredChangeEvents() override;
    /// "SetRange" (low, high, viewer) and "ClearRange" (viewer), by which views report what they show.
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;

protected:
    void OnDispose() override;

private:
    struct ModelDisposalInfo {
        Ref<ModelBase> Model;
        int DisposalFrame;
    };

    void Resize(int size, const std::function<void(int)>& update, const std::function<Ref<ModelBase>(int)>& create,
                int newFirstItemDataIndex, bool preventNotification);
    void Drop(int start, int end);
    void OnSizeChanged(bool preventNotification = false);
    void CreateCountModel(const String& name);

    ModelList m_indexedModels;
    Ref<IntModel> m_countModel;
    std::optional<Map<int, IndexRange>> m_activelyViewedRanges;
    std::vector<ModelDisposalInfo> m_modelsToDispose;
    int m_firstNewIndex = INT32_MAX;
    int m_firstItemDataIndex = 0;
    bool m_bShouldDisposeItemModels;
};

class SelectionListModel;
/// What hears a dropdown's choice: the model and the chosen position.
using SelectionChangedDelegate = Event<const Ref<SelectionListModel>&, int>::Listener;

/// A dropdown's model: the options in "List" and the chosen position in "SelectedItem", which may lie outside them.
class SelectionListModel : public ModelBase {
public:
    using ModelBase::ModelBase;

    int SelectedIndex() const { return m_selectedItemModel->Get(); }
    /// Does not raise `SelectionChanged`.
    void SetSelectedIndex(int index);
    int Count() const { return m_listModel->Count(); }
    Ref<ModelBase> Item(int position) const { return m_listModel->Item(position); }

    void Clear();
    void SetRange(ModelList models, int newFirstItemDataIndex = -1);
    template <class T, class Update, class Create>
    void SetRange(int size, int selectedIndex, Update update, Create create, int newFirstItemDataIndex = -1) {
        m_listModel->SetRange<T>(size, update, create, newFirstItemDataIndex);
        SetSelectedIndex(std::min(selectedIndex, size - 1));
    }
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;

    /// When a "Set" action chose an option, even the one that was selected.
    Event<const Ref<SelectionListModel>&, int> SelectionChanged;

private:
    Ref<ListModelCollection> m_listModel = Add<ListModelCollection>("List");
    Ref<IntModel> m_selectedItemModel = Add<IntModel>("SelectedItem");
};

}  // namespace Brask
