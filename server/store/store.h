#pragma once
// Everything the server keeps, behind one interface so that a second backend (PostgreSQL, for
// several server processes) can stand in for SQLite. Every method is thread-safe and commits
// before it returns: once a reply has gone out, what it reported is on disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace durak::server {

// Account states as the client reads them from NetParameters.activation.
enum class Activation : int32_t { Guest = 0, Unconfirmed = 1, Confirmed = 2 };

struct Account {
  int64_t id = 0;
  std::string name;
  std::string email; // empty for a guest
  std::string passwordHash;
  int32_t activation = 0;
  int32_t verify = 0;
  std::string gametoken; // kept forms (hashes), see StoredToken
  std::string regtoken;
  std::string avatar; // file name in the avatar directory, empty for the default picture
  std::vector<std::string> deviceRegtokens; // kept forms of further devices' regtokens
  int64_t created = 0;
};

struct NewAccount {
  std::string name;
  std::string email; // empty for a guest
  std::string passwordHash;
  int32_t activation = 0;
  std::string gametoken;
  std::string regtoken;
};

// What a confirmation link does once it is opened.
enum class ConfirmationKind : int32_t { Registration = 1, PasswordReset = 2 };

struct Confirmation {
  std::string token;
  int64_t accountId = 0;
  ConfirmationKind kind = ConfirmationKind::Registration;
  std::string passwordHash; // the new password of a reset
  int64_t expires = 0;      // seconds since the epoch
  int64_t created = 0;
};

class Store {
public:
  virtual ~Store() = default;

  virtual std::optional<Account> AccountById(int64_t id) = 0;
  // Whether `regtoken` is the kept form of one of the tokens of account `id`: its own, or one
  // handed to a further device (in time independent of where they differ). For requests that
  // need no more than that, without copying the account.
  virtual bool RegtokenMatches(int64_t id, std::string_view regtoken) = 0;
  enum class TokenKind : int32_t { Reg = 1, Game = 2 };
  // A token of `kind` for a further device of the account (one that signed in with the
  // password, or holds no account-page token); the account keeps its `keep` newest of each kind
  // besides its own. A reset ends them all.
  virtual bool AddDeviceToken(int64_t id, TokenKind kind, std::string_view hash, int64_t now,
                              int keep) = 0;
  // Whether `gametoken` is the kept form of the account's own account-page token or of one handed
  // to a further device.
  virtual bool GametokenMatches(int64_t id, std::string_view gametoken) = 0;
  // `email` as stored: trimmed and lower case.
  virtual std::optional<Account> AccountByEmail(std::string_view email) = 0;
  // The new account's id; nullopt when the e-mail address is already taken or the write failed.
  virtual std::optional<int64_t> CreateAccount(const NewAccount& account) = 0;
  virtual bool RenameAccount(int64_t id, std::string_view name) = 0;
  // Replaces the kept forms (hashes) of the account's tokens; an empty one stays as it was.
  virtual bool SetTokens(int64_t id, std::string_view regtoken, std::string_view gametoken) = 0;

