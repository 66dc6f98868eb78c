/*
 * Reduces an entity to its id and resolves that id through whichever manager the caller passes.
 * JSON and stream output carry the id alone.
 */
#include "foundation/entity/runtime_entity_ref.h"

#include "core/json.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

const RuntimeEntityRef RuntimeEntityRef::Empty;

RuntimeEntityRef::RuntimeEntityRef(const Ref<RuntimeEntity>& entity) {
    if (entity) m_entityId = entity->UniqueId();
}

Ref<RuntimeEntity> RuntimeEntityRef::Value(const IEntityManager& manager) const {
    return manager.GetEntity(m_entityId);
}

void ReadJson(const Json& json, RuntimeEntityRef& reference) {
    if (!json.is_string() && !json.is_null()) throw JsonError("Expected string in " + PrintJson(json).Str());
    // The conversion finishes before the assignment, so input that throws leaves the caller's old
    // reference as it was.
    reference = RuntimeEntityRef(FromJson<EntityId>(json));
}

void WriteJson(Json& json, const RuntimeEntityRef& reference) {
    WriteJson(json, reference.EntityId());
}

std::ostream& operator<<(std::ostream& stream, const RuntimeEntityRef& reference) {
    return stream << reference.EntityId();
}

}  // namespace Brask
