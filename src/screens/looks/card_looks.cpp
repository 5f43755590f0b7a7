/*
 * Builds the panel where the player picks a card back, a face set and a theme, and carries each
 * pick to the settings and the table. The pickers report a choice through onSelected: Connect
 * routes backs and faces to the two Select methods, while ThemePicker passes themes on to the
 * theme controller. Each Select method stores its index in the core's settings and updates the
 * table's frame when there is one. ApplyStored runs the saved indices through those same methods,
 * so the frame and the card show have to be set on the controller before it is called;
 * BuildLooksPanel leaves both null.
 */
#include "screens/looks/card_looks.h"

#include "effects/layout_helpers.h"
#include "effects/look.h"
#include "model/core_controller.h"
#include "platform/controls/button.h"
#include "platform/controls/scroll_view.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "screens/looks/random_cards_menu.h"
#include "screens/looks/theme_controller.h"
#include "table/gui_controller.h"

#include <algorithm>
#include <functional>
#include <string>

namespace durak {

using namespace panel_kit;

// CardLooksController

void CardLooksController::SelectShirtCard(int32_t indexshirt) {
  // The range can be checked only against a picker that has buttons. Without one the index is
  // stored as it came and the table's back stays as it is.
  const std::vector<Element*>* backs =
      selectedScrollShirt ? &selectedScrollShirt->Buttonslist : nullptr;
  if (backs && !backs->empty()) {
    if (indexshirt < 0 || indexshirt >= static_cast<int32_t>(backs->size())) indexshirt = 0;
    // The button's place in the list is the number of the back, and its own Image is where the
    // table's picture comes from.
    const Element* button = (*backs)[static_cast<size_t>(indexshirt)];
    const Image* picture = button ? button->GetComponent<Image>() : nullptr;
    if (picture && guiController) guiController->imageshirt = picture->picture;
  }
  // Stored after the range check, so a corrected choice is what gets saved: with four backs, 7 is
  // written as 0.
  coreController->configSystem.selectshirt = indexshirt;
  coreController->saveController.ConfigSave();
}

// The order matters: the frame loads the new set before the card show deals again, because
// ActionRandom takes its pictures at once and would otherwise show the old faces when it draws
// from the same frame. The index is not range-checked here.
void CardLooksController::SelectFaceCard(int32_t indexshirt) {
  coreController->configSystem.selectface = indexshirt;
  coreController->saveController.ConfigSave();
  if (guiController) guiController->RemakeCardFace(indexshirt);
  if (randomCardsMenu) randomCardsMenu->ActionRandom();
}

// `config` refers to the live settings, not a copy. If SelectShirtCard turns a stored 9 into 0,
// the picker below is moved to 0 as well. The pickers move without their events, since the
// handlers have already run and a second round would save and deal again.
void CardLooksController::ApplyStored() {
  const ConfigSystem& config = coreController->configSystem;
  SelectShirtCard(config.selectshirt);
  SelectFaceCard(config.selectface);
  if (selectedScrollShirt) selectedScrollShirt->SelecterOnWithoutNotify(config.selectshirt);
  if (selectedScrollFace) selectedScrollFace->SelecterOnWithoutNotify(config.selectface);
}

// An id of 0 means "not connected", which is what makes repeated calls harmless. A picker assigned
// later can still be hooked up by calling this again. The handlers capture `this`, so OnDestroy
// has to take them off.
void CardLooksController::Connect() {
  if (selectedScrollShirt && shirtId_ == 0)
    shirtId_ = selectedScrollShirt->onSelected.Add([this](int i) { SelectShirtCard(i); });
  if (selectedScrollFace && faceId_ == 0)
    faceId_ = selectedScrollFace->onSelected.Add([this](int i) { SelectFaceCard(i); });
}

void CardLooksController::OnDestroy() {
  // The pickers are in this panel: destroyed with it, they are still there while hooks run.
  if (selectedScrollShirt) selectedScrollShirt->onSelected.Remove(shirtId_);
  if (selectedScrollFace) selectedScrollFace->onSelected.Remove(faceId_);
}

namespace {

constexpr float kCardPanelWidth = 660;
constexpr float kCardPanelHeight = 1090;
// Centred on the 660-wide card this leaves 20 units on each side. A heading row of the same width
// starts at kSideMargin and ends at 656, still on the card.
constexpr float kPickerWidth = 620;
constexpr float kSideMargin = 36;
constexpr Color kChecker = look::kPrimary;

constexpr TextPair kLooksTitle{"Оформление", "Looks"};
constexpr TextPair kShirtHeading{"Рубашка карт", "Card back"};
constexpr TextPair kFaceHeading{"Лицевая сторона", "Card faces"};
constexpr TextPair kThemeHeading{"Тема", "Theme"};
constexpr TextPair kLooksDone{"Готово", "Done"};
// The names and the folders below are both indexed by the face set number that is saved as
// selectface, so reordering them changes what a stored choice means.
constexpr TextPair kFaceNames[2] = {{"Русские", "Russian"}, {"Английские", "English"}};
constexpr const char* kFaceFolders[2] = {"ImageCards/cardsfullhdrus", "ImageCards/cardsfullhdeng"};
// Jack of spades, queen of hearts, ace of diamonds: the letters that tell the sets apart.
constexpr int32_t kSampleCards[3] = {9, 23, 38};

// Keeps the theme picker on the theme in force and applies a new choice to the whole screen.
class ThemePicker : public Component {
public:
  ThemePicker(ThemeController& theme, SelectedScroll& picker) : theme_(&theme), picker_(&picker) {}

protected:
  // The subscription's id is not kept: the picker lies under the root that carries this component,
  // so the two go away together.
  void Awake() override {
    picker_->onSelected.Add([this](int t) {
      theme_->ChangeThemeBG(t);
      theme_->ChangeThemeWhiteButton(t);
      theme_->ChangeThemeActButton(t);
    });
  }
  // Runs each time the panel is shown, so a theme changed elsewhere is marked correctly. Moving
  // the picker silently keeps the theme from being applied again.
  void OnEnable() override { picker_->SelecterOnWithoutNotify(theme_->themeindex); }

private:
  ThemeController* theme_;
  SelectedScroll* picker_;
};

// `top` is negative, measured down from the card's top edge: -112 puts the 44-unit row at 112 to
// 156, just above a picker that starts at 160.
Text& Heading(Element& card, std::string name, float top, const TextPair& text,
              Localization* localization) {
  Element& row =
      Place(card, std::move(name), {0, 1}, {0, 1}, {kSideMargin, top}, {kPickerWidth, 44});
  Text& label =
      LocalLabel(row, "Text", localization, text, look::kBodySize, kMuted, true, TextAlignH::Left);
  label.minFontSize = look::kMinBodySize;
  return label;
}

// A horizontal picker of `count` items of one size, centred while they fit, with the chosen
// item on an orange plate. `fill` dresses item i, which already has its Button.
SelectedScroll& Picker(Element& card, std::string name, float top, float height, Vec2 item,
                       float gap, int32_t count,
                       const std::function<void(Element&, int32_t)>& fill) {
  Element& viewport =
      Place(card, std::move(name), {0.5f, 1}, {0.5f, 1}, {0, top}, {kPickerWidth, height});
  // The picker takes its items when first active: built inactive, it sees them all.
  viewport.SetActive(false);
  ScrollView& scroll = viewport.AddComponent<ScrollView>();
  scroll.horizontal = true;
  scroll.vertical = false;
  Element& content = viewport.AddChild("Content");
  content.SetAnchors({0, 0}, {0, 1});
  content.pivot = {0, 0.5f};
  content.sizeDelta = {kPickerWidth, 0};

  // Added before the items so that it lies under them. It has an item's size and anchors, so
  // moving it to an item's position frames that item.
  Element& checker = content.AddChild("Checker");
  checker.SetAnchors({0, 0.5f}, {0, 0.5f});
  checker.pivot = {0, 0.5f};
  checker.sizeDelta = item;
  // The plate reaches 9 units past the item on every side: a 110 x 154 back gets a 128 x 172
  // plate, which still fits the picker's height of 200.
  Element& plate = Fill(checker, "Plate", {-9, -9}, {9, 9});
  RoundedImage::Build(plate, kChecker, 18);

  auto& picker = viewport.AddComponent<SelectedScroll>();
  picker.Scroll = &scroll;
  picker.Checker = &checker;
  const float total =
      static_cast<float>(count) * item.x + static_cast<float>(std::max(count - 1, 0)) * gap;
  // Four backs of 110 with gaps of 40 take 560, so the row starts at (620 - 560) / 2 = 30 and ends
  // at 590. Five would take 710 and give -45, so the row starts at 20 instead and runs past the
  // right edge, to be scrolled.
  const float lead = std::max(20.0f, (kPickerWidth - total) / 2);
  for (int32_t i = 0; i < count; ++i) {
    Element& button = content.AddChild("Item" + std::to_string(i));
    button.SetAnchors({0, 0.5f}, {0, 0.5f});
    button.pivot = {0, 0.5f};
    button.anchoredPosition = {lead + static_cast<float>(i) * (item.x + gap), 0};
    button.sizeDelta = item;
    button.AddComponent<Button>();
    fill(button, i);
    // Pushed in the order of i, because the handlers take the index of a choice as the number of
    // the back, set or theme.
    picker.Buttonslist.push_back(&button);
  }
  viewport.SetActive(true);
  return picker;
}

// Takes no pointer hits, so a press on a card or swatch reaches the item's own transparent Image.
Image& Decor(Element& element, Picture picture) {
  Image& image = element.AddComponent<Image>(std::move(picture));
  image.raycastTarget = false;
  return image;
}

} // namespace

LooksPanel BuildLooksPanel(Element& parent, CoreController& core, Localization* localization,
                           ThemeController* theme, int32_t shirtCount) {
  LooksPanel made;
  Element& root = Fill(parent, "PanelLooks");
  made.root = &root;
  // Closing only hides the panel: each choice was applied and stored when it was made, so there is
  // nothing to confirm or undo.
  Backdrop(root).onClick.Add([r = &root] { r->SetActive(false); });
  Element& card = PanelCard(root, {kCardPanelWidth, kCardPanelHeight});
  TitleLabel(card, localization, kLooksTitle);

  // The sections are placed by hand from the card's top: pickers at 160 to 360, 426 to 652 and 720
  // to 916, then the button at 936 to 1046 of 1090. A taller picker means moving everything below
  // it.
  Heading(card, "ShirtHeading", -112, kShirtHeading, localization);
  made.selectedScrollShirt = &Picker(
      card, "ScrollShirt", -160, 200, {110, 154}, 40, shirtCount, [](Element& item, int32_t i) {
        // The picture has to be on the item itself, not on a child, since SelectShirtCard reads it
        // from there for the table.
        item.AddComponent<Image>(Picture{"ImageCards/shirts/" + std::to_string(i)});
      });

  Heading(card, "FaceHeading", -378, kFaceHeading, localization);
  made.selectedScrollFace = &Picker(
      card, "ScrollFace", -426, 226, {236, 196}, 48, 2, [localization](Element& item, int32_t set) {
        // Transparent: the cards below are the look; this takes the presses.
        item.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
        // A small fan: the cards stand at -64, 0 and 64 from the middle, turned by 10, 0 and -10
        // degrees.
        for (int32_t k = 0; k < 3; ++k) {
          Element& face = Place(item, "Card" + std::to_string(k), {0.5f, 1}, {0.5f, 1},
                                {static_cast<float>(k - 1) * 64, -8}, {96, 134});
          face.localRotationZ = static_cast<float>(1 - k) * 10;
          Decor(face, {std::string(kFaceFolders[set]) + "/" + std::to_string(kSampleCards[k])});
        }
        Element& name = Place(item, "Name", {0.5f, 0}, {0.5f, 0}, {0, 0}, {236, 40});
        LocalLabel(name, "Text", localization, kFaceNames[set], 24, look::kInk, true).minFontSize =
            look::kMinBodySize;
      });

  if (theme) {
    Heading(card, "ThemeHeading", -672, kThemeHeading, localization);
    const std::vector<TextPair>& names = ThemeController::DefaultThemeNames();
    const auto count = static_cast<int32_t>(theme->themeDatas.size());
    made.selectedScrollTheme =
        &Picker(card, "ScrollTheme", -720, 196, {168, 160}, 24, count,
                [&names, localization](Element& item, int32_t t) {
                  item.AddComponent<Image>(Picture{}, Color{1, 1, 1, 0});
                  Element& swatch = Place(item, "Swatch", {0.5f, 1}, {0.5f, 1}, {0, 0}, {168, 112});
                  Decor(swatch, {"themes/" + std::to_string(t) + "/swatch"});
                  Element& name = Place(item, "Name", {0.5f, 0}, {0.5f, 0}, {0, 0}, {168, 40});
                  // The count comes from the theme data, not from the names, so a theme past the
                  // end of the name list takes this pair instead of reading outside it.
                  const TextPair fallback{"", ""};
                  LocalLabel(name, "Text", localization,
                             t < static_cast<int32_t>(names.size()) ? names[t] : fallback, 24,
                             look::kInk, true)
                      .minFontSize = look::kMinBodySize;
                });
    // On the root, so that its OnEnable runs whenever the panel opens.
    root.AddComponent<ThemePicker>(*theme, *made.selectedScrollTheme);
  }

  made.buttonClose = &ThemedButton(card, "ButtonDone", localization, kLooksDone, {560, 110});
  AtBottom(made.buttonClose->element(), 44);
  made.buttonClose->onClick.Add([r = &root] { r->SetActive(false); });
  if (theme) {
    theme->buttonsconstcolor.push_back(&made.buttonClose->element());
    theme->ActionButton.push_back(&made.buttonClose->element());
  }

  // Both pickers must be assigned before Connect, which skips a null one.
  auto& looks = root.AddComponent<CardLooksController>(core);
  looks.selectedScrollShirt = made.selectedScrollShirt;
  looks.selectedScrollFace = made.selectedScrollFace;
  looks.Connect();
  made.cardLooks = &looks;
  root.SetActive(false);
  return made;
}

} // namespace durak
