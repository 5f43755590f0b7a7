/*
 * Describes where a game stands between moves: whose turn it is, what happened last, whether the
 * game is finished and the proof of the deal. GameTurn is the root and holds one each of the other
 * four records. Its Fields hands them to the callback whole, so a callback that wants their
 * members has to call their own Fields. setup::ResetCounters resets part of GameTurn for a new
 * game and leaves the rest as it was.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace durak {

struct GameMessage {
  std::string netindex;
  std::string text;
  std::string fromindex;

  friend bool operator==(const GameMessage&, const GameMessage&) = default;
  static void Fields(auto& self, auto&& field) {
    field("netindex", self.netindex);
    field("text", self.text);
    field("fromindex", self.fromindex);
  }
};

struct GameHistory {
  int32_t playerindex = 0;
  int32_t anyevent = 0;
  int32_t anyeventcards = 0;
  // Starts at -1 because 0 is a usable card index; Logic likewise takes only negative indexes as
  // no card.
  int32_t card = -1;
  // setup::ResetCounters empties this list but keeps its storage for the next game.
  std::vector<int32_t> outindexorder;

  friend bool operator==(const GameHistory&, const GameHistory&) = default;
  static void Fields(auto& self, auto&& field) {
    field("playerindex", self.playerindex);
    field("anyevent", self.anyevent);
    field("anyeventcards", self.anyeventcards);
    field("card", self.card);
    field("outindexorder", self.outindexorder);
  }
};

struct GameFinishStatus {
  int32_t finishgame = 0;

  friend bool operator==(const GameFinishStatus&, const GameFinishStatus&) = default;
  static void Fields(auto& self, auto&& field) { field("finishgame", self.finishgame); }
};

// The deal's proof ("durak-deal-v1"): the commitment to the server's seed, published before
// anybody joins, the seats' own seeds, and the seed itself once the game is over (empty before).
struct FairDeal {
  std::string algorithm;
  std::string commitment;
  std::vector<std::string> clientseeds; // in seat order; "" for a seat that gave none
  std::string serverseed;

  // The seeds compare position by position, so the same seeds in another seat order make the
  // records unequal.
  friend bool operator==(const FairDeal&, const FairDeal&) = default;
  static void Fields(auto& self, auto&& field) {
    field("algorithm", self.algorithm);
    field("commitment", self.commitment);
    field("clientseeds", self.clientseeds);
    field("serverseed", self.serverseed);
  }
};

struct GameTurn {
  // No value and an empty string are different states, and equality tells them apart.
  std::optional<std::string> netindex;
  // A newly built record points at seat 0 in this and the next two members. They hold -1, which is
  // no seat, only once setup::ResetCounters has run.
  int32_t playerturnindex = 0;
  int32_t playerlastturnindex = 0;
  int32_t playerfirstturnindex = 0;
  int32_t playerinfoolindex = -1;
  // 0 until setup::ResetCounters starts a game at 1.
  int32_t rubber = 0;
  int32_t gameturnindex = 0;
  int32_t gameturnevent = 0;
  int32_t timestreamsecond = 0;
  std::optional<std::string> datetimestart;
  GameMessage gameMessage;
  GameHistory gameHistory;
  GameFinishStatus gameFinishStatus;
  FairDeal fairdeal;

  friend bool operator==(const GameTurn&, const GameTurn&) = default;
  // The callback must accept integers, optional strings and the four nested record types.
  static void Fields(auto& self, auto&& field) {
    field("netindex", self.netindex);
    field("playerturnindex", self.playerturnindex);
    field("playerlastturnindex", self.playerlastturnindex);
    field("playerfirstturnindex", self.playerfirstturnindex);
    field("playerinfoolindex", self.playerinfoolindex);
    field("rubber", self.rubber);
    field("gameturnindex", self.gameturnindex);
    field("gameturnevent", self.gameturnevent);
    field("timestreamsecond", self.timestreamsecond);
    field("datetimestart", self.datetimestart);
    field("gameMessage", self.gameMessage);
    field("gameHistory", self.gameHistory);
    field("gameFinishStatus", self.gameFinishStatus);
    field("fairdeal", self.fairdeal);
  }
};

} // namespace durak
