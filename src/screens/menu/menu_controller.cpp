/*
 * Drives the menu: it loads the stored configuration, brings the controls into line with it, opens
 * and closes the panels and prepares a game. Option handlers write one setting, then redraw the
 * controls and save. A game goes from ActionPreparePanelStartSetting, which loads and repairs the
 * settings, either through ResumeSavedGame or through the setup panel and ActionStartSettingGame;
 * both seat the bots before ServerSendBegin. Start has to run first, as it loads the configuration
 * the handlers change. Panels and helpers are mostly optional pointers, so many methods do nothing
 * when theirs is null.
 */
#include "screens/menu/menu_controller.h"

#include "base/app_version.h"
#include "effects/tweens.h"
#include "flow/timer_controller.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/online_client.h"
#include "model/settings_rules.h"
#include "model/state_check.h"
#include "model/store_keys.h"
#include "model/stored_record.h"
#include "platform/canvas.h"
#include "platform/controls/dropdown.h"
#include "platform/controls/toggle.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/coins/coin_shop.h"
#include "screens/dialogs/ask_panel.h"
#include "screens/dialogs/popup_message.h"
#include "screens/looks/card_looks.h"
#include "screens/looks/random_cards_menu.h"
#include "screens/menu/player_menu.h"
#include "screens/online/online_panel.h"
#include "screens/results/net_score_gui.h"
#include "screens/results/player_name_list.h"
#include "screens/results/result_game.h"
#include "screens/results/score_board.h"
#include "screens/tutorial/tutorial.h"
#include "sound/audio_controller.h"
#include "table/gui_controller.h"
#include "table/gui_place_players.h"
#include "table/icon_type_game_controller.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <string>
#include <utility>

