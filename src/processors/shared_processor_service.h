#pragma once

#include <typeindex>

#include "core/containers.h"
#include "foundation/entity/data_processor.h"
#include "foundation/service_context.h"

namespace Brask {

/// Shares one processor of a class among its holders, and keeps it in the entity store while it has any.
class ISharedProcessorService : public virtual Object {
public:
    /// Null for a class that is not shared. A caller counts once, and must unregister when it is disposed of.
    template <class T>
    Ref<T> RegisterForProcessor(const Object* caller) {
        return Register(typeid(T), caller).template As<T>();
    }
    template <class T>
    void UnregisterForProcessor(const Object* caller) {
        Unregister(typeid(T), caller);
    }

protected:
    virtual Ref<DataProcessor> Register(std::type_index type, const Object* caller) = 0;
    virtual void Unregister(std::type_index type, const Object* caller) = 0;
};

/// A shared processor and its holders.
struct ActiveProcessorInfo {
    Ref<DataProcessor> Processor;
    std::vector<WeakRef<const Object>> UserRefs;
};

/// Shares the training, repair, research and operation processors.
class SharedProcessorService final : public ISharedProcessorService, public Disposable {
public:
    explicit SharedProcessorService(IServiceContext& services);

    const Map<std::type_index, ActiveProcessorInfo>& ActiveProcessors() const { return m_activeProcessors; }

private:
    using Instantiator = Ref<DataProcessor> (*)(IServiceContext&);

    Ref<DataProcessor> Register(std::type_index type, const Object* caller) override;
    void Unregister(std::type_index type, const Object* caller) override;
    void OnDispose() override;

    WeakRef<IServiceContext> m_services;
    Map<std::type_index, Instantiator> m_processorInstantiators;
    Map<std::type_index, ActiveProcessorInfo> m_activeProcessors;
};

}  // namespace Brask
