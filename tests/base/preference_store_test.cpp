// The preference store: texts and integers, delete, "write now" in one transaction, and the
// SQLite file behind it.

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/preference_store.h"
#include "temp_dir.h"

namespace durak {
namespace {

using test::TempDir;

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that cannot
// be opened reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses EXPECT because ASSERT only works in functions that return void. After a failure the caller
// therefore still receives the null pointer.
std::unique_ptr<SqlitePreferenceStore> OpenStore(const std::string& path) {
  std::string error;
  auto store = SqlitePreferenceStore::Open(path, &error);
  EXPECT_TRUE(store) << error;
  return store;
}

// The behaviour every store shares, run on the memory store and on an SQLite file.
class AnyStoreTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    // The parameter is a C string. Wrapping it in std::string compares the characters instead of
    // two pointers.
    if (std::string(GetParam()) == "memory") {
      store = std::make_unique<MemoryPreferenceStore>();
    } else {
      store = OpenStore(dir.File("prefs.db"));
    }
    ASSERT_TRUE(store);
  }
  // Declared before store, so members are destroyed in the right order: the store goes first,
  // while the directory object still exists.
  TempDir dir;
  std::unique_ptr<PreferenceStore> store;
};

TEST_P(AnyStoreTest, TextsIntegersAndDelete) {
  EXPECT_FALSE(store->HasKey("name"));
  EXPECT_EQ(store->GetString("name"), "");
  EXPECT_EQ(store->GetString("name", "none"), "none");
  EXPECT_EQ(store->GetInt("count", -5), -5);

  store->SetString("name", "Аня");
  // The two ends of the int32_t range show that no value is reserved or cut short on the way.
  store->SetInt("count", INT32_MIN);
  store->SetInt("max", INT32_MAX);
  store->SetString("empty", "");
  // Pending changes are visible before they are written.
  EXPECT_EQ(store->GetString("name"), "Аня");
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(store->GetString("name"), "Аня");
  EXPECT_EQ(store->GetInt("count"), INT32_MIN);
  EXPECT_EQ(store->GetInt("max"), INT32_MAX);
  // An empty text counts as a stored value, so the key exists and the fallback is not used.
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "fallback"), "");
  // A value of the other kind reads as the fallback.
  EXPECT_EQ(store->GetInt("name", 9), 9);
  EXPECT_EQ(store->GetString("count", "x"), "x");

  // Writing an integer over a text replaces the value together with its kind.
  store->SetInt("name", 3);
  EXPECT_EQ(store->GetInt("name"), 3);
  // The deletion is visible at once, before Save, just like a pending write.
  store->DeleteKey("count");
  EXPECT_FALSE(store->HasKey("count"));
  EXPECT_TRUE(store->Save());
  EXPECT_FALSE(store->HasKey("count"));
  EXPECT_EQ(store->GetInt("name"), 3);
  EXPECT_TRUE(store->Save()); // nothing pending
}

INSTANTIATE_TEST_SUITE_P(Stores, AnyStoreTest, ::testing::Values("memory", "sqlite"));

class SqliteStoreTest : public ::testing::Test {
protected:
  std::string Path() const { return dir.File("prefs.db"); }
  TempDir dir;
};

// Closing the store does not save. Coins go from 40 to 41 with a save and then to 99 without one,
// so 41 is what the reopened store must find.
TEST_F(SqliteStoreTest, SavedValuesSurviveReopenAndUnsavedOnesDoNot) {
  {
    auto store = OpenStore(Path());
    store->SetString("config", R"({"sfx":true})");
    store->SetInt("coins", 40);
    store->SetString("gone", "soon");
    ASSERT_TRUE(store->Save());
    store->DeleteKey("gone");
    store->SetInt("coins", 41);
    ASSERT_TRUE(store->Save());
    store->SetString("unsaved", "lost");
    store->SetInt("coins", 99);
  }
  auto store = OpenStore(Path());
  EXPECT_EQ(store->GetString("config"), R"({"sfx":true})");
  EXPECT_EQ(store->GetInt("coins"), 41);
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_FALSE(store->HasKey("unsaved"));
}