namespace durak {

namespace {

using settings_rules::kCardsInHand;
using settings_rules::kMaxPlayers;
using settings_rules::kMinPlayers;
// Both limits replace whatever a stored record holds each time a game is prepared.
constexpr int32_t kFixedRubber = 100000;
constexpr int32_t kFixedScore = 100000;
// Holds both languages at once, so the question reads the same whichever one is in force.
constexpr const char* kLanguageTitle = "Выбор языка\nSelect language";
constexpr const char* kLanguageAnswers[] = {"РУС", "ENG"};

// Looked up by indexgametype in ShowSettings, so the order must follow the GameType values.
constexpr TextPair kSetupTitles[GameType::Count] = {{"Одиночная игра", "Single game"},
                                                    {"Игра с друзьями", "Game with friends"},
                                                    {"Онлайн игра", "Online game"},
                                                    {"Обучение", "Tutorial"}};

// The highest position in a table of that size, used as the upper bound when an option is clamped.
int32_t Last(size_t size) {
  return static_cast<int32_t>(size) - 1;
}

void Shown(Element* element, bool shown) {
  if (element) element->SetActive(shown);
}

} // namespace

// Without a localization the texts come out in Russian.
int32_t MenuController::Language() const {
  return localization ? localization->selectlang() : Localization::kRussian;
}

std::string MenuController::Say(const TextPair& text) const {
  return std::string(text.In(Language()));
}

void MenuController::Start() {
  CoreController& core = *coreController;
  ConfigSystem& config = core.configSystem;
  if (guiController && guiController->gUIPlacePlayers) {
    guiController->gUIPlacePlayers->GUIControllerOutPlayerLogoClick.Add(
        [this](const Player& player) { ActionSendMessage(player); });
  }
  if (versionthis) versionthis->text = "v." + AppVersion();

  // With no stored configuration the names are rebuilt from number 1 up to limitplayers, held
  // between 0 and kMaxPlayers. The loop after ShopLoad fills the remaining seats, so from then on
  // each possible seat has a name.
  if (!core.saveController.ConfigLoad()) {
    config.playernames.clear();
    for (int32_t k = 1; k <= std::clamp(config.limitplayers, 0, kMaxPlayers); ++k)
      config.playernames.push_back("\u2116" + std::to_string(k));
  }
  core.saveController.ShopLoad();
  // A record from an older app may name fewer seats than a game can have.
  for (auto k = static_cast<int32_t>(config.playernames.size()); k < kMaxPlayers; ++k)
    config.playernames.push_back("\u2116" + std::to_string(k + 1));

  if (localization) {
    // The language is switched before the event goes out, so listeners that ask for it get the new
    // one.
    localization->Selectlang(config.systemlanguage);
    localization->GlobalChangeLang.Raise();
  }
  AudioController* audio = AudioController::Instance(canvas());
  if (audio) {
    audio->SetSFX(config.sfx);
    // Set as a plain field, unlike in SetVibro, so starting the app does not call PlayVibro.
    audio->vibro = config.vibro;
    audio->SetMusic(config.music);
  }
  if (cardLooks) {
    cardLooks->ApplyStored();
  } else {
    // The fallback uses the ordinary selection methods, which also save the configuration; the
    // face choice remakes the table's card faces too.
    SelectShirtCard(config.selectshirt);
    SelectFaceCard(config.selectface);
  }

  // The entries stand in the same order as `states` below; one index picks the toggles, the
  // handler and the value.
  const std::pair<std::vector<Toggle*>*, void (MenuController::*)(bool)> switches[] = {
      {&togglesfx, &MenuController::SetSFX},
      {&togglevibro, &MenuController::SetVibro},
      {&togglemusic, &MenuController::SetMusic}};
  const bool states[] = {config.sfx, config.vibro, config.music};
  for (size_t k = 0; k < std::size(switches); ++k) {
    for (Toggle* toggle : *switches[k].first) {
      // The stored value goes in silently and before the handler is attached. Otherwise opening
      // the menu would run SetSFX and the others, with their click, message and save.
      toggle->SetIsOnWithoutNotify(states[k]);
      // The handler is captured by value because `switches` is a local that is gone when the
      // toggle is pressed.
      toggle->onValueChanged.Add(
          [this, handler = switches[k].second](bool on) { (this->*handler)(on); });
    }
  }
  if (ToggleRobotInTop) ToggleRobotInTop->SetIsOnWithoutNotify(config.robotistopscore);

  if (DropSelectTimer) {
    // Position 0 is shown as dashes and the loop starts at 1, so an option's position is also its
    // index in timerlist. ActionDropSelectTimer stores that position directly.
    DropSelectTimer->options = {"--:--"};
    for (size_t k = 1; k < tables::timerlist.size(); ++k)
      DropSelectTimer->options.push_back(TimerController::GetTimeFormat(tables::timerlist[k]));
    DropSelectTimer->RefreshShownValue();
  }

  if (coinShop) coinShop->CreditAddTry();

  LayOutPanels();
  Shown(PanelGUIMenu, true);
  Shown(PanelMenu, true);
  // Whatever the layout left visible is closed here, so the menu opens with the main panels alone.
  for (Element* panel : {PanelStartSetting, PanelOnline, PanelLogin, PanelAskGame, PanelSubmenu,
                         PanelResultScore, PanelNetScore, PanelPlayerName, PanelConfig, PanelShop,
                         PanelTutorial, PanelEULA, PanelPP, PanelResult, PanelLooks}) {
    Shown(panel, false);
  }
  HideAskPanel();
  SetShowButtonInLogin(false);

  // Happens once: the flag is cleared and saved before the language is applied. AskSelectLang asks
  // nothing here, it sets the language at once, and a device language other than Russian gives
  // English.
  if (config.startselectlang) {
    config.startselectlang = false;
    core.saveController.ConfigSave();
    AskSelectLang(devicelanguage == Localization::kRussian ? Localization::kRussian
                                                           : Localization::kEnglish);
  }
  ShowBoardColor();
  // Comes after the card faces were applied above, so the deal is made with the stored choice.
  if (randomCardsMenu) randomCardsMenu->ActionRandom();
}

void MenuController::LayOutPanels() {
  for (Element* panel :
       {PanelGUIMenu, PanelStartSetting, PanelOnline, PanelLogin, PanelMenu, PanelSubmenu,
        PanelConfig, PanelPlayerName, PanelResultScore, PanelNetScore, PanelShop, PanelTutorial,
        PanelEULA, PanelPP, PanelResult, PanelAwater}) {
    if (!panel) continue;
    // The main menu keeps to the safe area it was fitted to; the others cover their parent.
    if (panel == PanelMenu) continue;
    // Anchors at opposite corners with no extra size make the panel exactly as large as its
    // parent, and it follows when the parent changes size.
    panel->SetAnchors({0, 0}, {1, 1});
    panel->sizeDelta = {};
    panel->anchoredPosition = {};
  }
  // Moved to its anchor point only; its size and anchors stay as laid out.
  if (PanelAskGame) PanelAskGame->anchoredPosition = {};
  // This one is pinned to a single corner and given the canvas size as it is now, so it does not
  // stretch by itself if the canvas changes later.
  if (PanelAwating) {
    PanelAwating->SetAnchors({0, 0}, {0, 0});
    PanelAwating->pivot = {0, 0};
    PanelAwating->sizeDelta = canvas().size();
    PanelAwating->anchoredPosition = {};
  }
}

// The coin count is compared each frame, so code that changes it need not tell the badge. The text
// is rebuilt only when the number differs from the last one shown.
void MenuController::Update() {
  if (!coinBadge || shownCoins_ == coreController->gameShop.coin) return;
  shownCoins_ = coreController->gameShop.coin;
  coinBadge->text = std::to_string(shownCoins_);
}

void MenuController::ActionPreparePanelStartSetting(int32_t g_type) {
  // A type outside the table leaves everything untouched, including the counters and settings
  // reset below.
  if (g_type < 0 || g_type >= GameType::Count) return;
  CoreController& core = *coreController;
  setup::ResetCounters(core);
  GameSettings& settings = core.gameState.gameSettings;
  core.saveController.GameSettingsLoad(g_type);
  // A record stored under this type but naming another cannot change what is being prepared.
  settings.indexgametype = g_type;
  settings.maxrubber = kFixedRubber;
  settings.maxscore = kFixedScore;
  // Runs after the load and the fixed limits, so it sees the final values, and before
  // ShowSettings, so the controls show the repaired ones.
  settings_rules::KeepSettingsPlayable(settings);
  ShowSettings();
  UpdateCoin();
  // No list has position -1, so an index left from the previous game does not carry over.
  core.gameState.gameTurn.playerinfoolindex = -1;

  const bool online = g_type == GameType::Net;
  for (Element* row : onlineRows)
    Shown(row, online);
  // Online games go on from the online panel; the check for a saved game below is for single
  // games.
  if (online) {
    ActionShowPanelOnline();
    return;
  }
  // The remaining types end here with their settings prepared and no panel opened.
  if (g_type != GameType::Single) return;
  // With no saved game there is nothing to ask. Without a question panel the setup opens too, and
  // the saved game is left as it is.
  if (!core.saveController.GameStateCheck(g_type) || !askPanel) {
    ShowPanelStartSetting(true);
    return;
  }
  askPanel->SetAskPanel(
      [this, g_type](int32_t answer) {
        // Answer 0 resumes and answer 1 opens a new setup. Any other value does neither, and the
        // close callback is empty, so closing the question leaves the saved game alone.
        if (answer == 0) {
          ResumeSavedGame(g_type);
        } else if (answer == 1) {
          ShowPanelStartSetting(true);
        }
      },
      [] {}, Say(LocalizationText::index25), Say(LocalizationText::index1),
      {Say(LocalizationText::index26), Say(LocalizationText::index37)}, true);
  ShowAskPanel();
}

void MenuController::ResumeSavedGame(int32_t gametype) {
  CoreController& core = *coreController;
  // Loading writes into the live state, so the prepared one, settings included, is copied first
  // and put back if the load turns out unusable.
  const GameState before = core.gameState;
  // Two ways to fail: the record does not load, or it loads and FindStateFault reports something.
  // Both take the same way back to the setup panel.
  if (!core.saveController.GameStateLoad(gametype) || FindStateFault(core.gameState)) {
    // A stack that cannot be played is set aside rather than offered again and again.
    core.log().Write("the saved game cannot be resumed; it is kept aside");
    core.gameState = before;
    PreferenceStore& store = core.preferences();
    const std::string key = storekeys::SaveStatesKey(gametype);
    // The raw text is copied under its other key before the erase below, which would otherwise
    // lose it. The check avoids making a copy when no record exists.
    if (store.HasKey(key)) store.SetString(UnreadableKey(key), store.GetString(key));
    core.saveController.GameStateErase(gametype);
    ShowPanelStartSetting(true);
    return;
  }
  // The type asked for wins over the one inside the record, as it does when settings are loaded.
  core.gameState.gameSettings.indexgametype = gametype;
  core.saveController.BonusLoad();
  UpdateCoin();
  // The bots play at the level stored now, and the levels must be in place before the game begins
  // on the next line.
  SeatChosenBots();
  core.serverController.ServerSendBegin();
}

// Only shows or hides the panel. Loading the settings and filling the controls is the work of
// ActionPreparePanelStartSetting.
void MenuController::ShowPanelStartSetting(bool _show) {
  Shown(PanelStartSetting, _show);
}

void MenuController::ShowSetupOverOnline() {
  ShowPanelStartSetting(true);
  // The last sibling is drawn on top, which brings the setup in front of the online panel.
  if (PanelStartSetting) PanelStartSetting->SetAsLastSibling();
}

// Copies the settings into the controls without notifying. A notification would lead into the
// option handlers, which end in OptionChanged and so call this method again.
void MenuController::ShowSettings() {
  const GameSettings& settings = coreController->gameState.gameSettings;
  if (DropSelectPlayers) DropSelectPlayers->SetValueWithoutNotify(settings.indexmaxplayers);
  if (DropSelectCountCards)
    DropSelectCountCards->SetValueWithoutNotify(settings.indexmaxcardsindeck);
  if (DropSelectTimer) DropSelectTimer->SetValueWithoutNotify(settings.indextimerstarted);
  // The setup's and the lobby's switches show the same mark.
  for (Toggle* onlyFriends :
       {ToggleOnlyFriends, onlinePanel ? onlinePanel->ToggleOnlyFriends : nullptr}) {
    if (onlyFriends) onlyFriends->SetIsOnWithoutNotify(settings.onlyfriends);
  }
  if (ToggleReverce) ToggleReverce->SetIsOnWithoutNotify(settings.reverce);
  if (ToggleRobot) ToggleRobot->SetIsOnWithoutNotify(settings.robotplay);
  if (DropThrowAll) DropThrowAll->SetValueWithoutNotify(settings.throwall);
  // The bot level is read from its own record through the save controller, not from the game
  // settings.
  if (DropBots)
    DropBots->SetValueWithoutNotify(
        static_cast<int32_t>(coreController->saveController.BotLevelLoad()));
  if (DropSelectTrump) DropSelectTrump->SetValueWithoutNotify(settings.trumpcount);
  // The icons get a changed copy, so the stored robotplay option stays as the player set it.
  if (ruleIcons) {
    // A single game always has its bots, whatever the stored option says.
    GameSettings shown = settings;
    if (shown.indexgametype == GameType::Single) shown.robotplay = true;
    ruleIcons->UpdateIcons(shown);
  }
  if (setupTitle) {
    // Clamped because the type indexes kSetupTitles directly.
    const int32_t type = std::clamp(settings.indexgametype, 0, GameType::Count - 1);
    setupTitle->local = kSetupTitles[type];
    setupTitle->GlobalChangeLang();
  }
}

// The controls are redrawn as a whole because one option may have moved another: a larger player
// count can change the deck. The save then stores the settings as shown.
void MenuController::OptionChanged() {
  ShowSettings();
  coreController->saveController.GameSettingsSave();
}

void MenuController::ActionDropPlayersCount(int32_t option) {
  GameSettings& settings = coreController->gameState.gameSettings;
  // The option counts from the smallest table, so position 0 stands for kMinPlayers.
  settings.indexmaxplayers = std::clamp(option, 0, kMaxPlayers - kMinPlayers);
  // The player count wins and the deck gives way. With hands of six, five players need 30 cards,
  // so a deck of 24 would be replaced by the one DeckFor picks.
  if (settings.MaxCardsDeck() < kCardsInHand * settings.MaxPlayers())
    settings.indexmaxcardsindeck = settings_rules::DeckFor(settings.MaxPlayers());
  OptionChanged();
}

void MenuController::ActionDropCardsCount(int32_t option) {
  GameSettings& settings = coreController->gameState.gameSettings;
  settings.indexmaxcardsindeck = std::clamp(option, 0, Last(tables::arraycountcards.size()));
  // Here the deck wins and the players give way. The division drops the remainder: with hands of
  // six, 52 cards serve 8 players and 24 serve 4, so a table set for 5 would go down to 4.
  const int32_t dealt = settings.MaxCardsDeck() / kCardsInHand;
  if (dealt < settings.MaxPlayers())
    settings.indexmaxplayers = std::clamp(dealt - kMinPlayers, 0, kMaxPlayers - kMinPlayers);
  OptionChanged();
}

void MenuController::ActionDropSelectTimer(int32_t option) {
  coreController->gameState.gameSettings.indextimerstarted =
      std::clamp(option, 0, Last(tables::timerlist.size()));
  OptionChanged();
}

// Sets indexlevelbot, which GetLevelName reads. The level the bots are seated with is a different
// value, saved by ActionDropBots.
void MenuController::ActionDropSelectLevel(int32_t option) {
  coreController->gameState.gameSettings.indexlevelbot =
      std::clamp(option, 0, settings_rules::kBotLevels - 1);
  OptionChanged();
}

void MenuController::ActionDropThrowAll(int32_t value) {
  coreController->gameState.gameSettings.throwall =
      std::clamp(value, 0, settings_rules::kThrowRules - 1);
  OptionChanged();
}

void MenuController::ActionDropBots(int32_t value) {
  // Position 1 means strong and any other value normal. The level is saved by itself, so this
  // calls ShowSettings alone and leaves the game settings unsaved.
  coreController->saveController.BotLevelSave(value == 1 ? BotLevel::Strong : BotLevel::Normal);
  ShowSettings();
}

void MenuController::ActionDropTrump(int32_t value) {
  coreController->gameState.gameSettings.trumpcount =
      std::clamp(value, 0, settings_rules::kTrumpModes - 1);
  OptionChanged();
}

void MenuController::ActionToggleReverce(bool state) {
  coreController->gameState.gameSettings.reverce = state;
  OptionChanged();
}

void MenuController::ActionToggleRobot(bool state) {
  coreController->gameState.gameSettings.robotplay = state;
  OptionChanged();
}

void MenuController::ActionToggleOnlyFiends(bool state) {
  // With an online panel the switch is handed over to it; without one the setting is written here.
  // OptionChanged then redraws the setup's and the lobby's switches and saves.
  if (onlinePanel) {
    onlinePanel->ActionToggleOnlyFiends(state);
  } else {
    coreController->gameState.gameSettings.onlyfriends = state;
  }
  OptionChanged();
}

void MenuController::ActionStartSettingGame() {
  CoreController& core = *coreController;
  const bool online = core.gameState.gameSettings.indexgametype == GameType::Net;
  OnlineClient* client = core.serverController.netController;
  // Without the online client an online game would be dealt here, to seats nobody plays.
  if (online && !client) {
    // Tested before PrepareGame, so a refused online game leaves the prepared state as it was.
    core.log().Write("no online client: the online game is not made");
    return;
  }
  setup::PrepareGame(core);
  if (online) {
    Shown(ButMakeGame, false);
    ShowPanelStartSetting(false);
    ClearGameList();
    if (askPanel) {
      // The question has no answers to pick, only closing, which closes the game at the client and
      // empties the list. The callback holds the client as a plain pointer, so the client must
      // live as long as the panel can be closed.
      askPanel->SetAskPanel([](int32_t) {},
                            [this, client] {
                              client->ButtonCloseGame();
                              ClearGameList();
                            },
                            Say(LocalizationText::index21), Say(LocalizationText::index1), {},
                            false);
      askPanel->ShowWithPlayers();
    }
  }
  // Online and local games both pass here, and the levels have to be set before ServerSendBegin.
  SeatChosenBots();
  core.serverController.ServerSendBegin();
}

void MenuController::SeatChosenBots() {
  CoreController& core = *coreController;
  // Fills one level per possible seat, not per player present, so a seat number below kMaxPlayers
  // finds an entry whatever the table size.
  core.logic.botlevels.assign(static_cast<size_t>(settings_rules::kMaxPlayers),
                              core.saveController.BotLevelLoad());
}

void MenuController::SetSFX(bool state) {
  SetSoundSetting(togglesfx, coreController->configSystem.sfx, state, LocalizationText::index15,
                  [](AudioController& audio, bool on) { audio.SetSFX(on); });
}

void MenuController::SetMusic(bool state) {
  SetSoundSetting(togglemusic, coreController->configSystem.music, state, LocalizationText::index14,
                  [](AudioController& audio, bool on) { audio.SetMusic(on); });
}

void MenuController::SetVibro(bool state) {
  SetSoundSetting(togglevibro, coreController->configSystem.vibro, state, LocalizationText::index16,
                  [](AudioController& audio, bool on) {
                    audio.vibro = on;
                    // Called after the flag is set, so it meets the new state rather than the old
                    // one.
                    audio.PlayVibro();
                  });
}

// `setting` refers to the field inside the configuration, so assigning it is what ConfigSave later
// writes. The toggles are set without notifying because Start attached the calling handler to
// them, and a notification would enter it again.
void MenuController::SetSoundSetting(const std::vector<Toggle*>& toggles, bool& setting, bool state,
                                     const TextPair& turnedOn,
                                     void (*apply)(AudioController&, bool)) {
  for (Toggle* toggle : toggles)
    toggle->SetIsOnWithoutNotify(state);
  setting = state;
  if (AudioController* audio = AudioController::Instance(canvas())) {
    // The change is applied before the button sound, so the click already follows the new setting.
    apply(*audio, state);
    audio->PlayButton();
  }
  // Only switching on is announced; switching off passes without a message.
  if (state && popupMessage) popupMessage->SetOnceFastText(Say(turnedOn), 0);
  coreController->saveController.ConfigSave();
}

void MenuController::SetRobotToList(bool state) {
  if (ToggleRobotInTop) ToggleRobotInTop->SetIsOnWithoutNotify(state);
  coreController->configSystem.robotistopscore = state;
  coreController->saveController.ConfigSave();
}

void MenuController::SelectShirtCard(int32_t index) {
  // The card looks take over the whole selection when present. The lines below are the plain
  // fallback, which stores the index as given.
  if (cardLooks) {
    cardLooks->SelectShirtCard(index);
    return;
  }
  coreController->configSystem.selectshirt = index;
  coreController->saveController.ConfigSave();
}

void MenuController::SelectFaceCard(int32_t index) {
  if (cardLooks) {
    cardLooks->SelectFaceCard(index);
    return;
  }
  coreController->configSystem.selectface = index;
  coreController->saveController.ConfigSave();
  // The faces are remade before the show is dealt again, so the new deal comes after the change.
  if (guiController) guiController->RemakeCardFace(index);
  if (randomCardsMenu) randomCardsMenu->ActionRandom();
}

void MenuController::SelectBoardColor(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kBoardColors.size())) return;
  // The table sets the colour when there is one; otherwise the index is stored here.
  // ShowBoardColor reads the configuration again, so the marks follow what it holds.
  if (guiController) {
    guiController->SetBoardBGColor(index);
  } else {
    coreController->configSystem.boardbgcolor = index;
    coreController->saveController.ConfigSave();
  }
  ShowBoardColor();
}

