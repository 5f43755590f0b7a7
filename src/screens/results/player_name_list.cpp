/*
 * Lets the stored player names be edited in a scrolling panel and writes them back to the
 * configuration. BuildPanelPlayerName creates the panel, and ShowListPlayersName rebuilds its rows
 * from configSystem.playernames at each showing. The rows report back through callbacks: a press
 * or a typed change marks the row as curobject, and the end of an edit runs ActionEndEditNames
 * over the whole list. Close ends a focused edit before it hides the panel. The builders and the
 * Awake methods are tied together by child names, so a renamed child must be changed in both.
 */
#include "screens/results/player_name_list.h"

#include "effects/look.h"
#include "effects/tweens.h"
#include "model/core_controller.h"
#include "platform/canvas.h"
#include "platform/controls/button.h"
#include "platform/controls/input_field.h"
#include "platform/controls/scroll_view.h"
#include "platform/element.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/dialogs/popup_message.h"
#include "screens/kit/panel_kit.h"
#include "screens/kit/rounded_image.h"
#include "text/localization.h"
#include "text/localization_text.h"

#include <algorithm>
#include <string>

namespace durak {

using namespace panel_kit;

namespace {

constexpr Vec2 kNamesCardSize{600, 1090};
constexpr float kNamesListTop = 104;
constexpr float kListBottom = 24 + kButtonHeight + kGap;
constexpr float kNamesFadeSeconds = 0.2f;
// However the stored names look, the rules below give up rather than loop on.
constexpr int kMaxRenames = 1000;
constexpr Color kFieldBorder = look::kSecondaryBorder;
constexpr Color kFieldFace = look::kSecondary;

constexpr TextPair kNamesTitle{"Имена игроков", "Player names"};
constexpr TextPair kNamesDone{"Готово", "Done"};

// The limit is for typing; names the rules or the stored configuration produce are shown whole.
void Assign(durak::InputField& field, std::string text) {
  const size_t limit = field.characterLimit;
  field.characterLimit = 0;
  // Setting the text without notifying keeps the onValueChanged handler out of it, which would
  // otherwise make the renamed row curobject.
  field.SetTextWithoutNotify(std::move(text));
  field.characterLimit = limit;
}

// A missing row or input reads as an empty text, and the static string keeps the returned
// reference valid. It matches nothing in the search for equal names, because the row being
// compared has been given a text by then.
const std::string& TextOf(const prefPlayerNameEdit* row) {
  static const std::string kNone;
  return row && row->InputField ? row->InputField->text() : kNone;
}

// The border of a name shows which field has the keyboard.
class FieldFocusLook : public Cloneable<FieldFocusLook> {
protected:
  void Update() override {
    const auto* field = element().GetComponent<durak::InputField>();
    const bool focused = field && field->isFocused();
    // The shape is recoloured only when the focus changes. Starting from false agrees with the
    // kFieldBorder colour the template is built with.
    if (focused == shown_) return;
    shown_ = focused;
    if (Element* border = element().Find("Border")) {
      if (auto* shape = border->GetComponent<RoundedImage>())
        shape->SetColor(focused ? look::kPrimary : kFieldBorder);
    }
  }

private:
  bool shown_ = false;
};

} // namespace

void prefPlayerNameEdit::Awake() {
  const Element& row = element();
  // The type needs its namespace here, because the member InputField hides it inside this class.
  if (Element* found = row.Find("input")) InputField = found->GetComponent<durak::InputField>();
  if (Element* found = row.Find("subtext")) SubText = found->GetComponent<Text>();
  if (Element* found = row.Find("bgimage")) bgimage = found->GetComponent<Image>();
}

Element& prefPlayerNameEdit::BuildTemplate(Canvas& canvas) {
  if (Element* existing = canvas.FindTemplate(kTemplate)) return *existing;
  Element& row = canvas.templates().AddChild(kTemplate);
  row.SetAnchors({0, 1}, {1, 1});
  row.pivot = {0.5f, 1};
  row.sizeDelta = {0, kHeight};
  row.AddComponent<Button>();

  Element& background = row.AddChild("bgimage");
  Stretch(background);
  // Transparent at first; the list raises the alpha on odd rows and keeps the tint.
  background.AddComponent<Image>(Picture{}, kRowTint.WithAlpha(0));

  Element& input = TopBand(row, "input", 14, 84, 16);
  Element& border = input.AddChild("Border");
  Stretch(border);
  RoundedImage::Build(border, kFieldBorder, 16);
  Element& face = border.AddChild("Face");
  // The face is inset by 2, so that much of the border shows, and its radius is 14 against 16 to
  // keep the ring even around the corners.
  Stretch(face, {2, 2}, {-2, -2});
  RoundedImage::Build(face, kFieldFace, 14);
  Element& text = input.AddChild("Text");
  Stretch(text, {22, 0}, {-22, 0});
  Text& shown = text.AddComponent<Text>("", 30, kTitleInk);
  shown.alignV = TextAlignV::Middle;
  shown.wrap = false;
  Element& placeholder = input.AddChild("Placeholder");
  Stretch(placeholder, {22, 0}, {-22, 0});
  // The Russian hint is only a start: ShowListPlayersName sets the hint of each copy to the chosen
  // language.
  Text& hint = placeholder.AddComponent<Text>(
      std::string(LocalizationText::index97_0.In(Localization::kRussian)), 30, kMuted);
  hint.alignV = TextAlignV::Middle;
  hint.wrap = false;
  auto& field = input.AddComponent<durak::InputField>();
  field.characterLimit = kNameLimit;
  input.AddComponent<FieldFocusLook>();

  // The input above ends at 14 + 84 = 98 and this caption at 102 + 32 = 134, inside the row's 140.
  Element& caption = TopBand(row, "subtext", 102, 32, 38);
  Text& captionText = caption.AddComponent<Text>("", kNoteSize, kMuted);
  captionText.alignV = TextAlignV::Middle;
  captionText.wrap = false;

  // Added after the children, so that they exist when its Awake looks them up.
  row.AddComponent<prefPlayerNameEdit>();
  canvas.RegisterTemplate(kTemplate, row);
  return row;
}

PlayerNameList::PlayerNameList(const PlayerNameList& other)
    : Cloneable(other), coreController(other.coreController), localization(other.localization),
      popupMessage(other.popupMessage), prefPlayerNamenputField(other.prefPlayerNamenputField) {}

void PlayerNameList::Awake() {
  const Element& panel = element();
  if (Element* view = panel.Find("Card/Viewport"))
    PanelPlayerName = view->GetComponent<ScrollView>();
  // Without a viewport content stays null, and ShowListPlayersName then opens the panel without
  // rows.
  content = PanelPlayerName ? PanelPlayerName->content() : nullptr;
  for (const char* path : {"Card/ButClose", "Card/ButDone"}) {
    Element* found = panel.Find(path);
    if (auto* button = found ? found->GetComponent<Button>() : nullptr)
      button->onClick.Add([this] { Close(); });
  }
}

bool PlayerNameList::IsShown() const {
  return element().ActiveInHierarchy();
}

// Each row is hidden before Destroy, so it is out of sight whenever the removal itself takes
// place. curobject is reset as well, since it may point to one of these rows.
void PlayerNameList::ClearRows() {
  for (prefPlayerNameEdit* row : prefPlayerNamescorelist) {
    row->element().SetActive(false);
    Destroy(row->element());
  }
  prefPlayerNamescorelist.clear();
  curobject = nullptr;
}

void PlayerNameList::ShowListPlayersName() {
  Element& panel = element();
  panel.SetAsLastSibling();
  panel.SetActive(true);
  if (auto* fader = panel.GetComponent<AnimeFaderGUI>()) fader->FadeIn();
  ClearRows();
  // The old rows are already cleared here, so without a configuration or a content element the
  // panel opens empty.
  if (!coreController || !content) return;
  if (!prefPlayerNamenputField)
    prefPlayerNamenputField = &prefPlayerNameEdit::BuildTemplate(canvas());
  const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
  const float h = prefPlayerNamenputField->sizeDelta.y;
  const std::vector<std::string>& names = coreController->configSystem.playernames;
  for (size_t i = 0; i < names.size(); ++i) {
    Element* made = canvas().Instantiate(*prefPlayerNamenputField, *content);
    auto* row = made ? made->GetComponent<prefPlayerNameEdit>() : nullptr;
    if (!row || !row->InputField) continue;
    made->SetName("name" + std::to_string(i));
    // Rows hang down from the content's top edge: with a height of 140, row 2 sits at -280.
    made->anchoredPosition = {0, -h * static_cast<float>(i)};
    Assign(*row->InputField, names[i]);
    if (Element* hint = row->InputField->element().Find("Placeholder")) {
      if (auto* text = hint->GetComponent<Text>())
        text->text = std::string(LocalizationText::index97_0.In(language));
    }
    if (row->SubText) {
      const TextPair caption = i == 0 ? LocalizationText::index92 : LocalizationText::index93;
      row->SubText->text = std::string(caption.In(language));
    }
    if (row->bgimage) row->bgimage->color = row->bgimage->color.WithAlpha(i % 2 ? kOddRowAlpha : 0);
    if (auto* press = made->GetComponent<Button>())
      press->onClick.Add([this, row] { ActionOnEndEditNamesCurObject(row); });
    // Typing marks the row but does not apply the rules, so a half-typed name is neither renamed
    // nor saved.
    row->InputField->onValueChanged.Add([this, row](const std::string&) { curobject = row; });
    row->InputField->onEndEdit.Add([this, row](const std::string&) {
      // The row is marked first, because ActionEndEditNames makes the marked row give way in a
      // clash.
      ActionOnEndEditNamesCurObject(row);
      ActionEndEditNames();
    });
    prefPlayerNamescorelist.push_back(row);
  }
  // Three rows give 3 * 140 + 100 = 520; the tail is empty space below the last row.
  content->sizeDelta.y = h * static_cast<float>(prefPlayerNamescorelist.size()) + kTail;
  PanelPlayerName->SetContentPosition({0, 0});
}

void PlayerNameList::ActionOnEndEditNamesCurObject(prefPlayerNameEdit* row) {
  curobject = row;
}

// Takes the rows in order: fills an empty one, renames until no other row matches it, then stores
// it. With Ann, Bot, Ann and row 2 just edited, row 0 finds row 2 equal, row 2 becomes .Ann, and
// the next search finds nothing.
void PlayerNameList::ActionEndEditNames() {
  if (!coreController) return;
  std::vector<std::string>& names = coreController->configSystem.playernames;
  const std::vector<prefPlayerNameEdit*>& rows = prefPlayerNamescorelist;
  bool duplicate = false;
  int renames = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    prefPlayerNameEdit* row = rows[i];
    if (!row->InputField) continue;
    // Filled before the search, so that the produced name is checked for clashes like a typed one.
    if (row->InputField->text().empty()) Assign(*row->InputField, "№" + std::to_string(i + 1));
    for (;;) {
      // The value rows.size() means no match; otherwise the last match is kept. Three rows named
      // Ann, none of them curobject, end as Ann, .Ann and ..Ann.
      size_t same = rows.size();
      for (size_t j = 0; j < rows.size(); ++j) {
        if (j != i && TextOf(rows[j]) == row->InputField->text()) same = j;
      }
      // The count is shared by all rows and grows only on a clash, because the first test
      // short-circuits. Past the limit a row that still clashes is stored as it stands.
      if (same == rows.size() || ++renames > kMaxRenames) break;
      duplicate = true;
      // The row being edited yields; two other rows that clash (only stored names can) are
      // told apart by the later of them.
      prefPlayerNameEdit* yields = curobject && (curobject == row || curobject == rows[same])
                                       ? curobject
                                       : rows[std::max(i, same)];
      if (!yields->InputField) break;
      Assign(*yields->InputField, "." + yields->InputField->text());
    }
    // The stored list may be shorter than the rows; it grows to reach index i and is not shortened
    // here.
    if (names.size() <= i) names.resize(i + 1);
    names[i] = row->InputField->text();
  }
  // One message covers all the renames of a pass.
  if (duplicate && popupMessage) {
    const int32_t language = localization ? localization->selectlang() : Localization::kRussian;
    popupMessage->SetTextFast(std::string(LocalizationText::index17.In(language)), 0);
  }
  coreController->saveController.ConfigSave();
}

