/*
 * Sends one record through the schema's encoder and back through its decoder, then hands the
 * decoder three damaged buffers and expects a FormatError for each.
 */
#include "devserver/game/schema.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace Brask::DevServer {
namespace {

TEST(SchemaTest, ReadsBackWhatItWroteAndRefusesABufferThatHoldsNoTable) {
    Schema schema;
    const Json cargo = {{"message_template", {{"identifier", "fleet-1"}, {"template", "fleet"}}}, {"current", 3}};
    const std::string framed = schema.EncodeRecords({{"Cargo", cargo}});
    const std::string table = framed.substr(6);  // After the length and the message type.
    const Bytes buffer(table.begin(), table.end());
    const Json read = schema.Decode("Cargo", buffer);
    EXPECT_EQ(read["message_template"]["identifier"], "fleet-1");
    EXPECT_EQ(read["current"], 3);

    Bytes pointsAway = buffer;
    pointsAway[0] = 0xF0;  // The root offset now leads far outside the buffer.
    // Half the buffer keeps the leading bytes but loses what lies behind them; the empty buffer
    // below has not even a root offset to follow.
    const Bytes cut(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() / 2));
    for (const Bytes& bad : {pointsAway, cut, Bytes{}}) EXPECT_THROW(schema.Decode("Cargo", bad), FormatError);
}

}  // namespace
}  // namespace Brask::DevServer
