#pragma once
// One row of the lobby's list of open games, and the strip of seats under the waiting dialog:
// up to six seat pictures (a free seat's mark, a taken seat's mark and the player's picture),
// the game's rule icons with the count of taken seats, and the countdown of a game that admits
// bots. A row without data shows its waiting mark.
//
// Children of the row, found by name when it awakes (template copies included): bgimage,
// AwaitinIndicator, seats/seat0 .. seats/seat5 (each a seat badge's picture, PlayerIconGUI),
// rules/iconTypeGame (the rule icons; its component is made here, since templates copy only what
// can be copied) and timer.

#include "platform/component.h"
#include "platform/image.h"
#include "screens/dialogs/ask_panel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace durak {

class Canvas;
class Element;
class IconTypeGameController;
class NetController;
class OnlinePanel;
class PlayerIconGUI;
class Text;
struct NetGame;

class GameGUITable : public Cloneable<GameGUITable>, public SeatTableView {
public:
  static constexpr const char* kTemplate = "prefGame";
  static constexpr int32_t kSeats = 6;
  static constexpr float kWidth = 600;
  static constexpr float kHeight = 132;
  // The lobby shows a waiting game's countdown from this many seconds.
  static constexpr int32_t kLobbyWait = 20;
  // What a seat without a picture of its own shows.
  static constexpr const char* kDefaultPicture = "userempty";

  GameGUITable() = default;
  // References are found again in the copy's own subtree.
  GameGUITable(const GameGUITable& other) : Cloneable(other) {}

  std::string netgameindex;
  Element* AwaitinIndicator = nullptr;
  std::array<PlayerIconGUI*, kSeats> playerIconGUI{};
  Image* bgimage = nullptr;
  IconTypeGameController* iconTypeGameController = nullptr;
  Text* timer = nullptr;
  // The panel that owns the row, and the client its pictures come from.
  OnlinePanel* menuController = nullptr;
  NetController* netController = nullptr;

  void SetPlayers(const NetGame& netGame);
  // Every seat hidden and forgotten, the waiting mark shown; also whenever the row is activated.
  void Clear() override;
  // The countdown of a waiting game: `kLobbyWait` − seconds, never below 0.
  void SetTimer(int32_t timestreamsecond);
  static int32_t Countdown(int32_t timestreamsecond);

  // The player id each seat icon shows: "-1" after clearing, empty for a seat that was emptied.
  const std::string& ShownPlayer(int32_t seat) const { return playerindex_[seat]; }

  // The row template, registered as kTemplate; an existing one is returned as it is.
  static Element& BuildTemplate(Canvas& canvas);

protected:
  void Awake() override;
  void OnEnable() override { Clear(); }
  void OnDestroy() override { life_.reset(); }

private:
  std::array<std::string, kSeats> playerindex_;
  // Pictures that arrive after the row is gone find it expired.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace durak
