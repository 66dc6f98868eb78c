/*
 * Checks how finished FlatBuffers become one network stream and how the parser reads them back.
 * Every record gets a six-byte header, four bytes of length and two of type, and buffers and types
 * travel in parallel lists that must match in length. The tests build records with the shared
 * helpers, frame them with the writer, and then look at the raw bytes, the parsed entity updates
 * or the tables themselves. Much of the care goes into telling null from empty, for templates as
 * well as for vectors.
 */
#include <gmock/gmock.h>

#include "network/messages/message_parser.h"
#include "schema/messages/envelope_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/inventory_generated.h"
#include "schema/messages/unit_stacks_generated.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;
using testing::ElementsAre;

/// A finished buffer of exactly `size` bytes: a vector of filler is all it holds.
FinishedBuffer BufferOfSize(size_t size) {
    flatbuffers::FlatBufferBuilder fbb;
    // Four bytes of root offset and four of vector length precede the filler, so 100 needs 92
    // filler bytes. The size must be a multiple of 4, or padding makes the buffer larger, and at
    // least 8, or the subtraction wraps round.
    fbb.Finish(fbb.CreateVector(std::vector<uint8_t>(size - 8, 0xab)));
    auto buffer = fbb.Release();
    EXPECT_EQ(buffer.size(), size);
    return buffer;
}

FinishedBuffer Template(const String& id, const String& templateName) {
    return BuildMessage(64, [&](auto& fbb) {
        // The envelope has to be finished before the table builder opens, because FlatBuffers
        // cannot build one table inside another.
        const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, id, templateName);
        Tables::ItemStackBuilder table(fbb);
        table.add_message_template(envelope);
        return table.Finish();
    });
}

TEST(FBWriterTest, FramesEachRecordWithItsBigEndianLengthAndTypeAndNothingBetween) {
    MessageBuffers buffers;
    buffers.push_back(BufferOfSize(100));
    buffers.push_back(BufferOfSize(300));
    const Bytes stream = FBWriter::ToBytes(buffers, {MessageTypes::PlayerOnSubscribe, MessageTypes::DeleteMessage});

    ASSERT_EQ(stream.size(), 6 + 100 + 6 + 300);
    EXPECT_THAT(Bytes(stream.begin(), stream.begin() + 6), ElementsAre(0, 0, 0, 100, 0x00, 0x41));
    EXPECT_TRUE(std::equal(buffers[0].data(), buffers[0].data() + 100, stream.begin() + 6));
    // The second header starts at 6 + 100 = 106. The length 300 is 0x012c, so its two low bytes
    // show the byte order, which the 100 above shows only by position.
    EXPECT_THAT(Bytes(stream.begin() + 106, stream.begin() + 112), ElementsAre(0, 0, 0x01, 0x2c, 0x00, 0x00));
    EXPECT_TRUE(std::equal(buffers[1].data(), buffers[1].data() + 300, stream.begin() + 112));

    // One record alone is the list of one.
    EXPECT_EQ(FBWriter::ToBytes(buffers[1], MessageTypes::DeleteMessage), Bytes(stream.begin() + 106, stream.end()));
    EXPECT_TRUE(FBWriter::ToBytes(MessageBuffers(), {}).empty());
    // Two buffers with one type are refused rather than framed in part.
    EXPECT_THROW(FBWriter::ToBytes(buffers, {MessageTypes::ItemStack}), OutOfRangeError);
}

