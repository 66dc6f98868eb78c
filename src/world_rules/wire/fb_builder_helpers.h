#pragma once

#include <flatbuffers/flatbuffer_builder.h>
#include <vector>

#include "core/containers.h"
#include "core/error.h"
#include "core/object.h"
#include "core/string.h"
#include "core/vectors.h"
#include "world_rules/wire/fb_writer.h"

namespace Generated::FlatBufferData {
struct DeleteMessage;
struct MessageTemplate;
struct RemoveUpdateMessage;
struct Vec2;
struct Vec4;
}  // namespace Generated::FlatBufferData

namespace Brask {

/// The building blocks that every table builder of the local world shares. Each builder creates the strings,
/// sub-tables and vectors that a table refers to before it starts that table, so no two tables are ever open at once.
class FBBuilderHelpers {
public:
    using FlatBufferBuilder = flatbuffers::FlatBufferBuilder;
    template <class T>
    using Offset = flatbuffers::Offset<T>;
    template <class T>
    using VectorOffset = flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<T>>>;
    using StringVectorOffset = VectorOffset<flatbuffers::String>;

    /// The null string offset: an optional text that was not created.
    static constexpr flatbuffers::uoffset_t EMPTY_OFFSET = 0;

    /// `Identifier` always; `Template` whenever a text is given, the empty text included, and not for a null one.
    /// A null id throws.
    static Offset<Generated::FlatBufferData::MessageTemplate> BuildMessageTemplate(FlatBufferBuilder& fbb,
                                                                                   const String& id,
                                                                                   const String& templateName);
    static Offset<Generated::FlatBufferData::Vec2> BuildVec2(FlatBufferBuilder& fbb, float x, float y);
    static Offset<Generated::FlatBufferData::Vec4> BuildVec4(FlatBufferBuilder& fbb, const Vector4& vec4);

    /// One element table per item, in list order; an item whose entry builder yields the null offset is left out.
    /// The vector is written even when it is empty.
    template <class Entry, class List, class BuildEntry>
    static VectorOffset<Entry> BuildVector(FlatBufferBuilder& fbb, const List& list, BuildEntry&& buildEntry) {
        const size_t count = std::size(list);
        std::vector<Offset<Entry>> offsets;
        offsets.reserve(count);
        auto item = std::begin(list);
        for (size_t i = 0; i < count; ++i, ++item) {
            const Offset<Entry> offset = buildEntry(fbb, *item);
            if (!offset.IsNull()) offsets.push_back(offset);
        }
        return fbb.CreateVector(offsets);
    }

    /// One string per element, in the collection's own order; every projected text must be present (a null one
    /// throws).
    template <class Collection, class Project>
    static StringVectorOffset BuildStringVector(FlatBufferBuilder& fbb, const Collection& collection,
                                                Project&& buildEntry) {
        std::vector<Offset<flatbuffers::String>> offsets;
        offsets.reserve(std::size(collection));
        for (const auto& element : collection) offsets.push_back(CreateRequiredString(fbb, buildEntry(element)));
        return fbb.CreateVector(offsets);
    }

    /// What a record must point at; a null one throws `NullReferenceError`, "<owner> has no <what>".
    template <class T>
    static const T& Required(const Ref<T>& value, const String& owner, const char* what) {
        if (!value) throw NullReferenceError(owner.Str() + " has no " + what);
        return *value;
    }

    /// A text that the table must carry; a null one throws `NullReferenceError`.
    static Offset<flatbuffers::String> CreateRequiredString(FlatBufferBuilder& fbb, const String& text);
    /// `EMPTY_OFFSET` for a null text.
    static Offset<flatbuffers::String> CreateOptionalString(FlatBufferBuilder& fbb, const String& text);

    static Offset<Generated::FlatBufferData::DeleteMessage> BuildDeleteMessage(FlatBufferBuilder& fbb,
                                                                               const String& entityId);
    /// Appends a finished `DeleteMessage` of `id` and its type to the two lists.
    static void CreateDeleteMessage(const String& id, MessageBuffers& messageBytes, MessageTypeList& messageTypes);
    /// Takes off `entityId` what records of `messageType` gave it.
    static Offset<Generated::FlatBufferData::RemoveUpdateMessage> BuildRemoveMessage(FlatBufferBuilder& fbb,
                                                                                     const String& entityId,
                                                                                     MessageTypes messageType);
};

}  // namespace Brask
