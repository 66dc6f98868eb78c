#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "core/object.h"

namespace Brask {

/// A data component: the unit of state on an entity or a template. Derive from `DefinitionData`, `InstanceData` or
/// `RuntimeOnlyData`, naming the new class itself.
class IData : public virtual Object {
public:
    /// It changed in the batch that is being, or was last, dispatched for its entity.
    static constexpr uint32_t IsModifiedThisFrameMask = 1;
    /// It changed since its entity was last dispatched.
    static constexpr uint32_t IsModifiedNextFrameMask = 2;
    static constexpr uint32_t IsModifiedMask = 3;

    IData() = default;
    /// Copying takes the content, never the modification state.
    IData(const IData&) noexcept : Object() {}
    IData& operator=(const IData&) noexcept { return *this; }

    bool IsModified() const { return ModifiedFlagsImpl & IsModifiedThisFrameMask; }
    /// Whether it is shared by all entities of a template, which may not modify it.
    virtual bool IsTemplate() const = 0;
    virtual void SetIsTemplate(bool isTemplate) = 0;
    virtual bool IsRuntimeOnly() const = 0;
    virtual int TypeId() const = 0;
    /// Takes the content of `other` and keeps its own modification state. False, with nothing taken, unless both are of
    /// one class that can be copied and neither belongs to a template: then the entity replaces it.
    virtual bool AssignContent(const IData& other) {
        (void)other;
        return false;
    }

    /// Written only by the entity and its manager.
    uint32_t ModifiedFlagsImpl = 0;
};

/// Lists of components come and go with every pushed record, so they live in the small-block pool.
using DataList = std::vector<Ref<IData>, SmallBlockAllocator<Ref<IData>>>;

/// Hands out small, dense ids to component classes in order of first use. They differ from run to run, so they are
/// never stored or sent. Any thread.
class DataTypeIdFactory {
public:
    DataTypeIdFactory() = delete;

    static int GetId(const std::type_info& type);
    /// Reserves a fixed id; later ids lie above it. Throws for a class that has one.
    static void AddId(const std::type_info& type, int id);
    static const std::type_info& GetTypeFromId(int id);
};

/// The type id of one component class.
template <class T>
struct DataTypeMap {
    static int TypeId() {
        static_assert(std::is_base_of_v<IData, T>, "The type is not a subtype of IData");
        static const int id = DataTypeIdFactory::GetId(typeid(T));
        return id;
    }
};

/// A component of a template, built from the definitions and shared by every entity of that template.
template <class T>
class DefinitionData : public IData {
public:
    bool IsTemplate() const final { return true; }
    void SetIsTemplate(bool) final {}
    bool IsRuntimeOnly() const final { return false; }
    int TypeId() const final { return DataTypeMap<T>::TypeId(); }
};

/// A component that the server sends for one entity.
template <class T>
class InstanceData : public IData {
public:
    bool IsTemplate() const final { return m_isTemplate; }
    void SetIsTemplate(bool isTemplate) final { m_isTemplate = isTemplate; }
    bool IsRuntimeOnly() const override { return false; }
    int TypeId() const final { return DataTypeMap<T>::TypeId(); }
    // One call decides and copies, since it runs for each component that a pushed frame updates.
    bool AssignContent(const IData& other) override {
        if constexpr (std::is_copy_assignable_v<T>) {
            if (m_isTemplate || typeid(*this) != typeid(other)) return false;
            if (static_cast<const InstanceData&>(other).m_isTemplate) return false;
            static_cast<T&>(*this) = static_cast<const T&>(other);
            return true;
        } else {
            return IData::AssignContent(other);
        }
    }

private:
    bool m_isTemplate = false;
};

/// A component that the client makes for its own purposes.
template <class T>
class RuntimeOnlyData : public InstanceData<T> {
public:
    bool IsRuntimeOnly() const final { return true; }
};

}  // namespace Brask
