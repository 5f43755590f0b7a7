#include "app/table_screen.h"

#include "app/app_paths.h"
#include "effects/look.h"
#include "effects/text_effects.h"
#include "flow/game_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "online/net_controller.h"
#include "platform/ads/rewarded_ads.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/coins/coin_shop.h"
#include "screens/coins/rewarded_ad_controller.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "screens/menu/menu_controller.h"
#include "screens/menu/menu_layout.h"
#include "screens/online/online_layout.h"
#include "screens/online/online_panel.h"
#include "screens/results/net_score_gui.h"
#include "screens/results/result_game.h"
#include "screens/results/score_board.h"
#include "sound/audio_controller.h"
#include "table/gui_controller.h"
#include "table/gui_field.h"
#include "table/gui_place_players.h"
#include "table/player_gui.h"
#include "table/tap_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"

namespace durak {

using namespace tablelayout;
using panel_kit::FitSafeArea;
using panel_kit::Stretch;

namespace {

constexpr const char* kAskTemplate = "prefAskPanel";

std::string Say(const TextPair& text, int32_t language) {
  return std::string(text.In(language));
}

// A game picked up where it was left (a resumed one) is no new start: a card has left the deal
// for the table or the discard pile, or the hands are no longer all alike.
bool ResumedGame(const CardsOnField& field) {
  if (!field.beatoff.Empty()) return true;
  for (const Cards& line : field.fieldlist)
    if (!line.Empty()) return true;
  for (const Cards& hand : field.cardshandlist)
    if (hand.Count() != field.cardshandlist.front().Count()) return true;
  return false;
}

// The frame's plain plates get the rounded corners of the screens' buttons; the plate's own image
// stays, clear, to take the presses.
void RoundPlate(Element& element, float radius) {
  auto* image = element.GetComponent<Image>();
  if (!image) return;
  const Color color = image->color;
  image->color.a = 0;
  RoundedImage::Build(element, color, radius);
  if (Element* shape = element.Find("Shape")) shape->SetAsFirstSibling();
}

// The seats' panel, the pivots of the badges about their points, and where pass, take and the
// timer stand.
void LayOutFrame(GuiController& gui, GUIPlacePlayers& seats) {
  Element& panel = *seats.PanelPlayersIcons;
  Stretch(panel);
  panel.SetOffsetMin({0, kBottomMargin});
  panel.SetOffsetMax({0, -(kBadgeTop + kBacksBelowBadge)});
  seats.toppivot = {0.5f, 0.5f - kBacksBelowBadge / PlayerGUI::kHeight};
  seats.bottompivot = {0.5f - kPersonBadgeX / PlayerGUI::kWidth, 0.5f};

  for (Element* button : {gui.button_pass, gui.button_take}) {
    button->SetAnchors({1, 0}, {1, 0});
    button->pivot = {1, 0};
    button->anchoredPosition = {-16, kPlayButtonsBottom};
  }
  Element& timer = *gui.timer;
  timer.SetAnchors({0.5f, 0}, {0.5f, 0});
  timer.pivot = {0.5f, 0.5f};
  timer.anchoredPosition = kTimerPosition;
  timer.sizeDelta = kTimerSize;
  if (Element* text = timer.Find("text")) {
    if (auto* label = text->GetComponent<Text>()) label->fontSize = kTimerFontSize;
  }
  for (Element* plate : {gui.button_pass, gui.button_take, gui.button_leave, gui.timer})
    RoundPlate(*plate, look::kButtonRadius);
}

// The advert's own texts follow the app's language.
class AdvertLanguage : public Component {
public:
  AdvertLanguage(Localization& localization, ads::RewardedAdsStandIn& adverts)
      : adverts_(&adverts), registration_(localization) {}

protected:
  void OnEnable() override {
    registration_.Register([this] { Apply(); });
    Apply();
  }

private:
  void Apply() { adverts_->behaviour.language = registration_.localization().selectlang(); }

