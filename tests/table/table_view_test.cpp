// The table's card objects, their layout and the person's card input, on a real turn loop with a
// driven clock: the field, the tap surface and the move input wired to a headless table as the
// table screen wires them, sounds heard through the recording device.

#include "table/action_controller.h"
#include "table/gui_card.h"
#include "table/gui_field.h"
#include "table/tap_controller.h"

#include "base/random.h"
#include "effects/tweens.h"
#include "flow/headless_table.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/tables.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/text.h"
#include "sound/audio_controller.h"
#include "sound/audio_source.h"
#include "sound/recording_audio_device.h"

#ifdef DURAK_ASSETS_DIR
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#endif

#include <gtest/gtest.h>

#include "table/visible_card.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace durak {
namespace {

using table::CardTarget;

constexpr double kFrame = 1.0 / 32;
// Long enough for every tween to land.
constexpr double kSettle = kCardTravel + 0.5;

// The person at the bottom, the others spread along the top.
class TopAndBottomSeats : public SeatPositions {
public:
  int32_t seats = 2;
  Vec2 SeatPosition(int32_t seat) const override {
    if (seat == 0) return {0, -500};
    const int32_t others = seats - 1;
    const float step = others > 1 ? 400.0f / static_cast<float>(others - 1) : 0;
    return {others > 1 ? -200 + step * static_cast<float>(seat - 1) : 0, 540};
  }
};

// The dialog: remembers that it was asked and holds the answer callback.
class QuestionPanel : public Ask {
public:
  void AskReverceOrCover(std::function<void(int32_t)> answer) override {
    ++asked;
    pending = std::move(answer);
  }
  int32_t asked = 0;
  std::function<void(int32_t)> pending;
};

// The table screen's part of the turn loop's view, as far as cards and input go.
class CardsView : public GameView {
public:
  GUIField* field = nullptr;
  TapController* tap = nullptr;
  ActionController* action = nullptr;
  void BeginGame() override { field->MakesOnField(); }
  void UpdateField() override { field->UpdateField(); }
  void OpenInput() override { tap->tapActive = true; }
  void CloseInput() override {
    tap->tapActive = false;
    action->PrepareAction();
  }
};

class TableViewTest : public ::testing::Test {
protected:
  // A Single game on a 36-card deck: the person in seat 0 against bots.
  void Build(uint64_t seed, int32_t seatCount, bool reverce = false) {
    table.reset(); // the table's components hold the root
    core = std::make_unique<CoreController>();
    core->SetRandom(std::make_unique<SeededRandom>(seed));
    core->saveController.enabled = false;
    GameSettings& settings = core->gameState.gameSettings;
    settings.indexgametype = GameType::Single;
    settings.indexmaxcardsindeck = 2;
    settings.indexmaxplayers = seatCount - tables::offsetindexplayer;
    settings.trumpcount = PlayerTrumpCount::One;
    settings.reverce = reverce;
    seats.seats = seatCount;

    table = std::make_unique<HeadlessTable>(*core);
    Canvas& canvas = table->game().canvas();
    Element& sound = canvas.AddChild("Audio");
    for (int i = 0; i < 3; ++i)
      sound.AddComponent<AudioSource>(device);
    sound.AddComponent<AudioController>(device).AssignGeneratedClips();

    Element& fieldElement = canvas.AddChild("Field");
    fieldElement.sizeDelta = {600, 1280};
    field = &fieldElement.AddComponent<GUIField>(*core);
    field->guiController = &frame;
    field->gUIPlacePlayers = &seats;

    Element& surface = canvas.AddChild("TapSurface");
    surface.SetAnchors({0, 0}, {1, 1});
    surface.sizeDelta = {0, 0};
    tap = &surface.AddComponent<TapController>();
    action = &surface.AddComponent<ActionController>(*core);
    action->tapController = tap;
    action->gameController = &table->game();
    action->guifield = field;
    action->askPanel = &ask;

    view.field = field;
    view.tap = tap;
    view.action = action;
    table->game().AttachView(view);
    loop().Step(0);
  }

  Loop& loop() { return table->loop(); }
  Canvas& canvas() { return table->game().canvas(); }
  CardsOnField& cards() { return core->gameState.cardsonfield; }
  const Cards& Hand(int32_t seat) { return *cards().Hand(seat); }
  void Run(double seconds) { loop().RunFor(seconds, kFrame); }

