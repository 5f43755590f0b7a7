#pragma once
// Layout and control helpers of the screens: a picker that scrolls the chosen item to the
// middle, a radio group of custom toggles, a shadow behind a panel, a backdrop that blocks input
// behind a panel, content sized to its text, and content that starts at its origin when shown.

#include "effects/event.h"
#include "platform/color.h"
#include "platform/component.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_view.h"
#include "platform/geometry.h"
#include "platform/routine.h"

#include <functional>
#include <vector>

namespace durak {

class Element;
class FontMetrics;
class Text;

class SelectedScroll : public Cloneable<SelectedScroll> {
public:
  // Left to right, each with a Button (one is added where missing). The items must live as
  // long as the picker: they are usually inside its content.
  std::vector<Element*> Buttonslist;
  Element* Checker = nullptr;
  // Horizontal, its content anchored and pivoted at its left edge.
  ScrollView* Scroll = nullptr;
  Event<int> onSelected;

  void Selecter(int index);
  void SelecterOnWithoutNotify(int index);
  void RunAnimeContent(Vec2 to);

protected:
  void OnEnable() override;
  void OnDisable() override;

private:
  void Prepare();
  Routine ScrollContent();

  Vec2 outside_to;
  bool prepared_ = false;
};

class ToggleSingle : public Cloneable<ToggleSingle> {
public:
  Element* checkmark = nullptr;
  bool IsOn = false;
  // Hidden and shown again on every tap, which restarts the effects on it.
  Element* LayerAffect = nullptr;

  // A tap calls response(link). Replaces an earlier listener.
  void SetListener(std::function<void(int)> response, int link);
  void SetMark(bool _ison);

protected:
  void Awake() override;

private:
  void OnTap();

  Button* button = nullptr;
  std::function<void(int)> response_;
  int link_ = 0;
};

class TogglesController : public Cloneable<TogglesController> {
public:
  std::vector<ToggleSingle*> toggles;
  Event<int> onValueChanged;

  void SetValueWithoutNotify(int index);

protected:
  void OnEnable() override;

private:
  void ChangeValue(int index);

  bool registered_ = false;
};

// A shadow made from the template "prefShadowBG", placed directly behind its panel.
class ShadowBG : public Cloneable<ShadowBG> {
public:
  ShadowBG() = default;
  // The shadow belongs to the original panel, not to a copy of it.
  ShadowBG(const ShadowBG& other) : Cloneable(other), dontdestroy(other.dontdestroy) {}

  Element* pl = nullptr;
  // Keep the shadow when the panel is deactivated.
  bool dontdestroy = false;

  void UpdateSize();
  void UpdatePosition();

protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A screen-sized backdrop from the template "prefBlockBG" behind its panel, fading in and
// taking the taps that miss the panel.
class BlockBG : public Cloneable<BlockBG> {
public:
  BlockBG() = default;
  BlockBG(const BlockBG& other)
      : Cloneable(other), closeWithObject(other.closeWithObject), color(other.color) {}

  // A tap on the backdrop deactivates the panel.
  bool closeWithObject = false;
  Color color{0, 0, 0, 0};
  Element* pl = nullptr;

protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Fits the content's height to its text a second after it is shown, when the text has settled.
class AutoResizeContentForText : public Cloneable<AutoResizeContentForText> {
public:
  Text* TextComponent = nullptr;
  // The fonts to measure with; the backend's, or a stand-in in tests.
  FontMetrics* metrics = nullptr;

protected:
  void OnEnable() override;

private:
  Routine Resize();
};

class ContentStartPosition : public Cloneable<ContentStartPosition> {
protected:
  void OnEnable() override;
};

} // namespace durak
