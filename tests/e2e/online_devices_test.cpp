// The whole online system at once: the real durak-server on 127.0.0.1 with its own database, and
// three phones, each the app's screen in a process of its own with its own preference and
// credential files, driven only through their screens. Every phone comes in as a guest; two of
// them register, follow the mailed link, log in by e-mail and put up a picture through the
// account page the app opens; one makes a game that admits bots, the others find it in the lobby
// and join, the countdown runs, the server seats a bot and deals, and the people play it out.
// On the way they talk and befriend each other from the player menu, and afterwards the server
// has the friend and the like and the online top table has the confirmed finisher's score.

#include "online/online_rig.h"
#include "phone_process.h"
#include "server/server_process.h"
#include "text/localization_text.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <thread>

namespace durak::e2e {
namespace {

using server::testing::ServerProcess;
namespace text = LocalizationText;

#define ASSERT_REPLY(reply) ASSERT_TRUE((reply).ok) << (reply).why

// The seconds of a command that waits for a login or a registration: each waits for a password
// hash (an e-mail login without an address too, against a stand-in), which the server computes at
// the lowest priority, so on a machine busy with other work one takes many seconds. The client's
// request gives up after 20 s and is sent again; this covers both.
constexpr double kLogin = 60;

// What a browser gets back: the status, the body and the headers the account page uses.
struct WebPage {
  int status = 0;
  std::string body, cookie, location;
};

WebPage Fetch(uint16_t port, const std::string& method, const std::string& target,
              const std::string& cookie = "", const std::string& body = "",
              const std::string& contentType = "") {
  namespace http = boost::beast::http;
  boost::asio::io_context ioc;
  boost::beast::tcp_stream stream(ioc);
  WebPage page;
  boost::beast::error_code ec;
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return page;
  http::request<http::string_body> request{http::string_to_verb(method), target, 11};
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  request.set(http::field::user_agent, "Mozilla/5.0 (X11; Linux x86_64)");
  if (!cookie.empty()) request.set(http::field::cookie, cookie);
  if (method == "POST") {
    request.set(http::field::content_type, contentType);
    request.body() = body;
    request.prepare_payload();
  }
  stream.expires_after(std::chrono::seconds(10));
  http::write(stream, request, ec);
  if (ec) return page;
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(4 * 1024 * 1024);
  http::read(stream, buffer, parser, ec);
  if (ec) return page;
  const auto& response = parser.get();
  page.status = static_cast<int>(response.result_int());
  page.body = response.body();
  const std::string cookieHeader(response[http::field::set_cookie]);
  page.cookie = cookieHeader.substr(0, cookieHeader.find(';'));
  page.location = std::string(response[http::field::location]);
  return page;
}

// The account page as a browser uses it: the address the app opened asks to sign in, and its
// button signs in and hands a cookie; the page's avatar form is posted as multipart/form-data with
// the form's own fields and the picture file. The page that comes back after the upload.
WebPage UploadAvatar(uint16_t port, const std::string& address, const std::string& png) {
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  if (!address.starts_with(origin)) return {};
  // The address the app opened asks first; its button signs in.
  const WebPage ask = Fetch(port, "GET", address.substr(origin.size()));
  std::smatch button;
  static const std::regex signinForm("<form method=\"post\" action=\"([^\"]+)\">"
                                     "<input type=\"hidden\" name=\"signin\" value=\"([^\"]+)\">"
                                     "<input type=\"hidden\" name=\"csrf\" value=\"([^\"]+)\">");
  if (!std::regex_search(ask.body, button, signinForm)) return ask;
  const WebPage signin = Fetch(port, "POST", button[1], ask.cookie,
                               "signin=" + server::testing::Encode(std::string(button[2])) +
                                   "&csrf=" + std::string(button[3]),
                               "application/x-www-form-urlencoded");
  if (signin.status != 303 || signin.cookie.empty()) return signin;
  const WebPage page = Fetch(port, "GET", signin.location, signin.cookie);
  // The avatar form: its action, its hidden fields.
  std::smatch form;
  static const std::regex avatarForm(
      "<form method=\"post\" action=\"([^\"]+)\" enctype=\"multipart/form-data\">"
      "<input type=\"hidden\" name=\"csrf\" value=\"([^\"]+)\">"
      "<input type=\"hidden\" name=\"action\" value=\"(avatar)\">");
  if (!std::regex_search(page.body, form, avatarForm)) return page;
  std::string action = form[1];
  for (size_t at; (at = action.find("&amp;")) != std::string::npos;)
    action.replace(at, 5, "&");
  const std::string boundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
  std::string body;
  const auto field = [&](const std::string& name, const std::string& value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
            value + "\r\n";
  };
  field("csrf", form[2]);
  field("action", form[3]);
  body += "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"me.png\"\r\n"
          "Content-Type: image/png\r\n\r\n" +
          png + "\r\n--" + boundary + "--\r\n";
  const WebPage posted =
      Fetch(port, "POST", action, signin.cookie, body, "multipart/form-data; boundary=" + boundary);
  if (posted.status != 303) return posted;
  return Fetch(port, "GET", posted.location, signin.cookie);
}

// Sends the command to every phone, then collects the answers: the phones carry it out at once.
std::vector<PhoneReply> Together(const std::vector<PhoneProcess*>& phones,
                                 const std::string& command, double seconds) {
  for (PhoneProcess* phone : phones)
    phone->Send(command, seconds);
  std::vector<PhoneReply> replies;
  for (PhoneProcess* phone : phones)
    replies.push_back(phone->Await());
  return replies;
}

struct Colour {
  int r, g, b;
};

// A badge's colour at its centre, as the phone reports it, near the uploaded one (the server
// scales the picture).
bool Near(const std::string& shown, const Colour& colour) {
  int r = -1, g = -1, b = -1;
  if (std::sscanf(shown.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return false;
  return std::abs(r - colour.r) < 8 && std::abs(g - colour.g) < 8 && std::abs(b - colour.b) < 8;
}

// The player menu of a tap on the player's badge. The table closes its dialogs when a turn's
// time runs low, so a person whose menu went taps again.
PhoneReply PlayerMenu(PhoneProcess& phone, const std::string& netindex) {
  PhoneReply reply;
  for (int attempt = 0; attempt < 5; ++attempt) {
    reply = phone.Do("tapbadge " + netindex);
    if (reply.ok && reply["dialog"] == "1") return reply;
  }
  reply.ok = false;
  reply.why += " no player menu after five taps";
  return reply;
}

// The menu's button `label` pressed; `menu` gets what the menu offered. The answer is what the
// screen shows after the press.
PhoneReply ChooseInPlayerMenu(PhoneProcess& phone, const std::string& netindex,
                              const std::string& label, PhoneReply* menu = nullptr) {
  PhoneReply reply;
  for (int attempt = 0; attempt < 3; ++attempt) {
    reply = PlayerMenu(phone, netindex);
    if (!reply.ok) return reply;
    if (menu) *menu = reply;
    const std::vector<std::string> offered = reply.List("buttons");
    if (std::find(offered.begin(), offered.end(), label) == offered.end()) {
      phone.Do("dismiss");
      reply.ok = false;
      reply.why = "the menu offers no \"" + label + "\": " + reply["buttons"];
      return reply;
    }
    reply = phone.Do("press " + label);
    if (reply.ok) return reply;
  }
  return reply;
}

// Whether the phone shows the chat bubble within a few seconds.
bool Shows(PhoneProcess& phone, const std::string& bubble) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::vector<std::string> shown = phone.Do("bubbles").List("bubbles");
    if (std::find(shown.begin(), shown.end(), bubble) != shown.end()) return true;
    phone.Do("wait", 0.2);
  }
  return false;
}

// The lines of a log that hold `word`.
std::string Lines(const std::string& log, const std::string& word) {
  std::istringstream in(log);
  std::string found;
  for (std::string line; std::getline(in, line);)
    if (line.find(word) != std::string::npos) found += line + "\n";
  return found;
}

class OnlineDevicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start(
        {"--rate-connection=0", "--rate-address=0", "--rate-account=0", "--lobby-wait=5"}));
  }

  // The link of the mail sent to `address`, as a path on the server.
  std::string MailedLink(const std::string& address) const {
    for (const std::string& mail : server_.Mails()) {
      std::smatch link;
      if (mail.find("To: " + address) != std::string::npos &&
          std::regex_search(mail, link, std::regex(R"(http://127\.0\.0\.1:\d+(/\S+))"))) {
        return link[1];
      }
    }
    return "";
  }

  ServerProcess server_;
};

