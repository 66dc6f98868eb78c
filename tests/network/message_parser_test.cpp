/*
 * Checks how a frame of binary records becomes entity updates, and how those updates change an
 * entity store. Small builders write one FlatBuffer table each and frame it; Parse joins such
 * records into a frame and hands it to the parser, which returns the updates and reports a message
 * type through m_type. Components are either read at once into UpdatedData or left in PendingData
 * until they are applied, and some tests compare both ways. The later fixture adds a store and a
 * view, so that successive frames meet the components that earlier ones left behind.
 */
#include "network/messages/message_parser.h"

#include "components/messages.h"
#include "core/json.h"
#include "foundation/entity/entity_manager.h"
#include "network/view/entity_update_parser.h"
#include "network/view/subscription_count_data.h"
#include "network/view/subscription_details.h"
#include "schema/messages/envelope_generated.h"
#include "schema/messages/fleets_generated.h"
#include "schema/messages/inventory_generated.h"
#include "schema/messages/sectors_generated.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;
using flatbuffers::FlatBufferBuilder;
using testing::ElementsAre;
using testing::IsEmpty;

/// One framed record, whose root table `build` writes.
template <class Build>
Bytes Record(MessageTypes type, Build build) {
    FlatBufferBuilder builder;
    builder.Finish(build(builder));
    Bytes stream;
    // The payload goes behind a header of six bytes, four for the length and two for the type,
    // which CutShort relies on when it takes a record apart.
    AppendRecord(stream, type, {builder.GetBufferPointer(), builder.GetSize()});
    return stream;
}

// A null id leaves the identifier out of the envelope altogether, which the bad-record test uses.
Bytes Cargo(const char* id, const char* templateName = "fleet", int64_t current = 0) {
    return Record(MessageTypes::Cargo, [&](auto& builder) {
        return Tables::CreateCargo(builder, Tables::CreateMessageTemplateDirect(builder, id, templateName), 9, current);
    });
}

Bytes Deletion(const char* id) {
    return Record(MessageTypes::DeleteMessage,
                  [&](auto& builder) { return Tables::CreateDeleteMessageDirect(builder, id); });
}

Bytes Removal(const char* id, int type) {
    return Record(MessageTypes::RemoveUpdateMessage,
                  [&](auto& builder) { return Tables::CreateRemoveUpdateMessageDirect(builder, id, type); });
}

Bytes ServerError(const char* details, Tables::ExceptionTypeFB type, int code) {
    return Record(MessageTypes::ErrorMessage,
                  [&](auto& builder) { return Tables::CreateErrorMessageDirect(builder, details, type, code); });
}

// Without `values` the table has no value vector at all, which differs from an empty one. Strings,
// vectors and the envelope are finished before the table that refers to them starts, because
// FlatBuffers can't nest their construction.
Bytes LeasedItems(const std::vector<std::string>& keys, const std::optional<std::vector<int64_t>>& values) {
    return Record(MessageTypes::LeasedItemStack, [&](FlatBufferBuilder& builder) {
        const auto envelope = Tables::CreateMessageTemplateDirect(builder, "lease");
        const auto keyVector = builder.CreateVectorOfStrings(keys);
        return Tables::CreateLeasedItemStack(builder, envelope, 0, keyVector,
                                             values ? builder.CreateVector(*values) : 0);
    });
}

Bytes FleetSummary(const char* id, double blaster) {
    return Record(MessageTypes::FleetSummary, [&](FlatBufferBuilder& builder) {
        const std::vector types{Tables::DamageTypeFB::Blaster};
        const std::vector strengths{blaster};
        const auto envelope = Tables::CreateMessageTemplateDirect(builder, id, "fleet");
        const auto strength = Tables::CreateFleetStrengthDirect(builder, &types, &strengths);
        return Tables::CreateFleetSummaryDirect(builder, envelope, "owner", nullptr, "unit", strength);
    });
}

