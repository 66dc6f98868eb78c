#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "devserver/store.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

class StoreTest : public testing::Test {
protected:
    TempFolder m_folder;
    Path m_file = m_folder / "store.db";
};

TEST_F(StoreTest, KeepsDocumentsAcrossOpeningsAndWritesOnlyWhatChanged) {
    {
        Store store(m_file);
        store.Put("a", {{"x", 1}});
        store.Put("a", {{"x", 1}});
        store.Put("b/1", 2);
        store.Put("b/2", 3);
        EXPECT_EQ(store.Writes(), 3) << "the same content again is not written";
        store.Remove("b/2");
    }
    Store store(m_file);
    EXPECT_EQ(store.Get("a"), Json({{"x", 1}}));
    EXPECT_EQ(store.Get("missing"), std::nullopt);
    EXPECT_EQ(store.All("b/"), (std::map<std::string, Json>{{"b/1", 2}}));
    // A name that holds SQL's own characters is a name like any other.
    store.Put("it's'; DROP TABLE documents; --", 4);
    EXPECT_EQ(store.All("it's"), (std::map<std::string, Json>{{"it's'; DROP TABLE documents; --", 4}}));
    EXPECT_EQ(store.Get("a"), Json({{"x", 1}}));
}

TEST_F(StoreTest, ATransactionThatIsNotCommittedLeavesNothingAndItsWritesAreMadeAgain) {
    Store store(m_file);
    store.Put("a", 1);
    {
        Store::Transaction transaction(store);
        store.Put("a", 2);
        store.Put("b", 2);
    }
    EXPECT_EQ(store.Get("a"), Json(1));
    EXPECT_EQ(store.Get("b"), std::nullopt);
    store.Put("a", 2);
    EXPECT_EQ(Store(m_file).Get("a"), Json(2)) << "what the rolled-back write held is written again";

    // An inner transaction that gives up spoils the outer one.
    {
        Store::Transaction outer(store);
        store.Put("c", 1);
        {
            Store::Transaction inner(store);
        }
        EXPECT_THROW(outer.Commit(), IoError);
    }
    EXPECT_EQ(store.Get("c"), std::nullopt);
}

TEST_F(StoreTest, ACommittedWriteIsSeenByAnotherConnectionAtOnce) {
    Store writer(m_file);
    Store reader(m_file);
    {
        Store::Transaction transaction(writer);
        writer.Put("a", 1);
        EXPECT_EQ(reader.Get("a"), std::nullopt) << "not before its commit";
        transaction.Commit();
    }
    EXPECT_EQ(reader.Get("a"), Json(1));
}

// The log is copied into the file by a thread of the store's own while the store is open and written, well before a
// commit would copy it.
TEST_F(StoreTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsWritten) {
    Store store(m_file);
    const std::string text(4000, 'x');
    constexpr int Parts = 2000;  // a page or more each: far fewer than a commit copies by itself
    for (int i = 0; i < Parts; ++i) store.Put("part/" + std::to_string(i), text);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::file_size(m_file) < Parts * text.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(std::filesystem::file_size(m_file), Parts * text.size());
    EXPECT_EQ(Store(m_file).All("part/").size(), Parts);
}

TEST_F(StoreTest, ImportsAnOlderFileOnceAndRefusesWhatIsNoStore) {
    WriteFile(m_folder / "players.json", std::string_view(R"({"players": {"p": 1}})"));
    {
        Store store(m_file);
        EXPECT_EQ(store.GetOrImport("players.json", m_folder / "players.json"), Json({{"players", {{"p", 1}}}}));
    }
    EXPECT_FALSE(FileExists(m_folder / "players.json"));
    EXPECT_TRUE(FileExists(m_folder / "players.json.imported"));
    EXPECT_EQ(Store(m_file).Get("players.json"), Json({{"players", {{"p", 1}}}}));

    WriteFile(m_folder / "junk.db", std::string_view("this is not a database, it only has a name like one"));
    EXPECT_THROW(Store(m_folder / "junk.db"), IoError);
}

}  // namespace
}  // namespace Brask::DevServer
