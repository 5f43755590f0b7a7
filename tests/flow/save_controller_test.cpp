// The saved-state store against a real SQLite file and a real credential file in a temporary
// directory: every "restart" below opens both files afresh in a new root.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/app_version.h"
#include "base/credential_store.h"
#include "base/json.h"
#include "base/preference_store.h"
#include "base/random.h"
#include "killed_child.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/state_check.h"
#include "model/store_keys.h"
#include "model/stored_record.h"
#include "temp_dir.h"
#include "test_seed.h"

// Checks the save controller, the score list's stored record and the credential stores by writing
// through one root, dropping it and reading back through another, so that what is compared comes
// from disk and not from memory. The fixture holds the temporary directory both files live in:
// Start builds a root over it, and StoredText and StoredStack look at the preference file from
// outside. A push saves whatever core->gameState holds at that moment, so the stack tests deal
// first, then set the move, then call GameStateAddSave. The credential tests lean on helpers that
// change process-wide things (the umask, an environment variable, a private bus daemon) and put
// them back when their scope ends.
extern char** environ;

namespace durak {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A file that cannot be opened reads as an empty string, so finding some text absent proves
// something only when the file is known to be there. The tests that search the preference file
// first parse a record out of it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mask drops the file type and keeps the permission bits together with setuid, setgid and
// sticky: a regular file's 0100600 becomes 0600. A missing file gives 0, which fails any
// comparison with 0600.
mode_t FileMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Permission bits are checked as the code sets them, not as a friendly umask would leave them.
class OpenUmask {
public:
  // umask returns the mask it replaces, which the destructor puts back. With a mask of 077 a file
  // created as 0666 would come out as 0600 and pass the checks; with 0 it stays 0666 and fails
  // them. The mask belongs to the whole process, so the object should live no longer than the test
  // needs.
  OpenUmask() : saved_(::umask(0)) {}
  ~OpenUmask() { ::umask(saved_); }

private:
  mode_t saved_;
};

// googletest builds a new fixture for each test, so no test sees another's files, while all Start
// calls within one test share `dir`. The roots are locals of the test bodies and therefore go
// before the directory member does.
class SaveStoreTest : public testing::Test {
protected:
  // The app as it starts on this device: a new root over the files in the data directory.
  std::unique_ptr<CoreController> Start() {
    auto core = std::make_unique<CoreController>();
    std::string error;
    auto prefs = SqlitePreferenceStore::Open(PrefsPath(), &error);
    auto credentials = FileCredentialStore::Open(dir.path(), &error);
    // The function returns a value, so a fatal ASSERT, which returns nothing, cannot be used here.
    // Without both stores there is no root to hand back, hence the abort after the failure is
    // recorded.
    if (!prefs || !credentials) {
      ADD_FAILURE() << error;
      std::abort();
    }
    core->SetPreferences(std::move(prefs));
    core->SetCredentials(std::move(credentials));
    // The fixed seed makes what the root draws from this source repeat from one run to the next.
    core->SetRandom(std::make_unique<SeededRandom>(7));
    return core;
  }

  std::string PrefsPath() const { return dir.File("prefs.db"); }

  // What the preference file holds under `key` now, read through a connection of its own.
  std::string StoredText(std::string_view key) const {
    // A second connection sees only what has been committed to the file, so a value that the root
    // under test still holds in memory alone does not show up here.
    auto prefs = SqlitePreferenceStore::Open(PrefsPath(), nullptr);
    return prefs ? prefs->GetString(key) : std::string();
  }

  GameStateSaves StoredStack(int32_t gametype) const {
    // Text that does not parse is recorded as a failure, but the test goes on with whatever the
    // stack then holds. Callers that index into the list assert its size first.
    GameStateSaves stack;
    EXPECT_TRUE(json::FromText(StoredText(storekeys::SaveStatesKey(gametype)), stack));
    return stack;
  }

  // A real dealt game of `gametype`; `move` tells the states of one game apart.
  static void Deal(CoreController& core, int32_t gametype) {
    // The game type set here also decides where a later push goes, since GameStateAddSave is told
    // only the limit and takes the type from the core.
    core.gameState.gameSettings.indexgametype = gametype;
    core.gameState.gameSettings.indexmaxplayers = 1;
    setup::PrepareGame(core);
  }
  // No card is played: only the turn number changes, so two states of one deal differ in this
  // field alone and a wrong entry can be told by its number.
  static void Move(CoreController& core, int32_t move) {
    core.gameState.gameTurn.gameturnindex = move;
  }

