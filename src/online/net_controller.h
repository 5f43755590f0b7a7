#pragma once
// The online client: the one component through which the app talks to the game server. Every
// operation is one URL-encoded form POST to one script of the server; the reply is a JSON
// record, a bare code, or not read. Player pictures are plain GETs.
//
// What all operations share: the settings that address the server, the endpoint paths and the
// form of every request, the request with reply and its retry counter, the fire-and-forget
// post, the avatar fetch, the channels replies reach the app through, and two input checks.
// Then the operations: the account (guest and e-mail login, registration, password reset, the
// account data, log-out, the account and web pages in the browser), and the lobby and the
// online game (the polling clock and its two polls, making, joining, posting a turn, closing).
// It is the game flow's online client.
//
// Requests run as routines of this component, so it must be active to send anything, and
// stopping its routines abandons every request still waiting (CancelPendingRequests).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/notification.h"
#include "model/device.h"
#include "model/game_state.h"
#include "model/net_records.h"
#include "model/online_client.h"
#include "model/player.h"
#include "model/score_controller.h"
#include "online/deployment_settings.h"
#include "online/fair_deal_check.h"
#include "platform/component.h"
#include "platform/http/http_client.h"
#include "platform/http/net_picture.h"
#include "platform/image.h"

namespace durak {

class CoreController;

class NetController : public Component, public OnlineClient {
public:
  using NetGame = durak::NetGame;
  using NetGameLobby = durak::NetGameLobby;
  using DataConnect = durak::DataConnect;

  // Which player actions were sent during the current game (1: sent).
  struct SenderCounter {
    int32_t sendfriend = 0;
    int32_t sendclaim = 0;
    int32_t sendlike = 0;

    void DropOnlineSenderCounter() { sendfriend = sendclaim = sendlike = 0; }
  };

  // Receives every code of a request: "1100", "1101", "1001" or a bare code of the server.
  using CodeHandler = std::function<void(const std::string& code)>;
  // Receives the parsed reply; nullopt for an empty body.
  template <class T> using ReplyHandler = std::function<void(const std::optional<T>& reply)>;
  // Receives the fetched picture; nullopt when none could be had.
  using PictureHandler = std::function<void(const std::optional<Picture>& picture)>;

  static constexpr std::string_view dirlogin = "multiv3/multilogin";
  static constexpr std::string_view dirgame = "multiv3/multigame";

  // The core's log takes the client's diagnostic lines; the HTTP client carries the requests.
  // Both must outlive the component.
  NetController(CoreController& core, HttpClient& http) : coreController(&core), http(&http) {}

  CoreController* coreController;
  HttpClient* http;

  // Settings; the deployment's values replace them (ApplySettings).
  std::string host;        // scheme and host, no trailing slash
  std::string secret_code; // the first field of every form; never logged
  std::string gamename = "???";
  std::string scorename = "???";
  std::string netversion = "0"; // the app's version once the component is first active
  int32_t maxsend = 10;         // consecutive failures before a request with reply gives up
  // What a picture that arrives but does not decode is replaced with.
  Picture IconTextureDefault{"userempty"};

  // The web pages the account buttons open (deployment values; an empty one opens nothing).
  std::string eula_ru, eula_en, privacy_ru, privacy_en, site, detail;
  // The name a new guest account is given, from its id; by default "Игрок"/"Player" in the
  // app's language followed by the id, so no two guests share a name.
  std::function<std::string(const std::string& netindex)> guestName;
  // Opens a web address in the browser; the desktop's by default. False when it could not.
  std::function<bool(const std::string& address)> openAddress;

  // The app applies LoadDeploymentSettings(log) once, before the first request.
  void ApplySettings(const DeploymentSettings& settings);

  // Endpoint paths; the address of a request is host + path.
  const std::string urllogin = Path(dirlogin, "/login.php");
  const std::string urlloginfree = Path(dirlogin, "/loginfree.php");
  const std::string urldroppassword = Path(dirlogin, "/passworddrop.php");
  const std::string urlregistration = Path(dirlogin, "/accountregistration.php");
  const std::string urlsendclaim = Path(dirlogin, "/accountsendclaim.php");
  const std::string urlsendaddfriend = Path(dirlogin, "/accountaddfriend.php");
  const std::string urlsendlike = Path(dirlogin, "/accountlike.php");
  const std::string urlcabinet = Path(dirlogin, "/cabinet.php");
  const std::string urlloginclose = Path(dirlogin, "/loginclose.php");
  const std::string urldatagetscore = Path(dirlogin, "/datagetscore.php");
  const std::string urldatasendscore = Path(dirlogin, "/datasendscore.php");
  const std::string urldatagetopscore = Path(dirlogin, "/datagettopscores.php");
  const std::string urlgamemake = Path(dirgame, "/gamemake.php");
  const std::string urlgamejoin = Path(dirgame, "/gamejoin.php");
  const std::string urlgamelist = Path(dirgame, "/gamelist.php");
  const std::string urlgametable = Path(dirgame, "/gametable.php");
  const std::string urlgameturn = Path(dirgame, "/gameturn.php");
  const std::string urlsendchat = Path(dirgame, "/gamemessage.php");
  const std::string urlgameclose = Path(dirgame, "/gameclose.php");