  // One row per sign-in (guest login), for support and for spotting shared accounts.
  virtual bool RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                            int64_t now) = 0;
  // The player's session: the game it is in ("-1" for none) and when it was last heard from.
  virtual bool TouchSession(int64_t id, std::string_view gameId, int64_t now) = 0;
  virtual bool CloseSession(int64_t id, int64_t now) = 0;

  virtual bool AddConfirmation(const Confirmation& confirmation) = 0;
  // Adds the link and ends the account's earlier unused links of its kind, in one transaction:
  // only the newest works.
  virtual bool ReplaceConfirmation(const Confirmation& confirmation) = 0;
  // The link while it may still be used; nullopt for an unknown, used or expired token.
  virtual std::optional<Confirmation> FindConfirmation(std::string_view token, int64_t now) = 0;
  // When the account's newest link of `kind` was made, used or not.
  virtual std::optional<int64_t> LastConfirmation(int64_t accountId, ConfirmationKind kind) = 0;
  // Applies the link's effect once: confirms the registration, or sets the reset's password and
  // the fresh tokens (which sign out every other device and every account page session). nullopt
  // for an unknown, used or expired token.
  virtual std::optional<ConfirmationKind> Confirm(std::string_view token, int64_t now,
                                                  std::string_view newRegtoken,
                                                  std::string_view newGametoken) = 0;

  // The player's statistics for a score table, as DataTopScore JSON; nullopt when none yet.
  virtual std::optional<std::string> Statistics(int64_t id, std::string_view scorename) = 0;
  virtual bool PutStatistics(int64_t id, std::string_view scorename, std::string_view json) = 0;

  // Friends are pairs who each asked the other (AddFriend both ways); a request alone is pending
  // and counts nowhere.
  virtual std::vector<int32_t> Friends(int64_t id) = 0;
  virtual std::vector<int32_t> Likers(int64_t id) = 0;

  // Whether the player holds a seat in a game that is waiting or running.
  virtual bool InActiveGame(int64_t id) = 0;

  // Scores, avatars, friends, likes, complaints, chat and the account page's sessions.

  // A row of the online top table: the account and its statistics JSON for the score table.
  struct TopScoreRow {
    int64_t id = 0;
    std::string name;
    std::string statistics; // DataTopScore JSON
  };
  // Confirmed accounts with a positive `exp` in `field`, best first (ties: the older account).
  virtual std::vector<TopScoreRow> TopScores(std::string_view scorename, int32_t field,
                                             int limit) = 0;
  // The avatar file name in the avatar directory ("" for the default picture).
  virtual bool SetAvatar(int64_t id, std::string_view file) = 0;

  enum class Added { New, Already, Failed };
  // `friendId` asks `id` for friendship; they are friends once `id` has asked back.
  virtual Added AddFriend(int64_t id, int64_t friendId, int64_t now) = 0;
  // Ends the friendship and the requests either way.
  virtual bool RemoveFriend(int64_t id, int64_t friendId) = 0;
  // `likerId` enters the likers list of `id`.
  virtual Added AddLike(int64_t id, int64_t likerId, int64_t now) = 0;
  // One complaint per pair and day is kept; a repeat within the day is Already.
  virtual Added AddComplaint(int64_t from, int64_t to, int64_t now) = 0;
  // Stores a chat message when `from` holds a seat in the game; false otherwise.
  virtual bool AddChatMessage(int64_t gameId, int64_t from, int64_t to, std::string_view text,
                              int64_t now) = 0;

  // Account page sessions, found by the hash of the cookie's token.
  struct WebSession {
    int64_t accountId = 0;
    std::string csrf;
    int64_t expires = 0;
  };
  virtual bool AddWebSession(std::string_view tokenHash, const WebSession& session) = 0;
  // nullopt for an unknown or expired session.
  virtual std::optional<WebSession> FindWebSession(std::string_view tokenHash, int64_t now) = 0;
  virtual bool DropWebSession(std::string_view tokenHash) = 0;

  // Online games. A game's row holds its settings, the current state and turn, when that turn
  // (or the lobby) began and its status; its seats say who sits where; its history has one row
  // per stored turn. A game is always written whole, so a restart finds it as it was last told.
  enum class GameStatus : int32_t { Waiting = 0, Running = 1, Finished = 2, Closed = 3 };
  struct GameSeat {
    int32_t seat = 0;
    std::optional<int64_t> accountId; // none for a free seat or a bot
    bool atTable = false;             // a person who has not left
  };
  struct GameRecord {
    int64_t id = 0;
    std::string gamename;
    std::string settings; // GameSettings JSON
    std::string state;    // GameState JSON, as the server keeps it
    int32_t turn = 0;
    int64_t turnStarted = 0; // seconds since the epoch
    GameStatus status = GameStatus::Waiting;
    int64_t created = 0;
    std::vector<GameSeat> seats;
  };
  struct HistoryRow {
    int32_t turn = 0;
    std::string state;
    int64_t at = 0;
  };
  // Makes a game row and hands its id to `make`, which returns the whole record to store (its
  // `id` and `created` are the store's); all in one transaction, nothing kept when `make` gives
  // nullopt. The new id, or nullopt.
  virtual std::optional<int64_t>
  CreateGame(std::string_view gamename, int64_t now,
             const std::function<std::optional<GameRecord>(int64_t id)>& make) = 0;
  // A player's statistics text for a score table, rewritten from what is stored (nullopt when
  // none yet) by `change`.
  struct StatisticsChange {
    int64_t accountId = 0;
    std::string scorename;
    std::function<std::string(const std::optional<std::string>& stored)> change;
  };
  // Writes the game's row and seats, appends `history` and applies `statistics`, in one
  // transaction: a step and what it earns its players are stored together or not at all.
  virtual bool SaveGame(const GameRecord& game, const std::vector<HistoryRow>& history,
                        const std::vector<StatisticsChange>& statistics) = 0;
  // Every game that is not closed, oldest first.
  virtual std::vector<GameRecord> OpenGames() = 0;
  virtual std::optional<GameRecord> GameById(int64_t id) = 0;
  virtual std::vector<HistoryRow> GameHistory(int64_t id) = 0;

  // Drops the history of games finished (or closed) before `before`; the turns dropped.
  virtual int64_t PruneHistory(int64_t before) = 0;
  // Removes, with all their data, the guests made before `idleSince` who have neither been seen
  // nor sat at a game made since then; their ids.
  virtual std::vector<int64_t> RemoveIdleGuests(int64_t idleSince) = 0;
};

} // namespace durak::server