  TempDir dir;
};

// ---- The saved-state stack ----

TEST_F(SaveStoreTest, StackHoldsAtMostLimitsavesEntriesEachTheStateAtWriting) {
  auto core = Start();
  Deal(*core, GameType::Single);
  const int32_t limitsaves = core->configSystem.limitsaves;
  // The numbers expected at the end of this test hold only for a limit of two, so another default
  // stops the test here.
  ASSERT_EQ(limitsaves, 2);
  for (int32_t move = 1; move <= 6; ++move) {
    Move(*core, move);
    core->saveController.GameStateAddSave(limitsaves);
    const GameStateSaves stored = StoredStack(GameType::Single);
    EXPECT_EQ(stored.ver, AppVersion());
    // The stack grows until it reaches the limit: one entry after move 1, two after each of moves
    // 2 to 6.
    ASSERT_EQ(stored.gameStatesSaveList.size(), static_cast<size_t>(std::min(move, limitsaves)));
    // In the file each entry equals the state at the time of writing, not the state of its own
    // push: after move 3 both stored entries carry turn 3, while the list in memory holds 2 and 3.
    for (const GameState& entry : stored.gameStatesSaveList)
      EXPECT_EQ(entry, core->gameState);
  }
  // In memory the stack keeps the states as they were pushed.
  const auto& list = core->saveController.gameStateSaves.gameStatesSaveList;
  // The oldest entry is dropped first and the newest stands last. Of the pushes 1 to 6 under a
  // limit of two, 5 and 6 remain.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].gameTurn.gameturnindex, 5);
  EXPECT_EQ(list[1].gameTurn.gameturnindex, 6);
}

TEST_F(SaveStoreTest, BackStepsToThePreviousPushAndStopsAtOneEntry) {
  auto core = Start();
  Deal(*core, GameType::Single);
  for (int32_t move = 1; move <= 3; ++move) {
    Move(*core, move);
    core->saveController.GameStateAddSave(3);
  }
  // The stack holds 1, 2, 3. Going back drops the newest entry, makes 2 the current state and
  // rewrites the file, which then has two entries that both equal the restored state.
  ASSERT_TRUE(core->saveController.GameStateCheckBack());
  core->saveController.GameStateBack();
  EXPECT_EQ(core->gameState.gameTurn.gameturnindex, 2);
  GameStateSaves stored = StoredStack(GameType::Single);
  ASSERT_EQ(stored.gameStatesSaveList.size(), 2u);
  for (const GameState& entry : stored.gameStatesSaveList)
    EXPECT_EQ(entry, core->gameState);

  core->saveController.GameStateBack();
  EXPECT_EQ(core->gameState.gameTurn.gameturnindex, 1);
  EXPECT_FALSE(core->saveController.GameStateCheckBack());
  // Turn 9 is never pushed, so it serves as a marker: if going back with a single entry reloaded
  // that entry, the number would fall back to 1.
  Move(*core, 9);
  core->saveController.GameStateBack(); // one entry: nothing happens
  EXPECT_EQ(core->gameState.gameTurn.gameturnindex, 9);
  EXPECT_EQ(StoredStack(GameType::Single).gameStatesSaveList.size(), 1u);
}

TEST_F(SaveStoreTest, ResumeAfterRestartGivesTheNewestState) {
  // Declared outside the block because the first root must be gone before the second opens the
  // files, while its final state is still needed for the comparison.
  GameState last;
  {
    auto core = Start();
    Deal(*core, GameType::Single);
    for (int32_t move = 1; move <= 4; ++move) {
      Move(*core, move);
      core->saveController.GameStateAddSave(core->configSystem.limitsaves);
    }
    last = core->gameState;
  }
  auto core = Start();
  ASSERT_TRUE(core->saveController.GameStateCheck(GameType::Single));
  ASSERT_TRUE(core->saveController.GameStateLoad(GameType::Single));
  EXPECT_EQ(core->gameState, last);
  // Four pushes under the default limit of two leave two entries, and loading brings back the
  // whole stack, not just the state to resume.
  EXPECT_EQ(core->saveController.gameStateSaves.gameStatesSaveList.size(), 2u);
  EXPECT_EQ(core->saveController.gameStateSaves.ver, AppVersion());
}

TEST_F(SaveStoreTest, StartingAGameErasesThePreviousStackBeforeTheFirstPush) {
  {
    auto core = Start();
    Deal(*core, GameType::Single);
    for (int32_t move = 1; move <= 3; ++move) {
      Move(*core, move);
      core->saveController.GameStateAddSave(2);
    }
  }
  auto core = Start();
  ASSERT_TRUE(core->saveController.GameStateLoad(
      GameType::Single)); // resumed, so the old entries are in memory
  Deal(*core, GameType::Single);
  // Erasing has to empty the list in memory as well as the file. If the entries loaded above
  // survived, the next push under a limit of two would store two entries instead of one.
  core->saveController.GameStateErase(GameType::Single);
  EXPECT_FALSE(core->saveController.GameStateCheck(GameType::Single));
  Move(*core, 1);
  core->saveController.GameStateAddSave(2);
  const GameStateSaves stored = StoredStack(GameType::Single);
  ASSERT_EQ(stored.gameStatesSaveList.size(), 1u);
  EXPECT_EQ(stored.gameStatesSaveList[0], core->gameState);
}

TEST_F(SaveStoreTest, EraseForgetsOneGameTypeAndEraseAllEvery) {
  auto core = Start();
  for (int32_t gametype = 0; gametype < GameType::Count; ++gametype) {
    Deal(*core, gametype);
    core->saveController.GameStateAddSave(2);
  }
  // Each type has one stored stack by now, so this shows both that the named one goes and that the
  // others stay.
  core->saveController.GameStateErase(GameType::Friend);
  for (int32_t gametype = 0; gametype < GameType::Count; ++gametype) {
    EXPECT_EQ(core->saveController.GameStateCheck(gametype), gametype != GameType::Friend)
        << gametype;
  }
  core->saveController.GameStateEraseAll();
  EXPECT_TRUE(core->saveController.gameStateSaves.gameStatesSaveList.empty());
  auto restarted = Start();
  for (int32_t gametype = 0; gametype < GameType::Count; ++gametype) {
    // The key itself is looked up because GameStateCheck also answers false for a stack that is
    // present but has no entries or comes from another version.
    EXPECT_FALSE(restarted->preferences().HasKey(storekeys::SaveStatesKey(gametype))) << gametype;
  }
}

TEST_F(SaveStoreTest, OnlyAStackOfThisVersionWithEntriesIsOffered) {
  struct Case {
    const char* what;
    std::function<void(CoreController&)> prepare;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"pushed by this version",
       [](CoreController& core) { core.saveController.GameStateAddSave(2); }, true},
      {"pushed before an update",
       [](CoreController& core) {
         // The changed version lives only in this root. The root started afterwards compares the
         // stored stack with its own version and so turns it down.
         core.saveController.version = "0.0.9";
         core.saveController.GameStateAddSave(2);
       },
       false},
      {"no entries left", [](CoreController& core) { core.saveController.GameStateAddSave(0); },
       false},
      {"never pushed", [](CoreController&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto core = Start();
      // The cases share one directory, and the first leaves a stack that would be offered. Without
      // this erase the last case, which pushes nothing, would find it.
      core->saveController.GameStateEraseAll();
      Deal(*core, GameType::Single);
      c.prepare(*core);
    }
    auto core = Start();
    EXPECT_EQ(core->saveController.GameStateCheck(GameType::Single), c.offered);
  }
}

// A child writes the stack move after move and is killed at a random moment; the file it leaves
// must always hold a whole stack of well-formed states.
TEST_F(SaveStoreTest, KilledWhileWritingLeavesAWholeStack) {
  const test::TestSeed seed;
  SeededRandom moments(seed.value);
  for (int round = 0; round < 10; ++round) {
    // The delay counts from the child's first `ready`, which comes after its first push. Even a
    // delay of 0 therefore leaves a finished stack behind, and that is why the checks after the
    // kill may insist on one.
    const int32_t delayMs = moments.Range(0, 40);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delayMs) +
                 " ms");
    const test::KilledChild child =
        test::KillAfterReady(delayMs, [&](const std::function<void()>& ready) {
          // The root is built inside the child because an SQLite connection must not be carried
          // across a fork.
          auto core = Start();
          // Bounds the child's life, so that it ends by itself if the parent never gets to kill
          // it.
          const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          for (int32_t move = 1; std::chrono::steady_clock::now() < stop; ++move) {
            // Deals of different sizes, so that the stored text grows and shrinks.
            core->gameState.gameSettings.indexmaxplayers = move % 5;
            core->gameState.gameSettings.indexmaxcardsindeck = 2 + move % 5;
            setup::PrepareGame(*core);
            Move(*core, move);
            core->saveController.GameStateAddSave(2);
            ready();
          }
        });
    ASSERT_TRUE(child.ready) << "the child never pushed";

