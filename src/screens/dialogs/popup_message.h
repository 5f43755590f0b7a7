#pragma once
// Pop-up messages on the table frame: a stack of short chips at the top that leave one after
// another, a one-line chip just below the stack that replaces its predecessor, and a speech
// bubble pointing at a player's seat.
//
// The stack advances only through destructions: a chip's fade component destroys it at the end
// of its fade-out, its OnDestroyPopup reports that, and the stack closes up and lets the next
// chip start leaving.

#include "base/notification.h"
#include "platform/color.h"
#include "platform/component.h"
#include "platform/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace durak {

class Canvas;
class CoreController;
class Element;
class GuiController;
class Image;
class RoundedImage;
class Text;

// Reports the destruction of its element to everyone listening on PopupDestroy. The list is
// shared by a template and its copies instead of being class-wide, so two tables (two tests,
// two canvases) never hear each other's messages.
class OnDestroyPopup : public Cloneable<OnDestroyPopup> {
public:
  using Channel = Notification<Element&>;

  std::shared_ptr<Channel> PopupDestroy = std::make_shared<Channel>();

protected:
  void OnDestroy() override { PopupDestroy->Raise(element()); }
};

// One stacked or one-line message.
class prefsettext : public Cloneable<prefsettext> {
public:
  Text* text = nullptr;
  RoundedImage* bgimage = nullptr;
  // Its fade-out has started; it is on its way out.
  bool isdestroy = false;

protected:
  void Awake() override;
};

// One speech bubble and its pointer.
class prefTextMessage : public Cloneable<prefTextMessage> {
public:
  Text* text = nullptr;
  RoundedImage* bgimage = nullptr;
  Image* point = nullptr;

protected:
  void Awake() override;
};

class PopupMessage : public Cloneable<PopupMessage> {
public:
  static constexpr float kSpacing = 5;

  explicit PopupMessage(CoreController& core) : coreController(&core) {}
  // The copy keeps the templates and the seat lookup; the messages belong to the original.
  PopupMessage(const PopupMessage& other)
      : Cloneable(other), coreController(other.coreController), prefTextPopup(other.prefTextPopup),
        prefTextMessage(other.prefTextMessage), offsetup(other.offsetup),
        panelPlayersIcons(other.panelPlayersIcons), netmesspoint(other.netmesspoint) {}

  CoreController* coreController;
  // Parent of the stacked and one-line messages.
  Element* content = nullptr;
  Element* prefTextPopup = nullptr;
  Element* prefTextMessage = nullptr;
  // Oldest first.
  std::vector<Element*> messagelist;
  Element* Once = nullptr;
  Element* OnceMessage = nullptr;
  // The table frame on the same element; set by the frame when it puts the pop-ups on.
  GuiController* guiController = nullptr;
  Vec2 tsize;
  float offsetup = 10;
  // Where bubbles go (the table's player-icon panel), and the point on the seat of a player that
  // a bubble points at; the table's seats provide both.
  Element* panelPlayersIcons = nullptr;
  std::function<Element*(int32_t indexplayer)> netmesspoint;

  void SetTextFast(const std::string& text, int32_t selectcolor);
  void SetOnceFastText(const std::string& text, int32_t selectcolor);
  // Nothing happens for a player without a seat.
  void SetNetMessage(const std::string& text, int32_t indexplayer, int32_t selectcolor);
  void CloseOnceMessage();
  void FastClear();
  void DestroyAllPop();
  // 2 pale cyan, 3 yellow (speech bubbles), 4 red, anything else white.
  static Color TransColor(int32_t selectcolor);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  // Joins the templates' destruction reports and takes tsize; the fields are set after the
  // component is added, so this waits for the first start or the first message.
  void Wire();
  Element* MakeChip(const std::string& text, int32_t selectcolor, Vec2 position);
  // The stack's older messages start leaving; the newest of them stays.
  void GiveWay(float baseDuration);
  void PopupDestroyed(Element& gone);
  float SlotY(size_t slot, float height) const;

  std::shared_ptr<OnDestroyPopup::Channel> channel_;
  Notification<Element&>::Id handler_ = 0;
};

// The templates "prefTextPopup" (a 560-wide chip) and "prefTextMessage" (a bubble with its
// pointer), built in template storage; an existing template of the name is returned as it is.
Element& BuildPopupTemplate(Canvas& canvas);
Element& BuildBubbleTemplate(Canvas& canvas);

// Puts the pop-ups on the table frame: a content element along its top edge and the component,
// wired to the two templates.
PopupMessage& AddPopupMessage(Element& tableFrame, CoreController& core);

} // namespace durak
