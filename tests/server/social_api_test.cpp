// Scores, avatars, player actions, chat and the account page against the real durak-server on
// 127.0.0.1. Accounts and credited scores are seeded through the Store on the server's own
// database file (the game side credits scores; no endpoint does); everything checked goes over
// HTTP.

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <sqlite3.h>

#include <map>
#include <regex>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "base/json.h"
#include "model/enums.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "model/player.h"
#include "model/score_controller.h"
#include "server/games/score_credit.h"
#include "server/store/open_store.h"
#include "server/store/secrets.h"
#include "server/web/avatar_image.h"
#include "server/web/cabinet.h"
#include "server/web/multipart.h"
#include "server_process.h"
#include "test_png.h"

namespace durak::server::testing {
namespace {

// A credit as a refereed game makes it, outside a game.
bool Credit(Store& store, int64_t id, const std::string& table, int32_t field, int32_t points,
            std::optional<bool> won, const std::string& date) {
  // The new statistics are computed from the stored ones and written back, so repeated credits
  // build on each other: 30 and then 20 points leave 50.
  return store.PutStatistics(
      id, table, CreditedStatistics(store.Statistics(id, table), field, points, won, date));
}

const std::string kLogin = "/multiv3/multilogin/";
const std::string kGame = "/multiv3/multigame/";
const std::string kCabinet = kLogin + "cabinet.php";

// A whole HTTP exchange with the headers both ways, one connection per request.
struct WebResult {
  // Stays 0 when connecting, writing or reading fails, so a test can tell "no reply" from every
  // HTTP status.
  int status = 0;
  std::string body;
  // A multimap, because a reply may carry the same header more than once.
  std::multimap<std::string, std::string> headers; // names lower case
  // The lookup is exact, so `name` has to be given in lower case. A header that is absent gives
  // "", the same as one with an empty value.
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// Does connect, write and read one after the other with blocking calls, and gives back what it has
// (status 0) at the first error. `contentType` and `body` go out only with a POST; a GET ignores
// them. Client keeps only a few reply headers, while this keeps all of them for the tests of
// redirects, cookies and policies.
WebResult Exchange(uint16_t port, const std::string& method, const std::string& target,
                   const std::string& body = "", const std::string& contentType = "",
                   const std::string& cookie = "") {
  namespace http = boost::beast::http;
  boost::asio::io_context ioc;
  boost::beast::tcp_stream stream(ioc);
  WebResult result;
  boost::beast::error_code ec;
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return result;
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1");
  if (!cookie.empty()) req.set(http::field::cookie, cookie);
  if (method == "POST") {
    req.set(http::field::content_type, contentType);
    req.body() = body;
    // Derives Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
  }
  stream.expires_after(std::chrono::seconds(20));
  http::write(stream, req, ec);
  if (ec) return result;
  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(16 * 1024 * 1024);
  http::read(stream, buffer, parser, ec);
  if (ec) return result;
  auto& res = parser.get();
  result.status = static_cast<int>(res.result_int());
  result.body = res.body();
  for (const auto& field : res) {
    std::string name(field.name_string());
    // Header names compare without regard to case in HTTP, so they are folded once here for
    // Header(). The cast through unsigned char is needed because tolower is undefined for negative
    // values.
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    result.headers.emplace(name, std::string(field.value()));
  }
  return result;
}

// Builds a multipart/form-data body from (name, filename, data) parts. An empty filename makes a
// plain field, any other a file part with a content type of its own. Data are copied as they are,
// NUL bytes included, and names are not escaped, so they must hold no quotes. `boundary` is the
// value from the Content-Type header, without the two dashes added here.
std::string Multipart(const std::vector<std::tuple<std::string, std::string, std::string>>& parts,
                      const std::string& boundary) {
  std::string body;
  for (const auto& [name, filename, data] : parts) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!filename.empty()) {
      body += "; filename=\"" + filename + "\"\r\nContent-Type: application/octet-stream";
    }
    body += "\r\n\r\n" + data + "\r\n";
  }
  // The last delimiter has two more dashes at its end, which marks the end of the body; with
  // boundary XyZ it reads --XyZ--.
  return body + "--" + boundary + "--\r\n";
}

// Pictures made in the test, pixel by pixel: `colour(x, y)` gives RGBA.
std::string MakePng(int width, int height, auto colour) {
  // The cast makes the whole product a size_t, so that it is not computed in int.
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<uint8_t, 4> c = colour(x, y);
      // Rows lie one after another from the top, four bytes a pixel: in a picture 300 wide, pixel
      // (100, 2) starts at byte (2 * 300 + 100) * 4 = 2800.
      std::copy(c.begin(), c.end(), &pixels[(static_cast<std::size_t>(y) * width + x) * 4]);
    }
  }
  return test::EncodePng(width, height, pixels);
}

// Compresses a picture of one colour in memory with libjpeg. The calls follow the library's fixed
// order: error handler, create, destination, size and colour space, defaults, quality, start,
// rows, finish, destroy.
std::string MakeJpeg(int width, int height, std::array<uint8_t, 3> rgb) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so there are no return codes
  // to check below.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  // With a null pointer and size 0 the library allocates the buffer itself and enlarges it as
  // needed; the caller owns it afterwards and frees it below.
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Picks its defaults from in_color_space, so the input fields above have to be set first, and
  // the quality only after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row is enough, since every row of the picture is the same; the loop below hands it over
  // again for each scanline.
  std::vector<uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x)
    std::copy(rgb.begin(), rgb.end(), &row[static_cast<std::size_t>(x) * 3]);
  while (info.next_scanline < info.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  // `memory` and `size` hold their final values only after jpeg_finish_compress, and the bytes are
  // copied out before the buffer is freed.
  std::string out(reinterpret_cast<char*>(memory), size);
  jpeg_destroy_compress(&info);
  // jpeg_destroy_compress releases the library's own structures but not the output buffer.
  free(memory);
  return out;
}

// A decoded picture: `rgba` holds width * height * 4 bytes, rows from the top without gaps.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // There is no bounds check: x must be below width and y below height.
  std::array<int, 4> At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Uses libpng's simplified reading in two steps: the first reads the header and gives the size,
// the second converts the pixels to the format asked for in between. So pictures of any PNG colour
// type come out as RGBA. Data that are no PNG, or break off, give nullopt.
std::optional<Decoded> DecodePng(const std::string& bytes) {
  png_image image{};
  // The structure must be zeroed and carry this version, or libpng refuses it.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Decoded out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // The row stride 0 stands for rows packed without gaps, which is the layout At() counts on.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return std::nullopt;
  return out;
}

using Colour = std::array<uint8_t, 4>;
// kClear is green with alpha 0. The green must never show, so a scaler that averages colours
// without weighing them by alpha would be caught by a green tint.
constexpr Colour kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 255, 0, 0};

// --- The picture conversion on its own ---------------------------------------------------------