    auto core = Start();
    ASSERT_TRUE(core->saveController.GameStateCheck(GameType::Single));
    ASSERT_TRUE(core->saveController.GameStateLoad(GameType::Single));
    EXPECT_EQ(FindStateFault(core->gameState), std::nullopt);
    EXPECT_GE(core->gameState.gameTurn.gameturnindex, 1);
    for (const GameState& entry : core->saveController.gameStateSaves.gameStatesSaveList) {
      EXPECT_EQ(entry, core->gameState);
    }
    // A load that had met broken text would have put it aside under this key, so its absence shows
    // that the stack was read as it stood.
    EXPECT_FALSE(core->preferences().HasKey(UnreadableKey(storekeys::SaveStatesKey(0))));
  }
}

// ---- Records kept per game type and language ----

TEST_F(SaveStoreTest, BonusIsKeptPerGameTypeAndLanguage) {
  struct Case {
    int32_t gametype, language, coins;
  };
  // The first two cases differ only in language, the first and third only in game type. If the key
  // left out either part, a later save would overwrite the 10 coins of the first case. Type 1 with
  // language 1 is left unsaved for the last check.
  const std::vector<Case> cases = {{0, 0, 10}, {0, 1, 20}, {1, 0, 30}, {2, 1, 40}};
  {
    auto core = Start();
    for (const Case& c : cases) {
      core->gameState.gameSettings.indexgametype = c.gametype;
      core->gameState.gameSettings.indexlanguage = c.language;
      core->gameBonus.bonuscoin = c.coins;
      ASSERT_TRUE(core->saveController.BonusSave());
    }
  }
  auto core = Start();
  for (const Case& c : cases) {
    core->gameState.gameSettings.indexgametype = c.gametype;
    core->gameState.gameSettings.indexlanguage = c.language;
    // A value no case uses, so that a load which changed nothing cannot pass on the coins of the
    // case before.
    core->gameBonus.bonuscoin = -1;
    EXPECT_TRUE(core->saveController.BonusLoad());
    EXPECT_EQ(core->gameBonus.bonuscoin, c.coins) << c.gametype << "_" << c.language;
  }
  // Type 1 and language 1 each occur in a saved record, but never together. The load must find
  // nothing rather than fall back on a near match, and must leave the 77 alone.
  core->gameState.gameSettings.indexgametype = 1;
  core->gameState.gameSettings.indexlanguage = 1;
  core->gameBonus.bonuscoin = 77;
  EXPECT_FALSE(core->saveController.BonusLoad());
  EXPECT_EQ(core->gameBonus.bonuscoin, 77);
}

