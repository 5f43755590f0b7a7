#pragma once
// The menu screen's controller: the app's start-up (stored settings, first-start language,
// sounds, card looks, pending coins), the main menu and the bottom bar, the setup of a game of
// each type with its stored options, the device settings, and the doors to the results, the
// best players, the player names, the help pages, the looks and the coins. Every question of the
// menu goes through the one question panel.
//
// The panels are made by BuildMenu (menu_layout.h); the controller holds them by the names the
// rest of the app knows them by, and each may be missing (its operations then do nothing).

#include "platform/component.h"
#include "screens/online/online_menu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace durak {

class AskPanel;
class AudioController;
class CardLooksController;
class CoinShop;
class CoreController;
class Dropdown;
class Element;
class GameController;
class GuiController;
class IconTypeGameController;
class Localization;
class LocalizationController;
class NetScoreGUI;
class OnlinePanel;
class PlayerNameList;
class PopupMessage;
class RandomCardsMenu;
class ResultGame;
class ScoreBoard;
class SelectedScroll;
class Text;
class ThemeController;
class Toggle;
class Tutorial;
struct Player;
struct TextPair;

class MenuController : public Component, public OnlineMenu {
public:
  explicit MenuController(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  GameController* gameController = nullptr;
  // The table's frame: card faces and back, the board colour, the seats the results copy.
  GuiController* guiController = nullptr;
  AskPanel* askPanel = nullptr;
  // The menu's own pop-ups, over its panels.
  PopupMessage* popupMessage = nullptr;
  Localization* localization = nullptr;
  // The device's language (0 Russian, 1 English), taken on the very first start.
  int32_t devicelanguage = 1;

  Element* PanelGUIMenu = nullptr;
  Element* PanelMenu = nullptr;
  Text* versionthis = nullptr;
  Element* PanelStartSetting = nullptr;
  Dropdown* DropSelectPlayers = nullptr;
  Dropdown* DropSelectCountCards = nullptr;
  Toggle* ToggleReverce = nullptr;
  Toggle* ToggleRobot = nullptr;
  Dropdown* DropThrowAll = nullptr;
  Dropdown* DropBots = nullptr; // the level of the bots: normal, strong
  Dropdown* DropSelectTimer = nullptr;
  Dropdown* DropSelectTrump = nullptr;
  Toggle* ToggleOnlyFriends = nullptr;
  // The game choice of the main menu; it also carries the card show.
  Element* ToggleSelectGame = nullptr;
  Element* PanelConfig = nullptr;
  std::vector<Toggle*> togglesfx;
  std::vector<Toggle*> togglemusic;
  std::vector<Toggle*> togglevibro;
  Toggle* ToggleRobotInTop = nullptr;
  SelectedScroll* selectedScrollShirt = nullptr;
  SelectedScroll* selectedScrollFace = nullptr;
  Element* PanelAwater = nullptr;
  Element* PanelSubmenu = nullptr;
  Element* ButPlayAgain = nullptr;
  Element* ButEndGame = nullptr;
  Element* ButMenu = nullptr;
  Element* PanelAskGame = nullptr;
  Element* PanelPlayerName = nullptr;
  Element* PanelResultScore = nullptr;
  Element* PanelResult = nullptr;
  Element* PanelNetScore = nullptr;
  Element* PanelShop = nullptr;
  Element* PanelAwating = nullptr;
  Element* PanelTutorial = nullptr;
  Element* PanelEULA = nullptr;
  Element* PanelPP = nullptr;
  Element* PanelOnline = nullptr;
  Element* PanelLogin = nullptr;
  Element* PanelLooks = nullptr;
  Element* ButMakeGame = nullptr;
  // The online panels' component; none without an online client.
  OnlinePanel* onlinePanel = nullptr;

  // The components of the panels.
  ResultGame* resultGame = nullptr;
  ScoreBoard* scoreBoard = nullptr;
  // The player statistics panel, on PanelNetScore.
  NetScoreGUI* netScoreGUI = nullptr;
  PlayerNameList* playerNameList = nullptr;
  Tutorial* tutorial = nullptr;
  CardLooksController* cardLooks = nullptr;
  RandomCardsMenu* randomCardsMenu = nullptr;
  CoinShop* coinShop = nullptr;
  ThemeController* themeController = nullptr;
  // The setup panel's title, worded after the game type.
  LocalizationController* setupTitle = nullptr;
  // The setup panel's preview of the rules.
  IconTypeGameController* ruleIcons = nullptr;
  // The setup panel's rows that only an online game has.
  std::vector<Element*> onlineRows;
  // The board colour swatches, one per colour, and their marks of the chosen one.
  std::vector<Element*> boardColorMarks;
  // The balance on the main menu's coin button.
  Text* coinBadge = nullptr;

  // Preparing and starting a game.
  void ActionPreparePanelStartSetting(int32_t g_type);
  void ActionStartSettingGame();
  void ActionPlayAgain() { ActionStartSettingGame(); }
  void ShowPanelStartSetting(bool _show);
  void ShowSetupOverOnline() override;

  // The options of the setup panel, each stored for the current game type at once.
  void ActionDropPlayersCount(int32_t option);
  void ActionDropCardsCount(int32_t option);
  void ActionDropSelectTimer(int32_t option);
  void ActionDropSelectLevel(int32_t option);
  void ActionDropThrowAll(int32_t value);
  // The bots' level, kept for every game type: the table's bots, and those of an online game the
  // device makes.
  void ActionDropBots(int32_t value);
  // The table's bots play at the level chosen at setup.
  void SeatChosenBots();
  void ActionDropTrump(int32_t value);
  void ActionToggleReverce(bool state);
  void ActionToggleRobot(bool state);
  void ActionToggleOnlyFiends(bool state);

  // The device settings, each saved at once.
  void SetSFX(bool state);
  void SetMusic(bool state);
  void SetVibro(bool state);
  void SetRobotToList(bool state);
  void SelectShirtCard(int32_t index);
  void SelectFaceCard(int32_t index);
  void SelectBoardColor(int32_t index);
  void ShowPanelConfig(bool _show);
  void ShowPanelLooks(bool _show);

  // Language: the question, and the switch itself (0 Russian, 1 English; others change nothing).
  void ActionSelectLang();
  void AskSelectLang(int32_t language);
  // Asks, then erases the saved games of every game type.
  void ActionDropDict();

  void SetActiveSubmenu(bool act);
  void SetActiveMenuPanel(bool act);
  // The menu layer shown or hidden; the main menu in it, every other panel of the menu closed.
  void SetActiveMainMenuPanel(bool act) override;
  void ShowAskPanel();
  void HideAskPanel() override;

  // Results, best players, names and help.
  void ShowResult(const std::vector<Player>& playerslist);
  void ActionShowBestScore();
  void ActionShowBestScoreOnline() override;
  void ShowListPlayersName();
  void ActionShowTutorialByIndex(int32_t index);
  void ActionShowTutorial() {}
  // A tap on a player's picture on the results or a board: his statistics (online).
  void PlayerLogoClick(const Player& player) override;
  // A tap on a badge at the table: the chat and player actions (online).
  void ActionSendMessage(const Player& player);

  // Coins.
  void UpdateCoin();
  void InOutCoin(int32_t _coin);
  void ShowPanelShop(bool _show);
  void AskAdsShow();

  // The online panels, each handed on to the online panel's operation of the same name.
  void ActionShowPanelOnline();
  void ClearGameList();
  void SetShowButtonInLogin(bool shown);
  void DropConfigUnActivatePlayer();

  // The level's name in the current language: Auto, Easy, Normal, Hard.
  std::string GetLevelName() const;
  // 0 or 1 at random.
  int32_t AutoLevelBot();

  int32_t Language() const;

  // The setup panel's controls and rule icons, and the lobby's friends-only switch, from the
  // current settings, without events.
  void ShowSettings() override;

protected:
  void Start() override;
  void Update() override;

private:
  void ResumeSavedGame(int32_t gametype);
  // After any option: controls, icons, then the settings of the game type stored.
  void OptionChanged();
  void LayOutPanels();
  void ShowBoardColor();
  // A sound switch: every toggle of it, the stored setting, the audio, a click, a note when on.
  void SetSoundSetting(const std::vector<Toggle*>& toggles, bool& setting, bool state,
                       const TextPair& turnedOn, void (*apply)(AudioController&, bool));
  std::string Say(const TextPair& text) const;

  int32_t shownCoins_ = -1;
  // The looks were opened over the settings, whose card they hide.
  bool looksOverConfig_ = false;
};

} // namespace durak