TEST(AvatarImage, CropsTheCentreSquareAndScalesIt) {
  // `name` is printed with each failed check, since all cases share the same lines.
  struct Case {
    const char* name;
    std::string bytes;
    std::array<int, 4> corner; // the output's top left pixel
    std::array<int, 4> centre;
  };
  // 300x100: red margins of 100 on both sides, a blue middle square.
  const std::string wide =
      MakePng(300, 100, [](int x, int) { return x >= 100 && x < 200 ? kBlue : kRed; });
  // 50x150: blue top and bottom thirds, red middle square; scaled up, not down.
  const std::string tall =
      MakePng(50, 150, [](int, int y) { return y >= 50 && y < 100 ? kRed : kBlue; });
  // Half transparent green, half red: the averaged edge takes no colour from the clear pixels.
  const std::string clear = MakePng(256, 256, [](int x, int) { return x < 128 ? kClear : kRed; });
  // The crop is the middle square of the shorter side. For 300x100 it begins at x = (300 - 100) /
  // 2 = 100 and covers the blue columns 100 to 199; for 50x150 it covers the red rows 50 to 99.
  // One pixel too far to a side would already bring the other colour to an edge.
  for (const Case& c : {
           Case{"wide_png", wide, {0, 0, 255, 255}, {0, 0, 255, 255}},
           Case{"tall_png", tall, {255, 0, 0, 255}, {255, 0, 0, 255}},
           Case{"transparent_half", clear, {0, 0, 0, 0}, {255, 0, 0, 255}},
       }) {
    auto png = AvatarPng(c.bytes);
    ASSERT_TRUE(png) << c.name;
    auto decoded = DecodePng(*png);
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(decoded->width, kAvatarSide) << c.name;
    EXPECT_EQ(decoded->height, kAvatarSide) << c.name;
    // Alpha is compared on its own first, because the colour of a fully transparent pixel means
    // nothing and is compared only when something is visible.
    EXPECT_EQ(decoded->At(0, 0)[3], c.corner[3]) << c.name;
    if (c.corner[3] > 0) {
      EXPECT_EQ(decoded->At(0, 0), c.corner) << c.name;
    }
    // In the half transparent picture this is the first red column. With a side of 128, output
    // column 64 covers source columns 128 and 129, both red, so the expected pixel is pure and
    // opaque.
    EXPECT_EQ(decoded->At(kAvatarSide / 2, kAvatarSide / 2), c.centre) << c.name;
  }
  // The picture has one colour, so the crop from 200x160 does not matter here. JPEG is lossy,
  // hence the tolerance of 4, and it has no alpha channel, so the result must be opaque.
  auto jpeg = AvatarPng(MakeJpeg(200, 160, {200, 30, 30}));
  ASSERT_TRUE(jpeg);
  auto decoded = DecodePng(*jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, kAvatarSide);
  const auto pixel = decoded->At(64, 64);
  EXPECT_NEAR(pixel[0], 200, 4);
  EXPECT_NEAR(pixel[1], 30, 4);
  EXPECT_EQ(pixel[3], 255);
}

// Covers input that fails at different depths: no known signature, a signature with nothing after
// it, a good header whose pixel data break off, and whole pictures that are too large.
TEST(AvatarImage, RefusesWhatIsNotAPictureOrTooLarge) {
  const std::string png = MakePng(64, 64, [](int, int) { return kRed; });
  const std::string jpeg = MakeJpeg(64, 64, {1, 2, 3});
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The oversized pictures exceed kMaxUploadSide on one side only and are 1 or 8 pixels on the
  // other. They hold few pixels, so it is the length of a side that gets them refused, not the
  // area.
  for (const Case& c : {
           Case{"empty", ""},
           Case{"text", "hello, this is not a picture"},
           Case{"gif", "GIF89a\x01\x00\x01\x00"},
           Case{"png_signature_only", png.substr(0, 8)},
           Case{"png_cut_in_half", png.substr(0, png.size() / 2)},
           Case{"jpeg_header_only", jpeg.substr(0, 20)},
           Case{"wider_than_allowed",
                MakePng(kMaxUploadSide + 1, 1, [](int, int) { return kRed; })},
           Case{"jpeg_taller_than_allowed", MakeJpeg(8, kMaxUploadSide + 8, {0, 0, 0})},
       }) {
    EXPECT_FALSE(AvatarPng(c.bytes)) << c.name;
  }
}

TEST(Multipart, ReadsFieldsAndFilesAndRefusesBrokenBodies) {
  const std::string type = "multipart/form-data; boundary=XyZ";
  // The file's data begin like a delimiter, a line break and "--Xy", but a NUL follows where the
  // boundary goes on. A parser that matches only part of the boundary, or stops at NUL, would cut
  // them. The length 8 is given because the literal would otherwise end at the NUL.
  const std::string body =
      Multipart({{"csrf", "", "abc"}, {"avatar", "me.png", std::string("\r\n--Xy\0Z", 8)}}, "XyZ");
  auto parts = ParseMultipart(type, body);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "csrf");
  EXPECT_EQ((*parts)[0].data, "abc");
  EXPECT_EQ((*parts)[1].filename, "me.png");
  EXPECT_EQ((*parts)[1].data, std::string_view("\r\n--Xy\0Z", 8)) << "binary data kept whole";
  // The boundary may also be quoted in the header, and the quotes are not part of it.
  EXPECT_TRUE(ParseMultipart("multipart/form-data; boundary=\"XyZ\"", body));

  struct Case {
    const char* name;
    std::string type, body;
  };
  // Each case breaks one thing. For "unterminated" the end delimiter with its line breaks is 2 + 2
  // + 3 + 2 + 2 = 11 bytes, so cutting 12 removes it and the last byte of the file's data.
  for (const Case& c : {
           Case{"no_boundary", "multipart/form-data", body},
           Case{"other_boundary", "multipart/form-data; boundary=Q", body},
           Case{"not_multipart", "text/plain; boundary=XyZ", body},
           Case{"unterminated", type, body.substr(0, body.size() - 12)},
           Case{"no_disposition", type, "--XyZ\r\nX: y\r\n\r\nd\r\n--XyZ--"},
           Case{"empty", type, ""},
       }) {
    EXPECT_FALSE(ParseMultipart(c.type, c.body)) << c.name;
  }
  // Every part is well formed; only their number is one over the limit.
  std::vector<std::tuple<std::string, std::string, std::string>> many(kMaxParts + 1,
                                                                      {"f", "", "v"});
  EXPECT_FALSE(ParseMultipart(type, Multipart(many, "XyZ"))) << "too many parts";
}

// --- Against the server ------------------------------------------------------------------------

struct Seeded {
  // 0 when the account could not be created. The tokens are the plain ones a client sends; the
  // database gets their hashes.
  int64_t id = 0;
  std::string regtoken;
  std::string gametoken;
  // The id as decimal text, the form in which requests and replies carry it.
  std::string netindex() const { return std::to_string(id); }
};