TEST_F(SaveStoreTest, SetupChoicesAreKeptPerGameType) {
  {
    auto core = Start();
    GameSettings& settings = core->gameState.gameSettings;
    settings.indexgametype = GameType::Single;
    settings.indexmaxplayers = 3;
    settings.reverce = true;
    ASSERT_TRUE(core->saveController.GameSettingsSave());
    settings.indexgametype = GameType::Net;
    settings.indexmaxplayers = 1;
    settings.reverce = false;
    // Set only after the single game's choices were saved, so that record still holds false. The
    // last load below must bring this false back over the true that the online record has just put
    // in memory.
    settings.onlyfriends = true;
    ASSERT_TRUE(core->saveController.GameSettingsSave());
  }
  auto core = Start();
  GameSettings& settings = core->gameState.gameSettings;
  settings.indexgametype = GameType::Net;
  ASSERT_TRUE(core->saveController.GameSettingsLoad(GameType::Net));
  EXPECT_EQ(settings.indexmaxplayers, 1);
  EXPECT_TRUE(settings.onlyfriends);
  settings.indexgametype = GameType::Single;
  ASSERT_TRUE(core->saveController.GameSettingsLoad(GameType::Single));
  EXPECT_EQ(settings.indexgametype, GameType::Single);
  EXPECT_EQ(settings.indexmaxplayers, 3);
  EXPECT_TRUE(settings.reverce);
  EXPECT_FALSE(settings.onlyfriends);
  settings.indexgametype = GameType::Friend;
  settings.indexmaxplayers = 4;
  // Nothing was saved for this type: the load reports false and the 4 set just before stays.
  EXPECT_FALSE(core->saveController.GameSettingsLoad(GameType::Friend));
  EXPECT_EQ(settings.indexmaxplayers, 4);
}

