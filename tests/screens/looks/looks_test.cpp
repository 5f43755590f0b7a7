// Themes, the card back and face choices and the menu's card show, on the real element tree and
// the driven clock: what each choice paints, what it stores, and what a restart brings back.

#include "effects/layout_helpers.h"
#include "model/core_controller.h"
#include "model/store_keys.h"
#include "platform/controls/button.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/looks/card_looks.h"
#include "screens/looks/random_cards_menu.h"
#include "screens/looks/theme_controller.h"
#include "screens/screens_fixture.h"
#include "table/color_controller.h"
#include "table/gui_card.h"
#include "table/gui_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace durak {
namespace {

using Theme = ThemeController::ThemeData;

// Checks what choosing a theme, a card back or a set of faces paints on the elements, what it
// leaves in the preferences or the settings, and what a later start reads back. The theme fixture
// only builds its element lists and leaves the first frame to the test, because the theme starts
// in that frame and a test may want to fill the store before it. The card fixture links the looks
// panel to the table's frame and to the card show and runs that first frame itself. From there
// taps and direct calls change the choice, and the tests compare pictures, colours and stored
// numbers.
constexpr std::string_view kThemeKeys[] = {
    storekeys::kThemeIndexBg,         storekeys::kThemeIndexButton,
    storekeys::kThemeIndexActButton,  storekeys::kThemeIndexFillCells,
    storekeys::kThemeIndexFillWating, storekeys::kThemeIndexSizeWords,
};

class ThemeTest : public ScreensTest {
protected:
  // Builds the elements and lists them with the theme but runs no frame, so the theme is not
  // started yet when the test body begins. A test that needs stored choices has to write them
  // before its first Run.
  ThemeTest() {
    Element& menu = canvas.AddChild("Menu");
    theme = &menu.AddComponent<ThemeController>(core);
    // Adds `count` image elements named by prefix and index, such as Button0 to Button2, and lists
    // them in order. The menu owns the elements; the theme's list holds plain pointers to them.
    auto images = [&](std::vector<Element*>& list, int count, const char* name) {
      for (int i = 0; i < count; ++i) {
        Element& element = menu.AddChild(name + std::to_string(i));
        element.AddComponent<Image>();
        list.push_back(&element);
      }
    };
    images(theme->bgimage, 1, "Background");
    images(theme->subbgimage, 1, "Pattern");
    // Three buttons are one more than the two colours of theme 1, so the colour test can see the
    // turn wrap round.
    images(theme->buttons, 3, "Button");
    images(theme->buttonsconstcolor, 1, "Constant");
    images(theme->inputs, 2, "Input");
    images(theme->drops, 2, "Drop");
    images(theme->ActionButton, 1, "Action");
    images(theme->fastmessage, 1, "Message");
    images(theme->typedword, 1, "Word");
    images(theme->chat, 1, "Chat");
    // A label takes the background colour on its text.
    Element& title = menu.AddChild("Title");
    title.AddComponent<Text>("Durak");
    theme->bgcolor.push_back(&title);
    for (auto* choice :
         {&theme->SelectFillButton, &theme->SelectWaitButton, &theme->SelectSizeWordButton}) {
      for (int i = 0; i < 3; ++i) {
        Element& option = menu.AddChild("Option" + std::to_string(i));
        // Alphas reads the colour through the button's TargetImage, so an option needs an image
        // beside its button.
        option.AddComponent<Image>();
        choice->push_back(&option.AddComponent<Button>());
      }
    }
  }

  static Image& ImageOf(Element* element) { return *element->GetComponent<Image>(); }
  const Theme& Data(int t) const { return theme->themeDatas[static_cast<size_t>(t)]; }
  // Gives the opacity of a choice's buttons in list order. The chosen one stands at 1 and the
  // others at 0.2, so {0.2, 0.2, 1} means that option 2 is chosen.
  static std::vector<float> Alphas(const std::vector<Button*>& choice) {
    std::vector<float> alphas;
    for (Button* button : choice)
      alphas.push_back(button->TargetImage()->color.a);
    return alphas;
  }

