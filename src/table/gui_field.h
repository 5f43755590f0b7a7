#pragma once
// The cards of the game on the table: one card object per card, sent to the places of
// table/field_layout.h with their tweens after every change of the game state. It decides nothing
// about the game; the turn loop asks it to lay the whole state out again.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/cards.h"
#include "platform/component.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "table/field_layout.h"

namespace durak {

class CoreController;
class Element;
class GuiCard;
class Text;
struct GameSettings;

// What the card layout needs of the seats: where seat n sits, in the field's coordinates (origin
// at the table's centre, the space of the card layers).
class SeatPositions {
public:
  virtual ~SeatPositions() = default;
  virtual Vec2 SeatPosition(int32_t seat) const = 0;
};

// What the card layout and the move input need of the table frame: the current pictures of the
// faces, the back and the suit icons, and the buttons shown after the person has played.
class TableFrame {
public:
  virtual ~TableFrame() = default;
  virtual Picture CardFace(int32_t cardindex) const = 0; // of the current face set
  virtual Picture CardBack() const = 0;                  // the current back
  virtual Picture SuitIcon(int32_t suit) const = 0;
  virtual void OpenButtonPlayer() {}
};

// The rule icons of the table, refreshed for every new game.
class RuleIcons {
public:
  virtual ~RuleIcons() = default;
  virtual void UpdateIcons(const GameSettings& settings) = 0;
};

// Pictures by directory and number, as the asset tool writes them: "<set>/<n>".
class PictureTableFrame : public TableFrame {
public:
  std::string faceset = "ImageCards/cardsfullhdeng";
  std::string back = "ImageCards/shirts/0";
  std::string suiticons = "ImageCards/suitcards";

  Picture CardFace(int32_t cardindex) const override {
    return {faceset + "/" + std::to_string(cardindex)};
  }
  Picture CardBack() const override { return {back}; }
  Picture SuitIcon(int32_t suit) const override { return {suiticons + "/" + std::to_string(suit)}; }
};

class GUIField : public Component {
public:
  explicit GUIField(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  TableFrame* guiController = nullptr;
  SeatPositions* gUIPlacePlayers = nullptr;
  RuleIcons* iconTypeGameController = nullptr;

  // Made in Awake unless given: the two layers as children of the field's element, both centred
  // on it, and the trump suit icon at the deck.
  Image* TrumpImage = nullptr;
  Element* layerdeck = nullptr;   // the deck, the discard pile and the hands
  Element* layercenter = nullptr; // the table lines, and the hands while they are dealt
  Vec2 centerAreaSize{600, 440};  // of layercenter when made here
  Vec2 DeckPoint, BeatoffPoint;
  // The card template; CardTemplate(canvas) unless given.
  Element* prefGuiCard = nullptr;
  std::vector<GuiCard*> guicardslist;
  // The card sound has played in the current layout.
  bool issoundmove = false;
  // Over the cards: how many cards each closed hand and the deck hold, by the counts of the
  // game state (online the cards themselves may be hidden). Made in Awake unless given.
  Element* layercounts = nullptr;
  std::vector<Text*> handcounts; // by seat, made as seats come
  Text* deckcount = nullptr;
  static constexpr float kCountChip = 36;

  // How long the closed piles of a deal stay at the seats before they fan out.
  static constexpr double kDealPause = 0.3;
  static constexpr float kCardWidth = 110;

  void MakesOnField();
  void UpdateField();
  // One hand as the person's large fan; `selected` -1 selects none.
  void UpdateCardsToPlayerPlace(const Cards& hand, int32_t seat, bool faceUp, int32_t selected);
  GuiCard* GetGuiCard(const Card& card) const { return GetGuiCard(card.cardindex); }
  GuiCard* GetGuiCard(int32_t cardindex) const;
  // The card of the seat's hand seen under the pointer (canvas units), if it is a candidate:
  // the top-most one drawn there once the cards have landed; off the cards, the top-most whose
  // column (along its own tilt) holds the pointer. The current pick, which the layout may have
  // lifted off the finger, reaches down its column to the band's edge. Only while the pointer is
  // within a card's height of the seat; null otherwise.
  GuiCard* GetGuiCard(Vec2 pointer, const std::vector<GuiCard*>& candidates, int32_t seat,
                      const GuiCard* picked = nullptr) const;
  void ClearField();

  // The seat shown at the bottom: the local player's in an online game, seat 0 otherwise.
  int32_t LocalSeat() const;
  table::FieldGeometry Geometry() const;
  // A point of the field's coordinates in canvas units.
  Vec2 FieldToCanvas(Vec2 point) const;

protected:
  void Awake() override;

private:
  enum class Place { Deck, Beatoff, Line, Hand };
  // Online, a card changes its number as it turns from hidden to seen or back: the object of a
  // number that is gone takes on a new number, so the card travels on from where it lies.
  void AdoptCards();
  void ShowCard(GuiCard& card, int32_t cardindex);
  void Apply(const std::vector<table::CardTarget>& targets, bool turnOverCheck, bool resetTint);
  void Cardstoplayerplaces();
  void UpdateCounts();
  // Seats shown face up: the local one and every human's.
  bool OpenSeat(int32_t seat) const;
  Vec2 Seat(int32_t seat) const;
  void CheckMovedCard(const GuiCard& card, Vec2 target);
  void CheckTurnOverCard(const GuiCard& card, bool faceUp);
  void PlayCardSound();
  Routine updatedelay();
  Routine preparedelay();

  std::vector<table::CardTarget> targets_;    // reused by every layout
  std::unordered_map<int32_t, Place> places_; // where each card lay at the last layout
};

} // namespace durak
