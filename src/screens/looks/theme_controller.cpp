/*
 * Repaints the listed elements from a chosen theme and keeps the choice in the preferences. The
 * methods for background, buttons and action buttons check the index, copy pictures and colours
 * from one ThemeData onto their lists and end in Store; the fill, waiting and word-size choices
 * light up the matching button and store its position. ThemeStart feeds the stored choices through
 * these same methods, so the element lists must be filled before it runs. During that pass
 * holdSave_ turns the separate saves into one.
 */
#include "screens/looks/theme_controller.h"

#include "effects/look.h"
#include "model/core_controller.h"
#include "model/store_keys.h"
#include "platform/controls/button.h"
#include "platform/element.h"
#include "platform/text.h"

#include <string>

namespace durak {

namespace {

// The number names the folder: theme 1 and "bg" give themes/1/bg.
Picture ThemePicture(int theme, std::string_view name) {
  return {"themes/" + std::to_string(theme) + "/" + std::string(name)};
}

// One flag settles three fields: true sets viewwatingcells and fillcells and clears sizewords,
// false does the reverse. `index` goes into the picture paths alone, so it has to equal the
// theme's place in the list for pictures and stored index to agree.
ThemeController::ThemeData Theme(int index, Color bg, Color sub, std::vector<Color> buttons,
                                 Color action, bool flags) {
  ThemeController::ThemeData theme;
  theme.bgimage = ThemePicture(index, "bg");
  theme.bgcolor = bg;
  theme.subbgimage = ThemePicture(index, "subbg");
  theme.subbgcolor = sub;
  theme.buttonimage = ThemePicture(index, "button");
  theme.buttoncolor = std::move(buttons);
  theme.arrowimage = ThemePicture(index, "arrow");
  theme.fastmessageimage = ThemePicture(index, "fastmessage");
  theme.typedwordimage = ThemePicture(index, "typedword");
  theme.chatimage = ThemePicture(index, "chat");
  theme.dropimage = ThemePicture(index, "drop");
  theme.inputimage = ThemePicture(index, "input");
  theme.ActionButColor = action;
  theme.viewwatingcells = flags;
  theme.fillcells = flags;
  theme.sizewords = !flags;
  return theme;
}

Image* ImageOf(Element* element) {
  return element ? element->GetComponent<Image>() : nullptr;
}

void SetPicture(Element* element, const Picture& picture) {
  if (Image* image = ImageOf(element)) image->picture = picture;
}

// An Image takes the colour first; the text is tried only when there is none, so an element with
// both keeps its text colour.
void SetColor(Element* element, Color color) {
  if (Image* image = ImageOf(element)) {
    image->color = color;
  } else if (Text* text = element ? element->GetComponent<Text>() : nullptr) {
    text->color = color;
  }
}

} // namespace

ThemeController* ThemeController::obj = nullptr;

std::vector<ThemeController::ThemeData> ThemeController::DefaultThemes() {
  // The pictures of each theme are drawn by the asset tool in its own colours; the colours
  // here tint the white parts (buttons, boxes) and paint the plain elements.
  return {
      Theme(0, Color::Rgba8(0x1E, 0x6B, 0x45), Color{1, 1, 1, 0.10f}, {look::kPrimary},
            look::kPrimary, false),
      Theme(1, Color::Rgba8(0x16, 0x22, 0x44), Color::Rgba8(0xFF, 0xD5, 0x4F, 0x1F),
            {Color::Rgba8(0xF2, 0xC1, 0x4E), Color::Rgba8(0xE8, 0xD9, 0xB5)},
            Color::Rgba8(0xF2, 0xC1, 0x4E), true),
      Theme(2, Color::Rgba8(0x6E, 0x22, 0x33), Color{1, 0.9f, 0.8f, 0.12f},
            {look::kPrimary, Color::Rgba8(0x4F, 0xB3, 0xE8), Color::Rgba8(0x6F, 0xD0, 0x8C),
             Color::Rgba8(0xF2, 0x6D, 0x5B)},
            Color::Rgba8(0x6F, 0xD0, 0x8C), false),
  };
}

const std::vector<TextPair>& ThemeController::DefaultThemeNames() {
  // Same order as DefaultThemes, since the two are matched by position. Static storage keeps the
  // returned reference valid after the call.
  static const std::vector<TextPair> names = {
      {"Сукно", "Felt"}, {"Ночь", "Night"}, {"Карнавал", "Carnival"}};
  return names;
}

void ThemeController::OnDestroy() {
  // Another instance may have started since and taken obj over; that one stays in place.
  if (obj == this) obj = nullptr;
}

bool ThemeController::Valid(int32_t theme) const {
  return theme >= 0 && theme < static_cast<int32_t>(themeDatas.size());
}

void ThemeController::Store(std::string_view key, int32_t value) {
  PreferenceStore& store = coreController_->preferences();
  // The fallback differs from the value, so a missing key or one holding a text is written.
  if (store.GetInt(key, ~value) == value) return;
  store.SetInt(key, value);
  // The new value is already in the store here; what waits during the start is the save.
  if (holdSave_) {
    unsaved_ = true;
  } else {
    store.Save();
  }
}

int32_t ThemeController::StoredChoice(std::string_view key) const {
  return coreController_->preferences().GetInt(key, 0);
}

void ThemeController::ThemeStart() {
  if (started_) return;
  // Set before the work, so the later call from Start returns at once when ThemeStart was called
  // by hand.
  started_ = true;
  obj = this;
  // An index past the end, say 7 with three themes, becomes 0, and the Change call then stores
  // that 0 over it.
  auto theme = [this](std::string_view key) {
    const int32_t stored = StoredChoice(key);
    return Valid(stored) ? stored : 0;
  };
  holdSave_ = true;
  ChangeThemeBG(theme(storekeys::kThemeIndexBg));
  ChangeThemeWhiteButton(theme(storekeys::kThemeIndexButton));
  ChangeThemeActButton(theme(storekeys::kThemeIndexActButton));
  // These three are option positions rather than indexes into themeDatas, so they are passed on
  // without the Valid test.
  ChangeThemeFillCells(StoredChoice(storekeys::kThemeIndexFillCells));
  ChangeThemeFillWatingCells(StoredChoice(storekeys::kThemeIndexFillWating));
  ChangeThemeSizeWords(StoredChoice(storekeys::kThemeIndexSizeWords));
  holdSave_ = false;
  if (unsaved_) coreController_->preferences().Save();
  unsaved_ = false;
}

void ThemeController::ChangeThemeBG(int32_t theme) {
  if (!Valid(theme)) return;
  // themeindex follows the background alone; the button and action button themes are chosen
  // separately and may differ from it.
  themeindex = theme;
  const ThemeData& data = themeDatas[static_cast<size_t>(theme)];
  for (Element* element : bgimage)
    SetPicture(element, data.bgimage);
  for (Element* element : bgcolor)
    SetColor(element, data.bgcolor);
  for (Element* element : subbgimage) {
    SetPicture(element, data.subbgimage);
    SetColor(element, data.subbgcolor);
  }
  Store(storekeys::kThemeIndexBg, theme);
}

void ThemeController::PaintCycling(const std::vector<Element*>& elements, const Picture& picture,
                                   const std::vector<Color>& colors) {
  // Each call starts again from the first colour. With the two button colours of theme 1, three
  // elements get colours 0, 1, 0; a null entry still uses up its turn.
  indexcolor = 0;
  for (Element* element : elements) {
    SetPicture(element, picture);
    // Without colours the elements keep their own, and the remainder below never divides by zero.
    if (colors.empty()) continue;
    SetColor(element, colors[static_cast<size_t>(indexcolor)]);
    indexcolor = (indexcolor + 1) % static_cast<int32_t>(colors.size());
  }
}

void ThemeController::ChangeThemeWhiteButton(int32_t theme) {
  if (!Valid(theme)) return;
  const ThemeData& data = themeDatas[static_cast<size_t>(theme)];
  PaintCycling(buttons, data.buttonimage, data.buttoncolor);
  // These take the picture and keep the colour they have.
  for (Element* element : buttonsconstcolor)
    SetPicture(element, data.buttonimage);
  PaintCycling(inputs, data.inputimage, data.buttoncolor);
  PaintCycling(drops, data.dropimage, data.buttoncolor);
  Store(storekeys::kThemeIndexButton, theme);
}

void ThemeController::ChangeThemeActButton(int32_t theme) {
  if (!Valid(theme)) return;
  const ThemeData& data = themeDatas[static_cast<size_t>(theme)];
  for (Element* element : ActionButton)
    SetColor(element, data.ActionButColor);
  for (Element* element : fastmessage)
    SetPicture(element, data.fastmessageimage);
  for (Element* element : typedword)
    SetPicture(element, data.typedwordimage);
  for (Element* element : chat)
    SetPicture(element, data.chatimage);
  Store(storekeys::kThemeIndexActButton, theme);
}

void ThemeController::MarkChoice(const std::vector<Button*>& choice, int32_t theme) {
  for (size_t i = 0; i < choice.size(); ++i) {
    Image* image = choice[i] ? choice[i]->TargetImage() : nullptr;
    if (image) image->color = Color{1, 1, 1, static_cast<int32_t>(i) == theme ? 1.0f : 0.2f};
  }
}

void ThemeController::ChangeThemeFillCells(int32_t theme) {
  MarkChoice(SelectFillButton, theme);
  Store(storekeys::kThemeIndexFillCells, theme);
}

void ThemeController::ChangeThemeFillWatingCells(int32_t theme) {
  MarkChoice(SelectWaitButton, theme);
  Store(storekeys::kThemeIndexFillWating, theme);
}

void ThemeController::ChangeThemeSizeWords(int32_t theme) {
  MarkChoice(SelectSizeWordButton, theme);
  Store(storekeys::kThemeIndexSizeWords, theme);
}

} // namespace durak
