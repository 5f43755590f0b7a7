#pragma once
// The result panel at the end of a game: one seat badge per player in the order of the final
// standings, popping in one after another, the fool marked and the epaulettes shown, over the
// table; under them the play-again or end button (the game flow shows the one that applies) and
// the way back to the menu. The ✕ hides the panel so the final table can be seen; the table's
// results button brings it back unchanged.

#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/image.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace durak {

class Button;
class Canvas;
class CoreController;
class Element;
class GUIPlacePlayers;
class Localization;
class MenuController;
class PlayerGUI;
class Text;
struct Player;

class ResultGame : public Cloneable<ResultGame> {
public:
  static constexpr const char* kBadgeTemplate = "prefPlayerGUI";
  // Seconds between the badges' pop-ins, and the length of one.
  static constexpr float kPopStagger = 0.2f;
  static constexpr float kPopSeconds = 0.3f;
  static constexpr float kFadeSeconds = 0.2f;
  // One badge with its epaulettes and the fool's mark above it.
  static constexpr Vec2 kCell{200, 262};

  ResultGame() = default;
  // Settings only: badges and the players shown belong to the original.
  ResultGame(const ResultGame& other);

  Element* prefPlayerGUI = nullptr;
  Element* content = nullptr;
  std::vector<PlayerGUI*> playersguilist;
  CoreController* coreController = nullptr;
  MenuController* menuController = nullptr;

  // What the menu hands over with the table: the table's seats (the badges take the pictures
  // shown there, its card faces and bot frames) and the table's results button, which is shown
  // so that the panel can be reopened.
  GUIPlacePlayers* gUIPlacePlayers = nullptr;
  Element* button_result = nullptr;
  Localization* localization = nullptr;
  Picture defaultLogo{"userempty"};
  // A tap on a badge's picture, with that player (the menu opens the player's statistics).
  std::function<void(const Player&)> PlayerLogoClick;

  // The panel's buttons; the menu adds its handlers to their clicks. ButPlayAgain and
  // ButEndGame start hidden and share one place.
  Button* ButPlayAgain = nullptr;
  Button* ButEndGame = nullptr;
  Button* ButMenu = nullptr;
  Button* ButClose = nullptr;

  // Builds the badges, shows the panel and the table's results button.
  void ShowResult(const std::vector<Player>& playerslist);
  // The line under the buttons on an online game's deal; ShowResult hides it.
  void ShowFairDeal(bool verified);
  void MakeResult(const std::vector<Player>& playerslist);
  // Shows the panel as it was left.
  void Reopen();
  void Hide();
  bool IsShown() const;

  // Where badge i of n sits in the content (rows of up to three, each row centred; four make
  // two rows of two), relative to the content's top centre.
  static Vec2 CellPosition(size_t i, size_t n);
  static size_t Columns(size_t n);

protected:
  void Awake() override;

private:
  void FitCard(size_t count);
  void Show();

  Element* card_ = nullptr;
  Text* fairdeal_ = nullptr;
  // The players of the badges, for the taps on them.
  std::vector<Player> players_;
};

// The badge of the result panel: the seat badge with a pop-in scale tween, registered as
// ResultGame::kBadgeTemplate; an existing one is returned as it is.
Element& BuildResultBadgeTemplate(Canvas& canvas);

// The panel "PanelResult" under `parent`, stretched over it and hidden, with its component.
ResultGame& BuildPanelResult(Element& parent, CoreController& core, Localization& localization);

} // namespace durak