// The edit is ended before the panel is hidden, while the field still has the focus tested here.
// The rows stay in place until the next ShowListPlayersName clears them.
void PlayerNameList::Close() {
  for (prefPlayerNameEdit* row : prefPlayerNamescorelist) {
    if (row->InputField && row->InputField->isFocused()) row->InputField->EndEdit();
  }
  element().SetActive(false);
}

PlayerNameList& BuildPanelPlayerName(Element& parent, CoreController& core,
                                     Localization& localization) {
  Element& panel = ScreenPanel(parent, "PanelPlayerName");
  Element& card = PanelCard(panel, kNamesCardSize);
  TitleLabel(card, &localization, kNamesTitle);
  CloseButton(card);

  Element& viewport = card.AddChild("Viewport");
  Stretch(viewport, {24, kListBottom}, {-24, -kNamesListTop});
  viewport.AddComponent<ScrollView>();
  Element& list = viewport.AddChild("Content");
  list.SetAnchors({0, 1}, {1, 1});
  // With anchors and pivot at the top, a taller content grows downwards and the first row keeps
  // its place.
  list.pivot = {0.5f, 1};
  list.sizeDelta = {0, PlayerNameList::kTail};

  Element& done = PrimaryButton(card, "ButDone", localization, kNamesDone,
                                {kNamesCardSize.x - 80, kButtonHeight})
                      .element();
  AtBottom(done, 24);

  panel.AddComponent<AnimeFaderGUI>().durationFadeIn = kNamesFadeSeconds;
  // Added once the card's children exist, since its Awake finds them by path. popupMessage is not
  // set here, so renames give no message until it is.
  auto& names = panel.AddComponent<PlayerNameList>();
  names.coreController = &core;
  names.localization = &localization;
  names.prefPlayerNamenputField = &prefPlayerNameEdit::BuildTemplate(panel.canvas());
  return names;
}

} // namespace durak
