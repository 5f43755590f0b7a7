// What the client does without a server: the two input checks, the deployment settings file and
// the forms it sends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/app_version.h"
#include "model/core_controller.h"
#include "online/deployment_settings.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/http/curl_http_client.h"

namespace durak {
namespace {

// The limit of 20 is spent on raw characters, so dropped ones still use it up. In the first row
// the twentieth is the space after "2)", so "128" is lost although only 13 characters survive the
// cleaning.
TEST(NetChecksTest, CheckOnlyAlphaNumericString) {
  // Nineteen letters leave room for one unit, so the two-unit emoji straddles the limit: its first
  // half is unit 20 and is dropped, and the "b" behind it is already cut off.
  const std::string nineteen(19, 'a');
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      // Cut to 20 characters first, then cleaned.
      {"ABC Phone-7 (Rev 2) 128", "ABCPhone7Rev2"},
      {"12345678901234567890XYZ", "12345678901234567890"},
      // Cyrillic а-я and А-Я stay; ё and Ё are outside those ranges.
      {"Ёжик-2", "жик2"},
      {"Привет, Мир!", "ПриветМир"},
      {"абвгдежзийклмнопрстуфхцчш", "абвгдежзийклмнопрсту"},
      {"façade Ÿ", "faade"},
      {"", ""},
      {"-- (+) --", ""},
      // A character outside the BMP counts as two; cut in half at the limit, it goes.
      {"a😀b", "ab"},
      {nineteen + "😀b", nineteen},
      // Bytes that are not UTF-8 are characters that match nothing.
      {"\xff\xfe"
       "ab\xc3",
       "ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetController::CheckOnlyAlphaNumericString(c.text), c.expected) << c.text;
  }
}

TEST(NetChecksTest, CheckEmail) {
  const struct {
    std::string text;
    bool expected;
  } cases[] = {
      {"name@example.com", true},
      {"first.last+tag@mail.example.org", true},
      {"a@b.c", true},
      // The pattern's dots match any character.
      {"name@examplexcom", true},
      // Not anchored: found inside the text.
      {"Name@example.com", true},
      {"write to name@example.com today", true},
      {"name@Example.com", false},
      {"name@a", false},
      {"name@", false},
      {"@example.com", false},
      {"no address here", false},
      {"", false},
      {std::string(300, 'x') + "@example.com", true},
      // Far longer than any address: refused without running the matcher.
      {std::string(100000, 'a') + "@example.com", false},
      {std::string(5000, '@'), false},
  };
  for (const auto& c : cases) {
    // Only the first 60 characters go into the failure message, which keeps the very long rows
    // readable.
    EXPECT_EQ(NetController::CheckEmail(c.text), c.expected) << c.text.substr(0, 60);
  }
}

// Gives each test a temporary directory of its own and a log whose lines are kept in memory, so a
// test can check both the settings loaded and what was said about them.
class DeploymentSettingsTest : public ::testing::Test {
protected:
  DeploymentSettingsTest() {
    // mkdtemp writes the generated name over the six X, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/durak-deploy-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    // The sink gets a view, so each line is copied into a string that can outlive the call.
    log_.SetSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~DeploymentSettingsTest() override { std::filesystem::remove_all(dir_); }

  // Runs one load from a fresh state. A null pointer means that no file exists, which is different
  // from an empty file.
  DeploymentSettings Load(const std::string* content) {
    const std::filesystem::path path = dir_ / "deployment.json";
    // Rows of one test share the path, so the file of the previous row has to go first or the "no
    // file" case could read it. Removing a missing file is not an error.
    std::filesystem::remove(path);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    if (content) std::ofstream(path) << *content;
    lines_.clear();
    return LoadDeploymentSettings(path, log_);
  }
  // Each line ends in a newline, so a phrase searched for cannot match across two log lines.
  std::string Logged() const {
    std::string all;
    for (const std::string& line : lines_)
      all += line + "\n";
    return all;
  }

  std::filesystem::path dir_;
  Log log_;
  std::vector<std::string> lines_;
};

// Fields missing from a valid file keep their defaults, and an unknown key such as "x" is ignored.
// One field of the wrong type discards the whole file. The trailing slash of the host is removed.
TEST_F(DeploymentSettingsTest, FileOrDefaults) {
  const std::string secret = "Abc_0123456789abcdefghijklmnopqrstuvw";
  // A malformed secret is logged, which would break the row that expects silence, so the form is
  // checked first.
  ASSERT_TRUE(SecretCodeWellFormed(secret));
  DeploymentSettings full;
  full.host = "https://durak.example.org";
  full.secret_code = secret;
  full.gamename = "g";
  full.scorename = "s";
  full.site = "https://example.org";
  DeploymentSettings partial;
  partial.host = "https://other.example.org";
  const DeploymentSettings defaults;

  const struct {
    const char* what;
    std::optional<std::string> content;
    DeploymentSettings expected;
    const char* logged; // a part of the log, or nullptr for none
  } cases[] = {
      {"no file", std::nullopt, defaults, "using a local server"},
      {"every field, host with a slash",
       R"({"host": "https://durak.example.org/", "secret_code": ")" + secret +
           R"(", "gamename": "g", "scorename": "s", "site": "https://example.org", "x": 1})",
       full, nullptr},
      {"some fields", R"({"host": "https://other.example.org"})", partial, nullptr},
      {"not JSON", "host = x", defaults, "not a JSON object"},
      {"an array", "[1, 2]", defaults, "not a JSON object"},
      {"a field of the wrong type", R"({"host": 8080})", defaults, "not a JSON object"},
      {"not a web address", R"({"host": "ftp://example.org"})", defaults, "http:// or https://"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DeploymentSettings got = Load(c.content ? &*c.content : nullptr);
    EXPECT_EQ(got, c.expected);
    if (c.logged) {
      EXPECT_NE(Logged().find(c.logged), std::string::npos) << Logged();
    } else {
      // A null entry demands an empty log, it does not skip the check.
      EXPECT_TRUE(lines_.empty()) << Logged();
    }
  }
}

// The form check only warns: the secret is still taken over as written. The log has to mention the
// problem without quoting the value.
TEST_F(DeploymentSettingsTest, SecretOfTheWrongFormIsUsedButNeverLogged) {
  const std::string secret = "short-secret";
  const std::string content = R"({"secret_code": ")" + secret + R"("})";
  const DeploymentSettings got = Load(&content);
  EXPECT_EQ(got.secret_code, secret);
  EXPECT_NE(Logged().find("client secret"), std::string::npos);
  EXPECT_EQ(Logged().find(secret), std::string::npos);
}

TEST(NetFormsTest, FieldsInTheirOrder) {
  // The loop comes first because the HTTP client and the canvas are built on it, and locals are
  // destroyed in reverse order.
  Loop loop;
  CurlHttpClient http(loop);
  CoreController core;
  Canvas canvas(loop);
  NetController& net = canvas.AddChild("net").AddComponent<NetController>(core, http);
  DeploymentSettings settings;
  settings.secret_code = "S";
  settings.gamename = "G";
  settings.scorename = "N";
  // Settings and game_id must be in place before the table below, since its initializer already
  // builds every form.
  net.ApplySettings(settings);
  net.game_id = "77";
  NetDataLogin local;
  local.netindex = "5";
  local.regtoken = "R";
  local.gametoken = "T";
  ConfigSystem config;
  config.login = "a@b.c";
  config.password = "p";
  // Differs from the "R" of the login data, so a form that takes its token from the wrong source
  // is noticed.
  config.regtoken = "CR";
  Player player;
  player.netdatalogin = local;

  using Names = std::vector<std::string>;
  // The names leave out secret_code, which the loop checks separately as the first field of every
  // form.
  const struct {
    const char* script;
    HttpForm form;
    Names names;
  } cases[] = {
      {"login", net.FormLogin(config), {"login", "password", "regtoken"}},
      {"loginfree",
       net.FormLoginFree(local),
       {"netindex", "regtoken", "gametoken", "netversion", "gamename"}},
      {"passworddrop", net.FormDropPassword(config), {"password", "login"}},
      {"accountregistration",
       net.FormRegistration(config, "Ivan"),
       {"login", "password", "playername"}},
      {"datagetscore", net.FormDataGetScore(player), {"scorename", "lang", "data"}},
      {"datasendscore",
       net.FormDataSendScore("5", {}, "R"),
       {"scorename", "netindex", "data", "regtoken"}},
      {"datagettopscores", net.FormDataGetTopScore(), {"scorename", "lang", "field"}},
      {"gamemake", net.FormGameMake({}), {"gamename", "data", "clientseed", "bots"}},
      {"gamejoin", net.FormGameJoin(player, "9"), {"data", "game_id", "clientseed"}},
      {"gamelist",
       net.FormGameList(local),
       {"gamename", "regtoken", "netindex", "lang", "indexfield", "ver"}},
      {"gametable", net.FormGameTable(3, local), {"game_id", "turnscount", "regtoken", "netindex"}},
      {"gameturn", net.FormGameTurn({}), {"data"}},
      {"gameclose", net.FormGameClose(local), {"netindex", "game_id", "regtoken"}},
      {"gamemessage",
       net.FormSendChat("hi", "8", local),
       {"message", "tonetindex", "fromindex", "game_id", "regtoken"}},
      {"accountsendclaim", net.FormSendClaim("8", local), {"tonetindex", "netindex", "regtoken"}},
      {"accountaddfriend",
       net.FormSendAddFriend("8", local),
       {"tonetindex", "netindex", "regtoken"}},
      {"accountlike", net.FormSendLike("8", local), {"tonetindex", "netindex", "regtoken"}},
      {"loginclose", net.FormLoginClose(local), {"netindex", "game_id", "regtoken"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Names names;
    for (const auto& field : c.form.Fields())
      names.push_back(field.first);
    // Stops the test on an empty form, where front() and begin() + 1 below would be undefined.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "secret_code");
    EXPECT_EQ(c.form.Fields().front().second, "S");
    EXPECT_EQ(Names(names.begin() + 1, names.end()), c.names);
  }
  // A few values that come from elsewhere than the arguments.
  EXPECT_EQ(net.FormLoginFree(local).Value("netversion"), AppVersion());
  // The table number comes from the controller's game_id, while turnscount is the argument turned
  // into text.
  EXPECT_EQ(net.FormGameTable(3, local).Value("game_id"), "77");
  EXPECT_EQ(net.FormGameTable(3, local).Value("turnscount"), "3");
  EXPECT_EQ(net.FormDataGetTopScore().Value("scorename"), "N");
  EXPECT_EQ(net.FormLogin(config).Value("regtoken"), "CR");
  // The sender is the netindex of the login data, "5"; the "8" passed in is the recipient.
  EXPECT_EQ(net.FormSendChat("hi", "8", local).Value("fromindex"), "5");
}

} // namespace
} // namespace durak
