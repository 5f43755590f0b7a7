#pragma once
// The question panel: a title over a column of answer buttons and an optional cancel button, on
// a backdrop that may cancel when touched. Every question of the app goes through one panel,
// which hides itself before it calls back, so a callback may ask the next question at once.
//
// Labels are plain strings, resolved by the caller when the question is built: a question on
// screen keeps its language when the language changes underneath it.

#include "platform/component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace durak {

class Button;
class Canvas;
class Element;
class Text;

// What the panel needs of the lobby's seat table shown under a question while waiting for
// online players; the seat table component implements it.
class SeatTableView {
public:
  virtual void Clear() = 0;

protected:
  ~SeatTableView() = default;
};

class AskPanel : public Cloneable<AskPanel> {
public:
  using Response = std::function<void(int32_t)>;
  using Cancel = std::function<void()>;

  // Space above the column of buttons (the title) and below it, in the background's height.
  static constexpr float kFrameHeight = 112.5f;
  // Rows of buttons the background grows to; more scroll inside it.
  static constexpr int32_t kVisibleRows = 4;

  AskPanel() = default;
  // References are found again in the copy's own subtree.
  AskPanel(const AskPanel& other) : Cloneable(other) {}

  // The element carrying a SeatTableView; null when the panel has none.
  Element* gameGUITable = nullptr;
  Text* title = nullptr;
  // Template of one answer button, kept hidden; its height is the row height.
  Element* butobj = nullptr;
  Element* content = nullptr;
  Element* imageBG = nullptr;
  // The sign at the panel's foot that more answers lie below the visible ones.
  Element* moreHint = nullptr;
  // The full-screen backdrop behind the panel.
  Button* buttonBG = nullptr;
  std::vector<Element*> buttons;

  // Replaces the previous question's buttons; does not show the panel. An empty cancel text
  // means no cancel button.
  void SetAskPanel(Response response, Cancel cancel, const std::string& _title,
                   const std::string& _button_cancel,
                   const std::vector<std::string>& _button_answer, bool canceledBG);
  // One more answer reporting `index`, below the buttons there are.
  void AddButton(Response response, int32_t index, const std::string& _button_answer);

  void Show();
  // With the lobby's seat table under the question, cleared first.
  void ShowWithPlayers();
  void Hide();
  bool IsShown() const;

  void Responded(const Response& response, int32_t index);
  void ActionCancel(const Cancel& cancel);

protected:
  void Awake() override;
  void Update() override;

private:
  Element* MakeButton(const std::string& label, bool cancel);
  void FitHeights();
  void Open(bool withPlayers);
};

// Builds the panel as the template "prefAskPanel" (hidden, stretched over its parent) and
// returns its root. Instantiate it under the screen it covers.
Element& BuildAskPanelTemplate(Canvas& canvas);

} // namespace durak
