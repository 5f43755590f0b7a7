#pragma once
// The app's screen on a driven clock, built with the app's own builder, and a person who plays
// seat 0 through it: presses on the menu's buttons, on the places where the cards of his fan lie,
// the pass and take buttons, the answers of the question panel. Sounds go to a recording device.

#include "app/table_screen.h"
#include "base/preference_store.h"
#include "base/random.h"
#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/tables.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/dropdown.h"
#include "platform/controls/toggle.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/text.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/menu/menu_controller.h"
#include "screens/results/result_game.h"
#include "screens/tutorial/tutorial.h"
#include "sound/audio_controller.h"
#include "sound/audio_source.h"
#include "sound/recording_audio_device.h"
#include "table/gui_card.h"
#include "table/gui_controller.h"
#include "table/gui_field.h"
#include "table/gui_place_players.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"
#include "table/tap_controller.h"
#include "table/visible_card.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace durak::e2e {

// A Single game's options, as the setup would store them.
struct Options {
  int32_t players = 4;
  int32_t deckIndex = 2; // 36 cards
  int32_t trump = PlayerTrumpCount::One;
  int32_t throwall = PlayerTurnCount::All;
  bool reverce = false;

  void Apply(GameSettings& settings) const {
    settings.indexmaxplayers = players - tables::offsetindexplayer;
    settings.indexmaxcardsindeck = deckIndex;
    settings.trumpcount = trump;
    settings.throwall = throwall;
    settings.reverce = reverce;
  }
};

// The first button under `root` whose label reads `label`.
inline Element* FindButton(Element& root, std::string_view label) {
  for (Button* button : root.GetComponentsInChildren<Button>()) {
    for (Text* text : button->element().GetComponentsInChildren<Text>()) {
      if (text->text == label && !button->element().destroyPending()) return &button->element();
    }
  }
  return nullptr;
}

// How the app is started: the random seed, the pictures, the device's locale (which decides the
// language of the very first start), the preference store's file (none: kept in memory) and the
// window's settings.
struct AppStart {
  uint64_t seed = 1;
  PictureSource* pictures = nullptr;
  const char* locale = "ru_RU.UTF-8";
  std::string storePath;
  // The window's settings; none, as headless.
  DisplaySettings* display = nullptr;
};

class AppTable {
public:
  static constexpr double kFrame = 1.0 / 32;
  // A panel takes presses once it has faded in.
  static constexpr double kPanelFade = 0.25;

  explicit AppTable(uint64_t seed, PictureSource* pictures = nullptr,
                    const char* locale = "ru_RU.UTF-8")
      : AppTable(AppStart{seed, pictures, locale, {}}) {}

  explicit AppTable(const AppStart& start) : core(std::make_unique<CoreController>()) {
    setenv("LC_ALL", start.locale, 1);
    core->SetRandom(std::make_unique<SeededRandom>(start.seed));
    if (!start.storePath.empty()) {
      std::string error;
      auto store = SqlitePreferenceStore::Open(start.storePath, &error);
      EXPECT_TRUE(store) << error;
      if (store) core->SetPreferences(std::move(store));
    }
    PictureSource* pictures = start.pictures;
    Element& audio = canvas.AddChild("Audio");
    for (int i = 0; i < 3; ++i)
      audio.AddComponent<AudioSource>(sound);
    audio.AddComponent<AudioController>(sound).AssignGeneratedClips();
    AppServices services;
    services.display = start.display;
    screen = &TableScreen::Build(canvas, *core, localization, pictures, services);
    loop.Step(0);
  }

  CoreController& model() { return *core; }
  GameState& state() { return core->gameState; }
  GameController& game() { return *screen->game; }
  MenuController& menu() const { return *screen->menu; }
  GuiController& gui() { return *screen->gui; }
  AskPanel& ask() { return *screen->ask; }
  Cards& Hand(int32_t seat) { return *state().cardsonfield.Hand(seat); }
  std::string Ru(const TextPair& text) const { return std::string(text.ru); }

  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  bool RunUntil(const std::function<bool()>& done, double limit = 120) {
    return loop.RunUntil(done, limit, kFrame);
  }
  void Press(const Element& element) { InputSystem::Of(canvas).Tap(element); }
  void Pointer(PointerPhase phase, Vec2 point) {
    InputSystem::Of(canvas).DispatchPointer({phase, canvas.ToPixels(point), 0});
  }

  // The menu's single-game button and then the setup's play button, with these options stored.
  void StartSingle(const Options& options) {
    GameSettings& settings = state().gameSettings;
    settings.indexgametype = GameType::Single;
    options.Apply(settings);
    core->saveController.GameSettingsSave();
    Element* button = menu().PanelMenu->Find("ToggleSelectGame/ButSingleGame");
    ASSERT_TRUE(Shown(button)) << "the main menu is not showing";
    Press(*button);
    ASSERT_TRUE(Shown(menu().PanelStartSetting)) << "the setup panel is not showing";
    Run(kPanelFade);
    Press(*menu().PanelStartSetting->Find("Card/ButStartGame"));
  }

  bool InputOpen() const { return screen->tap->tapActive; }
  bool QuestionShown() { return ask().IsShown(); }
  bool ResultsShown() const { return menu().PanelResult->ActiveInHierarchy(); }
  bool Shown(const Element* element) const { return element && element->ActiveInHierarchy(); }

  // Runs until the person may act (and his cards have come to rest) or the game is over.
  bool WaitForPerson(double limit = 300) {
    const bool came = RunUntil([this] { return InputOpen() || game().GameOver(); }, limit);
    Run(kCardTravel + 0.2);
    return came;
  }

