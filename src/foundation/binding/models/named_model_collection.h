#pragma once

#include "foundation/binding/models/model_base.h"

namespace Brask {

/// The plain container of named sub-models, and the base of most screen models.
class NamedModelCollection : public ModelBase {
public:
    /// From the pool.
    static Ref<NamedModelCollection> Create(String modelName);

    using ModelBase::ModelBase;

    int Count() const { return CountOf(m_namedModels); }
    // These dispose what they remove.
    bool Remove(const Ref<ModelBase>& model) { return RemoveModel(model); }
    bool Remove(std::string_view name) { return RemoveModel(name); }
    void RemoveAll() { RemoveAllModels(); }

    /// When the name is held by a model of another class, the new one is not added.
    template <class T>
    Ref<T> GetOrCreatePrimitiveChild(String childName) {
        auto existing = TryGetModel<T>(childName);
        return existing ? existing : AddModel(Make<T>(std::move(childName)));
    }

protected:
    void OnDispose() override;
};

}  // namespace Brask
