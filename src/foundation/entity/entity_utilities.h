#pragma once

#include "foundation/entity/runtime_entity.h"

/// Searches and edits of lists of entities, references and creation records.
namespace Brask::EntityUtilities {

using ReferenceList = std::vector<RuntimeEntityRef>;

std::optional<ReferenceList> Duplicate(const std::optional<ReferenceList>& references);
/// Throws `ArgumentError` for a null entity.
void Add(ReferenceList& references, const Ref<RuntimeEntity>& entity);
/// These two remove the first item with that id, if there is one.
void Remove(ReferenceList& references, const Ref<RuntimeEntity>& entity);
void Remove(EntityList& entities, const RuntimeEntityRef& reference);

/// The first record that names the template, or null.
const RuntimeEntityData* FindEntityWithTemplate(const std::vector<RuntimeEntityData>& records,
                                                std::string_view templateName);

template <class T>
Ref<RuntimeEntity> FindEntityWithData(const EntityList& entities) {
    for (const auto& entity : entities) {
        if (entity->ContainsData<T>()) return entity;
    }
    return nullptr;
}

template <class T>
Ref<T> FindDataInEntities(const std::vector<RuntimeEntityData>& records) {
    for (const auto& record : records) {
        for (const auto& data : record.Data) {
            if (auto match = data.As<T>()) return match;
        }
    }
    return nullptr;
}

}  // namespace Brask::EntityUtilities
