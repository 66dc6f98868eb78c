#pragma once

#include <optional>

#include "core/inline_first_allocator.h"
#include "core/inline_vector.h"
#include "foundation/entity/entity_template.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class IEntityManager;

BRASK_ERROR(MissingDataException, Error);

/// The read side of an entity.
class IEntity : public virtual Object {
public:
    virtual const EntityId& UniqueId() const = 0;
    /// Null without a template.
    virtual String TemplateName() const = 0;

    /// The component of that class, or null.
    template <class T>
    Ref<T> Current() const {
        return static_cast<T*>(FindData(DataTypeMap<T>::TypeId()));
    }
    template <class T>
    bool ContainsData() const {
        return FindData(DataTypeMap<T>::TypeId()) != nullptr;
    }
    Ref<IData> Current(int typeId) const { return FindData(typeId); }

protected:
    virtual IData* FindData(int typeId) const = 0;
};

/// What an entity's next dispatch must do.
struct RuntimeEntityFlags {
    static constexpr int NotInQueue = 0;
    static constexpr int IsInModifiedQueue = 1;
    static constexpr int IsInDataChangedQueue = 2;
    static constexpr int IsInDestroyedQueue = 4;  ///< Never cleared.
};

/// One live thing of the game: an id, an optional template, and at most one component of each class.
///
/// Every change made through it is reported to its manager, which tells processors and listeners in its next
/// `Update`. A destroyed entity keeps its components and stays readable. Main thread only.
class RuntimeEntity final : public IEntity {
public:
    /// Entities of the store are made by `EntityManager::CreateEntity`. Without a manager nothing is reported.
    explicit RuntimeEntity(EntityId id, WeakRef<IEntityManager> manager = nullptr);
    RuntimeEntity(const RuntimeEntity&) = delete;
    RuntimeEntity& operator=(const RuntimeEntity&) = delete;
    ~RuntimeEntity() override;

    const EntityId& UniqueId() const override { return m_uniqueId; }
    String TemplateName() const override { return m_template ? m_template->Name() : String(); }
    const Ref<IEntityTemplate>& Template() const { return m_template; }
    void SetTemplate(Ref<IEntityTemplate> entityTemplate) { m_template = std::move(entityTemplate); }
    Ref<IEntityManager> EntityManager() const;
    int Flags() const { return m_flags; }
    bool IsQueuedForDestroy() const { return m_flags & RuntimeEntityFlags::IsInDestroyedQueue; }
    int CompareTo(const RuntimeEntity& other) const { return CompareTo(other.m_uniqueId); }
    int CompareTo(const EntityId& id) const { return m_uniqueId.CompareTo(id); }

    /// As `IEntity` finds them, without a virtual call: processors ask for the components of every entity they meet.
    template <class T>
    Ref<T> Current() const {
        return static_cast<T*>(FindData(DataTypeMap<T>::TypeId()));
    }
    template <class T>
    bool ContainsData() const {
        return FindData(DataTypeMap<T>::TypeId()) != nullptr;
    }
    Ref<IData> Current(int typeId) const { return FindData(typeId); }

    /// Its components, in order of adding.
    DataList Data() const;
    /// The component, but only if it changed in the dispatched batch.
    template <class T>
    Ref<T> CurrentAndModified() const {
        auto data = Current<T>();
        return data && data->IsModified() ? data : nullptr;
    }
    /// " <bits>Class" for each component with modification bits.
    String FormatModifiedData() const;

    /// Throws `ArgumentError` when it has a component of that class.
    void AddData(const Ref<IData>& data);
    template <class T>
    Ref<T> AddData() {
        auto data = Make<T>();
        AddData(data);
        return data;
    }
    void AddOrOverride(const Ref<IData>& data);
    void AddOrOverride(const DataList& datas);
    /// Leaves a component that `Equals` the new one in place, and then reports nothing.
    void AddOrOverrideIfNotEqual(const Ref<IData>& data);