  // Starts the game and runs it until the person may play, the cards come to rest.
  bool StartUntilInput() {
    table->StartGame(/*allBots=*/false);
    if (!loop().RunUntil([this] { return tap->tapActive; }, 60, kFrame)) return false;
    Run(kSettle);
    return true;
  }
  // The first seed whose game opens with the person attacking (every card of his playable).
  void BuildPersonAttacking(int32_t seatCount, bool reverce = false) {
    for (uint64_t seed = 1; seed < 64; ++seed) {
      Build(seed, seatCount, reverce);
      ASSERT_TRUE(StartUntilInput());
      const Player* onMove = core->playersController.GetCurrentlyTurnPlayer();
      if (onMove->dataplayer.playerindex == 0 &&
          onMove->datagamescore.turntype == PlayerTurnType::Throw &&
          core->cardsController.GetThrowline().Empty()) {
        return;
      }
    }
    FAIL() << "no seed opens with the person attacking";
  }

  // Cards from the deck, then from the other hands (each keeping one), into the person's hand
  // until it holds `count`.
  void Crowd(int32_t count) {
    CardList& mine = cards().cardshandlist[0].cardslist;
    std::vector<Cards*> sources{&cards().deck};
    for (size_t seat = 1; seat < cards().cardshandlist.size(); ++seat)
      sources.push_back(&cards().cardshandlist[seat]);
    for (Cards* source : sources) {
      const size_t keep = source == &cards().deck ? 0 : 1;
      while (static_cast<int32_t>(mine.size()) < count && source->cardslist.size() > keep) {
        mine.push_back(source->cardslist.back());
        source->cardslist.pop_back();
      }
    }
    ASSERT_EQ(static_cast<int32_t>(mine.size()), count);
    field->UpdateField();
    Run(kSettle);
  }
  // The finger on the card where it can be seen.
  Vec2 Seen(const Card& card) {
    const std::optional<Vec2> at = test::VisibleCentre(Object(card).element());
    EXPECT_TRUE(at.has_value()) << card.cardindex << " is nowhere to be seen";
    return at.value_or(Vec2{});
  }
  // A drag in steps short enough for the tap surface to follow the finger.
  void Slide(Vec2 from, Vec2 to) {
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::max(1, static_cast<int>(length));
    for (int k = 1; k <= steps; ++k)
      Pointer(PointerPhase::Drag, from + (to - from) * (static_cast<float>(k) / steps));
  }

  int32_t Heard(const std::string& clip) const {
    return static_cast<int32_t>(
        std::count_if(device.events.begin(), device.events.end(),
                      [&](const RecordingAudioDevice::Event& e) { return e.clip.name == clip; }));
  }

  GuiCard& Object(const Card& card) {
    GuiCard* gui = field->GetGuiCard(card);
    EXPECT_NE(gui, nullptr) << card.cardindex;
    return *gui;
  }
  void Pointer(PointerPhase phase, Vec2 point) {
    InputSystem::Of(canvas()).DispatchPointer({phase, canvas().ToPixels(point), 0});
  }