void MenuController::ShowBoardColor() {
  // A stored colour that has no mark leaves them all hidden.
  const int32_t chosen = coreController->configSystem.boardbgcolor;
  for (size_t k = 0; k < boardColorMarks.size(); ++k)
    boardColorMarks[k]->SetActive(static_cast<int32_t>(k) == chosen);
}

void MenuController::ShowPanelConfig(bool _show) {
  Shown(PanelConfig, _show);
}

void MenuController::ShowPanelLooks(bool _show) {
  // Over the settings, whose taller card would show around the looks' card, the looks take
  // that card's place (its backdrop stays) and give it back when they close.
  Element* settings = PanelConfig ? PanelConfig->Find("Card") : nullptr;
  // The flag records that the settings card was hidden by this method. A panel that was closed is
  // not touched, so closing the looks later does not bring up a card nobody hid.
  if (_show && settings && PanelConfig->activeSelf()) {
    looksOverConfig_ = true;
    // The card alone is hidden, not PanelConfig itself, which would take the backdrop with it.
    Shown(settings, false);
  } else if (!_show && std::exchange(looksOverConfig_, false)) {
    // The exchange above has read and cleared the flag in one step, so a second close in a row
    // does not restore the card again.
    Shown(settings, true);
  }
  Shown(PanelLooks, _show);
}

