#pragma once
// The app's screen as the app runs it: the table frame (board, buttons, timer, rule icons), the
// seats, the field with its two card layers, the person's card input and the pop-ups; over them
// the menu layer with all its panels, the question panel and the rewarded adverts, laid out in
// the 720x1280 portrait frame within the safe area and wired to one another. The app, the
// whole-app tests and the benchmarks build it with the same call.
//
// The component is the card and screen side of the turn loop's view; TableView does the seats'
// and the frame's part and hands every hook on to it.

#include "flow/game_view.h"
#include "online/deployment_settings.h"
#include "platform/component.h"
#include "platform/geometry.h"
#include "table/action_controller.h"
#include "table/table_view.h"

#include <memory>
#include <string>

namespace durak {

class AskPanel;
class Canvas;
class CoreController;
class DisplaySettings;
class Element;
class GameController;
class GUIField;
class GUIPlacePlayers;
class GuiController;
class HttpClient;
class Localization;
class MenuController;
class NetController;
class OnlinePanel;
class PictureSource;
class PopupMessage;
class FontMetrics;
class TapController;
namespace ads {
class RewardedAdsStandIn;
}

// Where the parts of the table stand, in design units of the portrait frame.
namespace tablelayout {
// The leave button and the rule icons.
inline constexpr float kTopBar = 112;
// The top edge of the opponents' badges, from the frame's top.
inline constexpr float kBadgeTop = 120;
// An opponent's bunch of backs hangs this far below the centre of his badge, clear of his name.
inline constexpr float kBacksBelowBadge = 98;
inline constexpr float kBottomMargin = 8;
// The person's badge stands this far left of his fan's centre.
inline constexpr float kPersonBadgeX = -280;
// The field: the deck and the discard pile at its left and right edges, the table lines in its
// centre, which sits a little below the frame's middle, between the opponents and the fan.
inline constexpr float kFieldWidth = 520;
inline constexpr float kFieldDrop = 16;
inline constexpr Vec2 kCenterArea{380, 420};
// The pop-ups' stack starts under the opponents' bunches of backs and their counts, above the
// table lines.
inline constexpr float kPopupTop = 446;
// Pass and take: right, above the person's fan.
inline constexpr float kPlayButtonsBottom = 275;
// The timer ("Game over" at the end) above the person's badge, below the results.
inline constexpr Vec2 kTimerPosition{-224, 280};
inline constexpr Vec2 kTimerSize{250, 60};
inline constexpr float kTimerFontSize = 26;
} // namespace tablelayout

// What the app adds beyond the model: the fonts the help pages are measured with, the advert
// unit of the deployment, and the transport and server of online play. The desktop's stand-in
// advertiser serves any unit but none at all, so without a deployment's unit its demonstration
// unit is asked. Without a transport there is no online client and no online panels.
struct AppServices {
  static constexpr const char* kStandInAdvertUnit = "stand-in-rewarded";
  FontMetrics* metrics = nullptr;
  std::string advertUnit = kStandInAdvertUnit;
  // Must outlive the canvas.
  HttpClient* http = nullptr;
  DeploymentSettings deployment;
  // The window's frame and screen settings, applied once as the screen is built; none headless.
  DisplaySettings* display = nullptr;
};

class TableScreen : public Component, public GameView, public Ask {
public:
  explicit TableScreen(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  Localization* localization = nullptr;
  Element* screen = nullptr;
  GuiController* gui = nullptr;
  GUIPlacePlayers* seats = nullptr;
  GUIField* field = nullptr;
  TapController* tap = nullptr;
  ActionController* action = nullptr;
  GameController* game = nullptr;
  PopupMessage* popups = nullptr;
  AskPanel* ask = nullptr;
  MenuController* menu = nullptr;
  ads::RewardedAdsStandIn* adverts = nullptr;
  // The online client and the online panels; none without a transport.
  NetController* net = nullptr;
  OnlinePanel* onlinePanel = nullptr;

  // Builds the whole screen on `canvas`; the menu, the question panel and the adverts go over
  // the table, the online panels among the menu's, the online client on the canvas wired to the
  // turn loop, the table frame and the menu. `pictures` resolves the picture sets (none: named by
  // convention). The model and the localization must outlive the canvas. The menu takes the
  // device's language from the environment, for the very first start.
  static TableScreen& Build(Canvas& canvas, CoreController& core, Localization& localization,
                            PictureSource* pictures, const AppServices& services = {});

  // The turn loop's view: TableView over this.
  TableView& view() { return *view_; }

  void Activated(GameController& gameController) override;
  void CloseInput() override;
  void OpenInput() override;
  void BeginGame() override;
  void OpeningMessages(bool underFool) override;
  void UpdateField() override;
  void TimerTick(int32_t seconds, const TimerController::DataTimer& timer) override;
  void NetMessage(const std::string& text, int32_t seat) override;
  void ShowPlayerCard(const Player& player) override;
  void UpdateScores() override;
  void ShowResult(const std::vector<Player>& results, bool online) override;
  void ShowFairDeal(bool verified) override;
  void AskEndGame(std::function<void()> leave) override;
  void LeftGame(bool online) override;

  void AskReverceOrCover(std::function<void(int32_t answer)> answer) override;

private:
  int32_t Language() const;
  // The local seat's picture from the online panel's card at once, every player's fetched.
  void ShowOnlinePictures();
  std::unique_ptr<TableView> view_;
  // Tells the picture fetches still on their way whether the screen is there.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace durak
