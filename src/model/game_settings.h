/*
 * Keeps a game's options, several of them as indexes into the lists of `tables`, and turns three
 * of those indexes into real values: deck size, number of players and turn time. The index is what
 * is stored and compared, so a changed table changes the meaning of settings already stored.
 * setup::PrepareGame overwrites the timer index for Net and Single games, and Logic reads
 * `reverce` to allow transfers.
 */
#pragma once

#include <cstdint>

#include "model/tables.h"

namespace durak {

struct GameSettings {
  int32_t version = 0;
  bool onlyfriends = false;
  int32_t indexgametype = 0;
  int32_t indexlanguage = 0;
  int32_t indexlevelbot = 0;
  int32_t indexmaxplayers = 0;
  int32_t indexmaxcardsindeck = 2;
  int32_t indextimerstarted = 0;
  int32_t maxscore = 100000;
  int32_t maxcardsinhand = 6;
  int32_t maxcardsdistribution = 1;
  int32_t maxrubber = 100000;
  // While this is false, Logic::ReverceDefender returns nullptr, so no transfer is offered.
  bool reverce = false;
  int32_t throwall = 0;
  int32_t trumpcount = 0;
  bool robotplay = false;
  int32_t indexgamename = 0;

  // 0 for an index outside the table of deck sizes.
  int32_t MaxCardsDeck() const {
    return indexmaxcardsindeck >= 0 &&
                   indexmaxcardsindeck < static_cast<int32_t>(tables::arraycountcards.size())
               ? tables::arraycountcards[indexmaxcardsindeck]
               : 0;
  }
  // The index counts from the smallest table: index 0 gives offsetindexplayer players. Unlike the
  // two lookups around it, this is plain addition with no range test.
  int32_t MaxPlayers() const { return indexmaxplayers + tables::offsetindexplayer; }
  // An index outside the list gives 0, so a caller needs no check of its own.
  int32_t CountTimer() const {
    return indextimerstarted >= 0 &&
                   indextimerstarted < static_cast<int32_t>(tables::timerlist.size())
               ? tables::timerlist[indextimerstarted]
               : 0;
  }

  friend bool operator==(const GameSettings&, const GameSettings&) = default;
  static void Fields(auto& self, auto&& field) {
    field("version", self.version);
    field("onlyfriends", self.onlyfriends);
    field("indexgametype", self.indexgametype);
    field("indexlanguage", self.indexlanguage);
    field("indexlevelbot", self.indexlevelbot);
    field("indexmaxplayers", self.indexmaxplayers);
    field("indexmaxcardsindeck", self.indexmaxcardsindeck);
    field("indextimerstarted", self.indextimerstarted);
    field("maxscore", self.maxscore);
    field("maxcardsinhand", self.maxcardsinhand);
    field("maxcardsdistribution", self.maxcardsdistribution);
    field("maxrubber", self.maxrubber);
    field("reverce", self.reverce);
    field("throwall", self.throwall);
    field("trumpcount", self.trumpcount);
    field("robotplay", self.robotplay);
    field("indexgamename", self.indexgamename);
  }
};

} // namespace durak
