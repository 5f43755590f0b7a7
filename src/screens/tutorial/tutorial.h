#pragma once
// The help panel: a text box showing one page of help at a time, with the page counter and the
// next button. The menu opens single help pages (how to register, how to reset the password,
// friends and the personal account, the rules). The same panel can run a guided sequence of
// pages that reports each page change; an empty page of a sequence leaves the panel hidden
// until the next step, so whatever the sequence guides can be seen.

#include "effects/event.h"
#include "model/game_turn.h"
#include "platform/component.h"
#include "text/localization_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace durak {

class CoreController;
class Element;
class FontMetrics;
class Localization;
class ScrollView;
class Text;

class Tutorial : public Cloneable<Tutorial> {
public:
  struct TutorialInfo {
    std::string info;
  };

  Tutorial() = default;
  // Settings only; the pages shown and the listeners belong to the original.
  Tutorial(const Tutorial& other);

  Element* Sub = nullptr;
  int32_t currentshow = 0;
  CoreController* coreController = nullptr;
  Text* info = nullptr;
  Text* page = nullptr;
  GameHistory tutorword;
  std::vector<TutorialInfo> tutorialInfo;
  // The guided sequence's page changes, with the new page's index (the page count after the
  // last). Each panel has its own.
  Event<int32_t> TutorialPage;
  bool isSingle = true;

  Localization* localization = nullptr;
  // Measures the page so its box scrolls over all of it; without it the box is one screen long.
  FontMetrics* metrics = nullptr;
  ScrollView* scroll = nullptr;
  Text* nextLabel = nullptr;
  // The pages of the guided sequence. Nothing in the app scripts one, so it starts empty.
  std::vector<std::string> sequence;

  // Help pages 4 to 7; anything else has none.
  static std::optional<TextPair> HelpPage(int32_t index);

  void ViewTutorByIndex(int32_t index);
  void ActionBegin();
  void ActionNext();
  void HideTutorial();
  bool IsShown() const;
  // "2/6".
  std::string PageText() const;

protected:
  void Awake() override;

private:
  void ShowFirstPage();
  // Puts page `currentshow` in the box and shows box and panel unless its text is empty.
  void ShowPage();
  void ShowCounter();
  void SetPanel(bool shown);
  void FitText();
};

// The panel "PanelTutorial" under `parent`, stretched over it and hidden, with its component.
Tutorial& BuildPanelTutorial(Element& parent, Localization& localization,
                             FontMetrics* metrics = nullptr);

} // namespace durak
