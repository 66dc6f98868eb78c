#pragma once

#include "components/enums.h"
#include "core/containers.h"
#include "foundation/entity/data.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// The changes that one frame carries for one entity.
class RuntimeEntityUpdate final : public Object {
public:
    RuntimeEntityUpdate(Brask::EntityId identifier, String templateName)
        : EntityId(std::move(identifier)), Template(std::move(templateName)) {}

    /// The entity that it makes or changes shares this id, text and all.
    Brask::EntityId EntityId;
    /// As the first record that names one gave it; empty while only deletions and removals are about the entity.
    String Template;
    bool MarkForDelete = false;
    /// In the order of the records. A component type may occur more than once.
    DataList UpdatedData;
    /// Data type ids. A component that a later record carries takes its type off this list.
    std::vector<int> DataTypesToRemove;
};

/// A frame's updates by the text of their entity ids.
using EntityUpdatesById = Map<std::string_view, Ref<RuntimeEntityUpdate>, EntityIdTextHash>;

/// Everything that one pushed frame says.
class UpdateMessage final : public Object {
public:
    bool IsError() const { return !ErrorDetails.empty(); }

    /// By entity id, in the order in which the frame first names them. Each key is the text of its update's own id,
    /// which never changes and lives as long as the update, so a frame keeps each id once. Entries are only ever added.
    EntityUpdatesById EntityUpdates;
    /// One entry for each error record. The type and the code are those of the last.
    std::vector<String> ErrorDetails;
    ExceptionType ErrorType = ExceptionType::General;
    int ErrorOperationCode = -1;
};

}  // namespace Brask
