/*
 * Answers the account requests. Each handler checks the submitted fields, reads or changes
 * accounts through the store, and returns a login record with a code, a player record, a bare code
 * or an HTML page. New tokens are made here in plain form, go to the store only as the hash
 * StoredToken gives, and reach the device in the reply. Registration and password reset take two
 * steps: SendLink saves a confirmation and mails its link, and ConfirmPage completes the change
 * when that link comes back. Authenticate is the common check for requests that speak for an
 * existing account.
 */
#include "server/api/account_api.h"

#include "base/json.h"
#include "model/player.h"
#include "server/api/account_record.h"
#include "server/api/text_rules.h"
#include "server/log.h"
#include "server/store/secrets.h"
#include "server/web/cookies.h"
#include "server/web/html.h"

namespace durak::server {

namespace {

constexpr int64_t kConfirmationLifetime = 2 * 24 * 3600;
// This hour serves twice: as the life of a reset link, counted from the request, and as the
// Max-Age of the reset page's cookie, counted from the opening of the page.
constexpr int64_t kResetLifetime = 3600;
// Reset mails per account: one in this many seconds, whatever asks for them.
constexpr int64_t kResetMailEvery = 600;
constexpr const char* kConfirmCookie = "durak_confirm";
// Devices signed in to one account by e-mail besides its own token; the oldest goes first.
constexpr int kDevicesPerAccount = 8;
// Argon2 accepts any length, but hashing megabytes per request is a denial of service.
constexpr std::size_t kMaxPassword = 1024;

// The store keeps only the tokens' hashes: what a reply hands out is what the device proved it
// holds, or a token made for it just now.
struct Tokens {
  // Plain values, not hashes. An empty gametoken is normal after an e-mail login; LoginFree hands
  // one out later.
  std::string regtoken, gametoken;
};

// The tokens come separately because the account row holds only their hashes, which are of no use
// to the device. Without an account the reply carries the code alone.
Reply LoginReply(const char* code, const Account* account = nullptr, const Tokens& tokens = {}) {
  NetDataLogin reply;
  reply.error = code;
  if (account) {
    reply.gametoken = tokens.gametoken;
    reply.regtoken = tokens.regtoken;
    reply.netindex = std::to_string(account->id);
  }
  return Reply::Json(json::ToText(reply));
}

// An unknown account and a wrong token get this same answer, so the caller can't tell which of
// them it was.
Reply RefusedReply() {
  return Reply::Code(codes::kRefused, 403);
}

// Nothing is escaped here: title, text and more must already be valid HTML. ResetButton escapes
// the link token before passing it in.
std::string PageHtml(const std::string& title, const std::string& text,
                     const std::string& more = "") {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         title + "</title></head><body><h1>" + title + "</h1><p>" + text + "</p>" + more +
         "</body></html>\n";
}

Reply LinkInvalid() {
  return Reply::Html(PageHtml("Ссылка недействительна / Link not valid",
                              "Ссылка устарела или уже использована. The link has expired "
                              "or was used already."),
                     404);
}

// Holds no state of its own beyond the context, so one object serves all the routes; whatever
// belongs to a request stays in the handler's locals.
class AccountApi {
public:
  explicit AccountApi(ApiContext& context) : c_(context) {}

