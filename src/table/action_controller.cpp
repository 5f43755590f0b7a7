/*
 * Turns a press, slide and release into one played card. The press collects the pictures of the
 * cards that may be thrown into `listguicard`, slides pick again from that list, and the release
 * clears the pick before handing the card to the game controller. `selectedcard` is the pick under
 * the finger and `oldselectedcard` the last one shown, which is how a change of pick is noticed.
 */
#include "table/action_controller.h"

#include <algorithm>

#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/turn_steps.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "sound/audio_controller.h"
#include "table/gui_card.h"
#include "table/gui_field.h"

namespace durak {

namespace {

constexpr Color kPickTint{0.5f, 0.5f, 0.5f, 1};

int32_t Seat(const Player& player) {
  return player.dataplayer.playerindex;
}

} // namespace

void ActionController::Start() {
  if (!tapController) return;
  tapController->scalefactor = 1;
  // Remembered apart from `tapController`, so OnDestroy unsubscribes from the right object even if
  // that public field has been changed since.
  listening_ = tapController;
  listenId_ = tapController->onCompletedEvent.Add(
      [this](const TapController::ResultatTurn* resultat) { OnCompletedEvent(resultat); });
}

void ActionController::OnDestroy() {
  if (listening_) listening_->onCompletedEvent.Remove(listenId_);
}

void ActionController::OnCompletedEvent(const TapController::ResultatTurn* resultat) {
  if (resultat && resultat->type == TapController::Type::Card) toCard(*resultat);
}

void ActionController::RestoreColors() {
  for (GuiCard* card : listguicard) {
    if (card->face) card->face->color = Color{};
  }
}

void ActionController::PrepareAction() {
  // The tint must come off before the list is cleared, since RestoreColors reaches only the cards
  // in it.
  RestoreColors();
  listguicard.clear();
  if (tapController) tapController->UnTap();
}

GuiCard* ActionController::CardUnderPointer(Vec2 tappos, const GuiCard* picked) const {
  if (!guifield || !player) return nullptr;
  return guifield->GetGuiCard(canvas().FromPixels(tappos), listguicard, Seat(*player), picked);
}

void ActionController::ShowPick() {
  if (selectedcard->face) selectedcard->face->color = kPickTint;
  const Cards* hand = coreController->gameState.cardsonfield.Hand(Seat(*player));
  if (hand && guifield) {
    const auto& cards = hand->cardslist;
    const auto at = std::find_if(cards.begin(), cards.end(), [this](const Card& card) {
      return card.cardindex == selectedcard->cardindex;
    });
    // The position in the hand, 2 for the third card; -1 when the card is not there, the same
    // value Release passes when no card is picked.
    const auto index = at == cards.end() ? -1 : static_cast<int32_t>(at - cards.begin());
    guifield->UpdateCardsToPlayerPlace(*hand, Seat(*player), true, index);
  }
  if (AudioController* audio = AudioController::Instance(canvas())) audio->PlayButton();
  // Lets the next move recognise this pick and skip the layout and the sound.
  oldselectedcard = selectedcard;
}

void ActionController::toCard(const TapController::ResultatTurn& resultat) {
  RestoreColors();
  CoreController& core = *coreController;
  switch (resultat.phase) {
  case TapController::Phase::Began: {
    player = core.playersController.GetCurrentlyTurnPlayer();
    listguicard.clear();
    selectedcard = nullptr;
    if (!player || !guifield) return;
    for (const Card& card : core.logic.GetThrowCardsByTurnType(*player)) {
      GuiCard* gui = guifield->GetGuiCard(card);
      // Each picture enters the list once, even if several of the cards lead to it.
      if (gui && std::find(listguicard.begin(), listguicard.end(), gui) == listguicard.end()) {
        listguicard.push_back(gui);
      }
    }
    selectedcard = CardUnderPointer(resultat.tappos, nullptr);
    if (!selectedcard) return;
    ShowPick();
    return;
  }
  case TapController::Phase::Moved:
    // A slide can also pick a card when the press hit none. The list is still the one from the
    // press; it is not collected again here.
    selectedcard = CardUnderPointer(resultat.tappos, oldselectedcard);
    if (!selectedcard) {
      // Out of the hand's band: a release now plays nothing.
      oldselectedcard = nullptr;
      return;
    }
    // RestoreColors has just removed the tint, so it goes back on even when the pick is unchanged.
    if (selectedcard->face) selectedcard->face->color = kPickTint;
    if (selectedcard == oldselectedcard) return;
    ShowPick();
    return;
  case TapController::Phase::Ended:
    Release();
    return;
  case TapController::Phase::Double:
    return;
  }
}

void ActionController::Release() {
  CoreController& core = *coreController;
  // Read again, because the turn may have moved on since the press.
  player = core.playersController.GetCurrentlyTurnPlayer();
  if (player && guifield) {
    if (const Cards* hand = core.gameState.cardsonfield.Hand(Seat(*player))) {
      guifield->UpdateCardsToPlayerPlace(*hand, Seat(*player), true, -1);
    }
  }
  listguicard.clear();
  // The pick is taken out and forgotten before the checks below, so none of the early returns
  // leaves it behind.
  GuiCard* picked = std::exchange(selectedcard, nullptr);
  oldselectedcard = nullptr;
  if (!picked || !player) return;
  const std::optional<Card> card = core.cardsController.GetCard(picked->cardindex);
  if (!card) return;
  const std::vector<Card> one{*card};
  const turn::CardChoice choice = turn::ChoiceOfCard(core, *card);
  // The question comes up only when both ways are open and there is a panel to ask. Otherwise
  // `choice.transfer` decides, so a card that could go either way transfers when there is no
  // panel.
  if (!choice.transfer || !choice.plain || !askPanel) {
    FromVeerCards(one, choice.transfer);
    return;
  }
  const int32_t seat = Seat(*player);
  const int32_t cardindex = card->cardindex;
  // The answer may come after this method has returned, so the seat and the card are carried by
  // value, and the player and hand are looked up afresh.
  askPanel->AskReverceOrCover([this, seat, cardindex, one](int32_t answer) {
    // Anything else, including -1 for Cancel, plays nothing and leaves the card in the hand.
    if (answer != kAnswerReverce && answer != kAnswerCover) return;
    // The answer counts only while the question's move is still open.
    player = coreController->playersController.GetCurrentlyTurnPlayer();
    const Cards* hand = coreController->gameState.cardsonfield.Hand(seat);
    if (!player || Seat(*player) != seat || !hand || !hand->Contains(cardindex)) return;
    FromVeerCards(one, answer == kAnswerReverce);
  });
}

void ActionController::FromVeerCards(const std::vector<Card>& cards, bool reverce) {
  if (!player || cards.empty() || !gameController) return;
  // The played card's flight is heard, even after the pick has moved the hand.
  if (guifield) guifield->issoundmove = false;
  // Only the first card is played; Release passes a list of exactly one.
  gameController->ActionPlayCard({cards.front(), reverce});
}

} // namespace durak