/// The record without the last `count` bytes of its table, framed by its new length.
Bytes CutShort(MessageTypes type, const Bytes& record, size_t count) {
    Bytes stream;
    // Skips the old six-byte header and drops the tail, so the new header states the shorter
    // length and the damage lies in the table alone. `count` must not exceed the payload size, or
    // the unsigned subtraction wraps.
    AppendRecord(stream, type, ByteSpan(record).subspan(6, record.size() - 6 - count));
    return stream;
}

// Gives k0 to k19 and then `last`, 21 keys in all. With "k7" the last key repeats the eighth, so
// the duplicate is found only by looking far back in a long list.
std::vector<std::string> ManyKeysAnd(const std::string& last) {
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) keys.push_back(fmt::format("k{}", i));
    keys.push_back(last);
    return keys;
}

class MessageParserTest : public testing::Test {
protected:
    // Each call overwrites m_type, even when the parser throws, so a test that needs the type
    // later has to copy it before it parses again.
    Ref<UpdateMessage> Parse(const std::vector<Bytes>& records, ComponentReading reading = ComponentReading::AtOnce) {
        Bytes frame;
        for (const Bytes& record : records) frame.insert(frame.end(), record.begin(), record.end());
        return MessageParser::ParseMessage(frame, m_type, reading);
    }

    // Starts as a valid type, so that the Invalid expected after an empty frame must have been set
    // by the parser.
    MessageTypes m_type = MessageTypes::Mail;
};

// Gives a form that can be compared whichever way the components were read. Updates keep the order
// of the message; components are keyed by type name, so of two with the same type in one update
// the later one shows.
Json Describe(const UpdateMessage& message) {
    Json updates = Json::array();
    for (const auto& [id, update] : message.EntityUpdates) {
        Json components = Json::object();
        for (const auto& data : update->ReadAll()) components[data->DescribedType()->Name.Str()] = ToJson(data);
        updates.push_back({{"id", id}, {"template", update->Template}, {"components", components}});
    }
    return updates;
}

TEST_F(MessageParserTest, EveryEntityAndCompositeMessageParsesFullAndEmpty) {
    const TempFolder folder;
    // The script fills the folder with the sample frames and with expected.json, so it has to run
    // before anything is read from there.
    RunPythonScript("tests/support/sample_messages.py", {folder.Root().string(), "frames"});
    const Json expected = ParseJson(ReadTextFile(folder / "expected.json"));
    ASSERT_EQ(expected.size(), 2 * 120);  // The three special messages have tests of their own.
    // Counts the comparisons made in the innermost loop, which would otherwise pass unnoticed if
    // no pair of components ever matched.
    int readInPlace = 0;

    for (const auto& [name, updates] : expected.items()) {
        SCOPED_TRACE(name);
        const auto message = Parse({ReadFile(folder / "frames" / name)});
        // Kept apart from m_type, which the further calls of Parse in this loop overwrite.
        const MessageTypes type = m_type;
        EXPECT_TRUE(name.starts_with(EnumName(type).Str() + "."));
        EXPECT_EQ(Describe(*message), updates);

        // Read as it is applied, each component ends the same, whether it is read anew or into one that holds the
        // other sample of its type.
        const auto applied = Parse({ReadFile(folder / "frames" / name)}, ComponentReading::AsApplied);
        EXPECT_EQ(Describe(*applied), updates);
        // Swaps the ending to find the sample's counterpart: "Cargo.full" loses five characters
        // and becomes "Cargo.empty", and an ".empty" name loses six.
        const std::string other = name.ends_with(".full") ? name.substr(0, name.size() - 5) + ".empty"
                                                          : name.substr(0, name.size() - 6) + ".full";
        const auto older = Parse({ReadFile(folder / "frames" / other)}, ComponentReading::AsApplied);
        for (const auto& update : applied->EntityUpdates.Values()) {
            for (const PendingData& pending : update->PendingData) {
                if (!pending.ReadInto) continue;  // It was read as its frame was.
                for (const auto& olderUpdate : older->EntityUpdates.Values()) {
                    for (const PendingData& held : olderUpdate->PendingData) {
                        if (held.TypeId != pending.TypeId) continue;
                        // The component starts with the values of the other sample, so a field
                        // that ReadInto fails to reset or overwrite differs from the one that Make
                        // builds from the same record.
                        const Ref<IData> component = held.Read();
                        pending.ReadInto(*component, pending.Record);
                        EXPECT_EQ(ToJson(component), ToJson(pending.Make(pending.Record)));
                        ++readInPlace;
                    }
                }
            }
        }

        // A removal takes away what the type itself builds, and nothing for a composite.
        std::vector<int> built;
        for (const auto& update : message->EntityUpdates.Values()) {
            // Updates under another template than the message type's own name don't count. If
            // there are none under that name, `built` stays empty and the removal has to name
            // nothing.
            if (update->Template != EnumName(type)) continue;
            for (const auto& data : update->UpdatedData) built.push_back(data->TypeId());
        }
        // The lists are compared in order, so the removal must name the types in the order in
        // which the message built them.
        EXPECT_EQ(Parse({Removal("e", static_cast<int>(type))})->EntityUpdates.At("e")->DataTypesToRemove, built);
    }
    EXPECT_GT(readInPlace, 100);
}