  // Where the layout puts a card, in canvas units: where a finger finds it.
  Vec2 CardPlace(const Card& card) const {
    const GuiCard* object = screen->field->GetGuiCard(card);
    if (!object) return {};
    const Element* layer = object->element().parent();
    return layer ? layer->WorldTransform().Apply(object->MoveTarget()) : Vec2{};
  }
  // Where a finger sees the card (its layout place if it is covered all over).
  Vec2 CardSeen(const Card& card) const {
    const GuiCard* object = screen->field->GetGuiCard(card);
    if (!object) return {};
    return test::VisibleCentre(object->element()).value_or(CardPlace(card));
  }
  void TapCard(const Card& card) { InputSystem::Of(canvas).Tap(CardSeen(card)); }

  // The texts of the pop-up chips shown since the game began, oldest first.
  std::vector<std::string> Popups() const {
    std::vector<std::string> texts;
    for (Element* chip : screen->popups->messagelist) {
      if (auto* parts = chip->GetComponent<prefsettext>(); parts && parts->text)
        texts.push_back(parts->text->text);
    }
    return texts;
  }

  // Members that components point at come first, so that they outlive the canvas.
  std::unique_ptr<CoreController> core;
  RecordingAudioDevice sound;
  Localization localization;
  Loop loop;
  Canvas canvas{loop};
  TableScreen* screen = nullptr;
};

// Seat 0 played through the screen: a press on a random playable card, now and then the pass or
// take button instead, and a random answer (Cancel included) to the transfer-or-cover question.
class Person {
public:
  Person(AppTable& table, uint64_t seed, int32_t buttonPercent = 20)
      : table_(table), random_(seed), buttonPercent_(buttonPercent) {}

  // One action while input is open; false when nothing could be done.
  bool Act() {
    CoreController& core = table_.model();
    Player* me = core.playersController.GetCurrentlyTurnPlayer();
    if (!me || me->dataplayer.playerindex != 0) {
      ADD_FAILURE() << "input is open for a seat that is not the person's";
      return false;
    }
    GuiController& gui = table_.gui();
    Element* button = table_.Shown(gui.button_take)   ? gui.button_take
                      : table_.Shown(gui.button_pass) ? gui.button_pass
                                                      : nullptr;
    const std::vector<Card> playable = core.logic.GetThrowCardsByTurnType(*me);
    if (button && (playable.empty() || Percent() < buttonPercent_)) {
      (button == gui.button_take ? takes : passes) += 1;
      table_.Press(*button);
      return !table_.InputOpen();
    }
    if (playable.empty()) {
      ADD_FAILURE() << "input is open with no card to play and no button";
      return false;
    }
    Card card = playable[random_() % playable.size()];
    if (seekQuestion) {
      // A card that may both transfer and cover, when there is one.
      const CardsController& rules = core.cardsController;
      for (const Card& candidate : playable) {
        const std::vector<Card> one{candidate};
        if (core.gameState.gameSettings.reverce && rules.CheckCardOfReverce(one) &&
            rules.CheckCardOfReverceTrump(one)) {
          card = candidate;
        }
      }
    }
    const bool defending = me->datagamescore.turntype == PlayerTurnType::Cover;
    const int32_t before = table_.Hand(0).Count();
    table_.TapCard(card);
    if (table_.QuestionShown()) {
      // The panel fades in before a finger can reach it.
      table_.Run(0.3);
      // Cancel, transfer and cover in turn.
      const int32_t answer = (asked++ + 2) % 3;
      const TextPair labels[] = {LocalizationText::index98_1, LocalizationText::index98_2,
                                 LocalizationText::index1};
      Element* choice = FindButton(table_.ask().element(), labels[answer].ru);
      if (!choice) {
        ADD_FAILURE() << "the question has no button " << labels[answer].ru;
        return false;
      }
      table_.Press(*choice);
      EXPECT_FALSE(table_.QuestionShown());
      if (answer == 2) {
        ++cancels;
        // Cancel: the card stays and the move is still open.
        EXPECT_EQ(table_.Hand(0).Count(), before);
        EXPECT_TRUE(table_.InputOpen());
        return true;
      }
      (answer == 0 ? transfers : covers) += 1;
    }
    EXPECT_EQ(table_.Hand(0).Count(), before - 1) << "the card under the finger was not played";
    ++cards;
    if (defending && core.cardsController.GetThrowline().Contains(card.cardindex)) ++reverces;
    return table_.Hand(0).Count() == before - 1;
  }

  // Play the cards that raise the transfer-or-cover question whenever there are any.
  bool seekQuestion = false;
  int32_t cards = 0, passes = 0, takes = 0, asked = 0, transfers = 0, covers = 0, cancels = 0;
  // Cards that passed the attack on, asked or not.
  int32_t reverces = 0;

private:
  int32_t Percent() { return static_cast<int32_t>(random_() % 100); }

  AppTable& table_;
  std::mt19937_64 random_;
  int32_t buttonPercent_;
};

// Plays the game to its end through the screen; true when the results came.
inline bool PlayToResults(AppTable& table, Person& person, int32_t maxActions = 2000) {
  for (int32_t i = 0; i < maxActions; ++i) {
    if (!table.WaitForPerson()) return false;
    if (table.game().GameOver()) break;
    if (!person.Act()) return false;
  }
  if (!table.RunUntil([&] { return table.ResultsShown(); }, 5)) return false;
  table.Run(AppTable::kPanelFade);
  return true;
}

} // namespace durak::e2e