  RecordingAudioDevice device;
  PictureTableFrame frame;
  TopAndBottomSeats seats;
  QuestionPanel ask;
  CardsView view;
  std::unique_ptr<CoreController> core;
  std::unique_ptr<HeadlessTable> table;
  GUIField* field = nullptr;
  TapController* tap = nullptr;
  ActionController* action = nullptr;
};

::testing::AssertionResult Near(Vec2 actual, Vec2 expected) {
  if (std::abs(actual.x - expected.x) < 0.01f && std::abs(actual.y - expected.y) < 0.01f) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of ("
                                       << expected.x << ", " << expected.y << ")";
}

// ---- Card object ---------------------------------------------------------------------------

TEST_F(TableViewTest, CardKeepsItsIdentityAndSizeFaceDownAndScalesToItsWidth) {
  Build(1, 2);
  Element* object = canvas().Instantiate(CardTemplate(canvas()), canvas());
  ASSERT_NE(object, nullptr);
  GuiCard& card = *object->GetComponent<GuiCard>();
  ASSERT_NE(card.face, nullptr);
  ASSERT_NE(card.shirt, nullptr);
  // The copy's own pictures, not the template's.
  EXPECT_TRUE(card.face->element().IsChildOf(*object));
  card.cardindex = 12;
  card.SetGuiCell();
  card.SetProportionsScaleX(110);
  EXPECT_FLOAT_EQ(card.ScaleSize().x, 110);
  EXPECT_FLOAT_EQ(card.ScaleSize().y, 110 * kCardNaturalSize.y / kCardNaturalSize.x);
  card.FaceUp(false);
  EXPECT_FALSE(card.face->element().activeSelf());
  EXPECT_TRUE(card.shirt->element().activeSelf());
  EXPECT_EQ(card.cardindex, 12);
  EXPECT_FLOAT_EQ(card.ScaleSize().x, 110);

  // A new target while travelling: it turns from where it is, without a jump.
  card.MoveTo({400, 0});
  Run(kCardTravel / 2);
  const Vec2 midway = object->anchoredPosition;
  card.MoveTo({0, 300});
  loop().Step(kFrame);
  EXPECT_LT(
      std::hypot(object->anchoredPosition.x - midway.x, object->anchoredPosition.y - midway.y), 60);
  Run(kSettle);
  EXPECT_TRUE(Near(object->anchoredPosition, {0, 300}));
}

// ---- Layout --------------------------------------------------------------------------------

TEST_F(TableViewTest, CardsReachTheLayoutsTargetsAfterTheirTweens) {
  Build(3, 3);
  ASSERT_TRUE(StartUntilInput());
  ASSERT_EQ(field->guicardslist.size(), 36u);
  const table::FieldGeometry geometry = field->Geometry();
  std::vector<CardTarget> targets;
  table::Deck(cards().deck, geometry, targets);
  // The trump lies across the deck instead (below).
  std::erase_if(targets,
                [&](const CardTarget& t) { return t.cardindex == cards().trump->cardindex; });
  table::Fan(Hand(0), seats.SeatPosition(0), table::LargeFan(Hand(0).Count(), geometry), true, -1,
             targets);
  table::Fan(Hand(1), seats.SeatPosition(1), table::kSmallFan, false, -1, targets);
  table::Lines(cards().fieldlist, geometry, targets);
  for (const CardTarget& target : targets) {
    SCOPED_TRACE(target.cardindex);
    const GuiCard& card = *field->GetGuiCard(target.cardindex);
    const Element& object = card.element();
    EXPECT_EQ(object.parent(),
              target.layer == table::Layer::Deck ? field->layerdeck : field->layercenter);
    EXPECT_TRUE(Near(object.anchoredPosition, target.position));
    EXPECT_NEAR(std::remainder(object.localRotationZ - target.angle, 360.0f), 0, 0.01f);
    EXPECT_NEAR(object.localScale.x, card.startScale.x * target.scale, 1e-4f);
    EXPECT_EQ(card.IsFaceUp(), target.faceUp);
  }
  // The deck's top card is drawn over the rest, the trump under them all, across the deck.
  const GuiCard& top = *field->GetGuiCard(cards().deck.cardslist.front());
  const GuiCard& trump = *field->GetGuiCard(*cards().trump);
  EXPECT_GT(top.element().SiblingIndex(),
            field->GetGuiCard(cards().deck.cardslist[1])->element().SiblingIndex());
  EXPECT_EQ(trump.element().SiblingIndex(), 0u);
  EXPECT_TRUE(trump.IsFaceUp());
  EXPECT_NEAR(trump.element().localRotationZ, 90, 0.01f);
  EXPECT_FALSE(field->TrumpImage->element().activeSelf());
}

TEST_F(TableViewTest, ManyCardsMovingPlayOneCardSoundAndCardsAtRestNone) {
  Build(3, 2);
  ASSERT_TRUE(StartUntilInput());
  std::swap(cards().cardshandlist[0], cards().cardshandlist[1]);
  const int32_t before = Heard("cardhit");
  field->UpdateField();
  EXPECT_EQ(Heard("cardhit"), before + 1);
  Run(kSettle);
  field->UpdateField();
  EXPECT_EQ(Heard("cardhit"), before + 1);
}

TEST_F(TableViewTest, ADealGathersEachHandAtItsSeatAndFansItOutAFewTenthsLater) {
  Build(5, 3);
  ASSERT_TRUE(StartUntilInput());
  core->flagslocal.anyeventcards = GameHistoryEnyEvent::prepare;
  field->UpdateField();
  EXPECT_EQ(core->flagslocal.anyeventcards, 0);
  // The layout a new game asks for at the end of its first frame keeps the piles.
  field->UpdateField();
  struct Case {
    int32_t seat;
    Vec2 pile; // from the seat
  };
  for (const Case& c : {Case{0, {0, 100}}, Case{1, {0, -50}}, Case{2, {0, -50}}}) {
    for (const Card& card : Hand(c.seat).cardslist) {
      const GuiCard& gui = Object(card);
      EXPECT_EQ(gui.element().parent(), field->layercenter);
      EXPECT_FALSE(gui.IsFaceUp());
      EXPECT_TRUE(Near(gui.MoveTarget(), seats.SeatPosition(c.seat) + c.pile)) << c.seat;
    }
  }
  Run(GUIField::kDealPause - kFrame);
  EXPECT_EQ(Object(Hand(0).cardslist.front()).element().parent(), field->layercenter);
  Run(kFrame);
  std::vector<CardTarget> fan;
  table::Fan(Hand(0), seats.SeatPosition(0), table::LargeFan(Hand(0).Count(), field->Geometry()),
             true, -1, fan);
  for (const CardTarget& target : fan) {
    const GuiCard& gui = *field->GetGuiCard(target.cardindex);
    EXPECT_EQ(gui.element().parent(), field->layerdeck);
    EXPECT_TRUE(gui.IsFaceUp());
    EXPECT_TRUE(Near(gui.MoveTarget(), target.position));
  }
}

// Each closed hand and the deck carry the number of their cards, next to them, from 2 to 6
// seats; the numbers follow the cards as they move, and go with the last card.
TEST_F(TableViewTest, ClosedHandsAndTheDeckShowHowManyCardsTheyHold) {
  auto chip = [](const Text* count) { return count->element().parent(); };
  auto check = [&](int32_t seatCount) {
    for (int32_t seat = 0; seat < seatCount; ++seat) {
      SCOPED_TRACE("seat " + std::to_string(seat));
      ASSERT_LT(static_cast<size_t>(seat), field->handcounts.size());
      const Element* shown = chip(field->handcounts[seat]);
      const Cards& hand = Hand(seat);
      // The person's own fan shows its cards; a number would sit on them.
      const bool closed = seat != 0 && !hand.Empty();
      ASSERT_EQ(shown->ActiveInHierarchy(), closed);
      if (!closed) continue;
      EXPECT_EQ(field->handcounts[seat]->text, std::to_string(hand.Count()));
      // On the corner of the bunch of backs: within a card's reach of every one of them.
      for (const Card& card : hand.cardslist) {
        const Vec2 back = Object(card).element().WorldPosition();
        const Vec2 at = shown->WorldPosition();
        EXPECT_LT(std::hypot(at.x - back.x, at.y - back.y), Object(card).element().WorldSize().y);
      }
    }
    const Element* deck = chip(field->deckcount);
    ASSERT_EQ(deck->ActiveInHierarchy(), !cards().deck.Empty());
    if (cards().deck.Empty()) return;
    EXPECT_EQ(field->deckcount->text, std::to_string(cards().deck.Count()));
    const Element& top = Object(cards().deck.cardslist.front()).element();
    EXPECT_TRUE(top.ContainsWorldPoint(deck->WorldPosition()));
  };
  for (int32_t seatCount = 2; seatCount <= 6; ++seatCount) {
    SCOPED_TRACE(std::to_string(seatCount) + " seats");
    Build(3, seatCount);
    ASSERT_TRUE(StartUntilInput());
    check(seatCount);
    // A bot takes three cards of the deck (or of the person, when the deck is empty).
    Cards& from = cards().deck.Count() >= 3 ? cards().deck : cards().cardshandlist[0];
    for (int i = 0; i < 3; ++i) {
      cards().cardshandlist[1].cardslist.push_back(from.cardslist.back());
      from.cardslist.pop_back();
    }
    field->UpdateField();
    Run(kSettle);
    check(seatCount);
    // The last bot plays out its hand.
    Cards& last = cards().cardshandlist[static_cast<size_t>(seatCount - 1)];
    for (const Card& card : last.cardslist)
      cards().beatoff.cardslist.push_back(card);
    last.cardslist.clear();
    field->UpdateField();
    Run(kSettle);
    check(seatCount);
  }
}

TEST_F(TableViewTest, OnceTheDeckIsUsedUpTheTrumpCardIsGoneAndItsSuitShows) {
  Build(7, 2);
  ASSERT_TRUE(StartUntilInput());
  const Card trump = *cards().trump;
  // The whole deck, the trump among it, has gone to the discard pile.
  for (const Card& card : cards().deck.cardslist)
    cards().beatoff.cardslist.push_back(card);
  cards().deck.cardslist.clear();
  field->UpdateField();
  Run(kSettle);
  const GuiCard& gui = Object(trump);
  EXPECT_TRUE(Near(gui.element().anchoredPosition, field->BeatoffPoint));
  EXPECT_FALSE(gui.IsFaceUp());
  EXPECT_NEAR(gui.element().localRotationZ, 0, 0.01f);
  ASSERT_TRUE(field->TrumpImage->element().activeSelf());
  EXPECT_EQ(field->TrumpImage->picture, frame.SuitIcon(trump.suit));
  EXPECT_TRUE(Near(field->TrumpImage->element().anchoredPosition, field->DeckPoint));
}

// ---- Card input ------------------------------------------------------------------------------

TEST_F(TableViewTest, ATapOnAPlayableCardPlaysItAndTheTurnMovesOn) {
  BuildPersonAttacking(2);
  const Card card = Hand(0).cardslist[2];
  const int32_t count = Hand(0).Count();
  InputSystem::Of(canvas()).Tap(Seen(card));
  EXPECT_EQ(Hand(0).Count(), count - 1);
  EXPECT_TRUE(core->cardsController.GetThrowline().Contains(card.cardindex));
  EXPECT_FALSE(tap->tapActive);
  EXPECT_EQ(Heard("button"), 1);
  // The card flies to the attack line, face up and at full colour.
  Run(kSettle);
  const GuiCard& gui = Object(card);
  EXPECT_EQ(gui.element().parent(), field->layercenter);
  EXPECT_TRUE(gui.IsFaceUp());
  EXPECT_EQ(gui.face->color, Color{});
}

TEST_F(TableViewTest, SlidingAlongTheHandMovesThePickWithOneButtonSoundPerChange) {
  BuildPersonAttacking(2);
  const std::vector<Card> hand = Hand(0).cardslist;
  const Vec2 from = Seen(hand[0]);
  const Vec2 to = Seen(hand[3]);
  Pointer(PointerPhase::Down, from);
  EXPECT_EQ(action->selectedcard, &Object(hand[0]));
  for (float x = from.x; x <= to.x; x += 4)
    Pointer(PointerPhase::Drag, {x, from.y});
  // Picks 0, 1, 2 and 3, one sound each; only the pick is grey.
  EXPECT_EQ(Heard("button"), 4);
  ASSERT_EQ(action->selectedcard, &Object(hand[3]));
  for (size_t i = 0; i < hand.size(); ++i) {
    const Color expected = i == 3 ? Color{0.5f, 0.5f, 0.5f, 1} : Color{};
    EXPECT_EQ(Object(hand[i]).face->color, expected) << i;
  }
  Pointer(PointerPhase::Up, to);
  EXPECT_TRUE(core->cardsController.GetThrowline().Contains(hand[3].cardindex));
  EXPECT_FALSE(Hand(0).Contains(hand[3].cardindex));
}

TEST_F(TableViewTest, ACrowdedHandLiftsThePickExceptTheRightmostCard) {
  BuildPersonAttacking(2);
  // Nine cards: three more from the deck.
  for (int i = 0; i < 3; ++i) {
    cards().cardshandlist[0].cardslist.push_back(cards().deck.cardslist.front());
    cards().deck.cardslist.erase(cards().deck.cardslist.begin());
  }
  field->UpdateField();
  Run(kSettle);
  const std::vector<Card> hand = Hand(0).cardslist;
  const Vec2 resting = Object(hand[4]).MoveTarget();
  Pointer(PointerPhase::Down, Seen(hand[4]));
  EXPECT_GT(Object(hand[4]).MoveTarget().y, resting.y + 50);
  Pointer(PointerPhase::Up, Seen(hand[4]));
  EXPECT_TRUE(core->cardsController.GetThrowline().Contains(hand[4].cardindex));
}

// Where the cards of a fan overlap, the card picked is the one seen under the finger: a tap on
// the visible middle of every card of a crowded hand, in the layouts of 2, 4 and 6 seats, picks
// that card, and so does one low on it, which its lift leaves below it; with it lifted, sliding
// on to a neighbour's visible part picks the neighbour.
TEST_F(TableViewTest, ThePickIsTheCardSeenUnderTheFinger) {
  struct Case {
    int32_t seats;
    int32_t cards;
  };
  for (const Case c :
       {Case{2, 9}, Case{2, 14}, Case{4, 12}, Case{4, 18}, Case{6, 10}, Case{6, 20}}) {
    SCOPED_TRACE(std::to_string(c.seats) + " seats, " + std::to_string(c.cards) + " cards");
    BuildPersonAttacking(c.seats);
    Crowd(c.cards);
    const std::vector<Card> hand = Hand(0).cardslist;
    const float height = Object(hand.front()).element().WorldSize().y;
    for (size_t i = 0; i < hand.size(); ++i) {
      // Low on the card's visible part, clear of its edges, where its lift leaves the finger
      // below it: the pick stays while the finger trembles.
      const Element& object = Object(hand[i]).element();
      auto clear = [&](Vec2 p) {
        return test::Visible(object, p + Vec2{1.5f, 0}) &&
               test::Visible(object, p - Vec2{1.5f, 0}) &&
               test::Visible(object, p + Vec2{0, 1.5f}) && test::Visible(object, p - Vec2{0, 1.5f});
      };
      const Vec2 middle = Seen(hand[i]);
      Vec2 low = middle;
      for (const Vec2 point : test::VisiblePoints(object)) {
        if (point.y < low.y && clear(point)) low = point;
      }
      Pointer(PointerPhase::Down, low);
      EXPECT_EQ(action->selectedcard, &Object(hand[i])) << "low tap on card " << i;
      Run(kSettle);
      Slide(low, low + Vec2{0.7f, 0.7f});
      EXPECT_EQ(action->selectedcard, &Object(hand[i])) << "trembling on card " << i;
      Slide(low + Vec2{0.7f, 0.7f}, low + Vec2{0, 2 * height});
      Pointer(PointerPhase::Up, low + Vec2{0, 2 * height});
      Run(kSettle);

      const Vec2 press = middle;
      Pointer(PointerPhase::Down, press);
      EXPECT_EQ(action->selectedcard, &Object(hand[i])) << "tap on card " << i;
      Run(kSettle);
      const size_t next = i + 1 < hand.size() ? i + 1 : i - 1;
      const Vec2 slid = Seen(hand[next]);
      Slide(press, slid);
      EXPECT_EQ(action->selectedcard, &Object(hand[next])) << "slide from " << i << " to " << next;
      // Out of the band, so that the release plays nothing.
      const Vec2 away = slid + Vec2{0, 2 * height};
      Slide(slid, away);
      Pointer(PointerPhase::Up, away);
      Run(kSettle);
    }
    EXPECT_EQ(Hand(0).Count(), c.cards);
  }
}

TEST_F(TableViewTest, SlidingOutOfTheHandsBandDropsThePickAndTheReleasePlaysNothing) {
  BuildPersonAttacking(2);
  const Card card = Hand(0).cardslist[1];
  const Vec2 press = Seen(card);
  Pointer(PointerPhase::Down, press);
  ASSERT_EQ(action->selectedcard, &Object(card));
  // Up from the seat by more than a card's displayed height, in small steps.
  const float height = Object(card).element().WorldSize().y;
  for (float dy = 0; dy <= height + 80; dy += 10)
    Pointer(PointerPhase::Drag, press + Vec2{0, dy});
  EXPECT_EQ(action->selectedcard, nullptr);
  Pointer(PointerPhase::Up, press + Vec2{0, height + 80});
  EXPECT_TRUE(Hand(0).Contains(card.cardindex));
  EXPECT_TRUE(core->cardsController.GetThrowline().Empty());
  EXPECT_TRUE(tap->tapActive);
}

TEST_F(TableViewTest, WithInputClosedAPressDoesNothingAndAReleaseAfterTheCloseNeither) {
  BuildPersonAttacking(2);
  const Card card = Hand(0).cardslist[0];
  view.CloseInput();
  InputSystem::Of(canvas()).Tap(Seen(card));
  EXPECT_EQ(action->selectedcard, nullptr);
  EXPECT_EQ(Heard("button"), 0);

  view.OpenInput();
  Pointer(PointerPhase::Down, Seen(card));
  ASSERT_EQ(action->selectedcard, &Object(card));
  view.CloseInput();
  EXPECT_EQ(Object(card).face->color, Color{});
  view.OpenInput(); // the turn came back before the finger lifted: still nothing
  Pointer(PointerPhase::Up, Seen(card));
  EXPECT_TRUE(Hand(0).Contains(card.cardindex));
  EXPECT_TRUE(core->cardsController.GetThrowline().Empty());
}

// The offset rule: the tracked point starts where the finger went down and follows the finger,
// until the two are more than 100 pixels apart.
TEST(TapControllerTest, TracksFromThePressAndDropsAnOffsetBeyondAHundredPixels) {
  Loop loop;
  Canvas canvas(loop);
  TapController& tap = canvas.AddChild("surface").AddComponent<TapController>();
  std::vector<TapController::ResultatTurn> seen;
  int32_t empty = 0;
  tap.onCompletedEvent.Add([&](const TapController::ResultatTurn* r) {
    if (r)
      seen.push_back(*r);
    else
      ++empty;
  });
  auto event = [&](void (TapController::*handler)(const PointerData&), Vec2 pixel) {
    PointerData data;
    data.pixelPosition = pixel;
    (tap.*handler)(data);
  };
  tap.tapActive = true;
  tap.scalefactor = 2;
  event(&TapController::OnSurfaceDown, {100, 100});
  event(&TapController::OnSurfaceDrag, {130, 100}); // the offset is taken: -30
  event(&TapController::OnSurfaceDrag, {160, 100});
  event(&TapController::OnSurfaceDrag, {400, 100}); // still -30
  tap.offsetdelta = {-120, 0, 0};                   // as if the first move had been long
  event(&TapController::OnSurfaceDrag, {500, 100});
  event(&TapController::OnSurfaceUp, {510, 100});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].phase, TapController::Phase::Began);
  EXPECT_TRUE(Near(seen[0].tappos, {50, 50}));
  EXPECT_TRUE(Near(seen[1].tappos, {50, 50}));
  EXPECT_TRUE(Near(seen[2].tappos, {65, 50}));
  EXPECT_TRUE(Near(seen[3].tappos, {185, 50}));
  EXPECT_EQ(seen[4].phase, TapController::Phase::Moved);
  EXPECT_TRUE(Near(seen[4].tappos, {250, 50})); // reset onto the finger
  EXPECT_EQ(tap.firsttap, (Vec3{500, 100, 0}));
  EXPECT_EQ(seen[5].phase, TapController::Phase::Ended);
  EXPECT_FALSE(tap.isTap);
  // After the release, and with input closed, events come without a record.
  event(&TapController::OnSurfaceDrag, {510, 100});
  tap.tapActive = false;
  event(&TapController::OnSurfaceDown, {10, 10});
  EXPECT_EQ(empty, 2);
  EXPECT_EQ(seen.size(), 6u);
}