  CoreController core;
  ThemeController* theme = nullptr;
};

TEST_F(ThemeTest, AFreshInstallAppliesTheFirstThemeAndStoresAllSixChoices) {
  EXPECT_FALSE(theme->started()) << "the layout lists its elements before the theme starts";
  Run(kFrame);
  ASSERT_TRUE(theme->started());
  EXPECT_EQ(ThemeController::obj, theme);
  EXPECT_EQ(ImageOf(theme->bgimage[0]).picture, Data(0).bgimage);
  EXPECT_EQ(theme->bgcolor[0]->GetComponent<Text>()->color, Data(0).bgcolor);
  EXPECT_EQ(ImageOf(theme->subbgimage[0]).picture, Data(0).subbgimage);
  EXPECT_EQ(ImageOf(theme->subbgimage[0]).color, Data(0).subbgcolor);
  EXPECT_EQ(ImageOf(theme->buttons[1]).picture, Data(0).buttonimage);
  EXPECT_EQ(ImageOf(theme->ActionButton[0]).color, Data(0).ActionButColor);
  EXPECT_EQ(ImageOf(theme->chat[0]).picture, Data(0).chatimage);
  for (std::string_view key : kThemeKeys) {
    EXPECT_TRUE(core.preferences().HasKey(key)) << key;
    // The default of -1 is no valid choice, so a missing key cannot pass for a stored 0.
    EXPECT_EQ(core.preferences().GetInt(key, -1), 0) << key;
  }
  EXPECT_EQ(Alphas(theme->SelectFillButton), (std::vector<float>{1, 0.2f, 0.2f}));
}

// Counts the store's writes.
class CountingStore final : public PreferenceStore {
public:
  int commits = 0;

protected:
  // Counts the write and reports success without writing anywhere. The values stay in the base
  // class's memory, which is enough for a second theme on the same core to find them.
  bool Commit() override {
    ++commits;
    return true;
  }
};

TEST_F(ThemeTest, TheStartStoresInOneWriteAndWritesNothingWhenNothingChanged) {
  auto owned = std::make_unique<CountingStore>();
  // The reference is taken before the pointer is moved into the core, which owns the store from
  // then on. The swap comes before the first frame so that the theme's start already writes to
  // this store.
  CountingStore& store = *owned;
  core.SetPreferences(std::move(owned));
  Run(kFrame);
  ASSERT_TRUE(theme->started());
  // Six keys are set at the start but they share one write; a save after each key would count 6.
  EXPECT_EQ(store.commits, 1);
  // The next start of the app finds the six choices stored.
  ThemeController& again = canvas.AddChild("Again").AddComponent<ThemeController>(core);
  Run(kFrame);
  ASSERT_TRUE(again.started());
  // The second theme found its six values in place, so the count stays at 1. Saving regardless of
  // a change would make it 2.
  EXPECT_EQ(store.commits, 1);
}

TEST_F(ThemeTest, StoredChoicesComeBackAtStart) {
  PreferenceStore& store = core.preferences();
  // Paired by position with kThemeKeys: background 1, buttons 2, action button 1, fill 2, waiting
  // 1, word size 0. Neighbouring keys get different numbers, so a mix-up between two of them
  // shows. Reordering the keys means reordering this list.
  const int32_t stored[] = {1, 2, 1, 2, 1, 0};
  for (size_t i = 0; i < std::size(kThemeKeys); ++i)
    store.SetInt(kThemeKeys[i], stored[i]);
  store.Save();
  Run(kFrame);
  EXPECT_EQ(theme->themeindex, 1);
  EXPECT_EQ(ImageOf(theme->bgimage[0]).picture, Data(1).bgimage);
  // The buttons follow their own key, theme 2, while the background is theme 1: the choices are
  // applied separately and need not agree.
  EXPECT_EQ(ImageOf(theme->buttons[0]).picture, Data(2).buttonimage);
  EXPECT_EQ(ImageOf(theme->buttonsconstcolor[0]).picture, Data(2).buttonimage);
  EXPECT_EQ(ImageOf(theme->ActionButton[0]).color, Data(1).ActionButColor);
  EXPECT_EQ(ImageOf(theme->fastmessage[0]).picture, Data(1).fastmessageimage);
  EXPECT_EQ(Alphas(theme->SelectFillButton), (std::vector<float>{0.2f, 0.2f, 1}));
  EXPECT_EQ(Alphas(theme->SelectWaitButton), (std::vector<float>{0.2f, 1, 0.2f}));
  EXPECT_EQ(Alphas(theme->SelectSizeWordButton), (std::vector<float>{1, 0.2f, 0.2f}));
  // Valid choices must come through the start unchanged, not be reset or evened out to one theme.
  for (size_t i = 0; i < std::size(kThemeKeys); ++i)
    EXPECT_EQ(store.GetInt(kThemeKeys[i], -1), stored[i]) << kThemeKeys[i];
}

TEST_F(ThemeTest, AStoredThemeThatDoesNotExistCountsAsTheFirst) {
  // One index past the end and one below zero, written before the first frame so that the start
  // has to deal with both. The start falls back to theme 0 and also corrects the stored numbers.
  core.preferences().SetInt(storekeys::kThemeIndexBg, 7);
  core.preferences().SetInt(storekeys::kThemeIndexButton, -1);
  Run(kFrame);
  EXPECT_EQ(theme->themeindex, 0);
  EXPECT_EQ(ImageOf(theme->bgimage[0]).picture, Data(0).bgimage);
  EXPECT_EQ(ImageOf(theme->buttons[0]).picture, Data(0).buttonimage);
  EXPECT_EQ(core.preferences().GetInt(storekeys::kThemeIndexBg, -1), 0);
  EXPECT_EQ(core.preferences().GetInt(storekeys::kThemeIndexButton, -1), 0);

  // Asked directly, a theme that does not exist changes nothing at all.
  theme->ChangeThemeBG(1);
  // 3 is one past the last theme. Unlike at the start, there is no fallback to 0 here: the call is
  // ignored, so theme 1 from the line before stays painted and stored.
  theme->ChangeThemeBG(3);
  theme->ChangeThemeWhiteButton(-2);
  EXPECT_EQ(theme->themeindex, 1);
  EXPECT_EQ(ImageOf(theme->bgimage[0]).picture, Data(1).bgimage);
  EXPECT_EQ(core.preferences().GetInt(storekeys::kThemeIndexBg, -1), 1);
  EXPECT_EQ(ImageOf(theme->buttons[0]).picture, Data(0).buttonimage);
}

// Buttons take the theme's colours in turn; inputs and drop-downs start the turn again.
TEST_F(ThemeTest, ButtonColoursCycleAndRestartPerKind) {
  Run(kFrame);
  const std::vector<Color>& two = Data(1).buttoncolor;
  ASSERT_EQ(two.size(), 2u);
  // Called after the first frame, because the start applies the stored theme and would paint over
  // an earlier change.
  theme->ChangeThemeWhiteButton(1);
  auto colours = [](const std::vector<Element*>& list) {
    std::vector<Color> found;
    for (Element* element : list)
      found.push_back(ImageOf(element).color);
    return found;
  };
  // With two colours the third button takes the first one again: positions 0, 1, 2 give colours 0,
  // 1, 0.
  EXPECT_EQ(colours(theme->buttons), (std::vector<Color>{two[0], two[1], two[0]}));
  // Three buttons have used an odd number of turns, so a count carried on from them would give the
  // inputs colours 1, 0. Getting 0, 1 shows that the count starts afresh.
  EXPECT_EQ(colours(theme->inputs), (std::vector<Color>{two[0], two[1]}));
  EXPECT_EQ(colours(theme->drops), (std::vector<Color>{two[0], two[1]}));
  EXPECT_EQ(ImageOf(theme->inputs[0]).picture, Data(1).inputimage);
  EXPECT_EQ(ImageOf(theme->drops[0]).picture, Data(1).dropimage);
  // The constant-colour button keeps its own colour.
  EXPECT_EQ(ImageOf(theme->buttonsconstcolor[0]).color, Color{});
}

// The looks panel with the table's frame and the menu's card show, as the menu owns them.
class CardLooksTest : public ScreensTest {
protected:
  // The build order follows the links: the show needs the frame, and the looks panel needs the
  // theme. The seed is fixed first so that the deals repeat from run to run.
  CardLooksTest() {
    core.SetRandom(std::make_unique<SeededRandom>(5));
    Element& menu = canvas.AddChild("Menu");
    theme = &menu.AddComponent<ThemeController>(core);
    gui = &menu.AddComponent<GuiController>(core);
    show = &BuildRandomCardsMenu(menu, core, gui);
    panel = BuildLooksPanel(canvas, core, nullptr, theme);
    // BuildLooksPanel takes neither the frame nor the show, so they are linked by hand before
    // anything is tapped or applied.
    panel.cardLooks->guiController = gui;
    panel.cardLooks->randomCardsMenu = show;
    // The frame loads its default faces in its first frame; the menu's start comes after.
    Run(kFrame);
  }