  // There are three outcomes. Without a valid regtoken a new guest is created; with a valid
  // regtoken but no matching gametoken only a gametoken is added; with both valid the pair is sent
  // back unchanged. A registered account's token is accepted here too, and the reply code is still
  // kGuestIn.
  Reply LoginFree(const Request& r) {
    const std::string version = r.form.Text("netversion");
    if (!VersionAtLeast(version, c_.config.minVersion)) {
      LogEvent("login_old_version", {{"version", version}});
      return LoginReply(codes::kOldVersion);
    }
    Tokens tokens{r.form.Text("regtoken"), r.form.Text("gametoken")};
    std::optional<Account> account = Authenticate(c_, r.form.Text("netindex"), tokens.regtoken);
    if (!account) {
      // Both are replaced together, so a rejected token from the request is never echoed as if it
      // belonged to the new guest.
      tokens = {RandomToken(), RandomToken()};
      NewAccount guest;
      guest.activation = static_cast<int32_t>(Activation::Guest);
      guest.gametoken = StoredToken(c_, tokens.gametoken);
      guest.regtoken = StoredToken(c_, tokens.regtoken);
      auto id = c_.store.CreateAccount(guest);
      if (!id) return Reply::Code("storage error", 500);
      account = c_.store.AccountById(*id);
      if (!account) return Reply::Code("storage error", 500);
      LogEvent("guest_created", {{"account", std::to_string(*id)}});
    } else if (!GametokenMatches(c_, *account, tokens.gametoken)) {
      // A device that signed in by e-mail holds no account-page token yet.
      tokens.gametoken = RandomToken();
      // The token is added beside the account's others, so a sign-in here doesn't take the account
      // page away from another device within the limit.
      if (!c_.store.AddDeviceToken(account->id, Store::TokenKind::Game,
                                   StoredToken(c_, tokens.gametoken), c_.now(), kDevicesPerAccount))
        return Reply::Code("storage error", 500);
    }
    const int64_t now = c_.now();
    // Both strings come from the client and are cut to 32 and 64 bytes before they are stored.
    c_.store.RecordSignIn(account->id, version.substr(0, 32), r.form.Text("gamename").substr(0, 64),
                          now);
    c_.store.TouchSession(account->id, "-1", now);
    LogEvent("login_guest", {{"account", std::to_string(account->id)},
                             {"activation", std::to_string(account->activation)}});
    return LoginReply(codes::kGuestIn, &*account, tokens);
  }

  Reply Login(const Request& r) {
    const std::string password = r.form.Text("password");
    auto email = NormalizeEmail(r.form.Text("login"));
    // A fresh app sends its empty settings when the online panel opens; "103" moves it on to a
    // guest account, where "401" would leave it waiting for the login dialog.
    if (!email || password.empty() || password.size() > kMaxPassword) {
      // The result is dropped, since this path refuses whatever Verify says. The cut keeps the
      // limit: of a 5000-byte password only the first 1024 bytes are passed on.
      c_.passwords.Verify("", password.substr(0, kMaxPassword));
      return LoginReply(codes::kWrongLogin);
    }
    auto account = c_.store.AccountByEmail(*email);
    // Verify runs even when the address has no account, before either case is refused. The test of
    // account below is still needed: match alone must not let a request through without a row to
    // sign in to.
    const bool match = c_.passwords.Verify(account ? account->passwordHash : "", password);
    if (!account || !match) {
      LogEvent("login_refused", {{"reason", "credentials"}});
      return LoginReply(codes::kWrongLogin);
    }
    // Someone at a table under this account on a device that never signed in with the password:
    // either the owner on a second phone or somebody else; the reset is the way out.
    Tokens tokens{r.form.Text("regtoken"), ""};
    // The token must belong to the account found by e-mail. A device that still holds its former
    // guest account's token therefore counts as new.
    const bool known = Authenticate(c_, std::to_string(account->id), tokens.regtoken).has_value();
    if (c_.store.InActiveGame(account->id) && !known) {
      LogEvent("login_refused", {{"reason", "in_game"}, {"account", std::to_string(account->id)}});
      return LoginReply(codes::kInGame);
    }
    // A device new to the account gets a token of its own.
    if (!known) {
      // This replaces the token the device sent, so its later requests speak for the e-mail
      // account. A known device keeps the token it has.
      tokens.regtoken = RandomToken();
      if (!c_.store.AddDeviceToken(account->id, Store::TokenKind::Reg,
                                   StoredToken(c_, tokens.regtoken), c_.now(), kDevicesPerAccount))
        return Reply::Code("storage error", 500);
    }
    LogEvent("login_email", {{"account", std::to_string(account->id)}});
    return LoginReply(codes::kEmailIn, &*account, tokens);
  }