// ---- The transfer-or-cover question -------------------------------------------------------------

class TransferQuestionTest : public TableViewTest {
protected:
  // A game in the transfer variant where a bot has attacked the person with a non-trump, and the
  // person holds the trump of the same rank: it may transfer and it also covers. Returns it.
  std::optional<Card> BuildQuestion() {
    for (uint64_t seed = 1; seed < 64; ++seed) {
      Build(seed, 2, /*reverce=*/true);
      if (!StartUntilInput()) return std::nullopt;
      const Player* onMove = core->playersController.GetCurrentlyTurnPlayer();
      const Cards& attack = core->cardsController.GetThrowline();
      if (onMove->dataplayer.playerindex != 0 || attack.Count() != 1) continue;
      const Card attacked = attack.cardslist.front();
      const Card trump = Card::Make(attacked.rank, cards().trump->suit);
      if (cards().IsTrump(attacked) || trump == *cards().trump) continue;
      // Into the person's hand, in exchange for a card of his that goes where it was.
      Cards* from = cards().GetAnyListWhereCard(trump);
      Cards& hand = cards().cardshandlist[0];
      if (!from || from == &hand) {
        if (!from) continue;
      } else {
        const Card last = hand.cardslist.back();
        hand.cardslist.Set(hand.cardslist.size() - 1, trump);
        from->cardslist.Set(from->cardslist.Find(trump.cardindex), last);
      }
      field->UpdateField();
      Run(kSettle);
      const std::vector<Card> one{trump};
      if (core->cardsController.CheckCardOfReverce(one) &&
          core->cardsController.CheckCardOfReverceTrump(one)) {
        return trump;
      }
    }
    return std::nullopt;
  }
};

