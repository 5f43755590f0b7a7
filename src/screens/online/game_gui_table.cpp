/*
 * Shows one network game as a lobby row: its seats, rules, number of players and countdown.
 * BuildTemplate makes the row once per canvas, and Awake finds its parts by the names given there,
 * so the two must agree. SetPlayers compares the seats with the ids remembered in `playerindex_`
 * and redraws those that changed, asking for a picture when a new player sits down. Clear forgets
 * the ids and returns the row to its waiting look.
 */
#include "screens/online/game_gui_table.h"

#include "effects/look.h"
#include "model/net_records.h"
#include "online/net_controller.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "table/icon_type_game_controller.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"

#include <algorithm>

namespace durak {

using namespace panel_kit;

namespace {

// The player id that marks an empty seat in the game's list.
constexpr std::string_view kFreeSeat = "none";
constexpr float kLobbyIconScale = 0.56f;
constexpr float kIconStep = 76;
constexpr float kRulesSize = 34;
constexpr Color kLobbyDivider = Color::Rgba8(0xE0, 0xE0, 0xE0);
constexpr Color kTaken = Color::Rgba8(0x2E, 0x7D, 0x32);
constexpr Color kFree = Color::Rgba8(0x9E, 0x9E, 0x9E);
constexpr Color kTimerFace = look::kPrimary;

// A mark of the seat badge's picture recoloured for the lobby: the free seat's "+" and the taken
// seat's tick.
void Recolour(Element& icon, std::string_view mark, Color color, std::string_view glyph) {
  // A missing mark is skipped, and a mark may have an image, a glyph or both.
  Element* found = icon.Find(mark);
  if (!found) return;
  if (auto* image = found->GetComponent<Image>()) image->color = color;
  if (auto* text = Found<Text>(*found, "glyph")) text->text = std::string(glyph);
}

} // namespace

void GameGUITable::Awake() {
  const Element& row = element();
  bgimage = Found<Image>(row, "bgimage");
  AwaitinIndicator = row.Find("AwaitinIndicator");
  timer = Found<Text>(row, "timer/text");
  for (int32_t seat = 0; seat < kSeats; ++seat) {
    // A seat that is not found stays null, which is why the other methods test each icon before
    // using it.
    playerIconGUI[seat] = Found<PlayerIconGUI>(row, "seats/seat" + std::to_string(seat));
    if (playerIconGUI[seat]) playerIconGUI[seat]->defaultpicture = Picture{kDefaultPicture};
  }
  if (Element* rules = row.Find("rules/iconTypeGame")) {
    iconTypeGameController = rules->GetComponent<IconTypeGameController>();
    // An existing component is used as it stands; otherwise one is added and its icons are found
    // by name.
    if (!iconTypeGameController) {
      auto& icons = rules->AddComponent<IconTypeGameController>();
      icons.throwicon = Found<Image>(*rules, "throwicon");
      icons.trumpicon = Found<Image>(*rules, "trumpicon");
      icons.reverceicon = Found<Image>(*rules, "reverceicon");
      icons.playercount = Found<Text>(*rules, "playercount/text");
      icons.cardscount = Found<Text>(*rules, "cardscount/text");
      icons.roboticon = Found<Image>(*rules, "roboticon");
      iconTypeGameController = &icons;
    }
  }
  // An entry is "-1" while nothing is known of the seat, empty once it is drawn as free, and
  // otherwise the id of the player drawn. Since "-1" is not the free mark, the first SetPlayers
  // draws even free seats.
  playerindex_.fill("-1");
}

int32_t GameGUITable::Countdown(int32_t timestreamsecond) {
  // Stops at zero when the game has waited longer than kLobbyWait, so the row shows no negative
  // time.
  return std::max(0, kLobbyWait - timestreamsecond);
}

void GameGUITable::SetTimer(int32_t timestreamsecond) {
  if (timer) timer->text = std::to_string(Countdown(timestreamsecond));
}

void GameGUITable::SetPlayers(const NetGame& netGame) {
  const std::vector<Player>& seats = netGame.players.playerslist;
  // Guards both arrays: seats past kSeats have no icon, and icons past the game's seats are not
  // touched here.
  const int32_t count = std::min<int32_t>(kSeats, static_cast<int32_t>(seats.size()));
  // The parent is the round face, so the number and its background show and hide together.
  if (timer) SetShown(timer->element().parent(), netGame.gameSettings.robotplay);
  SetShown(AwaitinIndicator, false);

  int32_t taken = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (playerIconGUI[i]) playerIconGUI[i]->element().SetActive(true);
    if (seats[i].netdatalogin.netindex != kFreeSeat) ++taken;
  }
  for (int32_t i = 0; i < count; ++i) {
    PlayerIconGUI* icon = playerIconGUI[i];
    const std::string& netindex = seats[i].netdatalogin.netindex;
    // An unchanged id falls through both branches, so repeated updates do not ask for the picture
    // again. If the entry goes from "17" to "23", the seat is redrawn and one request is made for
    // "23".
    if (netindex != kFreeSeat && netindex != playerindex_[i]) {
      playerindex_[i] = netindex;
      if (!icon) continue;
      SetShown(icon->pass, false);
      SetShown(icon->trick, true);
      if (netController) {
        // The answer may come after the row is gone or the seat has changed hands. `life` is
        // tested first because reading `playerindex_` needs a living row; the id is then compared
        // with the one the request was made for.
        netController->GetNetTexture2D(
            netindex,
            [life = std::weak_ptr<int>(life_), this, i,
             netindex](const std::optional<Picture>& picture) {
              // Only for the row that still shows this player.
              if (life.expired() || !picture || playerindex_[i] != netindex) return;
              if (PlayerIconGUI* shown = playerIconGUI[i]) shown->SetIconTexture(*picture, true);
            },
            0);
      }
    } else if (netindex == kFreeSeat && !playerindex_[i].empty()) {
      // The empty entry keeps a free seat from being redrawn on the next update, and makes a late
      // picture of the former player fail the id check.
      playerindex_[i].clear();
      if (!icon) continue;
      SetShown(icon->pass, true);
      icon->SetIconTexture(Picture{}, false);
      SetShown(icon->trick, false);
    }
  }
  if (iconTypeGameController) {
    iconTypeGameController->UpdateIcons(netGame.gameSettings);
    // Set after UpdateIcons so that this text stands: two players in a game of four read "2/4".
    if (iconTypeGameController->playercount) {
      iconTypeGameController->playercount->text =
          std::to_string(taken) + "/" + std::to_string(seats.size());
    }
  }
}

