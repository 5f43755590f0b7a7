// The player menu of an online table on the app's own screen, with its online client: what a
// tap on each kind of badge offers, the phrase and complaint dialogs, and the actions that are
// offered once per game. The table comes up the way a polled state brings it; the client posts
// to a port where nothing listens (what the server makes of the posts is tested online).

#include "e2e/app_table.h"

#include "model/game_setup.h"
#include "online/net_controller.h"
#include "platform/controls/scroll_view.h"
#include "platform/http/curl_http_client.h"
#include "screens/results/net_score_gui.h"

namespace durak::e2e {
namespace {

namespace text = LocalizationText;

// Seat 0 is the local player; seat 2 a bot.
struct Seat {
  const char* name;
  const char* netindex;
  int32_t playertype;
};
constexpr Seat kSeats[] = {{"Anna", "11", PlayerType::Online},
                           {"Vera", "12", PlayerType::Online},
                           {"Bot", "", PlayerType::CPU},
                           {"Oleg", "13", PlayerType::Online}};
constexpr int32_t kConfirmed = 2;

class OnlineTable {
public:
  static constexpr double kFrame = 1.0 / 32;

  OnlineTable() : core(std::make_unique<CoreController>()) {
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    core->SetRandom(std::make_unique<SeededRandom>(3));
    Element& audio = canvas.AddChild("Audio");
    audio.AddComponent<AudioSource>(sound);
    audio.AddComponent<AudioController>(sound).AssignGeneratedClips();
    AppServices services;
    services.http = &http;
    services.deployment.host = "http://127.0.0.1:1";
    screen = &TableScreen::Build(canvas, *core, localization, nullptr, services);
    loop.Step(0);
    Run(AppTable::kPanelFade);
  }

  GameState& state() { return core->gameState; }
  MenuController& menu() { return *screen->menu; }
  AskPanel& ask() { return *screen->ask; }
  NetController& net() { return *screen->net; }
  Player& At(int32_t seat) { return *state().players.At(seat); }
  void Run(double seconds) { loop.RunFor(seconds, kFrame); }
  void Press(const Element& element) {
    InputSystem::Of(canvas).Tap(element);
    Run(AppTable::kPanelFade);
  }

  // A game of the four seats, every account confirmed, Vera on move, as the table poll brings
  // it; the table is set up by the dispatcher as for any new game.
  GameState Dealt() {
    setup::ResetCounters(*core);
    GameSettings& settings = state().gameSettings;
    settings.indexgametype = GameType::Net;
    settings.indexmaxplayers = 4 - tables::offsetindexplayer;
    settings.indexmaxcardsindeck = 2;
    settings.robotplay = true;
    setup::PrepareGame(*core);
    GameState dealt = state();
    for (int32_t k = 0; k < 4; ++k) {
      Player& player = *dealt.players.At(k);
      player.dataplayer.playername = kSeats[k].name;
      player.dataplayer.playertype = kSeats[k].playertype;
      player.netdatalogin.netindex = kSeats[k].netindex;
      player.netparameters.activation = kSeats[k].playertype == PlayerType::CPU ? 0 : kConfirmed;
    }
    dealt.gameTurn.gameturnindex = 1;
    dealt.gameTurn.gameturnevent = GameTurnEvent::turnplayers;
    dealt.gameTurn.playerturnindex = 1;
    return dealt;
  }
  void Begin(const GameState& dealt) {
    setup::ResetCounters(*core);
    core->localplayer = *dealt.players.At(0);
    core->serverController.ServerReceptionOnBoard(dealt);
    // The seats fade in one after another.
    Run(1);
  }
  // The local player's record follows his seat, as the account data leaves it.
  void SetLocalActivation(int32_t activation) {
    core->localplayer.netparameters.activation = activation;
    At(0).netparameters.activation = activation;
  }