// Gives each test its own server process and its own database, plus a Store open on that same
// database. Tests seed through the Store, act over HTTP, and then check through either one.
// Account() and Post() need SetUp to have succeeded.
class SocialTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before any test calls Account(), which draws and hashes tokens in this process.
    ASSERT_TRUE(SecretsInit());
    // The rate flags are set to 0 because tests send many requests from one address in a row and
    // expect a refusal only for the reason the case names. The server is started before the Store
    // is opened on its database, and its log is shown if it does not come up.
    ASSERT_TRUE(server_.Start({"--rate-connection=0", "--rate-address=0", "--rate-account=0"}))
        << server_.Log();
    std::string error;
    store_ = OpenStore(server_.Database(), 2, false, error);
    ASSERT_TRUE(store_) << error;
  }

  // Creates an account directly in the Store and hands back the plain tokens. All but guests get
  // an email, numbered by emails_ so that no two in a test are alike.
  Seeded Account(Activation activation, const std::string& name = "") {
    NewAccount account;
    account.name = name;
    if (activation != Activation::Guest) account.email = "p" + std::to_string(++emails_) + "@x.ru";
    account.activation = static_cast<int32_t>(activation);
    const std::string regtoken = RandomToken();
    const std::string gametoken = RandomToken();
    // As the server keeps them.
    account.gametoken = TokenHash(kSecret, gametoken);
    account.regtoken = TokenHash(kSecret, regtoken);
    auto id = store_->CreateAccount(account);
    // EXPECT rather than ASSERT, as ASSERT can only be used in functions returning void. After a
    // failure the id is 0 and the test goes on.
    EXPECT_TRUE(id);
    return {id.value_or(0), regtoken, gametoken};
  }

  // Sends a form on a new connection. The secret code goes in front, not at the end, because the
  // endpoints tested here take the regtoken only as the last field and the cases decide on that
  // order themselves.
  HttpResult Post(const std::string& path, Fields fields) {
    fields.insert(fields.begin(), {"secret_code", kSecret});
    Client client(server_.Port());
    return client.Post(path + "?timestamp=638712345678901234", fields);
  }

  // Fetches and parses the top list for one field. If the request or the parsing fails, the
  // failure is recorded here and the list comes back as far as it was filled.
  ScoreController::BestPlayers Top(const std::string& field = "0") {
    auto result = Post(kLogin + "datagettopscores.php",
                       {{"scorename", "durak"}, {"lang", "0"}, {"field", field}});
    EXPECT_EQ(result.status, 200) << result.body;
    ScoreController::BestPlayers top;
    EXPECT_TRUE(json::FromText(result.body, top)) << result.body;
    return top;
  }

  // Only the ids, in the order of the reply, so that a test can compare ranking and membership at
  // once.
  std::vector<std::string> TopIds(const std::string& field = "0") {
    std::vector<std::string> ids;
    for (const Player& p : Top(field).players)
      ids.push_back(p.netdatalogin.netindex);
    return ids;
  }

  // A query that fails gives -1, so it cannot pass for a count of 0.
  int64_t Count(const std::string& sql) { return server_.Number(sql); }

  // True only when every statement in `sql` succeeded.
  bool Exec(const std::string& sql) { return server_.Query(sql).has_value(); }

  // Declared before store_, so it is destroyed after it: the Store closes its connections before
  // the server is killed and its directory removed.
  ServerProcess server_;
  std::unique_ptr<Store> store_;
  int emails_ = 0;
};

// Seeds one account for each reason to be in the list or out of it, compares the order, then one
// row in full, and at the end the cut at a hundred rows.
TEST_F(SocialTest, TopScoresListConfirmedPlayersByExpOfTheField) {
  // The order of creation matters: Best comes before Tie, so with 200 points each Best has to be
  // listed first.
  const Seeded low = Account(Activation::Confirmed, "Low");
  const Seeded best = Account(Activation::Confirmed, "Best");
  const Seeded tie = Account(Activation::Confirmed, "Tie");
  const Seeded unconfirmed = Account(Activation::Unconfirmed, "Unconfirmed");
  const Seeded guest = Account(Activation::Guest, "Guest");
  const Seeded otherField = Account(Activation::Confirmed, "Other");
  const Seeded negative = Account(Activation::Confirmed, "Negative");
  Account(Activation::Confirmed, "NoScore");
  const std::string date = "12/01/2026 10:00:00";
  ASSERT_TRUE(Credit(*store_, low.id, "durak", 0, 30, true, date));
  // A second credit for the same account. With the 30 points of the won game before it the row has
  // to show exp 50, one win and one loss, as checked below.
  ASSERT_TRUE(Credit(*store_, low.id, "durak", 0, 20, false, date)) << "credits add up";
  ASSERT_TRUE(Credit(*store_, best.id, "durak", 0, 200, true, date));
  ASSERT_TRUE(Credit(*store_, tie.id, "durak", 0, 200, true, date));
  // More points than any confirmed player has, so these two would head the list if the activation
  // were not looked at.
  ASSERT_TRUE(Credit(*store_, unconfirmed.id, "durak", 0, 999, true, date));
  ASSERT_TRUE(Credit(*store_, guest.id, "durak", 0, 999, true, date));
  ASSERT_TRUE(Credit(*store_, otherField.id, "durak", 1, 500, true, date));
  ASSERT_TRUE(Credit(*store_, negative.id, "durak", 0, -5, false, date));
  ASSERT_TRUE(Credit(*store_, best.id, "other-table", 0, 10000, true, date));
  // The first id is the account that is liked: Low's row below names Best as its liker.
  ASSERT_EQ(store_->AddLike(low.id, best.id, 1), Store::Added::New);

  EXPECT_EQ(TopIds(), (std::vector{best.netindex(), tie.netindex(), low.netindex()}))
      << "confirmed only, best first, a tie to the older account, nobody without points";
  EXPECT_EQ(TopIds("1"), std::vector{otherField.netindex()});

  const ScoreController::BestPlayers top = Top();
  ASSERT_EQ(top.players.size(), 3u);
  // The third and last place, Low, whose credits and like were set up above.
  const Player& row = top.players[2];
  EXPECT_EQ(row.dataplayer.playername, "Low");
  EXPECT_EQ(row.netparameters.activation, 2);
  EXPECT_EQ(row.netparameters.likerslistindex, std::vector{static_cast<int32_t>(best.id)});
  ASSERT_EQ(row.datatopscore.datalist.size(), 1u);
  EXPECT_EQ(row.datatopscore.datalist[0].exp, 50);
  EXPECT_EQ(row.datatopscore.datalist[0].win, 1);
  EXPECT_EQ(row.datatopscore.datalist[0].lose, 1);
  EXPECT_EQ(row.datatopscore.datalist[0].date, date);
  for (const Player& p : top.players) {
    EXPECT_TRUE(p.netdatalogin.regtoken.empty() && p.netdatalogin.gametoken.empty())
        << "no tokens in the table";
  }

  // More than a hundred players with points: the hundred best.
  for (int i = 0; i < 105; ++i) {
    // Points run from 1000 to 1104, all above the earlier 200. Of these 105 the best hundred are
    // 1104 down to 1005, so the five lowest drop out together with the first three players.
    ASSERT_TRUE(Credit(*store_, Account(Activation::Confirmed).id, "durak", 0, 1000 + i,
                       std::nullopt, date));
  }
  const auto ids = TopIds();
  ASSERT_EQ(ids.size(), 100u);
  // Best has only 200 points here. Its 10000 were credited under another table name, and would
  // have put it in front if tables were mixed.
  EXPECT_EQ(std::find(ids.begin(), ids.end(), best.netindex()), ids.end());
  EXPECT_EQ(Top().players.front().datatopscore.datalist[0].exp, 1104);
  EXPECT_EQ(Top().players.back().datatopscore.datalist[0].exp, 1005);

  // A negative number, a word and a number far out of range: each is answered with 400, not with
  // an empty list.
  for (const char* field : {"-1", "x", "99999999"}) {
    EXPECT_EQ(Post(kLogin + "datagettopscores.php", {{"field", field}}).status, 400) << field;
  }
}

