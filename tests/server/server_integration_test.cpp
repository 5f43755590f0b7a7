// The real durak-server over HTTP on 127.0.0.1, with a temporary database and outbox.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <regex>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "base/json.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/player.h"
#include "server_process.h"

namespace durak::server::testing {
namespace {

// The two script roots. The helpers and tests append a script name to them, so changing one here
// moves a whole group of requests.
const std::string kLogin = "/multiv3/multilogin/";
const std::string kGame = "/multiv3/multigame/";

// GoogleTest builds a new fixture for each TEST_F, so each test starts its own server. Absolute
// counts, such as exactly one mail after the first registration, rely on that.
class ServerTest : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp keeps the test body from running, so a server that did not start is
  // reported once, with its log.
  void SetUp() override { ASSERT_TRUE(server_.Start()) << server_.Log(); }

  HttpResult Post(const std::string& script, Fields fields) {
    return PostTo(kLogin + script, std::move(fields));
  }

  // Puts the secret in front of the caller's fields and sends them as the body; only the timestamp
  // goes in the address. Each call opens a connection of its own, so no cookie or other connection
  // state carries over from one post to the next.
  HttpResult PostTo(const std::string& path, Fields fields) {
    fields.insert(fields.begin(), {"secret_code", kSecret});
    Client client(server_.Port());
    return client.Post(path + "?timestamp=638712345678901234", fields);
  }

  // Checks with EXPECT rather than ASSERT because it has to return a value. After a failure the
  // caller goes on with whatever was parsed, at worst an empty reply. rfind with position 0 is a
  // prefix test, so a charset after the type is accepted.
  NetDataLogin LoginReply(const HttpResult& result) {
    NetDataLogin reply;
    EXPECT_EQ(result.status, 200) << result.body;
    EXPECT_TRUE(json::FromText(result.body, reply)) << result.body;
    EXPECT_EQ(result.contentType.rfind("application/json", 0), 0u);
    return reply;
  }

  // The app sends the tokens it holds, the account page's gametoken too.
  NetDataLogin Guest(const std::string& netindex = "", const std::string& regtoken = "",
                     const std::string& version = "0.1.0", const std::string& gametoken = "") {
    // With netindex and regtoken empty the server opens a new account; with a pair that belongs
    // together it answers with that account again. A wrong pair is no error but yields another
    // account, so callers must compare netindex, not only the code.
    return LoginReply(Post("loginfree.php", {{"netindex", netindex},
                                             {"regtoken", regtoken},
                                             {"gametoken", gametoken},
                                             {"netversion", version},
                                             {"gamename", "durak"}}));
  }

  // Asks for the account's own record, which works only while the login is valid, so tests also
  // use it to see whether a phone is still signed in. The token goes twice, inside the record and
  // as a field. A refusal and an unreadable reply both come back as nullopt.
  std::optional<Player> AccountData(const NetDataLogin& login, const std::string& name = "Phone") {
    Player me;
    me.dataplayer.playername = name;
    me.netdatalogin = login;
    auto result = Post("datagetscore.php", {{"scorename", "durak"},
                                            {"lang", "0"},
                                            {"data", json::ToText(me)},
                                            {"regtoken", login.regtoken}});
    if (result.status != 200) return std::nullopt;
    Player reply;
    if (!json::FromText(result.body, reply)) return std::nullopt;
    return reply;
  }

  // Returns the reply's code as text. A reply without a code becomes "null", so a comparison still
  // fails with a readable value.
  std::string Register(const std::string& email, const std::string& password) {
    return LoginReply(Post("accountregistration.php",
                           {{"login", email}, {"password", password}, {"playername", "Ivan"}}))
        .error.value_or("null");
  }

  // Without a regtoken the login gets a new one; with one the account already holds, the reply
  // carries that same token.
  NetDataLogin EmailLogin(const std::string& email, const std::string& password,
                          const std::string& regtoken = "") {
    return LoginReply(
        Post("login.php", {{"login", email}, {"password", password}, {"regtoken", regtoken}}));
  }

  // The link of the newest mail, as a request target.
  std::string LatestLink() {
    // The copy must live until the return, because the match below only points into the mail's
    // text.
    auto mails = server_.Mails();
    if (mails.empty()) return "";
    std::smatch match;
    static const std::regex link(R"(http://127\.0\.0\.1:\d+(/\S+))");
    if (!std::regex_search(mails.back(), match, link)) return "";
    return match[1];
  }

  // Asks over a new connection, so the answer does not depend on what a test has just done to its
  // own.
  bool Healthy() {
    Client client(server_.Port());
    auto result = client.Get("/health");
    return result.status == 200 && result.body == "ok";
  }