TEST_F(MessageParserTest, AnEmptyFrameSaysNothing) {
    const auto message = Parse({});
    EXPECT_THAT(message->EntityUpdates, IsEmpty());
    EXPECT_FALSE(message->IsError());
    // -1 stands for no error here, while UnsetInt is a code that an error record can carry, as the
    // test of accumulated errors shows.
    EXPECT_EQ(message->ErrorOperationCode, -1);
    EXPECT_EQ(m_type, MessageTypes::Invalid);
}

TEST_F(MessageParserTest, RecordsOfOneEntityMeetInOneUpdateUnderTheFirstTemplateAndTheLaterRecordWins) {
    // 20 is the number of the Cargo message type. The order matters: b is deleted between its two
    // data records, a is removed from before its data comes, and d after.
    const auto message = Parse({Cargo("b", "first", 1), Removal("a", 20), Deletion("b"), Cargo("a"),
                                Cargo("b", "second", 2), Cargo("d"), Removal("d", 20), Deletion("c")});
    // Entities stand in the order in which the frame first mentions them, so b stays ahead
    // although its last record comes after those of a.
    EXPECT_THAT(message->EntityUpdates.Keys(), ElementsAre("b", "a", "d", "c"));
    EXPECT_EQ(m_type, MessageTypes::DeleteMessage);

    const auto b = message->EntityUpdates.At("b");
    EXPECT_EQ(b->EntityId, EntityId("b"));
    EXPECT_EQ(b->Template, "first");
    // The mark outlasts the data record that follows the deletion.
    EXPECT_TRUE(b->MarkForDelete);
    // Both records stay, in the order of arrival, so that applying them one after the other ends
    // with 2.
    ASSERT_EQ(b->UpdatedData.size(), 2);
    EXPECT_EQ(b->UpdatedData[0].CastTo<CargoData>()->Current, 1);
    EXPECT_EQ(b->UpdatedData[1].CastTo<CargoData>()->Current, 2);

    // The data that follows a removal replaces what was removed, and the entity takes the template that it names.
    const auto a = message->EntityUpdates.At("a");
    // The removal that first mentioned a carries no template, so the place is still free for the
    // one in its cargo record.
    EXPECT_EQ(a->Template, "fleet");
    EXPECT_FALSE(a->MarkForDelete);
    ASSERT_EQ(a->UpdatedData.size(), 1);
    EXPECT_THAT(a->DataTypesToRemove, IsEmpty());

    // A removal that follows the data still removes it.
    const auto d = message->EntityUpdates.At("d");
    EXPECT_THAT(d->DataTypesToRemove, ElementsAre(d->UpdatedData.at(0)->TypeId()));
    EXPECT_TRUE(message->EntityUpdates.At("c")->Template.IsIdentical(""));
}

