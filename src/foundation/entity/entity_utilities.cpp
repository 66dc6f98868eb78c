/*
 * Edits lists of entities and references by id, and searches creation records, with linear scans
 * that stop at the first match.
 */
#include "foundation/entity/entity_utilities.h"

#include "core/containers.h"

namespace Brask::EntityUtilities {

std::optional<ReferenceList> Duplicate(const std::optional<ReferenceList>& references) {
    return references;
}

void Add(ReferenceList& references, const Ref<RuntimeEntity>& entity) {
    if (!entity) throw ArgumentError("Try to add null entity to RuntimeEntityRef list");
    references.emplace_back(entity);
}

void Remove(ReferenceList& references, const Ref<RuntimeEntity>& entity) {
    // The id is read from the entity, so unlike in `Add`, a null one is not caught here.
    RemoveFirst(references, RuntimeEntityRef(entity->UniqueId()));
}

void Remove(EntityList& entities, const RuntimeEntityRef& reference) {
    const auto found = std::ranges::find(entities, reference.EntityId(), &RuntimeEntity::UniqueId);
    if (found != entities.end()) entities.erase(found);
}

const RuntimeEntityData* FindEntityWithTemplate(const std::vector<RuntimeEntityData>& records,
                                                std::string_view templateName) {
    for (const auto& record : records) {
        // Compares the name stored in the record's reference, so no provider is asked and an
        // unresolved template matches too.
        if (record.Template && record.Template->Name() == templateName) return &record;
    }
    return nullptr;
}

}  // namespace Brask::EntityUtilities
