#include "online/net_controller.h"

#include <charconv>
#include <regex>

#include "model/core_controller.h"
#include "platform/app_version.h"
#include "platform/http/ticks.h"

namespace durak {

namespace {

bool IsBareCode(std::string_view body) {
  return body == "1001" || body == "1002" || body == "1003";
}

// Enough of a reply to tell what went wrong, never a whole page.
std::string Excerpt(std::string_view body) {
  constexpr std::size_t kMax = 200;
  if (body.size() <= kMax) return std::string(body);
  return std::string(body.substr(0, kMax)) + "...";
}

// The script part of an address, for log lines.
std::string_view Script(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

// The next code point of UTF-8 text and its length in bytes; a byte that does not start a valid
// sequence is one character of its own that matches nothing.
std::pair<char32_t, std::size_t> NextCodePoint(std::string_view text, std::size_t at) {
  constexpr char32_t kInvalid = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {kInvalid, 1};
  }
  if (at + length > text.size()) return {kInvalid, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {kInvalid, 1};
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {kInvalid, 1};
  }
  return {cp, length};
}

bool KeptInName(char32_t cp) {
  return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9') ||
         (cp >= U'а' && cp <= U'я') || (cp >= U'А' && cp <= U'Я');
}

} // namespace

void NetController::ApplySettings(const DeploymentSettings& settings) {
  host = settings.host;
  while (host.ends_with('/'))
    host.pop_back();
  secret_code = settings.secret_code;
  gamename = settings.gamename;
  scorename = settings.scorename;
}

void NetController::OnEnable() {
  if (versionSet_) return;
  versionSet_ = true;
  netversion = AppVersion();
}

void NetController::Write(std::string_view line) const {
  coreController->log().Write(line);
}

std::string NetController::Timestamp() {
  return std::to_string(LocalTicksNow());
}

HttpRequest NetController::PostWithTimestamp(HttpClient& client, const std::string& url,
                                             const HttpForm& form) {
  return client.Post(url + "?timestamp=" + Timestamp(), form);
}

HttpRequest NetController::TextureWithTimestamp(HttpClient& client, const std::string& url) {
  return client.Get(url + "?timestamp=" + Timestamp());
}

bool NetController::CanSend(std::string_view what) {
  if (isActiveAndEnabled()) return true;
  Write("net: the client is not active; " + std::string(what) + " not sent");
  return false;
}

void NetController::CancelPendingRequests() {
  ++generation_;
  StopAllRoutines();
}

NetController::CodeHandler NetController::RaiseCodes() {
  return [this](const std::string& code) { NetActionMessage.Raise(code); };
}

// --- Request with reply -------------------------------------------------------------------------

void NetController::StartReplyRequest(ReplyRequest request) {
  runrepeat = true;
  SendReplyRequest(std::make_shared<const ReplyRequest>(std::move(request)));
}

void NetController::SendReplyRequest(ReplyRequestPtr request) {
  if (!CanSend(Script(request->url))) return;
  StartRoutine(GetRequest(std::move(request)));
}

Routine NetController::GetRequest(ReplyRequestPtr request) {
  HttpRequest web = PostWithTimestamp(*http, host + request->url, request->form);
  co_await web.Completion();
  WebActionRequestPost(web.Result(), request);
}

void NetController::WebActionRequestPost(const HttpResult& result, const ReplyRequestPtr& request) {
  if (!runrepeat) return;
  const uint64_t generation = generation_;
  const auto abandoned = [&] { return generation_ != generation; };
  const auto code = [&](const std::string& value) {
    if (request->connecterror) request->connecterror(value);
  };

  // A bare code means what it says whatever the status it came with.
  if (IsBareCode(result.body)) {
    code(result.body);
    return;
  }

  if (result.outcome == HttpOutcome::Success) {
    code("1101");
    maxsendcount_ = 0;
    if (!request->enabledresponse || abandoned()) return;
    if (!request->parse(result.body)) {
      Write("net: " + std::string(Script(request->url)) +
            " answered with something that is not its record: " + Excerpt(result.body));
    }
    return;
  }

  Write("net: " + std::string(Script(request->url)) + " failed: " + result.error + " " +
        Excerpt(result.body));
  code("1100");
  ++maxsendcount_;
  if (abandoned()) return;
  if (maxsendcount_ <= maxsend) {
    Write("1100- try= " + std::to_string(maxsendcount_) + " max= " + std::to_string(maxsend));
    if (request->trysend) SendReplyRequest(request);
    return;
  }
  // Not reset: every further failure ends the same way until a request gets through.
  code("1001");
}

// --- Fire-and-forget post -----------------------------------------------------------------------

void NetController::StartNetRequestDataShort(const std::string& _url, HttpForm _formFields) {
  if (!CanSend(Script(_url))) return;
  StartRoutine(WebRequestPostDataShot(host + _url, std::move(_formFields)));
}

Routine NetController::WebRequestPostDataShot(std::string url, HttpForm form) {
  HttpRequest web = PostWithTimestamp(*http, url, form);
  co_await web.Completion();
}

// --- Avatar pictures ----------------------------------------------------------------------------

std::string NetController::AvatarAddress(const std::string& netindex) const {
  // The frame's duration only makes the address differ from one fetch to the next.
  char duration[32];
  const float dt = static_cast<float>(loop().DeltaTime());
  const auto [end, ec] = std::to_chars(duration, duration + sizeof duration, dt);
  const std::string dtText = ec == std::errc() ? std::string(duration, end) : "0";
  return host + "/image/users/av" + UrlEncode(netindex) + ".png?" + dtText;
}

void NetController::GetNetTexture2D(const std::string& _index, PictureHandler response,
                                    int32_t _try) {
  StartNetRequestImage(AvatarAddress(_index), std::move(response), 0, _try);
}

void NetController::StartNetRequestImage(const std::string& _url, PictureHandler response,
                                         int32_t _counttikout, int32_t _try) {
  if (!CanSend("picture")) return;
  StartRoutine(WebRequestPostImage(_url, std::move(response), _counttikout, _try));
}

Routine NetController::WebRequestPostImage(std::string url, PictureHandler response,
                                           int32_t _counttikout, int32_t _try) {
  HttpRequest web = TextureWithTimestamp(*http, url);
  co_await web.Completion();
  const HttpResult& result = web.Result();
  if (result.outcome != HttpOutcome::Success) {
    if (_counttikout < _try) {
      co_await Wait(0.2);
      StartNetRequestImage(url, std::move(response), _counttikout + 1, _try);
    } else if (response) {
      response(std::nullopt);
    }
    co_return;
  }
  std::optional<PixelPicture> pixels = DecodePicture(result.body);
  if (!pixels) {
    Write("нет картинки");
    if (response) response(IconTextureDefault);
    co_return;
  }
  // One picture per address, whatever the query that made it unique.
  const std::string key = url.substr(0, url.find('?'));
  const Picture picture = netpictures.Put(key, std::move(*pixels));
  if (response) response(picture);
}

// --- Input checks -------------------------------------------------------------------------------

std::string NetController::CheckOnlyAlphaNumericString(std::string_view text) {
  // Characters are counted as UTF-16 units, as names are counted wherever the rule applies; a
  // character that would be cut in half is not letter or digit, so it goes either way.
  constexpr int kMaxUnits = 20;
  std::string out;
  int units = 0;
  for (std::size_t at = 0; at < text.size() && units < kMaxUnits;) {
    const auto [cp, length] = NextCodePoint(text, at);
    units += cp >= 0x10000 ? 2 : 1;
    if (KeptInName(cp)) out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

bool NetController::CheckEmail(std::string_view _text) {
  // No address field holds more; longer text would only feed the backtracking matcher.
  constexpr std::size_t kMaxText = 320;
  if (_text.size() > kMaxText) return false;
  static const std::regex pattern(
      "[a-z0-9!#$%&;'*+/=?^_`{|}~-]+(?:.[a-z0-9!#$%&;'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*"
      "[a-z0-9])?.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
  return std::regex_search(_text.begin(), _text.end(), pattern);
}

// --- Forms --------------------------------------------------------------------------------------

HttpForm NetController::Form() const {
  HttpForm form;
  form.AddField("secret_code", secret_code);
  return form;
}

HttpForm NetController::FormLogin(const ConfigSystem& config) const {
  HttpForm form = Form();
  form.AddField("login", config.login);
  form.AddField("password", config.password);
  form.AddField("regtoken", config.regtoken);
  return form;
}

HttpForm NetController::FormLoginFree(const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("netindex", local.netindex);
  form.AddField("regtoken", local.regtoken);
  form.AddField("gametoken", local.gametoken);
  form.AddField("netversion", netversion);
  form.AddField("gamename", gamename);
  return form;
}

HttpForm NetController::FormDropPassword(const ConfigSystem& config) const {
  HttpForm form = Form();
  form.AddField("password", config.password);
  form.AddField("login", config.login);
  return form;
}

HttpForm NetController::FormRegistration(const ConfigSystem& config,
                                         const std::string& playername) const {
  HttpForm form = Form();
  form.AddField("login", config.login);
  form.AddField("password", config.password);
  form.AddField("playername", playername);
  return form;
}

HttpForm NetController::FormDataGetScore(const Player& local) const {
  HttpForm form = Form();
  form.AddField("scorename", scorename);
  form.AddField("lang", 0);
  form.AddField("data", json::ToText(local));
  return form;
}

HttpForm NetController::FormDataSendScore(const std::string& netindex,
                                          const DataTopScore::Data& row,
                                          const std::string& regtoken) const {
  HttpForm form = Form();
  form.AddField("scorename", scorename);
  form.AddField("netindex", netindex);
  form.AddField("data", json::ToText(row));
  form.AddField("regtoken", regtoken);
  return form;
}

HttpForm NetController::FormDataGetTopScore() const {
  HttpForm form = Form();
  form.AddField("scorename", scorename);
  form.AddField("lang", 0);
  form.AddField("field", 0);
  return form;
}

HttpForm NetController::FormGameMake(const GameState& state) const {
  HttpForm form = Form();
  form.AddField("gamename", gamename);
  form.AddField("data", json::ToText(state));
  return form;
}

HttpForm NetController::FormGameJoin(const Player& local, const std::string& join_id) const {
  HttpForm form = Form();
  form.AddField("data", json::ToText(local));
  form.AddField("game_id", join_id);
  return form;
}

HttpForm NetController::FormGameList(const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("gamename", gamename);
  form.AddField("regtoken", local.regtoken);
  form.AddField("netindex", local.netindex);
  form.AddField("lang", 0);
  form.AddField("indexfield", 0);
  form.AddField("ver", AppVersion());
  return form;
}

HttpForm NetController::FormGameTable(int32_t turnscount, const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("game_id", game_id);
  form.AddField("turnscount", turnscount);
  form.AddField("regtoken", local.regtoken);
  form.AddField("netindex", local.netindex);
  return form;
}

HttpForm NetController::FormGameTurn(const GameState& state) const {
  HttpForm form = Form();
  form.AddField("data", json::ToText(state));
  return form;
}

// The posts below act for the local player, so they prove who that is with the player's token,
// always as the last field.

HttpForm NetController::FormGameClose(const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("netindex", local.netindex);
  form.AddField("game_id", game_id);
  form.AddField("regtoken", local.regtoken);
  return form;
}

HttpForm NetController::FormSendChat(const std::string& message, const std::string& tonetindex,
                                     const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("message", message);
  form.AddField("tonetindex", tonetindex);
  form.AddField("fromindex", local.netindex);
  form.AddField("game_id", game_id);
  form.AddField("regtoken", local.regtoken);
  return form;
}

HttpForm NetController::PlayerActionForm(const std::string& tonetindex,
                                         const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("tonetindex", tonetindex);
  form.AddField("netindex", local.netindex);
  form.AddField("regtoken", local.regtoken);
  return form;
}

HttpForm NetController::FormSendClaim(const std::string& tonetindex,
                                      const NetDataLogin& local) const {
  return PlayerActionForm(tonetindex, local);
}

HttpForm NetController::FormSendAddFriend(const std::string& tonetindex,
                                          const NetDataLogin& local) const {
  return PlayerActionForm(tonetindex, local);
}

HttpForm NetController::FormSendLike(const std::string& tonetindex,
                                     const NetDataLogin& local) const {
  return PlayerActionForm(tonetindex, local);
}

HttpForm NetController::FormLoginClose(const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("netindex", local.netindex);
  form.AddField("game_id", game_id);
  form.AddField("regtoken", local.regtoken);
  return form;
}

} // namespace durak
