#pragma once
// The names of this device's players, edited in place: row 0 is the person, the others the
// bots, and name i is the name of seat i in the next single game. When an edit ends, empty names
// become "№" and the row's number, and a name that another row already holds gets dots in front
// until it is unique; the names are then saved.

#include "platform/component.h"

#include <cstdint>
#include <vector>

namespace durak {

class Canvas;
class CoreController;
class Element;
class Image;
class InputField;
class Localization;
class PopupMessage;
class ScrollView;
class Text;

// One name row; the row element itself is a button. Children, found by name when it awakes:
// bgimage, input (the text input), subtext (the caption under it).
class prefPlayerNameEdit : public Cloneable<prefPlayerNameEdit> {
public:
  static constexpr const char* kTemplate = "prefPlayerNameEdit";
  static constexpr float kHeight = 140;
  // Names longer than this do not fit a seat badge.
  static constexpr size_t kNameLimit = 14;

  durak::InputField* InputField = nullptr;
  Text* SubText = nullptr;
  Image* bgimage = nullptr;

  // The row template among the canvas's templates, registered as kTemplate; an existing one is
  // returned as it is.
  static Element& BuildTemplate(Canvas& canvas);

protected:
  void Awake() override;
};

class PlayerNameList : public Cloneable<PlayerNameList> {
public:
  static constexpr float kOddRowAlpha = 0.4f;
  static constexpr float kTail = 100;

  PlayerNameList() = default;
  // Settings only; the rows belong to the original.
  PlayerNameList(const PlayerNameList& other);

  CoreController* coreController = nullptr;
  Localization* localization = nullptr;
  // Where "This name has already been" goes; nothing is shown without one.
  PopupMessage* popupMessage = nullptr;
  ScrollView* PanelPlayerName = nullptr;
  Element* content = nullptr;
  Element* prefPlayerNamenputField = nullptr;
  std::vector<prefPlayerNameEdit*> prefPlayerNamescorelist;
  prefPlayerNameEdit* curobject = nullptr;

  // Shows the panel with one row per stored name.
  void ShowListPlayersName();
  void ActionOnEndEditNamesCurObject(prefPlayerNameEdit* row);
  // Applies the rules to every row, stores the names and saves the configuration.
  void ActionEndEditNames();
  // Ends an edit in progress first, so closing never loses a typed name.
  void Close();
  bool IsShown() const;

protected:
  void Awake() override;

private:
  void ClearRows();
};

// The panel "PanelPlayerName" under `parent`, stretched over it and hidden, with its component.
PlayerNameList& BuildPanelPlayerName(Element& parent, CoreController& core,
                                     Localization& localization);

} // namespace durak
