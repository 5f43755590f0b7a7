#pragma once
// The table screen's frame: the pass, take and result buttons, the leave button, the timer
// text, the disconnect sign, the board's colour and the pictures the table shares (card faces,
// suit icons, the card back, the default player picture). The other controllers of the screen
// are handed to it when the screen comes up.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/image.h"
#include "platform/routine.h"
#include "table/gui_field.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace durak {

class ActionController;
class Canvas;
class CoreController;
class Element;
class GameController;
class GUIPlacePlayers;
class Localization;
class MenuController;
class NetController;
class PopupMessage;
class Text;
class TimerController;

// The board colours to choose from; the first is the default.
inline constexpr std::array<Color, 6> kBoardColors = {
    Color::Rgba8(0x1E, 0x6B, 0x45), // felt green
    Color::Rgba8(0x1C, 0x4A, 0x72), // deep blue
    Color::Rgba8(0x6E, 0x22, 0x33), // burgundy
    Color::Rgba8(0x2E, 0x34, 0x40), // graphite
    Color::Rgba8(0x0E, 0x5C, 0x5C), // teal
    Color::Rgba8(0x5A, 0x40, 0x30), // walnut
};

class GuiController : public Component, public TableFrame {
public:
  static constexpr double kColorFadeSeconds = 0.5;
  static constexpr Vec2 kPlayButtonSize{200, 96};
  static constexpr Vec2 kLeaveButtonSize{96, 96};

  explicit GuiController(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  NetController* netController = nullptr;
  GameController* gameController = nullptr;
  MenuController* menuController = nullptr;
  TimerController* timerController = nullptr;
  ActionController* actionController = nullptr;
  GUIField* gUIFieldController = nullptr;
  GUIPlacePlayers* gUIPlacePlayers = nullptr;
  PopupMessage* popupMessage = nullptr;
  // Resolves picture sets to their pictures; without one the sets are named by convention
  // (faces 0..51, suits 0..3).
  PictureSource* pictures = nullptr;
  Localization* localization = nullptr;

  Picture imageshirt{"ImageCards/shirts/0"};
  std::vector<Color> colorBG{kBoardColors.begin(), kBoardColors.end()};
  Color tocolor;
  // The board's background image, whose colour the board colour is.
  Image* board = nullptr;
  Element* Disconnectimage = nullptr;
  Element* timer = nullptr;
  Color timerdefaultcolor{0.5f, 0.5f, 0.5f, 1};
  Element* button_pass = nullptr;
  Element* button_take = nullptr;
  Element* button_result = nullptr;
  Element* button_leave = nullptr;

  std::vector<Picture> AtlasShirt;
  std::vector<Picture> AtlasSuitIcon;
  Picture IconTextureDefault{"userempty"};

  void SetPrepareBegin();
  void RemakeCardFace(int32_t selectimageset);
  void RemakeShirtCards(const Picture& shirt);
  void SetBoardBGColor();
  void SetBoardBGColor(int32_t colorindex);
  void ShowDisconnect();
  void SetTimerText(std::string_view text, Color color);
  void OpenButtonPlayer() override;
  void HideAllPanels();

  // What the card objects are drawn with.
  Picture CardFace(int32_t cardindex) const override;
  Picture CardBack() const override { return imageshirt; }
  Picture SuitIcon(int32_t suit) const override;
  // After a pass or a take: neither button stays.
  void HidePassButton();
  // Messages of the online client for this screen; logged until the online table lands.
  void NetActionMessage(std::string_view message);
  // Pressed by the leave button; the lead's menu puts its "leave the game?" question here.
  std::function<void()> onLeave;

  // The frame of the table screen under `screen` (covering it): board, top bar with the leave
  // button and the rule icons, the seats' panel, the timer, the buttons and the disconnect sign.
  // The controller goes on the screen element, the seats' holder (GUIPlacePlayers) beside it.
  static GuiController& Build(Element& screen, CoreController& core, Localization* localization,
                              PictureSource* pictures);

protected:
  void Start() override;

private:
  static constexpr const char* kColorAnime = "ColorAnime";
  Routine ColorAnime();
  Color BoardColor(int32_t index) const;
  void Pass();
  void Take();
};

} // namespace durak