  // Client state.
  std::string game_id = "-1"; // the server's id of the game the client is in
  bool repeatTikList = false;
  bool repeatTikOntable = false;
  // While false, replies of requests with reply are dropped unread.
  bool runrepeat = true;
  int32_t nextUpdate = 1; // the whole second of the app clock when the next polls are due
  SenderCounter senderCounter;
  // Consecutive failed attempts of requests with reply, shared by all of them.
  int32_t maxsendcount() const { return maxsendcount_; }
  // Fetched avatars, for the renderer to draw.
  NetPictures netpictures;
  // The newest turn taken in and the local player's record, as the last merged state left them.
  int32_t shadowturnscount = 0;
  Player shadowlocalpl;
  // The deal of the game made or joined last, checked at its end.
  FairDealCheck fairDeal;

  // Channels, each holding one empty handler from the start.
  Notification<const NetGameLobby&> NetActionLobby;
  Notification<const GameState&> NetActionOnTable;
  Notification<const std::string&> NetActionMessage;

  // The address with "?timestamp=" and the local time in ticks appended, posted or fetched.
  static HttpRequest PostWithTimestamp(HttpClient& client, const std::string& url,
                                       const HttpForm& form);
  static HttpRequest TextureWithTimestamp(HttpClient& client, const std::string& url);
  static std::string Timestamp();

  // The request with reply: posts the form to host + _url and hands the outcome to the reply
  // step. `_connecterror` gets every code; `response` the parsed record when `enabledresponse`;
  // a failed attempt is posted again when `_trysend`, within the failure budget.
  template <class T>
  void StartNetActionRequestData(const std::string& _url, HttpForm _formFields,
                                 ReplyHandler<T> response, CodeHandler _connecterror,
                                 bool enabledresponse, bool _trysend);
  // Posts and forgets: the reply is read and ignored, no code, no retry.
  void StartNetRequestDataShort(const std::string& _url, HttpForm _formFields);
  // The avatar of the player with that netindex; `_try` failed fetches are retried 0.2 s apart.
  void GetNetTexture2D(const std::string& _index, PictureHandler response, int32_t _try);
  void StartNetRequestImage(const std::string& _url, PictureHandler response, int32_t _counttikout,
                            int32_t _try);
  std::string AvatarAddress(const std::string& netindex) const;
  // Abandons every request, post and picture fetch still waiting; their replies are never read.
  void CancelPendingRequests();

  // A code handler that raises NetActionMessage with each code, and one that drops them.
  CodeHandler RaiseCodes();
  static void DropCodes(const std::string&) {}

  // The first 20 characters, then only а-я, А-Я, a-z, A-Z and 0-9 (so no ё or Ё).
  static std::string CheckOnlyAlphaNumericString(std::string_view text);
  // Whether something like an e-mail address appears anywhere in the text.
  static bool CheckEmail(std::string_view _text);

  // --- The account ---
  // E-mail login with the configured address and password (or the ones handed over under
  // "enterlogin" and "enterpassword"); "3" goes on to the guest login with the tokens it gave,
  // "103" and "104" log out. Raises the reply's code.
  void ActionTryEnter();
  // Guest login with the local player's tokens, or without them with the device's guest account
  // (none the first time): a new local player, then the account data, then the lobby poll. A
  // guest account the server has just made is named (guestName); any other keeps its name.
  void ActionTryLoginFree();
  // Registration and password reset with the configured address and password.
  void ActionTryRegistration();
  void ActionDropPassword();
  // The local player's account data from the server.
  void ButtonGetData(std::function<void(const Player&)> _response);
  // Forgets the e-mail account and logs in as the device's guest.
  void ButtonLogout();
  // Tells the server the player leaves; only while the game settings are of the online type.
  void ButtonLoginClose();
  // The account page in the browser, then "5".
  void ButtonOpenCabinetOnline();
  std::string CabinetAddress() const;
  void ButtonStandartEULA();
  void ButtonPrivacyPolice();
  void ButtonSite();
  void ButtonDetail();

  // --- The lobby and the online game ---
  void ButtonGameMake() override;
  void ButtonGameJoin(const std::string& join_id);
  // Posts the move just made; one the server refuses is taken back (ServerTurnRefused).
  void Turn() override;
  void ButtonCloseGame() override;
  void TikList();
  void TikOntable();
  void StopTiks() override;
  void SwapTicksToList();
  // The scoring player's statistics row, for a confirmed e-mail account only.
  void SendScore(const Player& player) override;
  // The online top table; nothing reaches `_response` when the request fails.
  void GetOnlineScore(std::function<void(const ScoreController::BestPlayers&)> _response);
  void SetShadow(int32_t shadowturnscount, const Player& shadowlocalpl) override;
  Notification<const GameState&>* TableStates() override { return &NetActionOnTable; }
  std::optional<bool> CheckFairDeal(const GameState& finished) override;
  void DropOnlineSenderCounter() override { senderCounter.DropOnlineSenderCounter(); }