TEST_F(TransferQuestionTest, ACardThatMayTransferOrCoverRaisesTheQuestion) {
  struct Case {
    int32_t answer;
    bool played;
    bool onAttackLine; // transferred
  };
  for (const Case c : {Case{-1, false, false}, Case{ActionController::kAnswerReverce, true, true},
                       Case{ActionController::kAnswerCover, true, false}}) {
    SCOPED_TRACE(c.answer);
    const std::optional<Card> card = BuildQuestion();
    ASSERT_TRUE(card) << "no seed gives the question";
    const std::vector<Card> before = Hand(0).cardslist;
    InputSystem::Of(canvas()).Tap(Seen(*card));
    ASSERT_EQ(ask.asked, 1);
    EXPECT_EQ(Hand(0).cardslist, before); // nothing happens before the answer
    std::exchange(ask.pending, nullptr)(c.answer);
    ask.asked = 0;
    if (!c.played) {
      EXPECT_EQ(Hand(0).cardslist, before);
      EXPECT_TRUE(tap->tapActive);
      continue;
    }
    EXPECT_FALSE(Hand(0).Contains(card->cardindex));
    EXPECT_EQ(core->cardsController.GetThrowline().Contains(card->cardindex), c.onAttackLine);
    EXPECT_FALSE(tap->tapActive);
  }
}

