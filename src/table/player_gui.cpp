/*
 * Fills a player's badge from the game state and builds the template such badges are copied from.
 * BuildTemplate names the child elements and Awake finds them by those names, so the two have to
 * change together. After that FreshGuiData is the path for data: it fetches the player by
 * playerindex, writes the texts, shows or hides the pills, pulses changed scores and hands the
 * turn marks to the icon. Parts that were not found stay null and are skipped.
 */
#include "table/player_gui.h"

#include "effects/look.h"
#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/text.h"
#include "table/animate_icon.h"
#include "table/player_icon_gui.h"
#include "table/table_build.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>

namespace durak {

using namespace table_build;

namespace {

// Gives a label with null members for whatever is absent; without a root the other two are not
// looked for.
PrefSetText FindLabel(Element& seat, std::string_view name) {
  PrefSetText label;
  label.root = seat.Find(name);
  if (!label.root) return label;
  label.bgimage = label.root->GetComponent<Image>();
  if (Element* text = label.root->Find("text")) label.text = text->GetComponent<Text>();
  return label;
}

// Negative values show as 0, so a score of -5 gives "0".
std::string WholeNumber(int32_t value) {
  return std::to_string(std::max(value, 0));
}

// A coloured pill with a centred text; the text child is named "text".
Element& Pill(Element& parent, std::string name, Vec2 position, Vec2 size, Color color,
              Color textColor, float fontSize, bool bold) {
  Element& pill = Box(parent, std::move(name), position, size);
  Decoration(pill, {}, color);
  Label(pill, "text", "", fontSize, textColor, bold);
  return pill;
}

// A round mark on the picture's rim with a glyph in it.
void Mark(Element& icon, std::string name, Vec2 position, Color color, std::string_view glyph) {
  Element& mark = Box(icon, std::move(name), position, {30, 30});
  Decoration(mark, Picture{"userempty"}, color);
  Label(mark, "glyph", glyph, 20, {1, 1, 1, 1}, true);
  mark.SetActive(false);
}

// The holder carries the place and the tilt while the picture just fills it, so hiding the holder
// hides both.
void Epaulette(Element& icon, std::string holderName, std::string name, float x, float degrees) {
  Element& holder = Box(icon, std::move(holderName), {x, 4}, {38, 53});
  holder.localRotationZ = degrees;
  Decoration(Fill(holder, std::move(name)), {}, {1, 1, 1, 1}).preserveAspect = true;
  holder.SetActive(false);
}

} // namespace

void PrefSetText::SetShown(bool shown) const {
  if (root) root->SetActive(shown);
}
bool PrefSetText::Shown() const {
  return root && root->activeSelf();
}
// Returns a reference, so the fallback for a missing text is a static string that outlives the
// call.
const std::string& PrefSetText::Value() const {
  static const std::string kNone;
  return text ? text->text : kNone;
}

void PlayerGUI::Awake() {
  Element& seat = element();
  if (Element* icon = seat.Find("icon")) playerIconGUI = icon->GetComponent<PlayerIconGUI>();
  if (Element* name = seat.Find("namebg")) {
    namebg = name->GetComponent<Image>();
    if (Element* text = name->Find("text")) nameplayer = text->GetComponent<Text>();
  }
  score = FindLabel(seat, "score");
  subscore = FindLabel(seat, "subscore");
  place = FindLabel(seat, "place");
  fastmessage = FindLabel(seat, "fastmessage");
  netmesspoint = seat.Find("netmesspoint");
  dunce = seat.Find("dunce");
  shadow = seat.Find("shadow");
}

void PlayerGUI::Start() {
  // FreshGuiData keeps the text of this pill up to date but does not show it.
  subscore.SetShown(false);
}

// Looked up afresh at every call; callers have to expect null, as without a controller.
const Player* PlayerGUI::GetDataPlayer() const {
  return coreController ? coreController->gameState.players.At(playerindex) : nullptr;
}

void PlayerGUI::TurnEnabled() {
  if (!playerIconGUI || !playerIconGUI->turn) return;
  // Puts back a full ring in its starting colour before showing it, so nothing remains of an
  // earlier countdown.
  playerIconGUI->turn->fillAmount = 1;
  playerIconGUI->turn->color = PlayerIconGUI::kTurnColor;
  playerIconGUI->turn->element().SetActive(true);
}

// The tween is added at the first pulse and reused later. One that is already on the element keeps
// its own scale and time, as the values are set only when it is added here.
void PlayerGUI::Pulse(const PrefSetText& label) {
  if (!label.root) return;
  auto* tween = label.root->GetComponent<AnimeScaleGUI>();
  if (!tween) {
    tween = &label.root->AddComponent<AnimeScaleGUI>();
    tween->From = {kPulseScale, kPulseScale, 1};
    tween->To = {1, 1, 1};
    tween->ScaleTimer = kPulseSeconds;
  }
  tween->RunAnime();
}

// The score pill and the note share the row under the name: each centred when alone, side by
// side across the badge's width when both show.
void PlayerGUI::ShareScoreRow() {
  if (!score.root || !fastmessage.root) return;
  const bool both = score.Shown() && fastmessage.Shown();
  const float gap = 6;
  // Say kWidth is 200 and kNoteWidth 90: with both shown the score is 104 wide and centred at -48,
  // covering -100 to 4, and the note is centred at 55, covering 10 to 100, which leaves the gap of
  // 6.
  const float scoreWidth = both ? kWidth - kNoteWidth - gap : kScoreWidth;
  score.root->sizeDelta.x = scoreWidth;
  score.root->anchoredPosition.x = both ? (scoreWidth - kWidth) / 2 : 0;
  fastmessage.root->anchoredPosition.x = both ? (kWidth - kNoteWidth) / 2 : 0;
}

void PlayerGUI::FreshGuiData() {
  const Player* data = GetDataPlayer();
  // An unknown player leaves the badge showing what it had.
  if (!data) return;
  player = data;
  const DataGameScore& game = data->datagamescore;

  const std::string scoreText = WholeNumber(game.score);
  const std::string subscoreText = WholeNumber(game.subscore);
  score.SetShown(game.score > 0);
  // Compared with the text still on the badge, so this has to come before the new texts are
  // written below. A score going from 3 to 5 pulses, an unchanged one does not, and one falling to
  // 0 is hidden without a pulse.
  if (scoreText != score.Value() && scoreText != "0") Pulse(score);
  if (subscoreText != subscore.Value() && subscoreText != "0") Pulse(subscore);
  if (dunce) dunce->SetActive(game.resultat == ScoreResultat::lose);
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  if (Element* mark = dunce ? dunce->Find("text") : nullptr) {
    if (auto* text = mark->GetComponent<Text>()) {
      text->text = LocalizationText::index50_4.In(language);
    }
  }

  if (score.text) score.text->text = scoreText;
  if (subscore.text) subscore.text->text = subscoreText;
  if (nameplayer) nameplayer->text = data->dataplayer.playername;
  if (playerIconGUI) playerIconGUI->SetTurnIcons(*data);

  // Stays empty for any turn event other than Pass and Trick, and an empty note hides its pill
  // below.
  std::string note;
  if (game.turnevent == PlayerTurnEvent::Pass) {
    note = LocalizationText::index96_3.In(language);
    if (fastmessage.bgimage) fastmessage.bgimage->color = ColorController::YellowPale;
  } else if (game.turnevent == PlayerTurnEvent::Trick) {
    note = LocalizationText::index96_2.In(language);
    if (fastmessage.bgimage) fastmessage.bgimage->color = ColorController::RedPale;
  }
  if (fastmessage.text) fastmessage.text->text = note;
  fastmessage.SetShown(!note.empty());
  // Reads which of the two pills are shown, so it has to follow both SetShown calls.
  ShareScoreRow();

  const Color tint = data->netdatalogin.status != 0 ? kOnlineTint : kGoneTint;
  if (namebg) namebg->color = tint;
}

// Builds the badge under the canvas's templates and registers it by name, where MakePlayers looks
// before it builds one. Parts that depend on the game's state start hidden.
Element& PlayerGUI::BuildTemplate(Canvas& canvas) {
  Element& seat = canvas.templates().AddChild(kTemplate);
  seat.sizeDelta = {kWidth, kHeight};

  Element& shade = Fill(seat, "shadow");
  Decoration(shade, {}, look::kBackdrop);
  shade.SetActive(false);
  Box(seat, "netmesspoint", {0, kHeight / 2}, {0, 0});

  Element& icon = Box(seat, "icon", {0, 36}, {96, 96});
  // The ring: a disc behind the picture filled clockwise as the time runs down, with a dark
  // gap so the ring reads apart from the picture.
  Element& ring = Box(icon, "turn", {}, {128, 128});
  // The sizes nest: the ring is 128 across, the gap 104 and the picture 96, so 12 units of colour
  // and 4 of dark show on each side.
  Image& ringImage = Decoration(ring, Picture{"userempty"}, PlayerIconGUI::kTurnColor);
  ringImage.fillMethod = FillMethod::Radial360;
  Decoration(Box(ring, "gap", {}, {104, 104}), Picture{"userempty"}, {0.05f, 0.09f, 0.07f, 1});
  ring.SetActive(false);

  Element& picture = Box(icon, "UserImage", {}, {96, 96});
  picture.AddComponent<Image>(Picture{"userempty"});
  picture.AddComponent<Button>();
  // The Image has to be on the element already, since the blink is given the one GetComponent
  // finds here.
  picture.AddComponent<AnimateIcon>().spriteIcon = picture.GetComponent<Image>();

  Epaulette(icon, "epaulettesLholder", "epaulettesL", -70, 14);
  // Mirrors the left one: opposite offset and opposite tilt.
  Epaulette(icon, "epaulettesRholder", "epaulettesR", 70, -14);
  // The marks sit on the picture's rim at its four corners; the defender's and the winner's
  // never show together.
  Mark(icon, "ver", {-38, 38}, Color::Rgba8(0x1E, 0x88, 0xE5), "\u2713");
  Mark(icon, "iconwin", {38, 38}, look::kPrimary, "\u2605");
  Mark(icon, "robot", {-38, -36}, Color::Rgba8(0x60, 0x7D, 0x8B), "\u2699");
  Mark(icon, "trick", {38, -36}, Color::Rgba8(0xD9, 0x48, 0x3B), "\u2694");
  Mark(icon, "pass", {0, -44}, ColorController::YellowPale, "");
  icon.AddComponent<PlayerIconGUI>();

  Element& dunce = Pill(seat, "dunce", {0, 98}, {124, 30}, Color::Rgba8(0xD9, 0x48, 0x3B),
                        {1, 1, 1, 1}, 20, true);
  dunce.SetActive(false);

  // The name's plate is tinted by the player's presence, so the plate itself is light and the
  // name dark on it.
  Element& name = Box(seat, "namebg", {0, -34}, {kWidth, 30});
  Decoration(name, {}, kOnlineTint);
  // A long name shrinks to stay on its plate (names have at most 20 characters).
  Label(name, "text", "", 22, kDarkText, true).minFontSize = kNameMinFont;

  // Has the same place as the fastmessage pill; ShareScoreRow moves them apart along x only, so
  // their y has to stay equal.
  Pill(seat, "score", {0, -66}, {kScoreWidth, 28}, look::kPrimary, kDarkText, 22, true)
      .SetActive(false);
  Pill(seat, "subscore", {24, -93}, {40, 28}, {1, 1, 1, 0.85f}, kDarkText, 20, false)
      .SetActive(false);
  // Sits beside the subscore: centres at -24 and 24 with widths of 40 leave 8 between them.
  Pill(seat, "place", {-24, -93}, {40, 28}, {1, 1, 1, 0.85f}, kDarkText, 20, true).SetActive(false);
  Pill(seat, "fastmessage", {0, -66}, {kNoteWidth, 28}, ColorController::YellowPale, kDarkText, 22,
       true)
      .SetActive(false);

  // Added after all the children, as Awake looks them up by name.
  seat.AddComponent<PlayerGUI>();
  canvas.RegisterTemplate(kTemplate, seat);
  return seat;
}

} // namespace durak