  // A test may stop this server and start it again with other arguments. Accounts and mails
  // outlive that, which the kill test depends on.
  ServerProcess server_;
};

// One client makes the requests here, so the last checks can tell that refusals do not cost the
// connection.
TEST_F(ServerTest, HealthUnknownPathsAndTheClientSecret) {
  Client client(server_.Port());
  auto health = client.Get("/health");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok");
  EXPECT_EQ(client.Get("/nothing/here.php").status, 404);
  EXPECT_EQ(client.Post(kLogin + "nosuchscript.php", {{"secret_code", kSecret}}).status, 404);

  struct Case {
    const char* name;
    Fields fields;
  };
  // Shares its first 36 characters with the real secret, so a check that compares only a beginning
  // would let it through. The 10-character case tests the same from the other side.
  const std::string almost = std::string(kSecret).substr(0, 36) + "X";
  for (const Case& c : {
           // These fields go straight to the client, not through PostTo, which would put the right
           // secret in front. In the last case the right secret comes second and is still refused:
           // the first copy counts.
           Case{"missing", {{"login", "a@b.ru"}}},
           Case{"empty", {{"secret_code", ""}}},
           Case{"wrong_last_char", {{"secret_code", almost}}},
           Case{"prefix", {{"secret_code", std::string(kSecret).substr(0, 10)}}},
           Case{"longer", {{"secret_code", std::string(kSecret) + "x"}}},
           Case{"second_copy_ignored", {{"secret_code", "no"}, {"secret_code", kSecret}}},
       }) {
    // The refusal is the same for different scripts, status 403 with the bare code 1003 instead of
    // a JSON reply.
    for (const char* script : {"login.php", "loginfree.php", "datagetscore.php"}) {
      auto result = client.Post(kLogin + script, c.fields);
      EXPECT_EQ(result.status, 403) << c.name << " " << script;
      EXPECT_EQ(result.body, "1003") << c.name << " " << script;
    }
    // For the game scripts only the refusal itself is fixed here, not its status or body.
    auto game = client.Post("/multiv3/multigame/gamelist.php", c.fields);
    EXPECT_NE(game.status, 200) << c.name;
  }
  // All of it went over one keep-alive connection.
  EXPECT_TRUE(client.Connected());
  // Both right and wrong secrets have been sent by now, so a log that wrote out request bodies
  // would show it.
  EXPECT_EQ(server_.Log().find(kSecret), std::string::npos);
}

// Brackets the body limit: 300 KiB is refused, 255 KiB plus a few short fields is accepted. A
// changed limit has to stay between the two, or these sizes must move with it.
TEST_F(ServerTest, OversizedBodyIs413AndTheServerStaysUp) {
  Client client(server_.Port());
  const std::string body =
      "secret_code=" + std::string(kSecret) + "&data=" + std::string(300 * 1024, 'a');
  auto result = client.Send("POST", kLogin + "datagetscore.php", body);
  EXPECT_EQ(result.status, 413);
  // Just under the limit is read and answered.
  Client near(server_.Port());
  // Status 200 only says the body was read and handled. There is no login in it, and a failed
  // login is reported by the code inside the JSON, not by the status. The separate client keeps
  // this apart from whatever the 413 did to the first connection.
  auto ok = near.Send("POST", kLogin + "login.php",
                      "secret_code=" + std::string(kSecret) + "&x=" + std::string(255 * 1024, 'a'));
  EXPECT_EQ(ok.status, 200);
  EXPECT_TRUE(Healthy());

  // Bodies that do not say their size up front, or claim more than they send, are cut off too.
  const std::string big(300 * 1024, 'a');
  // A chunked body never states its total, so the server can notice the excess only by counting
  // what arrives.
  std::string chunked;
  for (size_t at = 0; at < big.size(); at += 16 * 1024) {
    std::ostringstream size;
    // Chunk sizes are written in hex: 16 * 1024 goes out as 4000.
    size << std::hex << 16 * 1024;
    chunked += size.str() + "\r\n" + big.substr(at, 16 * 1024) + "\r\n";
  }
  chunked += "0\r\n\r\n";
  struct Case {
    const char* name;
    std::string request;
  };
  const std::string head = "POST /multiv3/multigame/gameturn.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\n";
  for (const Case& c : {
           // The requests are written by hand so that their headers can say anything. The gigabyte
           // case claims 1073741824 bytes and sends 13, so the answer must come from the header
           // alone. The last case adds 5 to the length for "data=".
           Case{"chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked},
           Case{"claimed_gigabyte", head + "Content-Length: 1073741824\r\n\r\nsecret_code=x"},
           Case{"game_endpoint",
                head + "Content-Length: " + std::to_string(big.size() + 5) + "\r\n\r\ndata=" + big},
       }) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server_.Port()});
    boost::system::error_code ec;
    // The server may answer and close before it has taken the whole body, which makes this write
    // fail. The error is collected instead of thrown, so the reply can still be read.
    boost::asio::write(socket, boost::asio::buffer(c.request), ec);
    // 64 bytes are plenty for the status line, and nothing else is looked at. If the read fails,
    // got is 0, the reply becomes empty and the check below fails with the case's name.
    std::string reply(64, '\0');
    const size_t got = socket.read_some(boost::asio::buffer(reply), ec);
    reply.resize(got);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << c.name << ": " << reply;
    // Fatal, since the remaining cases would say nothing once the server is down.
    ASSERT_TRUE(Healthy()) << c.name;
  }
}

