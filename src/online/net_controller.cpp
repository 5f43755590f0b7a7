/*
 * Runs the client's side of online play: it posts forms to the server's scripts, reads the replies
 * and passes them on through NetActionMessage, NetActionLobby and NetActionOnTable. A request with
 * reply goes from StartReplyRequest through SendReplyRequest and GetRequest to
 * WebActionRequestPost, which sorts the outcome and may send it again. A login ends in
 * ActionTryLoginFree, whose account data switches on the lobby polling; making or joining a game
 * moves the polling to the table, and Update drives both once a second. The forms read the shared
 * tokens, game_id and deal seed, so these must be set before a form is built. ApplySettings must
 * supply the host and secret before the first request.
 */
#include "online/net_controller.h"

#include "deal/fair_deal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <regex>

#include "base/app_version.h"
#include "base/device_services.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/name_rules.h"
#include "model/store_keys.h"
#include "platform/http/ticks.h"
#include "text/localization_text.h"

namespace durak {

namespace {

// NetParameters.activation of a guest account.
constexpr int32_t kGuestAccount = 0;

// The whole body must equal the code: "1001" counts, while "1001" followed by a line break is
// treated as an ordinary reply.
bool IsBareCode(std::string_view body) {
  return body == "1001" || body == "1002" || body == "1003";
}

// Enough of a reply to tell what went wrong, never a whole page.
std::string Excerpt(std::string_view body) {
  // The limit counts bytes: a body of 500 bytes is cut to 200 plus the three dots, and one of
  // exactly 200 stays whole.
  constexpr std::size_t kMax = 200;
  if (body.size() <= kMax) return std::string(body);
  return std::string(body.substr(0, kMax)) + "...";
}

// The script part of an address, for log lines.
std::string_view Script(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

} // namespace

// Later requests read these fields at the moment they are built, so a change takes effect from the
// next request on and leaves those already under way alone.
void NetController::ApplySettings(const DeploymentSettings& settings) {
  host = settings.host;
  // The script paths are appended straight to the host, and AvatarAddress adds its own leading
  // slash, so a slash left here would be doubled. The loop also handles a host that ends in
  // several.
  while (host.ends_with('/'))
    host.pop_back();
  secret_code = settings.secret_code;
  gamename = settings.gamename;
  scorename = settings.scorename;
  eula_ru = settings.eula_ru;
  eula_en = settings.eula_en;
  privacy_ru = settings.privacy_ru;
  privacy_en = settings.privacy_en;
  site = settings.site;
  detail = settings.detail;
}

// The flag lets repeated enabling pass without reading the version again. FormLoginFree sends
// netversion, so this has to run before the first such login.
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

// A request made while the client is inactive is dropped with a log line. It is not queued, and
// its handlers are not told, so a caller must not wait for an answer.
bool NetController::CanSend(std::string_view what) {
  if (isActiveAndEnabled()) return true;
  Write("net: the client is not active; " + std::string(what) + " not sent");
  return false;
}

// Stopping the routines ends the requests that still wait. The raised generation covers the one
// whose handler is running right now: when a handler calls this, WebActionRequestPost sees the
// changed number on return and neither reads the reply nor retries.
void NetController::CancelPendingRequests() {
  ++generation_;
  StopAllRoutines();
}

NetController::CodeHandler NetController::RaiseCodes() {
  return [this](const std::string& code) { NetActionMessage.Raise(code); };
}

// --- Request with reply -------------------------------------------------------------------------

void NetController::StartReplyRequest(ReplyRequest request) {
  // Switches replies back on after StopTiks. A retry goes through SendReplyRequest, which leaves
  // the flag alone, so it is a new request that revives the client and not an old one.
  runrepeat = true;
  SendReplyRequest(std::make_shared<const ReplyRequest>(std::move(request)));
}

// The attempts share one constant request through the pointer, so a retry posts the same form to
// the same script even though the code that started it has long returned.
void NetController::SendReplyRequest(ReplyRequestPtr request) {
  if (!CanSend(Script(request->url))) return;
  StartRoutine(GetRequest(std::move(request)));
}

// The pointer is taken by value: the coroutine's own copy keeps the request alive across the wait
// for the server.
Routine NetController::GetRequest(ReplyRequestPtr request) {
  HttpRequest web = PostWithTimestamp(*http, host + request->url, request->form);
  co_await web.Completion();
  WebActionRequestPost(web.Result(), request);
}

// Sorts a completed request into one of three cases: a bare code, a success, or a failure that may
// be retried. The generation is noted before any handler runs, because a handler can log in anew
// or leave the game, and the rest of this request must then be dropped. After StopTiks, runrepeat
// is false and the result is ignored altogether.
void NetController::WebActionRequestPost(const HttpResult& result, const ReplyRequestPtr& request) {
  if (!runrepeat) return;
  const uint64_t generation = generation_;
  const auto abandoned = [&] { return generation_ != generation; };
  const auto code = [&](const std::string& value) {
    if (request->connecterror) request->connecterror(value);
  };

  // A bare code means what it says whatever the status it came with.
  if (IsBareCode(result.body)) {
    // A bare code ends the request here: it raises no "1101" or "1100", leaves the failure count
    // as it was and causes no retry.
    code(result.body);
    return;
  }

  if (result.outcome == HttpOutcome::Success) {
    // "1101" reports that the server was reached, before the body is read, so it also comes with a
    // body that turns out unreadable. Its handler may cancel the requests, hence the check that
    // follows.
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
  // The count belongs to the controller, not to one request: failures of different scripts add up,
  // and a success of any request with reply clears it. With maxsend at 3, failures 1 to 3 may be
  // sent again and the 4th raises "1001". A request without trysend uses up the budget too.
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
  // For posts whose answer nobody needs. The host is added here, and a failure is neither reported
  // nor retried.
  if (!CanSend(Script(_url))) return;
  StartRoutine(WebRequestPostDataShot(host + _url, std::move(_formFields)));
}

// Expects the full address with the host. The wait keeps the request alive until it completes; as
// a routine of this controller it is still ended by CancelPendingRequests, unlike a post made with
// PostDetached.
Routine NetController::WebRequestPostDataShot(std::string url, HttpForm form) {
  HttpRequest web = PostWithTimestamp(*http, url, form);
  co_await web.Completion();
}

// --- Avatar pictures ----------------------------------------------------------------------------

std::string NetController::AvatarAddress(const std::string& netindex) const {
  // The frame's duration only makes the address differ from one fetch to the next.
  char duration[32];
  // Converted to float, so the shortest text that reads back as the same value stays well within
  // the 32 characters of the buffer.
  const float dt = static_cast<float>(loop().DeltaTime());
#if __cpp_lib_to_chars
  const auto [end, ec] = std::to_chars(duration, duration + sizeof duration, dt);
  const std::string dtText = ec == std::errc() ? std::string(duration, end) : "0";
#else
  // The browser build's standard library cannot write floating-point numbers with to_chars.
  std::snprintf(duration, sizeof duration, "%g", static_cast<double>(dt));
  const std::string dtText = duration;
#endif
  return host + "/image/users/av" + UrlEncode(netindex) + ".png?" + dtText;
}

// _try is the number of repeats after the first fetch, and the count of those made starts at 0.
void NetController::GetNetTexture2D(const std::string& _index, PictureHandler response,
                                    int32_t _try) {
  StartNetRequestImage(AvatarAddress(_index), std::move(response), 0, _try);
}

void NetController::StartNetRequestImage(const std::string& _url, PictureHandler response,
                                         int32_t _counttikout, int32_t _try) {
  if (!CanSend("picture")) return;
  StartRoutine(WebRequestPostImage(_url, std::move(response), _counttikout, _try));
}

// The response gets one of three results: the decoded picture, IconTextureDefault when the server
// sent something that is no picture, or nullopt when the fetches failed to the end. An abandoned
// request calls nothing.
Routine NetController::WebRequestPostImage(std::string url, PictureHandler response,
                                           int32_t _counttikout, int32_t _try) {
  HttpRequest web = TextureWithTimestamp(*http, url);
  co_await web.Completion();
  const HttpResult& result = web.Result();
  if (result.outcome != HttpOutcome::Success) {
    // With _try at 2, the fetches run with counts 0, 1 and 2, three in all, and the last failure
    // answers nullopt.
    if (_counttikout < _try) {
      // A short pause before the next fetch, which runs as a routine of its own while this one
      // ends. The response is moved along, so it is called from the last fetch alone.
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

// --- The account -------------------------------------------------------------------------------

bool NetController::Online() const {
  return coreController->gameState.gameSettings.indexgametype == GameType::Net;
}

// The post is not a routine of this controller, so neither CancelPendingRequests nor a login that
// follows can stop it. It also skips the check for an active client, which suits goodbyes sent
// while the client shuts down.
void NetController::PostDetached(const std::string& url, const HttpForm& form) {
  PostWithTimestamp(*http, host + url, form).Detach();
}

// Logs in with the account's name and password. Credentials newly entered wait in the preferences,
// where "0" stands for none; both must be present before they replace those of the config.
void NetController::ActionTryEnter() {
  CoreController& core = *coreController;
  PreferenceStore& prefs = core.preferences();
  const std::string login = prefs.GetString(storekeys::kEnterLogin, "0");
  const std::string password = prefs.GetString(storekeys::kEnterPassword, "0");
  if (login != "0" && password != "0") {
    core.configSystem.login = login;
    core.configSystem.password = password;
    // The config is saved before the preferences are reset, so the credentials are stored in one
    // of the two places at every step.
    core.saveController.ConfigSave();
    prefs.SetString(storekeys::kEnterLogin, "0");
    prefs.SetString(storekeys::kEnterPassword, "0");
    prefs.Save();
  }
  StartNetActionRequestData<NetDataLogin>(
      urllogin, FormLogin(core.configSystem),
      [this](const std::optional<NetDataLogin>& reply) {
        if (!reply) return;
        const std::string error = reply->error.value_or("");
        // "3" accepts the password but does not finish the login: the tokens go into the local
        // player first, because ActionTryLoginFree sends them from there to open the session.
        if (error == "3") {
          NetDataLogin& local = coreController->localplayer.netdatalogin;
          local.netindex = reply->netindex;
          local.regtoken = reply->regtoken;
          coreController->configSystem.regtoken = reply->regtoken;
          coreController->saveController.ConfigSave();
          ActionTryLoginFree();
        } else if (error == "103" || error == "104") {
          ButtonLogout();
        }
        NetActionMessage.Raise(error);
      },
      RaiseCodes(), true, true);
}

// The last step of a login for accounts and guests alike. It stops the polling, abandons old
// requests and forgets the game, then sends the tokens and rebuilds the local player from the
// replies.
void NetController::ActionTryLoginFree() {
  repeatTikOntable = false;
  repeatTikList = false;
  CancelPendingRequests();
  game_id = "-1";
  NetActionMessage.Raise("reg_NO");

  CoreController& core = *coreController;
  // A player without tokens (a fresh start, a log-out) is the device's guest.
  NetDataLogin sent = core.localplayer.netdatalogin;
  // GuestLoad is asked when there is no netindex, which is the state ButtonLogout leaves behind on
  // purpose.
  if (sent.netindex.empty()) sent = core.saveController.GuestLoad();
  HttpForm form = FormLoginFree(sent);
  // Wipes the tokens along with everything else, which is why they were copied out and the form
  // built before this line.
  core.localplayer = Player{};
  core.localplayer.dataplayer.playertype = PlayerType::Online;

  // The netindex asked for is kept to tell a new account from a known one. Asking with "12" and
  // getting "12" leaves the name empty; asking with an empty index and getting "57" gives the
  // player a new guest name.
  StartNetActionRequestData<NetDataLogin>(
      urlloginfree, std::move(form),
      [this, asked = sent.netindex](const std::optional<NetDataLogin>& reply) {
        if (!reply) return;
        const std::string error = reply->error.value_or("");
        if (error == "2") {
          Player& local = coreController->localplayer;
          local.netdatalogin.netindex = reply->netindex;
          local.netdatalogin.regtoken = reply->regtoken;
          local.netdatalogin.gametoken = reply->gametoken;
          // An empty name leaves the server's: only an account made just now gets one.
          if (reply->netindex != asked) local.dataplayer.playername = NewGuestName(reply->netindex);
          // ButtonGetData posts the local player, so the tokens and the name have to be in place
          // before it. Its reply then fills in the account's parameters, scores and final name.
          ButtonGetData([this](const Player& account) {
            Player& local = coreController->localplayer;
            local.netparameters = account.netparameters;
            local.datatopscore = account.datatopscore;
            local.dataplayer.playername = account.dataplayer.playername;
            if (local.netparameters.activation == kGuestAccount)
              coreController->saveController.GuestSave(local.netdatalogin);
            // Tells listeners which kind of account is in: an activation of 2 raises "reg_2", a
            // guest raises "reg_0".
            NetActionMessage.Raise("reg_" + std::to_string(local.netparameters.activation));
            // The lobby is polled once the account data has arrived; without that reply the
            // polling stays off.
            repeatTikList = true;
          });
        }
        NetActionMessage.Raise(error);
      },
      RaiseCodes(), true, true);
}

// Takes the name from the guestName hook when one is set, otherwise joins a word in the player's
// language with the netindex. Either way the result passes the same cleaning as a typed name.
std::string NetController::NewGuestName(const std::string& netindex) const {
  if (guestName) return CheckOnlyAlphaNumericString(guestName(netindex));
  const int32_t language = coreController->configSystem.systemlanguage;
  return CheckOnlyAlphaNumericString(std::string(LocalizationText::index92.In(language)) +
                                     netindex);
}

// Takes the login and password from the config, so they must be stored there first. The reply's
// code is passed on and nothing else changes: a player who has registered still has to log in
// through ActionTryEnter.
void NetController::ActionTryRegistration() {
  const CoreController& core = *coreController;
  StartNetActionRequestData<NetDataLogin>(
      urlregistration, FormRegistration(core.configSystem, core.localplayer.dataplayer.playername),
      [this](const std::optional<NetDataLogin>& reply) {
        if (reply) NetActionMessage.Raise(reply->error.value_or(""));
      },
      DropCodes, true, false);
}

void NetController::ActionDropPassword() {
  StartNetActionRequestData<NetDataLogin>(
      urldroppassword, FormDropPassword(coreController->configSystem),
      [this](const std::optional<NetDataLogin>& reply) {
        if (reply) NetActionMessage.Raise(reply->error.value_or(""));
      },
      DropCodes, true, false);
}

// The response runs solely when a readable record came back. A failure is silent, so a caller must
// not leave anything waiting for it.
void NetController::ButtonGetData(std::function<void(const Player&)> _response) {
  StartNetActionRequestData<Player>(
      urldatagetscore, FormDataGetScore(coreController->localplayer),
      [response = std::move(_response)](const std::optional<Player>& reply) {
        if (reply && response) response(*reply);
      },
      DropCodes, true, false);
}

// Clears the stored credentials and the session's tokens. The emptied netindex matters most: it
// makes the login at the end load the device's guest instead of returning to the account.
void NetController::ButtonLogout() {
  CoreController& core = *coreController;
  core.configSystem.login.clear();
  core.configSystem.password.clear();
  core.saveController.ConfigSave();
  NetDataLogin& local = core.localplayer.netdatalogin;
  local.netindex.clear();
  local.gametoken.clear();
  local.regtoken.clear();
  core.localplayer.netparameters.activation = 0;
  game_id = "-1";
  ActionTryLoginFree();
}

// Does nothing outside online games. The post is detached, so it does not depend on this
// controller's routines being kept running.
void NetController::ButtonLoginClose() {
  if (!Online()) return;
  PostDetached(urlloginclose, FormLoginClose(coreController->localplayer.netdatalogin));
}

// The token joins the netindex and the gametoken with an underscore, both encoded for the address:
// "7" and "ab" with language 0 give "?token=7_ab&lang=0".
std::string NetController::CabinetAddress() const {
  const CoreController& core = *coreController;
  const NetDataLogin& local = core.localplayer.netdatalogin;
  return host + urlcabinet + "?token=" + UrlEncode(local.netindex) + "_" +
         UrlEncode(local.gametoken) + "&lang=" + std::to_string(core.configSystem.systemlanguage);
}

// The openAddress hook, when set, takes the place of the platform's own call. Pages missing from
// the settings have an empty address and end in a log line.
void NetController::OpenPage(const std::string& address, std::string_view what) {
  // The address may carry the player's token: it goes to the browser, never to the log.
  if (address.empty()) {
    Write("net: no address for the " + std::string(what));
    return;
  }
  const bool opened = openAddress ? openAddress(address) : OpenAddress(address);
  if (!opened) Write("net: the " + std::string(what) + " could not be opened");
}

// "5" is raised whether or not the page could be opened.
void NetController::ButtonOpenCabinetOnline() {
  OpenPage(CabinetAddress(), "account page");
  NetActionMessage.Raise("5");
}

void NetController::ButtonStandartEULA() {
  OpenPage(coreController->configSystem.systemlanguage == 0 ? eula_ru : eula_en, "EULA");
}

void NetController::ButtonPrivacyPolice() {
  OpenPage(coreController->configSystem.systemlanguage == 0 ? privacy_ru : privacy_en,
           "privacy policy");
}

void NetController::ButtonSite() {
  OpenPage(site, "site");
}

void NetController::ButtonDetail() {
  OpenPage(detail, "details page");
}

// --- The lobby and the online game ------------------------------------------------------------

void NetController::Update() {
  // Polls at most once per whole second of the app's clock. At 3.4 the next poll is set for 4 and
  // a frame is requested in 0.6 seconds; after a stall until 9.7 one poll runs, not six, and the
  // next is due at 10.
  const double clock = loop().AppTime();
  if (clock >= nextUpdate) {
    nextUpdate = static_cast<int32_t>(clock) + 1;
    if (repeatTikList) TikList();
    if (repeatTikOntable) TikOntable();
  }
  // A frame at the next whole second, for as long as there is polling to do.
  if (repeatTikList || repeatTikOntable) loop().RequestFrameIn(nextUpdate - clock);
}

// Each tick starts a new request without waiting for the one before, so on a slow connection
// several can be under way. A reply that is not a lobby is passed over and the next tick asks
// again.
void NetController::TikList() {
  StartNetActionRequestData<NetGameLobby>(
      urlgamelist, FormGameList(coreController->localplayer.netdatalogin),
      [this](const std::optional<NetGameLobby>& reply) {
        if (reply) NetActionLobby.Raise(*reply);
      },
      RaiseCodes(), true, false);
}

// Sends the local turn count with the request. The fair deal check sees the state before the
// listeners do, so a listener that calls CheckFairDeal on it finds its evidence already recorded.
void NetController::TikOntable() {
  const CoreController& core = *coreController;
  StartNetActionRequestData<GameState>(
      urlgametable, FormGameTable(core.flagslocal.turnscount, core.localplayer.netdatalogin),
      [this](const std::optional<GameState>& reply) {
        if (!reply) return;
        fairDeal.Seen(*reply);
        NetActionOnTable.Raise(*reply);
      },
      RaiseCodes(), true, false);
}

// Ends the polling and the waiting requests. Clearing runrepeat also silences a result that still
// gets through, until StartReplyRequest sets it again.
void NetController::StopTiks() {
  CancelPendingRequests();
  repeatTikOntable = false;
  repeatTikList = false;
  runrepeat = false;
  Write("StopTiks");
}

// Changes what the next tick asks for and cancels nothing, so a table request already sent can
// still deliver its state afterwards.
void NetController::SwapTicksToList() {
  repeatTikOntable = false;
  repeatTikList = true;
}

// Asks the server for a new game and moves the polling from the lobby to its table. The lobby
// polling stops first, and its open requests are dropped, so no late lobby reply arrives while the
// game is being made.
void NetController::ButtonGameMake() {
  repeatTikList = false;
  CancelPendingRequests();
  GameState& state = coreController->gameState;
  const std::string version = AppVersion();
  int32_t number = 0;
  // The version is a number only if the whole text is one: "152" gives 152, while "1.5.2" stops at
  // the first dot and gives 0.
  const auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), number);
  state.gameSettings.version =
      ec == std::errc() && end == version.data() + version.size() ? number : 0;
  Write("try make online game...");
  // Must come before FormGameMake, which reads the seed back from fairDeal. It also discards the
  // evidence of the previous game.
  fairDeal.Begin(fairdeal::NewClientSeed());
  StartNetActionRequestData<DataConnect>(
      urlgamemake, FormGameMake(state),
      [this](const std::optional<DataConnect>& reply) {
        if (!reply) {
          repeatTikList = true;
          return;
        }
        // Set before the table polling is switched on, because FormGameTable sends this id with
        // every poll.
        game_id = reply->dataconnect;
        repeatTikOntable = true;
        Write("игра создана, id: " + game_id);
      },
      DropCodes, true, false);
}

// Joins a game from the lobby with a fresh seed. "700" admits the player: the id and the seat from
// the reply are stored before the table is polled. "701" is reported to the listeners and, like a
// missing reply, returns to the lobby polling.
void NetController::ButtonGameJoin(const std::string& join_id) {
  repeatTikList = false;
  CancelPendingRequests();
  fairDeal.Begin(fairdeal::NewClientSeed());
  StartNetActionRequestData<DataConnect>(
      urlgamejoin, FormGameJoin(coreController->localplayer, join_id),
      [this, join_id](const std::optional<DataConnect>& reply) {
        if (!reply) {
          repeatTikList = true;
        } else if (reply->dataconnect == "700") {
          game_id = join_id;
          // The seat is more than display data: CheckFairDeal uses it to find this device's seed
          // and hand in the finished deal.
          coreController->localplayer.dataplayer.playerindex = reply->index;
          repeatTikOntable = true;
        } else if (reply->dataconnect == "701") {
          NetActionMessage.Raise("701");
          repeatTikList = true;
        }
      },
      DropCodes, true, false);
}

// The turn number is noted when the move is posted, since the game state may have moved on by the
// time the reply comes. ServerTurnRefused then gets the refused number together with the server's.
void NetController::Turn() {
  const int32_t posted = coreController->gameState.gameTurn.gameturnindex;
  StartNetActionRequestData<DataConnect>(
      urlgameturn, FormGameTurn(coreController->gameState),
      [this, posted](const std::optional<DataConnect>& reply) {
        // "801": refused, with the server's turn number; the move shown must give way.
        if (reply && reply->error == "801")
          coreController->serverController.ServerTurnRefused(posted, reply->index);
      },
      RaiseCodes(), true, true);
}

// Leaves the table and logs in again to return to the lobby. The closing form has to be built
// before that login, which resets game_id to "-1" and empties the local player.
void NetController::ButtonCloseGame() {
  const Player& local = coreController->localplayer;
  Write("netindex " + local.netdatalogin.netindex);
  StopTiks();
  // Nothing is read of the reply, and the login below abandons every request still waiting:
  // the post goes on its own, so the server hears of the leave whatever comes next.
  PostDetached(urlgameclose, FormGameClose(local.netdatalogin));
  // An activation of 2 logs in again with the stored name and password; any other player goes
  // straight to the login by tokens.
  if (local.netparameters.activation == 2) {
    ActionTryEnter();
  } else {
    ActionTryLoginFree();
  }
}

// Posts one row of the player's scores, the one whose field matches the configured index. Without
// such a row, or with an activation other than 2, nothing is sent.
void NetController::SendScore(const Player& player) {
  const int32_t field = coreController->configSystem.indexfieldselectdefault;
  const std::vector<DataTopScore::Data>& rows = player.datatopscore.datalist;
  const auto row = std::find_if(rows.begin(), rows.end(), [field](const DataTopScore::Data& data) {
    return data.field == field;
  });
  Write("score");
  if (row == rows.end()) return;
  if (player.netparameters.activation != 2) return;
  const std::string data = json::ToText(*row);
  Write("score " + scorename + " " + player.netdatalogin.netindex + " " + data);
  if (!CanSend(Script(urldatasendscore))) return;
  // The finish that sends the score is often the game's last move, and the end of the game
  // abandons every request of the client: the post and its retries run apart from them.
  if (!scorePosts_) scorePosts_ = std::make_unique<RoutineOwner>(loop());
  // The form pairs the given player's netindex with the local player's regtoken. It is built now
  // and handed over whole, so a later login that replaces the local player does not alter it.
  scorePosts_->StartRoutine(PostScore(FormDataSendScore(
      player.netdatalogin.netindex, *row, coreController->localplayer.netdatalogin.regtoken)));
}

// The form is held by value because it is posted again on each attempt, after the caller has gone.
Routine NetController::PostScore(HttpForm form) {
  // As a request with reply: a failed attempt is posted again, within the failure budget; the
  // reply and its codes are not read.
  for (int32_t failures = 0;;) {
    HttpRequest web = PostWithTimestamp(*http, host + urldatasendscore, form);
    co_await web.Completion();
    const HttpResult& result = web.Result();
    if (result.outcome == HttpOutcome::Success || IsBareCode(result.body)) co_return;
    Write("net: " + std::string(Script(urldatasendscore)) + " failed: " + result.error + " " +
          Excerpt(result.body));
    // The count is this routine's own, so failures of other requests do not shorten it. With
    // maxsend at 3, the 4th failure ends the routine.
    if (++failures > maxsend) co_return;
  }
}

// This and the three actions after it are posted once and forgotten: the player gets no sign of a
// failure, and cancelling the requests drops those still waiting.
void NetController::ActionSendChat(const std::string& _message, const std::string& _tonetindex) {
  StartNetRequestDataShort(
      urlsendchat, FormSendChat(_message, _tonetindex, coreController->localplayer.netdatalogin));
}

void NetController::ActionSendClaim(const std::string& _tonetindex) {
  StartNetRequestDataShort(urlsendclaim,
                           FormSendClaim(_tonetindex, coreController->localplayer.netdatalogin));
}

void NetController::ActionSendAddFriend(const std::string& _tonetindex) {
  StartNetRequestDataShort(
      urlsendaddfriend, FormSendAddFriend(_tonetindex, coreController->localplayer.netdatalogin));
}

void NetController::ActionSendLike(const std::string& _tonetindex) {
  StartNetRequestDataShort(urlsendlike,
                           FormSendLike(_tonetindex, coreController->localplayer.netdatalogin));
}

// As with ButtonGetData, the response is not called when the table could not be fetched or read.
void NetController::GetOnlineScore(
    std::function<void(const ScoreController::BestPlayers&)> _response) {
  StartNetActionRequestData<ScoreController::BestPlayers>(
      urldatagetopscore, FormDataGetTopScore(),
      [response = std::move(_response)](const std::optional<ScoreController::BestPlayers>& reply) {
        if (reply && response) response(*reply);
      },
      DropCodes, true, false);
}

void NetController::SetShadow(int32_t turnscount, const Player& localpl) {
  shadowturnscount = turnscount;
  shadowlocalpl = localpl;
}

// --- Input checks -------------------------------------------------------------------------------

std::string NetController::CheckOnlyAlphaNumericString(std::string_view text) {
  return CleanPlayerName(text);
}

bool NetController::CheckEmail(std::string_view _text) {
  // No address field holds more; longer text would only feed the backtracking matcher.
  constexpr std::size_t kMaxText = 320;
  if (_text.size() > kMaxText) return false;
  // Static, because building the pattern costs far more than matching a short text; it is compiled
  // on the first call and kept.
  static const std::regex pattern(
      "[a-z0-9!#$%&;'*+/=?^_`{|}~-]+(?:.[a-z0-9!#$%&;'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*"
      "[a-z0-9])?.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?");
  return std::regex_search(_text.begin(), _text.end(), pattern);
}

// --- Forms --------------------------------------------------------------------------------------

HttpForm NetController::Form() const {
  // The common start of the forms below. The secret goes in as the first field, as it stands at
  // that moment.
  HttpForm form;
  form.AddField("secret_code", secret_code);
  return form;
}

// The regtoken comes from the config, where ActionTryEnter saved it after the last accepted login,
// not from the local player.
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

// Sends the whole local player and not just its tokens; this is how the name given to a new guest
// reaches the server.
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

// The state carries the version number that ButtonGameMake has just put into its settings, and the
// seed comes from the check begun there.
HttpForm NetController::FormGameMake(const GameState& state) const {
  HttpForm form = Form();
  form.AddField("gamename", gamename);
  form.AddField("data", json::ToText(state));
  form.AddField("clientseed", fairDeal.ClientSeed());
  // The level of the game's bots, as chosen at setup.
  form.AddField("bots", coreController->saveController.BotLevelLoad() == BotLevel::Strong
                            ? "strong"
                            : "normal");
  return form;
}

HttpForm NetController::FormGameJoin(const Player& local, const std::string& join_id) const {
  HttpForm form = Form();
  form.AddField("data", json::ToText(local));
  form.AddField("game_id", join_id);
  form.AddField("clientseed", fairDeal.ClientSeed());
  return form;
}

// Gives true, false, or nullopt when no game was begun. An empty optional does not equal false, so
// the log line is written for a failed check and not for a missing one.
std::optional<bool> NetController::CheckFairDeal(const GameState& finished) {
  std::string why;
  const std::optional<bool> verified =
      fairDeal.Check(finished, coreController->localplayer.dataplayer.playerindex, &why);
  if (verified == false) Write("fair deal: NOT verified: " + why);
  return verified;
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

// turnscount is the local count of turns, and game_id is the one stored by the last make or join.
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
  // game_id is read from the controller and not passed in, so the form must be built while the
  // game being left is still the current one.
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
  // The sender goes under "fromindex" here, while the other player posts use "netindex".
  form.AddField("fromindex", local.netindex);
  form.AddField("game_id", game_id);
  form.AddField("regtoken", local.regtoken);
  return form;
}

// The shared body of the claim, friend and like posts, which differ just in the script they go to.
// A field added here reaches all three.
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

// Carries the same fields as the closing of a game. Outside a game the id sent is whatever game_id
// holds, such as the "-1" left by a login.
HttpForm NetController::FormLoginClose(const NetDataLogin& local) const {
  HttpForm form = Form();
  form.AddField("netindex", local.netindex);
  form.AddField("game_id", game_id);
  form.AddField("regtoken", local.regtoken);
  return form;
}

} // namespace durak
