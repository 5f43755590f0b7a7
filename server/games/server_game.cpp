/*
 * Keeps one game's whole state and moves it on when called, from an open lobby through the deal
 * and the turns to closing. In the lobby, seats are filled and freed directly in `state_`,
 * followed by Changed(). From Start on, a CoreController or a Referee builds the next state and
 * Store takes it in, restarting the turn clock; Advance instead adopts states another server
 * stored. Polls and ticks compare `now` with the recorded times to find what is due, so no timer
 * runs here. Players get masked copies, which need NumberHiddenCards to have run first.
 */
#include "server_game.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "base/date_time.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/settings_rules.h"
#include "shared_random.h"
#include "text/localization_text.h"

namespace durak::games {

namespace {

constexpr int32_t kEnglish = 1;
// Marks a seat without a person, in the field that otherwise holds the account. Make and Join
// refuse an account of this name, since it would be taken for a free seat.
constexpr std::string_view kFreeSeat = "none";

// A root for one piece of the server's own work, drawing from the game's source.
void PrepareRoot(CoreController& core, const GameState& state,
                 const std::shared_ptr<Random>& random) {
  core.SetRandom(std::make_unique<SharedRandom>(random));
  core.configSystem.systemlanguage = kEnglish;
  // The core works on a copy, so the game's own state stays as it was until the result is handed
  // to Store.
  core.gameState = state;
}

// Wipes the whole record first, so nothing of a person who sat here before stays behind.
void FreeSeat(Player& seat, int32_t index) {
  seat = Player{};
  seat.dataplayer.playerindex = index;
  seat.dataplayer.playertype = PlayerType::Online;
  seat.dataplayer.playername = "...";
  seat.netdatalogin.netindex = std::string(kFreeSeat);
  seat.datagamescore.resultat = ScoreResultat::ingame;
}

// The record a person sits down with: his own name, statistics and tokens, but the seat, type,
// login and game score are the server's.
void SeatPerson(Player& seat, const Player& player, int32_t index, std::string_view account) {
  seat = player;
  seat.dataplayer.playerindex = index;
  seat.dataplayer.playertype = PlayerType::Online;
  seat.netdatalogin.netindex = std::string(account);
  seat.netdatalogin.status = PlayerNetStatus::ingame;
  seat.datagamescore = DataGameScore{};
  seat.datagamescore.resultat = ScoreResultat::ingame;
}

// The upper bound of Range is exclusive, so each byte can be anything from 0 to 255.
fairdeal::Seed DrawSeed(Random& random) {
  fairdeal::Seed seed{};
  for (uint8_t& byte : seed)
    byte = static_cast<uint8_t>(random.Range(0, 256));
  return seed;
}

// A malformed seed is not an error: it turns into an empty one and the person is seated all the
// same.
std::string ClientSeed(std::string_view seed) {
  return fairdeal::IsClientSeed(seed) ? std::string(seed) : std::string();
}

// The friends list holds numbers, so the account must be a number from its first character to its
// last. "17" is looked up as 17, while "17x" stops early at the x and is refused, as are an empty
// text and a number too large for 32 bits.
bool InFriendsList(const Player& host, std::string_view account) {
  int32_t id = 0;
  const auto [end, error] = std::from_chars(account.data(), account.data() + account.size(), id);
  if (error != std::errc{} || end != account.data() + account.size()) return false;
  const std::vector<int32_t>& friends = host.netparameters.friendslistindex;
  return std::find(friends.begin(), friends.end(), id) != friends.end();
}

} // namespace

GameState ViewFor(const GameState& state, std::string_view account) {
  GameState view = state;
  for (Player& player : view.players.playerslist) {
    // Without the second test, a caller asking as "none" would match the free seats and get their
    // records unstripped.
    if (player.netdatalogin.netindex == account && account != kFreeSeat) continue;
    player.netdatalogin.regtoken.clear();
    player.netdatalogin.gametoken.clear();
  }
  return view;
}

// Masks in two passes: the tokens go first, then the cards and the seed by seat. A game closed
// before its end shows the seed too, not just a finished one.
GameState ServerGame::ViewFor(std::string_view account) const {
  return MaskedForSeat(games::ViewFor(state_, account), SeatOf(state_, account), *hidden_,
                       Finished() || closed_);
}

GameState ServerGame::LobbyView() const {
  // The empty account stands for an onlooker: Join and Make seat nobody under it, so the view is
  // that of somebody without a hand.
  GameState view = ViewFor("");
  view.cardsonfield = CardsOnField{};
  view.gameTurn.fairdeal.clientseeds.clear();
  return view;
}

// Must run once `state_` holds its seed and before a view is made or a turn is judged, because
// both dereference `hidden_`. When the seed text can't be read the numbers come from a fresh draw,
// so they are not kept over another Restore.
void ServerGame::NumberHiddenCards() {
  const std::optional<fairdeal::Seed> seed =
      fairdeal::SeedFromHex(state_.gameTurn.fairdeal.serverseed);
  hidden_.emplace(seed ? *seed : DrawSeed(*options_.random), id_);
}

// Leaves `state_` empty and `hidden_` unset; Make and Restore fill both before they hand the game
// out.
ServerGame::ServerGame(std::string id, GameOptions options, double now)
    : id_(std::move(id)), options_(options), madeAt_(now), turnAt_(now) {
  Changed();
}

// Call this after a change to `state_`: it gives the game a new version and drops both cached
// steps, which were worked out for the old state. The counter is shared by all games and threads;
// relaxed order is enough because only the uniqueness of the number matters. The first number
// given is 1.
void ServerGame::Changed() {
  static std::atomic<uint64_t> versions{0};
  version_ = versions.fetch_add(1, std::memory_order_relaxed) + 1;
  pendingStep_[0].reset();
  pendingStep_[1].reset();
}

// The outer optional tells whether the answer was worked out, the inner one whether there is a
// step at all, so "nothing to do" is cached too. The reference points into the cache and its step
// is gone after Changed(), so a caller that goes on to Store needs a copy.
const std::optional<Step>& ServerGame::PendingStep(bool timeUp) {
  std::optional<std::optional<Step>>& cached = pendingStep_[timeUp ? 1 : 0];
  if (!cached) cached = Referee(state_, positions_, options_.random).ServerStep(timeUp);
  return *cached;
}

std::unique_ptr<ServerGame> ServerGame::Make(std::string id, const GameState& made,
                                             std::string_view host, double now, GameOptions options,
                                             std::string_view clientseed) {
  if (host.empty() || host == kFreeSeat) return nullptr;
  GameState lobby;
  // Of the posted state only the settings and the record at seat 0 are used; everything else
  // starts from defaults, whatever the host sent. The game type is set before the check so that
  // the rules are tested as they will be played.
  lobby.gameSettings = made.gameSettings;
  lobby.gameSettings.indexgametype = GameType::Net;
  if (settings_rules::FindSettingsFault(lobby.gameSettings)) return nullptr;
  const int32_t seats = lobby.gameSettings.MaxPlayers();
  if (seats < 2) return nullptr;

  std::unique_ptr<ServerGame> game(new ServerGame(std::move(id), options, now));
  lobby.players.playerslist.resize(static_cast<size_t>(seats));
  for (int32_t seat = 0; seat < seats; ++seat)
    FreeSeat(lobby.players.playerslist[seat], seat);
  SeatPerson(lobby.players.playerslist[0], made.players.At(0) ? *made.players.At(0) : Player{}, 0,
             host);
  lobby.gameTurn.netindex = game->id_;
  const fairdeal::Seed seed = DrawSeed(*game->options_.random);
  FairDeal& deal = lobby.gameTurn.fairdeal;
  deal.algorithm = std::string(fairdeal::kAlgorithm);
  // The commitment is fixed here, before anybody but the host can have given a client seed, so the
  // server's seed can't be chosen to suit the later ones.
  deal.commitment = fairdeal::Commitment(seed);
  deal.serverseed = fairdeal::Hex(seed);
  deal.clientseeds.assign(static_cast<size_t>(seats), "");
  deal.clientseeds[0] = ClientSeed(clientseed);
  game->state_ = std::move(lobby);
  game->NumberHiddenCards();
  // The constructor's version belonged to the empty state, so the filled lobby takes a new one.
  game->Changed();
  game->lastSeen_[std::string(host)] = now;
  return game;
}

std::unique_ptr<ServerGame> ServerGame::Restore(std::string id, const GameState& state,
                                                const std::vector<GameState>& history,
                                                double madeAt, double turnStartedAt, bool closed,
                                                double now, GameOptions options) {
  std::unique_ptr<ServerGame> game(new ServerGame(std::move(id), options, madeAt));
  game->state_ = state;
  game->NumberHiddenCards();
  game->Changed();
  game->turnAt_ = turnStartedAt;
  game->closed_ = closed;
  // Store sets the turn's start and the finish to the same time when the final state comes in, so
  // the stored start gives the finish back.
  if (game->Finished()) game->finishedAt_ = turnStartedAt;
  // Walks neighbouring pairs, since Follow needs the state on both sides of a step. With fewer
  // than two states there is nothing to replay.
  for (size_t i = 1; i < history.size(); ++i)
    game->Follow(history[i - 1], history[i]);
  for (const Player& player : state.players.playerslist) {
    if (player.netdatalogin.netindex != kFreeSeat)
      game->lastSeen_[player.netdatalogin.netindex] = now;
  }
  return game;
}

// What was seen is noted before the early return, because it depends on other steps than the deal.
// From the replayed deal only the counted positions are kept; its state is dropped, as the stored
// one is already known.
void ServerGame::Follow(const GameState& before, const GameState& after) {
  RememberSeen(before, after);
  // Only a deal counts a position; replaying each deal from the state before it counts them
  // exactly as they were counted live.
  if (before.gameTurn.gameturnevent != GameTurnEvent::dealcards ||
      after.gameTurn.gameturnevent == GameTurnEvent::dealcards)
    return;
  Referee referee(before, positions_, options_.random);
  Referee::Outcome outcome = referee.Apply(Step{StepKind::DealCards, {}});
  if (outcome.positions) positions_ = std::move(*outcome.positions);
}

void ServerGame::Advance(const GameState& state, const std::vector<GameState>& steps,
                         double turnStartedAt, bool closed, double now) {
  // Starts at the current state, so `state_` may be replaced only after the loop: the first step
  // is compared with it.
  const GameState* before = &state_;
  for (const GameState& step : steps) {
    Follow(*before, step);
    before = &step;
  }
  state_ = state;
  Changed();
  turnAt_ = turnStartedAt;
  closed_ = closed;
  if (Finished() && finishedAt_ == 0) finishedAt_ = turnStartedAt;
  for (const Player& player : state_.players.playerslist) {
    if (player.netdatalogin.netindex != kFreeSeat)
      lastSeen_.try_emplace(player.netdatalogin.netindex, now);
  }
}

// Grows the list when it is shorter than the table, so the index below is in range. It does not
// call Changed() itself; Join and LobbyLeave do so afterwards.
void ServerGame::SetClientSeed(int32_t seat, std::string_view seed) {
  std::vector<std::string>& seeds = state_.gameTurn.fairdeal.clientseeds;
  if (seeds.size() < state_.players.playerslist.size())
    seeds.resize(state_.players.playerslist.size());
  seeds[static_cast<size_t>(seat)] = ClientSeed(seed);
}

bool ServerGame::Full() const {
  const auto& seats = state_.players.playerslist;
  return std::none_of(seats.begin(), seats.end(),
                      [](const Player& p) { return p.netdatalogin.netindex == kFreeSeat; });
}

std::optional<int32_t> ServerGame::Join(const Player& player, std::string_view account, double now,
                                        const FriendCheck& friends, std::string_view clientseed) {
  if (closed_ || account.empty() || account == kFreeSeat) return std::nullopt;
  // Comes before the test for a started game, so a seated player can come back in the middle of
  // play. His record and client seed stay as they were; just his time is renewed.
  if (const int32_t seat = SeatOf(state_, account); seat >= 0) {
    lastSeen_[std::string(account)] = now;
    return seat;
  }
  if (Started()) return std::nullopt;
  const Player& host = state_.players.playerslist[0];
  if (state_.gameSettings.onlyfriends) {
    const bool admitted =
        friends ? friends(host.netdatalogin.netindex, account) : InFriendsList(host, account);
    if (!admitted) return std::nullopt;
  }
  for (Player& seat : state_.players.playerslist) {
    if (seat.netdatalogin.netindex != kFreeSeat) continue;
    // Copied because SeatPerson overwrites the record, and because Start replaces `state_` and
    // with it the list that `seat` refers to.
    const int32_t index = seat.dataplayer.playerindex;
    SeatPerson(seat, player, index, account);
    SetClientSeed(index, clientseed);
    Changed();
    lastSeen_[std::string(account)] = now;
    if (Full()) Start(now);
    return index;
  }
  return std::nullopt;
}

// Turns the lobby into turn 1. Seats still free become bots but keep "none" as their account, so
// the loops over `lastSeen_` pass them by. The counters are reset and the seats settled before the
// deal, and setting the turn index to 1 is what makes Started() true.
void ServerGame::Start(double now) {
  CoreController core;
  PrepareRoot(core, state_, options_.random);
  setup::ResetCounters(core);
  for (Player& seat : core.gameState.players.playerslist) {
    if (seat.netdatalogin.netindex == kFreeSeat) {
      seat.dataplayer.playertype = PlayerType::CPU;
      seat.dataplayer.playername = std::string(LocalizationText::index93.In(kEnglish));
    }
    seat.datagamescore.resultat = ScoreResultat::ingame;
  }
  if (std::optional<fairdeal::Seed> seed =
          fairdeal::SeedFromHex(core.gameState.gameTurn.fairdeal.serverseed)) {
    // Deals from the committed seed, on a state that also carries the client seeds gathered in the
    // lobby.
    fairdeal::Deal(core, *seed);
  } else {
    turn::PrepareFirstTurn(core); // a game stored before deals were committed
  }
  GameTurn& turn = core.gameState.gameTurn;
  turn.gameturnindex = 1;
  turn.netindex = id_;
  turn.timestreamsecond = 0;
  turn.datetimestart = datetime::NowText();
  CanonicaliseHands(core.gameState);
  // Store is given no positions below and would keep the old ones, so they are emptied first.
  positions_.Clear();
  Store(std::move(core.gameState), std::nullopt, now);
}

// The order matters: RememberSeen needs the old state still in `state_`, and Changed() must follow
// the replacement. Without `positions` the counted ones stay. The finish time is set once, so a
// later store does not put off the closing.
void ServerGame::Store(GameState state, std::optional<RepeatedPositions> positions, double now) {
  if (positions) positions_ = std::move(*positions);
  RememberSeen(state_, state);
  state_ = std::move(state);
  Changed();
  history_.push_back(state_);
  turnAt_ = now;
  if (Finished() && finishedAt_ == 0) finishedAt_ = now;
}

void ServerGame::RememberSeen(const GameState& before, const GameState& after) {
  if (options_.bots != BotLevel::Strong) return;
  // Every seat sees the table go at a round's end; a fresh deal starts afresh.
  const int32_t step = before.gameTurn.gameturnevent;
  // Acts only when the game leaves a phase. Further states within the same phase return here, so
  // one round's end is not noted twice.
  if (step == after.gameTurn.gameturnevent) return;
  if (step == GameTurnEvent::endcircle) seen_.RoundEnds(before);
  if (step == GameTurnEvent::preparecards) seen_.Clear();
}

// Callers check first that the seat has not left already. The status is set before MarkLeftPlayers
// runs, and the result is stored as a new turn, so the turn clock starts again for those who
// remain.
void ServerGame::MarkLeft(int32_t seat, double now) {
  CoreController core;
  PrepareRoot(core, state_, options_.random);
  core.gameState.players.playerslist[seat].netdatalogin.status = PlayerNetStatus::leftgame;
  core.playersController.MarkLeftPlayers();
  core.gameState.gameTurn.gameturnindex += 1;
  core.gameState.gameTurn.timestreamsecond = 0;
  CanonicaliseHands(core.gameState);
  Store(std::move(core.gameState), std::nullopt, now);
}

void ServerGame::LobbyLeave(int32_t seat) {
  if (seat == 0) {
    closed_ = true; // the host's game goes with him
    return;
  }
  // Both entries are looked up by the seat's account, so they must go before FreeSeat overwrites
  // it.
  lastSeen_.erase(state_.players.playerslist[seat].netdatalogin.netindex);
  chatSeen_.erase(state_.players.playerslist[seat].netdatalogin.netindex);
  FreeSeat(state_.players.playerslist[seat], seat);
  SetClientSeed(seat, {});
  Changed();
}

// With `leaveAfter` at 30, somebody last heard from at 100 is still there at 129.9 and gone at
// 130. The loop ends as soon as the host's leaving closes the lobby, and the seat is fetched anew
// each round because MarkLeft replaces the state. Nobody is marked once the game is finished.
void ServerGame::CheckLeft(double now) {
  for (int32_t seat = 0; seat < state_.players.Count() && !closed_; ++seat) {
    const Player& player = state_.players.playerslist[seat];
    if (!PersonSeat(player) || player.netdatalogin.status == PlayerNetStatus::leftgame) continue;
    auto seen = lastSeen_.find(player.netdatalogin.netindex);
    if (seen == lastSeen_.end() || now - seen->second < options_.leaveAfter) continue;
    if (!Started()) {
      LobbyLeave(seat);
    } else if (!Finished()) {
      MarkLeft(seat, now);
    }
  }
}

// Takes all the steps that have come due, one after another. With a turn begun at 100 and
// `serverStep` 0.5, a tick at 101.2 takes the steps due at 100.5 and 101.0 and stops at the one
// due at 101.5. Each pass asks for the step anew, as Store has changed the state.
void ServerGame::ServerSteps(double now, bool thinking) {
  while (Started() && !Finished()) {
    const int32_t limit = state_.gameSettings.CountTimer();
    const double timeOutAt = turnAt_ + limit + options_.timeOutGrace;
    // A limit of 0 means that turns have no time-out. With a limit of 30 and a grace of 2, a turn
    // begun at 100 is up at 132.
    const bool timeUp = limit > 0 && now >= timeOutAt;
    // Polls come far more often than turns, so what is due at a state is worked out once.
    const std::optional<Step> step = PendingStep(timeUp);
    // No step means that the game waits for a person.
    if (!step) return;
    const double due = step->kind == StepKind::TimeOut ? timeOutAt : turnAt_ + options_.serverStep;
    if (now < due) return;
    if (step->kind == StepKind::Bot && options_.bots == BotLevel::Strong && !thinking) return;
    Referee referee(state_, positions_, options_.random);
    referee.SetBots(options_.bots, seen_);
    Referee::Outcome outcome = referee.Apply(*step);
    // The next turn begins when this one was due, so a chain of bot moves keeps its pace even
    // when ticks come late.
    Store(std::move(outcome.state), std::move(outcome.positions), due);
  }
}

ServerGame::AtTable ServerGame::WhoIsThere() const {
  AtTable there;
  for (const Player& player : state_.players.playerslist) {
    if (!PersonSeat(player) || player.netdatalogin.status == PlayerNetStatus::leftgame) continue;
    there.anyone = true;
    auto seen = lastSeen_.find(player.netdatalogin.netindex);
    // Equality does not count as having polled: the player whose own post ended the game was heard
    // from at that very time and has yet to fetch the end. `allPolledEnd` means something only
    // after the finish, and stays true when nobody is left.
    if (seen == lastSeen_.end() || seen->second <= finishedAt_) there.allPolledEnd = false;
  }
  return there;
}

void ServerGame::CheckClose(double now) {
  if (closed_ || !Started()) return;
  const AtTable there = WhoIsThere();
  if (!Finished()) {
    closed_ = !there.anyone; // everybody left: nobody to play for
    return;
  }
  // With the default times, a game finished at 200 closes from 205 once everybody has polled the
  // end, and from 230 in any case.
  const double since = now - finishedAt_;
  closed_ =
      since >= options_.keepFinished || (there.allPolledEnd && since >= options_.lingerFinished);
}

void ServerGame::Tick(double now, bool thinking) {
  if (closed_) return;
  // Leavers go first, so that a seat freed just now keeps the lobby from counting as full, and a
  // host's leaving closes the game before it can start.
  CheckLeft(now);
  if (closed_) return;
  if (!Started()) {
    // Join starts a full lobby itself; this also catches one that came in full through Restore or
    // Advance. With `robotplay` the wait alone is enough, and Start gives the free seats to bots.
    if (Full() || (state_.gameSettings.robotplay && now - madeAt_ >= options_.lobbyWait)) {
      Start(now);
    } else {
      return;
    }
  }
  ServerSteps(now, thinking);
  CheckClose(now);
}

std::optional<ServerGame::Seen> ServerGame::PollSeen(std::string_view account, double now) {
  // Runs before the poller's time is renewed, so somebody silent for `leaveAfter` counts as gone
  // even when his own late poll brings it up. The tick may also free his seat or close the game,
  // which is why both are tested after it.
  if (options_.workOnPolls) Tick(now, false);
  if (closed_) return std::nullopt;
  const int32_t seat = SeatOf(state_, account);
  if (seat < 0) return std::nullopt;
  Seen seen;
  seen.seat = seat;
  const double since = now - (Started() ? turnAt_ : madeAt_);
  // Whole seconds, rounded down and not below zero: 3.9 gives 3, and a turn start later than `now`
  // gives 0.
  seen.seconds = static_cast<int32_t>(std::max(0.0, std::floor(since)));
  lastSeen_[std::string(account)] = now;
  // Every reply's message is shown as a bubble, so each player gets a message once.
  if (chat_.number > 0 && now - chat_.at < options_.chatKeep) {
    // A player without an entry gets 0 here, which is below any real message number, so his first
    // message goes through.
    uint64_t& got = chatSeen_[std::string(account)];
    if (got < chat_.number) {
      got = chat_.number;
      seen.message = chat_.message;
      seen.messageNumber = chat_.number;
    }
  }
  return seen;
}

std::optional<GameState> ServerGame::Poll(std::string_view account, double now) {
  // Must come before ViewFor, because its tick may replace the state that the view is copied from.
  std::optional<Seen> seen = PollSeen(account, now);
  if (!seen) return std::nullopt;
  GameState view = ViewFor(account);
  view.gameTurn.timestreamsecond = seen->seconds;
  view.gameTurn.gameMessage = std::move(seen->message);
  return view;
}

// There is room for one message, and a newer one replaces it even if some players have not got it
// yet. After number 7, another 7 or a late 5 is refused and 9 is taken. The version stays, since
// the chat is not part of the state.
bool ServerGame::Say(std::string_view from, std::string_view to, std::string_view text, double now,
                     uint64_t number) {
  if (closed_ || SeatOf(state_, from) < 0 || number <= chat_.number) return false;
  chat_.message.netindex = std::string(to);
  chat_.message.text = std::string(text);
  chat_.message.fromindex = std::string(from);
  chat_.number = number;
  chat_.at = now;
  return true;
}

// Moves a time forward only, so reports may come late or out of order. An account without an entry
// is ignored.
void ServerGame::Saw(std::string_view account, double at) {
  auto seen = lastSeen_.find(std::string(account));
  if (seen != lastSeen_.end() && seen->second < at) seen->second = at;
}

std::vector<std::pair<std::string, double>> ServerGame::HeardSince(double since) const {
  std::vector<std::pair<std::string, double>> heard;
  for (const auto& [account, at] : lastSeen_) {
    // Strictly later, so a caller that passes the latest time it has handled does not get that
    // entry again.
    if (at > since) heard.emplace_back(account, at);
  }
  return heard;
}

// Accounts known only to `before` are not carried over, so somebody who has since lost his seat
// does not come back into the list.
void ServerGame::KeepPresence(const ServerGame& before) {
  // Restore counted everybody as just seen; who was there before keeps his own time.
  for (auto& [account, at] : lastSeen_) {
    auto known = before.lastSeen_.find(account);
    if (known != before.lastSeen_.end()) at = known->second;
  }
  chat_ = before.chat_;
  chatSeen_ = before.chatSeen_;
}

// May give a time already past, which means that work is due now. Not const, because asking for
// the pending step can fill the cache.
std::optional<double> ServerGame::NextDue() {
  if (closed_) return std::nullopt;
  if (!Started()) {
    if (state_.gameSettings.robotplay) return madeAt_ + options_.lobbyWait;
    return std::nullopt;
  }
  if (Finished()) {
    return finishedAt_ +
           (WhoIsThere().allPolledEnd ? options_.lingerFinished : options_.keepFinished);
  }
  const int32_t limit = state_.gameSettings.CountTimer();
  const double timeOutAt = turnAt_ + limit + options_.timeOutGrace;
  std::optional<double> due;
  // Asks for the step as it stands before the time is up, then lets the time-out win if it is
  // earlier. For a turn begun at 100 with a limit of 20, a bot move gives 100.5; with no step
  // pending the answer is 122.
  if (const std::optional<Step>& step = PendingStep(false))
    due = step->kind == StepKind::TimeOut ? timeOutAt : turnAt_ + options_.serverStep;
  if (limit > 0 && (!due || timeOutAt < *due)) due = timeOutAt;
  return due;
}

std::optional<double> ServerGame::NextLeave() const {
  if (closed_ || Finished()) return std::nullopt;
  std::optional<double> first;
  for (const Player& player : state_.players.playerslist) {
    // The same seats are passed over as in CheckLeft, so the time given here is one at which that
    // method would act.
    if (!PersonSeat(player) || player.netdatalogin.status == PlayerNetStatus::leftgame) continue;
    auto seen = lastSeen_.find(player.netdatalogin.netindex);
    if (seen == lastSeen_.end()) continue;
    const double at = seen->second + options_.leaveAfter;
    if (!first || at < *first) first = at;
  }
  return first;
}

Ruling ServerGame::PostTurn(std::string_view account, const GameState& posted, double now) {
  if (closed_) {
    Ruling ruling;
    ruling.refusal = Refusal::Finished;
    ruling.reason = "the game is closed";
    return ruling;
  }
  // A seated player counts as heard from even when his turn is then refused.
  if (SeatOf(state_, account) >= 0) lastSeen_[std::string(account)] = now;
  Referee referee(state_, positions_, options_.random);
  // The referee gets the hidden numbers because the player's copy of the state carries them in
  // place of the cards he can't see. No tick runs first, so the turn is judged on the state as
  // last stored.
  Ruling ruling = referee.Judge(account, posted, *hidden_);
  if (ruling.Accepted()) {
    Store(ruling.state, ruling.positions, now);
  }
  return ruling;
}

void ServerGame::Close(std::string_view account, double now) {
  const int32_t seat = SeatOf(state_, account);
  if (closed_ || seat < 0) return;
  if (!Started()) {
    LobbyLeave(seat);
  } else if (!Finished()) {
    if (state_.players.playerslist[seat].netdatalogin.status != PlayerNetStatus::leftgame) {
      MarkLeft(seat, now);
    }
  } else {
    // Leaving a finished game counts as having polled its end, so the others need not wait the
    // full `keepFinished` for him.
    lastSeen_[std::string(account)] = now;
  }
  CheckClose(now);
}

} // namespace durak::games