// The endpoint checks the sender and the row and answers "0", yet stores nothing: even the
// accepted request must leave no trace in the statistics.
TEST_F(SocialTest, SentScoreIsAcceptedButNeverCredited) {
  const Seeded me = Account(Activation::Confirmed, "Me");
  const Seeded guest = Account(Activation::Guest);
  DataTopScore::Data row;
  // A claim large enough to lead any list, should it be credited.
  row.exp = 100000;
  const std::string data = json::ToText(row);
  struct Case {
    const char* name;
    Fields fields;
    int status;
    std::string body;
  };
  // "token_not_last" has the same fields and values as "accepted" and differs only in their order,
  // so its refusal shows that the place of the token counts. "guest" has a correct token, so it is
  // refused for the kind of account.
  for (const Case& c : {
           Case{"accepted",
                {{"scorename", "durak"},
                 {"netindex", me.netindex()},
                 {"data", data},
                 {"regtoken", me.regtoken}},
                200,
                "0"},
           Case{"wrong_token",
                {{"scorename", "durak"},
                 {"netindex", me.netindex()},
                 {"data", data},
                 {"regtoken", guest.regtoken}},
                403,
                "1003"},
           Case{"token_not_last",
                {{"regtoken", me.regtoken},
                 {"scorename", "durak"},
                 {"netindex", me.netindex()},
                 {"data", data}},
                403,
                "1003"},
           Case{"no_token",
                {{"scorename", "durak"}, {"netindex", me.netindex()}, {"data", data}},
                403,
                "1003"},
           Case{"guest",
                {{"scorename", "durak"},
                 {"netindex", guest.netindex()},
                 {"data", data},
                 {"regtoken", guest.regtoken}},
                403,
                "1003"},
           Case{"broken_row",
                {{"scorename", "durak"},
                 {"netindex", me.netindex()},
                 {"data", "{\"exp\":"},
                 {"regtoken", me.regtoken}},
                400,
                "bad request"},
       }) {
    auto result = Post(kLogin + "datasendscore.php", c.fields);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.body, c.body) << c.name;
  }
  // Checked twice: the public list is empty, and the Store has no statistics for the account at
  // all, so it is not merely hidden from the list.
  EXPECT_TRUE(TopIds().empty());
  EXPECT_FALSE(store_->Statistics(me.id, "durak"));
  // Refused requests carried the token too, so this covers their log lines as well.
  EXPECT_EQ(server_.Log().find(me.regtoken), std::string::npos);
}

// Runs one list of cases against three endpoints, as all of them have to judge sender, receiver
// and token alike. Afterwards it checks what the accepted requests stored, which differs from one
// endpoint to the next.
TEST_F(SocialTest, FriendLikeAndComplaintOnlyBetweenConfirmedAccounts) {
  const Seeded a = Account(Activation::Confirmed, "Anna");
  const Seeded b = Account(Activation::Confirmed, "Boris");
  const Seeded unconfirmed = Account(Activation::Unconfirmed);
  const Seeded guest = Account(Activation::Guest);
  struct Case {
    const char* name;
    Fields fields;
    int status;
    std::string body;
  };
  // Puts the token last, where the endpoints want it. It is passed apart from `from`, so that a
  // case can combine a sender with somebody else's token.
  auto fields = [](const std::string& to, const Seeded& from, const std::string& token) {
    return Fields{{"tonetindex", to}, {"netindex", from.netindex()}, {"regtoken", token}};
  };
  // The order counts: "again_changes_nothing" repeats the request that "done" has just made.
  // Accepted requests go from Anna to Boris only, and no refused one has both that direction and
  // those ids, so anything stored for Anna would come from a request that should have been
  // refused.
  const std::vector<Case> cases = {
      {"done", fields(b.netindex(), a, a.regtoken), 200, "0"},
      {"again_changes_nothing", fields(b.netindex(), a, a.regtoken), 200, "0"},
      {"wrong_token", fields(a.netindex(), b, a.regtoken), 403, "1003"},
      {"empty_token", fields(a.netindex(), b, ""), 403, "1003"},
      {"token_not_last",
       {{"regtoken", b.regtoken}, {"tonetindex", a.netindex()}, {"netindex", b.netindex()}},
       403,
       "1003"},
      {"no_token", {{"tonetindex", a.netindex()}, {"netindex", b.netindex()}}, 403, "1003"},
      {"to_unconfirmed", fields(unconfirmed.netindex(), a, a.regtoken), 403, "1003"},
      {"from_unconfirmed", fields(a.netindex(), unconfirmed, unconfirmed.regtoken), 403, "1003"},
      {"from_guest", fields(a.netindex(), guest, guest.regtoken), 403, "1003"},
      {"to_self", fields(a.netindex(), a, a.regtoken), 403, "1003"},
      {"to_nobody", fields("987654", a, a.regtoken), 403, "1003"},
      {"to_garbage", fields("1 OR 1=1", a, a.regtoken), 403, "1003"},
  };
  for (const char* script : {"accountaddfriend.php", "accountlike.php", "accountsendclaim.php"}) {
    for (const Case& c : cases) {
      auto result = Post(kLogin + script, c.fields);
      EXPECT_EQ(result.status, c.status) << script << " " << c.name;
      EXPECT_EQ(result.body, c.body) << script << " " << c.name;
    }
  }
  // The like counts at once, once; the friend request waits for one back.
  EXPECT_EQ(store_->Likers(b.id), std::vector{static_cast<int32_t>(a.id)});
  // Refused cases tried to like Anna, and none of them may have counted.
  EXPECT_TRUE(store_->Likers(a.id).empty());
  EXPECT_TRUE(store_->Friends(b.id).empty());
  EXPECT_TRUE(store_->Friends(a.id).empty());
  // The request in the other direction completes the friendship, and from then on each side lists
  // the other.
  ASSERT_EQ(Post(kLogin + "accountaddfriend.php", fields(a.netindex(), b, b.regtoken)).body, "0");
  EXPECT_EQ(store_->Friends(b.id), std::vector{static_cast<int32_t>(a.id)});
  EXPECT_EQ(store_->Friends(a.id), std::vector{static_cast<int32_t>(b.id)});
  // Anna sent her complaint twice, and it is kept once.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM complaints WHERE from_id = " + a.netindex() +
                  " AND to_id = " + b.netindex()),
            1);
  // The whole table has just that row, so the refused complaints left nothing.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM complaints"), 1);
  // The receiver's account data as the app reads them.
  Player me;
  // Here the id travels inside the JSON of the player, while the token is a form field of its own
  // and last again.
  me.netdatalogin.netindex = b.netindex();
  auto data = Post(kLogin + "datagetscore.php", {{"scorename", "durak"},
                                                 {"lang", "0"},
                                                 {"data", json::ToText(me)},
                                                 {"regtoken", b.regtoken}});
  Player reply;
  ASSERT_TRUE(json::FromText(data.body, reply)) << data.body;
  EXPECT_EQ(reply.netparameters.friendslistindex, std::vector{static_cast<int32_t>(a.id)});
  EXPECT_EQ(reply.netparameters.likerslistindex, std::vector{static_cast<int32_t>(a.id)});
  EXPECT_EQ(server_.Log().find(a.regtoken), std::string::npos);
}