  // Empty fields answer kNeedLogin; a malformed address, a password of the wrong length and an
  // address already taken all answer kWrongLogin.
  Reply Registration(const Request& r) {
    const std::string login = r.form.Text("login");
    const std::string password = r.form.Text("password");
    if (login.empty() || password.empty()) return LoginReply(codes::kNeedLogin);
    auto email = NormalizeEmail(login);
    if (!email || password.size() > kMaxPassword || !PasswordLongEnough(password))
      return LoginReply(codes::kWrongLogin);
    // Checked before hashing, so a taken address costs no hash. Two requests can both pass this
    // test at the same time; CreateAccount then decides.
    if (c_.store.AccountByEmail(*email)) return LoginReply(codes::kWrongLogin);
    auto hash = c_.passwords.Hash(password);
    if (!hash) return Reply::Code("storage error", 500);

    NewAccount account;
    account.name = CleanPlayerName(r.form.Text("playername"));
    account.email = *email;
    account.passwordHash = *hash;
    account.activation = static_cast<int32_t>(Activation::Unconfirmed);
    // The plain values of these two tokens are dropped at once, so no device holds them. The first
    // usable regtoken comes from Login.
    account.gametoken = StoredToken(c_, RandomToken());
    account.regtoken = StoredToken(c_, RandomToken());
    auto id = c_.store.CreateAccount(account);
    if (!id) return LoginReply(codes::kWrongLogin); // the address was taken a moment ago
    LogEvent("account_registered", {{"account", std::to_string(*id)}});
    SendLink(*id, *email, ConfirmationKind::Registration, "");
    return LoginReply(codes::kRegistered);
  }

  // The new password arrives with the request, but the account keeps its old one for now: the new
  // hash waits in the confirmation until the mailed link is used.
  Reply PasswordDrop(const Request& r) {
    const std::string login = r.form.Text("login");
    const std::string password = r.form.Text("password");
    if (login.empty() || password.empty()) return LoginReply(codes::kNeedLogin);
    auto email = NormalizeEmail(login);
    if (!email || password.size() > kMaxPassword || !PasswordLongEnough(password))
      return LoginReply(codes::kWrongLogin);
    // The same answer whether or not the address has an account, so the reset form cannot be
    // used to find out who plays here.
    auto account = c_.store.AccountByEmail(*email);
    if (!account) return LoginReply(codes::kResetSent);
    const std::optional<int64_t> last =
        c_.store.LastConfirmation(account->id, ConfirmationKind::PasswordReset);
    // With the last request at 1000, one at 1599 is throttled and one at 1600 goes through. A
    // throttled request drops its password, so the link sent earlier still sets the password given
    // with that earlier request.
    if (last && c_.now() - *last < kResetMailEvery) {
      LogEvent("password_reset_throttled", {{"account", std::to_string(account->id)}});
      return LoginReply(codes::kResetSent);
    }
    auto hash = c_.passwords.Hash(password);
    if (!hash) return Reply::Code("storage error", 500);
    SendLink(account->id, *email, ConfirmationKind::PasswordReset, *hash);
    LogEvent("password_reset_requested", {{"account", std::to_string(account->id)}});
    return LoginReply(codes::kResetSent);
  }

