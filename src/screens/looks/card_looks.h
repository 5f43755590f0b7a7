#pragma once
// The card back and card face choices: stored in the device settings, handed to the table's
// frame, and shown by the menu's pickers and card show.

#include "base/notification.h"
#include "platform/component.h"

#include <cstdint>
#include <vector>

namespace durak {

class CoreController;
class GuiController;
class Localization;
class RandomCardsMenu;
class SelectedScroll;
class ThemeController;
class Button;
class Element;

class CardLooksController : public Component {
public:
  explicit CardLooksController(CoreController& core) : coreController(&core) {}

  CoreController* coreController;
  // The table's frame, which draws every card; without it the choices are only stored.
  GuiController* guiController = nullptr;
  // The pickers: the card-back buttons each show their back as their own picture.
  SelectedScroll* selectedScrollShirt = nullptr;
  SelectedScroll* selectedScrollFace = nullptr;
  RandomCardsMenu* randomCardsMenu = nullptr;

  // Back i becomes the table's back (a choice past the pickers' buttons counts as 0) and is
  // stored. Cards already face down keep their picture until drawn again.
  void SelectShirtCard(int32_t indexshirt);
  // Face set i (0 Russian letters, 1 English; others keep the faces loaded) is stored and
  // loaded, and the card show dealt again.
  void SelectFaceCard(int32_t indexshirt);
  // The stored back and faces applied, and the pickers moved to them without their events, as
  // the menu's start-up does.
  void ApplyStored();
  // The pickers' choices go to the two handlers; once, however often it is called.
  void Connect();

protected:
  void OnDestroy() override;

private:
  Notification<int>::Id shirtId_ = 0;
  Notification<int>::Id faceId_ = 0;
};

// What BuildLooksPanel made, for the menu to keep.
struct LooksPanel {
  Element* root = nullptr; // stretched over the parent, hidden
  CardLooksController* cardLooks = nullptr;
  SelectedScroll* selectedScrollShirt = nullptr;
  SelectedScroll* selectedScrollFace = nullptr;
  SelectedScroll* selectedScrollTheme = nullptr;
  Button* buttonClose = nullptr;
};

// The looks panel over `parent`: a backdrop, a white card with the card-back picker (the
// `shirtCount` backs drawn by the asset tool), the card-face picker (both sets), the theme picker
// (the themes of `theme`, when given) and a "Done" button; the backdrop and the button hide it.
// The CardLooksController is on the root, connected to the pickers; the theme picker applies
// the background, button and action-button themes together.
LooksPanel BuildLooksPanel(Element& parent, CoreController& core, Localization* localization,
                           ThemeController* theme, int32_t shirtCount = 4);

} // namespace durak
