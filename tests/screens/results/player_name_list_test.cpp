// The name list edited through its real text fields: captions and rows, a name taken twice, an
// emptied name, clashes among stored names, and closing in the middle of an edit.

#include "screens/results/player_name_list.h"

#include "platform/controls/input_field.h"
#include "platform/controls/scroll_view.h"
#include "platform/image.h"
#include "results_fixture.h"
#include "screens/dialogs/popup_message.h"
#include "text/localization_text.h"

#include <string>
#include <vector>

namespace durak {
namespace {

class PlayerNameListTest : public ResultsScreenTest {
protected:
  PlayerNameListTest()
      : popup(&AddPopupMessage(canvas.AddChild("GUI"), core)),
        names(&BuildPanelPlayerName(canvas, core, localization)) {
    names->popupMessage = popup;
    Run(kFrame);
  }

  void Open(std::vector<std::string> stored) {
    core.configSystem.playernames = std::move(stored);
    names->ShowListPlayersName();
    Run(kFrame);
  }
  InputField& Field(size_t i) { return *names->prefPlayerNamescorelist.at(i)->InputField; }
  // Taps the field, wipes it, types the new name and presses Enter.
  void Rename(size_t i, const std::string& name) {
    Tap(Field(i).element());
    for (size_t k = Field(i).text().size(); k > 0; --k)
      Key(TextInputKind::Backspace);
    if (!name.empty()) Type(name);
    Key(TextInputKind::Enter);
    Run(kFrame);
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (prefPlayerNameEdit* row : names->prefPlayerNamescorelist)
      shown.push_back(row->InputField->text());
    return shown;
  }
  std::vector<std::string> Popups() const {
    std::vector<std::string> texts;
    for (Element* message : popup->messagelist)
      texts.push_back(TextAt(*message, "Text"));
    return texts;
  }
  PopupMessage* popup;
  PlayerNameList* names;
};

TEST_F(PlayerNameListTest, RowsShowTheStoredNamesPersonFirst) {
  Open({"Anna", "Oleg", "Ivan", "Pyotr"});
  ASSERT_EQ(names->prefPlayerNamescorelist.size(), 4u);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Anna", "Oleg", "Ivan", "Pyotr"}));
  const float h = prefPlayerNameEdit::kHeight;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    prefPlayerNameEdit& row = *names->prefPlayerNamescorelist[i];
    EXPECT_EQ(row.SubText->text, (i == 0 ? LocalizationText::index92 : LocalizationText::index93)
                                     .In(Localization::kRussian));
    EXPECT_EQ(row.bgimage->color.a, i % 2 == 1 ? 0.4f : 0);
    EXPECT_EQ(row.element().anchoredPosition.y, -h * static_cast<float>(i));
  }
  EXPECT_EQ(names->content->sizeDelta.y, 4 * h + 100);

  // Opening again rebuilds the rows from the stored names.
  Open({"Anna", "Oleg"});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Anna", "Oleg"}));
  EXPECT_EQ(names->content->ChildCount(), 2u);
}

TEST_F(PlayerNameListTest, ATakenNameGetsADotAndAnEmptyOneItsNumber) {
  Open({"Anna", "Oleg", "Ivan", "Pyotr"});
  Rename(3, "Oleg");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Anna", "Oleg", "Ivan", ".Oleg"}));
  EXPECT_EQ(names->curobject, names->prefPlayerNamescorelist[3]);
  EXPECT_EQ(core.configSystem.playernames, Shown());
  EXPECT_EQ(Popups(), std::vector<std::string>{"Такое имя уже было"});

  Rename(2, "");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Anna", "Oleg", "№3", ".Oleg"}));
  EXPECT_EQ(core.configSystem.playernames, Shown());
  EXPECT_EQ(Popups().size(), 1u) << "no second message without a clash";

  // A name taken twice over gets as many dots as it needs.
  Rename(0, "Oleg");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"..Oleg", "Oleg", "№3", ".Oleg"}));

  // Stored: the next start reads the same names.
  core.configSystem.playernames.clear();
  ASSERT_TRUE(core.saveController.ConfigLoad());
  EXPECT_EQ(core.configSystem.playernames, Shown());
}

TEST_F(PlayerNameListTest, StoredClashesAreSettledByTheLaterRow) {
  Open({"Anna", "Bot", "Bot", "Bot"});
  Rename(0, "Vera");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Vera", "Bot", ".Bot", "..Bot"}));
  // Names longer than a field takes are not cut by the rules.
  Open({"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"});
  Rename(0, "ABCDEFGHIJKLMN");
  EXPECT_EQ(Shown(), (std::vector<std::string>{".ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"}));
}

TEST_F(PlayerNameListTest, ClosingInTheMiddleOfAnEditKeepsTheName) {
  Open({"Anna", "Oleg"});
  Tap(Field(1).element());
  Type("Z");
  EXPECT_EQ(names->curobject, names->prefPlayerNamescorelist[1]);
  names->Close();
  EXPECT_FALSE(names->IsShown());
  EXPECT_EQ(core.configSystem.playernames, (std::vector<std::string>{"Anna", "OlegZ"}));

  // The same through the panel's own button: the press ends the edit before the click.
  Open({"Anna", "Oleg"});
  Tap(Field(0).element());
  Type("!");
  Tap(*canvas.Find("PanelPlayerName/Card/ButDone"));
  EXPECT_FALSE(names->IsShown());
  EXPECT_EQ(core.configSystem.playernames, (std::vector<std::string>{"Anna!", "Oleg"}));
}

TEST_F(PlayerNameListTest, TypingStopsAtTheLimit) {
  Open({"A"});
  Tap(Field(0).element());
  Type(std::string(30, 'x'));
  Key(TextInputKind::Enter);
  EXPECT_EQ(Field(0).text().size(), prefPlayerNameEdit::kNameLimit);
}

} // namespace
} // namespace durak