  // From the sent record only the identity, the name and playerindex are used; the rest of the
  // reply is built from the store, so scores sent by the app have no effect.
  Reply DataGetScore(const Request& r) {
    Player sent;
    if (!json::FromText(r.form.Text("data"), sent)) return Reply::Code("bad request", 400);
    // The token travels as its own field; older forms carry it only inside the record.
    const std::string token =
        r.form.Has("regtoken") ? r.form.Text("regtoken") : sent.netdatalogin.regtoken;
    // A regtoken field that is present wins even when it is empty, and an empty token is refused.
    auto account = Authenticate(c_, sent.netdatalogin.netindex, token);
    if (!account) return RefusedReply();

    // A guest takes the name the app sends (an empty one keeps the name he has); a registered
    // player keeps the name of the registration.
    if (account->activation == static_cast<int32_t>(Activation::Guest) || account->name.empty()) {
      std::string name = CleanPlayerName(sent.dataplayer.playername);
      // The local name changes only after the store has accepted the new one, so the reply shows
      // what is stored. An unchanged name causes no write.
      if (!name.empty() && name != account->name && c_.store.RenameAccount(account->id, name)) {
        account->name = name;
      }
    }
    std::string scorename = r.form.Text("scorename");
    if (scorename.empty() || scorename.size() > 64) scorename = c_.config.scoreName;

    Player reply = AccountPlayer(c_.store, *account, scorename);
    reply.dataplayer.playerindex = sent.dataplayer.playerindex;
    c_.store.TouchSession(account->id, "-1", c_.now());
    return Reply::Json(json::ToText(reply));
  }

  // Closes the session without removing any token here.
  Reply LoginClose(const Request& r) {
    auto account = Authenticate(c_, r.form.Text("netindex"), r.form.Text("regtoken"));
    if (!account) return RefusedReply();
    c_.store.CloseSession(account->id, c_.now());
    LogEvent("logout", {{"account", std::to_string(account->id)}});
    return Reply::Code("0");
  }

  // A registration link confirms when it is opened. A reset link only shows a button: mail
  // scanners open links by themselves, so the reset is applied by the page's POST, which must
  // carry the token the page set as a cookie.
  Reply ConfirmPage(const Request& r) {
    // The mailed link carries the token in the query, while the reset page's button posts it as a
    // form field.
    const bool post = r.method == "POST";
    const std::string token = post ? r.form.Text("token") : r.query.Text("token");
    std::optional<Confirmation> link;
    // RandomToken(32) gives 64 characters, two per byte. A token of another length is turned away
    // without asking the store.
    if (token.size() == 64) link = c_.store.FindConfirmation(token, c_.now());
    if (!link) return LinkInvalid();
    if (link->kind == ConfirmationKind::PasswordReset && !post) return ResetButton(token);
    if (link->kind == ConfirmationKind::PasswordReset) {
      const std::string csrf = r.form.Text("csrf");
      const std::optional<std::string> cookie = CookieValue(r.cookie, kConfirmCookie);
      // The length test matters because an empty field would equal an empty cookie; 32 characters
      // is what RandomToken(16) gives.
      if (csrf.size() != 32 || !cookie || !TokensEqual(csrf, *cookie)) {
        LogEvent("password_reset_refused", {{"reason", "csrf"}});
        return Reply::Html(PageHtml("Ссылка недействительна / Link not valid",
                                    "Откройте ссылку из письма снова. Open the link from the "
                                    "e-mail again."),
                           403);
      }
    }
    // The link may have been used since it was looked up above, so the result of Confirm decides,
    // not the earlier find. The plain values of the two fresh tokens are dropped here, so no
    // device knows them.
    const std::optional<ConfirmationKind> done = c_.store.Confirm(
        token, c_.now(), StoredToken(c_, RandomToken()), StoredToken(c_, RandomToken()));
    if (!done) return LinkInvalid();
    if (*done == ConfirmationKind::Registration) {
      LogEvent("account_confirmed");
      return Reply::Html(PageHtml("Регистрация подтверждена / Registration confirmed",
                                  "Теперь войдите в игре с вашей почтой и паролем. Now log in "
                                  "in the game with your e-mail and password."));
    }
    LogEvent("password_reset_done", {{"account", std::to_string(link->accountId)}});
    Reply reply = Reply::Html(PageHtml("Пароль изменён / Password changed",
                                       "Войдите в игре с новым паролем. Log in in the game with "
                                       "your new password."));
    // Max-Age=0 makes the browser delete the cookie. Name and path must match those it was set
    // with, which is why both cases go through ConfirmCookie.
    reply.headers.emplace_back("Set-Cookie", ConfirmCookie("", 0));
    return reply;
  }

private:
  // For the value abc and 3600 this gives durak_confirm=abc with the confirmation page as its
  // path. HttpOnly hides the cookie from scripts, and SameSite=Strict keeps it off requests
  // started by other sites.
  std::string ConfirmCookie(std::string_view value, int64_t maxAge) const {
    std::string header = std::string(kConfirmCookie) + "=" + std::string(value) + "; Path=/" +
                         kConfirmPath + "; Max-Age=" + std::to_string(maxAge) +
                         "; HttpOnly; SameSite=Strict";
    // Browsers generally don't keep a Secure cookie from a plain http address, and without the
    // cookie the reset's POST would be refused.
    if (c_.config.publicUrl.starts_with("https://")) header += "; Secure";
    return header;
  }