// A friends-only game admits only the host's friends, and a friend request alone makes nobody
// a friend: the host has to ask back.
TEST_F(SocialTest, FriendsOnlyGameNeedsFriendshipFromBothSides) {
  const Seeded host = Account(Activation::Confirmed, "Host");
  const Seeded intruder = Account(Activation::Confirmed, "Intruder");
  // The game has two places: the host's, with his id and token, and a second one with the netindex
  // "none", which the other player tries to take below.
  GameState made;
  made.gameSettings.indexgametype = GameType::Net;
  made.gameSettings.onlyfriends = true;
  made.players.AddNew().netdatalogin.netindex = host.netindex();
  made.players.playerslist[0].netdatalogin.regtoken = host.regtoken;
  made.players.AddNew().netdatalogin.netindex = "none";
  DataConnect game;
  // The reply's dataconnect is the id of the new game, which join() sends as game_id.
  ASSERT_TRUE(json::FromText(
      Post(kGame + "gamemake.php", {{"gamename", "durak"}, {"data", json::ToText(made)}}).body,
      game));
  // Tries to enter the game and returns the code from the reply: "701" when turned away, "700"
  // when let in. It can be called repeatedly, since a refusal leaves the place open.
  const auto join = [&] {
    Player me;
    me.netdatalogin.netindex = intruder.netindex();
    me.netdatalogin.regtoken = intruder.regtoken;
    DataConnect reply;
    EXPECT_TRUE(json::FromText(
        Post(kGame + "gamejoin.php", {{"data", json::ToText(me)}, {"game_id", game.dataconnect}})
            .body,
        reply));
    return reply.dataconnect;
  };
  // Sends a friend request signed with the sender's own token; "0" says that it was accepted, not
  // that the two are friends.
  const auto ask = [&](const Seeded& from, const Seeded& to) {
    return Post(kLogin + "accountaddfriend.php", {{"tonetindex", to.netindex()},
                                                  {"netindex", from.netindex()},
                                                  {"regtoken", from.regtoken}})
        .body;
  };
  // The same join is tried at each stage: with no request, with one from the intruder alone, and
  // with one from each side. Only the last may succeed.
  EXPECT_EQ(join(), "701");
  ASSERT_EQ(ask(intruder, host), "0");
  EXPECT_EQ(join(), "701") << "his own request made him nobody's friend";
  ASSERT_EQ(ask(host, intruder), "0");
  EXPECT_EQ(join(), "700");
}

TEST_F(SocialTest, ChatTakesOnlyTheAppsPhrasesFromSeatedPlayers) {
  const Seeded a = Account(Activation::Guest);
  const Seeded b = Account(Activation::Guest);
  const Seeded outsider = Account(Activation::Guest);
  // The game is written straight into the tables, with guests a and b in seats 0 and 1. Its
  // settings and state are empty objects, as the chat cases depend only on who is seated in game
  // 77.
  ASSERT_TRUE(Exec("INSERT INTO games (id, gamename, settings, state, turn_started, created) "
                   "VALUES (77, 'durak', '{}', '{}', 0, 0);"
                   "INSERT INTO game_seats (game_id, seat, account_id) VALUES (77, 0, " +
                   a.netindex() + "), (77, 1, " + b.netindex() + ");"));
  // Token last, as above; game and token are separate arguments so that a case can get either of
  // them wrong.
  auto chat = [](const std::string& text, const Seeded& from, const std::string& game,
                 const std::string& token) {
    return Fields{{"message", text},
                  {"tonetindex", "0"},
                  {"fromindex", from.netindex()},
                  {"game_id", game},
                  {"regtoken", token}};
  };
  struct Case {
    const char* name;
    Fields fields;
    int status;
    std::string body;
  };
  // There are two kinds of refusal. A text outside the fixed phrases or a wrong token gives 403
  // with "1003". A valid sender who has no seat in the game gets 200 with "1002", and the answer
  // is the same when the game does not exist or its id is no valid number.
  for (const Case& c : {
           Case{"english_phrase", chat("Thank you", a, "77", a.regtoken), 200, "0"},
           Case{"russian_phrase", chat("Спасибо", b, "77", b.regtoken), 200, "0"},
           Case{"friendship_notice", chat("We are friends...", a, "77", a.regtoken), 200, "0"},
           Case{"free_text", chat("visit my site", a, "77", a.regtoken), 403, "1003"},
           Case{"markup", chat("<script>x</script>", a, "77", a.regtoken), 403, "1003"},
           Case{"wrong_token", chat("Ok", a, "77", b.regtoken), 403, "1003"},
           Case{"not_seated", chat("Ok", outsider, "77", outsider.regtoken), 200, "1002"},
           Case{"no_such_game", chat("Ok", a, "78", a.regtoken), 200, "1002"},
           Case{"garbage_game", chat("Ok", a, "-1", a.regtoken), 200, "1002"},
       }) {
    auto result = Post("/multiv3/multigame/gamemessage.php", c.fields);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.body, c.body) << c.name;
  }
  // The three accepted phrases and nothing else: the refused messages were not stored either.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM chat WHERE game_id = 77"), 3);
  // The Russian phrase is kept byte for byte and under the id of its sender.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM chat WHERE text = 'Спасибо' AND from_id = " + b.netindex()),
            1);
}