    /// Marks the component as modified and returns it. Throws when it is missing or belongs to the template.
    template <class T>
    Ref<T> Modify() {
        return static_cast<T*>(&ModifyData(DataTypeMap<T>::TypeId()));
    }
    template <class T>
    Ref<T> AddOrModify() {
        return ContainsData<T>() ? Modify<T>() : AddData<T>();
    }
    /// An existing component is not marked.
    template <class T>
    Ref<T> CurrentOrAdd() {
        return ContainsData<T>() ? Current<T>() : AddData<T>();
    }
    void MarkModified(const Ref<IData>& data);

    /// Reports only when there was one.
    template <class T>
    void RemoveData() {
        if (ContainsData<T>()) RemoveData({DataTypeMap<T>::TypeId()});
    }
    /// Reports even when none was there.
    void RemoveData(const std::vector<int>& typeIds);

private:
    friend class DataProcessor;
    friend class EntityManager;

    /// `Waiting`: it replaces an entity of the same id, and is dispatched only once that one's destruction was.
    enum class Stage { Live, Waiting, Gone };
    enum class Change { Content, Types };

    struct Slot {
        int TypeId;
        Ref<IData> Data;
    };

    IData* FindData(int typeId) const override {
        for (const Slot& slot : m_data) {
            if (slot.TypeId == typeId) return slot.Data.Get();
        }
        return nullptr;
    }
    IData& ModifyData(int typeId);
    /// Adds or replaces without reporting. `mayWriteInPlace`: the caller lets go of `data` and needs only its content
    /// on the entity, so a component of the same class that nobody else holds takes that content in place.
    Change Store(const Ref<IData>& data, bool mayWriteInPlace = false);
    void Report(Change change);
    void RemoveHolder(int serial) {
        for (const int& holder : m_holders) {
            if (holder == serial) return m_holders.erase(&holder);
        }
    }
    /// Once a dispatch: what changed in the last batch no longer reads as modified, and what changed since does.
    void AgeComponents() {
        for (const Slot& slot : m_data) {
            IData& data = *slot.Data;
            if (data.ModifiedFlagsImpl != 0 && !data.IsTemplate()) data.ModifiedFlagsImpl >>= 1;
        }
    }

    // The components and the holders are read for every change and every dispatch, so the first few of each lie
    // inside the entity; more go to the small-block pool, since entities come and go a frame's worth at a time.
    static constexpr size_t InlineSlots = 4;  // What one view and its counts bring.
    static constexpr size_t InlineHolders = 4;

    // In the order that an update and a dispatch read them, so that they span as few cache lines as they can: an
    // update reads the id, the flags, the list of components and the first of them (80 bytes, two lines), a dispatch
    // the holders, the flags and the components. So the components' inline block follows their list, rather than
    // going before it, and the destructor empties the list while the block still lives.
    /// The serial numbers of the processors that hold it, each once: dispatch needs no look-ups.
    InlineVector<int, InlineHolders> m_holders;
    EntityId m_uniqueId;
    int m_flags = RuntimeEntityFlags::NotInQueue;
    Stage m_stage = Stage::Live;
    /// The store whose entity table holds it, while one does: its dispatch queue then borrows the entity uncounted.
    const IEntityManager* m_listedBy = nullptr;
    std::vector<Slot, InlineFirstAllocator<Slot, InlineSlots>> m_data;  // Few enough that a scan beats a table.
    InlineBlock<Slot, InlineSlots> m_dataBlock;
    Ref<IEntityTemplate> m_template;
    WeakRef<IEntityManager> m_manager;
};

using EntityList = std::vector<Ref<RuntimeEntity>>;

/// One entity of a bulk creation.
struct RuntimeEntityData {
    Brask::EntityId EntityId;
    std::optional<EntityTemplateRef> Template;
    DataList Data;
};

}  // namespace Brask