void MenuController::ActionSelectLang() {
  if (!askPanel) return;
  // The answer's position is passed on as the language, so kLanguageAnswers must keep the order of
  // the Localization values.
  askPanel->SetAskPanel([this](int32_t answer) { AskSelectLang(answer); }, [] {}, kLanguageTitle,
                        Say(LocalizationText::index1), {kLanguageAnswers[0], kLanguageAnswers[1]},
                        true);
  ShowAskPanel();
}

void MenuController::AskSelectLang(int32_t language) {
  // An answer that is neither language changes and saves nothing.
  if (language != Localization::kRussian && language != Localization::kEnglish) return;
  coreController->configSystem.systemlanguage = language;
  if (localization) {
    localization->Selectlang(language);
    // Raised after Selectlang, since Language and Say read the selected language when texts are
    // rebuilt.
    localization->GlobalChangeLang.Raise();
  }
  coreController->saveController.ConfigSave();
}

void MenuController::ActionDropDict() {
  if (!askPanel) return;
  // The erase sits in the answer callback, so opening the question or closing it removes nothing.
  // There is one answer, and its number is not looked at.
  askPanel->SetAskPanel(
      [this](int32_t) {
        if (popupMessage) popupMessage->SetTextFast(Say(LocalizationText::index70), 0);
        coreController->saveController.GameStateEraseAll();
      },
      [] {}, Say(LocalizationText::index69), Say(LocalizationText::index1),
      {Say(LocalizationText::index2)}, true);
  ShowAskPanel();
}