TEST_F(ServerTest, GuestLoginAndReloginWithTheSameTokens) {
  const NetDataLogin first = Guest();
  // "2" is the code of an accepted guest login, for a new account and for a returning one alike.
  EXPECT_EQ(first.error, "2");
  EXPECT_FALSE(first.netindex.empty());
  EXPECT_EQ(first.regtoken.size(), 32u);
  EXPECT_EQ(first.gametoken.size(), 32u);
  EXPECT_NE(first.regtoken, first.gametoken);

  const NetDataLogin again = Guest(first.netindex, first.regtoken, "0.1.0", first.gametoken);
  EXPECT_EQ(again.error, "2");
  EXPECT_EQ(again.netindex, first.netindex);
  EXPECT_EQ(again.regtoken, first.regtoken);
  EXPECT_EQ(again.gametoken, first.gametoken);

  // Someone else's id without its token gets an account of its own, not that one.
  const NetDataLogin other = Guest(first.netindex, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(other.error, "2");
  EXPECT_NE(other.netindex, first.netindex);
  EXPECT_NE(other.regtoken, first.regtoken);

  auto data = AccountData(first, "ABC Phone-7 (Rev 2) 128");
  ASSERT_TRUE(data);
  // Activation is 0 for a guest, 1 for an e-mail account whose link has not been opened and 2 once
  // it has; the registration test covers the other two.
  EXPECT_EQ(data->netparameters.activation, 0);
  // The device's name is reduced before it is stored: spaces, the hyphen and the brackets go, and
  // the result ends after 13 characters, so the trailing 128 is lost too.
  EXPECT_EQ(data->dataplayer.playername, "ABCPhone7Rev2");
  EXPECT_EQ(data->netdatalogin.netindex, first.netindex);
  EXPECT_TRUE(data->netdatalogin.regtoken.empty()) << "tokens are not echoed";

  // A record that names the first account but carries the second one's token. That token is valid,
  // just not for this netindex, so the server has to check the two as a pair.
  NetDataLogin forged = first;
  forged.regtoken = other.regtoken;
  Player me;
  me.netdatalogin = forged;
  // In the first case record and field agree with each other and are still refused. The second
  // leaves the field out, the third has no readable record at all.
  for (const Fields& fields : {
           Fields{{"data", json::ToText(me)}, {"regtoken", other.regtoken}},
           Fields{{"data", json::ToText(me)}},
           Fields{{"data", "{not json"}},
       }) {
    auto result = Post("datagetscore.php", fields);
    EXPECT_NE(result.status, 200) << result.body;
  }
  // The refused close comes first, so the accepted one after it also shows that a stranger's
  // attempt left the login alone.
  auto close =
      Post("loginclose.php",
           {{"netindex", first.netindex}, {"game_id", "-1"}, {"regtoken", other.regtoken}});
  EXPECT_EQ(close.status, 403);
  EXPECT_EQ(close.body, "1003");
  close = Post("loginclose.php",
               {{"netindex", first.netindex}, {"game_id", "-1"}, {"regtoken", first.regtoken}});
  EXPECT_EQ(close.status, 200);
  // This token was sent in accepted and refused requests, and neither may leave it in the log.
  EXPECT_EQ(server_.Log().find(first.regtoken), std::string::npos);
}

TEST_F(ServerTest, RegistrationConfirmationAndEmailLogin) {
  // Code 401 stands for an empty address or password, 103 for a registration that is turned down.
  // None of the three may send a mail.
  EXPECT_EQ(Register("", "pw"), "401");
  EXPECT_EQ(Register("ivan@mail.ru", ""), "401");
  EXPECT_EQ(Register("not-an-address", "pw"), "103");
  EXPECT_TRUE(server_.Mails().empty());

  EXPECT_EQ(Register("Ivan@Mail.ru", "s3cret pass"), "1");
  ASSERT_EQ(server_.Mails().size(), 1u);
  // The address was typed with capitals but is used in lower case, so later logins match whatever
  // the spelling.
  EXPECT_NE(server_.Mails()[0].find("To: ivan@mail.ru"), std::string::npos);
  EXPECT_EQ(Register("ivan@mail.ru", "other"), "103") << "already registered";
  EXPECT_EQ(server_.Mails().size(), 1u);

  // Before the link is opened the account logs in, but as unconfirmed.
  NetDataLogin login = EmailLogin("ivan@mail.ru", "s3cret pass");
  // "3" is the code of an accepted e-mail login, confirmed or not. Whether the link was opened
  // shows only in the activation value fetched next.
  EXPECT_EQ(login.error, "3");
  auto data = AccountData(Guest(login.netindex, login.regtoken));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->netparameters.activation, 1);
  EXPECT_EQ(data->dataplayer.playername, "Ivan") << "the registered name, not the device's";

  const std::string link = LatestLink();
  ASSERT_FALSE(link.empty());
  Client browser(server_.Port());
  auto page = browser.Get(link);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType.rfind("text/html", 0), 0u);
  // Opening a registration link is enough to use it up, unlike the password reset link, which
  // needs a button.
  EXPECT_EQ(browser.Get(link).status, 404) << "a link works once";
  EXPECT_EQ(browser.Get(kLogin + "confirm.php?token=abc").status, 404);

  // Capitals and a trailing space, as a phone keyboard may add them, still find the account.
  login = EmailLogin("IVAN@mail.ru ", "s3cret pass");
  EXPECT_EQ(login.error, "3");
  const NetDataLogin guest = Guest(login.netindex, login.regtoken);
  EXPECT_EQ(guest.error, "2") << "the app goes on with the guest login on the account's tokens";
  EXPECT_EQ(guest.netindex, login.netindex);
  data = AccountData(guest);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->netparameters.activation, 2);

  struct Case {
    const char* name;
    std::string email, password, code;
  };
  // A wrong password and an unknown address get the same code, so the reply does not tell whether
  // an address is registered. The first case differs from the real password only in the case of
  // its last letter.
  for (const Case& c : {
           Case{"wrong_password", "ivan@mail.ru", "s3cret pasS", "103"},
           Case{"unknown", "petr@mail.ru", "s3cret pass", "103"},
           Case{"empty", "", "", "103"},
           Case{"injection", "' OR '1'='1", "' OR '1'='1", "103"},
           Case{"injection_in_address", "ivan@mail.ru' --", "x", "103"},
       }) {
    EXPECT_EQ(EmailLogin(c.email, c.password).error, c.code) << c.name;
  }
  // The part searched for is shared by the right password and the mistyped one, so both accepted
  // and refused logins are covered.
  EXPECT_EQ(server_.Log().find("s3cret"), std::string::npos);
}

