/*
 * Draws containers from one shared pool, names them, and puts them back when they are disposed.
 */
#include "foundation/binding/models/named_model_collection.h"

#include "core/global.h"
#include "foundation/binding/models/model_object_pool.h"

namespace Brask {

using Pool = Global<ModelObjectPool<NamedModelCollection>>;

Ref<NamedModelCollection> NamedModelCollection::Create(String modelName) {
    auto model = Pool::Get().GetObject();
    model->SetName(std::move(modelName));
    return model;
}

void NamedModelCollection::OnDispose() {
    ModelBase::OnDispose();
    // Comes last, so that ModelDisposed listeners run before the pool can offer the model again.
    Pool::Get().PutObject(this);
}

}  // namespace Brask