// --- The account page --------------------------------------------------------------------------

class CabinetTest : public SocialTest {
protected:
  // Opens the page as the app does; the session cookie ("name=value"), or "" on failure.
  // The app's link opens a page asking to sign in; its button's POST signs in.
  WebResult SignInReply(const Seeded& account, const std::string& lang = "1") {
    // The link's token is the account id and the plain gametoken with an underscore between them.
    const std::string token = account.netindex() + "_" + account.gametoken;
    const WebResult page =
        Exchange(server_.Port(), "GET", kCabinet + "?token=" + token + "&lang=" + lang);
    // The cookie and the csrf value come from the same reply and have to go back together; the
    // test below shows that either one alone is refused.
    const std::string cookie = page.Header("set-cookie");
    // Only name=value is sent back, without the attributes after the first semicolon. If the page
    // set no cookie, find gives npos and the cookie stays empty.
    return Exchange(server_.Port(), "POST", kCabinet + "?lang=" + lang,
                    FormBody({{"signin", token}, {"csrf", Csrf(page.body)}}),
                    "application/x-www-form-urlencoded", cookie.substr(0, cookie.find(';')));
  }

  // Passes through both steps of signing in and keeps only the session cookie, ready for Page,
  // PostForm and Upload.
  std::string SignIn(const Seeded& account, const std::string& lang = "1") {
    const std::string cookie = SignInReply(account, lang).Header("set-cookie");
    return cookie.substr(0, cookie.find(';'));
  }

  WebResult Page(const std::string& cookie, const std::string& query = "?lang=1") {
    return Exchange(server_.Port(), "GET", kCabinet + query, "", "", cookie);
  }

  // Takes the value of the first csrf field in the page, which must be lower case hex digits.
  // Gives "" when there is none, so tests that depend on the value assert that it is not empty.
  static std::string Csrf(const std::string& html) {
    std::smatch match;
    static const std::regex csrf("name=\"csrf\" value=\"([0-9a-f]+)\"");
    return std::regex_search(html, match, csrf) ? std::string(match[1]) : "";
  }

  // Adds no csrf field by itself: a test passes it in `fields` or leaves it out to see the
  // refusal.
  WebResult PostForm(const std::string& cookie, const Fields& fields) {
    return Exchange(server_.Port(), "POST", kCabinet + "?lang=1", FormBody(fields),
                    "application/x-www-form-urlencoded", cookie);
  }

  // Sends the three parts the account page's upload form needs. The boundary itself starts with
  // four dashes, and Multipart puts two more in front of it in the body, so the header and the
  // body differ in that as they should. An empty `csrf` is still sent, as an empty field.
  WebResult Upload(const std::string& cookie, const std::string& csrf, const std::string& file) {
    return Exchange(
        server_.Port(), "POST", kCabinet + "?lang=1",
        Multipart({{"csrf", "", csrf}, {"action", "", "avatar"}, {"avatar", "me.png", file}},
                  "----durakBoundary7MA4YWxk"),
        "multipart/form-data; boundary=----durakBoundary7MA4YWxk", cookie);
  }

  // Asks without a cookie, as pictures are public. The query has a second question mark in it, and
  // the server has to find the picture by the path alone.
  WebResult Avatar(const Seeded& account) {
    return Exchange(server_.Port(), "GET",
                    "/image/users/av" + account.netindex() + ".png?0.016?timestamp=638712345678");
  }
};

// Follows the link step by step: the page that asks, the refused ways to answer it, the sign-in
// itself, the page behind it, and last the links and cookies that must not open anything.
TEST_F(CabinetTest, TokenIsExchangedForASessionCookieAndACleanAddress) {
  const Seeded me = Account(Activation::Confirmed, "Ivan");
  const std::string token = me.netindex() + "_" + me.gametoken;
  // Opening the link signs nobody in: it shows whose account it is and a button.
  const WebResult ask = Exchange(server_.Port(), "GET", kCabinet + "?token=" + token + "&lang=1");
  EXPECT_EQ(ask.status, 200);
  EXPECT_NE(ask.body.find("Sign in to the account of <b>Ivan</b>"), std::string::npos);
  // This cookie belongs to the question only and has another name than the session's,
  // durak_cabinet.
  EXPECT_TRUE(ask.Header("set-cookie").starts_with("durak_signin="));
  const std::string askCookie =
      ask.Header("set-cookie").substr(0, ask.Header("set-cookie").find(';'));
  struct Refusal {
    const char* name;
    Fields fields;
    std::string cookie;
  };
  // Signing in takes three things that fit together: the token, the csrf value of the page and the
  // cookie set with it. Each case leaves out or changes exactly one of them and keeps the others
  // valid.
  for (const Refusal& c : {
           Refusal{"no_csrf", {{"signin", token}}, askCookie},
           Refusal{"no_cookie", {{"signin", token}, {"csrf", Csrf(ask.body)}}, ""},
           Refusal{"other_csrf", {{"signin", token}, {"csrf", std::string(32, '0')}}, askCookie},
           Refusal{
               "other_token",
               {{"signin", me.netindex() + "_" + std::string(32, '0')}, {"csrf", Csrf(ask.body)}},
               askCookie},
       }) {
    const WebResult refused =
        Exchange(server_.Port(), "POST", kCabinet + "?lang=1", FormBody(c.fields),
                 "application/x-www-form-urlencoded", c.cookie);
    EXPECT_EQ(refused.status, 403) << c.name;
    // The status alone would not show it if a session were handed out along with the refusal.
    EXPECT_FALSE(refused.Header("set-cookie").starts_with("durak_cabinet=")) << c.name;
  }
  auto result = SignInReply(me);
  EXPECT_EQ(result.status, 303);
  // The redirect leads to an address without the token, so that it does not remain in the address
  // bar or get passed on with it.
  EXPECT_EQ(result.Header("location"), kCabinet + "?lang=1");
  const std::string cookie = result.Header("set-cookie");
  EXPECT_TRUE(cookie.starts_with("durak_cabinet=")) << cookie;
  // HttpOnly keeps the cookie from scripts, SameSite=Strict from requests that other sites start,
  // and the path limits it to the account endpoints.
  for (const char* attribute : {"HttpOnly", "SameSite=Strict", "Path=/multiv3/multilogin/"}) {
    EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute << " in " << cookie;
  }
  EXPECT_EQ(cookie.find(me.gametoken), std::string::npos) << "the cookie is a new token";
  EXPECT_EQ(result.Header("referrer-policy"), "no-referrer");

  auto page = Page(cookie.substr(0, cookie.find(';')));
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.Header("content-type").starts_with("text/html"));
  const std::string csp = page.Header("content-security-policy");
  // Nothing may load unless the policy names it, forms may post only to this server, and no other
  // page may show this one in a frame.
  for (const char* directive :
       {"default-src 'none'", "form-action 'self'", "frame-ancestors 'none'"}) {
    EXPECT_NE(csp.find(directive), std::string::npos) << directive << " in " << csp;
  }
  // Rules out 'unsafe-inline' and 'unsafe-eval' in any directive.
  EXPECT_EQ(csp.find("unsafe"), std::string::npos);
  EXPECT_NE(page.body.find("Ivan"), std::string::npos);
  EXPECT_NE(page.body.find("Your account"), std::string::npos) << "lang=1 is English";
  EXPECT_EQ(page.body.find(me.gametoken), std::string::npos);
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_NE(Page(cookie.substr(0, cookie.find(';')), "?lang=0").body.find("Личный кабинет"),
            std::string::npos);

  auto style = Exchange(server_.Port(), "GET", kLogin + "cabinet.css");
  EXPECT_EQ(style.status, 200);
  EXPECT_TRUE(style.Header("content-type").starts_with("text/css"));

  const Seeded other = Account(Activation::Guest);
  struct Case {
    const char* name;
    std::string token;
  };
  // Each token is wrong in one respect: an id paired with the token of another account, the other
  // kind of token, or a missing piece. None of them may even reach the page that asks.
  for (const Case& c : {
           Case{"wrong_gametoken", me.netindex() + "_" + other.gametoken},
           Case{"someone_elses_id", other.netindex() + "_" + me.gametoken},
           Case{"regtoken_instead", me.netindex() + "_" + me.regtoken},
           Case{"no_gametoken", me.netindex() + "_"},
           Case{"no_separator", me.netindex() + me.gametoken},
           Case{"unknown_id", "999999_" + me.gametoken},
           Case{"empty", ""},
       }) {
    auto refused = Exchange(server_.Port(), "GET", kCabinet + "?token=" + Encode(c.token));
    EXPECT_EQ(refused.status, 403) << c.name;
    // A valid link sets the sign-in cookie at this point; a refused one must set none.
    EXPECT_TRUE(refused.Header("set-cookie").empty()) << c.name;
  }
  struct CookieCase {
    const char* name;
    std::string cookie;
  };
  // The third case uses a real gametoken: it may open the sign-in page but is not accepted as a
  // session.
  for (const CookieCase& c : {
           CookieCase{"none", ""},
           CookieCase{"made_up", "durak_cabinet=" + std::string(64, 'a')},
           CookieCase{"gametoken", "durak_cabinet=" + me.gametoken},
           CookieCase{"garbage", "durak_cabinet=';DROP TABLE accounts;--"},
       }) {
    EXPECT_EQ(Page(c.cookie).status, 403) << c.name;
  }
  EXPECT_EQ(server_.Log().find(me.gametoken), std::string::npos);
}

