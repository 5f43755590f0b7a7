/*
 * Makes one seat per player from a template, spreads the seats over the panel and passes model
 * changes on to them. MakePlayers has to run before SetPlacePlayers, which only moves seats that
 * exist; UpdatePlayers then refreshes what they show. The setters, the refresh and SeatPosition
 * all reach a seat through GetPlayerGui, so a seat's position in playerslist is the key that has
 * to agree with the player's playerindex.
 */
#include "table/gui_place_players.h"

#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"
#include "table/animate_icon.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"

namespace durak {

// The old seats go before the panel is checked, so a call without a panel leaves an empty list and
// not stale pointers.
void GUIPlacePlayers::MakePlayers() {
  for (PlayerGUI* seat : playerslist) {
    if (seat) Destroy(seat->element());
  }
  playerslist.clear();
  if (!PanelPlayersIcons) return;
  Canvas& screen = PanelPlayersIcons->canvas();
  // The template is settled once and kept in prefPlayer: one given from outside wins, then one
  // already registered on the canvas, and only then is a new one built.
  if (!prefPlayer) {
    prefPlayer = screen.FindTemplate(PlayerGUI::kTemplate);
    if (!prefPlayer) prefPlayer = &PlayerGUI::BuildTemplate(screen);
  }
  const std::vector<Player>& players = coreController->gameState.players.playerslist;
  for (size_t k = 0; k < players.size(); ++k) {
    Element* made = screen.Instantiate(*prefPlayer, *PanelPlayersIcons);
    PlayerGUI* seat = made ? made->GetComponent<PlayerGUI>() : nullptr;
    if (!seat) continue;
    made->SetName("seat" + std::to_string(k));
    auto& fader = made->AddComponent<AnimeFaderGUI>();
    // The delay grows with the seat number, so the seats appear one after another: seat 0 at once,
    // seat 3 after 0.3 seconds.
    fader.waitdelayfadein = static_cast<float>(kSeatStagger * static_cast<double>(k));
    fader.durationFadeIn = kSeatFadeSeconds;
    fader.FadeIn();
    seat->coreController = coreController;
    seat->localization = localization;
    seat->playerindex = players[k].dataplayer.playerindex;
    if (PlayerIconGUI* icon = seat->playerIconGUI) {
      icon->defaultpicture = defaultLogo;
      icon->atlasShirt = atlasShirt;
      if (icon->UserImage) {
        icon->UserImage->picture = defaultLogo;
        if (auto* blink = icon->UserImage->element().GetComponent<AnimateIcon>()) {
          blink->animlastic = lastikLogo;
          blink->rng = random;
        }
      }
      // The player is looked up at the tap, not when the seat is made, so the event carries the
      // current model entry; if the lookup gives null, nothing is raised.
      icon->SetAction([this, seat] {
        if (const Player* player = seat->GetDataPlayer()) {
          GUIControllerOutPlayerLogoClick.Raise(*player);
        }
      });
    }
    playerslist.push_back(seat);
  }
}

// The n - 1 upper seats share the panel's width in equal columns, each seat at the middle of its
// own. With n = 4, a 1200 by 800 panel and seats 200 high, e is 200: orders 1, 2 and 3 get x =
// -400, 0 and 400 at y = 300, and order 0 gets (0, -300). Order 0 returns first, so n = 1 never
// reaches the division by n - 1.
Vec2 GUIPlacePlayers::SlotPosition(int32_t order, int32_t n, Vec2 panel, float seatHeight) {
  if (order == 0) return {0, seatHeight / 2 - panel.y / 2};
  const float e = panel.x / (2.0f * static_cast<float>(n - 1));
  const float d = static_cast<float>(order - 1);
  return {e * (2 * d + 1) - panel.x / 2, panel.y / 2 - seatHeight / 2};
}

void GUIPlacePlayers::SetPlacePlayers() {
  const GameState& state = coreController->gameState;
  indexfirst = state.gameSettings.indexgametype == GameType::Net
                   ? coreController->localplayer.dataplayer.playerindex
                   : 0;
  const int32_t n = static_cast<int32_t>(playerslist.size());
  if (n == 0 || !PanelPlayersIcons) return;
  // An index outside the seats falls back to seat 0, which keeps the modulo below within the list.
  if (indexfirst < 0 || indexfirst >= n) indexfirst = 0;
  const Vec2 panel = PanelPlayersIcons->RectSize();
  const float h = playerslist[0] ? playerslist[0]->element().RectSize().y : 0;
  for (int32_t order = 0; order < n; ++order) {
    // Walks round the table from the bottom seat: with indexfirst 2 and four seats the orders 0 to
    // 3 take seats 2, 3, 0 and 1.
    PlayerGUI* seat = playerslist[static_cast<size_t>((indexfirst + order) % n)];
    if (!seat) continue;
    Element& placed = seat->element();
    // SlotPosition measures from the panel's centre, so both anchors have to be there too.
    placed.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    placed.pivot = order == 0 ? bottompivot : toppivot;
    placed.anchoredPosition = SlotPosition(order, n, panel, h);
  }
}

Vec2 GUIPlacePlayers::SeatPosition(int32_t seat) const {
  const Element* origin = fieldOrigin ? fieldOrigin : PanelPlayersIcons;
  const PlayerGUI* placed = GetPlayerGui(seat);
  if (!origin || !placed) return {};
  // The difference of two world positions, so it holds even when the seat and the origin have
  // different parents.
  return placed->element().WorldPosition() - origin->WorldPosition();
}

void GUIPlacePlayers::UpdatePlayers() {
  for (const Player& player : coreController->gameState.players.playerslist) {
    if (PlayerGUI* seat = GetPlayerGui(player.dataplayer.playerindex)) seat->FreshGuiData();
  }
}

PlayerGUI* GUIPlacePlayers::GetPlayerGui(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(playerslist.size())) return nullptr;
  return playerslist[static_cast<size_t>(index)];
}

PlayerGUI* GUIPlacePlayers::GetPlayerGui(const Player& player) const {
  return GetPlayerGui(player.dataplayer.playerindex);
}

void GUIPlacePlayers::SetPlayerLogo(const Player& player, const Picture& texture) {
  if (PlayerGUI* seat = GetPlayerGui(player); seat && seat->playerIconGUI) {
    seat->playerIconGUI->SetIconTexture(texture, true);
  }
}

void GUIPlacePlayers::SetPlayerSprite(const Player& player, const Picture& sprite) {
  if (PlayerGUI* seat = GetPlayerGui(player); seat && seat->playerIconGUI) {
    seat->playerIconGUI->SetIconSprite(sprite);
  }
}

void GUIPlacePlayers::SetLogoLastic(const Player& _player) {
  if (PlayerGUI* seat = GetPlayerGui(_player); seat && seat->playerIconGUI) {
    seat->playerIconGUI->AnimateIcon(true);
  }
}

} // namespace durak