// A frame makes its updates of those that earlier frames are done with; each comes as new all the same, and one that
// somebody still holds stays as it was.
TEST_F(MessageParserTest, AFrameTakesTheUpdatesThatEarlierFramesAreDoneWithAsNewOnesAndLeavesAHeldOneAlone) {
    auto first = Parse({Cargo("a", "first", 1), Removal("b", 20), Deletion("c"), Cargo("d", "fleet", 4)},
                       ComponentReading::AsApplied);
    const Ref<RuntimeEntityUpdate> held = first->EntityUpdates.At("d");
    // A weak reference watches b's update without holding it. Once the message is gone, it can
    // still be resolved only if something else keeps the update for reuse.
    const WeakRef<RuntimeEntityUpdate> spare = first->EntityUpdates.At("b");
    first = nullptr;
    ASSERT_TRUE(spare) << "an update that nobody holds waits for a later frame";

    // The entities change roles: c was deleted and now gets data, a had data and now has a
    // removal, b had a removal and now gets data. A template, mark, record or removal left in a
    // reused update would therefore show.
    const auto second = Parse({Cargo("c", "second", 2), Removal("a", 20), Cargo("b"), Deletion("e"), Cargo("f")},
                              ComponentReading::AsApplied);
    EXPECT_THAT(second->EntityUpdates.Keys(), ElementsAre("c", "a", "b", "e", "f"));
    for (const auto& [id, update] : second->EntityUpdates) {
        SCOPED_TRACE(std::string(id));
        EXPECT_EQ(update->EntityId, EntityId(String(id)));
        EXPECT_NE(update.Get(), held.Get());
        EXPECT_EQ(update->MarkForDelete, id == "e");
        // Each cargo record waits as one pending entry; the removal of a and the deletion of e
        // bring none. UpdatedData stays empty, as nothing is read before it is applied.
        EXPECT_EQ(update->PendingData.size(), id == "a" || id == "e" ? 0 : 1);
        EXPECT_EQ(update->DataTypesToRemove.empty(), id != "a");
        EXPECT_THAT(update->UpdatedData, IsEmpty());
    }
    EXPECT_EQ(second->EntityUpdates.At("c")->Template, "second");
    EXPECT_TRUE(second->EntityUpdates.At("a")->Template.IsIdentical(""));
    EXPECT_EQ(second->EntityUpdates.At("b")->Template, "fleet");
    EXPECT_EQ(second->EntityUpdates.At("c")->PendingData.at(0).Read().CastTo<CargoData>()->Current, 2);

    EXPECT_EQ(held->EntityId, EntityId("d"));
    EXPECT_EQ(held->Template, "fleet");
    ASSERT_EQ(held->PendingData.size(), 1);
    EXPECT_NE(held->Records, nullptr);
    // The message and the frame that Parse built are gone by now, and a later frame has been
    // parsed, so the pending record has to rest on storage that the held update keeps alive.
    EXPECT_EQ(held->PendingData[0].Read().CastTo<CargoData>()->Current, 4);
}

// The ids come in the order of the template arguments, which lets a test state an expected build
// order.
template <class... Component>
std::vector<int> TypeIds() {
    return {DataTypeMap<Component>::TypeId()...};
}

TEST_F(MessageParserTest, ARemovalNamesTheComponentsOfAMessageTypeInBuildOrder) {
    // Numbers that stand for no removable component give an empty list rather than an error. That
    // holds even for 123, which fails the frame when it is the type of a record itself.
    const Map<int, std::vector<int>> cases = {
        {7, TypeIds<BuildingInstanceData, BuildingUpgradeInProgressData>()},
        {69, TypeIds<FactionData, SectorSummaryData, PositionData>()},
        {73, TypeIds<FactionData, SpaceNodeSummaryData, PositionData>()},
        {89, TypeIds<PositionData, AsteroidFieldSummaryData>()},
        {0, {}},
        {2, {}},
        {123, {}},
        {-1, {}},
        {UnsetInt, {}},
    };
    for (const auto& [type, ids] : cases) {
        EXPECT_EQ(Parse({Removal("e", type)})->EntityUpdates.At("e")->DataTypesToRemove, ids) << type;
    }
}

