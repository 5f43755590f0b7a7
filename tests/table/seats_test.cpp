// The seats, badges and table frame on the driven clock, and a picture of a table frame.

#include "base/random.h"
#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/input.h"
#include "platform/text.h"
#include "table/animate_icon.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/icon_type_game_controller.h"
#include "table/player_gui.h"
#include "table/player_icon_gui.h"
#include "table/table_view.h"
#include "text/localization.h"

#ifdef DURAK_ASSETS_DIR
#include "platform/sdl/fonts.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/renderer.h"
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace durak {
namespace {

// A power of two, so sums of frames are exact in binary: eight of them make exactly one second,
// with no drift to shift a check by a frame.
constexpr double kFrame = 0.125;

::testing::AssertionResult Near(Color actual, Color expected) {
  // The four channels share one tolerance: 0.0004 off in each adds up to 0.0016 and fails, though
  // no single channel is far out.
  const float d = std::abs(actual.r - expected.r) + std::abs(actual.g - expected.g) +
                  std::abs(actual.b - expected.b) + std::abs(actual.a - expected.a);
  // A NaN channel makes this comparison false, so it is reported as a mismatch.
  if (d < 1e-3f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") vs ("
         << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

// A table screen with its frame and n players, Russian unless told otherwise.
class SeatsTest : public ::testing::Test {
protected:
  // Builds the screen on the still empty model. The fixed seed makes every run draw the same
  // numbers, and the view comes last because it is made from the finished GuiController.
  void SetUp() override {
    core.SetRandom(std::make_unique<SeededRandom>(7));
    Element& screen = canvas.AddChild("table");
    // Anchored to the canvas's corners with no extra size, so the screen fills the canvas and the
    // positions the tests expect follow from the canvas size.
    screen.SetAnchors({0, 0}, {1, 1});
    screen.sizeDelta = {0, 0};
    gui = &GuiController::Build(screen, core, &localization, nullptr);
    seats = gui->gUIPlacePlayers;
    view = std::make_unique<TableView>(*gui);
  }

  // Writes the model and nothing else: the badges show these players after Begin. Tests change the
  // players between the two calls to set up what the first refresh sees.
  void Players(int32_t n, int32_t gametype = GameType::Single, int32_t local = 0) {
    core.gameState.gameSettings.indexgametype = gametype;
    core.localplayer.dataplayer.playerindex = local;
    // Cases in one test call this again on the same fixture, so the previous players must go
    // first.
    core.gameState.players.RemoveAll();
    for (int32_t k = 0; k < n; ++k) {
      Player& player = core.gameState.players.AddNew();
      player.dataplayer.playerindex = k;
      player.dataplayer.playername = "P" + std::to_string(k);
      // The human follows the local index even in a single game: Players(4, Single, 2) marks seat
      // 2 as human, while the seating test still expects seat 0 at the bottom.
      player.dataplayer.playertype = k == local ? PlayerType::Human : PlayerType::CPU;
      player.datagamescore.turntype = PlayerTurnType::Throw;
    }
  }
  Player& At(int32_t seat) { return *core.gameState.players.At(seat); }
  // As on the real screen, the frame has had its first frame when a game begins.
  void Begin() {
    Run(kFrame);
    view->BeginGame();
    // A second for whatever the start of the game set going to come to rest, so that later checks
    // see their own changes.
    Run(1);
  }
  // Time moves when a test calls this; between calls nothing animates, however long the checks
  // take.
  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  // Dereferences without a check, so the seats must have been placed for at least k + 1 players.
  PlayerGUI& Seat(int32_t k) { return *seats->GetPlayerGui(k); }

  // The model and the language outlive the canvas whose components point at them.
  CoreController core;
  Localization localization;
  Loop loop;
  // Made from the loop and therefore declared after it. Members are destroyed in reverse order, so
  // the canvas goes while the loop, the language and the model still exist.
  Canvas canvas{loop};
  GuiController* gui = nullptr;
  GUIPlacePlayers* seats = nullptr;
  // Declared last and so destroyed first, while the GuiController it was made from is still there.
  // The raw pointers above are not deleted by the fixture.
  std::unique_ptr<TableView> view;
};

TEST_F(SeatsTest, SeatsGoBottomThenAlongTheTopLeftToRight) {
  struct Case {
    int32_t n;
    int32_t gametype;
    int32_t local;
    int32_t bottom;
    // Online the row starts with the seat after the local one and wraps round: local 3 of 5 gives
    // 4, 0, 1, 2.
    std::vector<int32_t> top; // left to right
    // Slot centres measured from the middle of the panel. Four players leave three slots of 720 /
    // 3 = 240, so the first centre is -360 + 120 = -240 and the next ones are 0 and 240.
    std::vector<float> xs;
  };
  // The panel is 720 wide; the top row's slots split it into n-1 equal parts.
  const Case cases[] = {
      {2, GameType::Single, 0, 0, {1}, {0}},
      {3, GameType::Single, 0, 0, {1, 2}, {-180, 180}},
      // Offline the person is seat 0 whatever the local index says.
      {4, GameType::Single, 2, 0, {1, 2, 3}, {-240, 0, 240}},
      {5, GameType::Net, 3, 3, {4, 0, 1, 2}, {-270, -90, 90, 270}},
      {6, GameType::Single, 0, 0, {1, 2, 3, 4, 5}, {-288, -144, 0, 144, 288}},
      {6, GameType::Net, 5, 5, {0, 1, 2, 3, 4}, {-288, -144, 0, 144, 288}},
  };
  // The cases run on one table, so each also checks that the seats of the game before are
  // rearranged.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " players, local " << c.local);
    Players(c.n, c.gametype, c.local);
    Begin();
    // Fails if badges of the previous case are left over or missing; the lookups below depend on
    // it.
    ASSERT_EQ(seats->playerslist.size(), static_cast<size_t>(c.n));
    const Vec2 panel = seats->PanelPlayersIcons->RectSize();
    const float h = PlayerGUI::kHeight;
    // The origin is the panel's centre: its lower edge is at -panel.y / 2, and half a badge more
    // sets the badge flush on that edge. The top row mirrors this.
    EXPECT_EQ(Seat(c.bottom).element().anchoredPosition, (Vec2{0, h / 2 - panel.y / 2}));
    for (size_t i = 0; i < c.top.size(); ++i) {
      const Vec2 at = Seat(c.top[i]).element().anchoredPosition;
      EXPECT_NEAR(at.x, c.xs[i], 1e-3) << "seat " << c.top[i];
      EXPECT_FLOAT_EQ(at.y, panel.y / 2 - h / 2) << "seat " << c.top[i];
    }
  }
}

TEST_F(SeatsTest, BadgeShowsScoreNoteFoolAndMarks) {
  // The notes are compared as English text, so the language is chosen before Begin fills the
  // badges.
  localization.Selectlang(Localization::kEnglish);
  Players(3);
  At(1).datagamescore.turnevent = PlayerTurnEvent::Pass;
  At(1).datagamescore.turntype = PlayerTurnType::Throw;
  At(2).datagamescore.turnevent = PlayerTurnEvent::Trick;
  At(2).datagamescore.turntype = PlayerTurnType::Cover;
  At(2).datagamescore.resultat = ScoreResultat::lose;
  // An index into AtlasShirt, as the picture check below shows. The right one is left at its
  // default, which must keep its holder hidden.
  At(2).datagamescore.epaulettesL = 5;
  At(2).netdatalogin.status = PlayerNetStatus::leftgame;
  At(0).datagamescore.score = -4;
  At(0).datagamescore.resultat = ScoreResultat::win;
  At(0).netparameters.verify = 1;
  Begin();

  PlayerGUI& person = Seat(0);
  // The score of -4 is neither shown nor kept as text: the badge stays hidden and reads "0".
  EXPECT_FALSE(person.score.Shown());
  EXPECT_EQ(person.score.Value(), "0");
  EXPECT_FALSE(person.fastmessage.Shown());
  EXPECT_FALSE(person.subscore.Shown());
  EXPECT_FALSE(person.dunce->activeSelf());
  EXPECT_TRUE(person.playerIconGUI->iconwin->activeSelf());
  EXPECT_TRUE(person.playerIconGUI->ver->activeSelf());
  EXPECT_FALSE(person.playerIconGUI->robot->activeSelf());
  EXPECT_EQ(person.nameplayer->text, "P0");
  EXPECT_TRUE(Near(person.namebg->color, PlayerGUI::kOnlineTint));

  PlayerGUI& passed = Seat(1);
  EXPECT_TRUE(passed.fastmessage.Shown());
  EXPECT_EQ(passed.fastmessage.Value(), "Pass");
  EXPECT_TRUE(Near(passed.fastmessage.bgimage->color, ColorController::YellowPale));
  EXPECT_TRUE(passed.playerIconGUI->robot->activeSelf());
  EXPECT_FALSE(passed.playerIconGUI->trick->activeSelf());
  // The holder around the picture is what gets switched, so the check goes to the parent and not
  // to the picture itself.
  EXPECT_FALSE(passed.playerIconGUI->epaulettesL->element().parent()->activeSelf());

  PlayerGUI& fool = Seat(2);
  EXPECT_EQ(fool.fastmessage.Value(), "Raking");
  EXPECT_TRUE(Near(fool.fastmessage.bgimage->color, ColorController::RedPale));
  EXPECT_TRUE(fool.dunce->activeSelf());
  EXPECT_TRUE(fool.playerIconGUI->trick->activeSelf());
  EXPECT_TRUE(Near(fool.namebg->color, PlayerGUI::kGoneTint));
  Image* left = fool.playerIconGUI->epaulettesL;
  EXPECT_TRUE(left->element().parent()->activeSelf());
  EXPECT_EQ(left->picture, gui->AtlasShirt[5]);
  EXPECT_FALSE(fool.playerIconGUI->epaulettesR->element().parent()->activeSelf());

  // The note goes once the player acts again.
  At(1).datagamescore.turnevent = PlayerTurnEvent::Turn;
  // Changing the model does not redraw anything by itself; the refresh is what takes the note
  // away.
  seats->UpdatePlayers();
  EXPECT_FALSE(passed.fastmessage.Shown());
}

TEST_F(SeatsTest, ScorePulsesOnlyWhenItChangesToNonZero) {
  Players(2);
  Begin();
  PlayerGUI& seat = Seat(1);
  // Looks one frame later, because the pulse is animated by the loop and has not moved at the
  // moment of the refresh. Each call therefore also uses up 0.125 s. The margin above 1 keeps
  // rounding from counting as a pulse.
  auto pulsing = [&] {
    Run(kFrame);
    return seat.score.root->localScale.x > 1.01f;
  };
  EXPECT_FALSE(pulsing());

  At(1).datagamescore.score = 3;
  seat.FreshGuiData();
  EXPECT_TRUE(seat.score.Shown());
  EXPECT_EQ(seat.score.Value(), "3");
  EXPECT_TRUE(pulsing());
  // Long enough for the pulse to end, so that a repeated one could not be mistaken for the tail of
  // the first.
  Run(1);
  EXPECT_FLOAT_EQ(seat.score.root->localScale.x, 1);

  seat.FreshGuiData(); // the same score again
  EXPECT_FALSE(pulsing());
}

TEST_F(SeatsTest, TurnRingFillsAndReddensInTheLastTenSeconds) {
  Players(3);
  Begin();
  // The ticks below carry no player; the ring they drive is that of the player on move, so the
  // turn must name seat 1.
  core.gameState.gameTurn.playerturnindex = 1;
  view->TurnEnabled(At(1));
  Image& ring = *Seat(1).playerIconGUI->turn;
  EXPECT_TRUE(ring.element().activeSelf());
  EXPECT_FLOAT_EQ(ring.fillAmount, 1);
  EXPECT_FALSE(Seat(2).playerIconGUI->turn->element().activeSelf());

  const Color yellow = PlayerIconGUI::kTurnColor;
  const Color red = PlayerIconGUI::kTurnEndColor;
  // The blend runs over the last ten seconds, so at 5 s it is half yellow and half red.
  const Color halfway{(yellow.r + red.r) / 2, (yellow.g + red.g) / 2, (yellow.b + red.b) / 2, 1};
  struct Case {
    int32_t seconds;
    float fill;
    Color color;
    const char* text;
  };
  // The fill is the seconds left over 30: 15 gives 0.5, 10 gives 1/3, 5 gives 1/6. The colour is
  // still plain yellow at 10, and at 0 the clock shows dashes instead of 00:00.
  const Case cases[] = {
      {30, 1, yellow, "00:30"},        {15, 0.5f, yellow, "00:15"}, {10, 1 / 3.0f, yellow, "00:10"},
      {5, 1 / 6.0f, halfway, "00:05"}, {0, 0, red, "--:--"},
  };
  core.gameState.gameSettings.indextimerstarted = 2; // 30 s
  const TimerController::DataTimer timer;
  const Text& clock = *gui->timer->Find("text")->GetComponent<Text>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    view->TimerTick(c.seconds, timer);
    EXPECT_NEAR(ring.fillAmount, c.fill, 1e-5);
    EXPECT_TRUE(Near(ring.color, c.color));
    EXPECT_EQ(clock.text, c.text);
  }
  // The countdown's tail (-1, -2) leaves the emptied ring alone.
  view->TimerTick(-2, timer);
  EXPECT_FLOAT_EQ(ring.fillAmount, 0);

  // A refresh of the badges hides the ring until the loop shows it for the next on move.
  view->UpdatePlayers();
  EXPECT_FALSE(ring.element().activeSelf());
}

// Online the turn loop starts the timer without a length and every poll brings the seconds the
// server has counted: they fill the ring of the player on move, whoever's phone this is.
TEST_F(SeatsTest, OnlineTurnRingFollowsTheServersSeconds) {
  // The local player is seat 0 and the turn goes to seat 1, so the ring checked belongs to
  // somebody else.
  Players(3, GameType::Net, 0);
  for (Player& player : core.gameState.players.playerslist)
    player.dataplayer.playertype = PlayerType::Online;
  core.gameState.gameSettings.indextimerstarted = 2;
  // The expected fills are fractions of 30 s; should the setting's table change, this stops the
  // test before they mislead.
  ASSERT_EQ(core.gameState.gameSettings.CountTimer(), 30);
  GameController& game = canvas.AddChild("flow").AddComponent<GameController>(core);
  game.AttachView(*view);
  Run(kFrame);

  // A copy of the running game plays the part of the server's answer; between polls nothing but
  // the elapsed seconds changes.
  GameState polled = core.gameState;
  polled.gameTurn.gameturnindex = 1;
  polled.gameTurn.playerturnindex = 1;
  struct Case {
    int32_t elapsed;
    float fill;
  };
  // The server counts up, so the fill is what remains: 5 s gone leaves 25 / 30 = 0.8333, 12 leaves
  // 18 / 30 = 0.6, 27 leaves 3 / 30 = 0.1.
  const Case cases[] = {{0, 1}, {5, 0.8333333f}, {12, 0.6f}, {27, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    polled.gameTurn.timestreamsecond = c.elapsed;
    // The received state reaches the ring during the frame that follows, so the checks come after
    // it.
    core.serverController.ServerReceptionOnBoard(polled);
    Run(kFrame);
    Image& ring = *Seat(1).playerIconGUI->turn;
    EXPECT_TRUE(ring.element().activeSelf());
    EXPECT_NEAR(ring.fillAmount, c.fill, 1e-4);
  }
}

// The blinking bot belongs to the single game; an online bot seat shows its player picture.
TEST_F(SeatsTest, BotPicturesBlinkOnlyInASingleGame) {
  struct Case {
    int32_t gametype;
    bool blinks;
  };
  // The order matters: the net game comes second on the same seats, so it also shows that blinking
  // started by the single game is switched off again.
  for (const Case c : {Case{GameType::Single, true}, Case{GameType::Net, false}}) {
    SCOPED_TRACE(c.gametype);
    // Seat 2 is a CPU player in both rounds, which leaves the game type as the one difference.
    Players(3, c.gametype, 0);
    Begin();
    Image& bot = *Seat(2).playerIconGUI->UserImage;
    ASSERT_NE(bot.element().GetComponent<AnimateIcon>(), nullptr);
    EXPECT_EQ(bot.element().GetComponent<AnimateIcon>()->Blinking(), c.blinks);
    const std::vector<Picture>& frames = seats->lastikLogo;
    EXPECT_EQ(std::find(frames.begin(), frames.end(), bot.picture) != frames.end(), c.blinks);
  }
}

// Draws a fixed value, so whether a blink starts by chance is decided by the test.
class FixedRandom : public Random {
public:
  int32_t value = 1;
  // Ignores the upper bound, so the value must be chosen to fit the range. 0 gives the lowest
  // number, which starts a blink; 1 gives the next one, which does not.
  int32_t Range(int32_t minInclusive, int32_t) override { return minInclusive + value; }
};

TEST_F(SeatsTest, BotPictureBlinksFrameByFrame) {
  Element& face = canvas.AddChild("face");
  Image& image = face.AddComponent<Image>();
  AnimateIcon& blink = face.AddComponent<AnimateIcon>();
  FixedRandom random;
  blink.rng = &random;
  blink.spriteIcon = &image;
  blink.animlastic = {{"bot/0"}, {"bot/1"}, {"bot/2"}};
  std::vector<std::string> shown;
  // Records first and steps afterwards: each entry is the picture as it stood before its step.
  auto step = [&] {
    shown.push_back(image.picture.name);
    loop.RunFor(AnimateIcon::kStep, AnimateIcon::kStep);
  };

  // The first start blinks at once, each frame for one step, then back to open eyes.
  blink.StartBlinking();
  for (int i = 0; i < 6; ++i)
    step();
  EXPECT_EQ(shown,
            (std::vector<std::string>{"bot/0", "bot/1", "bot/2", "bot/0", "bot/0", "bot/0"}));
  EXPECT_FALSE(blink.awaiting);

  // A lucky draw starts the next blink, which plays from frame 0 on the following step.
  random.value = 0;
  shown.clear();
  for (int i = 0; i < 5; ++i)
    step();
  EXPECT_EQ(shown, (std::vector<std::string>{"bot/0", "bot/0", "bot/0", "bot/1", "bot/2"}));

  blink.StopBlinking();
  EXPECT_FALSE(blink.Blinking());
  EXPECT_TRUE(blink.awaiting);
  const std::string stopped = image.picture.name;
  // The draw is still set to win, so a picture that stays the same here proves that the blinking
  // has stopped and is not merely waiting.
  loop.RunFor(1, AnimateIcon::kStep);
  EXPECT_EQ(image.picture.name, stopped);
}

TEST_F(SeatsTest, TappingAPictureHandsOverThatSeatsPlayer) {
  Players(4);
  At(2).dataplayer.playername = "Vera";
  Begin();
  std::vector<std::string> tapped;
  seats->GUIControllerOutPlayerLogoClick.Add(
      [&](const Player& player) { tapped.push_back(player.dataplayer.playername); });

  InputSystem& input = InputSystem::Of(canvas);
  input.Tap(Seat(2).playerIconGUI->UserImage->element());
  EXPECT_EQ(tapped, (std::vector<std::string>{"Vera"}));

  // The lobby's player table makes pictures deaf.
  Seat(2).playerIconGUI->UncheckRayCast();
  Run(kFrame);
  input.Tap(Seat(2).playerIconGUI->UserImage->element());
  EXPECT_EQ(tapped.size(), 1u);
}

// The menu may apply the stored faces before the table's first frame; the table keeps them.
TEST_F(SeatsTest, CardFacesAreTheStoredChoice) {
  struct Case {
    int32_t stored;
    const char* set;
  };
  // A stored number outside the list, such as 7, gives the same set as 0.
  const Case cases[] = {{0, "cardsfullhdrus"}, {1, "cardsfullhdeng"}, {7, "cardsfullhdrus"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    core.configSystem.selectface = c.stored;
    // Each case needs a table that has not had a frame yet, so it builds its own under a name of
    // its own.
    Element& screen = canvas.AddChild("table" + std::to_string(c.stored));
    GuiController& table = GuiController::Build(screen, core, &localization, nullptr);
    // Must stay ahead of the first frame: the point is that this frame does not undo the choice.
    table.RemakeCardFace(c.stored);
    Run(kFrame);
    ASSERT_EQ(table.AtlasShirt.size(), 52u);
    EXPECT_EQ(table.AtlasShirt[0].name, std::string("ImageCards/") + c.set + "/0");
  }
}

TEST_F(SeatsTest, PictureFallsBackToTheDefault) {
  Players(2);
  Begin();
  PlayerIconGUI& icon = *Seat(1).playerIconGUI;
  seats->SetPlayerLogo(At(1), Picture{"avatars/17"});
  EXPECT_EQ(icon.UserImage->picture.name, "avatars/17");
  // A picture without a name stands for "none" and brings the default back instead of leaving the
  // seat blank.
  seats->SetPlayerLogo(At(1), Picture{});
  EXPECT_EQ(icon.UserImage->picture, gui->IconTextureDefault);
}

TEST_F(SeatsTest, ButtonsOfThePlayerOnMove) {
  struct Case {
    const char* what;
    int32_t turntype;
    int32_t turnevent;
    bool cardOnThrowline;
    bool pass;
    bool take;
  };
  // Taking is offered to a defender who has not taken yet, passing to an attacker once a card lies
  // on the attack line.
  const Case cases[] = {
      {"defender", PlayerTurnType::Cover, PlayerTurnEvent::Turn, true, false, true},
      {"defender who has taken", PlayerTurnType::Cover, PlayerTurnEvent::Trick, true, false, false},
      {"attacker before the first card", PlayerTurnType::Throw, PlayerTurnEvent::Turn, false, false,
       false},
      {"attacker after a card", PlayerTurnType::Throw, PlayerTurnEvent::Turn, true, true, false},
  };
  Players(2);
  Begin();
  core.gameState.gameTurn.playerturnindex = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts away the buttons of the previous case. OpenInput does not hide a button that does not
    // apply, so one left on would spoil the next check.
    gui->SetPrepareBegin();
    At(1).datagamescore.turntype = c.turntype;
    At(1).datagamescore.turnevent = c.turnevent;
    CardsOnField& field = core.gameState.cardsonfield;
    field.fieldlist.assign(2, Cards{});
    if (c.cardOnThrowline) field.fieldlist[0].cardslist.push_back(Card::Make(9, 1));
    view->OpenInput();
    EXPECT_EQ(gui->button_pass->activeSelf(), c.pass);
    EXPECT_EQ(gui->button_take->activeSelf(), c.take);
  }
  // The button that does not apply is left as it was.
  gui->button_take->SetActive(true);
  gui->OpenButtonPlayer();
  EXPECT_TRUE(gui->button_take->activeSelf());

  view->HideAllPanels();
  EXPECT_FALSE(gui->button_pass->activeSelf());
  EXPECT_FALSE(gui->button_take->activeSelf());
  EXPECT_FALSE(gui->button_result->activeSelf());
}

TEST_F(SeatsTest, BoardColourFadesAndRestartsFromWhereItIs) {
  Run(kFrame);
  Image& board = *gui->board;
  const Color green = kBoardColors[0];
  EXPECT_TRUE(Near(board.color, green));

  gui->SetBoardBGColor(1);
  // The choice is stored at once, before the fade has run.
  EXPECT_EQ(core.configSystem.boardbgcolor, 1);
  // Two frames, because the first one of a fade still shows the starting colour; the second is the
  // first to lie between the ends.
  Run(2 * kFrame);
  const Color between = board.color;
  EXPECT_FALSE(Near(between, green));
  EXPECT_FALSE(Near(between, kBoardColors[1]));

  // A second choice fades on from the colour the board has now, not from either end.
  gui->SetBoardBGColor(2);
  Run(kFrame);
  // The new fade begins at the current colour, so its first frame shows no jump.
  EXPECT_TRUE(Near(board.color, between));
  Run(GuiController::kColorFadeSeconds);
  EXPECT_TRUE(Near(board.color, kBoardColors[2]));
  EXPECT_EQ(core.configSystem.boardbgcolor, 2);

  // A colour that is not in the list changes nothing.
  gui->SetBoardBGColor(17);
  Run(1);
  EXPECT_TRUE(Near(board.color, kBoardColors[2]));
  EXPECT_EQ(core.configSystem.boardbgcolor, 2);
}

TEST_F(SeatsTest, RuleIconsShowTheSettings) {
  auto& rules = *gui->element().GetComponentInChildren<IconTypeGameController>();
  GameSettings settings;
  settings.throwall = PlayerTurnCount::Near;
  settings.trumpcount = PlayerTrumpCount::None;
  settings.reverce = true;
  settings.indexmaxplayers = 2;
  settings.robotplay = false;
  rules.UpdateIcons(settings);
  EXPECT_EQ(rules.throwicon->picture.name, "icons/throw_near");
  EXPECT_EQ(rules.trumpicon->picture.name, "icons/trump_none");
  EXPECT_EQ(rules.reverceicon->picture.name, "icons/transfer_on");
  // The settings hold an index, not a number of players, so the expected text goes through the
  // same conversion.
  EXPECT_EQ(rules.playercount->text, std::to_string(settings.MaxPlayers()));
  EXPECT_EQ(rules.cardscount->text, std::to_string(settings.MaxCardsDeck()));
  EXPECT_FALSE(rules.roboticon->element().activeSelf());
}

#ifdef DURAK_ASSETS_DIR
// Four seats on felt green: the person at the bottom, a bot on move with its ring, one that
// passed, and the fool with epaulettes and the longest name a player can have (it shrinks to stay
// on its plate); the pass and leave buttons.
TEST_F(SeatsTest, TableFramePicture) {
  // Set before SDL starts its video, so that the picture can be drawn on a machine without a
  // display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  sdl::PictureStore pictures(DURAK_ASSETS_DIR);
  // The interface keeps a bare pointer to this local store, so no frame may run once the test body
  // has ended.
  gui->pictures = &pictures;
  localization.Selectlang(Localization::kEnglish);
  Players(4);
  At(0).dataplayer.playername = "Anna";
  At(1).dataplayer.playername = "Bot Oleg";
  At(2).dataplayer.playername = "Bot Ivan";
  At(3).dataplayer.playername = "Konstantinopolsky Iv";
  At(0).datagamescore.score = 2;
  At(1).datagamescore.score = 1;
  At(2).datagamescore.turnevent = PlayerTurnEvent::Pass;
  At(2).datagamescore.score = 3;
  At(3).datagamescore.resultat = ScoreResultat::lose;
  // Epaulettes are stored as card indexes, here those of two sevens of different suits.
  At(3).datagamescore.epaulettesL = Card::Make(7, 0).cardindex;
  At(3).datagamescore.epaulettesR = Card::Make(7, 2).cardindex;
  At(1).datagamescore.turntype = PlayerTurnType::Cover;
  core.gameState.gameSettings.reverce = true;
  core.gameState.gameSettings.robotplay = true;
  Begin();
  core.gameState.gameTurn.playerturnindex = 1;
  view->TurnEnabled(At(1));
  // The length has to be set before the tick: 12 of 30 s fills the ring to 0.4, still yellow
  // because more than ten seconds are left.
  core.gameState.gameSettings.indextimerstarted = 2; // 30 s
  const TimerController::DataTimer timer;
  view->TimerTick(12, timer);
  // Switched on by hand, since the input is never opened here and seat 1 is defending.
  gui->button_pass->SetActive(true);

  const std::filesystem::path dir = DURAK_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "seats_table_frame.png").string();
  ASSERT_TRUE(sdl::RenderToPng(canvas, pictures, 720, 1280, path));
  // Reads the file back, so an unreadable picture fails the test as well as one that was not
  // written.
  sdl::SurfacePtr png(IMG_Load(path.c_str()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->w, 720);

  sdl::FontSet fonts;
  ASSERT_TRUE(fonts.ok());
  const Text& name = *Seat(3).nameplayer;
  const TextLayout layout = name.Layout(fonts);
  // The long name has to stay on one line, so fitting the plate's width comes from shrinking and
  // not from wrapping.
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_LE(layout.lines.front().width, name.element().RectSize().x);
}
#endif

} // namespace
} // namespace durak