TEST_F(SaveStoreTest, CoinsSurviveARestartAndAMissingRecordChangesNothing) {
  {
    auto core = Start();
    core->gameShop.coin = 5;
    EXPECT_FALSE(core->saveController.ShopLoad());
    EXPECT_EQ(core->gameShop.coin, 5);
    core->gameShop.coin = 120;
    ASSERT_TRUE(core->saveController.ShopSave());
  }
  auto core = Start();
  ASSERT_TRUE(core->saveController.ShopLoad());
  EXPECT_EQ(core->gameShop.coin, 120);
}

// ---- Credentials ----

constexpr const char* kPassword = "Pa55-w0rd!secret";
constexpr const char* kRegToken = "regtoken-7f3a9c";

TEST_F(SaveStoreTest, CredentialsStayOutOfThePreferenceStore) {
  {
    // Opened before Start so that files created while the stores are being opened also get the
    // exact mode the code asks for.
    OpenUmask exact;
    auto core = Start();
    core->configSystem.login = "ivan";
    core->configSystem.password = kPassword;
    core->configSystem.regtoken = kRegToken;
    core->configSystem.music = true;
    ASSERT_TRUE(core->saveController.ConfigSave());
  }
  ConfigSystem stored;
  ASSERT_TRUE(json::FromText(StoredText(storekeys::kConfigSystem), stored));
  EXPECT_EQ(stored.login, "ivan");
  EXPECT_TRUE(stored.password.empty());
  EXPECT_TRUE(stored.regtoken.empty());
  // The raw bytes are searched as well as the parsed record, because SQLite can keep the content
  // of replaced rows in unused parts of its file.
  const std::string prefsFile = ReadFile(PrefsPath());
  EXPECT_EQ(prefsFile.find(kPassword), std::string::npos);
  EXPECT_EQ(prefsFile.find(kRegToken), std::string::npos);
  EXPECT_EQ(FileMode(dir.File(FileCredentialStore::kFileName)), 0600u);

  auto core = Start();
  ASSERT_TRUE(core->saveController.ConfigLoad());
  EXPECT_EQ(core->configSystem.password, kPassword);
  EXPECT_EQ(core->configSystem.regtoken, kRegToken);
  EXPECT_TRUE(core->configSystem.music);

  // Signing out clears the secret in the credential store too.
  core->configSystem.password.clear();
  ASSERT_TRUE(core->saveController.ConfigSave());
  auto restarted = Start();
  // An emptied password is removed from the credential store instead of being kept as an empty
  // string. The other secret, which was not cleared, must still be there after the restart.
  EXPECT_EQ(restarted->credentials().Get("password"), std::nullopt);
  ASSERT_TRUE(restarted->saveController.ConfigLoad());
  EXPECT_TRUE(restarted->configSystem.password.empty());
  EXPECT_EQ(restarted->configSystem.regtoken, kRegToken);
}

TEST_F(SaveStoreTest, OldRecordWithCredentialsIsMovedOut) {
  ConfigSystem old;
  old.login = "ivan";
  old.password = kPassword;
  old.regtoken = kRegToken;
  old.boardbgcolor = 3;
  {
    auto prefs = SqlitePreferenceStore::Open(PrefsPath(), nullptr);
    ASSERT_TRUE(prefs);
    // Written past the save controller, which would have split the secrets off. This gives the old
    // form, with login and secrets in one record.
    prefs->SetString(storekeys::kConfigSystem, json::ToText(old));
    ASSERT_TRUE(prefs->Save());
  }
  {
    auto core = Start();
    // Loading alone does the move: memory gets the full record, while the stored one is rewritten
    // with both secrets blank. No ConfigSave is called here.
    ASSERT_TRUE(core->saveController.ConfigLoad());
    EXPECT_EQ(core->configSystem, old);
  }
  ConfigSystem stored;
  ASSERT_TRUE(json::FromText(StoredText(storekeys::kConfigSystem), stored));
  ConfigSystem expected = old;
  expected.password.clear();
  expected.regtoken.clear();
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(ReadFile(PrefsPath()).find(kPassword), std::string::npos);

  auto core = Start();
  ASSERT_TRUE(core->saveController.ConfigLoad());
  EXPECT_EQ(core->configSystem, old);
}

// A credential store that takes nothing, as a locked keyring or a full disk would.
class RefusingCredentialStore final : public CredentialStore {
public:
  // With nothing to read and every write refused, the preference record is the only place the
  // secrets can come from or stay in.
  std::optional<std::string> Get(std::string_view) const override { return std::nullopt; }
  bool Set(std::string_view, std::string_view) override { return false; }
  bool Delete(std::string_view) override { return false; }
  bool Save() override { return false; }
};