  // Each opening makes a new csrf value and overwrites the cookie. If the link is opened twice in
  // one browser, only the button of the latest page works.
  Reply ResetButton(const std::string& token) {
    const std::string csrf = RandomToken(16);
    Reply reply = Reply::Html(PageHtml(
        "Смена пароля / Password reset",
        "Нажмите кнопку, чтобы установить новый пароль. Press the button to set your new "
        "password.",
        "<form method=\"post\" action=\"/" + std::string(kConfirmPath) +
            "\"><input type=\"hidden\" name=\"token\" value=\"" + HtmlEscape(token) +
            "\"><input type=\"hidden\" name=\"csrf\" value=\"" + csrf +
            "\"><button type=\"submit\">Установить пароль / Set the password</button></form>"));
    reply.headers.emplace_back("Set-Cookie", ConfirmCookie(csrf, kResetLifetime));
    // The page's own address contains the reset token; this keeps it out of the Referer header.
    reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    // Stops other sites from showing the page in a frame and having the button pressed there.
    reply.headers.emplace_back("X-Frame-Options", "DENY");
    return reply;
  }

  // For a registration passwordHash is empty, since the hash is already in the account row.
  // Nothing is returned, so the callers answer the same whether or not the link could be saved.
  void SendLink(int64_t account, const std::string& email, ConfirmationKind kind,
                const std::string& passwordHash) {
    Confirmation confirmation;
    confirmation.token = RandomToken(32);
    confirmation.accountId = account;
    confirmation.kind = kind;
    confirmation.passwordHash = passwordHash;
    confirmation.created = c_.now();
    const bool reset = kind == ConfirmationKind::PasswordReset;
    // Created at 1000, a reset link expires at 4600 and a registration link at 173800.
    confirmation.expires = confirmation.created + (reset ? kResetLifetime : kConfirmationLifetime);
    // The confirmation is saved before the mail is sent, so no mail goes out with a link the store
    // doesn't hold.
    if (!(reset ? c_.store.ReplaceConfirmation(confirmation)
                : c_.store.AddConfirmation(confirmation))) {
      LogEvent("confirmation_failed", {{"account", std::to_string(account)}});
      return;
    }
    // The slash is added here, so publicUrl is expected without one at its end.
    const std::string link =
        c_.config.publicUrl + "/" + kConfirmPath + "?token=" + confirmation.token;
    Mail mail;
    mail.to = email;
    if (kind == ConfirmationKind::Registration) {
      mail.subject = "Durak: подтверждение регистрации / confirm your registration";
      mail.body = "Чтобы подтвердить регистрацию, откройте ссылку:\n"
                  "To confirm your registration, open this link:\n\n" +
                  link +
                  "\n\nЕсли вы не регистрировались, ничего не делайте.\n"
                  "If you did not register, ignore this message.\n";
    } else {
      mail.subject = "Durak: смена пароля / password reset";
      mail.body = "Чтобы установить новый пароль, откройте ссылку:\n"
                  "To set your new password, open this link:\n\n" +
                  link +
                  "\n\nЕсли вы не просили сменить пароль, ничего не делайте.\n"
                  "If you did not ask for a new password, ignore this message.\n";
    }
    c_.mailer.Send(mail);
  }