// Resetting the ids makes the next SetPlayers redraw the seats and ask for pictures again, even
// for the same players. A picture still on its way is dropped unless its player has been seated
// there again by then.
void GameGUITable::Clear() {
  for (PlayerIconGUI* icon : playerIconGUI) {
    if (!icon) continue;
    icon->UncheckRayCast();
    if (icon->turn) icon->turn->element().SetActive(false);
    SetShown(icon->trick, false);
    icon->element().SetActive(false);
  }
  playerindex_.fill("-1");
  SetShown(AwaitinIndicator, true);
}

Element& GameGUITable::BuildTemplate(Canvas& canvas) {
  // A template already registered is returned as it is, so the row is built once per canvas.
  if (Element* made = canvas.FindTemplate(kTemplate)) return *made;
  Element& row = canvas.templates().AddChild(kTemplate);
  row.SetAnchors({0, 1}, {1, 1});
  row.pivot = {0.5f, 1};
  row.sizeDelta = {0, kHeight};
  // The row takes the press that joins its game.
  Element& background = row.AddChild("bgimage");
  Stretch(background);
  background.AddComponent<Image>(Picture{}, Color{1, 1, 1, 1});
  Element& divider = Place(row, "divider", {0.5f, 0}, {0.5f, 0}, {0, 0}, {kWidth - 32, 2});
  // Replaces the point anchors given to Place: the line now follows the row's width, 16 units
  // short at either side.
  divider.SetAnchors({0, 0}, {1, 0});
  divider.sizeDelta = {-32, 2};
  divider.AddComponent<Image>(Picture{}, kLobbyDivider).raycastTarget = false;

  Element* badge = canvas.FindTemplate(PlayerGUI::kTemplate);
  // The seats are copies of the table badge's picture, so the badge template has to exist first.
  if (!badge) badge = &PlayerGUI::BuildTemplate(canvas);
  Element& seats = Place(row, "seats", {0, 1}, {0, 1}, {16, -6}, {kIconStep * kSeats, 80});
  if (Element* picture = badge->Find("icon")) {
    for (int32_t seat = 0; seat < kSeats; ++seat) {
      Element* icon = canvas.Instantiate(*picture, seats);
      if (!icon) continue;
      icon->SetName("seat" + std::to_string(seat));
      icon->SetAnchors({0, 0.5f}, {0, 0.5f});
      // Centres stand half a step in and then a step apart: 38 for seat 0, 114 for seat 1.
      icon->anchoredPosition = {kIconStep / 2 + kIconStep * static_cast<float>(seat), 0};
      icon->localScale = {kLobbyIconScale, kLobbyIconScale};
      Recolour(*icon, "pass", kFree, "+");
      Recolour(*icon, "trick", kTaken, "\u2713");
      // The whole row is the button; a picture must not take its press.
      if (Element* face = icon->Find("UserImage")) {
        if (auto* image = face->GetComponent<Image>()) image->raycastTarget = false;
      }
      // Hidden until SetPlayers finds that the game has this seat.
      icon->SetActive(false);
    }
  }

  Element& rules = Place(row, "rules", {0, 0}, {0, 0}, {16, 8}, {6 * (kRulesSize + 8), kRulesSize});
  IconTypeGameController& icons = IconTypeGameController::Build(rules, kRulesSize);
  // Awake looks for the icons under this name.
  icons.element().SetName("iconTypeGame");
  icons.element().SetAnchors({0, 0.5f}, {0, 0.5f});
  icons.element().pivot = {0, 0.5f};
  icons.element().anchoredPosition = {};
  for (Image* image : icons.element().GetComponentsInChildren<Image>(true))
    image->raycastTarget = false;

  // The countdown of a game that admits bots: a round amber face at the right.
  Element& countdown = Place(row, "timer", {1, 0.5f}, {1, 0.5f}, {-24, 0}, {84, 84});
  // The radius is half of 84, which makes the face a circle.
  RoundedImage::Build(countdown, kTimerFace, 42);
  Text& seconds = Label(countdown, "text", "20", 34, look::kInk, true);
  seconds.minFontSize = 20;
  // Shown by SetPlayers when the game's settings allow robots.
  countdown.SetActive(false);

  Element& waiting = Place(row, "AwaitinIndicator", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 60});
  Label(waiting, "text", "\u2022 \u2022 \u2022", 34, kMuted, true);

  row.AddComponent<Button>();
  // Added after the children that its Awake looks up.
  row.AddComponent<GameGUITable>();
  // Lets later calls find the finished row.
  canvas.RegisterTemplate(kTemplate, row);
  return row;
}

} // namespace durak