  // Lists the picture names on the show's cards in the order of CardsList, which is also the order
  // of the deal.
  std::vector<std::string> ShownFaces() const {
    std::vector<std::string> names;
    for (GuiCard* card : show->CardsList)
      names.push_back(card->face->picture.name);
    return names;
  }
  // True if every name begins with the folder; an empty list passes too. The folders are given
  // with their closing slash, so a longer folder name with the same beginning does not match.
  static bool AllIn(const std::vector<std::string>& names, std::string_view folder) {
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& n) { return n.starts_with(folder); });
  }

  CoreController core;
  ThemeController* theme = nullptr;
  GuiController* gui = nullptr;
  RandomCardsMenu* show = nullptr;
  LooksPanel panel;
};

TEST_F(CardLooksTest, ATappedBackIsTheTablesBackAndComesBackAfterARestart) {
  panel.root->SetActive(true);
  Tap(*panel.selectedScrollShirt->Buttonslist[3]);
  EXPECT_EQ(core.configSystem.selectshirt, 3);
  EXPECT_EQ(gui->imageshirt.name, "ImageCards/shirts/3");
  EXPECT_EQ(gui->CardBack().name, "ImageCards/shirts/3");

  // A restart: the settings come from the store, a new panel is built and the menu applies them.
  core.configSystem = {};
  ASSERT_TRUE(core.saveController.ConfigLoad());
  EXPECT_EQ(core.configSystem.selectshirt, 3);
  // Puts another back on the frame, so that ApplyStored has something to change and the check
  // cannot pass on the picture left by the tap.
  gui->imageshirt = Picture{"ImageCards/shirts/0"};
  LooksPanel again = BuildLooksPanel(canvas, core, nullptr, nullptr);
  again.cardLooks->guiController = gui;
  int raised = 0;
  // Added before ApplyStored, so that it would catch an event raised while the stored choice is
  // put back.
  again.selectedScrollShirt->onSelected.Add([&](int) { ++raised; });
  again.cardLooks->ApplyStored();
  again.root->SetActive(true);
  Run(0.5);
  EXPECT_EQ(raised, 0) << "the picker is moved without its event";
  EXPECT_EQ(gui->imageshirt.name, "ImageCards/shirts/3");
  EXPECT_EQ(again.selectedScrollShirt->Checker->anchoredPosition,
            again.selectedScrollShirt->Buttonslist[3]->anchoredPosition);
}

