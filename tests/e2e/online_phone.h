#pragma once
// A phone of an online game on the app's own screen: the table screen as the app builds it, with
// the online client on the real durak-server and the online screens.
// Presses go to the menu's buttons, the online panel, the lobby rows, the question panel and the
// places where the person's cards lie; every phone of a test runs on its own driven clock, and
// PumpPhones steps them in turn while the network answers.

#include "app_table.h"
#include "base/credential_store.h"
#include "online/net_controller.h"
#include "online/online_rig.h"
#include "online/shared_state.h"
#include "platform/controls/input_field.h"
#include "platform/http/curl_http_client.h"
#include "screens/online/game_gui_table.h"
#include "screens/online/online_panel.h"
#include "screens/results/player_gui_table.h"
#include "server/server_process.h"
#include "table/icon_type_game_controller.h"

#include <chrono>

namespace durak::e2e {

using server::testing::kSecret;
using server::testing::ServerProcess;

class OnlinePhone {
public:
  static constexpr double kFrame = 1.0 / 32;

  // With a `storeDir`, the phone keeps its preferences and its secrets in files there, as the
  // app keeps them in its data directory; without one, in memory.
  OnlinePhone(uint16_t port, const std::string& model, uint64_t seed,
              PictureSource* pictures = nullptr, const char* locale = "ru_RU.UTF-8",
              const std::string& storeDir = {})
      : core(std::make_unique<CoreController>()), random_(seed) {
    setenv("LC_ALL", locale, 1);
    core->SetRandom(std::make_unique<SeededRandom>(seed));
    if (!storeDir.empty()) OpenStores(storeDir);
    core->log().SetSink([this](std::string_view line) { log.emplace_back(line); });
    Element& audio = canvas.AddChild("Audio");
    audio.AddComponent<AudioSource>(sound);
    audio.AddComponent<AudioController>(sound).AssignGeneratedClips();
    AppServices services;
    services.http = &noted;
    services.deployment.host = "http://127.0.0.1:" + std::to_string(port);
    services.deployment.secret_code = kSecret;
    screen = &TableScreen::Build(canvas, *core, localization, pictures, services);
    net = screen->net;
    online = screen->onlinePanel;
    net->guestName = [model](const std::string&) { return model; };
    net->openAddress = [this](const std::string& address) {
      opened.push_back(address);
      return true;
    };
    net->NetActionMessage.Add([this](const std::string& code) { codes.push_back(code); });
    loop.Step(0);
  }