TEST_F(MessageParserTest, ErrorsAccumulateAndTheLastGivesTypeAndCode) {
    const auto message = Parse({ServerError("first", Tables::ExceptionTypeFB::Unauthorized, 2),
                                ServerError(nullptr, Tables::ExceptionTypeFB::SystemCapacityReached, UnsetInt)});
    ASSERT_THAT(message->ErrorDetails, ElementsAre("first", ""));
    EXPECT_TRUE(message->ErrorDetails[1].IsNull());
    EXPECT_EQ(message->ErrorType, ExceptionType::SystemCapacityReached);
    EXPECT_EQ(message->ErrorOperationCode, UnsetInt);
    EXPECT_THAT(message->EntityUpdates, IsEmpty());
}

TEST_F(MessageParserTest, AMapWithoutValuesGivesZeros) {
    const auto update = Parse({LeasedItems({"b", "a"}, std::nullopt)})->EntityUpdates.At("lease");
    // Comparing the printed text also checks the order, which has to be that of the record, b
    // before a.
    EXPECT_EQ(PrintJson(ToJson(update->UpdatedData.at(0).CastTo<LeasedItemStackData>()->Items)), R"({"b":0,"a":0})");
}

TEST_F(MessageParserTest, ABadRecordFailsTheFrameAndIsNamed) {
    // Type is what m_type holds after the failure, which is how the failing record is named.
    struct Case {
        const char* Name;
        Bytes Record;
        int Type;
    };
    const auto withoutEnvelope = [](auto& builder) { return Tables::CreateCargo(builder); };
    // The envelope is sound here, so only the missing position can fail the record.
    const auto withoutPosition = [](auto& builder) {
        return Tables::CreateSectorSummary(builder, Tables::CreateMessageTemplateDirect(builder, "sector"));
    };
    // Length and type are big-endian and signed: 0xFF 0xFE gives type -2, and 0xFF 0xFF 0xFF 0xFA
    // gives length -6, which would just cancel the six header bytes if the two were added. The
    // root offset of 200 points past a payload of 8 bytes. FlatBuffers fill from the end, so the
    // identifier, written first, lies last: "a fleet" and its closing zero are the 8 bytes cut
    // off. Five spare bytes are too few for a header, so the type expected there is 0, that of the
    // deletion before them.
    const Case cases[] = {
        {"invalid type", {0, 0, 0, 0, 0xFF, 0xFF}, -1},
        {"negative type", {0, 0, 0, 0, 0xFF, 0xFE}, -2},
        {"type past the table", {0, 0, 0, 0, 0, 123}, 123},
        {"spare bytes", {0, 0, 0, 0, 0}, 0},
        {"empty payload", {0, 0, 0, 0, 0, 15}, 15},
        {"huge length", {0x7F, 0xFF, 0xFF, 0xFF, 0, 15, 1}, 15},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFA, 0, 15, 1}, 15},
        {"root outside the payload", {0, 0, 0, 8, 0, 15, 200, 0, 0, 0, 0, 0, 0, 0}, 15},
        {"no envelope", Record(MessageTypes::Cargo, withoutEnvelope), 20},
        {"string cut short", CutShort(MessageTypes::Cargo, Cargo("a fleet"), 8), 20},
        {"no identifier", Cargo(nullptr), 20},
        {"nothing to delete", Deletion(nullptr), 0},
        {"nothing to remove from", Removal(nullptr, 20), 1},
        {"no position", Record(MessageTypes::SectorSummary, withoutPosition), 69},
        {"repeated key", LeasedItems({"a", "a"}, {{1, 2}}), 119},
        {"repeated key among many", LeasedItems(ManyKeysAnd("k7"), std::vector<int64_t>(21)), 119},
        {"too few values", LeasedItems({"a", "b"}, {{1}}), 119},
    };
    for (const Case& bad : cases) {
        // Reading as applied must fail here as well, within Parse. A fault that came up only while
        // updates are applied would leave the store half changed.
        for (const ComponentReading reading : {ComponentReading::AtOnce, ComponentReading::AsApplied}) {
            EXPECT_THROW(Parse({Deletion("sound"), bad.Record}, reading), Error) << bad.Name;
            EXPECT_EQ(static_cast<int>(m_type), bad.Type) << bad.Name;
        }
    }
}

