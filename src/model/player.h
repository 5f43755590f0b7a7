/*
 * Plain records that describe one seat: its place and name, its standing in the current game, its
 * rating rows and its login, gathered in Player and listed by Players. Each record compares by
 * value and hands its members, with their names, to a visitor through a static Fields. Players
 * finds an entry by its position alone, while PlayersController often goes from a player back to
 * the list through playerindex, so for the seats of a game the two have to agree. A playerindex of
 * -1 names no seat, and At answers it with nullptr.
 */
#pragma once
// A seat of a game; the same shape serves as a score-list entry and as the person on the device.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"

namespace durak {

struct DataPlayer {
  int32_t playerindex = -1;
  int32_t playertype = -1;
  std::string playername;

  friend bool operator==(const DataPlayer&, const DataPlayer&) = default;
  // `auto& self` binds to a const record as well as a mutable one, so the same list serves a
  // visitor that only reads and one that fills the members in.
  static void Fields(auto& self, auto&& field) {
    field("playerindex", self.playerindex);
    field("playertype", self.playertype);
    field("playername", self.playername);
  }
};

struct DataGameScore {
  // Taken anew for each default-built record, so two of them made at different moments can differ
  // here alone and then compare unequal.
  std::string date = datetime::NowText();
  int32_t score = 0;
  int32_t subscore = 0;
  int32_t turntype = -1;
  int32_t turnevent = -1;
  int32_t resultat = -1;
  int32_t epaulettesL = -1;
  int32_t epaulettesR = -1;

  friend bool operator==(const DataGameScore&, const DataGameScore&) = default;
  static void Fields(auto& self, auto&& field) {
    field("date", self.date);
    field("score", self.score);
    field("subscore", self.subscore);
    field("turntype", self.turntype);
    field("turnevent", self.turnevent);
    field("resultat", self.resultat);
    field("epaulettesL", self.epaulettesL);
    field("epaulettesR", self.epaulettesR);
  }
};

struct DataTopScore {
  struct Data {
    int32_t lang = 0;
    int32_t field = 0;
    int32_t exp = 0;
    int32_t win = 0;
    int32_t lose = 0;
    float elo = 0;
    float rating = 0;
    std::string date = datetime::NowText();

    friend bool operator==(const Data&, const Data&) = default;
    static void Fields(auto& self, auto&& field) {
      field("lang", self.lang);
      field("field", self.field);
      field("exp", self.exp);
      field("win", self.win);
      field("lose", self.lose);
      field("elo", self.elo);
      field("rating", self.rating);
      field("date", self.date);
    }
  };

  std::vector<Data> datalist;

  friend bool operator==(const DataTopScore&, const DataTopScore&) = default;
  static void Fields(auto& self, auto&& field) { field("datalist", self.datalist); }
};

struct NetDataLogin {
  std::optional<std::string> error;
  std::string gametoken;
  std::string regtoken;
  std::string netindex;
  // PlayersController::MarkLeftPlayers takes 0 as a seat whose player has left, so a fresh record
  // counts as present.
  int32_t status = 1;

  friend bool operator==(const NetDataLogin&, const NetDataLogin&) = default;
  static void Fields(auto& self, auto&& field) {
    field("error", self.error);
    field("gametoken", self.gametoken);
    field("regtoken", self.regtoken);
    field("netindex", self.netindex);
    field("status", self.status);
  }
};

struct NetParameters {
  int32_t turnir = 0;
  int32_t verify = 0;
  int32_t activation = 0;
  std::vector<int32_t> friendslistindex;
  std::vector<int32_t> likerslistindex;

  friend bool operator==(const NetParameters&, const NetParameters&) = default;
  static void Fields(auto& self, auto&& field) {
    field("turnir", self.turnir);
    field("verify", self.verify);
    field("activation", self.activation);
    field("friendslistindex", self.friendslistindex);
    field("likerslistindex", self.likerslistindex);
  }
};

struct Player {
  DataPlayer dataplayer;
  DataGameScore datagamescore;
  DataTopScore datatopscore;
  NetDataLogin netdatalogin;
  NetParameters netparameters;

  friend bool operator==(const Player&, const Player&) = default;
  static void Fields(auto& self, auto&& field) {
    field("dataplayer", self.dataplayer);
    field("datagamescore", self.datagamescore);
    field("datatopscore", self.datatopscore);
    field("netdatalogin", self.netdatalogin);
    field("netparameters", self.netparameters);
  }
};

struct Players {
  std::vector<Player> playerslist;

  void RemoveAll() { playerslist.clear(); }
  // The reference holds only until the list next grows or is cleared.
  Player& AddNew() { return playerslist.emplace_back(); }
  // Removes the first entry equal to `player`.
  void Remove(const Player& player) {
    // Equality covers the nested records too, dates included, so a copy whose score has since
    // changed finds nothing and the list stays as it is.
    auto it = std::find(playerslist.begin(), playerslist.end(), player);
    if (it != playerslist.end()) playerslist.erase(it);
  }
  // Removes the entry at `position`; nothing when there is none.
  void Remove(int32_t position) {
    // Later entries move down one place but keep their old playerindex: after removing position 1
    // of 4, the entry with playerindex 2 sits at position 1.
    if (position >= 0 && position < Count()) playerslist.erase(playerslist.begin() + position);
  }
  int32_t Count() const { return static_cast<int32_t>(playerslist.size()); }
  // Seat `seat`; nullptr when there is no such seat.
  Player* At(int32_t seat) { return seat >= 0 && seat < Count() ? &playerslist[seat] : nullptr; }
  // The cast only borrows the bounds check of the other At, which changes nothing, and the result
  // is const again.
  const Player* At(int32_t seat) const { return const_cast<Players*>(this)->At(seat); }

  friend bool operator==(const Players&, const Players&) = default;
  static void Fields(auto& self, auto&& field) { field("playerslist", self.playerslist); }
};

} // namespace durak
