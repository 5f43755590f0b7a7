// Pictures of the app's table screen in the moments that matter, drawn by the software renderer
// from the build's own art into <build>/screenshots: look at them.

#include "app_table.h"

#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace durak::e2e {
namespace {

class TablePictures : public ::testing::Test {
protected:
  TablePictures() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  std::unique_ptr<AppTable> Table(uint64_t seed, const Options& options) {
    auto table = std::make_unique<AppTable>(seed, &pictures);
    table->StartSingle(options);
    return table;
  }

  void Render(AppTable& table, const std::string& name) {
    ASSERT_TRUE(fonts.ok()) << "DejaVu Sans not found";
    ASSERT_TRUE(std::filesystem::exists(std::string(DURAK_ASSETS_DIR) + "/manifest.txt"));
    std::filesystem::create_directories(DURAK_SCREENSHOT_DIR);
    const std::string path = std::string(DURAK_SCREENSHOT_DIR) + "/" + name;
    ASSERT_TRUE(sdl::RenderToPng(table.canvas, pictures, 720, 1280, path, &fonts));
    sdl::SurfacePtr png(IMG_Load(path.c_str()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
  }

  // Plays on until `wanted` holds while the person may act, his cards at rest.
  static bool PlayUntil(AppTable& table, Person& person, const std::function<bool()>& wanted) {
    for (int32_t i = 0; i < 2000; ++i) {
      if (!table.WaitForPerson() || table.game().GameOver()) return false;
      if (wanted()) return true;
      if (!person.Act()) return false;
    }
    return false;
  }

  sdl::PictureStore pictures{DURAK_ASSETS_DIR};
  sdl::FontSet fonts;
};

TEST_F(TablePictures, TwoPlayersInTheMiddleOfAGame) {
  auto table = Table(21, {2, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(*table, 21, 10);
  ASSERT_TRUE(PlayUntil(*table, person, [&] {
    const auto& lines = table->state().cardsonfield.fieldlist;
    return lines.size() >= 2 && lines[0].Count() >= 2 && lines[1].Count() >= 1 &&
           !table->state().cardsonfield.beatoff.Empty();
  }));
  Render(*table, "e2e_two_players.png");
}

TEST_F(TablePictures, SixPlayersTransferGameWithACrowdedHandAndALiftedCard) {
  auto table = Table(22, {6, 2, PlayerTrumpCount::One, PlayerTurnCount::All, true});
  // He takes whatever comes and passes whenever he may: his hand grows.
  Person person(*table, 22, 100);
  ASSERT_TRUE(PlayUntil(*table, person, [&] {
    return table->Hand(0).Count() >= 10 &&
           !table->model().logic.GetThrowCardsByTurnType(*table->state().players.At(0)).empty();
  }));
  const std::vector<Card> playable =
      table->model().logic.GetThrowCardsByTurnType(*table->state().players.At(0));
  const std::vector<Card>& hand = table->Hand(0).cardslist;
  // The playable card nearest the middle of the fan, not the rightmost.
  const Card* pick = nullptr;
  for (size_t i = 0; i + 1 < hand.size(); ++i) {
    if (std::find(playable.begin(), playable.end(), hand[i]) == playable.end()) continue;
    if (!pick ||
        std::abs(static_cast<int>(i) - static_cast<int>(hand.size() / 2)) <
            std::abs(static_cast<int>(pick - hand.data()) - static_cast<int>(hand.size() / 2))) {
      pick = &hand[i];
    }
  }
  ASSERT_NE(pick, nullptr);
  const Card lifted = *pick;
  const Vec2 resting = table->CardPlace(lifted);
  table->Pointer(PointerPhase::Down, table->CardSeen(lifted));
  table->Run(kCardTravel + 0.1);
  ASSERT_EQ(table->screen->action->selectedcard, table->screen->field->GetGuiCard(lifted));
  EXPECT_GT(table->CardPlace(lifted).y, resting.y + 50);
  Render(*table, "e2e_six_players_crowded_hand.png");
  table->Pointer(PointerPhase::Up, table->CardSeen(lifted));
}

// Six attacks on the table, five of them covered, with four players: the pairs in two rows of
// three, none over another; every closed hand and the deck with its count.
TEST_F(TablePictures, SixPairsOnTheTable) {
  auto table = Table(27, {4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  ASSERT_TRUE(table->WaitForPerson());
  CardsOnField& field = table->state().cardsonfield;
  ASSERT_GE(field.fieldlist.size(), 2u);
  auto take = [&](Cards& from) {
    const Card card = from.cardslist.back();
    from.cardslist.pop_back();
    return card;
  };
  for (Cards& line : field.fieldlist) {
    for (const Card& card : line.cardslist)
      field.beatoff.cardslist.push_back(card);
    line.cardslist.clear();
  }
  for (int i = 0; i < 6; ++i)
    field.fieldlist[0].cardslist.push_back(take(field.deck));
  for (int i = 0; i < 5; ++i)
    field.fieldlist[1].cardslist.push_back(take(i % 2 ? field.deck : field.cardshandlist[1]));
  table->screen->field->UpdateField();
  // The opening pop-ups gone.
  table->Run(4);
  Render(*table, "e2e_six_pairs.png");
}

// A Single game given a turn time: the person's move in its last ten seconds, the clock red and
// the ring running out.
TEST_F(TablePictures, TheCountdownOfTheLastTenSeconds) {
  auto table = Table(28, {4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(*table, 28, 0);
  ASSERT_TRUE(table->WaitForPerson());
  table->state().gameSettings.indextimerstarted = 1;
  ASSERT_TRUE(person.Act());
  std::optional<int32_t> left;
  table->game().timerController->TimerControllerLocalData.Add([&](int32_t seconds) {
    if (table->InputOpen()) left = seconds;
  });
  ASSERT_TRUE(table->RunUntil([&] { return left && *left == 6; }, 120));
  Render(*table, "e2e_countdown.png");
}

TEST_F(TablePictures, DeckWithTheTrumpAndTheHiddenSecondTrump) {
  auto table = Table(23, {4, 2, PlayerTrumpCount::Hide, PlayerTurnCount::All, false});
  // Dealt, the hands fanned out, before the first card.
  table->Run(GUIField::kDealPause + kCardTravel + 0.05);
  ASSERT_TRUE(table->state().cardsonfield.secondtrump.has_value());
  Render(*table, "e2e_deck_hidden_second_trump.png");
}

TEST_F(TablePictures, EmptyDeckShowsTheTrumpSuit) {
  auto table = Table(24, {2, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(*table, 24, 0);
  ASSERT_TRUE(PlayUntil(*table, person, [&] { return table->state().cardsonfield.deck.Empty(); }));
  ASSERT_TRUE(table->screen->field->TrumpImage->element().ActiveInHierarchy());
  Render(*table, "e2e_empty_deck_trump_icon.png");
}

TEST_F(TablePictures, TheDefendersTakeButton) {
  auto table = Table(25, {3, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(*table, 25, 0);
  ASSERT_TRUE(PlayUntil(*table, person, [&] { return table->Shown(table->gui().button_take); }));
  Render(*table, "e2e_take_button.png");
}

TEST_F(TablePictures, GameOverWithEpaulettesOnTheFoolsBadge) {
  auto table = Table(26, {4, 2, PlayerTrumpCount::One, PlayerTurnCount::All, false});
  Person person(*table, 26, 15);
  ASSERT_TRUE(PlayToResults(*table, person));
  GameState& state = table->state();
  const int32_t fool = state.gameTurn.playerinfoolindex;
  ASSERT_NE(fool, -1);
  // A pair of equal non-trumps pinned on the fool, as the last one out would leave them.
  const int32_t suit = (state.cardsonfield.trump->suit + 1) % 4;
  DataGameScore& game = state.players.At(fool)->datagamescore;
  game.epaulettesL = Card::Make(7, suit).cardindex;
  game.epaulettesR =
      Card::Make(7,
                 (suit + 1) % 4 == state.cardsonfield.trump->suit ? (suit + 2) % 4 : (suit + 1) % 4)
          .cardindex;
  table->screen->seats->UpdatePlayers();
  table->menu().ShowResult(table->model().scoreController.PreResultatPlayerGameScore());
  table->Run(3);
  Render(*table, "e2e_game_over_epaulettes.png");
}

} // namespace
} // namespace durak::e2e