/// The entity store as the view service fills it, with the components of each frame read as they are applied.
class AppliedFrameTest : public MessageParserTest {
protected:
    AppliedFrameTest() { m_view->SubscriptionId = "fleets"; }

    // Parsing finishes before the store is touched, so a frame that throws applies nothing. The
    // message ends with the call and doesn't hold its updates into the next frame.
    void Apply(const std::vector<Bytes>& records) {
        const auto message = Parse(records, ComponentReading::AsApplied);
        m_updates->ApplyUpdates(*m_view, message->EntityUpdates);
        Store->Update();
    }
    // The entity must exist, but the result is null if it has no cargo. The reference returned
    // counts as a holder for as long as the caller keeps it, which decides whether the next record
    // is read in place.
    Ref<CargoData> CargoOf(const char* id) const { return Store->GetEntity(EntityId(id))->Current<CargoData>(); }

    // Must stay above m_updates, whose initialiser takes it, since members are initialised in the
    // order of declaration.
    Ref<EntityManager> Store = Make<EntityManager>();

private:
    Ref<EntityUpdateParser> m_updates = Make<EntityUpdateParser>(Store);
    Ref<SubscriptionEntry> m_view = Make<SubscriptionEntry>();
};

TEST_F(AppliedFrameTest, AComponentThatOnlyItsEntityHoldsTakesTheRecordInPlaceAndOneHeldElsewhereStaysAsItWas) {
    Apply({Cargo("f", "fleet", 1)});
    // A plain pointer on purpose: a Ref would be a second holder, and the next record would then
    // go into a new component.
    const IData* first = CargoOf("f").Get();
    Apply({Cargo("f", "fleet", 2), Cargo("g", "fleet", 5)});
    EXPECT_EQ(CargoOf("f").Get(), first);
    EXPECT_EQ(CargoOf("f")->Current, 2);
    EXPECT_TRUE(CargoOf("f")->IsModified());

    // From here on the test holds the component too, so the value 3 goes into a new one and this
    // one keeps its 2.
    const Ref<CargoData> kept = CargoOf("f");
    Apply({Cargo("f", "fleet", 3)});
    EXPECT_EQ(kept->Current, 2);
    EXPECT_NE(CargoOf("f"), kept);
    EXPECT_EQ(CargoOf("f")->Current, 3);
    EXPECT_TRUE(CargoOf("f")->IsModified());
}

TEST_F(AppliedFrameTest, ARecordInsideAComponentIsReadInPlaceOnlyWhereNobodyElseHoldsIt) {
    const auto summaryOf = [&] { return Store->GetEntity(EntityId("f"))->Current<FleetSummaryData>(); };
    Apply({FleetSummary("f", 1)});
    const IData* summary = summaryOf().Get();
    // Holds only the inner record and not the summary around it, so the next frame reuses the
    // summary but has to give it a new Strength.
    const Ref<FleetStrengthData> kept = summaryOf()->Strength;
    Apply({FleetSummary("f", 2)});
    EXPECT_EQ(summaryOf().Get(), summary);
    EXPECT_NE(summaryOf()->Strength, kept);
    EXPECT_EQ(kept->DamageStrengths.At(DamageType::Blaster), 1);
    EXPECT_EQ(summaryOf()->Strength->DamageStrengths.At(DamageType::Blaster), 2);

    // The new Strength belongs to the summary alone and is watched by a plain pointer, so the
    // third frame can read into it.
    const FleetStrengthData* strength = summaryOf()->Strength.Get();
    Apply({FleetSummary("f", 3)});
    EXPECT_EQ(summaryOf()->Strength.Get(), strength);
    EXPECT_EQ(summaryOf()->Strength->DamageStrengths.At(DamageType::Blaster), 3);
    EXPECT_EQ(summaryOf()->Owner.EntityId(), EntityId("owner"));
    EXPECT_TRUE(summaryOf()->Commander.IsEmpty());
}