void MenuController::SetActiveSubmenu(bool act) {
  Shown(PanelSubmenu, act);
}

void MenuController::SetActiveMenuPanel(bool act) {
  Shown(PanelMenu, act);
}

// `act` applies to PanelGUIMenu alone. Either way PanelMenu is switched on and the listed panels
// and the question are closed, so the menu is back at its first page the next time it is shown.
void MenuController::SetActiveMainMenuPanel(bool act) {
  Shown(PanelGUIMenu, act);
  Shown(PanelMenu, true);
  for (Element* panel :
       {PanelOnline, PanelSubmenu, PanelShop, PanelStartSetting, PanelResult, PanelNetScore})
    Shown(panel, false);
  HideAskPanel();
}

// Shows whatever SetAskPanel was last given, so callers fill the panel first.
void MenuController::ShowAskPanel() {
  if (askPanel) askPanel->Show();
}

void MenuController::HideAskPanel() {
  if (askPanel) askPanel->Hide();
}

void MenuController::ShowResult(const std::vector<Player>& playerslist) {
  if (resultGame) resultGame->ShowResult(playerslist);
}

void MenuController::ActionShowBestScore() {
  if (scoreBoard) scoreBoard->ActionShowBestScore();
}

void MenuController::ActionShowBestScoreOnline() {
  if (scoreBoard) scoreBoard->ActionShowBestScoreOnline();
}