TEST_F(SqliteStoreTest, SaveWritesAllPendingChangesOrNone) {
  {
    auto store = OpenStore(Path());
    store->SetString("a", "old");
    ASSERT_TRUE(store->Save());
  }
  // A trigger that refuses one of the keys makes the commit fail part-way through.
  sqlite3* db = nullptr;
  // This separate connection stays open through the test so that it can install the trigger and
  // later drop it.
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  // Depends on the store inserting into a table named prefs with a column named key. The keys "a"
  // and "z" lie on either side of "m", so in key order one change comes before the refused one and
  // one after.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'm' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    auto store = OpenStore(Path());
    store->SetString("a", "new");
    store->SetInt("m", 1);
    store->SetInt("z", 2);
    EXPECT_FALSE(store->Save());
    // Nothing was lost from the store's own view.
    EXPECT_EQ(store->GetString("a"), "new");
    EXPECT_EQ(store->GetInt("z"), 2);
  }
  {
    // A fresh store sees only what reached the file. If "a" read "new" here, the change made
    // before the failure would have escaped the rollback.
    auto store = OpenStore(Path());
    EXPECT_EQ(store->GetString("a"), "old");
    EXPECT_FALSE(store->HasKey("m"));
    EXPECT_FALSE(store->HasKey("z"));
  }
  ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  {
    // The same three changes go through once the trigger is gone, which shows that the trigger
    // alone caused the failure.
    auto store = OpenStore(Path());
    store->SetString("a", "new");
    store->SetInt("m", 1);
    store->SetInt("z", 2);
    EXPECT_TRUE(store->Save());
  }
  auto store = OpenStore(Path());
  EXPECT_EQ(store->GetString("a"), "new");
  EXPECT_EQ(store->GetInt("m"), 1);
  EXPECT_EQ(store->GetInt("z"), 2);
}

TEST_F(SqliteStoreTest, StoreOpenedTwiceSeesCommittedData) {
  auto first = OpenStore(Path());
  first->SetString("shared", "yes");
  ASSERT_TRUE(first->Save());
  first->SetString("pending", "not yet");

  auto second = OpenStore(Path());
  EXPECT_EQ(second->GetString("shared"), "yes");
  EXPECT_FALSE(second->HasKey("pending"));
  // Both can write; each commit keeps what the other committed.
  second->SetInt("second", 2);
  ASSERT_TRUE(second->Save());
  // The first store must write just its own pending change. If it wrote back everything it knew,
  // or replaced the table, the key "second" committed a moment ago could be lost.
  ASSERT_TRUE(first->Save());
  // Both stores are closed first, so the third reads from the file with no other connection open.
  first.reset();
  second.reset();
  auto third = OpenStore(Path());
  EXPECT_EQ(third->GetString("shared"), "yes");
  EXPECT_EQ(third->GetString("pending"), "not yet");
  EXPECT_EQ(third->GetInt("second"), 2);
}

TEST_F(SqliteStoreTest, RefusesAFileThatIsNotAStoreAndLeavesIt) {
  std::string text = "settings=1\nthis is not a database\n";
  // The padding makes the file longer than the 100-byte header of an SQLite database, so it is
  // refused for its content and not for being short.
  text.append(200, 'x');
  {
    std::ofstream out(Path(), std::ios::binary);
    out << text;
  }
  std::string error;
  // SQLite does not read the file when a connection is opened, so Open has to touch the content
  // before it can report this failure.
  EXPECT_EQ(SqlitePreferenceStore::Open(Path(), &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(Path()), text);
}

TEST_F(SqliteStoreTest, RefusesAPathThatCannotBeOpened) {
  std::string error;
  // SQLite creates a missing file but not missing directories, so this path fails.
  EXPECT_EQ(SqlitePreferenceStore::Open(dir.File("missing/dir/prefs.db"), &error), nullptr);
  EXPECT_FALSE(error.empty());
  // Passing no error string is allowed, even when opening fails.
  EXPECT_EQ(SqlitePreferenceStore::Open(dir.File(""), nullptr), nullptr); // a directory
}

} // namespace
} // namespace durak
