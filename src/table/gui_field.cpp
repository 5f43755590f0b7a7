#include "table/gui_field.h"

#include <algorithm>
#include <cmath>

#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/element.h"
#include "platform/text.h"
#include "sound/audio_controller.h"
#include "table/gui_card.h"
#include "table/table_build.h"

namespace durak {

using table::CardTarget;
using table::Layer;
using table::Sibling;

namespace {

// A target this far from the card's current one means the card really travels.
constexpr float kSoundDistance = 50;
// The closed piles of a deal: above the open seats at the bottom, below the others.
constexpr Vec2 kOpenPileOffset{0, 100};
constexpr Vec2 kClosedPileOffset{0, -50};
constexpr Vec2 kTrumpIconSize{72, 72};

float Distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

void GUIField::Awake() {
  if (!layerdeck) {
    layerdeck = &element().AddChild("layerdeck");
    layerdeck->SetAnchors({0, 0}, {1, 1});
    layerdeck->sizeDelta = {0, 0};
  }
  if (!layercenter) {
    layercenter = &element().AddChild("layercenter");
    layercenter->sizeDelta = centerAreaSize;
  }
  if (!layercounts) {
    layercounts = &element().AddChild("layercounts");
    layercounts->SetAnchors({0, 0}, {1, 1});
    layercounts->sizeDelta = {0, 0};
  }
  if (!deckcount) deckcount = &table_build::CountChip(*layercounts, "deckcount", kCountChip);
  if (!TrumpImage) {
    Element& icon = element().AddChild("TrumpImage");
    // Under both layers: it shows only once the deck, which would cover it, is gone.
    icon.SetAsFirstSibling();
    icon.sizeDelta = kTrumpIconSize;
    TrumpImage = &icon.AddComponent<Image>();
    TrumpImage->preserveAspect = true;
    TrumpImage->raycastTarget = false;
    icon.SetActive(false);
  }
}

int32_t GUIField::LocalSeat() const {
  const CoreController& core = *coreController;
  return core.gameState.gameSettings.indexgametype == GameType::Net
             ? core.localplayer.dataplayer.playerindex
             : 0;
}

bool GUIField::OpenSeat(int32_t seat) const {
  if (seat == LocalSeat()) return true;
  const auto& seats = coreController->gameState.players.playerslist;
  return seat >= 0 && seat < static_cast<int32_t>(seats.size()) &&
         seats[seat].dataplayer.playertype == PlayerType::Human;
}

Vec2 GUIField::Seat(int32_t seat) const {
  if (gUIPlacePlayers) return gUIPlacePlayers->SeatPosition(seat);
  // Without seats: the local one at the bottom, all others at the top.
  const float half = element().RectSize().y / 2;
  return {0, seat == LocalSeat() ? -half + 100 : half - 120};
}

table::FieldGeometry GUIField::Geometry() const {
  table::FieldGeometry geometry;
  geometry.fieldWidth = element().RectSize().x;
  if (layercenter) geometry.centerArea = layercenter->RectSize();
  if (!guicardslist.empty()) geometry.cardSize = guicardslist.front()->ScaleSize().xy();
  return geometry;
}

Vec2 GUIField::FieldToCanvas(Vec2 point) const {
  return (layerdeck ? *layerdeck : element()).WorldTransform().Apply(point);
}

GuiCard* GUIField::GetGuiCard(int32_t cardindex) const {
  for (GuiCard* card : guicardslist) {
    if (card->cardindex == cardindex) return card;
  }
  return nullptr;
}

GuiCard* GUIField::GetGuiCard(Vec2 pointer, const std::vector<GuiCard*>& candidates, int32_t seat,
                              const GuiCard* picked) const {
  const Cards* hand = coreController->gameState.cardsonfield.Hand(seat);
  if (candidates.empty() || !hand) return nullptr;
  const Vec2 seatPoint = FieldToCanvas(Seat(seat));
  // The hand from the card drawn on top down.
  std::vector<GuiCard*> drawn;
  for (const Card& card : hand->cardslist) {
    if (GuiCard* gui = GetGuiCard(card); gui && gui->element().parent()) drawn.push_back(gui);
  }
  std::sort(drawn.begin(), drawn.end(), [](const GuiCard* a, const GuiCard* b) {
    return a->element().SiblingIndex() > b->element().SiblingIndex();
  });
  // Whether the pointer is on the card (or, `columnOnly`, within its width along its own tilt),
  // where the layout puts it rather than where its tweens have got to, so that a hand still
  // moving (a lift, a new card) is picked where it will be.
  auto under = [&pointer, picked](const GuiCard& card, bool columnOnly) {
    const Element& object = card.element();
    const Affine2 world = object.parent()->WorldTransform() * card.TargetPlacement();
    const Vec2 size = object.RectSize();
    const Vec2 at = world.Inverse().Apply(pointer) + size * (object.pivot - Vec2{0.5f, 0.5f});
    // A lift leaves the finger that made the pick below the card; it keeps the pick there.
    const bool below = &card == picked && at.y < 0;
    return std::abs(at.x) <= size.x / 2 && (columnOnly || below || std::abs(at.y) <= size.y / 2);
  };
  auto topmost = [&](bool columnOnly) -> GuiCard* {
    for (GuiCard* card : drawn) {
      if (under(*card, columnOnly)) return card;
    }
    return nullptr;
  };
  // Off the cards but in the hand's band (above a low card of the arc, say), the column the
  // pointer is in, so that a finger sliding along the hand keeps a pick.
  GuiCard* seen = topmost(false);
  if (!seen) seen = topmost(true);
  if (!seen || std::abs(pointer.y - seatPoint.y) >= seen->element().WorldSize().y) return nullptr;
  // A card that may not be played hides the ones under it.
  return std::find(candidates.begin(), candidates.end(), seen) != candidates.end() ? seen : nullptr;
}

void GUIField::ClearField() {
  for (GuiCard* card : guicardslist)
    Destroy(card->element());
  guicardslist.clear();
  places_.clear();
}

void GUIField::MakesOnField() {
  ClearField();
  CoreController& core = *coreController;
  const float width = element().RectSize().x;
  DeckPoint = {-width / 2, 0};
  BeatoffPoint = {width / 2, 0};
  if (TrumpImage) TrumpImage->element().anchoredPosition = DeckPoint;

  Element& pattern = prefGuiCard ? *prefGuiCard : CardTemplate(canvas());
  auto make = [&](const Cards& cards) {
    for (const Card& card : cards.cardslist) {
      Element* object = canvas().Instantiate(pattern, *layerdeck);
      if (!object) continue;
      GuiCard* gui = object->GetComponent<GuiCard>();
      if (!gui) continue;
      // New cards come off the deck.
      object->anchoredPosition = DeckPoint;
      gui->SetGuiCell();
      gui->SetProportionsScaleX(kCardWidth);
      ShowCard(*gui, card.cardindex);
      if (guiController && gui->shirt) gui->shirt->picture = guiController->CardBack();
      gui->FaceUp(false);
      guicardslist.push_back(gui);
    }
  };
  const CardsOnField& field = core.gameState.cardsonfield;
  make(field.deck);
  make(field.beatoff);
  for (const Cards& line : field.fieldlist)
    make(line);
  for (const Cards& hand : field.cardshandlist)
    make(hand);

  if (iconTypeGameController) iconTypeGameController->UpdateIcons(core.gameState.gameSettings);
  StartRoutine("updatedelay", updatedelay());
}

void GUIField::ShowCard(GuiCard& card, int32_t cardindex) {
  card.cardindex = cardindex;
  if (guiController && card.face && cardindex >= 0 && !Card::HiddenIndex(cardindex))
    card.face->picture = guiController->CardFace(cardindex);
}

void GUIField::AdoptCards() {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  std::unordered_map<int32_t, Place> places;
  std::vector<std::pair<int32_t, Place>> order;
  auto note = [&](const Cards& cards, Place place) {
    for (const Card& card : cards.cardslist) {
      places[card.cardindex] = place;
      order.emplace_back(card.cardindex, place);
    }
  };
  note(field.deck, Place::Deck);
  note(field.beatoff, Place::Beatoff);
  for (const Cards& line : field.fieldlist)
    note(line, Place::Line);
  for (const Cards& hand : field.cardshandlist)
    note(hand, Place::Hand);

  std::vector<GuiCard*> orphans;
  for (GuiCard* card : guicardslist) {
    if (!places.contains(card->cardindex)) orphans.push_back(card);
  }
  if (!orphans.empty()) {
    // Where a card that turns over comes from: a card seen in a hand was drawn or taken, one seen
    // on the table was played from a hand, a pile's card came off the table.
    auto source = [](Place to) {
      switch (to) {
      case Place::Hand:
        return std::vector<Place>{Place::Deck, Place::Line};
      case Place::Line:
        return std::vector<Place>{Place::Hand};
      case Place::Beatoff:
        return std::vector<Place>{Place::Line, Place::Hand};
      case Place::Deck:
        return std::vector<Place>{Place::Deck};
      }
      return std::vector<Place>{};
    };
    for (const auto& [cardindex, place] : order) {
      if (orphans.empty()) break;
      if (GetGuiCard(cardindex)) continue;
      const bool hidden = Card::HiddenIndex(cardindex);
      const std::vector<Place> from = source(place);
      auto best = orphans.begin();
      int32_t bestScore = -1;
      for (auto it = orphans.begin(); it != orphans.end(); ++it) {
        const bool wasHidden = Card::HiddenIndex((*it)->cardindex);
        auto was = places_.find((*it)->cardindex);
        const bool fromPlace =
            was != places_.end() && std::find(from.begin(), from.end(), was->second) != from.end();
        const int32_t score = (wasHidden != hidden ? 2 : 0) + (fromPlace ? 1 : 0);
        if (score > bestScore) {
          bestScore = score;
          best = it;
        }
      }
      ShowCard(**best, cardindex);
      orphans.erase(best);
    }
  }
  places_ = std::move(places);
}

Routine GUIField::updatedelay() {
  co_await EndOfFrame();
  UpdateField();
}

Routine GUIField::preparedelay() {
  co_await Wait(kDealPause);
  Cardstoplayerplaces();
}

void GUIField::UpdateField() {
  CoreController& core = *coreController;
  const CardsOnField& field = core.gameState.cardsonfield;
  AdoptCards();
  const table::FieldGeometry geometry = Geometry();

  targets_.clear();
  table::Deck(field.deck, geometry, targets_);
  Apply(targets_, false, true);

  targets_.clear();
  table::Pile(field.beatoff, BeatoffPoint, {0, 0}, Layer::Deck, targets_);
  Apply(targets_, false, true);

  if (TrumpImage) TrumpImage->element().SetActive(false);
  targets_.clear();
  table::Trump(field, geometry, targets_);
  Apply(targets_, false, true);
  if (field.deck.Empty() && field.trump && field.trump->suit != -1 && TrumpImage) {
    if (guiController) TrumpImage->picture = guiController->SuitIcon(field.trump->suit);
    TrumpImage->element().SetActive(true);
  }

  targets_.clear();
  table::Lines(field.fieldlist, geometry, targets_);
  // Sibling places are set from the lowest up, so each lands where it is asked for.
  std::stable_sort(targets_.begin(), targets_.end(), [](const CardTarget& a, const CardTarget& b) {
    return a.siblingIndex < b.siblingIndex;
  });
  Apply(targets_, true, true);

  if (core.flagslocal.anyeventcards == GameHistoryEnyEvent::prepare) {
    core.flagslocal.anyeventcards = 0;
    issoundmove = false;
    for (int32_t seat = 0; seat < static_cast<int32_t>(field.cardshandlist.size()); ++seat) {
      targets_.clear();
      table::Pile(field.cardshandlist[seat], Seat(seat),
                  OpenSeat(seat) ? kOpenPileOffset : kClosedPileOffset, Layer::Center, targets_);
      Apply(targets_, false, true);
    }
    StartRoutine("preparedelay", preparedelay());
  } else if (!IsRoutineRunning("preparedelay")) {
    // A layout during a deal's pause (the new game's own first layout comes at the end of the
    // frame that dealt) leaves the piles gathered; the deal fans them out.
    Cardstoplayerplaces();
  }
  UpdateCounts();
}

void GUIField::UpdateCounts() {
  if (!layercounts) return;
  const CardsOnField& field = coreController->gameState.cardsonfield;
  const table::FieldGeometry geometry = Geometry();
  const Vec2 card = geometry.cardSize;
  auto show = [](Text* chip, int32_t count, Vec2 at) {
    if (!chip) return;
    Element& holder = *chip->element().parent();
    holder.SetActive(count > 0);
    holder.anchoredPosition = at;
    chip->text = std::to_string(count);
  };
  const auto seats = static_cast<int32_t>(field.cardshandlist.size());
  for (int32_t seat = 0; seat < seats; ++seat) {
    if (seat >= static_cast<int32_t>(handcounts.size())) {
      handcounts.push_back(
          &table_build::CountChip(*layercounts, "handcount" + std::to_string(seat), kCountChip));
    }
    // At the lower right corner of the small bunch of backs; the open hands show their cards.
    const Vec2 bunch = Seat(seat) - Vec2{0, table::kSmallFan.offset};
    const Vec2 corner = card * (table::kSmallFan.scale / 2);
    show(handcounts[seat], OpenSeat(seat) ? 0 : field.HandCount(seat),
         bunch + Vec2{corner.x, -corner.y});
  }
  for (size_t seat = static_cast<size_t>(seats); seat < handcounts.size(); ++seat)
    handcounts[seat]->element().parent()->SetActive(false);
  // At the lower right corner of the deck's top card, clear of the trump beside it.
  const GuiCard* top = field.deck.Empty() ? nullptr : GetGuiCard(field.deck.cardslist.front());
  const float inset = kCountChip / 2;
  show(deckcount, top ? field.deck.Count() : 0,
       (top ? top->MoveTarget() : Vec2{}) + Vec2{card.x / 2 - inset, -card.y / 2 + inset});
}

void GUIField::Cardstoplayerplaces() {
  const CardsOnField& field = coreController->gameState.cardsonfield;
  for (int32_t seat = 0; seat < static_cast<int32_t>(field.cardshandlist.size()); ++seat) {
    const Cards& hand = field.cardshandlist[seat];
    if (OpenSeat(seat)) {
      UpdateCardsToPlayerPlace(hand, seat, true, -1);
    } else {
      targets_.clear();
      table::Fan(hand, Seat(seat), table::kSmallFan, false, -1, targets_);
      Apply(targets_, false, false);
    }
  }
  issoundmove = false;
}

void GUIField::UpdateCardsToPlayerPlace(const Cards& hand, int32_t seat, bool faceUp,
                                        int32_t selected) {
  if (hand.Empty()) return;
  table::FieldGeometry geometry = Geometry();
  if (const GuiCard* first = GetGuiCard(hand.cardslist.front())) {
    geometry.cardSize = first->ScaleSize().xy();
  }
  targets_.clear();
  table::Fan(hand, Seat(seat), table::LargeFan(hand.Count(), geometry), faceUp, selected, targets_);
  // The pick's grey tint stays: the move input lays the hand out right after setting it.
  Apply(targets_, false, false);
}

void GUIField::Apply(const std::vector<CardTarget>& targets, bool turnOverCheck, bool resetTint) {
  // Into the layers first, so that sibling places count among the layer's final children.
  for (const CardTarget& target : targets) {
    GuiCard* card = GetGuiCard(target.cardindex);
    Element* layer = target.layer == Layer::Deck ? layerdeck : layercenter;
    if (card && layer) card->element().SetParent(*layer);
  }
  for (const CardTarget& target : targets) {
    GuiCard* card = GetGuiCard(target.cardindex);
    if (!card) continue;
    Element& object = card->element();
    switch (target.sibling) {
    case Sibling::Keep:
      break;
    case Sibling::First:
      object.SetAsFirstSibling();
      break;
    case Sibling::Last:
      object.SetAsLastSibling();
      break;
    case Sibling::Index:
      object.SetSiblingIndex(static_cast<size_t>(std::max(0, target.siblingIndex)));
      break;
    }
    if (turnOverCheck) CheckTurnOverCard(*card, target.faceUp);
    card->FaceUp(target.faceUp);
    if (resetTint && card->face) card->face->color = Color{};
    CheckMovedCard(*card, target.position);
    card->MoveTo(target.position);
    card->TurnTo(target.angle);
    card->ScaleTo(card->startScale.xy() * target.scale);
  }
}

void GUIField::CheckMovedCard(const GuiCard& card, Vec2 target) {
  if (!issoundmove && Distance(card.MoveTarget(), target) > kSoundDistance) PlayCardSound();
}

void GUIField::CheckTurnOverCard(const GuiCard& card, bool faceUp) {
  if (!issoundmove && card.IsFaceUp() != faceUp) PlayCardSound();
}

void GUIField::PlayCardSound() {
  issoundmove = true;
  if (AudioController* audio = AudioController::Instance(canvas())) audio->PlayCardHit();
}

} // namespace durak
