#pragma once
// One seat on the table: the picture with its marks, the name, the score pill, the note of the
// last action ("Pass" / "Raking"), the fool's mark. The seat shows the player at `playerindex`
// of the game's players list.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/image.h"
#include "table/color_controller.h"

#include <cstdint>
#include <string>

namespace durak {

class Canvas;
class CoreController;
class Element;
class Localization;
class PlayerIconGUI;
class Text;
struct Player;

// A text on a background, shown and hidden as one.
struct PrefSetText {
  Element* root = nullptr;
  Text* text = nullptr;
  Image* bgimage = nullptr;

  void SetShown(bool shown) const;
  bool Shown() const;
  const std::string& Value() const;
};

class PlayerGUI : public Cloneable<PlayerGUI> {
public:
  // The name's background for a player in the game, and for one who is not (or no more).
  static constexpr Color kOnlineTint{1, 1, 1, 1};
  static constexpr Color kGoneTint{0.5f, 0.5f, 0.5f, 1};
  static constexpr float kPulseScale = 1.3f;
  static constexpr float kPulseSeconds = 0.3f;
  static constexpr const char* kTemplate = "prefPlayer";

  PlayerIconGUI* playerIconGUI = nullptr;
  Text* nameplayer = nullptr;
  Image* namebg = nullptr;
  PrefSetText score, subscore, place;
  Element* netmesspoint = nullptr;
  PrefSetText fastmessage;
  Element* dunce = nullptr;
  Element* shadow = nullptr;
  int32_t playerindex = -1;
  const Player* player = nullptr;
  CoreController* coreController = nullptr;
  // The language of the notes; Russian without one.
  Localization* localization = nullptr;

  void TurnEnabled();
  void FreshGuiData();
  const Player* GetDataPlayer() const;

  // Builds the seat template (130 wide: avatar 96 with its ring, name 22, score pill, note chip,
  // fool's mark, epaulette holders) among the canvas's templates and registers it as kTemplate.
  static Element& BuildTemplate(Canvas& canvas);
  static constexpr float kWidth = 130;
  static constexpr float kHeight = 214;
  static constexpr float kNameMinFont = 10;
  static constexpr float kScoreWidth = 64;
  static constexpr float kNoteWidth = 86;

protected:
  void Awake() override;
  void Start() override;

private:
  static void Pulse(const PrefSetText& label);
  void ShareScoreRow();
};

} // namespace durak