TEST_F(SaveStoreTest, OldRecordKeepsItsCredentialsUntilTheyAreStoredElsewhere) {
  ConfigSystem old;
  old.password = kPassword;
  old.regtoken = kRegToken;
  {
    auto core = Start();
    core->preferences().SetString(storekeys::kConfigSystem, json::ToText(old));
    ASSERT_TRUE(core->preferences().Save());
    // Swapped in after the old record is saved, in place of the file store that Start put there.
    core->SetCredentials(std::make_unique<RefusingCredentialStore>());
    ASSERT_TRUE(core->saveController.ConfigLoad());
    EXPECT_EQ(core->configSystem, old);
    core->configSystem.sfx = true;
    // The save reports false because the secrets found no other home, yet the rest of the record
    // is written: the stored text below has the new sfx value and still carries both secrets.
    EXPECT_FALSE(core->saveController.ConfigSave());
  }
  ConfigSystem stored;
  ASSERT_TRUE(json::FromText(StoredText(storekeys::kConfigSystem), stored));
  EXPECT_EQ(stored.password, kPassword);
  EXPECT_EQ(stored.regtoken, kRegToken);
  EXPECT_TRUE(stored.sfx);

  // This root has a working file store again, so its load finishes the move that was refused
  // before.
  auto core = Start();
  ASSERT_TRUE(core->saveController.ConfigLoad());
  ASSERT_TRUE(json::FromText(StoredText(storekeys::kConfigSystem), stored));
  EXPECT_TRUE(stored.password.empty());
  EXPECT_EQ(core->credentials().Get("password"), kPassword);
}

TEST_F(SaveStoreTest, CredentialFileIsReadableOnlyByTheUser) {
  OpenUmask exact;
  const std::string path = dir.File(FileCredentialStore::kFileName);
  {
    auto store = FileCredentialStore::Open(dir.path(), nullptr);
    ASSERT_TRUE(store);
    store->Set("password", kPassword);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(FileMode(path), 0600u);
  }
  // Opened up by someone else, with a temporary file left behind by a crash.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  { std::ofstream(path + ".tmp") << "stale"; }
  // If Save wrote into the leftover file and renamed it, the credentials would end up with this
  // 0666. The checks after Save ask for 0600 and for the temporary file to be gone.
  ASSERT_EQ(::chmod((path + ".tmp").c_str(), 0666), 0);
  auto store = FileCredentialStore::Open(dir.path(), nullptr);
  ASSERT_TRUE(store);
  // Opening the store is enough to bring the 0644 set above back to 0600; nothing has been saved
  // yet.
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_EQ(store->Get("password"), kPassword);
  store->Set("regtoken", kRegToken);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  auto reopened = FileCredentialStore::Open(dir.path(), nullptr);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Get("regtoken"), kRegToken);
}

TEST_F(SaveStoreTest, UnreadableCredentialFileIsMovedAside) {
  const std::string path = dir.File(FileCredentialStore::kFileName);
  { std::ofstream(path) << "{\"password\": 12"; }
  // The stream created the file with whatever mode the umask allowed, so the mode is set
  // explicitly before the store opens it.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  auto store = FileCredentialStore::Open(dir.path(), nullptr);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->Get("password"), std::nullopt);
  store->Set("password", kPassword);
  ASSERT_TRUE(store->Save());
  // The broken text is kept byte for byte under the other name, even after Save has written a new
  // credential file in its place.
  EXPECT_EQ(ReadFile(dir.File(FileCredentialStore::kUnreadableFileName)), "{\"password\": 12");
  EXPECT_EQ(FileMode(dir.File(FileCredentialStore::kUnreadableFileName)), 0600u);
}

// A private session bus with no Secret Service running on it. A mute bus takes calls but lets no
// reply through; a bus with a broken keyring offers one for starting that fails to start.
class PrivateBus {
public:
  enum Kind { kPlain, kMute, kBrokenKeyring };

