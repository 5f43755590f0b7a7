/*
 * Finds the parts of a badge once, in Awake, and then switches, fills and colours them as the
 * game's state changes. A part the layout lacks stays null, and the methods here skip a null image
 * rather than fail. Both picture setters end in ShowPicture, which swaps the image and may fade it
 * in. Marks follow the player's data in SetTurnIcons, while the ring's fill and colour come
 * separately from SetFillingTurn.
 */
#include "table/player_icon_gui.h"

#include "effects/tweens.h"
#include "model/enums.h"
#include "model/player.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "table/animate_icon.h"

#include <algorithm>

namespace durak {

namespace {

Element* Child(Element& root, std::string_view path) {
  return root.Find(path);
}
// Null both when the child is missing and when it lacks the component, so callers test only once.
template <class T> T* ChildComponent(Element& root, std::string_view path) {
  Element* found = root.Find(path);
  return found ? found->GetComponent<T>() : nullptr;
}
} // namespace

void PlayerIconGUI::Awake() {
  Element& root = element();
  UserImage = ChildComponent<Image>(root, "UserImage");
  turn = ChildComponent<Image>(root, "turn");
  pass = Child(root, "pass");
  trick = Child(root, "trick");
  ver = Child(root, "ver");
  robot = Child(root, "robot");
  iconwin = Child(root, "iconwin");
  epaulettesL = ChildComponent<Image>(root, "epaulettesLholder/epaulettesL");
  epaulettesR = ChildComponent<Image>(root, "epaulettesRholder/epaulettesR");
}

void PlayerIconGUI::OnDestroy() {
  texture_ = {};
}

// Hides the turn ring on each call, and SetFillingTurn does not show it again: whoever wants the
// ring must activate it after this. The pass mark is left as it was.
void PlayerIconGUI::SetTurnIcons(const Player& player) {
  SetShown(ver, player.netparameters.verify > 0);
  SetShown(robot, player.dataplayer.playertype == PlayerType::CPU);
  SetShown(trick, player.datagamescore.turntype == PlayerTurnType::Cover);
  SetShown(iconwin, player.datagamescore.resultat == ScoreResultat::win);
  if (turn) turn->element().SetActive(false);
  SetEpaulette(epaulettesL, player.datagamescore.epaulettesL);
  SetEpaulette(epaulettesR, player.datagamescore.epaulettesR);
}

void PlayerIconGUI::SetEpaulette(Image* mark, int32_t cardindex) {
  if (!mark) return;
  // -1 means no card. An index outside the atlas still shows the mark, with the picture it already
  // had.
  if (cardindex == -1) {
    EpaulettesActive(mark, false);
    return;
  }
  if (atlasShirt && cardindex >= 0 && cardindex < static_cast<int32_t>(atlasShirt->size())) {
    mark->picture = (*atlasShirt)[static_cast<size_t>(cardindex)];
  }
  EpaulettesActive(mark, true);
}

void PlayerIconGUI::EpaulettesActive(Image* mark, bool select) {
  if (!mark) return;
  mark->element().SetActive(select);
  // A mark placed directly under the badge has the badge itself as parent; without this test,
  // hiding the mark would hide the whole seat picture.
  if (Element* holder = mark->element().parent(); holder && holder != &element()) {
    holder->SetActive(select);
  }
}

Color PlayerIconGUI::TurnColor(float timeleft) {
  // With the 10 second limit, 4 seconds left give t = 0.6, a bit past halfway to the end colour.
  // Ten or more clamp to 0, zero or less to 1.
  const float t = std::clamp((kTurnWarnSeconds - timeleft) / kTurnWarnSeconds, 0.0f, 1.0f);
  auto mix = [t](float a, float b) { return a + (b - a) * t; };
  return {mix(kTurnColor.r, kTurnEndColor.r), mix(kTurnColor.g, kTurnEndColor.g),
          mix(kTurnColor.b, kTurnEndColor.b), 1};
}

void PlayerIconGUI::SetFillingTurn(float maxtime, float timeleft) {
  if (!turn) return;
  // A zero or negative maxtime gives an empty ring instead of a division by zero. With 20 of 30
  // seconds left the ring is two thirds full and still in the plain turn colour.
  turn->fillAmount = maxtime > 0 ? std::clamp(timeleft / maxtime, 0.0f, 1.0f) : 0.0f;
  turn->color = TurnColor(timeleft);
}

void PlayerIconGUI::SetIconTexture(const Picture& texture, bool smooth) {
  // An empty picture shows the default without a fade and leaves texture_ holding the last one
  // given.
  if (texture.empty()) {
    ShowPicture(defaultpicture, false);
    return;
  }
  texture_ = texture;
  ShowPicture(texture_, smooth);
}

void PlayerIconGUI::SetIconSprite(const Picture& sprite) {
  if (sprite.empty()) {
    ShowPicture(defaultpicture, false);
    return;
  }
  ShowPicture(sprite, true);
}

void PlayerIconGUI::ShowPicture(const Picture& picture, bool smooth) {
  if (!UserImage) return;
  UserImage->picture = picture;
  Element& shown = UserImage->element();
  shown.SetActive(true);
  if (!smooth) return;
  // The fader is added on the first smooth change and reused afterwards.
  auto* fader = shown.GetComponent<AnimeFaderGUI>();
  if (!fader) {
    fader = &shown.AddComponent<AnimeFaderGUI>();
    fader->durationFadeIn = kFadeSeconds;
  }
  fader->FadeIn();
}

AnimateIcon* PlayerIconGUI::Animation() const {
  // Qualified because inside this class the plain name means the method AnimateIcon, not the
  // component.
  return UserImage ? UserImage->element().GetComponent<durak::AnimateIcon>() : nullptr;
}

void PlayerIconGUI::AnimateIcon(bool act) {
  durak::AnimateIcon* animation = Animation();
  if (!animation) return;
  if (act) {
    animation->StartBlinking();
  } else {
    animation->StopBlinking();
  }
}

void PlayerIconGUI::SetAction(std::function<void()> action) {
  if (!UserImage) return;
  auto* button = UserImage->element().GetComponent<Button>();
  if (!button) return;
  // Cleared first so that a seat set up again runs only its latest action, not the earlier ones
  // too.
  button->onClick.Clear();
  button->onClick.Add(std::move(action));
}

// Makes the picture ignore touches for good: with its button destroyed, SetAction has nothing to
// attach to.
void PlayerIconGUI::UncheckRayCast() {
  if (!UserImage) return;
  UserImage->raycastTarget = false;
  if (auto* button = UserImage->element().GetComponent<Button>()) Destroy(*button);
}

} // namespace durak
