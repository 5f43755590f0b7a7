#pragma once
// The menu screen's controller: the menu layer over the table (the main menu, the results), the
// question panel every menu question goes through, and the start of a game. For now the main
// menu offers the single game with the stored options, and the results list the standings with
// the fool marked.

#include "platform/component.h"

#include <cstdint>
#include <vector>

namespace durak {

class AskPanel;
class CoreController;
class Element;
class GameController;
class Localization;
class PopupMessage;
class TableFrame;
struct Player;

class MenuController : public Component {
public:
  explicit MenuController(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  GameController* gameController = nullptr;
  AskPanel* askPanel = nullptr;
  PopupMessage* popupMessage = nullptr;
  // The card faces the results draw epaulettes with.
  const TableFrame* faces = nullptr;
  Localization* localization = nullptr;
  // The device's language, taken on the very first start.
  int32_t devicelanguage = 0;

  Element* PanelGUIMenu = nullptr;
  Element* PanelMenu = nullptr;
  Element* PanelResult = nullptr;
  Element* PanelAskGame = nullptr;
  // Laid out by the game setup; without it a game starts at once with the stored options.
  Element* PanelStartSetting = nullptr;
  Element* ButPlayAgain = nullptr;
  Element* ButEndGame = nullptr;
  Element* ButMenu = nullptr;
  // The results' rows, rebuilt for every game.
  Element* resultrows = nullptr;

  void SetActiveMainMenuPanel(bool act);
  void ShowAskPanel();
  void HideAskPanel();
  // The standings, best first.
  void ShowResult(const std::vector<Player>& results);
  void ActionPreparePanelStartSetting(int32_t g_type);
  void ShowPanelStartSetting(bool _show);
  void ActionStartSettingGame();
  void ActionPlayAgain() { ActionStartSettingGame(); }
  void AskSelectLang(int32_t language);

  // The menu layer under `parent` (the canvas): the component on an always active root, the
  // panels hidden inside it until Start shows the main menu.
  static MenuController& Build(Element& parent, CoreController& core, Localization& localization);

  static constexpr float kResultRow = 54;
  static constexpr float kResultWidth = 600;

protected:
  void Start() override;

private:
  void ResumeSavedGame();
  void AddResultRow(const Player& player, int32_t place, float y);
};

} // namespace durak
