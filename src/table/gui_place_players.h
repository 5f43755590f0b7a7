#pragma once
// The seats of a game: made from the seat template inside PanelPlayersIcons, one per player in
// the order of the players list (seat k is player k), placed with the device's own player at the
// bottom centre and the others in a row along the top, and refreshed from the model.

#include "effects/event.h"
#include "platform/component.h"
#include "platform/image.h"
#include "table/gui_field.h"

#include <cstdint>
#include <vector>

namespace durak {

class CoreController;
class Element;
class Localization;
class PlayerGUI;
class Random;
struct Player;

class GUIPlacePlayers : public Component, public SeatPositions {
public:
  static constexpr double kSeatStagger = 0.1; // seconds between the seats' fade-ins
  static constexpr float kSeatFadeSeconds = 0.3f;

  explicit GUIPlacePlayers(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  Element* PanelPlayersIcons = nullptr;
  // The seat template; PlayerGUI::BuildTemplate's when not set.
  Element* prefPlayer = nullptr;
  std::vector<PlayerGUI*> playerslist;
  int32_t indexfirst = 0;
  // Where a badge stands about its seat's point, which is also where the seat's hand lies: a
  // layout may put the bottom badge beside the person's wide fan and the top badges above the
  // bunches of backs, which would otherwise cover them. Centred unless set.
  Vec2 bottompivot{0.5f, 0.5f};
  Vec2 toppivot{0.5f, 0.5f};
  // The bot picture's blink frames, and the picture of a seat with none.
  std::vector<Picture> lastikLogo;
  Picture defaultLogo{"userempty"};
  // Card faces for the epaulettes (GuiController::AtlasShirt), the seats' language and the
  // random source of the bots' blinks.
  const std::vector<Picture>* atlasShirt = nullptr;
  Localization* localization = nullptr;
  Random* random = nullptr;

  // A tap on a seat's picture, with the player of that seat. Each table has its own; the
  // menu's player-action panel adds itself to it.
  Event<const Player&> GUIControllerOutPlayerLogoClick;

  void MakePlayers();
  void SetPlacePlayers();
  void UpdatePlayers();
  PlayerGUI* GetPlayerGui(int32_t index) const;
  PlayerGUI* GetPlayerGui(const Player& player) const;
  void SetPlayerLogo(const Player& player, const Picture& texture);
  void SetPlayerSprite(const Player& player, const Picture& sprite);
  void SetLogoLastic(const Player& _player);

  // Where seat `order` of n sits when counted round from the bottom seat (order 0), for a panel
  // of size `panel` and seats `seatHeight` high, relative to the panel's centre.
  static Vec2 SlotPosition(int32_t order, int32_t n, Vec2 panel, float seatHeight);
  // The seat of player `seat` relative to fieldOrigin (the card layers' centre), or to the
  // panel's centre without one; the panel's centre while the seat is not made.
  Vec2 SeatPosition(int32_t seat) const override;
  Element* fieldOrigin = nullptr;
};

} // namespace durak