TEST(FBWriterTest, TheParserReadsRecordsAtAnyOffsetAndTellsAnEmptyTemplateFromNone) {
    MessageBuffers buffers;
    MessageTypeList types;
    buffers.push_back(Template("odd", ""));  // Its length is not a multiple of 8, so the next record is unaligned.
    types.push_back(MessageTypes::ItemStack);
    buffers.push_back(Template("named", "item_ore"));
    types.push_back(MessageTypes::ItemStack);
    // The helper appends to both lists, which keeps buffers and types in step.
    FBBuilderHelpers::CreateDeleteMessage("gone", buffers, types);
    AppendMessage(buffers, types, MessageTypes::RemoveUpdateMessage, 512, [](auto& fbb) {
        return FBBuilderHelpers::BuildRemoveMessage(fbb, "named", MessageTypes::ItemStack);
    });
    EXPECT_THAT(types, ElementsAre(MessageTypes::ItemStack, MessageTypes::ItemStack, MessageTypes::DeleteMessage,
                                   MessageTypes::RemoveUpdateMessage));

    MessageTypes last{};
    const auto message = MessageParser::ParseMessage(FBWriter::ToBytes(buffers, types), last);
    // Four records give three entries: the removal names an entity that already has one, so it
    // joins that entry instead of adding another.
    EXPECT_THAT(message->EntityUpdates.Keys(), ElementsAre("odd", "named", "gone"));
    const auto odd = message->EntityUpdates.At("odd");
    // An empty template is present on the wire and must not be read back as null; the two checks
    // together tell these apart.
    EXPECT_FALSE(odd->Template.IsNull());
    EXPECT_EQ(odd->Template, "");
    EXPECT_EQ(message->EntityUpdates.At("named")->Template, "item_ore");
    EXPECT_EQ(message->EntityUpdates.At("named")->DataTypesToRemove.size(), 1u);
    EXPECT_TRUE(message->EntityUpdates.At("gone")->MarkForDelete);

    // A null template leaves the field out.
    const auto none = Template("none", String());
    const auto* table = flatbuffers::GetRoot<Tables::ItemStack>(none.data());
    EXPECT_EQ(table->message_template()->template_(), nullptr);
    // Unlike the template, the id is required, so a null one throws.
    EXPECT_THROW(Template(String(), "x"), NullReferenceError);
}

TEST(FBWriterTest, VectorsKeepTheContentOrderLeaveOutEmptyEntriesAndAreAlwaysPresent) {
    const auto build = [](const std::vector<String>& items) {
        return BuildMessage(128, [&](auto& fbb) {
            const auto stacks = FBBuilderHelpers::BuildVector<Tables::UnitStack>(
                fbb, items, [](auto& b, const String& item) -> flatbuffers::Offset<Tables::UnitStack> {
                    // A null offset tells the vector builder to skip the entry, so the result can
                    // be shorter than the input.
                    if (item.IsNullOrEmpty()) return {};
                    return Tables::CreateUnitStack(b, b.CreateString(item.View()));
                });
            return Tables::CreateFleetUnitStacks(fbb, FBBuilderHelpers::BuildMessageTemplate(fbb, "fleet", ""), stacks);
        });
    };
    // Dereferences the vector without a check, so it relies on the field being written even when
    // there are no entries.
    const auto ids = [](const FinishedBuffer& buffer) {
        std::vector<std::string> found;
        for (const auto* stack : *flatbuffers::GetRoot<Tables::FleetUnitStacks>(buffer.data())->stacks()) {
            found.push_back(stack->type()->str());
        }
        return found;
    };
    EXPECT_THAT(ids(build({"a", "", "c"})), ElementsAre("a", "c"));
    const auto empty = build({});
    ASSERT_NE(flatbuffers::GetRoot<Tables::FleetUnitStacks>(empty.data())->stacks(), nullptr);
    EXPECT_TRUE(ids(empty).empty());

    const auto strings = BuildMessage(64, [](auto& fbb) {
        // The set yields its items in the order they were given, not sorted, so "b" must come
        // first.
        const Set<String> set{"b", "a"};
        return FBBuilderHelpers::BuildStringVector(fbb, set, [](const String& s) -> const String& { return s; });
    });
    // The root of this buffer is the vector itself, with no table around it.
    const auto* texts =
        flatbuffers::GetRoot<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>(strings.data());
    ASSERT_EQ(texts->size(), 2u);
    EXPECT_EQ(texts->Get(0)->str(), "b");
}

}  // namespace
}  // namespace Brask
