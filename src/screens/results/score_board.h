#pragma once
// The score board: the device's list of best players, or the online top list, one row
// (PlayerGUITable) per player in a scrolling list, with the place, picture, name, experience
// and wins. The online list and the players' pictures come from the online client through two
// hooks; until the list arrives a cover with a spinner lies over the board. Answers that come
// after the board was closed, switched or rebuilt are dropped.

#include "model/score_controller.h"
#include "platform/component.h"
#include "platform/image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace durak {

class CoreController;
class Element;
class Localization;
class PlayerGUITable;
class ScrollView;
class Text;
struct Player;

class ScoreBoard : public Cloneable<ScoreBoard> {
public:
  using BestPlayers = ScoreController::BestPlayers;
  // Kinds of board.
  static constexpr int32_t kLocal = 0;
  static constexpr int32_t kOnline = 1;
  // Where UpdateScoreBoard takes the pictures from.
  static constexpr int32_t kIconsLocal = 0;
  static constexpr int32_t kIconsOnline = 2;
  static constexpr float kOddRowAlpha = 0.4f;
  // Room under the last row.
  static constexpr float kTail = 100;
  static constexpr float kFadeSeconds = 0.2f;

  ScoreBoard() = default;
  // Settings and hooks; the rows and pending answers belong to the original.
  ScoreBoard(const ScoreBoard& other);

  CoreController* coreController = nullptr;
  Localization* localization = nullptr;
  ScrollView* scrollView = nullptr;
  Element* content = nullptr;
  // The content's first child, shown only while the board has no row.
  Text* emptyLabel = nullptr;
  Text* ResultScoreText = nullptr;
  Element* prefPlayer = nullptr;
  std::vector<PlayerGUITable*> plscorelist;
  Element* blockcontentresscore = nullptr;
  Picture defaultLogo{"userempty"};

  // Filled in by the online client: fetch the top list and hand it over; fetch the picture of
  // the player with a netindex and hand it over (an empty picture when there is none). Without
  // them the online board stays covered and the rows keep the default picture.
  std::function<void(std::function<void(const BestPlayers&)>)> GetOnlineScore;
  std::function<void(const std::string& netindex, std::function<void(const Picture&)>)>
      GetNetTexture2D;
  // A tap on a row's picture, with that row's player.
  std::function<void(const Player&)> PlayerLogoClick;

  void ActionShowBestScore();
  void ActionShowBestScoreOnline();
  // Clears the board, hides the cover and fades the panel in after `delay` seconds.
  void ShowPanelScoreBoard(float delay);
  // Fills the board of the current kind.
  void ClickButfieldScore();
  void UpdateScoreBoard(const BestPlayers& bestplayers, int32_t loadiconfrom);
  void ClearScoreBoard();
  void ActionCloseBestScore();

  int32_t selectshowscoreboard() const { return selectshowscoreboard_; }
  void SetSelectShowScoreBoard(int32_t kind) { selectshowscoreboard_ = kind; }
  bool IsShown() const;

protected:
  void Awake() override;

private:
  PlayerGUITable* MakeRow(size_t r);
  void RequestPicture(PlayerGUITable& row, const std::string& netindex);
  void SetBlocker(bool shown);
  void SetTitle(const std::string& title);

  int32_t selectshowscoreboard_ = kLocal;
  // Ties answers to the board that asked: the token dies with the board, the serial moves on
  // with every request, and rows are looked up by their own serial.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  uint64_t request_ = 0;
  uint64_t rowSerial_ = 0;
  std::map<uint64_t, PlayerGUITable*> liveRows_;
};

// The panel "PanelResultScore" under `parent`, stretched over it and hidden, with its component.
ScoreBoard& BuildPanelResultScore(Element& parent, CoreController& core,
                                  Localization& localization);

} // namespace durak