// Only hashes of tokens are kept, so a second phone signing in with the password gets a token of
// its own; neither signs the other out, and both keep their account-page links.
TEST_F(ServerTest, TwoPhonesOfOneAccountBothStaySignedIn) {
  // The first login stands for one phone and the second for another. Each goes on with a guest
  // login, as the app does, which supplies the gametoken for the account page.
  ASSERT_EQ(Register("two@mail.ru", "two phones"), "1");
  Client browser(server_.Port());
  ASSERT_EQ(browser.Get(LatestLink()).status, 200);
  const NetDataLogin first = EmailLogin("two@mail.ru", "two phones");
  const NetDataLogin firstGuest = Guest(first.netindex, first.regtoken);
  const NetDataLogin second = EmailLogin("two@mail.ru", "two phones");
  const NetDataLogin secondGuest = Guest(second.netindex, second.regtoken);
  ASSERT_EQ(second.netindex, first.netindex);
  EXPECT_NE(second.regtoken, first.regtoken);
  // The same login as before except for the token sent along; that alone decides between keeping a
  // token and getting a new one.
  EXPECT_EQ(EmailLogin("two@mail.ru", "two phones", first.regtoken).regtoken, first.regtoken)
      << "a phone that proves its token keeps it";
  for (const NetDataLogin* phone : {&firstGuest, &secondGuest}) {
    EXPECT_EQ(phone->netindex, first.netindex);
    EXPECT_TRUE(AccountData(*phone)) << "still signed in";
    // The page's token is the netindex and the gametoken joined by an underscore: account 17 with
    // gametoken abc gives "17_abc".
    EXPECT_EQ(browser.Get(kLogin + "cabinet.php?token=" + phone->netindex + "_" + phone->gametoken)
                  .status,
              200);
  }
}

// The reset link opens a page whose button applies the reset: whatever only fetches the link
// (a mail scanner) changes nothing. The button's POST must carry the page's CSRF token, which
// the page also set as a cookie; a link works once, for an hour, and only the newest one.
TEST_F(ServerTest, PasswordResetTakesEffectOnlyThroughTheLinksButton) {
  ASSERT_EQ(Register("olga@mail.ru", "old password"), "1");
  Client browser(server_.Port());
  ASSERT_EQ(browser.Get(LatestLink()).status, 200);
  const NetDataLogin before = EmailLogin("olga@mail.ru", "old password");
  ASSERT_EQ(before.error, "3");
  // The guest login supplies the gametoken for the account page. The address is opened once now,
  // so the 403 after the reset shows that the reset ended it.
  const NetDataLogin beforeGuest = Guest(before.netindex, before.regtoken);
  ASSERT_EQ(beforeGuest.netindex, before.netindex);
  ASSERT_EQ(
      browser.Get(kLogin + "cabinet.php?token=" + before.netindex + "_" + beforeGuest.gametoken)
          .status,
      200);
  // Returns the reply's code. An accepted request, an unknown address and a repeated one all give
  // "400", so only the number of mails tells them apart.
  const auto reset = [&](const std::string& password, const std::string& email) {
    return LoginReply(Post("passworddrop.php", {{"password", password}, {"login", email}}))
        .error.value_or("null");
  };

  EXPECT_EQ(reset("", "olga@mail.ru"), "401");
  EXPECT_EQ(reset("nobody password", "nobody@mail.ru"), "400") << "the same answer, and no mail";
  // The one mail is the registration's.
  EXPECT_EQ(server_.Mails().size(), 1u);
  EXPECT_EQ(reset("new password", "olga@mail.ru"), "400");
  ASSERT_EQ(server_.Mails().size(), 2u);
  const std::string link = LatestLink();
  // This request is dropped altogether: the first link stays valid, and in the end it sets "new
  // password", not this one.
  EXPECT_EQ(reset("other password", "olga@mail.ru"), "400");
  EXPECT_EQ(server_.Mails().size(), 2u) << "one reset mail in ten minutes";

  const HttpResult page = browser.Get(link);
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(browser.Get(link).status, 200) << "opening the page applies nothing";
  EXPECT_EQ(EmailLogin("olga@mail.ru", "new password").error, "103") << "not before the button";
  EXPECT_EQ(EmailLogin("olga@mail.ru", "old password").error, "3");
  std::smatch match;
  // The value is in the form the page shows, and is copied out because the match only points into
  // the page's text.
  ASSERT_TRUE(std::regex_search(page.body, match, std::regex(R"re(name="csrf" value="(\w+)")re")));
  const std::string csrf = match[1];
  // "token=" is 6 characters long, so the value starts 6 after the match and runs to the end. This
  // needs the token to be the link's last parameter.
  const std::string token = link.substr(link.find("token=") + 6);
  ASSERT_EQ(page.setCookie, "durak_confirm=" + csrf);

  struct Case {
    const char* name;
    std::string cookie;
    Fields fields;
    int status;
  };
  // The first three cases break the pairing of cookie and field, and get 403 even though the token
  // is good. The last has a proper pair with an unknown token and gets 404, so the two checks can
  // be told apart.
  for (const Case& c : {
           Case{"no_csrf", page.setCookie, {{"token", token}}, 403},
           Case{"no_cookie", "", {{"token", token}, {"csrf", csrf}}, 403},
           Case{"other_csrf",
                page.setCookie,
                {{"token", token}, {"csrf", std::string(32, 'a')}},
                403},
           Case{"other_token",
                page.setCookie,
                {{"token", std::string(64, 'b')}, {"csrf", csrf}},
                404},
       }) {
    // Each case has its own client, so the cookies tried here never reach the browser used for the
    // real confirmation.
    Client post(server_.Port());
    post.cookie = c.cookie;
    EXPECT_EQ(post.Post(kLogin + "confirm.php", c.fields).status, c.status) << c.name;
  }
  // The good token was sent three times above. The old password still working, and the button's
  // 200 below, show that a refused post does not use the link up.
  EXPECT_EQ(EmailLogin("olga@mail.ru", "old password").error, "3") << "nothing applied yet";
  browser.cookie = page.setCookie;
  EXPECT_EQ(browser.Post(kLogin + "confirm.php", {{"token", token}, {"csrf", csrf}}).status, 200);
  EXPECT_EQ(browser.Post(kLogin + "confirm.php", {{"token", token}, {"csrf", csrf}}).status, 404)
      << "a link works once";

  EXPECT_EQ(EmailLogin("olga@mail.ru", "old password").error, "103");
  const NetDataLogin after = EmailLogin("olga@mail.ru", "new password");
  EXPECT_EQ(after.error, "3");
  EXPECT_EQ(after.netindex, before.netindex);
  EXPECT_NE(after.regtoken, before.regtoken) << "a reset signs other devices out";
  // The old token does not bring an error but a different account, so the check is on the
  // netindex.
  EXPECT_NE(Guest(before.netindex, before.regtoken).netindex, before.netindex);
  EXPECT_EQ(
      browser.Get(kLogin + "cabinet.php?token=" + before.netindex + "_" + beforeGuest.gametoken)
          .status,
      403)
      << "...and the account page's old link";

  // Ten minutes on, a new mail; its link replaces the one before, and lasts an hour.
  const auto sql = [&](const std::string& statement) { return server_.Number(statement); };
  // Moves the stored times back instead of waiting. 601 seconds is just past the ten-minute pause
  // between mails, and shifting both columns alike leaves each link's lifetime as it was.
  const auto tenMinutesPass = [&] {
    sql("UPDATE confirmations SET created = created - 601, expires = expires - 601");
  };
  tenMinutesPass();
  EXPECT_EQ(reset("third password", "olga@mail.ru"), "400");
  ASSERT_EQ(server_.Mails().size(), 3u);
  // Has to be read before the next reset, because LatestLink sees only the newest mail.
  const std::string older = LatestLink();
  tenMinutesPass();
  EXPECT_EQ(reset("fourth password", "olga@mail.ru"), "400");
  ASSERT_EQ(server_.Mails().size(), 4u);
  EXPECT_EQ(browser.Get(older).status, 404) << "only the newest link works";
  EXPECT_EQ(browser.Get(LatestLink()).status, 200);
  // Checked as a difference, so the shifts above do not matter: 3600 seconds is the hour a reset
  // link lasts.
  EXPECT_EQ(sql("SELECT expires - created FROM confirmations WHERE kind = 2 AND used = 0"), 3600);
}

