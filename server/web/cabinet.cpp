/*
 * Serves the player's account page: signing in from the app's link, showing the page and applying
 * its forms. Handle is the entry for all but the style sheet. A link token first yields a question
 * page, whose POST is traded for a web session; later requests go from the session cookie to an
 * account, then to Page or Change. Change mostly answers with a redirect whose msg key selects the
 * notice Page shows. Sessions live in the store and their tokens in cookies, so Cabinet itself
 * keeps nothing between requests.
 */
#include "server/web/cabinet.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "base/json.h"
#include "model/player.h"
#include "server/api/text_rules.h"
#include "server/log.h"
#include "server/store/secrets.h"
#include "server/web/avatar_image.h"
#include "server/web/cookies.h"
#include "server/web/html.h"
#include "server/web/multipart.h"

namespace durak::server {

namespace {

// Russian and English; language 1 is English, anything else Russian, as in the app.
struct Text {
  const char* ru;
  const char* en;
  const char* In(int language) const { return language == 1 ? en : ru; }
};

constexpr Text kTitle{"Личный кабинет", "Your account"};
// The sign-in page's CSRF token, which its button's POST must bring back.
constexpr const char* kSignInCookie = "durak_signin";
// Sent as the cookie's Max-Age, so in seconds: the button works for ten minutes. After that the
// browser drops the cookie and SignIn answers with kLinkInvalid.
constexpr int64_t kSignInLifetime = 600;
constexpr Text kStatistics{"Статистика", "Statistics"};
constexpr Text kTotal{"Всего очков", "Total score"};
constexpr Text kWins{"Победы", "Wins"};
constexpr Text kLosses{"Поражения", "Losses"};
constexpr Text kLikes{"Лайки", "Likes"};
constexpr Text kName{"Имя", "Name"};
constexpr Text kNameHint{"До 20 букв и цифр", "Up to 20 letters and digits"};
constexpr Text kSave{"Сохранить", "Save"};
constexpr Text kAvatar{"Аватар", "Avatar"};
constexpr Text kAvatarHint{"PNG или JPEG до 1 МБ", "PNG or JPEG up to 1 MB"};
constexpr Text kUpload{"Загрузить", "Upload"};
constexpr Text kFriends{"Друзья", "Friends"};
constexpr Text kNoFriends{"Пока никого", "Nobody yet"};
constexpr Text kRemove{"Удалить", "Remove"};
constexpr Text kSignOut{"Выйти", "Sign out"};
constexpr Text kSignedOut{"Вы вышли. Откройте кабинет из игры снова.",
                          "You have signed out. Open the account page from the game again."};
constexpr Text kNotSignedIn{"Откройте личный кабинет из игры.",
                            "Open the account page from the game."};
constexpr Text kLinkInvalid{"Ссылка недействительна. Откройте личный кабинет из игры снова.",
                            "This link is not valid. Open the account page from the game again."};
constexpr Text kSignInAs{"Войти в кабинет игрока", "Sign in to the account of"};
constexpr Text kSignIn{"Войти", "Sign in"};
constexpr Text kFormExpired{"Форма устарела. Обновите страницу и попробуйте снова.",
                            "This form has expired. Reload the page and try again."};

// Outcomes shown above the page after a change, by the key in the redirect's address.
const std::map<std::string, std::pair<Text, bool>, std::less<>>& Notices() {
  // The bool tells success from failure, and false adds the "bad" class to the notice. The msg
  // value from the address is only looked up here and never printed, so an unknown key shows
  // nothing.
  static const std::map<std::string, std::pair<Text, bool>, std::less<>> notices{
      {"renamed", {{"Имя сохранено.", "Your name is saved."}, true}},
      {"badname", {{"Такое имя не подходит.", "This name cannot be used."}, false}},
      {"avatar", {{"Аватар сохранён.", "Your avatar is saved."}, true}},
      {"toobig", {{"Файл больше 1 МБ.", "The file is larger than 1 MB."}, false}},
      {"badimage",
       {{"Нужна картинка PNG или JPEG.", "The file must be a PNG or JPEG picture."}, false}},
      {"unfriended", {{"Друг удалён.", "The friend is removed."}, true}},
  };
  return notices;
}

// Served from its own address because the policy set in Harden allows styles from the same origin
// but not inline ones.
constexpr const char* kStyle = R"css(
:root { color-scheme: light; --green: #1f6f43; --ink: #1d2a22; --line: #d8e2da; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
  color: var(--ink); background: linear-gradient(#2d8a57, #175233) fixed; min-height: 100vh; }
main { max-width: 34rem; margin: 0 auto; padding: 1.25rem 1rem 3rem; }
h1 { color: #fff; font-size: 1.6rem; margin: .5rem 0 1rem; }
section { background: #fff; border-radius: 14px; padding: 1rem 1.1rem; margin-bottom: 1rem;
  box-shadow: 0 2px 10px rgba(0,0,0,.18); }
h2 { font-size: 1.05rem; margin: 0 0 .7rem; color: var(--green); }
.player { display: flex; align-items: center; gap: 1rem; }
.player img, .player .blank { width: 96px; height: 96px; border-radius: 50%; flex: none;
  border: 3px solid var(--line); background: #eef3ef; object-fit: cover; }
.player .blank { display: flex; align-items: center; justify-content: center; font-size: 2.4rem;
  color: var(--green); }
.player .name { font-size: 1.35rem; font-weight: 600; word-break: break-word; }
table { width: 100%; border-collapse: collapse; }
td { padding: .35rem 0; border-bottom: 1px solid var(--line); }
td:last-child { text-align: right; font-weight: 600; }
form { display: flex; flex-wrap: wrap; gap: .5rem; align-items: center; margin: 0; }
input[type=text] { flex: 1 1 12rem; padding: .5rem .6rem; font: inherit; border-radius: 8px;
  border: 1px solid #b9c9bd; }
input[type=file] { flex: 1 1 12rem; font: inherit; }
button { padding: .5rem 1rem; font: inherit; border: 0; border-radius: 8px; cursor: pointer;
  background: var(--green); color: #fff; }
button.quiet { background: #e9efea; color: var(--ink); }
.hint { font-size: .85rem; color: #5b6b60; margin: .4rem 0 0; }
ul { list-style: none; padding: 0; margin: 0; }
li { display: flex; justify-content: space-between; align-items: center; gap: .5rem;
  padding: .35rem 0; border-bottom: 1px solid var(--line); }
.notice { border-radius: 10px; padding: .6rem .9rem; margin-bottom: 1rem; background: #e6f5eb; }
.notice.bad { background: #fde8e6; }
.signout { text-align: right; }
)css";

// The store is given this digest in place of the cookie's value, so a row read from the database
// does not yield a working cookie. The hash takes no key: the same token must give the same digest
// for FindWebSession and DropWebSession to find what AddWebSession stored. The buffer has one
// character more than the digits for the terminating NUL, which the conversion to a string relies
// on.
std::string Hash(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// Read from the query alone, so the address a form posts to must carry lang too; PageAddress sees
// to that.
int Language(const Request& r) {
  return r.query.Text("lang") == "1" ? 1 : 0;
}

// The notice is appended without URL encoding, so pass only plain keys of Notices(). For language
// 1 and "renamed" the address ends in "?lang=1&msg=renamed".
std::string PageAddress(int language, std::string_view notice = {}) {
  std::string address = "/" + std::string(kCabinetPath) + "?lang=" + std::to_string(language);
  if (!notice.empty()) address += "&msg=" + std::string(notice);
  return address;
}

// The headers every answer of the page carries: nothing runs, nothing loads from elsewhere, the
// page is never framed and no address of it is passed on as a referrer.
void Harden(Reply& reply) {
  reply.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'self'; img-src 'self'; "
                             "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.headers.emplace_back("X-Frame-Options", "DENY");
  reply.headers.emplace_back("Referrer-Policy", "no-referrer");
}

// The title is escaped here but the content goes in as it is: whoever builds it must have escaped
// each piece of text already.
std::string Document(int language, std::string_view title, const std::string& content) {
  return std::string("<!DOCTYPE html>\n<html lang=\"") + (language == 1 ? "en" : "ru") +
         "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
         "initial-scale=1\"><title>" +
         HtmlEscape(title) + "</title><link rel=\"stylesheet\" href=\"/" + kCabinetStylePath +
         "\"></head><body><main><h1>" + HtmlEscape(title) + "</h1>\n" + content +
         "</main></body></html>\n";
}

Reply MessagePage(int language, const Text& text, int status) {
  Reply reply =
      Reply::Html(Document(language, kTitle.In(language),
                           "<section><p>" + HtmlEscape(text.In(language)) + "</p></section>\n"),
                  status);
  Harden(reply);
  return reply;
}

// Status 303 makes the browser fetch the new address with GET, so reloading the page after a
// change does not send the form again.
Reply Redirect(const std::string& location) {
  Reply reply = Reply::Code("", 303);
  reply.headers.emplace_back("Location", location);
  Harden(reply);
  return reply;
}

// One instance serves both routes. Whatever belongs to a single request is passed along as
// arguments; do not put it in members, where requests would mix.
class Cabinet {
public:
  explicit Cabinet(ApiContext& context) : c_(context) {}

  Reply Style(const Request&) {
    Reply reply{200, kStyle, "text/css; charset=utf-8"};
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return reply;
  }

  Reply Handle(const Request& r) {
    const int language = Language(r);
    // Checked before the session cookie, so opening a link while signed in still asks, and the
    // browser can change to another account.
    if (r.method != "POST" && r.query.Has("token"))
      return SignInPage(r.query.Text("token"), language);
    // There is no session to look up yet at this point, so this POST has to be taken out before
    // the cookie check. SignIn makes its own CSRF check.
    if (r.method == "POST" && r.form.Has("signin")) return SignIn(r, language);
    const std::optional<std::string> cookie = CookieValue(r.cookie, kCabinetCookie);
    std::optional<Store::WebSession> session;
    // SignIn issues cookies of 64 characters, so a value of another length cannot name a session
    // and costs no query.
    if (cookie && cookie->size() == 64) session = c_.store.FindWebSession(Hash(*cookie), c_.now());
    // A session can outlast its account. The row is read on each request, and a missing one counts
    // as not signed in.
    std::optional<Account> account =
        session ? c_.store.AccountById(session->accountId) : std::nullopt;
    if (!account) return MessagePage(language, kNotSignedIn, 403);
    // An account implies a session, and a session implies a cookie, so both can be dereferenced
    // here.
    if (r.method == "POST") return Change(r, language, *cookie, *session, *account);
    return Page(r, language, *session, *account);
  }

private:
  // The account the app's link names ("netindex_gametoken"), or nullopt.
  std::optional<Account> LinkAccount(std::string_view token) {
    // Split at the first underscore: "15_ab_c" means account 15 with the gametoken "ab_c". A
    // missing underscore, an id that does not parse, an unknown account and a wrong gametoken all
    // give nullopt, so callers cannot tell these cases apart.
    const std::size_t cut = token.find('_');
    if (cut == std::string_view::npos) return std::nullopt;
    auto id = ParseId(token.substr(0, cut));
    std::optional<Account> account = id ? c_.store.AccountById(*id) : std::nullopt;
    const std::string_view gametoken = token.substr(cut + 1);
    if (account && !GametokenMatches(c_, *account, gametoken)) {
      account.reset();
    }
    return account;
  }

  // The app's link only asks: signing in takes the button's POST, so a link that somebody else
  // sends cannot sign a browser in to his account unseen.
  Reply SignInPage(const std::string& token, int language) {
    const std::optional<Account> account = LinkAccount(token);
    if (!account) {
      LogEvent("cabinet_refused", {{"reason", "token"}});
      return MessagePage(language, kLinkInvalid, 403);
    }
    // The same value goes into the form and into a cookie, and SignIn demands that they agree.
    // Another site can make a browser post a form, but it cannot read this cookie to fill in the
    // matching field. The link's token travels on as a hidden field, which keeps it out of the
    // address the form posts to.
    const std::string csrf = RandomToken(16);
    Reply reply = Reply::Html(
        Document(language, kTitle.In(language),
                 "<section><p>" + HtmlEscape(kSignInAs.In(language)) + " <b>" +
                     HtmlEscape(account->name) + "</b>?</p><form method=\"post\" action=\"" +
                     PageAddress(language) + "\"><input type=\"hidden\" name=\"signin\" value=\"" +
                     HtmlEscape(token) + "\"><input type=\"hidden\" name=\"csrf\" value=\"" + csrf +
                     "\"><button type=\"submit\">" + HtmlEscape(kSignIn.In(language)) +
                     "</button></form></section>\n"));
    Harden(reply);
    reply.headers.emplace_back("Set-Cookie", Cookie(kSignInCookie, csrf, kSignInLifetime));
    return reply;
  }

  Reply SignIn(const Request& r, int language) {
    const std::optional<std::string> expected = CookieValue(r.cookie, kSignInCookie);
    const std::string csrf = r.form.Text("csrf");
    // The token is checked again from the start, because the hidden field comes from the client
    // and the gametoken may have changed since the question page was made.
    std::optional<Account> account = LinkAccount(r.form.Text("signin"));
    // The length test comes first for a reason: an empty cookie and an empty field would otherwise
    // compare as equal.
    if (!account || csrf.size() != 32 || !expected || !TokensEqual(csrf, *expected)) {
      LogEvent("cabinet_refused", {{"reason", account ? "csrf" : "token"}});
      return MessagePage(language, kLinkInvalid, 403);
    }
    const std::string cookie = RandomToken(32);
    // The session gets a CSRF token of its own, unrelated to the one from the sign-in page;
    // FormHtml puts it into the forms and Change compares it.
    Store::WebSession session{account->id, RandomToken(16), c_.now() + kCabinetSessionLifetime};
    // The row must be stored before the cookie goes out, or the redirect would arrive with a
    // cookie that names no session.
    if (!c_.store.AddWebSession(Hash(cookie), session, c_.now()))
      return Reply::Code("storage error", 500);
    LogEvent("cabinet_signin", {{"account", std::to_string(account->id)}});
    Reply reply = Redirect(PageAddress(language));
    reply.headers.emplace_back("Set-Cookie", CookieHeader(cookie, kCabinetSessionLifetime));
    // Max-Age 0 makes the browser delete the sign-in cookie, so the question page cannot be posted
    // from it a second time.
    reply.headers.emplace_back("Set-Cookie", Cookie(kSignInCookie, "", 0));
    return reply;
  }

  std::string CookieHeader(std::string_view value, int64_t maxAge) const {
    return Cookie(kCabinetCookie, value, maxAge);
  }

  // Setting and clearing both go through here because a browser replaces or deletes a cookie only
  // when its name and path match the stored one. Strict keeps the cookie out of requests that
  // other sites start, and HttpOnly keeps it from scripts.
  std::string Cookie(std::string_view name, std::string_view value, int64_t maxAge) const {
    std::string header = std::string(name) + "=" + std::string(value) +
                         "; Path=/multiv3/multilogin/; Max-Age=" + std::to_string(maxAge) +
                         "; HttpOnly; SameSite=Strict";
    // Added only for an https address, since browsers do not accept a Secure cookie over plain
    // http and sign-in would not hold there.
    if (c_.config.publicUrl.starts_with("https://")) header += "; Secure";
    return header;
  }

  Reply Change(const Request& r, int language, const std::string& cookie,
               const Store::WebSession& session, const Account& account) {
    // The fields of either form encoding.
    std::map<std::string, std::string, std::less<>> fields;
    std::string_view upload;
    bool uploaded = false;
    if (r.contentType.starts_with("multipart/")) {
      auto parts = ParseMultipart(r.contentType, r.body);
      if (!parts) return MessagePage(language, kFormExpired, 400);
      for (const FormPart& part : *parts) {
        // The first avatar part wins. It is taken at any size, so that the action below can answer
        // "toobig" instead of treating it as missing.
        if (part.name == "avatar" && !uploaded) {
          upload = part.data;
          // A part that has a file name or more than 256 bytes is left out, and field() then
          // reports it as empty.
          uploaded = true;
        } else if (part.filename.empty() && part.data.size() <= 256) {
          // emplace does not overwrite, so the first of several fields with one name counts, as in
          // the other branch.
          fields.emplace(part.name, std::string(part.data));
        }
      }
    } else {
      for (const auto& [name, value] : r.form.Pairs())
        fields.emplace(name, value);
    }
    // A missing field reads as an empty string, so a form without csrf or action needs no case of
    // its own.
    auto field = [&fields](std::string_view name) {
      auto it = fields.find(name);
      return it == fields.end() ? std::string() : it->second;
    };
    // This has to wait until the fields are parsed, but must stay ahead of the action, so that no
    // change is made without it. A session with an empty token is refused outright, because a form
    // with no csrf field would match it.
    if (!TokensEqual(field("csrf"), session.csrf) || session.csrf.empty()) {
      LogEvent("cabinet_refused", {{"reason", "csrf"}, {"account", std::to_string(account.id)}});
      return MessagePage(language, kFormExpired, 403);
    }

    // The actions take the account's id from the session and never from the form, so a changed
    // form cannot name another account as the one to edit.
    const std::string action = field("action");
    if (action == "rename") {
      // The cleaned name is what gets stored, not the text as typed; a name with nothing left
      // after cleaning is turned down.
      const std::string name = CleanPlayerName(field("name"));
      if (name.empty()) return Redirect(PageAddress(language, "badname"));
      if (!c_.store.RenameAccount(account.id, name)) return Reply::Code("storage error", 500);
      LogEvent("cabinet_renamed", {{"account", std::to_string(account.id)}});
      return Redirect(PageAddress(language, "renamed"));
    }
    if (action == "avatar") {
      // The size is checked before any decoding is done. A form without a file gets past this with
      // an empty upload, and AvatarPng then returns nullopt, which leads to "badimage".
      if (upload.size() > kMaxAvatarUpload) return Redirect(PageAddress(language, "toobig"));
      auto png = AvatarPng(upload);
      if (!png) return Redirect(PageAddress(language, "badimage"));
      if (!SaveAvatar(account.id, *png)) return Reply::Code("storage error", 500);
      LogEvent("cabinet_avatar", {{"account", std::to_string(account.id)}});
      return Redirect(PageAddress(language, "avatar"));
    }
    if (action == "unfriend") {
      auto friendId = ParseId(field("friend"));
      if (friendId && !c_.store.RemoveFriend(account.id, *friendId)) {
        return Reply::Code("storage error", 500);
      }
      return Redirect(PageAddress(language, "unfriended"));
    }
    if (action == "signout") {
      c_.store.DropWebSession(Hash(cookie));
      // Answered directly rather than by a redirect: without a session the page would greet the
      // player with the 403 of kNotSignedIn.
      Reply reply = MessagePage(language, kSignedOut, 200);
      reply.headers.emplace_back("Set-Cookie", CookieHeader("", 0));
      return reply;
    }
    // An unknown or missing action changes nothing and leads back to the page without a notice.
    return Redirect(PageAddress(language));
  }

  // Written beside the old file and renamed over it, so a fetch never sees half a picture.
  bool SaveAvatar(int64_t id, const std::string& png) {
    namespace fs = std::filesystem;
    // The name depends on the id alone, as "av15.png" for account 15, so a new picture replaces
    // the old one. Page builds its image address from the same pattern; change the two together.
    const std::string file = "av" + std::to_string(id) + ".png";
    const fs::path dir(c_.config.avatars);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The random part keeps two uploads for one account from writing into the same temporary file.
    // It lies in the target directory so that the rename stays within one file system.
    const fs::path temporary = dir / (file + "." + RandomToken(8) + ".tmp");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(png.data(), static_cast<std::streamsize>(png.size()));
      // Flushing brings a late write error, such as a full disk, into the stream's state while it
      // can still be checked; the destructor would swallow it. The block closes the file before
      // the rename.
      out.flush();
      if (!out) {
        fs::remove(temporary, ec);
        return false;
      }
    }
    fs::rename(temporary, dir / file, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return false;
    }
    // The row is changed last, so an account does not point to a picture that was never put in
    // place.
    return c_.store.SetAvatar(id, file);
  }

  // Adds the two hidden fields Change depends on, csrf and action. The inner HTML goes in
  // unescaped, so callers escape their own values. A form with a file needs multipart set, or the
  // browser sends the file's name without its contents.
  std::string FormHtml(int language, const Store::WebSession& session, std::string_view action,
                       const std::string& inner, bool multipart = false) const {
    return std::string("<form method=\"post\" action=\"") + HtmlEscape(PageAddress(language)) +
           "\"" + (multipart ? " enctype=\"multipart/form-data\"" : "") +
           "><input type=\"hidden\" name=\"csrf\" value=\"" + HtmlEscape(session.csrf) +
           "\"><input type=\"hidden\" name=\"action\" value=\"" + HtmlEscape(action) + "\">" +
           inner + "</form>";
  }

  Reply Page(const Request& r, int language, const Store::WebSession& session,
             const Account& account) {
    // Account 15 with no name shows as "Player15". The rename field below is filled with the same
    // text, so saving it untouched submits that name.
    const std::string name =
        account.name.empty() ? "Player" + std::to_string(account.id) : account.name;
    DataTopScore stats;
    if (auto text = c_.store.Statistics(account.id, c_.config.scoreName)) {
      json::FromText(*text, stats);
    }
    // Takes the first entry whose field is 0. With no stored statistics or no such entry, the row
    // keeps its default values.
    DataTopScore::Data row;
    for (const auto& d : stats.datalist) {
      if (d.field == 0) {
        row = d;
        break;
      }
    }
    const std::size_t likes = c_.store.Likers(account.id).size();

    std::string html;
    // An absent msg reads as a key that is not in the map, so the page then simply starts with the
    // player section.
    if (auto it = Notices().find(r.query.Text("msg")); it != Notices().end()) {
      html += std::string("<div class=\"notice") + (it->second.second ? "" : " bad") + "\">" +
              HtmlEscape(it->second.first.In(language)) + "</div>\n";
    }
    html += "<section class=\"player\">";
    if (!account.avatar.empty()) {
      // The file keeps its name when the picture changes, so a random query makes the browser
      // fetch it again instead of showing a cached copy.
      html += "<img alt=\"\" src=\"/image/users/av" + std::to_string(account.id) +
              ".png?v=" + RandomToken(4) + "\">";
    } else {
      html += "<div class=\"blank\" aria-hidden=\"true\">&#9824;</div>";
    }
    html += "<div class=\"name\">" + HtmlEscape(name) + "</div></section>\n";

    html += "<section><h2>" + HtmlEscape(kStatistics.In(language)) + "</h2><table>";
    // A negative total is shown as 0. The values are widened to 64 bits so that the counts and the
    // number of likes share one table.
    const std::pair<const Text*, int64_t> numbers[] = {
        {&kTotal, std::max(row.exp, 0)},
        {&kWins, row.win},
        {&kLosses, row.lose},
        {&kLikes, static_cast<int64_t>(likes)},
    };
    for (const auto& [label, value] : numbers) {
      html += "<tr><td>" + HtmlEscape(label->In(language)) + "</td><td>" + std::to_string(value) +
              "</td></tr>";
    }
    html += "</table></section>\n";

    // The maxlength and required attributes only guide the browser; what is accepted is decided by
    // CleanPlayerName in Change.
    html +=
        "<section><h2>" + HtmlEscape(kName.In(language)) + "</h2>" +
        FormHtml(language, session, "rename",
                 "<input type=\"text\" name=\"name\" maxlength=\"20\" required value=\"" +
                     HtmlEscape(name) + "\" aria-label=\"" + HtmlEscape(kName.In(language)) +
                     "\"><button type=\"submit\">" + HtmlEscape(kSave.In(language)) + "</button>") +
        "<p class=\"hint\">" + HtmlEscape(kNameHint.In(language)) + "</p></section>\n";

    // The accept list is likewise a hint for the file dialog. The last argument selects the
    // multipart encoding that Change needs to find the upload.
    html +=
        "<section><h2>" + HtmlEscape(kAvatar.In(language)) + "</h2>" +
        FormHtml(language, session, "avatar",
                 "<input type=\"file\" name=\"avatar\" accept=\"image/png,image/jpeg\" required "
                 "aria-label=\"" +
                     HtmlEscape(kAvatar.In(language)) + "\"><button type=\"submit\">" +
                     HtmlEscape(kUpload.In(language)) + "</button>",
                 true) +
        "<p class=\"hint\">" + HtmlEscape(kAvatarHint.In(language)) + "</p></section>\n";

    html += "<section><h2>" + HtmlEscape(kFriends.In(language)) + "</h2>";
    const std::vector<int32_t> friends = c_.store.Friends(account.id);
    if (friends.empty()) {
      html += "<p class=\"hint\">" + HtmlEscape(kNoFriends.In(language)) + "</p>";
    } else {
      html += "<ul>";
      for (const int32_t id : friends) {
        // Each friend costs one account lookup. A friend whose account is gone stays in the list
        // under the fallback name, so the entry can still be removed.
        auto other = c_.store.AccountById(id);
        const std::string friendName =
            other && !other->name.empty() ? other->name : "Player" + std::to_string(id);
        html += "<li><span>" + HtmlEscape(friendName) + "</span>" +
                FormHtml(language, session, "unfriend",
                         "<input type=\"hidden\" name=\"friend\" value=\"" + std::to_string(id) +
                             "\"><button class=\"quiet\" type=\"submit\">" +
                             HtmlEscape(kRemove.In(language)) + "</button>") +
                "</li>";
      }
      html += "</ul>";
    }
    html += "</section>\n";

    html += "<div class=\"signout\">" +
            FormHtml(language, session, "signout",
                     "<button class=\"quiet\" type=\"submit\">" +
                         HtmlEscape(kSignOut.In(language)) + "</button>") +
            "</div>\n";

    Reply reply = Reply::Html(Document(language, kTitle.In(language), html));
    Harden(reply);
    return reply;
  }

  // A reference, not a copy: the context has to outlive the routes that hold this object.
  ApiContext& c_;
};

} // namespace

void AddCabinetRoutes(Router& router, ApiContext& context) {
  // Both handlers capture the shared pointer, so the object lives as long as either of them does,
  // after this function has returned.
  auto cabinet = std::make_shared<Cabinet>(context);
  router.Add(kCabinetPath, Router::Access::Browser,
             [cabinet](const Request& r) { return cabinet->Handle(r); });
  router.Add(kCabinetStylePath, Router::Access::Page,
             [cabinet](const Request& r) { return cabinet->Style(r); });
}

} // namespace durak::server