void MenuController::ShowListPlayersName() {
  if (playerNameList) playerNameList->ShowListPlayersName();
}

void MenuController::ActionShowTutorialByIndex(int32_t index) {
  if (!tutorial) return;
  // Handed over on each call, before the page is opened, so the tutorial works with this menu's
  // controller.
  tutorial->coreController = coreController;
  tutorial->ViewTutorByIndex(index);
}

// The score is filled in before the panel appears, so the previous player's figures are not seen.
// Needs both the score view and its panel. The logo click attached in Start leads to
// ActionSendMessage, not here.
void MenuController::PlayerLogoClick(const Player& player) {
  if (!netScoreGUI || !PanelNetScore) return;
  netScoreGUI->SetScore(player);
  // Over whatever opened it, the question panel aside.
  PanelNetScore->SetAsLastSibling();
  Shown(PanelNetScore, true);
  if (netScoreGUI->Container) {
    // Started once the panel is active; a container without a fade group simply appears.
    if (auto* fade = netScoreGUI->Container->GetComponent<AnimeFadeGroup>()) fade->StartFade();
  }
}

void MenuController::ActionSendMessage(const Player& player) {
  ShowPlayerMenu(*this, player);
}

void MenuController::UpdateCoin() {
  if (coinShop) coinShop->UpdateCoin();
}