  // --- Chat and player actions, from the local player to the player with `_tonetindex` ---
  // Posted and forgotten: a lost one is not noticed.
  void ActionSendChat(const std::string& _message, const std::string& _tonetindex);
  void ActionSendClaim(const std::string& _tonetindex);
  void ActionSendAddFriend(const std::string& _tonetindex);
  void ActionSendLike(const std::string& _tonetindex);

  // The form of every request, fields in the order they are sent, "secret_code" first.
  HttpForm FormLogin(const ConfigSystem& config) const;
  HttpForm FormLoginFree(const NetDataLogin& local) const;
  HttpForm FormDropPassword(const ConfigSystem& config) const;
  HttpForm FormRegistration(const ConfigSystem& config, const std::string& playername) const;
  HttpForm FormDataGetScore(const Player& local) const;
  // The scoring player's id and row, and the local player's token.
  HttpForm FormDataSendScore(const std::string& netindex, const DataTopScore::Data& row,
                             const std::string& regtoken) const;
  HttpForm FormDataGetTopScore() const;
  HttpForm FormGameMake(const GameState& state) const;
  HttpForm FormGameJoin(const Player& local, const std::string& join_id) const;
  HttpForm FormGameList(const NetDataLogin& local) const;
  HttpForm FormGameTable(int32_t turnscount, const NetDataLogin& local) const;
  HttpForm FormGameTurn(const GameState& state) const;
  HttpForm FormGameClose(const NetDataLogin& local) const;
  // The fire-and-forget posts.
  HttpForm FormSendChat(const std::string& message, const std::string& tonetindex,
                        const NetDataLogin& local) const;
  HttpForm FormSendClaim(const std::string& tonetindex, const NetDataLogin& local) const;
  HttpForm FormSendAddFriend(const std::string& tonetindex, const NetDataLogin& local) const;
  HttpForm FormSendLike(const std::string& tonetindex, const NetDataLogin& local) const;
  HttpForm FormLoginClose(const NetDataLogin& local) const;

protected:
  void OnEnable() override;
  // The polling clock.
  void Update() override;

private:
  // One request with reply, kept for its retries.
  struct ReplyRequest {
    std::string url;
    HttpForm form;
    // Reads the body into the record and calls the reply handler; false for a body that is
    // not the record.
    std::function<bool(std::string_view body)> parse;
    CodeHandler connecterror;
    bool enabledresponse = false;
    bool trysend = false;
  };
  using ReplyRequestPtr = std::shared_ptr<const ReplyRequest>;

  static std::string Path(std::string_view directory, std::string_view script) {
    return "/" + std::string(directory) + std::string(script);
  }

  void StartReplyRequest(ReplyRequest request);
  void SendReplyRequest(ReplyRequestPtr request);
  Routine GetRequest(ReplyRequestPtr request);
  void WebActionRequestPost(const HttpResult& result, const ReplyRequestPtr& request);
  Routine WebRequestPostDataShot(std::string url, HttpForm form);
  Routine PostScore(HttpForm form);
  Routine WebRequestPostImage(std::string url, PictureHandler response, int32_t _counttikout,
                              int32_t _try);
  HttpForm Form() const;
  HttpForm PlayerActionForm(const std::string& tonetindex, const NetDataLogin& local) const;
  bool CanSend(std::string_view what);
  // Posts without keeping the request: the transfer runs to its end, nobody reads the reply,
  // and abandoning the client's routines does not stop it.
  void PostDetached(const std::string& url, const HttpForm& form);
  void OpenPage(const std::string& address, std::string_view what);
  bool Online() const;
  std::string NewGuestName(const std::string& netindex) const;
  void Write(std::string_view line) const;

  int32_t maxsendcount_ = 0;
  // Counts CancelPendingRequests, so that a reply step whose handler abandoned everything does
  // not go on to post again.
  uint64_t generation_ = 0;
  bool versionSet_ = false;
  // The score posts' own routines, which CancelPendingRequests leaves running.
  std::unique_ptr<RoutineOwner> scorePosts_;
};

template <class T>
void NetController::StartNetActionRequestData(const std::string& _url, HttpForm _formFields,
                                              ReplyHandler<T> response, CodeHandler _connecterror,
                                              bool enabledresponse, bool _trysend) {
  ReplyRequest request;
  request.url = _url;
  request.form = std::move(_formFields);
  request.parse = [response = std::move(response)](std::string_view body) {
    if (body.empty()) {
      if (response) response(std::nullopt);
      return true;
    }
    T record{};
    if (!json::FromText(body, record)) return false;
    if (response) response(std::optional<T>(std::move(record)));
    return true;
  };
  request.connecterror = std::move(_connecterror);
  request.enabledresponse = enabledresponse;
  request.trysend = _trysend;
  StartReplyRequest(std::move(request));
}

} // namespace durak
