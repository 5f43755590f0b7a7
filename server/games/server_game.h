#pragma once
// One online game on the server, from the host's gamemake to its closing, independent of HTTP
// and storage. Time comes in as seconds (`now`, any monotonic origin) so tests can drive it.
//
// Not synchronised: the caller serialises the calls for one game (one lock per game); different
// games share nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crypto_random.h"
#include "masked_view.h"
#include "model/cards_seen.h"
#include "model/game_state.h"
#include "model/strong_bot.h"
#include "model/turn_steps.h"
#include "referee.h"

namespace durak::games {

struct GameOptions {
  BotLevel bots = BotLevel::Normal; // the level of the game's bot seats
  double lobbyWait = 20;            // a game that admits bots starts this long after it was made
  double leaveAfter = 30;           // a player silent this long has left
  double serverStep =
      0.5; // the server takes a due bot move or round step this long after the turn began
  double timeOutGrace = 2;   // the automatic Take or Pass comes this long after the turn time
  double keepFinished = 30;  // a finished game is kept at most this long for the last polls
  double lingerFinished = 5; // ...and at least this long once every player has polled it
  double chatKeep = 10;      // a chat message not yet seen by a player is dropped this late
  // Whether a poll also does the server's work that is due. Several servers on one database
  // leave it to the one server that claims the game's due work instead.
  bool workOnPolls = true;
  // What the deals draw from. Every game made with these options shares it, from whichever
  // thread runs the game, so it must be safe to call from all of them (the CSPRNG is); a test
  // that plays one game at a time may give a seeded one.
  std::shared_ptr<Random> random = std::make_shared<CryptoRandom>();
};

// Is `account` admitted to a friends-only game made by `host`.
using FriendCheck = std::function<bool(std::string_view host, std::string_view account)>;

// The state without the tokens that `account` may not see: every other seat's `regtoken` and
// `gametoken` are empty.
GameState ViewFor(const GameState& state, std::string_view account);

class ServerGame {
public:
  // A game made by `host` with the rules of `made` (the host's posted state; its seat 0 is the
  // host's record). Nullptr when the rules are out of range. The server's seed for the deal is
  // drawn here and its commitment published; `clientseed` is the host's (kept only when it is 32
  // lowercase hex characters).
  static std::unique_ptr<ServerGame> Make(std::string id, const GameState& made,
                                          std::string_view host, double now,
                                          GameOptions options = {},
                                          std::string_view clientseed = {});

  // Seats `player` for `account` on the first free seat and returns the seat; nullopt when the
  // game is running, full, or friends-only and the account is not admitted. Without `friends`
  // the host's own friends list (seat 0's `friendslistindex`) decides. An account already seated
  // gets its seat again. A full game starts at once. `clientseed` as for Make.
  std::optional<int32_t> Join(const Player& player, std::string_view account, double now,
                              const FriendCheck& friends = {}, std::string_view clientseed = {});

  // The state for a poll by `account` (nullopt when it has no seat), after the server's own due
  // work; `timestreamsecond` counts the seconds of the current turn (of the lobby before start).
  // The latest chat message comes with it once per player; other polls carry an empty one.
  std::optional<GameState> Poll(std::string_view account, double now);

  // What Poll does, without building the view: the poller's seat, the seconds of the turn, and
  // the chat message the view carries (empty when none is due). The view is then
  // ViewFor(account) with those two filled in, so a caller may keep its own copy of it for as
  // long as Version() stays the same.
  struct Seen {
    int32_t seat = -1;
    int32_t seconds = 0;
    GameMessage message;
    uint64_t messageNumber = 0; // the message's number (see Say) when it carries one
  };
  std::optional<Seen> PollSeen(std::string_view account, double now);

  // Chat message `number` from the seated `from` to `to` ("0": everybody); false when `from`
  // has no seat, the game is closed, or a message numbered as high came already. Numbers grow
  // with every message of the server (or of the database several servers share).
  bool Say(std::string_view from, std::string_view to, std::string_view text, double now,
           uint64_t number);

  // The account was heard from at `at` (by another server), if later than what is known.
  void Saw(std::string_view account, double at);
  // The accounts heard from after `since`, and when last.
  std::vector<std::pair<std::string, double>> HeardSince(double since) const;
  // The game as another server stored it since: `state` at `turnStartedAt`, reached through
  // `steps` (the stored states after the current one, in order). Players newly seated count as
  // seen at `now`.
  void Advance(const GameState& state, const std::vector<GameState>& steps, double turnStartedAt,
               bool closed, double now);
  // Takes over from `before`, the same game as it was before it was read again from the store:
  // when its players were heard from, and its chat.
  void KeepPresence(const ServerGame& before);
  // When Tick next has something to do because of the time alone: the start after the lobby
  // wait, a bot move, a round step, the automatic Take or Pass, or closing the finished game;
  // nullopt when none is coming. Who leaves depends on polls and is not included.
  std::optional<double> NextDue();
  // When the first person at the table who is not heard from again would count as left;
  // nullopt when nobody can leave.
  std::optional<double> NextLeave() const;

