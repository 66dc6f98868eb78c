#include "network/messages/message_parser.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "core/global.h"
#include "network/messages/message_parsers.h"
#include "network/messages/message_parsing.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

namespace {

constexpr size_t LengthSize = 4;
constexpr size_t TypeSize = 2;
constexpr size_t HeaderSize = LengthSize + TypeSize;

uint32_t ReadBigEndian(ByteSpan bytes) {
    uint32_t value = 0;
    for (uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

void AppendBigEndian(Bytes& stream, uint32_t value, size_t size) {
    while (size-- > 0) stream.push_back(static_cast<uint8_t>(value >> (8 * size)));
}

const MessageParserEntry* FindParser(MessageTypes type) {
    const auto table = MessageParserTable();
    const auto index = static_cast<size_t>(type);
    return index < table.size() ? &table[index] : nullptr;
}

/// How many records a frame holds, judged by its first: a large frame mostly carries records of one kind and of about
/// one size. (Walking all the headers would wait on memory at each, since each tells where the next one begins.) The
/// parse finds any fault in them.
size_t EstimateRecords(ByteSpan message) {
    constexpr size_t SmallestPayload = 32;  // A root table that names an entity takes about this much.
    if (message.size() < HeaderSize) return 0;
    const size_t length = ReadBigEndian(message.first(LengthSize));
    return message.size() / (HeaderSize + std::max(length, SmallestPayload));
}

/// The update that the frame holds.
RuntimeEntityUpdate& FindOrAddUpdate(const flatbuffers::String* id, String&& templateName, UpdateMessage& updates) {
    if (!id) throw ArgumentError("A message does not name its entity");
    const std::string_view identifier = id->string_view();
    // The table files ids by their own hash, so the id of a new update takes the one the look-up made.
    const int32_t hash = EntityId::HashOf(identifier);
    const size_t tableHash = EntityIdTextHash::OfIdHash(hash);
    if (const auto* update = updates.EntityUpdates.Find(identifier, tableHash)) {
        // A deletion or removal that came first names no template; the first record that does names the entity's.
        if ((*update)->Template.IsNullOrEmpty() && !templateName.IsNullOrEmpty()) (*update)->Template = templateName;
        return **update;
    }
    auto update = updates.NewUpdate(identifier, hash, std::move(templateName));
    RuntimeEntityUpdate& added = *update;
    updates.EntityUpdates.AddMissing(added.EntityId.Text(), std::move(update), tableHash);
    return added;
}

/// The updates that frames are done with, emptied, for later frames to take. A frame of thousands of records takes
/// and gives them all at once. Any thread.
class SpareUpdates {
public:
    /// Takes those that nobody else holds. Each one that somebody does takes its own hold on the frame's records.
    void Give(EntityUpdatesById& updates, const Ref<FrameRecords>& records) {
        std::vector<Ref<RuntimeEntityUpdate>> given;
        given.reserve(std::min(updates.size(), MaxSpares));
        for (auto& [id, update] : updates) {
            if (update->RefCount() != 1) {
                if (!update->PendingData.empty()) update->Records = records;
            } else if (given.size() < MaxSpares) {
                Empty(*update);
                given.push_back(std::move(update));
            }
        }
        std::scoped_lock lock(m_mutex);
        const size_t room = MaxSpares - std::min(MaxSpares, m_updates.size());
        const auto kept = given.begin() + static_cast<std::ptrdiff_t>(std::min(room, given.size()));
        m_updates.insert(m_updates.end(), std::make_move_iterator(given.begin()), std::make_move_iterator(kept));
    }
    /// Gives back what a frame took and did not use, the next one to take last.
    void GiveBack(std::vector<Ref<RuntimeEntityUpdate>>& spares) {
        std::scoped_lock lock(m_mutex);
        const size_t room = MaxSpares - std::min(MaxSpares, m_updates.size());
        const auto kept = spares.rbegin() + static_cast<std::ptrdiff_t>(std::min(room, spares.size()));
        m_updates.insert(m_updates.end(), std::make_move_iterator(spares.rbegin()), std::make_move_iterator(kept));
    }
    /// Up to `count` of the latest given, in the order in which they came, the first last.
    void Take(size_t count, std::vector<Ref<RuntimeEntityUpdate>>& spares) {
        std::scoped_lock lock(m_mutex);
        const size_t taken = std::min(count, m_updates.size());
        const auto first = m_updates.end() - static_cast<std::ptrdiff_t>(taken);
        spares.reserve(spares.size() + taken);
        spares.insert(spares.end(), std::make_move_iterator(std::make_reverse_iterator(m_updates.end())),
                      std::make_move_iterator(std::make_reverse_iterator(first)));
        m_updates.erase(first, m_updates.end());
    }

private:
    /// Enough for the largest frames that a client sees (a few hundred bytes each); a larger one makes the rest.
    static constexpr size_t MaxSpares = 8192;

    /// Lets go of what the update held, keeping its id and the room of its lists.
    static void Empty(RuntimeEntityUpdate& update) {
        update.Template = String();
        update.MarkForDelete = false;
        update.UpdatedData.clear();
        update.PendingData.clear();
        update.Records = nullptr;
        update.DataTypesToRemove.clear();
    }

    std::mutex m_mutex;
    std::vector<Ref<RuntimeEntityUpdate>> m_updates;
};

}  // namespace

// Without the spares, as while the globals are torn down, the updates are simply freed.
UpdateMessage::~UpdateMessage() {
    if (EntityUpdates.empty() && m_spareUpdates.empty()) return;
    SpareUpdates* spares = Global<SpareUpdates>::TryGet();
    if (!spares) {
        for (const auto& [id, update] : EntityUpdates) {
            if (update->RefCount() != 1 && !update->PendingData.empty()) update->Records = Records;
        }
        return;
    }
    spares->Give(EntityUpdates, Records);
    spares->GiveBack(m_spareUpdates);
}

void UpdateMessage::TakeSpareUpdates(size_t count) {
    if (count > 0) Global<SpareUpdates>::Get().Take(count, m_spareUpdates);
}

Ref<RuntimeEntityUpdate> UpdateMessage::NewUpdate(std::string_view id, int32_t hash, String&& templateName) {
    if (m_spareUpdates.empty()) {
        return Make<RuntimeEntityUpdate>(id.empty() ? EntityId() : EntityId(id, hash), std::move(templateName));
    }
    Ref<RuntimeEntityUpdate> update = std::move(m_spareUpdates.back());
    m_spareUpdates.pop_back();
    const EntityId& held = update->EntityId;
    if (id.empty()) {
        update->EntityId = EntityId();
    } else if (held.GetHashCode() != hash || held.Text() != id) {
        update->EntityId = EntityId(id, hash);
    }
    update->Template = std::move(templateName);
    return update;
}

FrameRecords::FrameRecords(size_t frameSize)
    // Each record loses its header of six bytes and gains at most seven of padding.
    : m_capacity((frameSize + frameSize / HeaderSize) / sizeof(uint64_t) + 1) {
    m_words = std::make_unique_for_overwrite<uint64_t[]>(m_capacity);
}

ByteSpan FrameRecords::Add(ByteSpan payload) {
    const size_t words = (payload.size() + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    if (words > m_capacity - m_used) throw OutOfRangeError("A frame's records outgrow their store");
    auto* start = reinterpret_cast<uint8_t*>(m_words.get() + m_used);
    std::memcpy(start, payload.data(), payload.size());
    m_used += words;
    return {start, payload.size()};
}

void RuntimeEntityUpdate::ReadPending(int typeId) {
    for (Brask::PendingData& pending : PendingData) {
        if (pending.TypeId == typeId && !pending.Data) pending.Data = pending.Make(pending.Record);
    }
}

DataList RuntimeEntityUpdate::ReadAll() const {
    if (PendingData.empty()) return UpdatedData;
    DataList all = UpdatedData;
    all.reserve(all.size() + PendingData.size());
    for (const Brask::PendingData& pending : PendingData) all.push_back(pending.Read());
    return all;
}

Ref<UpdateMessage> MessageParser::ParseMessage(ByteSpan message, MessageTypes& msgType, ComponentReading reading) {
    auto updates = Make<UpdateMessage>();
    if (reading == ComponentReading::AsApplied) updates->Records = Make<FrameRecords>(message.size());
    msgType = MessageTypes::Invalid;
    // Most records are about an entity of their own.
    const size_t records = EstimateRecords(message);
    updates->EntityUpdates.Reserve(records);
    updates->TakeSpareUpdates(records);
    Bytes payload;  // Records lie unaligned in the frame, so each is read from a copy.
    while (!message.empty()) {
        if (message.size() < HeaderSize) throw OutOfRangeError("The frame ends inside a record's header");
        const size_t length = ReadBigEndian(message.first(LengthSize));
        msgType = static_cast<MessageTypes>(static_cast<int16_t>(ReadBigEndian(message.subspan(LengthSize, TypeSize))));
        if (!FindParser(msgType)) throw OutOfRangeError("");

        message = message.subspan(HeaderSize);
        if (length > message.size()) throw OutOfRangeError("A record is longer than the rest of its frame");
        if (updates->Records) {
            ParseSingleMessage(updates->Records->Add(message.first(length)), msgType, *updates);
        } else {
            payload.assign(message.data(), message.data() + length);
            ParseSingleMessage(payload, msgType, *updates);
        }
        message = message.subspan(length);
    }
    return updates;
}

void MessageParser::ParseSingleMessage(ByteSpan bytes, MessageTypes msgType, UpdateMessage& updates) {
    if (const auto* parser = FindParser(msgType)) parser->Parse(bytes, updates);
}

void AppendRecord(Bytes& stream, MessageTypes type, ByteSpan payload) {
    AppendBigEndian(stream, static_cast<uint32_t>(payload.size()), LengthSize);
    AppendBigEndian(stream, static_cast<uint32_t>(type), TypeSize);
    stream.insert(stream.end(), payload.begin(), payload.end());
}

RuntimeEntityUpdate& UpdateOfEntity(const Tables::MessageTemplate* envelope, UpdateMessage& updates) {
    if (!envelope) throw InvalidOperationError("A message has no MessageTemplate");
    return FindOrAddUpdate(envelope->identifier(), FromTableValue<String>(envelope->template_()), updates);
}

void DeleteMessageParser::Parse(const Tables::DeleteMessage* table, UpdateMessage& updates) {
    FindOrAddUpdate(table->entity_to_delete(), String(""), updates).MarkForDelete = true;
}

void RemoveUpdateMessageParser::Parse(const Tables::RemoveUpdateMessage* table, UpdateMessage& updates) {
    RuntimeEntityUpdate& update = FindOrAddUpdate(table->entity_to_remove_from(), String(""), updates);
    const auto* parser = FindParser(static_cast<MessageTypes>(table->message_type_to_delete()));
    if (parser && parser->AddDataTypesToDelete) parser->AddDataTypesToDelete(update);
}

void ErrorMessageParser::Parse(const Tables::ErrorMessage* table, UpdateMessage& updates) {
    updates.ErrorDetails.push_back(FromTableValue<String>(table->error_details()));
    ReadField(updates.ErrorType, table->error_type());
    ReadField(updates.ErrorOperationCode, table->error_operation_code());
}

}  // namespace Brask
