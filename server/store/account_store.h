#pragma once
// Accounts, their tokens and sessions, confirmation links and the account page's sessions.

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

class AccountStore {
public:
  virtual ~AccountStore() = default;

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
  // The avatar file name in the avatar directory ("" for the default picture).
  virtual bool SetAvatar(int64_t id, std::string_view file) = 0;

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

  // Account page sessions, found by the hash of the cookie's token.
  struct WebSession {
    int64_t accountId = 0;
    std::string csrf;
    int64_t expires = 0;
  };
  // Also drops the sessions expired by `now`, so that the table stays small.
  virtual bool AddWebSession(std::string_view tokenHash, const WebSession& session,
                             int64_t now) = 0;
  // nullopt for an unknown or expired session.
  virtual std::optional<WebSession> FindWebSession(std::string_view tokenHash, int64_t now) = 0;
  virtual bool DropWebSession(std::string_view tokenHash) = 0;

  // Removes, with all their data, the guests made before `idleSince` who have neither been seen
  // nor sat at a game made since then; their ids.
  virtual std::vector<int64_t> RemoveIdleGuests(int64_t idleSince) = 0;
};

} // namespace durak::server
