#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "server/store/open_store.h"
#include "server/store/secrets.h"
#include "server/store/sqlite_store.h"

namespace durak::server {
namespace {

class SqliteStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SecretsInit());
    char pattern[] = "/tmp/durak-store-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = (dir_ / "db.sqlite").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<SqliteStore> Open() {
    std::string error;
    auto store = SqliteStore::Open(path_, error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  int64_t NewEmailAccount(Store& store, const std::string& email) {
    NewAccount a;
    a.email = email;
    a.activation = 1;
    a.gametoken = RandomToken();
    a.regtoken = RandomToken();
    return store.CreateAccount(a).value_or(-1);
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(SqliteStoreTest, ReopeningKeepsDataAndSchemaVersion) {
  int64_t id = 0;
  {
    auto store = Open();
    id = NewEmailAccount(*store, "a@b.ru");
    ASSERT_GT(id, 0);
  }
  auto store = Open();
  ASSERT_TRUE(store);
  auto account = store->AccountByEmail("a@b.ru");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->id, id);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), SqliteStore::kSchemaVersion);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, RefusesADatabaseFromANewerServer) {
  Open().reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::string error;
  EXPECT_FALSE(SqliteStore::Open(path_, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

// A database from before the top table had ranks of its own keeps its table: the ranks are read
// from the statistics texts once, the first row of each field counting and a broken text none.
TEST_F(SqliteStoreTest, UpgradeRanksTheStatisticsAlreadyStored) {
  std::vector<int64_t> ids;
  {
    auto store = Open();
    for (const char* text : {R"({"datalist":[{"field":0,"exp":7},{"field":0,"exp":900}]})",
                             R"({"datalist":[{"field":1,"exp":50},{"field":0,"exp":9}]})",
                             "not json", R"({"datalist":[{"field":0,"exp":0}]})"}) {
      const int64_t id = NewEmailAccount(*store, "p" + std::to_string(ids.size()) + "@b.ru");
      const std::string token = "c" + std::to_string(id);
      ASSERT_TRUE(store->AddConfirmation({token, id, ConfirmationKind::Registration, "", 1, 0}));
      ASSERT_TRUE(store->Confirm(token, 0, "", ""));
      ASSERT_TRUE(store->PutStatistics(id, "durak", {text, {}}));
      ids.push_back(id);
    }
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // Back to version 3, before the ranks and what came after them.
  ASSERT_EQ(sqlite3_exec(db,
                         "DROP TABLE score_ranks; DROP TABLE score_credits; "
                         "ALTER TABLE games DROP COLUMN revision; PRAGMA user_version=3",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto store = Open();
  const auto top = store->TopScores("durak", 0, 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].id, ids[1]);
  EXPECT_EQ(top[1].id, ids[0]);
  ASSERT_EQ(store->TopScores("durak", 1, 10).size(), 1u);
}

TEST_F(SqliteStoreTest, EmailIsUniqueButGuestsAreNot) {
  auto store = Open();
  EXPECT_GT(NewEmailAccount(*store, "a@b.ru"), 0);
  EXPECT_EQ(NewEmailAccount(*store, "a@b.ru"), -1);
  NewAccount guest;
  guest.gametoken = guest.regtoken = "t";
  EXPECT_TRUE(store->CreateAccount(guest));
  EXPECT_TRUE(store->CreateAccount(guest));
  EXPECT_FALSE(store->AccountByEmail(""));
}

TEST_F(SqliteStoreTest, ConfirmationWorksOnceAndNotAfterExpiry) {
  auto store = Open();
  const int64_t id = NewEmailAccount(*store, "a@b.ru");
  const int64_t now = 1'000'000;
  ASSERT_TRUE(store->AddConfirmation({"tok1", id, ConfirmationKind::Registration, "", now + 10}));
  ASSERT_TRUE(
      store->AddConfirmation({"tok2", id, ConfirmationKind::PasswordReset, "newhash", now + 10}));
  ASSERT_TRUE(store->AddConfirmation({"old", id, ConfirmationKind::Registration, "", now - 1}));

  EXPECT_FALSE(store->Confirm("old", now, "r", "g"));
  EXPECT_EQ(store->AccountById(id)->activation, 1);
  EXPECT_EQ(store->Confirm("tok1", now, "r", "g"), ConfirmationKind::Registration);
  EXPECT_EQ(store->AccountById(id)->activation, 2);
  EXPECT_FALSE(store->Confirm("tok1", now, "r", "g")) << "a link works once";

  const std::string before = store->AccountById(id)->regtoken;
  EXPECT_EQ(store->Confirm("tok2", now, "fresh", "freshgame"), ConfirmationKind::PasswordReset);
  auto account = store->AccountById(id);
  EXPECT_EQ(account->passwordHash, "newhash");
  EXPECT_EQ(account->regtoken, "fresh");
  EXPECT_EQ(account->gametoken, "freshgame");
  EXPECT_NE(before, "fresh");
  EXPECT_FALSE(store->Confirm("no such token", now, "r", "g"));
}

TEST_F(SqliteStoreTest, TextIsStoredVerbatim) {
  auto store = Open();
  const int64_t id = NewEmailAccount(*store, "x@y.ru");
  const std::string name = "Robert'); DROP TABLE accounts;--";
  ASSERT_TRUE(store->RenameAccount(id, name));
  EXPECT_EQ(store->AccountById(id)->name, name);
  ASSERT_TRUE(store->PutStatistics(id, "durak", {R"({"datalist":[]})", {}}));
  ASSERT_TRUE(store->PutStatistics(id, "durak", {R"({"datalist":[{"exp":5}]})", {{0, 5}}}));
  EXPECT_EQ(store->Statistics(id, "durak"), R"({"datalist":[{"exp":5}]})");
  EXPECT_FALSE(store->Statistics(id, "other"));
}

// Two writes judged against the same stored revision: the first moves the game on, the second
// finds the row changed and writes nothing of its own, neither row nor history nor credit. A
// later write that credits the same seat again keeps the first credit.
TEST_F(SqliteStoreTest, AGameIsWrittenOnlyAgainstTheRevisionItIsStoredAt) {
  auto store = Open();
  const int64_t player = NewEmailAccount(*store, "p@b.ru");
  const auto id = store->CreateGame("durak", 1, [](int64_t) {
    Store::GameRecord made;
    made.gamename = "durak";
    made.state = "made";
    return std::optional<Store::GameRecord>(made);
  });
  ASSERT_TRUE(id);
  const auto step = [&](const char* state, int32_t turn, int64_t revision,
                        const std::string& credit) {
    Store::GameRecord game;
    game.id = *id;
    game.gamename = "durak";
    game.state = state;
    game.turn = turn;
    game.status = Store::GameStatus::Running;
    Store::StatisticsChange change{player, "durak",
                                   [credit](const auto&) {
                                     return StatisticsRecord{credit, {}};
                                   },
                                   *id, 0};
    return store->SaveGame(game, revision, {{turn, state, 2}}, {change});
  };
  EXPECT_TRUE(step("first", 1, 1, "first's credit"));
  EXPECT_FALSE(step("second", 2, 1, "second's credit"));
  EXPECT_FALSE(step("again", 1, 1, "again's credit")) << "nor the same turn once more";
  EXPECT_EQ(store->GameById(*id)->state, "first");
  EXPECT_EQ(store->GameById(*id)->revision, 2);
  ASSERT_EQ(store->GameHistory(*id).size(), 1u);
  EXPECT_EQ(store->GameHistory(*id)[0].state, "first");
  EXPECT_EQ(store->Statistics(player, "durak"), "first's credit");
  EXPECT_TRUE(step("third", 2, 2, "the seat's second credit"));
  EXPECT_EQ(store->Statistics(player, "durak"), "first's credit");
}

TEST(OpenStore, ALoggedAddressShowsNoPassword) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"postgresql://durak:s3cret@db.local:5432/durak",
       "postgresql://durak:***@db.local:5432/durak"},
      {"postgres://u:p@ss:w@rd@host/db", "postgres://u:***@host/db"},
      {"postgresql://durak@host/db?sslmode=require&password=s3cret&x=1",
       "postgresql://durak@host/db?sslmode=require&password=***&x=1"},
      {"postgresql://host:5432/db", "postgresql://host:5432/db"},
      {"/var/lib/durak/durak.sqlite", "/var/lib/durak/durak.sqlite"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShownDatabase(c.given), c.shown) << c.given;
  EXPECT_TRUE(IsPostgresAddress("postgresql://"));
  EXPECT_FALSE(IsPostgresAddress("postgresql.sqlite"));
}

TEST(Secrets, TokensAndPasswords) {
  ASSERT_TRUE(SecretsInit());
  const std::string a = RandomToken(), b = RandomToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_TRUE(TokensEqual(a, a));
  EXPECT_FALSE(TokensEqual(a, b));
  EXPECT_FALSE(TokensEqual(a, a.substr(1)));

  auto hash = HashPassword("correct horse");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->starts_with("$argon2id$"));
  EXPECT_EQ(hash->find("correct"), std::string::npos);
  EXPECT_TRUE(VerifyPassword(*hash, "correct horse"));
  EXPECT_FALSE(VerifyPassword(*hash, "correct horsE"));
  EXPECT_FALSE(VerifyPassword("", ""));
  EXPECT_FALSE(VerifyPassword("garbage", "garbage"));
}

} // namespace
} // namespace durak::server