// Tries the rename with the csrf value missing, empty or taken from another session, and without a
// session, then performs it properly. The name in the Store is read after each step, so a refusal
// that still changed it would be noticed.
TEST_F(CabinetTest, RenameNeedsTheSessionsCsrfToken) {
  const Seeded me = Account(Activation::Confirmed, "Ivan");
  const Seeded other = Account(Activation::Confirmed, "Olga");
  const std::string cookie = SignIn(me);
  const std::string otherCookie = SignIn(other);
  ASSERT_FALSE(cookie.empty());
  const std::string csrf = Csrf(Page(cookie).body);
  const std::string otherCsrf = Csrf(Page(otherCookie).body);
  ASSERT_FALSE(csrf.empty());
  // If both sessions had the same value, the case "other_sessions_csrf" below would prove nothing.
  ASSERT_NE(csrf, otherCsrf);

  struct Case {
    const char* name;
    std::string cookie;
    Fields fields;
  };
  for (const Case& c : {
           Case{"no_csrf", cookie, {{"action", "rename"}, {"name", "Forged"}}},
           Case{"empty_csrf", cookie, {{"csrf", ""}, {"action", "rename"}, {"name", "Forged"}}},
           Case{"other_sessions_csrf",
                cookie,
                {{"csrf", otherCsrf}, {"action", "rename"}, {"name", "Forged"}}},
           Case{"no_cookie", "", {{"csrf", csrf}, {"action", "rename"}, {"name", "Forged"}}},
       }) {
    auto result = PostForm(c.cookie, c.fields);
    EXPECT_EQ(result.status, 403) << c.name;
    EXPECT_EQ(store_->AccountById(me.id)->name, "Ivan") << c.name;
  }

  // The space and the angle brackets are dropped and the rest is kept: "Pyotr 2<b>" becomes
  // "Pyotr2b".
  auto done = PostForm(cookie, {{"csrf", csrf}, {"action", "rename"}, {"name", "Pyotr 2<b>"}});
  EXPECT_EQ(done.status, 303);
  EXPECT_EQ(done.Header("location"), kCabinet + "?lang=1&msg=renamed");
  EXPECT_EQ(store_->AccountById(me.id)->name, "Pyotr2b") << "the app's name rule";
  EXPECT_NE(Page(cookie, "?lang=1&msg=renamed").body.find("Your name is saved."),
            std::string::npos);
  // No character of "<>!" is allowed in a name, so nothing is left; the old name stays and the
  // redirect says why.
  auto empty = PostForm(cookie, {{"csrf", csrf}, {"action", "rename"}, {"name", "<>!"}});
  EXPECT_EQ(empty.Header("location"), kCabinet + "?lang=1&msg=badname");
  EXPECT_EQ(store_->AccountById(me.id)->name, "Pyotr2b");
  EXPECT_EQ(store_->AccountById(other.id)->name, "Olga");

  // Signing out ends the session.
  EXPECT_EQ(PostForm(cookie, {{"csrf", csrf}, {"action", "signout"}}).status, 200);
  // The session has ended on the server, so the old cookie is refused although the client still
  // sends it. Olga's session is not touched by it.
  EXPECT_EQ(Page(cookie).status, 403);
  EXPECT_EQ(Page(otherCookie).status, 200);
}