TEST_F(OnlineDevicesTest, ThreePhonesMeetPlayTalkBefriendAndScore) {
  const uint16_t port = server_.Port();
  PhoneProcess anna({.port = port, .model = "Anna phone", .seed = 31, .locale = "ru_RU.UTF-8"});
  PhoneProcess boris({.port = port, .model = "Boris phone", .seed = 32, .locale = "en_US.UTF-8"});
  PhoneProcess vera({.port = port, .model = "Vera phone", .seed = 33, .locale = "ru_RU.UTF-8"});
  const std::vector<PhoneProcess*> all{&anna, &boris, &vera};
  const std::vector<PhoneProcess*> accounts{&anna, &boris};

  // Each phone opens the online panel and comes in as a guest of its own.
  std::set<std::string> guests;
  for (const PhoneReply& reply : Together(all, "open", kLogin)) {
    ASSERT_REPLY(reply);
    EXPECT_EQ(reply["guest"], "1");
    EXPECT_EQ(reply["activation"], "0");
    guests.insert(reply["netindex"]);
  }
  EXPECT_EQ(guests.size(), 3u);

  // Two of them register in the login dialog, follow the mailed link and log in by e-mail.
  const std::map<PhoneProcess*, std::string> mail{{&anna, "anna@mail.ru"},
                                                  {&boris, "boris@mail.ru"}};
  for (PhoneProcess* phone : accounts)
    phone->Send("register " + mail.at(phone) + " Pa55-" + phone->Name().substr(0, 4), kLogin);
  for (PhoneProcess* phone : accounts) {
    const PhoneReply reply = phone->Await();
    ASSERT_REPLY(reply);
    EXPECT_TRUE(reply["info"] == text::index46.ru || reply["info"] == text::index46.en)
        << reply["info"];
    const std::string link = MailedLink(mail.at(phone));
    ASSERT_FALSE(link.empty()) << "no mail to " << mail.at(phone);
    server::testing::Client browser(port);
    ASSERT_EQ(browser.Get(link).status, 200);
  }
  std::map<PhoneProcess*, std::string> id;
  for (PhoneProcess* phone : accounts) {
    const PhoneReply reply = phone->Do("enter", kLogin);
    ASSERT_REPLY(reply);
    EXPECT_EQ(reply["activation"], "2");
    EXPECT_EQ(reply["account"], "1") << "the log-out area of an e-mail account";
    EXPECT_EQ(reply["dialog"], "0") << "the login closes the dialog";
    id[phone] = reply["netindex"];
  }
  id[&vera] = vera.Do("account")["netindex"];

  // Both put up a picture on the account page the app opens in the browser, then come back.
  const std::map<PhoneProcess*, Colour> colour{{&anna, {200, 40, 60}}, {&boris, {30, 90, 210}}};
  for (PhoneProcess* phone : accounts) {
    const PhoneReply opened = phone->Do("cabinet");
    ASSERT_REPLY(opened);
    EXPECT_EQ(opened["panel"], "0") << "the online panel goes while the browser is open";
    const Colour c = colour.at(phone);
    const WebPage page = UploadAvatar(port, opened["address"],
                                      online_testing::SolidPng(64, 48, static_cast<uint8_t>(c.r),
                                                               static_cast<uint8_t>(c.g),
                                                               static_cast<uint8_t>(c.b)));
    ASSERT_EQ(page.status, 200) << page.body.substr(0, 400);
    EXPECT_NE(page.body.find("/image/users/av" + id[phone] + ".png"), std::string::npos);
    const PhoneReply back = phone->Do("open", kLogin);
    ASSERT_REPLY(back);
    EXPECT_EQ(back["account"], "1") << "the stored login signs in again";
  }

  // Anna makes a game of four that admits bots; Boris and Vera find it in the lobby and join.
  const PhoneReply made = anna.Do("make 4 0 1", 10);
  ASSERT_REPLY(made);
  EXPECT_EQ(made["title"], text::index21.ru);
  EXPECT_EQ(made["players"], "4");
  EXPECT_EQ(made["robotplay"], "1");
  std::set<std::string> seats{"0"};
  for (const PhoneReply& joined : Together({&boris, &vera}, "join " + made["game"], 10)) {
    ASSERT_REPLY(joined);
    seats.insert(joined["seat"]);
  }
  EXPECT_EQ(seats, (std::set<std::string>{"0", "1", "2"}));

  // The countdown runs in the waiting dialog until the server seats a bot and deals.
  const std::vector<PhoneReply> tables = Together(all, "waittable", 20);
  for (const PhoneReply& table : tables) {
    ASSERT_REPLY(table);
    EXPECT_EQ(table["waiting"], "0") << "the table hides the waiting dialog";
    EXPECT_EQ(table.List("players"), tables[0].List("players"));
    EXPECT_EQ(table.List("types"), (std::vector<std::string>{"2", "2", "2", "0"}));
    std::vector<int> countdown;
    for (const std::string& shown : table.List("countdown"))
      countdown.push_back(std::atoi(shown.c_str()));
    EXPECT_GE(countdown.size(), 2u) << table["countdown"];
    EXPECT_TRUE(std::is_sorted(countdown.rbegin(), countdown.rend())) << table["countdown"];
  }

  // The pictures come on the badges of both accounts on every phone; Vera has none.
  for (PhoneProcess* phone : all) {
    PhoneReply badges;
    for (int attempt = 0; attempt < 20; ++attempt) {
      badges = phone->Do("badges");
      ASSERT_REPLY(badges);
      if (Near(badges[id[&anna]], colour.at(&anna)) && Near(badges[id[&boris]], colour.at(&boris)))
        break;
      phone->Do("wait", 0.2);
    }
    EXPECT_TRUE(Near(badges[id[&anna]], colour.at(&anna)))
        << phone->Name() << " " << badges[id[&anna]];
    EXPECT_TRUE(Near(badges[id[&boris]], colour.at(&boris)))
        << phone->Name() << " " << badges[id[&boris]];
    EXPECT_EQ(badges[id[&vera]], "default") << phone->Name();
  }

  // Before anybody is out: the player menus. A guest is offered statistics and a message only.
  const PhoneReply guestMenu = PlayerMenu(vera, id[&anna]);
  ASSERT_REPLY(guestMenu);
  EXPECT_EQ(guestMenu["title"], "Annaphone");
  EXPECT_EQ(guestMenu.List("buttons"), (std::vector<std::string>{std::string(text::index57.ru),
                                                                 std::string(text::index54.ru)}));
  EXPECT_EQ(vera.Do("dismiss")["dialog"], "0");

  // Boris, in English, picks a phrase for Anna; her Russian phone shows it in Russian.
  const TextPair& phrase = text::MessageText()[2];
  std::vector<std::string> english;
  for (const TextPair& each : text::MessageText())
    english.emplace_back(each.en);
  PhoneReply menu, sent;
  for (int attempt = 0; attempt < 3 && !sent.ok; ++attempt) {
    const PhoneReply phrases =
        ChooseInPlayerMenu(boris, id[&anna], std::string(text::index54.en), &menu);
    ASSERT_REPLY(phrases);
    EXPECT_EQ(phrases["title"], text::index54.en);
    EXPECT_EQ(phrases.List("buttons"), english);
    sent = boris.Do("press " + std::string(phrase.en));
  }
  ASSERT_REPLY(sent);
  EXPECT_EQ(sent["dialog"], "0");
  EXPECT_EQ(menu["title"], "Annaphone");
  EXPECT_EQ(menu.List("buttons"),
            (std::vector<std::string>{std::string(text::index57.en), std::string(text::index54.en),
                                      std::string(text::index56.en), std::string(text::index76.en),
                                      std::string(text::index55.en)}));
  EXPECT_TRUE(Shows(anna, std::string(phrase.ru))) << anna.Do("bubbles")["bubbles"];

  // Anna offers Boris her friendship, then a like; each is announced to him as she wrote it.
  ASSERT_REPLY(ChooseInPlayerMenu(anna, id[&boris], std::string(text::index56.ru)));
  EXPECT_TRUE(Shows(boris, std::string(text::index58.ru))) << boris.Do("bubbles")["bubbles"];
  // A request makes friends only once it is answered with one.
  ASSERT_REPLY(ChooseInPlayerMenu(boris, id[&anna], std::string(text::index56.en)));
  ASSERT_REPLY(ChooseInPlayerMenu(anna, id[&boris], std::string(text::index76.ru), &menu));
  const std::vector<std::string> offered = menu.List("buttons");
  EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string(text::index56.ru)), 0)
      << "a friend request goes once a game";
  EXPECT_TRUE(Shows(boris, std::string(text::index76.ru))) << boris.Do("bubbles")["bubbles"];

  for (PhoneProcess* phone : all)
    EXPECT_TRUE(phone->Do("autoplay on").ok);

  // The people play it out through their tables; all three agree on how it ended.
  std::string digest;
  std::vector<std::string> results;
  for (const PhoneReply& end : Together(all, "waitend", 40)) {
    ASSERT_REPLY(end);
    if (digest.empty()) digest = end["digest"];
    EXPECT_EQ(end["digest"], digest);
    EXPECT_EQ(end["endbutton"], "1");
    results = end.List("results");
  }

  // Back in the lobby the server's account data have Anna among Boris's friends and likers, and
  // Boris among Anna's friends.
  for (const PhoneReply& lobby : Together(all, "endgame", kLogin))
    ASSERT_REPLY(lobby);
  const PhoneReply borisData = boris.Do("account");
  EXPECT_EQ(borisData.List("friends"), std::vector<std::string>{id[&anna]});
  EXPECT_EQ(borisData.List("likers"), std::vector<std::string>{id[&anna]});
  EXPECT_EQ(anna.Do("account").List("friends"), std::vector<std::string>{id[&boris]});
  EXPECT_TRUE(anna.Do("account").List("likers").empty());

  // Every confirmed player who finished with points sent his score to the server, and the online
  // top table, opened from the online panel, has him with those points.
  const PhoneReply top = anna.Do("top", 10);
  ASSERT_REPLY(top);
  EXPECT_EQ(top["title"], text::index53.ru);
  const std::vector<std::string> rows = top.List("rows");
  const std::string serverLog = server_.Log();
  int32_t scored = 0;
  for (const std::string& result : results) {
    // netindex:result:score
    const std::string netindex = result.substr(0, result.find(':'));
    const int32_t score = std::atoi(result.substr(result.rfind(':') + 1).c_str());
    PhoneProcess* phone = netindex == id[&anna] ? &anna : netindex == id[&boris] ? &boris : nullptr;
    if (!phone || score <= 0) continue;
    ++scored;
    EXPECT_TRUE(std::regex_search(serverLog, std::regex("score_report.*account=" + netindex +
                                                        " .*exp=" + std::to_string(score) + "\\b")))
        << "no score report of " << netindex << " with " << score << " in:\n"
        << Lines(serverLog, "score_report");
    const std::string row =
        phone->Name().substr(0, phone->Name().find(' ')) + "phone:" + std::to_string(score);
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), row) != rows.end())
        << row << " is not in the online top table: " << top["rows"];
  }
  EXPECT_GE(scored, 1) << "one of the two accounts at least is not the fool: " << top["rows"];

  // The phones end by themselves, with nothing for the sanitizers to report.
  for (PhoneProcess* phone : all)
    EXPECT_TRUE(phone->Quit()) << phone->Name() << ":\n" << phone->LogTail();

  // Boris's phone switched on again signs in to his account from its own stores.
  PhoneProcess again({.port = port,
                      .model = "Boris phone",
                      .seed = 36,
                      .locale = "en_US.UTF-8",
                      .dir = boris.Dir()});
  const PhoneReply signedIn = again.Do("open", kLogin);
  ASSERT_REPLY(signedIn);
  EXPECT_EQ(signedIn["account"], "1");
  EXPECT_EQ(signedIn["netindex"], id[&boris]);
  EXPECT_TRUE(again.Quit()) << again.LogTail();
}

// A phone that stops answering, or is gone, fails its command with its last log lines instead of
// holding up the test.
TEST_F(OnlineDevicesTest, APhoneThatHangsOrDiesFailsItsCommandAndSaysWhy) {
  PhoneProcess stuck({.port = server_.Port(), .model = "Stuck phone", .seed = 34});
  PhoneProcess gone({.port = server_.Port(), .model = "Gone phone", .seed = 35});
  for (PhoneProcess* phone : {&stuck, &gone}) {
    ASSERT_REPLY(phone->Do("account", 20));
    phone->margin = 0.5;
  }
  kill(stuck.Pid(), SIGSTOP);
  const PhoneReply hung = stuck.Do("account", 1);
  EXPECT_FALSE(hung.ok);
  EXPECT_NE(hung.why.find("hung"), std::string::npos) << hung.why;
  EXPECT_NE(hung.why.find("> account"), std::string::npos) << "the log's last lines: " << hung.why;

  kill(gone.Pid(), SIGKILL);
  const PhoneReply died = gone.Do("account", 1);
  EXPECT_FALSE(died.ok);
  EXPECT_NE(died.why.find("died (signal 9)"), std::string::npos) << died.why;
}

} // namespace
} // namespace durak::e2e
