#pragma once
// Everything the server keeps, behind one interface so that a second backend (PostgreSQL, for
// several server processes) can stand in for SQLite. Every method is thread-safe and commits
// before it returns: once a reply has gone out, what it reported is on disk.

#include <cstdint>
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
  std::string gametoken;
  std::string regtoken;
  std::string avatar; // file name in the avatar directory, empty for the default picture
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
};

class Store {
public:
  virtual ~Store() = default;

  virtual std::optional<Account> AccountById(int64_t id) = 0;
  // `email` as stored: trimmed and lower case.
  virtual std::optional<Account> AccountByEmail(std::string_view email) = 0;
  // The new account's id; nullopt when the e-mail address is already taken or the write failed.
  virtual std::optional<int64_t> CreateAccount(const NewAccount& account) = 0;
  virtual bool RenameAccount(int64_t id, std::string_view name) = 0;

  // One row per sign-in (guest login), for support and for spotting shared accounts.
  virtual bool RecordSignIn(int64_t id, std::string_view version, std::string_view gamename,
                            int64_t now) = 0;
  // The player's session: the game it is in ("-1" for none) and when it was last heard from.
  virtual bool TouchSession(int64_t id, std::string_view gameId, int64_t now) = 0;
  virtual bool CloseSession(int64_t id, int64_t now) = 0;

  virtual bool AddConfirmation(const Confirmation& confirmation) = 0;
  // Applies the link's effect once: confirms the registration, or sets the reset's password and
  // the fresh `newRegtoken` (which signs out every other device). nullopt for an unknown, used
  // or expired token.
  virtual std::optional<ConfirmationKind> Confirm(std::string_view token, int64_t now,
                                                  std::string_view newRegtoken) = 0;

  // The player's statistics for a score table, as DataTopScore JSON; nullopt when none yet.
  virtual std::optional<std::string> Statistics(int64_t id, std::string_view scorename) = 0;
  virtual bool PutStatistics(int64_t id, std::string_view scorename, std::string_view json) = 0;

  virtual std::vector<int32_t> Friends(int64_t id) = 0;
  virtual std::vector<int32_t> Likers(int64_t id) = 0;

  // Whether the player holds a seat in a game that is waiting or running.
  virtual bool InActiveGame(int64_t id) = 0;
};

} // namespace durak::server
