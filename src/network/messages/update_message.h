#pragma once

#include "components/enums.h"
#include "core/containers.h"
#include "foundation/entity/data.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

/// A component of a frame whose reading waits until it is applied (`ComponentReading::AsApplied`). Where `Data` is
/// set, it was read as the frame was. Otherwise the record is read then: straight into the component of its type that
/// the entity holds, where nobody else holds that one and it belongs to no template, and into a new one elsewhere. The
/// record was checked as its frame was read, so reading it throws nothing.
struct PendingData {
    int TypeId;
    /// Gives `held`, a component of this type, every field as a new one would get it.
    void (*ReadInto)(IData& held, const void* record);
    Ref<IData> (*Make)(const void* record);
    /// The record's root table, which its frame's `FrameRecords` keep.
    const void* Record;
    Ref<IData> Data;

    /// The component, read anew unless it was read already.
    Ref<IData> Read() const { return Data ? Data : Make(Record); }
};

using PendingDataList = std::vector<PendingData, SmallBlockAllocator<PendingData>>;

/// The payloads of a frame whose components are read as they are applied, each at an 8-byte boundary. It is made for
/// one frame and never grows, so what it holds never moves.
class FrameRecords final : public Object {
public:
    explicit FrameRecords(size_t frameSize);

    /// A copy of the payload. Throws `OutOfRangeError` when the payloads of more than the frame come.
    ByteSpan Add(ByteSpan payload);

private:
    std::unique_ptr<uint64_t[]> m_words;
    size_t m_capacity;
    size_t m_used = 0;
};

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
    /// In the order of the records. A component type may occur more than once. Empty where the reading waits.
    DataList UpdatedData;
    /// Where the reading waits, the components in the order of the records. The frame's message keeps their records,
    /// and `Records` does once the update outlives the message.
    PendingDataList PendingData;
    Ref<FrameRecords> Records;
    /// Data type ids. A component that a later record carries takes its type off this list.
    std::vector<int> DataTypesToRemove;

    bool HasData() const { return !UpdatedData.empty() || !PendingData.empty(); }
    /// Reads the pending components of that type now, for a look at their content.
    void ReadPending(int typeId);
    /// Every component in the order of the records, the pending ones read anew.
    DataList ReadAll() const;
};

/// A frame's updates by the text of their entity ids.
class EntityUpdatesById final : public Map<std::string_view, Ref<RuntimeEntityUpdate>, EntityIdTextHash> {
public:
    /// Files an update under a key that `Find(key, hash)` has just missed, with nothing added since, without looking
    /// again: a frame mostly brings entities of its own, and each one's record looks its id up once.
    void AddMissing(std::string_view key, Ref<RuntimeEntityUpdate> update, size_t hash) {
        Append({key, std::move(update)}, CodeOfHash(hash));
    }
};

/// Everything that one pushed frame says.
class UpdateMessage final : public Object {
public:
    UpdateMessage() = default;
    /// Hands each of its updates that nobody else holds, emptied, to the records of later frames, so that a stream of
    /// frames makes its update objects once rather than at every record.
    ~UpdateMessage() override;
    UpdateMessage(const UpdateMessage&) = delete;
    UpdateMessage& operator=(const UpdateMessage&) = delete;

    bool IsError() const { return !ErrorDetails.empty(); }
    /// Whether the components of records that can be read in place wait, as `PendingData`, until they are applied.
    bool DefersReading() const { return Records != nullptr; }

    /// By entity id, in the order in which the frame first names them. Each key is the text of its update's own id,
    /// which never changes and lives as long as the update, so a frame keeps each id once. Entries are only ever added.
    EntityUpdatesById EntityUpdates;
    /// One entry for each error record. The type and the code are those of the last.
    std::vector<String> ErrorDetails;
    ExceptionType ErrorType = ExceptionType::General;
    int ErrorOperationCode = -1;
    /// Set while the frame is read when its reading is deferred.
    Ref<FrameRecords> Records;

    /// Takes, for a frame of about this many entities, updates that earlier frames are done with.
    void TakeSpareUpdates(size_t count);
    /// An update of an entity that the frame has not named yet, as new: one that an earlier frame is done with where
    /// there is one. `hash` is that of the id's text. The frame's records name their entities mostly in the order of
    /// the frame before, so a spare whose id has that very text keeps its id.
    Ref<RuntimeEntityUpdate> NewUpdate(std::string_view id, int32_t hash, String&& templateName);

private:
    std::vector<Ref<RuntimeEntityUpdate>> m_spareUpdates;  // The next one to take last.
};

}  // namespace Brask
