/*
 * Makes and fills one row of a table of players: place, picture, name, likes, rating, experience
 * and wins. BuildTemplate puts the row together once per canvas and registers it; a row's Awake
 * then finds the parts by the same child names, so a rename has to be made in both. SetScore wipes
 * the row before writing, which lets one row be reused for another player, while the place and the
 * background are set separately. The part pointers are tested before use, so a row may lack some
 * of the parts.
 */
#include "screens/results/player_gui_table.h"

#include "effects/look.h"
#include "effects/text_effects.h"
#include "model/player.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "table/animate_icon.h"
#include "table/icon_type_game_controller.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"

#include <algorithm>

namespace durak {

using namespace panel_kit;

namespace {

constexpr Color kHeart = Color::Rgba8(0xD9, 0x48, 0x3B);
constexpr Color kStars = look::kPrimary;
constexpr Color kInk = look::kInk;
constexpr float kRowIconScale = 0.78f;
constexpr float kNameSize = 28;
constexpr float kNameMinSize = 20;
// The column is centred on kScoreX and reaches 55 units to each side; with the gap of 8,
// kNameRight comes to kScoreX + 63.
constexpr float kScoreWidth = 110;
// The name's right edge, from the row's right edge: clear of the experience column.
constexpr float kNameRight = PlayerGUITable::kScoreX + kScoreWidth / 2 + 8;
// The name sits in the middle of the row unless the likes line under it shows.
constexpr float kNameRaised = 16;
constexpr Color kMedals[] = {Color::Rgba8(0xE0, 0x8E, 0x00), Color::Rgba8(0x90, 0x9A, 0xA3),
                             Color::Rgba8(0xB0, 0x6A, 0x2C)};

} // namespace

// The iconTypeGame child exists only in rows built with withGameIcons, so users of
// iconTypeGameController must expect it to be missing in plain rows.
void PlayerGUITable::Awake() {
  const Element& row = element();
  bgimage = Found<Image>(row, "bgimage");
  place = Found<Text>(row, "place");
  playerIconGUI = Found<PlayerIconGUI>(row, "icon");
  nameplayer = Found<Text>(row, "nameplayer");
  likes = Found<Text>(row, "likes/count");
  rating = Found<ratingstarcontroller>(row, "rating");
  labelGamename = Found<Text>(row, "labelGamename");
  score = Found<Text>(row, "score");
  bestword = Found<Text>(row, "bestword");
  iconTypeGameController = Found<IconTypeGameController>(row, "iconTypeGame");
  // This text lies at the same height as the likes and the rating, so it stays hidden until a user
  // of the row wants it instead of them.
  if (labelGamename) labelGamename->element().SetActive(false);
}

// The count is a direct child of the box that also holds the heart, so switching its parent shows
// or hides both together.
Element* PlayerGUITable::LikesHolder() const {
  return likes ? likes->element().parent() : nullptr;
}

void PlayerGUITable::SetScore(const Player& player, int32_t field) {
  // Comes first for two reasons: a player without a row for this field leaves the method early and
  // would otherwise keep the former player's numbers, and ClearScore hides the turn and trick
  // marks, which would undo SetTurnIcons if it ran later.
  Clear();
  if (playerIconGUI) playerIconGUI->SetTurnIcons(player);
  if (nameplayer) nameplayer->text = player.dataplayer.playername;
  const size_t likers = player.netparameters.likerslistindex.size();
  if (likes) likes->text = std::to_string(likers);
  SetShown(LikesHolder(), likers > 0);
  // The name makes room for the likes line: with 3 likers it moves up 16 units, with none it
  // returns to the middle. Both cases are written because the row may have shown another player
  // before.
  if (nameplayer) nameplayer->element().anchoredPosition.y = likers > 0 ? kNameRaised : 0;
  const auto& rows = player.datatopscore.datalist;
  // The first row for the field counts if there are several. With none, the experience and wins
  // stay blank rather than showing zero.
  const auto entry = std::find_if(rows.begin(), rows.end(),
                                  [field](const auto& row) { return row.field == field; });
  if (entry == rows.end()) return;
  if (score) score->text = std::to_string(entry->exp);
  if (bestword) bestword->text = std::to_string(entry->win);
}

void PlayerGUITable::SetPlace(int32_t _place) {
  if (!place) return;
  // Zero stands for no place and leaves the text blank. Places 1 to 3 pick kMedals[_place - 1], so
  // 2 takes the second colour; the range check keeps other values out of the array, and they use
  // the ink colour.
  place->text = _place == 0 ? std::string() : std::to_string(_place);
  // The first three places in the colours of medals.
  place->color = _place >= 1 && _place <= 3 ? kMedals[_place - 1] : kInk;
}

// Changes the alpha alone and keeps the tint. The template starts at alpha 0, so a row has no
// visible background until this is called.
void PlayerGUITable::SetBGImageAlpha(float _alpha) {
  if (bgimage) bgimage->color = bgimage->color.WithAlpha(_alpha);
}

// Leaves the place, the background and the visibility of the likes line as they are; SetScore
// settles the last of these itself.
void PlayerGUITable::Clear() {
  if (nameplayer) nameplayer->text.clear();
  if (likes) likes->text = "0";
  ClearScore();
}

// Blanks the results but keeps the name and the likes, for a row whose player stays.
void PlayerGUITable::ClearScore() {
  if (score) score->text.clear();
  if (bestword) bestword->text.clear();
  if (rating) rating->FillRatingFast(0);
  if (playerIconGUI) {
    if (playerIconGUI->turn) playerIconGUI->turn->element().SetActive(false);
    SetShown(playerIconGUI->trick, false);
  }
  if (labelGamename) labelGamename->element().SetActive(false);
}

Element& PlayerGUITable::BuildTemplate(Canvas& canvas, const std::vector<Picture>& botFrames,
                                       bool withGameIcons) {
  const char* name = withGameIcons ? kGameTemplate : kTemplate;
  // Plain rows and rows with game icons are registered under separate names. Once one exists it is
  // returned unchanged, so botFrames matters only in the first call for each kind on a canvas.
  if (Element* existing = canvas.FindTemplate(name)) return *existing;
  Element& row = canvas.templates().AddChild(name);
  // The row takes its parent's width and hangs from its top edge, so a list places it by the y of
  // that edge alone.
  row.SetAnchors({0, 1}, {1, 1});
  row.pivot = {0.5f, 1};
  row.sizeDelta = {0, kHeight};

  Element& background = row.AddChild("bgimage");
  Stretch(background);
  // Left out of hit testing, so the background does not catch presses meant for what lies beneath
  // the row.
  background.AddComponent<Image>(Picture{}, kRowTint.WithAlpha(0)).raycastTarget = false;

  Element& placeBox = Place(row, "place", {0, 0.5f}, {0.5f, 0.5f}, {kPlaceX, 0}, {92, 96});
  Text& placeText = placeBox.AddComponent<Text>("", 30, kInk);
  placeText.bold = true;
  placeText.alignH = TextAlignH::Center;
  placeText.alignV = TextAlignV::Middle;
  placeText.minFontSize = kNameMinSize;

  // The seat badge's picture with its marks, a little smaller than on the table.
  Element* seat = canvas.FindTemplate(PlayerGUI::kTemplate);
  if (!seat) seat = &PlayerGUI::BuildTemplate(canvas);
  if (Element* badgeIcon = seat->Find("icon")) {
    if (Element* icon = canvas.Instantiate(*badgeIcon, row)) {
      icon->SetAnchors({0, 0.5f}, {0, 0.5f});
      icon->anchoredPosition = {kNameX - 56, 0};
      icon->localScale = {kRowIconScale, kRowIconScale};
      // The frames go to the copy made for this row; the seat template keeps its own.
      if (Element* picture = icon->Find("UserImage")) {
        if (auto* blink = picture->GetComponent<AnimateIcon>()) blink->animlastic = botFrames;
      }
    }
  }

  Element& nameBox = row.AddChild("nameplayer");
  nameBox.SetAnchors({0, 0.5f}, {1, 0.5f});
  nameBox.pivot = {0, 0.5f};
  nameBox.anchoredPosition = {kNameX, 0};
  // The box stretches with the row, so the size is a difference: in a row W units wide the name
  // gets W - kNameX - kNameRight, starting at kNameX.
  nameBox.sizeDelta = {-(kNameX + kNameRight), 40};
  Text& nameText = nameBox.AddComponent<Text>("", kNameSize, kInk);
  nameText.bold = true;
  nameText.alignV = TextAlignV::Middle;
  nameText.wrap = false;
  nameText.minFontSize = kNameMinSize;

  Element& likesBox = Place(row, "likes", {0, 0.5f}, {0, 0.5f}, {kNameX, -22}, {80, 30});
  Label(likesBox, "heart", "\u2665", 24, kHeart, false, TextAlignH::Left);
  Element& count = likesBox.AddChild("count");
  // The 28 units on the left are kept free for the heart.
  Stretch(count, {28, 0}, {});
  Text& countText = count.AddComponent<Text>("0", kNoteSize, kMuted);
  countText.bold = true;
  countText.alignV = TextAlignV::Middle;
  countText.wrap = false;
  likesBox.SetActive(false);

  // The rating bar under the name: empty at 0, so rows without a rating show nothing.
  Element& ratingBox = Place(row, "rating", {0, 0.5f}, {0, 0.5f}, {kNameX + 84, -22}, {120, 8});
  Element& line = ratingBox.AddChild("line");
  line.SetAnchors({0, 0}, {0, 1});
  line.pivot = {0, 0.5f};
  // Zero width at the left edge: the bar starts empty.
  line.sizeDelta = {0, 0};
  line.AddComponent<Image>(Picture{}, kStars).raycastTarget = false;
  auto& stars = ratingBox.AddComponent<ratingstarcontroller>();
  stars.starsline = &line;

  Element& gameName = row.AddChild("labelGamename");
  gameName.SetAnchors({0, 0.5f}, {1, 0.5f});
  gameName.pivot = {0, 0.5f};
  gameName.anchoredPosition = {kNameX, -22};
  gameName.sizeDelta = {-(kNameX + kNameRight), 30};
  Text& gameText = gameName.AddComponent<Text>("", kNoteSize, kMuted);
  gameText.alignV = TextAlignV::Middle;
  gameText.wrap = false;

  Element& scoreBox =
      Place(row, "score", {1, 0.5f}, {0.5f, 0.5f}, {-kScoreX, 0}, {kScoreWidth, 96});
  Text& scoreText = scoreBox.AddComponent<Text>("", 30, kInk);
  scoreText.bold = true;
  scoreText.alignH = TextAlignH::Center;
  scoreText.alignV = TextAlignV::Middle;
  scoreText.wrap = false;

  Element& winBox = Place(row, "bestword", {1, 0.5f}, {0.5f, 0.5f}, {-kWinX, 0}, {96, 96});
  Text& winText = winBox.AddComponent<Text>("", 28, kMuted);
  winText.alignH = TextAlignH::Center;
  winText.alignV = TextAlignV::Middle;
  winText.wrap = false;

  if (withGameIcons) {
    IconTypeGameController& icons = IconTypeGameController::Build(row, 44);
    // Awake looks the icons up by this name, so they would not be found without the renaming.
    icons.element().SetName("iconTypeGame");
    icons.element().SetAnchors({1, 0.5f}, {1, 0.5f});
    icons.element().pivot = {1, 0.5f};
    icons.element().anchoredPosition = {-8, 0};
    // Hidden in the template, so a row shows no game icons until its user switches them on.
    icons.element().SetActive(false);
  }

  // Added once all the children exist, so the lookups in Awake can find them.
  row.AddComponent<PlayerGUITable>();
  // Registered last, when the row is complete; from here on the check at the top returns it.
  canvas.RegisterTemplate(name, row);
  return row;
}

} // namespace durak