void MenuController::InOutCoin(int32_t _coin) {
  if (coinShop) coinShop->InOutCoin(_coin);
}

void MenuController::ShowPanelShop(bool _show) {
  if (!coinShop) return;
  coinShop->ShowPanelShop(_show);
  // The coin display is refreshed on opening only, as nobody sees it after closing.
  if (_show) coinShop->UpdateCoin();
}

void MenuController::AskAdsShow() {
  if (coinShop) coinShop->AskAdsShow();
}

void MenuController::ActionShowPanelOnline() {
  // The missing panel is logged, since otherwise choosing an online game would show nothing and
  // leave no trace.
  if (!onlinePanel) {
    coreController->log().Write("no online client: the online panel is not shown");
    return;
  }
  onlinePanel->ActionShowPanelOnline();
}

void MenuController::ClearGameList() {
  if (onlinePanel) onlinePanel->ClearGameList();
}

void MenuController::SetShowButtonInLogin(bool shown) {
  if (onlinePanel) onlinePanel->SetShowButtonInLogin(shown);
}

void MenuController::DropConfigUnActivatePlayer() {
  // Switches friends-only off, through the online panel when there is one and directly in the
  // settings when not.
  if (onlinePanel) {
    onlinePanel->DropConfigUnActivatePlayer();
  } else {
    coreController->gameState.gameSettings.onlyfriends = false;
  }
  // The setup's own friends-only switch follows.
  OptionChanged();
}

std::string MenuController::GetLevelName() const {
  switch (coreController->gameState.gameSettings.indexlevelbot) {
  case 1:
    return Say(LocalizationText::index32);
  case 2:
    return Say(LocalizationText::index33);
  case 3:
    return Say(LocalizationText::index34);
  // Level 0 and any value outside 1 to 3 share the first name.
  default:
    return Say(LocalizationText::index31);
  }
}

int32_t MenuController::AutoLevelBot() {
  // Drawn anew on each call and only returned; the stored indexlevelbot does not change.
  return coreController->random().Range(0, 2);
}

} // namespace durak