  PrivateBus(const TempDir& dir, Kind kind) {
    // The kind's number goes into every file name, so that several buses fit in one test
    // directory: kPlain uses bus0, kMute bus1 and kBrokenKeyring bus2.
    const std::string name = "bus" + std::to_string(kind);
    const std::string services = dir.File(name + "-services");
    fs::create_directories(services);
    // The service file is written for each kind, but only the kBrokenKeyring configuration names
    // its directory. /bin/false exits with an error at once, so starting the service fails. The
    // stream is a temporary, closed at the end of the statement and so complete before the daemon
    // reads it.
    std::ofstream(services + "/org.freedesktop.secrets.service")
        << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/false\n";
    std::ofstream(dir.File(name + ".conf"))
        << "<busconfig><type>session</type><listen>unix:path=" << dir.File(name) << "</listen>"
        << "<auth>EXTERNAL</auth>"
        << (kind == kBrokenKeyring ? "<servicedir>" + services + "</servicedir>" : "")
        << "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
        << (kind == kMute ? "" : "<allow receive_sender=\"*\"/>") << "</policy></busconfig>\n";
    int out[2];
    // Close-on-exec keeps both pipe ends out of the daemon, except for the copy made as its
    // standard output, because dup2 does not pass the flag on. An early return leaves the address
    // empty, which the tests take as a reason to skip.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string configArg = "--config-file=" + dir.File(name + ".conf");
    char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(),
                    const_cast<char*>("--nofork"), const_cast<char*>("--print-address"), nullptr};
    // After a failed spawn the content of the pid is not specified, so it is set back to -1, the
    // value by which the read loop and the destructor know there is no child.
    if (::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char c;
    // Reads one byte at a time and stops at the newline, because the daemon keeps running and
    // waiting for the end of the stream would hang. The parent's write end is closed by now, so a
    // daemon that dies early ends the loop instead of blocking it.
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
      address_ += c;
    ::close(out[0]);
  }
  ~PrivateBus() {
    // Waiting after the signal reaps the daemon, so that no zombie stays behind and the bus is
    // gone when the scope ends.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

private:
  pid_t pid_ = -1;
  std::string address_;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // returned. An unset variable leaves `old_` empty and is unset again later, which differs from
    // one that was set to an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(SaveStoreTest, WithoutASecretServiceTheFileIsUsedAtOnce) {
  auto expectFileStore = [this](const char* what) {
    SCOPED_TRACE(what);
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto store = OpenCredentialStore(dir.path(), &error);
    // The limit matters most for the bus that never answers: waiting out the usual D-Bus reply
    // timeout of about 25 seconds would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_TRUE(store) << error;
    EXPECT_NE(dynamic_cast<FileCredentialStore*>(store.get()), nullptr);
  };
  {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    expectFileStore("no session bus");
  }
  {
    // The path lies in the test's own directory, where no socket has been made, so connecting to
    // it fails.
    const std::string nowhere = "unix:path=" + dir.File("no-bus-here");
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str());
    expectFileStore("a bus address nobody listens on");
  }
  for (PrivateBus::Kind kind : {PrivateBus::kPlain, PrivateBus::kMute}) {
    PrivateBus privateBus(dir, kind);
    if (privateBus.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    // Declared after the bus, so the variable is restored before the daemon is stopped.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address().c_str());
    expectFileStore(kind == PrivateBus::kMute ? "a bus that never answers" : "a bus without one");
  }
}

TEST_F(SaveStoreTest, AKeyringThatFailsNeverCostsTheSecretsOfTheFile) {
#ifndef DURAK_HAVE_LIBSECRET
  GTEST_SKIP() << "built without the Secret Service backend";
#endif
  {
    auto file = FileCredentialStore::Open(dir.path(), nullptr);
    ASSERT_TRUE(file);
    file->Set("password", kPassword);
    ASSERT_TRUE(file->Save());
  }
  PrivateBus privateBus(dir, PrivateBus::kBrokenKeyring);
  if (privateBus.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address().c_str());
  // The bus offers the service as one it can start, and that counts as available even though the
  // start will fail. This is what makes OpenCredentialStore choose the keyring over the file.
  ASSERT_TRUE(SecretServiceAvailable());
  auto store = OpenCredentialStore(dir.path(), nullptr);
  ASSERT_TRUE(store);
  EXPECT_EQ(dynamic_cast<FileCredentialStore*>(store.get()), nullptr);
  // A failed write is reported and leaves nothing to read back. The password stored beforehand
  // must still be in the credential file, which is read directly at the end.
  EXPECT_FALSE(store->Set("regtoken", kRegToken));
  EXPECT_EQ(store->Get("regtoken"), std::nullopt);
  auto file = FileCredentialStore::Open(dir.path(), nullptr);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Get("password"), kPassword);
}

// ---- Stored text that cannot be read ----