  void TapBadge(int32_t seat) {
    PlayerGUI* badge = screen->seats->GetPlayerGui(seat);
    ASSERT_TRUE(badge && badge->playerIconGUI && badge->playerIconGUI->UserImage);
    Press(badge->playerIconGUI->UserImage->element());
  }
  std::vector<std::string> Buttons() {
    std::vector<std::string> labels;
    for (Element* button : ask().buttons) {
      if (Element* label = button->Find("Label"))
        labels.push_back(label->GetComponent<Text>()->text);
    }
    return labels;
  }
  Element* Button(const TextPair& label) {
    for (Element* button : ask().buttons) {
      Element* shown = button->Find("Label");
      if (shown && shown->GetComponent<Text>()->text == label.In(menu().Language())) return button;
    }
    return nullptr;
  }
  void PressButton(const TextPair& label) {
    Element* button = Button(label);
    ASSERT_NE(button, nullptr) << label.en;
    Press(*button);
  }
  // Whether a chip of the table's pop-ups shows the text.
  bool Told(std::string_view shown) {
    for (Element* chip : screen->popups->messagelist) {
      auto* parts = chip->GetComponent<prefsettext>();
      if (parts && parts->text->text == shown && !chip->destroyPending()) return true;
    }
    return false;
  }
  // A tap on the question's backdrop, near the screen's edge, away from the panel.
  void TapBeside() {
    const Element& backdrop = *ask().element().Find("ButtonBG");
    InputSystem::Of(canvas).Tap(backdrop.WorldTransform().Apply(
        (Vec2{0.5f, 0.95f} - backdrop.pivot) * backdrop.RectSize()));
    Run(AppTable::kPanelFade);
  }
  // A finger's drag over the panel's column of answers, by `distance` upwards.
  void DragAnswers(float distance) {
    const Element& viewport = *ask().content->parent();
    const Vec2 centre =
        viewport.WorldTransform().Apply((Vec2{0.5f, 0.5f} - viewport.pivot) * viewport.RectSize());
    InputSystem::Of(canvas).Drag(centre, centre + Vec2{0, distance}, 8);
    Run(AppTable::kPanelFade);
  }
  // The statistics panel shows the seat's player, with no question over it; it is closed.
  bool StatisticsOf(int32_t seat) {
    NetScoreGUI* stats = menu().netScoreGUI;
    const bool shown = !ask().IsShown() && stats && stats->IsShown() &&
                       stats->ShownPlayer().dataplayer.playername == At(seat).dataplayer.playername;
    if (stats) stats->Close();
    Run(AppTable::kPanelFade);
    return shown;
  }
  const NetController::SenderCounter& Sent() { return net().senderCounter; }