// The view's counts lie in each entity, so a namesake that comes after the store let an entity go is counted anew, and
// a second view counts beside the first.
TEST_F(AppliedFrameTest, EachViewCountsWhatItDeliversInTheEntityAndANamesakeIsCountedAnew) {
    const auto countsOf = [&](const char* id) {
        const auto counts = Store->GetEntity(EntityId(id))->Current<SubscriptionCountData>();
        return std::vector(counts->SubscriptionCounts.begin(), counts->SubscriptionCounts.end());
    };
    const auto cargo = [](int count) { return DataTypeCount{DataTypeMap<CargoData>::TypeId(), count}; };
    // Two records of one type from the same view count once.
    Apply({Cargo("f"), Cargo("f")});
    EXPECT_THAT(countsOf("f"), ElementsAre(cargo(1)));

    const auto other = Make<SubscriptionEntry>();
    const auto parser = Make<EntityUpdateParser>(Store);
    // A second view that delivers the same type raises the count to 2. It shows at once, without
    // an update of the store.
    parser->ApplyUpdates(*other, Parse({Cargo("f")}, ComponentReading::AsApplied)->EntityUpdates);
    EXPECT_THAT(countsOf("f"), ElementsAre(cargo(2)));

    Store->QueueDestroy(EntityId("f"));
    // The queued destruction takes effect here. Without this step the next frame would meet the
    // old entity and its counts.
    Store->Update();
    Apply({Cargo("f")});
    EXPECT_THAT(countsOf("f"), ElementsAre(cargo(1))) << "only this view delivers the new one";
}

TEST_F(AppliedFrameTest, AMapOfTheSameKeysTakesTheNewValuesAndAnyOtherIsReadAnew) {
    const auto items = [&] {
        return PrintJson(ToJson(Store->GetEntity(EntityId("lease"))->Current<LeasedItemStackData>()->Items));
    };
    // The rows build on each other, as each is applied to the map that the row before left in the
    // same entity. The fourth has the same keys as the third in another order and must print them
    // in the new one; the fifth has no values, so c must fall from 7 to 0.
    const std::vector<std::tuple<std::vector<std::string>, std::optional<std::vector<int64_t>>, std::string>> frames = {
        {{"a", "b"}, {{1, 2}}, R"({"a":1,"b":2})"},
        {{"a", "b"}, {{3, 4}}, R"({"a":3,"b":4})"},
        {{"a", "c"}, {{5, 6}}, R"({"a":5,"c":6})"},  // The first key matches, the second does not.
        {{"c", "a"}, {{7, 8}}, R"({"c":7,"a":8})"},
        {{"c"}, std::nullopt, R"({"c":0})"},
        {{}, std::nullopt, "{}"},
    };
    for (const auto& [keys, values, expected] : frames) {
        Apply({LeasedItems(keys, values)});
        EXPECT_EQ(items(), expected);
    }
}

TEST_F(AppliedFrameTest, RecordsAndRemovalsOfAFrameApplyInTheirOrder) {
    Apply({Cargo("f", "fleet", 1), Cargo("g", "fleet", 1)});
    // For f the removal comes last and takes the cargo away; for g the data comes last and stands.
    // Two records for f before the removal make no difference.
    Apply({Cargo("f", "fleet", 2), Cargo("f", "fleet", 3), Removal("f", 20), Removal("g", 20), Cargo("g", "fleet", 4)});
    // The entity is still there, since CargoOf reads through it; only its component is gone.
    EXPECT_EQ(CargoOf("f"), nullptr);
    EXPECT_EQ(CargoOf("g")->Current, 4);
}

TEST_F(AppliedFrameTest, ABadRecordChangesNothing) {
    Apply({Cargo("f", "fleet", 1), LeasedItems({"a"}, {{1}})});
    // The first record is sound and would set 2, but the repeated key in the second fails the
    // whole frame in Parse, so neither is applied.
    EXPECT_THROW(Apply({Cargo("f", "fleet", 2), LeasedItems({"a", "a"}, {{1, 2}})}), Error);
    EXPECT_EQ(CargoOf("f")->Current, 1);
    EXPECT_EQ(PrintJson(ToJson(Store->GetEntity(EntityId("lease"))->Current<LeasedItemStackData>()->Items)),
              R"({"a":1})");
}

}  // namespace
}  // namespace Brask