// New passwords need eight characters (letters, not bytes), and an address takes no character
// outside ASCII, so none that looks like another or shows nothing: "103", and no mail.
TEST_F(ServerTest, ShortPasswordsAndLookAlikeAddressesAreRefused) {
  struct Case {
    const char* name;
    std::string email, password, code;
  };
  for (const Case& c : {
           // The second case is 7 characters but 13 bytes, six Cyrillic letters of two bytes each
           // and a digit, so a limit counted in bytes would let it pass. The three addresses each
           // hide one character outside ASCII.
           Case{"seven_chars", "a@mail.ru", "1234567", "103"},
           Case{"seven_cyrillic_letters", "b@mail.ru", "пароль7", "103"},
           Case{"cyrillic_a_in_address", "iv\u0430n@mail.ru", "long enough", "103"},
           Case{"zero_width_space", "ivan\u200b@mail.ru", "long enough", "103"},
           Case{"right_to_left_mark", "\u200fivan@mail.ru", "long enough", "103"},
           Case{"eight_chars", "c@mail.ru", "12345678", "1"},
       }) {
    // Counted anew for each case, so a refused registration must add nothing and the accepted one
    // exactly one mail.
    const size_t mails = server_.Mails().size();
    EXPECT_EQ(Register(c.email, c.password), c.code) << c.name;
    EXPECT_EQ(server_.Mails().size(), mails + (c.code == "1" ? 1 : 0)) << c.name;
  }
  const size_t mails = server_.Mails().size();
  // Uses the account registered by the last case above. A short password is refused at once with
  // "103", not with the "400" a reset request otherwise gets.
  EXPECT_EQ(
      LoginReply(Post("passworddrop.php", {{"password", "short"}, {"login", "c@mail.ru"}})).error,
      "103");
  EXPECT_EQ(server_.Mails().size(), mails) << "no reset to a short password";
}

TEST_F(ServerTest, MalformedRequestsAreAnsweredAndTheServerStaysUp) {
  const std::string secret = "secret_code=" + std::string(kSecret);
  // The secret plus f0 to f399, 401 fields in a small body, so it is the number of fields that is
  // tested, not the size.
  std::string manyFields = secret;
  for (int i = 0; i < 400; ++i)
    manyFields += "&f" + std::to_string(i) + "=1";
  struct Case {
    const char* name;
    std::string script, body;
  };
  // The bodies are written already encoded, because a client that encodes fields could not send
  // broken escapes. Decoded, the data cases are three opening braces, a number where the
  // netdatalogin record belongs, and a playerindex of 1e99, which no integer type holds.
  for (const Case& c : {
           Case{"bad_escapes", "loginfree.php", secret + "&netindex=%zz%&regtoken=%%%"},
           Case{"binary", "login.php", secret + "&login=\x01\x02\xff\xfe&password=\x80"},
           Case{"too_many_fields", "login.php", manyFields},
           Case{"huge_id", "loginfree.php",
                secret + "&netindex=99999999999999999999999&regtoken=x"},
           Case{"negative_id", "loginfree.php", secret + "&netindex=-1&regtoken=x"},
           Case{"data_not_json", "datagetscore.php", secret + "&data=%7B%7B%7B"},
           Case{"data_wrong_shape", "datagetscore.php",
                secret + "&data=%7B%22netdatalogin%22%3A5%7D"},
           Case{"data_huge_int", "datagetscore.php",
                secret + "&data=%7B%22dataplayer%22%3A%7B%22playerindex%22%3A1e99%7D%7D"},
           Case{"no_fields", "accountregistration.php", secret},
           Case{"sql", "accountregistration.php",
                secret + "&login=x%40y.ru%27%29%3BDROP+TABLE+accounts%3B--&password=p"},
       }) {
    Client client(server_.Port());
    auto result = client.Send("POST", kLogin + c.script, c.body);
    // The exact status is left open; what fails is a server error or no usable answer.
    EXPECT_TRUE(result.status == 200 || (result.status >= 400 && result.status < 500))
        << c.name << " " << result.status;
    ASSERT_TRUE(Healthy()) << c.name;
  }
  // A request that is not HTTP at all.
  {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server_.Port()});
    const std::string junk = "\x16\x03\x01 not http at all\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(junk));
    char reply[64];
    boost::system::error_code ec;
    // Waits until the server answers or closes. Either is fine, so neither the bytes nor the error
    // are looked at.
    socket.read_some(boost::asio::buffer(reply), ec);
  }
  EXPECT_TRUE(Healthy());
  // The registration with the odd address stored it verbatim and nothing else happened.
  const NetDataLogin guest = Guest();
  EXPECT_EQ(guest.error, "2");
  EXPECT_EQ(Register("x@y.ru');drop table accounts;--", "p"), "103") << "already there";
}