TEST_F(CardLooksTest, SwitchingTheFacesDealsTheShowAgainInTheNewFaces) {
  panel.cardLooks->ApplyStored();
  EXPECT_TRUE(AllIn(ShownFaces(), "ImageCards/cardsfullhdrus/"));
  // A copy, because the next deal replaces the show's own list.
  const std::vector<RandomCardsMenu::RandCard> before = show->randCards;

  panel.root->SetActive(true);
  Tap(*panel.selectedScrollFace->Buttonslist[1]);
  EXPECT_EQ(core.configSystem.selectface, 1);
  EXPECT_TRUE(AllIn(ShownFaces(), "ImageCards/cardsfullhdeng/"));
  EXPECT_EQ(gui->CardFace(0).name, "ImageCards/cardsfullhdeng/0");
  // Compares lengths as well as card numbers, in order, so the same cards in the same places would
  // count as the same deal.
  const bool sameDeal =
      std::equal(before.begin(), before.end(), show->randCards.begin(), show->randCards.end(),
                 [](const auto& a, const auto& b) { return a.index == b.index; });
  // Two random deals could agree by chance; the fixture's fixed seed keeps this outcome the same
  // on every run.
  EXPECT_FALSE(sameDeal) << "a new deal";

  // An index with no face set keeps the faces loaded; the choice is still stored.
  panel.cardLooks->SelectFaceCard(2);
  EXPECT_EQ(core.configSystem.selectface, 2);
  EXPECT_TRUE(AllIn(ShownFaces(), "ImageCards/cardsfullhdeng/"));
  core.configSystem = {};
  core.saveController.ConfigLoad();
  EXPECT_EQ(core.configSystem.selectface, 2);
}

