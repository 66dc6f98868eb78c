/*
 * Holds the message records to their outside forms: the FlatBuffers tables they are converted
 * from, the JSON they are written to and read from, and the debug text of WriteToString. The broad
 * test walks a table of records, made by a macro from one shared list, and compares each with
 * samples that a Python script writes into a temporary folder. The others pin single points by
 * hand: names and defaults in JSON, refused values, hidden fields, vtable offsets and nesting
 * depth. Bytes pass through VerifiedRoot before a record is built from them.
 */
#include "components/message_records.h"

#include "components/table_reading.h"
#include "core/json.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;
using testing::HasSubstr;
using testing::Not;

// Hides the record's class behind a table name, which finds its samples, and a function from bytes
// to a plain Object, so that one loop can serve them all.
struct RecordType {
    std::string Table;
    Ref<Object> (*FromBytes)(const Bytes& bytes);
};

// The name serves as text, as the table type and, with Data appended, as the record class. The
// lambda captures nothing, which lets it convert to the function pointer in RecordType. A record
// added to BRASK_MESSAGE_RECORDS is tested without further code here, but needs its two samples
// from the script.
#define RECORD_TYPE(Name) \
    {#Name, [](const Bytes& bytes) -> Ref<Object> { return Name##Data::FromTable(VerifiedRoot<Tables::Name>(bytes)); }},
const RecordType RecordTypes[] = {BRASK_MESSAGE_RECORDS(RECORD_TYPE)};

RuntimeEntityRef RefTo(const char* id) {
    return RuntimeEntityRef(EntityId(id));
}

TEST(MessageRecordsTest, EveryRecordConvertsFromItsTableAndRoundTripsThroughJson) {
    const TempFolder folder;
    RunPythonScript("tests/support/sample_messages.py", {folder.Root().string(), "records"});
    const Json expected = ParseJson(ReadTextFile(folder / "expected.json"));
    // Two samples per record, so a count that differs between the list and the script stops the
    // test before any lookup.
    ASSERT_EQ(expected.size(), 2 * std::size(RecordTypes));

    for (const RecordType& type : RecordTypes) {
        SCOPED_TRACE(type.Table);
        const std::string empty = type.Table + ".empty", full = type.Table + ".full";
        EXPECT_EQ(ToJson(type.FromBytes(ReadFile(folder / "records" / empty))), expected.at(empty));
        const auto record = type.FromBytes(ReadFile(folder / "records" / full));
        EXPECT_EQ(ToJson(record), expected.at(full));

        // The copy is made and filled through the type description alone, without naming its
        // class. It is read from printed text, and RejectUnknown turns a name the reader does not
        // know into an error.
        const auto copy = record->DescribedType()->Create();
        ReadContext context;
        context.RejectUnknown = true;
        copy->DescribedType()->Read(ParseJson(PrintJson(ToJson(record))), *copy, context);
        EXPECT_EQ(ToJson(copy), expected.at(full));
    }
}

TEST(MessageRecordsTest, RequestsAreWrittenAsTheServerReadsThem) {
    auto move = Make<MoveBuildingRequestData>();
    move->BuildingId = RefTo("b1");
    move->SlotId = 3;
    EXPECT_EQ(PrintJson(ToJson(move)), R"({"BuildingId":"b1","SlotId":3})");

    auto alliance = Make<CreateAllianceRequestData>();
    alliance->DisplayName = "Dawn";
    alliance->CoalitionMembershipStatus = CoalitionMembershipStatus::Closed;
    // A string that was not set is written as null, and the alliance's own status appears as Open
    // though nothing set it here: defaults are written out, not left out.
    EXPECT_EQ(PrintJson(ToJson(alliance)),
              R"({"DisplayName":"Dawn","Description":null,)"
              R"("AllianceMembershipStatus":"Open","CoalitionMembershipStatus":"Closed"})");

    auto fleet = Make<FleetCreateParamsData>();
    fleet->CommanderId = RefTo("c1");
    // Five billion does not fit in 32 bits, so this shows that unit counts keep 64.
    fleet->Units = {{"miner", 5'000'000'000}};
    EXPECT_EQ(PrintJson(ToJson(fleet)), R"({"CommanderId":"c1","AutoReturn":false,"Units":{"miner":5000000000}})");

    auto use = Make<UseConsumableRequestData>();
    // An untouched map is written as null; the first Add turns it into an object.
    EXPECT_THAT(PrintJson(ToJson(use)).Str(), HasSubstr(R"("Parameters":null)"));
    use->Parameters.Add("name", "Ada");
    EXPECT_THAT(PrintJson(ToJson(use)).Str(), HasSubstr(R"("Parameters":{"name":"Ada"})"));
}

template <class T>
Ref<T> Read(std::string_view text) {
    return FromJson<Ref<T>>(ParseJson(text));
}

TEST(MessageRecordsTest, ResultsAreReadByTheirDeclaredNames) {
    auto login = Read<LoginResponseData>(R"({"Session":{"Id":"s"},"PlayerTOSState":{"Status":"Warned"}})");
    EXPECT_EQ(login->Session->Id, "s");
    // What the text leaves out reads as null for this string and as 0 for the time below.
    EXPECT_TRUE(login->DisplayName.IsNull());
    EXPECT_EQ(login->PlayerTOSState->Status, PlayerTOSStatus::Warned);
    EXPECT_EQ(login->PlayerTOSState->SuspensionEndTimeMillis, 0);

    EXPECT_EQ(Read<ClientConfigData>(R"({"CustomURLs":{"a":"b"}})")->CustomURLs.At("a"), "b");
    // Compared by number, which ties the name in the text to the enum's value 2.
    EXPECT_EQ(Read<BuffStatusData>(R"({"Source":"COMMANDERSKILL"})")->Source, static_cast<BuffSource>(2));
    // An id has to be a string: neither a number nor a list is converted to one, and the message
    // quotes the value found.
    EXPECT_THROW(Read<RallyCreateResultData>(R"({"RallyId":5})"), JsonError);
    EXPECT_THAT([] { Read<RallyCreateResultData>(R"({"RallyId":[1]})"); },
                testing::ThrowsMessage<JsonError>(HasSubstr("Expected string in [1]")));
    const auto rally = Read<RallyCreateResultData>(R"({"RallyId":"r7","Outcome":"NotInAlliance"})");
    EXPECT_EQ(rally->RallyId, RefTo("r7"));
    EXPECT_EQ(rally->Outcome, RallyOperationOutcome::NotInAlliance);
    EXPECT_THROW(Read<PingResponseV2Data>(R"({"ServerUTCTime":"soon"})"), JsonError);
}

TEST(MessageRecordsTest, TheAccountRequestSkipsItsUnusedSlot) {
    // A FlatBuffers vtable opens with two 16-bit sizes, 4 bytes in all, followed by a 2-byte entry
    // per field. Avatar is therefore field 6 at offset 16, and Faction field 8 at offset 20.
    // Closing the gap between them would move Faction to 18, and it would be read from the wrong
    // entry.
    EXPECT_EQ(Tables::CreateAccountRequest::VT_AVATAR, 4 + 2 * 6);
    EXPECT_EQ(Tables::CreateAccountRequest::VT_FACTION, 4 + 2 * 8);
}

TEST(MessageRecordsTest, TheDebugTextListsFieldsInDeclaredOrder) {
    FactionUnitStatusData status;
    status.Faction = "Dominion";
    status.PlayerCount = UnsetInt;
    status.UnitStatus = {Make<UnitStatusData>()};
    // An unset record keeps its line with nothing after the colon, while UnsetInt is printed as
    // the plain number it is. A list gets an indexed line per element, and a record inside it
    // shows only its type name.
    EXPECT_EQ(status.WriteToString(),
              "\nfaction: Dominion\nplayerCount: -2147483648\nfleetStrength: \n"
              "unitStatus[0]: Generated.DataComponents.UnitStatusData\npveFleetSpawnDetails: \n");

    FleetStrengthData strength;
    // No member has the value -1, so that key is printed as its number.
    strength.DamageStrengths = {{DamageType::HeavyBeam, 5.5}, {static_cast<DamageType>(-1), 7}};
    EXPECT_EQ(strength.WriteToString(), "\ndamageStrengths[HeavyBeam]: 5.5\ndamageStrengths[-1]: 7\n");

    PositionData position;
    position.Position = {1, 2.5f};
    EXPECT_EQ(position.WriteToString(), "\nPosition: (1.0, 2.5)\n");
}

TEST(MessageRecordsTest, TheDebugTextHidesSecrets) {
    SessionData session;
    session.Id = "hunter2";
    session.PlayerId = "p1";
    // Masking is decided per field: id is hidden, while playerId stays readable.
    EXPECT_EQ(session.WriteToString(), "\nid: ***\nplayerId: p1\nlocale: \ngalaxyId: \n");

    CreateAccountRequestData account;
    account.BraskSecret = account.TesselToken = "hunter2";
    EXPECT_THAT(account.WriteToString().Str(), Not(HasSubstr("hunter2")));

    ClientLoggerRequestData log;
    // In this map the key decides: the value under clientSessionId is masked, the one under
    // playerId is shown.
    log.LogEntries = {{"clientSessionId", "hunter2"}, {"playerId", "p1"}};
    EXPECT_THAT(log.WriteToString().Str(), HasSubstr("logEntries[clientSessionId]: ***\nlogEntries[playerId]: p1\n"));
}

TEST(MessageRecordsTest, ATreeTooDeepToConvertIsRefused) {
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<Tables::CoalitionTreeNode>> vassals;
    // Built from the innermost node outwards, because FlatBuffers needs a child's offset before
    // its parent is written. Each turn wraps the node before it, so vassals[0] ends as the
    // outermost.
    for (int level = 0; level < 10'000; ++level) {
        vassals = {Tables::CreateCoalitionTreeNodeDirect(builder, nullptr, &vassals)};
    }
    builder.Finish(vassals[0]);
    const Bytes bytes(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
    // The refusal comes from verification, before a conversion could recurse through the levels.
    EXPECT_THROW(VerifiedRoot<Tables::CoalitionTreeNode>(bytes), FormatError);
}

}  // namespace
}  // namespace Brask