// Every string value of a JSON document replaced by `text`.
json::Json Poisoned(json::Json doc, const std::string& text) {
  // Works on its own copy and goes down through objects and arrays. Keys, numbers, booleans and
  // nulls stay, so the record keeps its shape and can still be parsed: {"a":"x","b":[1,"y"]}
  // becomes {"a":T,"b":[1,T]}.
  if (doc.is_string()) return text;
  if (doc.is_object() || doc.is_array()) {
    for (auto& item : doc)
      item = Poisoned(item, text);
  }
  return doc;
}

TEST_F(ServerTest, SqlInjectionInEveryFieldChangesNothing) {
  ASSERT_EQ(server_.Stop(SIGTERM), 0);
  // The limits are set to 0 for the hundreds of requests below. A 429 is also a 4xx, so a limited
  // request would pass the status check without having tested anything.
  ASSERT_TRUE(server_.Start({"--rate-connection=0", "--rate-address=0", "--rate-account=0"}));
  // What is there before: a confirmed e-mail account, two guests at a running game.
  ASSERT_EQ(Register("owner@mail.ru", "owner pass"), "1");
  Client browser(server_.Port());
  ASSERT_EQ(browser.Get(LatestLink()).status, 200);
  const NetDataLogin owner = EmailLogin("owner@mail.ru", "owner pass");
  ASSERT_EQ(owner.error, "3");
  const NetDataLogin host = Guest();
  const NetDataLogin guest = Guest();
  Player hostRecord;
  hostRecord.netdatalogin = host;
  // The code belongs to the login reply, so the record is sent without it; the guest's record
  // below is treated the same way.
  hostRecord.netdatalogin.error.reset();
  GameState made;
  made.gameSettings.indexgametype = GameType::Net;
  made.players.playerslist.push_back(hostRecord);
  // Gives the new game's id, or an empty string if the body is not JSON or has no dataconnect. The
  // assertion after it stops the test in that case.
  const std::string game = [&] {
    auto r =
        PostTo(kGame + "gamemake.php",
               {{"gamename", "durak"}, {"data", json::ToText(made)}, {"regtoken", host.regtoken}});
    return json::Parse(r.body).value_or(json::Json::object()).value("dataconnect", "");
  }();
  ASSERT_FALSE(game.empty());
  Player guestRecord;
  guestRecord.netdatalogin = guest;
  guestRecord.netdatalogin.error.reset();
  ASSERT_NE(
      PostTo(kGame + "gamejoin.php",
             {{"data", json::ToText(guestRecord)}, {"game_id", game}, {"regtoken", guest.regtoken}})
          .body.find("700"),
      std::string::npos);

  // The first column of every row a query gives, read from the database file on its own
  // connection.
  auto rows = [this](const std::string& sql) {
    // A query that cannot be prepared leaves stmt null; stepping it then returns an error, and the
    // result is an empty list. Callers therefore check sizes, since two empty lists would compare
    // equal.
    sqlite3* db = nullptr;
    sqlite3_open_v2((server_.Dir() / "db.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    std::vector<std::string> values;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
  };
  const auto tables = [&] {
    return rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  };
  // Taken once and used for both counts, so the numbers before and after stand in the same order.
  // A table missing later makes its count query fail, and at(0) throws.
  const std::vector<std::string> schema = tables();
  ASSERT_GT(schema.size(), 5u);
  const auto counts = [&] {
    std::vector<int> n;
    for (const std::string& name : schema)
      n.push_back(std::stoi(rows("SELECT count(*) FROM \"" + name + "\"").at(0)));
    return n;
  };
  // The accounts and the running game as they are: who is who, and who sits where.
  const std::string kAccounts = "SELECT id || ' ' || ifnull(email, '') || ' ' || ifnull(name, "
                                "'') FROM accounts ORDER BY id";
  const std::string kGame = "SELECT id || ' ' || gamename FROM games WHERE id = " + game;
  // The columns are joined into one text because rows reads only the first. A null would turn the
  // whole text into null, hence ifnull: a seat 1 without an account reads "1 -".
  const std::string kSeats = "SELECT seat || ' ' || ifnull(account_id, '-') FROM game_seats "
                             "WHERE game_id = " +
                             game + " ORDER BY seat";
  const std::vector<std::string> accountsBefore = rows(kAccounts), gameBefore = rows(kGame),
                                 seatsBefore = rows(kSeats);
  const std::vector<int> countsBefore = counts();
  // The owner, the host and the guest, one game, and two seats. These sizes make sure the
  // comparisons at the end have something to compare.
  ASSERT_EQ(accountsBefore.size(), 3u);
  ASSERT_EQ(gameBefore.size(), 1u);
  ASSERT_EQ(seatsBefore.size(), 2u);

  // Each endpoint with the fields the app sends, filled in as the app would.
  const std::string table = json::ToText(made);
  const std::string player = json::ToText(guestRecord);
  const std::string row = json::ToText(DataTopScore::Data{});
  struct Endpoint {
    std::string path;
    Fields fields;
  };
  const std::vector<Endpoint> endpoints = {
      {kLogin + "loginfree.php",
       {{"netindex", host.netindex},
        {"regtoken", host.regtoken},
        {"gametoken", host.gametoken},
        {"netversion", "1.0"},
        {"gamename", "durak"}}},
      {kLogin + "login.php",
       {{"login", "owner@mail.ru"}, {"password", "owner pass"}, {"regtoken", owner.regtoken}}},
      {kLogin + "passworddrop.php", {{"password", "new pass"}, {"login", "nobody@mail.ru"}}},
      {kLogin + "accountregistration.php",
       {{"login", "fresh@mail.ru"}, {"password", "pw"}, {"playername", "Fresh"}}},
      {kLogin + "datagetscore.php",
       {{"scorename", "durak"}, {"lang", "0"}, {"data", player}, {"regtoken", guest.regtoken}}},
      {kLogin + "datasendscore.php",
       {{"scorename", "durak"},
        {"netindex", owner.netindex},
        {"data", row},
        {"regtoken", owner.regtoken}}},
      {kLogin + "datagettopscores.php", {{"scorename", "durak"}, {"lang", "0"}, {"field", "0"}}},
      {kLogin + "accountsendclaim.php",
       {{"tonetindex", owner.netindex},
        {"netindex", owner.netindex},
        {"regtoken", owner.regtoken}}},
      {kLogin + "accountaddfriend.php",
       {{"tonetindex", owner.netindex},
        {"netindex", owner.netindex},
        {"regtoken", owner.regtoken}}},
      {kLogin + "accountlike.php",
       {{"tonetindex", owner.netindex},
        {"netindex", owner.netindex},
        {"regtoken", owner.regtoken}}},
      {kGame + "gamelist.php",
       {{"gamename", "durak"},
        {"regtoken", guest.regtoken},
        {"netindex", guest.netindex},
        {"lang", "0"},
        {"indexfield", "0"},
        {"ver", "1.0"}}},
      {kGame + "gametable.php",
       {{"game_id", game},
        {"turnscount", "1"},
        {"regtoken", guest.regtoken},
        {"netindex", guest.netindex}}},
      {kGame + "gameturn.php", {{"data", table}}},
      {kGame + "gamemessage.php",
       {{"message", "Ok"},
        {"tonetindex", "0"},
        {"fromindex", guest.netindex},
        {"game_id", game},
        {"regtoken", guest.regtoken}}},
      {kGame + "gamemake.php",
       {{"gamename", "durak"}, {"data", table}, {"regtoken", host.regtoken}}},
      {kGame + "gamejoin.php",
       {{"data", player}, {"game_id", "987654"}, {"regtoken", guest.regtoken}}},
      {kGame + "gameclose.php",
       {{"netindex", guest.netindex}, {"game_id", game}, {"regtoken", guest.regtoken}}},
      {kLogin + "loginclose.php",
       {{"netindex", guest.netindex}, {"game_id", game}, {"regtoken", guest.regtoken}}},
  };
  // Each is shaped for a different place a value might take in a statement: inside single quotes,
  // as a bare number, inside double quotes, in a condition that can be joined to another SELECT,
  // and inside the brackets of an INSERT.
  const std::vector<std::string> injections = {
      "' OR '1'='1",
      "1; DROP TABLE accounts; --",
      "\" OR \"\"=\"",
      "0 UNION SELECT regtoken, password_hash FROM accounts --",
      "x'); DELETE FROM games; --",
  };
  int requests = 0;
  for (const Endpoint& endpoint : endpoints) {
    // One field is replaced at a time while the others keep their filled-in values.
    for (size_t f = 0; f < endpoint.fields.size(); ++f) {
      for (const std::string& injection : injections) {
        std::vector<std::string> values = {injection};
        // A record field also goes in as its own JSON with every text inside poisoned.
        if (auto doc = json::Parse(endpoint.fields[f].second); doc && doc->is_object()) {
          // The plain text would fail at the parser; this version gets past it, so the strings
          // inside are tested as well. An id such as 17 is valid JSON too, but no object, so it is
          // sent only once.
          values.push_back(Poisoned(*doc, injection).dump());
        }
        for (const std::string& value : values) {
          Fields fields = endpoint.fields;
          fields[f].second = value;
          const HttpResult r = PostTo(endpoint.path, fields);
          ++requests;
          EXPECT_TRUE(r.status == 200 || (r.status >= 400 && r.status < 500))
              << endpoint.path << " " << fields[f].first << "=" << value << ": " << r.status << " "
              << r.body;
          // Argon2 hashes begin with this text, and one of the injections asks for the
          // password_hash column.
          EXPECT_EQ(r.body.find("$argon2"), std::string::npos)
              << endpoint.path << " " << fields[f].first << "=" << value;
        }
      }
    }
    ASSERT_TRUE(Healthy()) << endpoint.path;
  }
  // Guards against a loop that quietly does little. The 61 fields listed above times five
  // injections make 305 requests, and the five data records add 25 more.
  EXPECT_GT(requests, 300);
  // The account page and the confirmation link take theirs in the address and the cookie. A new
  // connection: a slow run of the loop above outlasts the idle one's timeout.
  Client page(server_.Port());
  for (const std::string& injection : injections) {
    // The value goes into an address here, so it has to be encoded by hand.
    const std::string value = Encode(injection);
    EXPECT_EQ(page.Get(kLogin + "cabinet.php?token=" + value + "&lang=" + value).status, 403);
    EXPECT_EQ(page.Get(kLogin + "confirm.php?token=" + value).status, 404);
  }

  // Nothing was dropped, changed or given away: every table and every row is still there (the
  // requests themselves may add some), and the accounts and the game are the same.
  EXPECT_EQ(tables(), schema);
  const std::vector<int> countsAfter = counts();
  // Not equality, because a request with a spoiled netindex may rightly open a new guest account.
  for (size_t t = 0; t < schema.size(); ++t)
    EXPECT_GE(countsAfter[t], countsBefore[t]) << schema[t];
  const std::vector<std::string> accountsAfter = rows(kAccounts);
  // Must be fatal: the comparison below reads as many entries from the second list as the first
  // one has. Accounts are ordered by id, so the old ones are expected at the front and new ones
  // behind them.
  ASSERT_GE(accountsAfter.size(), accountsBefore.size());
  EXPECT_TRUE(std::equal(accountsBefore.begin(), accountsBefore.end(), accountsAfter.begin()));
  EXPECT_EQ(rows(kGame), gameBefore);
  EXPECT_EQ(rows(kSeats), seatsBefore);
  EXPECT_TRUE(Healthy());
  // The file looked unchanged; these logins show that the tokens and the password still work as
  // well. An unchanged netindex matters most, since a lost token would bring a new account instead
  // of an error.
  const NetDataLogin again = Guest(host.netindex, host.regtoken, "0.1.0", host.gametoken);
  EXPECT_EQ(again.netindex, host.netindex);
  EXPECT_EQ(again.gametoken, host.gametoken);
  const NetDataLogin ownerAgain = EmailLogin("owner@mail.ru", "owner pass", owner.regtoken);
  EXPECT_EQ(ownerAgain.error, "3");
  EXPECT_EQ(ownerAgain.netindex, owner.netindex);
  EXPECT_EQ(ownerAgain.regtoken, owner.regtoken);
  auto data = AccountData(Guest(guest.netindex, guest.regtoken), "Phone");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->netdatalogin.netindex, guest.netindex);
}

TEST_F(ServerTest, RepeatedRequestsOnOneConnectionAreLimited) {
  ASSERT_EQ(server_.Stop(SIGTERM), 0);
  // The address limit is set high so that only the limit per connection can take effect.
  ASSERT_TRUE(server_.Start({"--rate-connection=2", "--rate-address=1000"}));
  Client client(server_.Port());
  int limited = 0;
  for (int i = 0; i < 20; ++i) {
    auto result = client.Get("/health");
    if (result.status == 429) ++limited;
    // A limited request must still be answered; status 0 would mean there was no answer to judge.
    ASSERT_NE(result.status, 0);
  }
  // A lower bound instead of an exact number, as how many requests get through depends on how fast
  // the loop runs.
  EXPECT_GE(limited, 10);
  EXPECT_TRUE(client.Connected()) << "a limited client keeps its connection";
}

TEST_F(ServerTest, OldAppVersionIsRefused) {
  ASSERT_EQ(server_.Stop(SIGTERM), 0);
  ASSERT_TRUE(server_.Start({"--min-version=0.2.0"}));
  // A version that is empty or not a number is refused like an old one. Below, "1.0" passes
  // against 0.2.0, so a version need not have three parts.
  for (const char* version : {"0.1.0", "0", "", "abc"}) {
    const NetDataLogin reply = Guest("", "", version);
    EXPECT_EQ(reply.error, "1000") << version;
    // A refused app is not given an account either.
    EXPECT_TRUE(reply.netindex.empty());
  }
  EXPECT_EQ(Guest("", "", "0.2.0").error, "2");
  EXPECT_EQ(Guest("", "", "1.0").error, "2");
}

TEST_F(ServerTest, SigtermShutsDownCleanly) {
  Client idle(server_.Port()); // an idle keep-alive connection must not hold the shutdown up
  ASSERT_TRUE(idle.Connected());
  // No value means the process was still running after five seconds. A value is a wait status, so
  // it is first checked for a normal exit and only then for the exit code.
  auto status = server_.Stop(SIGTERM, std::chrono::seconds(5));
  ASSERT_TRUE(status.has_value()) << "did not exit";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_NE(server_.Log().find("event=stopped"), std::string::npos);
}

// SIGKILL cannot be caught, so no shutdown code gets to save anything. What is found after the
// restart had to be stored before the replies went out.
TEST_F(ServerTest, KilledServerKeepsEveryAnsweredWrite) {
  const NetDataLogin guest = Guest();
  ASSERT_EQ(Register("kill@mail.ru", "pw before the kill"), "1");
  auto status = server_.Stop(SIGKILL);
  ASSERT_TRUE(status && WIFSIGNALED(*status));

  ASSERT_TRUE(server_.Start()) << server_.Log();
  const NetDataLogin again = Guest(guest.netindex, guest.regtoken, "0.1.0", guest.gametoken);
  // A lost guest would not show as an error: the login would succeed with a new netindex.
  EXPECT_EQ(again.netindex, guest.netindex);
  EXPECT_EQ(again.gametoken, guest.gametoken);
  EXPECT_EQ(EmailLogin("kill@mail.ru", "pw before the kill").error, "3");
  Client browser(server_.Port());
  // The link was never opened before the kill, so it tests that the pending confirmation was
  // stored too, not just the account.
  EXPECT_EQ(browser.Get(LatestLink()).status, 200) << "the link from before the kill still works";
}

TEST(ServerStart, RefusesWithoutASecret) {
  const std::string binary = DURAK_SERVER_BINARY;
  for (const std::string& args : {std::string(""), std::string(" --secret-code-file=/nonexistent"),
                                  std::string(" --listen=nonsense")}) {
    // env -u removes the variable for this command, so a secret set in the developer's shell
    // cannot make the server start. Output is thrown away, as only the exit status counts.
    const std::string command = "env -u DURAK_SECRET_CODE " + binary + args +
                                " --database=/nonexistent/x.sqlite >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A crash by signal is not accepted as a refusal; the command must end by itself with a code
    // other than 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << args;
  }
  // The status of a pipeline is that of its last command, so 0 means grep found the option in the
  // help text. The lone -- keeps grep from taking --leave-after as an option of its own.
  const int help = std::system((binary + " --help | grep -q -- --leave-after").c_str());
  EXPECT_EQ(help, 0);
}

} // namespace
} // namespace durak::server::testing
