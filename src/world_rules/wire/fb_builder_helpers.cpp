/*
 * Implements the small pieces that the table builders share: texts, the message envelope, vectors
 * of coordinates, and the delete and remove records. The central rule is the difference between
 * null and empty text. A required text throws on null, an optional one becomes the null offset,
 * and an empty text counts as present in both.
 */
#include "world_rules/wire/fb_builder_helpers.h"

#include "core/error.h"
#include "schema/common_generated.h"
#include "schema/messages/envelope_generated.h"

namespace Brask {

namespace Tables = Generated::FlatBufferData;

// Throws before the builder is touched, so a missing text shows up here and not as an absent field
// at the receiver.
FBBuilderHelpers::Offset<flatbuffers::String> FBBuilderHelpers::CreateRequiredString(FlatBufferBuilder& fbb,
                                                                                     const String& text) {
    if (text.IsNull()) throw NullReferenceError("A message text that must be present is null");
    return fbb.CreateString(text.View());
}

FBBuilderHelpers::Offset<flatbuffers::String> FBBuilderHelpers::CreateOptionalString(FlatBufferBuilder& fbb,
                                                                                     const String& text) {
    return text.IsNull() ? Offset<flatbuffers::String>(EMPTY_OFFSET) : fbb.CreateString(text.View());
}

// Both strings are created before the table opens, as FlatBuffers forbids creating them inside it.
// The identifier comes first, so a null id throws with nothing written.
FBBuilderHelpers::Offset<Tables::MessageTemplate> FBBuilderHelpers::BuildMessageTemplate(FlatBufferBuilder& fbb,
                                                                                         const String& id,
                                                                                         const String& templateName) {
    const auto identifier = CreateRequiredString(fbb, id);
    const auto templateOffset = CreateOptionalString(fbb, templateName);
    Tables::MessageTemplateBuilder table(fbb);
    table.add_identifier(identifier);
    if (!templateName.IsNull()) table.add_template_(templateOffset);
    return table.Finish();
}

FBBuilderHelpers::Offset<Tables::Vec2> FBBuilderHelpers::BuildVec2(FlatBufferBuilder& fbb, float x, float y) {
    return Tables::CreateVec2(fbb, x, y);
}

FBBuilderHelpers::Offset<Tables::Vec4> FBBuilderHelpers::BuildVec4(FlatBufferBuilder& fbb, const Vector4& vec4) {
    return Tables::CreateVec4(fbb, vec4.x, vec4.y, vec4.z, vec4.w);
}

FBBuilderHelpers::Offset<Tables::DeleteMessage> FBBuilderHelpers::BuildDeleteMessage(FlatBufferBuilder& fbb,
                                                                                     const String& entityId) {
    return Tables::CreateDeleteMessage(fbb, CreateRequiredString(fbb, entityId));
}

// Shares BuildDeleteMessage with callers that hold their own builder, so a null id throws here
// too.
void FBBuilderHelpers::CreateDeleteMessage(const String& id, MessageBuffers& messageBytes,
                                           MessageTypeList& messageTypes) {
    AppendMessage(messageBytes, messageTypes, MessageTypes::DeleteMessage, 512,
                  [&](FlatBufferBuilder& fbb) { return BuildDeleteMessage(fbb, id); });
}

FBBuilderHelpers::Offset<Tables::RemoveUpdateMessage> FBBuilderHelpers::BuildRemoveMessage(FlatBufferBuilder& fbb,
                                                                                           const String& entityId,
                                                                                           MessageTypes messageType) {
    // The string is an argument, so it is complete before the called function opens its table. The
    // message type is stored as its number.
    return Tables::CreateRemoveUpdateMessage(fbb, CreateRequiredString(fbb, entityId),
                                             static_cast<int32_t>(messageType));
}

}  // namespace Brask