TEST_F(CardLooksTest, TheThemePickerPaintsTheScreenAndStoresItsThreeChoices) {
  panel.root->SetActive(true);
  Run(0.5);
  Element& done = panel.buttonClose->element();
  Tap(*panel.selectedScrollTheme->Buttonslist[2]);
  EXPECT_EQ(theme->themeindex, 2);
  // The close button joins two of the choices, the button picture and the action button's colour,
  // so it shows whether the picker changed both.
  EXPECT_EQ(done.GetComponent<Image>()->picture, theme->themeDatas[2].buttonimage);
  EXPECT_EQ(done.GetComponent<Image>()->color, theme->themeDatas[2].ActionButColor);
  for (std::string_view key :
       {storekeys::kThemeIndexBg, storekeys::kThemeIndexButton, storekeys::kThemeIndexActButton})
    EXPECT_EQ(core.preferences().GetInt(key, -1), 2) << key;
  // The panel hides with its button and, shown again, marks the theme in force.
  Tap(done);
  EXPECT_FALSE(panel.root->activeSelf());
  // The theme changes while the panel is hidden. The marker must therefore be placed again when
  // the panel is shown, or it would still stand on theme 2.
  theme->ChangeThemeBG(1);
  panel.root->SetActive(true);
  Run(0.5);
  EXPECT_EQ(panel.selectedScrollTheme->Checker->anchoredPosition,
            panel.selectedScrollTheme->Buttonslist[1]->anchoredPosition);
}

TEST_F(CardLooksTest, TheShowDealsDistinctCardsFromSixUpLowestFirst) {
  // The rules below must hold for any deal, so they are tried on 300 seeds and not on one lucky
  // one.
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    core.SetRandom(std::make_unique<SeededRandom>(seed));
    show->ActionRandom();
    ASSERT_EQ(show->randCards.size(), show->CardsList.size());
    std::set<int32_t> seen;
    for (size_t k = 0; k < show->randCards.size(); ++k) {
      const RandomCardsMenu::RandCard& card = show->randCards[k];
      // Ranks count from the two as 0, so the six is 4 and the ace is 12.
      ASSERT_GE(card.rank, 4) << "never below six";
      ASSERT_LE(card.rank, 12);
      // A suit takes 13 numbers even though its low ranks are not dealt: rank 4 of suit 2 is 4 +
      // 26 = 30.
      ASSERT_EQ(card.index, card.rank + 13 * card.suit);
      ASSERT_TRUE(seen.insert(card.index).second) << "seed " << seed;
      if (k > 0) {
        // Equal ranks may stand side by side in different suits, so the order is not strict.
        ASSERT_LE(show->randCards[k - 1].rank, card.rank);
      }
      ASSERT_EQ(show->CardsList[k]->face->picture, gui->CardFace(card.index));
    }
  }
}

// The game replaces its random source after the menu is built; the show deals from the new one.
TEST_F(CardLooksTest, TheShowDealsFromTheRandomSourceInForce) {
  std::vector<int32_t> deals[2];
  for (std::vector<int32_t>& deal : deals) {
    // The same seed is given anew for both deals. A show that kept the source it was built with
    // would go on along one sequence and deal differently the second time.
    core.SetRandom(std::make_unique<SeededRandom>(42));
    show->ActionRandom();
    ASSERT_EQ(show->randCards.size(), show->CardsList.size());
    for (const RandomCardsMenu::RandCard& card : show->randCards)
      deal.push_back(card.index);
  }
  EXPECT_EQ(deals[0], deals[1]);
}

// More cards than there are from six up: every card is dealt once and the rest keep their face.
TEST_F(CardLooksTest, AShowLargerThanTheDeckDealsEveryCardOnce) {
  Element& host = canvas.AddChild("Big");
  RandomCardsMenu& big = BuildRandomCardsMenu(host, core, gui, 40);
  big.ActionRandom();
  // Nine ranks, 4 to 12, in four suits make 36 cards, so a show of 40 runs out with four places to
  // spare. The deal has to stop there and not look on for a card that is still free.
  ASSERT_EQ(big.randCards.size(), 36u);
  std::set<int32_t> seen;
  for (const auto& card : big.randCards)
    seen.insert(card.index);
  EXPECT_EQ(seen.size(), 36u);
}

TEST(ColorControllerTest, TheBadgeNoteColours) {
  struct Case {
    Color color;
    int r, g, b;
  };
  const Case cases[] = {{ColorController::RedPale, 255, 128, 128},
                        {ColorController::GreenPale, 109, 255, 116},
                        {ColorController::YellowPale, 255, 231, 128}};
  for (const Case& c : cases) {
    // The colour is kept as fractions of 1. The tolerance lets rounding through, yet a channel
    // that is off by a single step of 255 still fails.
    EXPECT_NEAR(c.color.r * 255, c.r, 0.01);
    EXPECT_NEAR(c.color.g * 255, c.g, 0.01);
    EXPECT_NEAR(c.color.b * 255, c.b, 0.01);
    EXPECT_EQ(c.color.a, 1);
  }
}

} // namespace
} // namespace durak