  ads::RewardedAdsStandIn* adverts_;
  LanguageRegistration registration_;
};

} // namespace

TableScreen& TableScreen::Build(Canvas& canvas, CoreController& core, Localization& localization,
                                PictureSource* pictures, const AppServices& services) {
  // Multi-touch off, the screen kept on, no vsync; the frame rate stays the main loop's own.
  canvas.AddChild("FrameSettings").AddComponent<FPSAction>(services.display);
  Element& screen = canvas.AddChild("Table");
  FitSafeArea(screen, canvas);
  GuiController& gui = GuiController::Build(screen, core, &localization, pictures);
  GUIPlacePlayers& seats = *gui.gUIPlacePlayers;
  LayOutFrame(gui, seats);

  // The cards lie over the seats (they fly across the badges) and under the buttons.
  Element& fieldElement = screen.AddChild("Field");
  fieldElement.SetSiblingIndex(seats.PanelPlayersIcons->SiblingIndex() + 1);
  fieldElement.SetAnchors({0.5f, 0}, {0.5f, 1});
  fieldElement.sizeDelta = {kFieldWidth, 0};
  fieldElement.anchoredPosition = {0, -kFieldDrop};
  auto& field = fieldElement.AddComponent<GUIField>(core);
  field.layercenter->sizeDelta = kCenterArea;
  field.guiController = &gui;
  field.gUIPlacePlayers = &seats;
  seats.fieldOrigin = field.layerdeck;
  gui.gUIFieldController = &field;

  // Every press on the table reaches the input surface; the move input decides what it means.
  Element& surface = screen.AddChild("TapSurface");
  Stretch(surface);
  auto& tap = surface.AddComponent<TapController>();
  auto& action = surface.AddComponent<ActionController>(core);
  action.tapController = &tap;

  PopupMessage& popups = AddPopupMessage(screen, core);
  popups.content->anchoredPosition = {0, -kPopupTop};
  popups.panelPlayersIcons = seats.PanelPlayersIcons;
  popups.netmesspoint = [&seats](int32_t indexplayer) -> Element* {
    PlayerGUI* seat = seats.GetPlayerGui(indexplayer);
    return seat ? seat->netmesspoint : nullptr;
  };
  gui.popupMessage = &popups;

  auto& game = screen.AddComponent<GameController>(core);
  auto& self = screen.AddComponent<TableScreen>(core);
  self.localization = &localization;
  self.screen = &screen;
  self.gui = &gui;
  self.seats = &seats;
  self.field = &field;
  self.tap = &tap;
  self.action = &action;
  self.game = &game;
  self.popups = &popups;
  self.view_ = std::make_unique<TableView>(gui, &self);
  game.AttachView(*self.view_);
  action.askPanel = &self;

  MenuController& menu = BuildMenu(canvas, core, localization, {&gui, services.metrics});
  menu.gameController = &game;
  menu.devicelanguage = app::DeviceLanguage();
  self.menu = &menu;

  if (!canvas.FindTemplate(kAskTemplate)) {
    Element& made = BuildAskPanelTemplate(canvas);
    // The answers are copies of this button: they click like every other button.
    if (Element* answer = made.Find("ImageBG/Viewport/Content/Answer")) {
      if (auto* button = answer->GetComponent<Button>()) {
        button->clickSound = [&canvas] {
          if (AudioController* audio = AudioController::Instance(canvas)) audio->PlayButton();
        };
      }
    }
  }
  Element* panel = canvas.Instantiate(kAskTemplate, canvas);
  self.ask = panel ? panel->GetComponent<AskPanel>() : nullptr;
  menu.askPanel = self.ask;
  menu.PanelAskGame = panel;
  if (menu.coinShop) menu.coinShop->askPanel = self.ask;

  // The adverts cover everything else; the app's side of them lives on their layer.
  ads::RewardedAdsStandIn& adverts = ads::RewardedAdsStandIn::Build(canvas);
  adverts.element().AddComponent<AdvertLanguage>(localization, adverts);
  adverts.element().AddComponent<RewardedAdController>(adverts, services.advertUnit);
  self.adverts = &adverts;

  if (services.http) {
    NetController& net = canvas.AddChild("Net").AddComponent<NetController>(core, *services.http);
    net.ApplySettings(services.deployment);
    // Before the first frame: the turn loop makes online games only through its client.
    game.netController = &net;
    gui.netController = &net;
    Element& panels = menu.PanelStartSetting && menu.PanelStartSetting->parent()
                          ? *menu.PanelStartSetting->parent()
                          : *menu.PanelGUIMenu;
    OnlinePanel& online = BuildOnlineScreens(panels, core, net, localization,
                                             {&menu, &gui, self.ask, menu.popupMessage});
    menu.onlinePanel = &online;
    // The menu shows, hides and leaves these panels by its own names for them.
    menu.PanelOnline = online.PanelOnline;
    menu.PanelLogin = online.PanelLogin;
    menu.ButMakeGame = online.ButMakeGame;
    // The boards' and the statistics panel's online lists and pictures come from the client.
    auto picture = [&net](const std::string& netindex, std::function<void(const Picture&)> done) {
      net.GetNetTexture2D(
          netindex,
          [done = std::move(done)](const std::optional<Picture>& fetched) {
            if (done) done(fetched.value_or(Picture{}));
          },
          0);
    };
    if (ScoreBoard* board = menu.scoreBoard) {
      board->GetOnlineScore = [&net](std::function<void(const ScoreBoard::BestPlayers&)> done) {
        net.GetOnlineScore(std::move(done));
      };
      board->GetNetTexture2D = picture;
    }
    if (menu.netScoreGUI) menu.netScoreGUI->GetNetTexture2D = picture;
    self.net = &net;
    self.onlinePanel = &online;
  }
  return self;
}

int32_t TableScreen::Language() const {
  return localization ? localization->selectlang() : Localization::kRussian;
}

void TableScreen::Activated(GameController& gameController) {
  gui->gameController = &gameController;
  gui->timerController = gameController.timerController;
  gui->menuController = menu;
  gui->actionController = action;
  action->gameController = &gameController;
  action->guifield = field;
  gui->onLeave = [&gameController] { gameController.ActionEndGame(); };
  view_->audio = AudioController::Instance(canvas());
}

void TableScreen::CloseInput() {
  tap->tapActive = false;
  action->PrepareAction();
}

void TableScreen::OpenInput() {
  tap->tapActive = true;
  if (view_->audio) view_->audio->PlayVibro();
}

void TableScreen::BeginGame() {
  menu->HideAskPanel();
  menu->SetActiveMainMenuPanel(false);
  for (Element* button : {menu->ButPlayAgain, menu->ButEndGame}) {
    if (button) button->SetActive(false);
  }
  popups->CloseOnceMessage();
  gui->SetBoardBGColor();
  gui->SetTimerText("", Color{0, 0, 0, 0});
  gui->timer->SetActive(false);
  field->MakesOnField();
  if (coreController->gameState.gameSettings.indexgametype == GameType::Net) ShowOnlinePictures();
}

void TableScreen::ShowOnlinePictures() {
  const CoreController& core = *coreController;
  const int32_t localSeat = core.localplayer.dataplayer.playerindex;
  for (const Player& player : core.gameState.players.playerslist) {
    const int32_t seat = player.dataplayer.playerindex;
    if (seat == localSeat && onlinePanel) {
      if (Picture logo = onlinePanel->GetLocalPlayerLogo(); !logo.empty())
        seats->SetPlayerLogo(player, logo);
    }
    const std::string netindex = player.netdatalogin.netindex;
    if (!net || netindex.empty()) continue;
    net->GetNetTexture2D(
        netindex,
        [this, life = std::weak_ptr<int>(life_), seat,
         netindex](const std::optional<Picture>& picture) {
          if (life.expired() || !picture) return;
          // The seat may have been given to someone else since, or the game left.
          const Player* now = coreController->gameState.players.At(seat);
          if (!now || now->netdatalogin.netindex != netindex) return;
          seats->SetPlayerLogo(*now, *picture);
        },
        0);
  }
}

void TableScreen::OpeningMessages(bool underFool) {
  if (!ResumedGame(coreController->gameState.cardsonfield))
    popups->SetTextFast(Say(LocalizationText::index49, Language()), 2);
  if (underFool) popups->SetTextFast(Say(LocalizationText::index50_5, Language()), 2);
}

void TableScreen::UpdateField() {
  field->UpdateField();
}

void TableScreen::TimerTick(int32_t seconds, const TimerController::DataTimer& timer) {
  // A counted turn shows its clock on every device, so that the end of the time is foreseen.
  if (seconds >= 0) gui->timer->SetActive(true);
  if (timer.flagEndTimer) {
    popups->SetTextFast(Say(LocalizationText::index12, Language()), 0);
    menu->HideAskPanel();
  }
  if (seconds == 10 && view_->audio) view_->audio->PlayVibro();
  // A pending transfer-or-cover question closes before the time is up.
  if (seconds == 3) menu->HideAskPanel();
}

void TableScreen::NetMessage(const std::string& text, int32_t seat) {
  popups->SetNetMessage(LocalizationText::GetTranslate(text, Language()), seat, 3);
}

void TableScreen::ShowPlayerCard(const Player& player) {
  menu->PlayerLogoClick(player);
}

void TableScreen::UpdateScores() {
  if (menu->netScoreGUI) menu->netScoreGUI->UpdateScores();
}

void TableScreen::ShowResult(const std::vector<Player>& results, bool online) {
  if (AudioController* audio = view_->audio) audio->PlayEndGame();
  popups->SetTextFast(Say(LocalizationText::index23, Language()), 2);
  popups->FastClear();
  if (Element* button = online ? menu->ButEndGame : menu->ButPlayAgain) button->SetActive(true);
  // The results take the place of a player card still open; a tap on a badge brings one back.
  if (menu->netScoreGUI) menu->netScoreGUI->Close();
  menu->ShowResult(results);
  gui->SetTimerText(LocalizationText::ResultLabel(ScoreResultat::endgame, Language()),
                    gui->timerdefaultcolor);
  gui->timer->SetActive(true);
}

void TableScreen::ShowFairDeal(bool verified) {
  if (menu->resultGame) menu->resultGame->ShowFairDeal(verified);
}

void TableScreen::AskEndGame(std::function<void()> leave) {
  if (!ask) {
    leave();
    return;
  }
  ask->SetAskPanel([leave = std::move(leave)](int32_t) { leave(); }, [] {},
                   Say(LocalizationText::index24, Language()),
                   Say(LocalizationText::index1, Language()),
                   {Say(LocalizationText::index2, Language())}, true);
  menu->ShowAskPanel();
}

void TableScreen::LeftGame(bool online) {
  menu->SetActiveMainMenuPanel(true);
  if (online) menu->ActionPreparePanelStartSetting(GameType::Net);
  popups->DestroyAllPop();
}

void TableScreen::AskReverceOrCover(std::function<void(int32_t answer)> answer) {
  if (!ask) {
    answer(ActionController::kAnswerReverce);
    return;
  }
  ask->SetAskPanel(
      [answer](int32_t index) { answer(index); }, [answer] { answer(-1); },
      Say(LocalizationText::index98_0, Language()), Say(LocalizationText::index1, Language()),
      {Say(LocalizationText::index98_1, Language()), Say(LocalizationText::index98_2, Language())},
      true);
  menu->ShowAskPanel();
}

} // namespace durak