  // Not owned: the context must outlive the router's handlers.
  ApiContext& c_;
};

} // namespace

// The same token must give the same hash each time, because tokens are matched by their hashes.
// Changing secretCode would leave the hashes already stored without a match.
std::string StoredToken(const ApiContext& c, std::string_view token) {
  return TokenHash(c.config.secretCode, token);
}

bool GametokenMatches(const ApiContext& c, const Account& account, std::string_view gametoken) {
  // Without this test an empty token would match a row whose gametoken is empty.
  if (gametoken.empty()) return false;
  if (account.gametoken.size() != kTokenHashSize) return TokensEqual(gametoken, account.gametoken);
  // The store is asked, not just the row, because a device's token may be one added by
  // AddDeviceToken.
  return c.store.GametokenMatches(account.id, StoredToken(c, gametoken));
}

// Returns nothing for a malformed id, an empty or wrong token and a missing account alike. A
// successful check can also write to the store, when the row still holds plain tokens.
std::optional<Account> Authenticate(const ApiContext& c, std::string_view netindex,
                                    std::string_view regtoken) {
  auto id = ParseId(netindex);
  if (!id || regtoken.empty()) return std::nullopt;
  auto account = c.store.AccountById(*id);
  if (!account) return std::nullopt;
  if (account->regtoken.size() == kTokenHashSize) {
    if (!c.store.RegtokenMatches(account->id, StoredToken(c, regtoken))) return std::nullopt;
  } else {
    // A row from before tokens were hashed: hashed now, on its first use.
    if (!TokensEqual(regtoken, account->regtoken)) return std::nullopt;
    // The length tells a hash from a plain token. An already hashed gametoken is left out, because
    // hashing it again would make it match nothing.
    const std::string gametoken = account->gametoken.size() != kTokenHashSize
                                      ? StoredToken(c, account->gametoken)
                                      : std::string();
    // A failed write doesn't refuse the request, as the token has already matched. The row stays
    // as it was and the next use tries again.
    if (c.store.SetTokens(account->id, StoredToken(c, regtoken), gametoken)) {
      account->regtoken = StoredToken(c, regtoken);
      if (!gametoken.empty()) account->gametoken = gametoken;
    }
  }
  return account;
}

void AddAccountRoutes(Router& router, ApiContext& context) {
  // Each bound handler keeps a share of this object, so it lives as long as any route that uses
  // it.
  auto api = std::make_shared<AccountApi>(context);
  auto bind = [api](Reply (AccountApi::*method)(const Request&)) {
    return [api, method](const Request& r) { return ((*api).*method)(r); };
  };
  using A = Router::Access;
  router.Add("multiv3/multilogin/loginfree.php", A::Client, bind(&AccountApi::LoginFree));
  // The three that hash a password run on the hashing pool.
  using L = Router::Lane;
  router.Add("multiv3/multilogin/login.php", A::Client, bind(&AccountApi::Login), L::Hashing);
  router.Add("multiv3/multilogin/accountregistration.php", A::Client,
             bind(&AccountApi::Registration), L::Hashing);
  router.Add("multiv3/multilogin/passworddrop.php", A::Client, bind(&AccountApi::PasswordDrop),
             L::Hashing);
  router.Add("multiv3/multilogin/datagetscore.php", A::Client, bind(&AccountApi::DataGetScore));
  router.Add("multiv3/multilogin/loginclose.php", A::Client, bind(&AccountApi::LoginClose));
  // The one route takes both the GET from the mail and the POST from the reset page. It needs no
  // hashing lane, because PasswordDrop has already hashed the new password.
  router.Add(kConfirmPath, A::Browser, bind(&AccountApi::ConfirmPage));
}

} // namespace durak::server
