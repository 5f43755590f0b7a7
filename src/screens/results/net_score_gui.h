#pragma once
// The player statistics panel: a card with the player's picture and a few label-value rows
// (TextFieldResult): the name, the result and score of the current game when he has one, and
// his total experience. Opened from a tap on a picture on the results, a score board or the
// online panel's own card, and by the game flow once the local online player has finished; while
// it is open it follows the game turn by turn.

#include "model/player.h"
#include "platform/component.h"
#include "platform/image.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace durak {

class CoreController;
class Element;
class Localization;
class PlayerIconGUI;
class TextFieldResult;
struct TextPair;

class NetScoreGUI : public Cloneable<NetScoreGUI> {
public:
  static constexpr float kFadeInterval = 0.06f;
  static constexpr float kFadeSeconds = 0.2f;

  NetScoreGUI() = default;
  // Settings and hooks; the rows and the player shown belong to the original.
  NetScoreGUI(const NetScoreGUI& other);

  CoreController* coreController = nullptr;
  Localization* localization = nullptr;
  // The row template, and the content the rows are placed in, which fades in.
  Element* prefTextFieldResult = nullptr;
  Element* Container = nullptr;
  // The player's picture over the rows.
  PlayerIconGUI* playerIconGUI = nullptr;
  Picture defaultLogo{"userempty"};
  // Filled in by the online client: fetch the picture of the player with a netindex and hand it
  // over (an empty picture when there is none). Without it the default picture stays.
  std::function<void(const std::string& netindex, std::function<void(const Picture&)>)>
      GetNetTexture2D;

  void SetScore(const Player& _player);
  // The shown player's rows again from the current game state.
  void UpdateScores();
  // Hides the panel; a tap on the backdrop or on the close button does it.
  void Close();

  bool IsShown() const;
  bool HasPlayer() const { return hasPlayer_; }
  const Player& ShownPlayer() const { return player; }
  const std::vector<TextFieldResult*>& Rows() const { return textfieldresultlist; }

protected:
  void Awake() override;

private:
  void AddRow(const std::string& label, const std::string& value);
  void ShowPicture();
  std::string Say(const TextPair& text) const;

  Player player;
  std::vector<TextFieldResult*> textfieldresultlist;
  bool showbg = false;
  bool hasPlayer_ = false;
  Element* card_ = nullptr;
  // The picture on the card is fetched again only for another player.
  std::string pictureOf_;
  // Dies with the panel, so a picture arriving later is dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The panel "PanelNetScore" under `parent`, stretched over it and hidden, with its component.
NetScoreGUI& BuildPanelNetScore(Element& parent, CoreController& core, Localization& localization);

} // namespace durak