// The names are written through the Store, past the rename form that would have dropped the
// markup. What is left to be tested is the escaping on the page.
TEST_F(CabinetTest, EveryStoredTextIsEscaped) {
  const Seeded me = Account(Activation::Confirmed, "<script>alert(1)</script>");
  const Seeded pal = Account(Activation::Confirmed, "\"><img src=x onerror=alert(2)>");
  // Both directions are needed before the page lists the other account as a friend and shows its
  // name.
  ASSERT_EQ(store_->AddFriend(me.id, pal.id, 1), Store::Added::New);
  ASSERT_EQ(store_->AddFriend(pal.id, me.id, 1), Store::Added::New);
  const std::string cookie = SignIn(me);
  // The msg parameter holds markup as well, because it comes from the address and not from the
  // database.
  auto page = Page(cookie, "?lang=1&msg=%3Cscript%3E");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_EQ(page.body.find("<img src=x"), std::string::npos);
  // The two checks above would also pass if the names were missing, so this and the next one make
  // sure they are shown, in escaped form.
  EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.body.find("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
}

// Follows one account's picture from none, through an accepted upload and several refused ones, to
// its replacement. Avatar() is asked after each step to see what is served.
TEST_F(CabinetTest, AvatarUploadIsReencodedAndServed) {
  const Seeded me = Account(Activation::Confirmed, "Ivan");
  EXPECT_EQ(Avatar(me).status, 404) << "no avatar yet";
  // What stands between "av" and ".png" has to be an account id. In the next request %2F decodes
  // to a slash, which would lead out of the directory if the name were used as a path.
  EXPECT_EQ(Exchange(server_.Port(), "GET", "/image/users/avx.png").status, 404);
  EXPECT_EQ(Exchange(server_.Port(), "GET", "/image/users/av..%2Fdb.sqlite.png").status, 404);

  const std::string cookie = SignIn(me);
  const std::string csrf = Csrf(Page(cookie).body);
  ASSERT_FALSE(csrf.empty());

  // The middle square of 400x200 covers columns 100 to 299, exactly the blue ones. Blue in the top
  // left corner therefore shows that the server cropped the picture and did not squeeze it.
  auto uploaded =
      Upload(cookie, csrf,
             MakePng(400, 200, [](int x, int) { return x >= 100 && x < 300 ? kBlue : kRed; }));
  EXPECT_EQ(uploaded.status, 303);
  EXPECT_EQ(uploaded.Header("location"), kCabinet + "?lang=1&msg=avatar");
  auto served = Avatar(me);
  ASSERT_EQ(served.status, 200);
  EXPECT_EQ(served.Header("content-type"), "image/png");
  auto decoded = DecodePng(served.body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 128);
  EXPECT_EQ(decoded->height, 128);
  EXPECT_EQ(decoded->At(0, 0), (std::array<int, 4>{0, 0, 255, 255})) << "the centre square";
  EXPECT_NE(Page(cookie).body.find("/image/users/av" + me.netindex() + ".png"), std::string::npos);

  // Refused uploads leave the stored picture as it was.
  struct Case {
    const char* name;
    std::string csrf, file, location;
    int status;
  };
  std::string big = MakePng(16, 16, [](int, int) { return kRed; });
  // Pads a good picture with zero bytes to kMaxAvatarUpload + 1 in all, so the size is the one
  // thing wrong with it and the answer must be "toobig", not "badimage".
  big += std::string(kMaxAvatarUpload - big.size() + 1, '\0');
  // Bad pictures send the browser back to the page with a message, so they give 303; a missing
  // csrf value gives 403 and no location. The cut PNG keeps its first 60 bytes. Signature and
  // header take 33 of them, so its size can be read but not its pixels.
  for (const Case& c : {
           Case{"not_a_picture", csrf, "GIF89a....", kCabinet + "?lang=1&msg=badimage", 303},
           Case{"cut_png", csrf, MakePng(64, 64, [](int, int) { return kRed; }).substr(0, 60),
                kCabinet + "?lang=1&msg=badimage", 303},
           Case{"over_one_mib", csrf, big, kCabinet + "?lang=1&msg=toobig", 303},
           Case{"no_csrf", "", MakePng(8, 8, [](int, int) { return kRed; }), "", 403},
       }) {
    auto result = Upload(cookie, c.csrf, c.file);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.Header("location"), c.location) << c.name;
    // Compares the served bytes with those of the first upload, so a refused file can neither
    // replace nor delete the picture.
    EXPECT_EQ(Avatar(me).body, served.body) << c.name;
  }

  // A JPEG replaces it.
  EXPECT_EQ(Upload(cookie, csrf, MakeJpeg(300, 300, {250, 250, 250})).status, 303);
  auto jpeg = DecodePng(Avatar(me).body);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 128);
  // The centre of the picture before was blue, with red at 0, so a high value here proves the
  // replacement. The limit lies below 250 because JPEG is lossy.
  EXPECT_GT(jpeg->At(64, 64)[0], 240);

  // A body far over the limit is cut off at the HTTP level, and the server stays up.
  auto huge = Upload(cookie, csrf, std::string(3 * 1024 * 1024, 'x'));
  // The server may answer 413, or close the connection while the body is still being sent; then
  // Exchange fails to write or read and the status is 0.
  EXPECT_TRUE(huge.status == 413 || huge.status == 0) << huge.status;
  // A new connection is served as before, and the picture is still there.
  EXPECT_EQ(Avatar(me).status, 200);
}

TEST_F(CabinetTest, FriendsCanBeRemoved) {
  const Seeded me = Account(Activation::Confirmed, "Ivan");
  const Seeded pal = Account(Activation::Confirmed, "Masha");
  const Seeded keep = Account(Activation::Confirmed, "Sasha");
  // Stores both directions for each friend, since one alone is only a request. Sasha is there to
  // show that removing Masha touches nobody else.
  for (const Seeded* other : {&pal, &keep}) {
    ASSERT_EQ(store_->AddFriend(me.id, other->id, 1), Store::Added::New);
    ASSERT_EQ(store_->AddFriend(other->id, me.id, 2), Store::Added::New);
  }
  const std::string cookie = SignIn(me);
  const std::string page = Page(cookie).body;
  EXPECT_NE(page.find("Masha"), std::string::npos);
  EXPECT_NE(page.find("Sasha"), std::string::npos);
  const std::string csrf = Csrf(page);

  // Without the csrf value the request is refused, and the next line checks that both friends are
  // still there.
  EXPECT_EQ(PostForm(cookie, {{"action", "unfriend"}, {"friend", pal.netindex()}}).status, 403);
  EXPECT_EQ(store_->Friends(me.id).size(), 2u);
  auto done =
      PostForm(cookie, {{"csrf", csrf}, {"action", "unfriend"}, {"friend", pal.netindex()}});
  EXPECT_EQ(done.status, 303);
  // Both ends are checked for both friends: Masha is gone from Ivan's list and he from hers, while
  // Ivan and Sasha still list each other.
  EXPECT_EQ(store_->Friends(me.id), std::vector{static_cast<int32_t>(keep.id)});
  EXPECT_TRUE(store_->Friends(pal.id).empty()) << "a friendship ends for both";
  EXPECT_EQ(store_->Friends(keep.id), std::vector{static_cast<int32_t>(me.id)});
  // The session goes on after the change, and the page read anew no longer shows the name.
  EXPECT_EQ(Page(cookie).body.find("Masha"), std::string::npos);
}

} // namespace
} // namespace durak::server::testing