TEST_F(SaveStoreTest, UnreadableTextIsKeptAsideAndTheRecordUntouched) {
  struct Case {
    const char* what;
    std::string key;
    std::function<bool(CoreController&)> load;
    // The in-memory record the load must leave alone, as text.
    std::function<std::string(CoreController&)> record;
  };
  const std::vector<Case> cases = {
      {"device settings", std::string(storekeys::kConfigSystem),
       [](CoreController& c) { return c.saveController.ConfigLoad(); },
       [](CoreController& c) { return json::ToText(c.configSystem); }},
      {"coins", std::string(storekeys::kShop),
       [](CoreController& c) { return c.saveController.ShopLoad(); },
       [](CoreController& c) { return json::ToText(c.gameShop); }},
      {"bonus", storekeys::BonusKey(0, 0),
       [](CoreController& c) { return c.saveController.BonusLoad(); },
       [](CoreController& c) { return json::ToText(c.gameBonus); }},
      {"setup choices", storekeys::GameSettingsKey(0),
       [](CoreController& c) { return c.saveController.GameSettingsLoad(0); },
       [](CoreController& c) { return json::ToText(c.gameState.gameSettings); }},
      {"saved stack", storekeys::SaveStatesKey(0),
       [](CoreController& c) {
         // Checking and loading must both refuse the text; either one accepting it makes the case
         // fail.
         return c.saveController.GameStateCheck(GameType::Single) ||
                c.saveController.GameStateLoad(GameType::Single);
       },
       [](CoreController& c) {
         return json::ToText(c.gameState) + json::ToText(c.saveController.gameStateSaves);
       }},
      {"best players", std::string(storekeys::kLocalScore),
       [](CoreController& c) { return !c.scoreController.GetLocalBestPlayers().players.empty(); },
       [](CoreController&) { return std::string(); }},
  };
  // Three ways to be unreadable: text cut off in the middle, valid JSON that is not an object, and
  // an object whose fields have the wrong types. The last one mixes field names of several records
  // so that one text serves all the cases.
  const std::vector<std::string> unreadable = {"{\"coin\": 12", "[1, 2, 3]",
                                               "{\"coin\": \"many\", \"bonuscoin\": true, "
                                               "\"ver\": 5, \"players\": 3, \"sfx\": 1, "
                                               "\"version\": \"x\"}"};
  for (const Case& c : cases) {
    for (const std::string& text : unreadable) {
      SCOPED_TRACE(std::string(c.what) + ": " + text);
      {
        auto core = Start();
        core->preferences().SetString(c.key, text);
        // All rounds share one directory, so the copy put aside for the previous text is removed
        // first. Otherwise the check at the end of the round could meet an old copy.
        core->preferences().DeleteKey(UnreadableKey(c.key));
        ASSERT_TRUE(core->preferences().Save());
        // Values set by hand, so that a load which reset a record to its defaults would show up
        // against the snapshot taken below.
        core->gameShop.coin = 9;
        core->gameBonus.bonuscoin = 8;
        core->configSystem.login = "someone";
        core->gameState.gameSettings.indexmaxplayers = 2;
        const std::string before = c.record(*core);
        EXPECT_FALSE(c.load(*core));
        EXPECT_EQ(c.record(*core), before);
        // A stored text that reads as nothing must not replace what was kept aside.
        core->preferences().SetString(c.key, "");
        ASSERT_TRUE(core->preferences().Save());
        EXPECT_FALSE(c.load(*core));
      }
      EXPECT_EQ(StoredText(UnreadableKey(c.key)), text);
    }
  }
}

TEST_F(SaveStoreTest, ANewRecordIsWrittenOverUnreadableTextWhileTheCopyStays) {
  auto core = Start();
  core->preferences().SetString(storekeys::kLocalScore, "not json");
  ASSERT_TRUE(core->preferences().Save());
  Player bot;
  bot.dataplayer.playername = "bot";
  bot.dataplayer.playertype = PlayerType::CPU;
  DataTopScore::Data& row = bot.datatopscore.datalist.emplace_back();
  row.exp = 5;
  // The update meets the unreadable list, starts a new one that holds just this bot, and stores it
  // under the same key. The old text survives only in the copy put aside.
  core->scoreController.UpdateLocalListBestPlayers({bot});
  EXPECT_EQ(core->scoreController.GetLocalBestPlayers().players.size(), 1u);
  EXPECT_EQ(StoredText(UnreadableKey(storekeys::kLocalScore)), "not json");
}

} // namespace
} // namespace durak