  // Members that components point at come first, so that they outlive the canvas.
  std::unique_ptr<CoreController> core;
  RecordingAudioDevice sound;
  Localization localization;
  Loop loop;
  CurlHttpClient http{loop};
  Canvas canvas{loop};
  TableScreen* screen = nullptr;
};

class PlayerMenuTest : public ::testing::Test {
protected:
  OnlineTable table;
};

const std::vector<std::string> kStatistics{"СТАТИСТИКА"};
const std::vector<std::string> kChat{"СТАТИСТИКА", "Сообщение"};
const std::vector<std::string> kAll{"СТАТИСТИКА", "Сообщение", "Добавить в друзья...", "Лайк...",
                                    "Жалоба..."};

TEST_F(PlayerMenuTest, TapsThatOnlyOpenTheStatistics) {
  struct Case {
    const char* what;
    int32_t seat;
    std::function<void(GameState&)> change;
  };
  const Case cases[] = {
      {"a local game", 1, [](GameState& s) { s.gameSettings.indexgametype = GameType::Friend; }},
      {"a bot", 2, [](GameState&) {}},
      {"a player who is out", 1,
       [](GameState& s) { s.players.At(1)->datagamescore.resultat = ScoreResultat::outgame; }},
      {"a game not started", 1, [](GameState& s) { s.gameTurn.gameturnindex = 0; }},
      {"a finished game", 1, [](GameState& s) { s.gameTurn.gameFinishStatus.finishgame = 1; }},
  };
  table.Begin(table.Dealt());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GameState before = table.state();
    c.change(table.state());
    table.TapBadge(c.seat);
    EXPECT_TRUE(table.StatisticsOf(c.seat));
    table.state() = before;
  }
  // The same badge in the running game opens the menu.
  table.TapBadge(1);
  EXPECT_TRUE(table.ask().IsShown());
}

TEST(PlayerMenuOffline, WithoutAnOnlineClientATapOpensTheStatistics) {
  AppTable offline(4);
  offline.Run(AppTable::kPanelFade);
  GameState& state = offline.state();
  state.gameSettings.indexgametype = GameType::Net;
  state.gameTurn.gameturnindex = 3;
  Player player;
  player.dataplayer.playertype = PlayerType::Online;
  player.netdatalogin.netindex = "12";
  player.dataplayer.playername = "Vera";
  offline.menu().ActionSendMessage(player);
  offline.Run(AppTable::kPanelFade);
  EXPECT_FALSE(offline.QuestionShown());
  NetScoreGUI* stats = offline.menu().netScoreGUI;
  ASSERT_NE(stats, nullptr);
  EXPECT_TRUE(stats->IsShown());
  EXPECT_EQ(stats->ShownPlayer().dataplayer.playername, "Vera");
}

TEST_F(PlayerMenuTest, WhatTheMenuOffers) {
  struct Case {
    const char* what;
    int32_t seat;
    int32_t localActivation, tappedActivation;
    bool alreadyFriends, alreadyLiked, complained;
    const char* title;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"one's own badge", 0, kConfirmed, kConfirmed, false, false, false, "Это я: Anna",
       kStatistics},
      {"a guest taps", 1, 0, kConfirmed, false, false, false, "Vera", kChat},
      {"an unconfirmed account taps", 1, 1, kConfirmed, false, false, false, "Vera", kChat},
      {"a guest is tapped", 1, kConfirmed, 0, false, false, false, "Vera", kChat},
      {"an unconfirmed account is tapped", 1, kConfirmed, 1, false, false, false, "Vera", kChat},
      {"both confirmed", 1, kConfirmed, kConfirmed, false, false, false, "Vera", kAll},
      {"already friends",
       1,
       kConfirmed,
       kConfirmed,
       true,
       false,
       false,
       "Vera",
       {"СТАТИСТИКА", "Сообщение", "Лайк...", "Жалоба..."}},
      {"already liked",
       1,
       kConfirmed,
       kConfirmed,
       false,
       true,
       false,
       "Vera",
       {"СТАТИСТИКА", "Сообщение", "Добавить в друзья...", "Жалоба..."}},
      {"a complaint sent", 3, kConfirmed, kConfirmed, true, true, true, "Oleg", kChat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameState dealt = table.Dealt();
    Player& tapped = *dealt.players.At(c.seat);
    tapped.netparameters.activation = c.tappedActivation;
    // Other ids around the local one, so that only the local id itself counts.
    if (c.alreadyFriends)
      tapped.netparameters.friendslistindex = {7, 11, 110};
    else
      tapped.netparameters.friendslistindex = {7, 110, 1};
    if (c.alreadyLiked)
      tapped.netparameters.likerslistindex = {11};
    else
      tapped.netparameters.likerslistindex = {111};
    table.Begin(dealt);
    table.SetLocalActivation(c.localActivation);
    table.net().senderCounter.sendclaim = c.complained ? 1 : 0;
    table.TapBadge(c.seat);
    ASSERT_TRUE(table.ask().IsShown());
    EXPECT_EQ(table.ask().title->text, c.title);
    EXPECT_EQ(table.Buttons(), c.buttons);
    // A tap beside the panel closes it.
    table.TapBeside();
    EXPECT_FALSE(table.ask().IsShown());
  }
}

TEST_F(PlayerMenuTest, StatisticsFromTheMenuAndTheMenuInEnglish) {
  table.Begin(table.Dealt());
  table.TapBadge(1);
  table.PressButton(text::index57);
  EXPECT_TRUE(table.StatisticsOf(1));

  table.menu().AskSelectLang(Localization::kEnglish);
  table.TapBadge(0);
  EXPECT_EQ(table.ask().title->text, "This is me: Anna");
  EXPECT_EQ(table.Buttons(), std::vector<std::string>{"STATISTICS"});
  table.menu().HideAskPanel();
  table.TapBadge(3);
  EXPECT_EQ(table.Buttons(),
            (std::vector<std::string>{"STATISTICS", "Message", "Add friends list...", "Like...",
                                      "\u0421omplain..."}));
}

TEST_F(PlayerMenuTest, ThePhraseDialogOffersTheTwentyPhrasesInTheCurrentLanguage) {
  for (int32_t language : {Localization::kRussian, Localization::kEnglish}) {
    SCOPED_TRACE(language);
    table.menu().AskSelectLang(language);
    table.Begin(table.Dealt());
    table.TapBadge(1);
    table.PressButton(text::index54);
    ASSERT_TRUE(table.ask().IsShown());
    EXPECT_EQ(table.ask().title->text, text::index54.In(language));
    std::vector<std::string> phrases;
    for (std::string_view phrase : text::index100(language))
      phrases.emplace_back(phrase);
    EXPECT_EQ(table.Buttons(), phrases) << "no cancel button either";

    // The last phrase, once a finger has scrolled down to it, closes the dialog; a phrase is
    // not announced on one's own table.
    table.DragAnswers(2000);
    table.Press(*table.ask().buttons.back());
    EXPECT_FALSE(table.ask().IsShown());
    EXPECT_FALSE(table.Told(phrases.back()));
  }
}

TEST_F(PlayerMenuTest, FriendRequestLikeAndComplaintAreOfferedOncePerGame) {
  table.Begin(table.Dealt());
  table.TapBadge(1);
  table.PressButton(text::index56);
  EXPECT_FALSE(table.ask().IsShown());
  EXPECT_EQ(table.Sent().sendfriend, 1);
  table.TapBadge(1);
  table.PressButton(text::index76);
  EXPECT_EQ(table.Sent().sendlike, 1);
  EXPECT_TRUE(table.Told("Мы друзья..."));
  EXPECT_TRUE(table.Told("Лайк..."));

  // The complaint asks first; cancelling sends nothing.
  table.TapBadge(1);
  table.PressButton(text::index55);
  ASSERT_TRUE(table.ask().IsShown());
  EXPECT_EQ(table.ask().title->text, "Хотите отправить жалобу на игрока?");
  EXPECT_EQ(table.Buttons(), (std::vector<std::string>{"Да", "Отмена"}));
  table.PressButton(text::index1);
  EXPECT_FALSE(table.ask().IsShown());
  EXPECT_EQ(table.Sent().sendclaim, 0);
  table.TapBadge(1);
  table.PressButton(text::index55);
  table.PressButton(text::index2);
  EXPECT_FALSE(table.ask().IsShown());
  EXPECT_EQ(table.Sent().sendclaim, 1);
  EXPECT_TRUE(table.Told("Жалоба..."));

  // Whoever is tapped next, none of the three is offered again in this game.
  table.TapBadge(3);
  EXPECT_EQ(table.Buttons(), kChat);
  table.menu().HideAskPanel();

  // The next game's table set-up offers them again.
  table.Begin(table.Dealt());
  table.TapBadge(3);
  EXPECT_EQ(table.Buttons(), kAll);
}

} // namespace
} // namespace durak::e2e