// ---- A picture of the table ----------------------------------------------------------------

#ifdef DURAK_ASSETS_DIR
// Mid-game with three seats: the person's fan of eight, two small fans of backs at the top, the
// deck with the trump on the left, the discard pile on the right, two attacks and one cover.
TEST_F(TableViewTest, MidGameTablePicture) {
  ASSERT_TRUE(std::filesystem::exists(std::string(DURAK_ASSETS_DIR) + "/ImageCards/shirts/0.png"))
      << "the build draws the card pictures into " << DURAK_ASSETS_DIR;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Build(11, 3);
  ASSERT_TRUE(StartUntilInput());

  std::vector<Card> all;
  auto take = [&](Cards& from) {
    all.insert(all.end(), from.cardslist.begin(), from.cardslist.end());
    from.cardslist.clear();
  };
  take(cards().deck);
  take(cards().beatoff);
  for (Cards& hand : cards().cardshandlist)
    take(hand);
  for (Cards& line : cards().fieldlist)
    take(line);
  std::sort(all.begin(), all.end(),
            [](const Card& a, const Card& b) { return a.cardindex < b.cardindex; });
  const int32_t trumpSuit = cards().trump->suit;
  auto deal = [&](Cards& to, const std::function<bool(const Card&)>& wanted, int32_t count) {
    for (auto it = all.begin(); it != all.end() && count > 0;) {
      if (wanted(*it)) {
        to.cardslist.push_back(*it);
        it = all.erase(it);
        --count;
      } else {
        ++it;
      }
    }
  };
  auto any = [](const Card&) { return true; };
  cards().fieldlist.resize(2);
  const int32_t other = (trumpSuit + 1) % 4;
  // A seven attacked and beaten by a jack of its suit, then a nine thrown in.
  deal(
      cards().fieldlist[0], [&](const Card& c) { return c.suit == other && c.rank == 7; }, 1);
  deal(
      cards().fieldlist[0], [&](const Card& c) { return c.suit != other && c.rank == 9; }, 1);
  deal(
      cards().fieldlist[1], [&](const Card& c) { return c.suit == other && c.rank == 11; }, 1);
  deal(
      cards().beatoff, [](const Card& c) { return c.rank == 6 || c.rank == 8; }, 6);
  std::mt19937 shuffle(5);
  std::shuffle(all.begin(), all.end(), shuffle);
  deal(cards().cardshandlist[0], any, 8);
  deal(cards().cardshandlist[1], any, 5);
  deal(cards().cardshandlist[2], any, 4);
  // The rest is the deck, the turned-up trump at its bottom.
  const auto trumpAt =
      std::find_if(all.begin(), all.end(), [&](const Card& c) { return c.suit == trumpSuit; });
  std::iter_swap(trumpAt, all.end() - 1);
  cards().trump = all.back();
  cards().deck.cardslist = all;
  CardsController::SortCardsRank(cards().cardshandlist[0].cardslist, cards().trump);
  field->UpdateField();
  Run(kSettle);

  Element& felt = canvas().AddChild("felt");
  felt.SetAnchors({0, 0}, {1, 1});
  felt.sizeDelta = {0, 0};
  felt.AddComponent<Image>(Picture{}, *Color::FromHex("#1E6B45"));
  felt.SetAsFirstSibling();

  std::filesystem::create_directories(DURAK_SCREENSHOT_DIR);
  const std::string path = std::string(DURAK_SCREENSHOT_DIR) + "/table_midgame.png";
  sdl::PictureStore pictures(DURAK_ASSETS_DIR);
  ASSERT_TRUE(sdl::RenderToPng(canvas(), pictures, 720, 1280, path));
  sdl::SurfacePtr png(IMG_Load(path.c_str()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->w, 720);
  EXPECT_EQ(png->h, 1280);
}
#endif

} // namespace
} // namespace durak
