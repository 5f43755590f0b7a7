/*
 * Shows a fan of random cards, face up. BuildRandomCardsMenu lays out the card elements from left
 * to right and lists them in CardsList; ActionRandom then draws as many different cards and puts
 * their pictures on those elements. Building does not deal, so ActionRandom has to be called
 * afterwards, and again whenever the face set changes.
 */
#include "screens/looks/random_cards_menu.h"

#include "base/random.h"
#include "model/core_controller.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/image.h"
#include "table/gui_card.h"
#include "table/gui_field.h"

#include <algorithm>
#include <cmath>

namespace durak {

namespace {

constexpr float kShownCardWidth = 128;
// Degrees between neighbouring cards, and how far the fan's arc drops at its ends.
constexpr float kFanStep = 7;
// Less than the card's width of 128, so neighbours overlap by 54 units.
constexpr float kFanSpacing = 74;
constexpr float kFanDrop = 3.5f;

} // namespace

void RandomCardsMenu::ActionRandom() {
  randCards.clear();
  if (!coreController) return;
  Random& random = coreController->random();
  constexpr int32_t kDistinct = (kRankEnd - kLowestRank) * 4;
  // The loop below throws repeats away and draws again, so asking for more cards than there are
  // would never end.
  const size_t deal = std::min(CardsList.size(), static_cast<size_t>(kDistinct));
  while (randCards.size() < deal) {
    RandCard card;
    card.rank = random.Range(kLowestRank, kRankEnd);
    card.suit = random.Range(0, 4);
    // The number CardFace takes: the queen of hearts has rank 10 and suit 1, so 10 + 13 = 23.
    card.index = card.rank + 13 * card.suit;
    const bool drawn = std::any_of(randCards.begin(), randCards.end(),
                                   [&](const RandCard& c) { return c.index == card.index; });
    if (!drawn) randCards.push_back(card);
  }
  // Low ranks go to the left of the fan, as CardsList runs from left to right.
  std::sort(randCards.begin(), randCards.end(),
            [](const RandCard& a, const RandCard& b) { return a.rank < b.rank; });
  for (size_t k = 0; k < randCards.size(); ++k) {
    GuiCard* card = CardsList[k];
    if (!card || !card->face) continue;
    // Without a frame the card keeps the picture it has, but is still turned face up.
    if (faces) card->face->picture = faces->CardFace(randCards[k].index);
    card->FaceUp(true);
  }
}

RandomCardsMenu& BuildRandomCardsMenu(Element& host, CoreController& core, const TableFrame* faces,
                                      int32_t count, Vec2 offset) {
  Canvas& canvas = host.canvas();
  CardTemplate(canvas);
  Element& show = host.AddChild("RandomCards");
  show.anchoredPosition = offset;
  show.sizeDelta = {640, 260};
  auto& menu = show.AddComponent<RandomCardsMenu>();
  menu.coreController = &core;
  menu.faces = faces;
  const float middle = static_cast<float>(count - 1) / 2;
  for (int32_t k = 0; k < count; ++k) {
    Element* element = canvas.Instantiate(kCardTemplate, show);
    if (!element) break;
    element->SetName("Card" + std::to_string(k));
    auto* card = element->GetComponent<GuiCard>();
    const float step = static_cast<float>(k) - middle;
    // With five cards the steps run from -2 to 2: the first stands at x = -148, drops 2 * 2 * 3.5
    // = 14 and is turned by 14 degrees, while the middle one stays level.
    element->anchoredPosition = {step * kFanSpacing, -std::abs(step) * std::abs(step) * kFanDrop};
    element->localRotationZ = -step * kFanStep;
    if (card) {
      card->SetGuiCell();
      card->SetProportionsScaleX(kShownCardWidth);
      card->FaceUp(true);
      menu.CardsList.push_back(card);
    }
  }
  return menu;
}

} // namespace durak
