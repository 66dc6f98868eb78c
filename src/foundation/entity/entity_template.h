#pragma once

#include "foundation/entity/data.h"

namespace Brask {

/// A named bundle of definition components: the unit of static content.
class IEntityTemplate : public virtual Object {
public:
    virtual const String& Name() const = 0;
    /// In order of adding.
    virtual const DataList& Data() const = 0;
    /// Appends, whether or not there is a component of that class.
    virtual void AddData(Ref<IData> data) = 0;

    /// The first component of exactly this class, or null.
    Ref<IData> Current(const std::type_info& type) const;
    template <class T>
    Ref<T> Current() const {
        return static_cast<T*>(Current(typeid(T)).Get());
    }
    template <class T>
    Ref<T> AddData() {
        auto data = Make<T>();
        AddData(data);
        return data;
    }
};

/// The template that the definition loaders build.
class EntityTemplate : public IEntityTemplate {
public:
    explicit EntityTemplate(String name = {}, String id = {}) : m_name(std::move(name)), m_id(std::move(id)) {}

    const String& Name() const override { return m_name; }
    void SetName(String name) { m_name = std::move(name); }
    /// The definition's id.
    const String& Id() const { return m_id; }
    const DataList& Data() const override { return m_data; }

    using IEntityTemplate::AddData;
    void AddData(Ref<IData> data) override;
    /// The existing `T` itself, so that entities that share it see a reload; otherwise a new one.
    template <class T>
    Ref<T> AddOrModify() {
        auto existing = Current<T>();
        return existing ? existing : AddData<T>();
    }
    /// Entities that were made from the template keep the component.
    void RemoveData(const IData& data);

private:
    String m_name;
    String m_id;
    DataList m_data;
};

/// Where templates are looked up.
class IEntityTemplateProvider : public virtual Object {
public:
    /// Null for a null, empty or unknown name.
    virtual Ref<IEntityTemplate> GetTemplate(const String& name) const = 0;
    /// Every template that has a component of exactly this class.
    virtual std::vector<Ref<IEntityTemplate>> GetTemplatesWithData(const std::type_info& component) const = 0;
    virtual void CleanUp() = 0;

    template <class T>
    std::vector<Ref<IEntityTemplate>> GetTemplatesWithData() const {
        return GetTemplatesWithData(typeid(T));
    }
    /// The `T` of the named template; null when there is no such template or it has none.
    template <class T>
    Ref<T> FindData(const String& name) const {
        auto found = GetTemplate(name);
        return found ? found->Current<T>() : nullptr;
    }
};

/// A template by name, remembered once it was found.
class EntityTemplateRef {
public:
    explicit EntityTemplateRef(String name = {}) : m_name(std::move(name)) {}

    const String& Name() const { return m_name; }
    bool IsEmpty() const { return m_name.IsNullOrEmpty(); }
    Ref<IEntityTemplate> Value(const IEntityTemplateProvider& provider) const;

private:
    String m_name;
    mutable Ref<IEntityTemplate> m_entityTemplate;
};

}  // namespace Brask