  // A posted turn; stored only when accepted.
  Ruling PostTurn(std::string_view account, const GameState& posted, double now);

  // A game as it was last stored: `history` is every stored state since the start (the counted
  // positions are rebuilt from it), `turnStartedAt` when the current turn (or the lobby) began.
  // Every person still at the table counts as seen at `now`: the silence before a restart is the
  // server's, not theirs.
  static std::unique_ptr<ServerGame> Restore(std::string id, const GameState& state,
                                             const std::vector<GameState>& history, double madeAt,
                                             double turnStartedAt, bool closed, double now,
                                             GameOptions options = {});

  // The player leaves: a free seat again in the lobby (the whole game when it is the host's),
  // a left seat in a running game.
  void Close(std::string_view account, double now);

  // The server's own work that is due at `now`: the start, left players, bot moves, round steps,
  // automatic Take or Pass, closing. A strong bot thinks for a while, so its moves are left to
  // the ticker's thread: a tick without `thinking` (on a request's thread) stops before one.
  void Tick(double now, bool thinking = true);

  const std::string& Id() const { return id_; }
  // The whole state, every card and the server's seed included: never for a reply.
  const GameState& State() const { return state_; }
  // The state as the seat of `account` sees it (an account without a seat sees no hand); the
  // server's seed only once the game is over.
  GameState ViewFor(std::string_view account) const;
  // The game as the lobby lists it: no hand, no seed but the commitment.
  GameState LobbyView() const;
  // The numbers the game's hidden cards go by.
  const HiddenNumbers& Hidden() const { return *hidden_; }
  // Every state the game has stored since its start, in order.
  const std::vector<GameState>& History() const { return history_; }
  bool Started() const { return state_.gameTurn.gameturnindex > 0; }
  bool Finished() const { return state_.gameTurn.gameFinishStatus.finishgame > 0; }
  bool Closed() const { return closed_; }
  // When the current turn began (the game was made, before the start).
  double TurnStartedAt() const { return Started() ? turnAt_ : madeAt_; }
  double MadeAt() const { return madeAt_; }
  // Changes whenever State() does; unique across every game of the process, so a copy of a view
  // made for one version is never taken for another game's or a reloaded game's.
  uint64_t Version() const { return version_; }

private:
  ServerGame(std::string id, GameOptions options, double now);
  // The numbers of hidden cards, from the seed of the state (a fresh one for a game stored
  // without a seed).
  void NumberHiddenCards();
  void SetClientSeed(int32_t seat, std::string_view seed);
  void Start(double now);
  void Store(GameState state, std::optional<RepeatedPositions> positions, double now);
  // What the seats saw go by in the stored step from `before` to `after`, for strong bots.
  void RememberSeen(const GameState& before, const GameState& after);
  // What a stored step from `before` to `after` leaves behind besides the state: what was seen
  // and the positions counted.
  void Follow(const GameState& before, const GameState& after);
  void MarkLeft(int32_t seat, double now);
  void LobbyLeave(int32_t seat);
  void CheckLeft(double now);
  void ServerSteps(double now, bool thinking);
  struct AtTable {
    bool anyone = false;      // a person who has not left
    bool allPolledEnd = true; // every such person polled after the game was finished
  };
  AtTable WhoIsThere() const;
  void CheckClose(double now);
  bool Full() const;
  void Changed();
  // The server's own next step at the stored state (computed once per version).
  const std::optional<Step>& PendingStep(bool timeUp);

  std::string id_;
  GameOptions options_;
  GameState state_;
  RepeatedPositions positions_;
  CardsSeen seen_; // what the seats have seen go by, for strong bots
  std::optional<HiddenNumbers> hidden_;
  std::vector<GameState> history_;
  std::unordered_map<std::string, double> lastSeen_; // account -> last poll or post
  double madeAt_ = 0;
  double turnAt_ = 0;     // when the current turn began
  double finishedAt_ = 0; // when the game was finished
  bool closed_ = false;
  uint64_t version_ = 0;
  // PendingStep's answers for this version, without and with the turn time up.
  std::optional<std::optional<Step>> pendingStep_[2];
  struct Chat {
    GameMessage message;
    uint64_t number = 0; // 0: none yet
    double at = 0;
  } chat_;
  std::unordered_map<std::string, uint64_t> chatSeen_; // account -> the last message it got
};

} // namespace durak::games
