#pragma once
// The colour themes of the screens. Elements of the layout are listed by what they take from a
// theme (background picture, button picture and colours, box pictures, ...); a change of theme
// repaints every listed element and is stored at once. Elements made later (rows, pop-ups) are
// not listed and keep the look they were made with.
//
// A listed element takes pictures and colours through the Image on it; an element listed for a
// colour that has a Text and no Image takes the colour on its text. Listed elements must live as
// long as the controller, as the layout's do.

#include "platform/color.h"
#include "platform/component.h"
#include "platform/image.h"
#include "text/localization_text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace durak {

class Button;
class CoreController;
class Element;

class ThemeController : public Component {
public:
  struct ThemeData {
    Picture bgimage;
    Color bgcolor;
    Picture subbgimage;
    Color subbgcolor;
    Picture buttonimage;
    std::vector<Color> buttoncolor;
    Picture arrowimage;
    Picture fastmessageimage;
    Picture typedwordimage;
    Picture chatimage;
    Picture dropimage;
    Picture inputimage;
    Color ActionButColor;
    bool viewwatingcells = false;
    bool fillcells = false;
    bool sizewords = false;
  };

  // The themes drawn by the asset tool, and their names for the theme picker, index for index.
  static std::vector<ThemeData> DefaultThemes();
  static const std::vector<TextPair>& DefaultThemeNames();

  explicit ThemeController(CoreController& core, std::vector<ThemeData> themes = DefaultThemes())
      : themeDatas(std::move(themes)), coreController_(&core) {}

  // The instance that started last, or null.
  static ThemeController* obj;

  int32_t themeindex = 0;
  std::vector<Element*> bgimage;
  std::vector<Element*> bgcolor;
  std::vector<Element*> subbgimage;
  std::vector<Element*> buttons;
  int32_t indexcolor = 0;
  std::vector<Element*> buttonsconstcolor;
  std::vector<Element*> fastmessage;
  std::vector<Element*> typedword;
  std::vector<Element*> chat;
  std::vector<Element*> drops;
  std::vector<Element*> inputs;
  std::vector<Element*> ActionButton;
  std::vector<Button*> SelectWaitButton;
  std::vector<Button*> SelectFillButton;
  std::vector<Button*> SelectSizeWordButton;
  std::vector<ThemeData> themeDatas;

  // Each applies its choice to the listed elements and stores it. A theme index outside
  // themeDatas changes nothing.
  void ChangeThemeBG(int32_t theme);
  void ChangeThemeWhiteButton(int32_t theme);
  void ChangeThemeActButton(int32_t theme);
  void ChangeThemeFillCells(int32_t theme);
  void ChangeThemeFillWatingCells(int32_t theme);
  void ChangeThemeSizeWords(int32_t theme);

  // The six stored choices applied in order: background, buttons, action buttons, fill,
  // waiting, word size. Runs by itself in the first frame, once the layout has listed its
  // elements; calling it earlier does it then instead. A stored theme outside themeDatas counts
  // as theme 0. What changed is stored in one write, and nothing is written when nothing did.
  void ThemeStart();
  bool started() const { return started_; }

  // The choice stored under a key of the six (0 when none).
  int32_t StoredChoice(std::string_view key) const;

protected:
  void Start() override { ThemeStart(); }
  void OnDestroy() override;

private:
  bool Valid(int32_t theme) const;
  void Store(std::string_view key, int32_t value);
  // Pictures and the colours of `colors` in turn from position 0.
  void PaintCycling(const std::vector<Element*>& elements, const Picture& picture,
                    const std::vector<Color>& colors);
  void MarkChoice(const std::vector<Button*>& choice, int32_t theme);

  CoreController* coreController_;
  bool started_ = false;
  // While the start applies the six choices, their writes wait for one save at its end.
  bool holdSave_ = false;
  bool unsaved_ = false;
};

} // namespace durak