  CoreController& model() { return *core; }
  GameState& state() { return core->gameState; }
  MenuController& menu() { return *screen->menu; }
  GameController& game() { return *screen->game; }
  AskPanel& ask() { return *screen->ask; }
  bool Shown(const Element* element) const { return element && element->ActiveInHierarchy(); }
  void Press(const Element& element) { InputSystem::Of(canvas).Tap(element); }
  bool Saw(const std::string& code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  std::vector<std::string> Popups(PopupMessage* popups) const {
    std::vector<std::string> texts;
    if (!popups) return texts;
    for (Element* chip : popups->messagelist) {
      if (auto* parts = chip->GetComponent<prefsettext>(); parts && parts->text)
        texts.push_back(parts->text->text);
    }
    if (popups->Once) {
      if (auto* parts = popups->Once->GetComponent<prefsettext>(); parts && parts->text)
        texts.push_back(parts->text->text);
    }
    return texts;
  }
  bool Told(const TextPair& text) const {
    for (PopupMessage* popups : {screen->menu->popupMessage, screen->popups}) {
      for (const std::string& shown : Popups(popups))
        if (shown == text.ru) return true;
    }
    return false;
  }

  void Frame(int waitMs) {
    http.WaitForActivity(waitMs);
    loop.Step(kFrame);
  }

  // The menu's online button, as a person presses it.
  void OpenOnline() {
    Element* button = menu().PanelMenu->Find("ToggleSelectGame/ButOnlineGame");
    ASSERT_TRUE(Shown(button));
    Press(*button);
  }
  // The settings the setup shows for an online game, as stored from an earlier one.
  void StoreOnlineSettings(int32_t players, bool robotplay) {
    GameSettings& settings = state().gameSettings;
    settings.indexgametype = GameType::Net;
    settings.indexmaxplayers = players - tables::offsetindexplayer;
    settings.indexmaxcardsindeck = 2;
    settings.robotplay = robotplay;
    core->saveController.GameSettingsSave();
  }
  bool InLobby() const { return Shown(online->ButMakeGame) && !Shown(online->blockcontent); }
  bool TableUp() const { return core->flagslocal.guiready && !Shown(screen->menu->PanelGUIMenu); }

  // The person of this phone, whenever the table opens his input: after his cards have come to
  // rest, a press on a random playable card, now and then the pass or take button instead, and
  // an answer to the transfer-or-cover question.
  void ActIfOnMove() {
    const Player* me = core->playersController.GetCurrentlyTurnPlayer();
    const bool mine = me && me->dataplayer.playerindex == core->localplayer.dataplayer.playerindex;
    if (!screen->tap->tapActive || !mine || game().GameOver()) {
      openedAt_.reset();
      return;
    }
    if (!openedAt_) openedAt_ = loop.Time();
    if (loop.Time() - *openedAt_ < kCardTravel + 0.1) return;
    openedAt_.reset();
    GuiController& gui = *screen->gui;
    Element* button = Shown(gui.button_take)   ? gui.button_take
                      : Shown(gui.button_pass) ? gui.button_pass
                                               : nullptr;
    const std::vector<Card> playable = core->logic.GetThrowCardsByTurnType(*me);
    if (button && (playable.empty() || random_() % 100 < 20)) {
      ++buttons;
      Press(*button);
      return;
    }
    if (playable.empty()) {
      ADD_FAILURE() << "input is open with no card to play and no button";
      return;
    }
    const Card card = playable[random_() % playable.size()];
    const GuiCard* object = screen->field->GetGuiCard(card);
    ASSERT_NE(object, nullptr);
    // A card still flying in, or wholly under the others, is tapped on a later frame.
    const std::optional<Vec2> seen = test::VisibleCentre(object->element());
    if (!seen) return;
    InputSystem::Of(canvas).Tap(*seen);
    ++cards;
    if (ask().IsShown()) {
      loop.RunFor(0.3, kFrame);
      const TextPair answer =
          random_() % 2 ? LocalizationText::index98_1 : LocalizationText::index98_2;
      if (Element* choice = FindButton(ask().element(), answer.ru)) Press(*choice);
    }
  }

  // What every phone must agree on of this one's state.
  GameState Shared() const { return online_testing::SharedState(core->gameState); }

  void OpenStores(const std::string& dir) {
    std::string error;
    auto prefs = SqlitePreferenceStore::Open(dir + "/preferences.sqlite", &error);
    EXPECT_TRUE(prefs) << error;
    if (prefs) core->SetPreferences(std::move(prefs));
    auto secrets = FileCredentialStore::Open(dir, &error);
    EXPECT_TRUE(secrets) << error;
    if (secrets) core->SetCredentials(std::move(secrets));
  }

  // Members that components point at come first, so that they outlive the canvas.
  std::unique_ptr<CoreController> core;
  RecordingAudioDevice sound;
  Localization localization;
  Loop loop;
  CurlHttpClient http{loop};
  online_testing::CountingHttp noted{http};
  Canvas canvas{loop};
  TableScreen* screen = nullptr;
  NetController* net = nullptr;
  OnlinePanel* online = nullptr;
  std::vector<std::string> codes;
  std::vector<std::string> log;
  std::vector<std::string> opened;
  int32_t cards = 0, buttons = 0;

private:
  std::mt19937_64 random_;
  std::optional<double> openedAt_;
};

// Frames of every phone in turn until done() or `realSeconds` of wall time; with `play`, the
// people on move act between frames.
inline bool PumpPhones(const std::vector<OnlinePhone*>& phones, const std::function<bool()>& done,
                       double realSeconds = 30, bool play = false) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(realSeconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (OnlinePhone* phone : phones) {
      phone->Frame(1);
      if (play) phone->ActIfOnMove();
    }
  }
  return true;
}

inline std::string ShortList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items)
    text += item + " ";
  return text;
}

} // namespace durak::e2e
