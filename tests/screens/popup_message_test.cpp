// The pop-ups on the table: the stack leaving one message after another, the one-line message
// under it, the quick clear, and speech bubbles kept inside the safe area.

#include "screens/dialogs/popup_message.h"

#include "effects/tweens.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "platform/image.h"
#include "platform/text.h"
#include "screens/kit/rounded_image.h"
#include "screens_fixture.h"
#include "sound/audio_controller.h"
#include "sound/audio_source.h"
#include "sound/recording_audio_device.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

namespace durak {
namespace {

// Puts a PopupMessage on the test canvas and drives it one frame at a time, checking positions,
// fades and lifetimes. Two kinds of message are covered: chips, which SetTextFast stacks in
// messagelist with the separate Once line under them, and speech bubbles, which SetNetMessage
// hangs on a player's seat through the netmesspoint callback. Removal shows up in two steps: the
// popup's own list or pointer changes first, and the element leaves its parent when a frame runs,
// so tests call Run(kFrame) before counting children.
class PopupMessageTest : public ScreensTest {
protected:
  PopupMessageTest() : popup(&AddPopupMessage(canvas.AddChild("GUI"), core)) {
    Element& icons = canvas.AddChild("PanelPlayersIcons");
    // Anchors at both corners with a zero sizeDelta stretch the panel over the whole canvas.
    icons.SetAnchors({0, 0}, {1, 1});
    icons.sizeDelta = {};
    popup->panelPlayersIcons = &icons;
    // The lookup happens at call time, so seats added later in a test are found; an index without
    // a seat gives null.
    popup->netmesspoint = [this](int32_t index) -> Element* {
      auto it = seats.find(index);
      return it == seats.end() ? nullptr : it->second;
    };
    Run(kFrame); // the component starts
  }

  Element& Seat(int32_t index, Vec2 world) {
    Element& seat = canvas.AddChild("Seat" + std::to_string(index));
    // The position is given in world units and turned into an offset from the point (360, 640),
    // the middle of a 720 by 1280 screen: world (700, 1000) becomes (340, 360).
    seat.anchoredPosition = world - Vec2{360, 640};
    // Adding a seat under an index already in use redirects the lookup to the new element; the old
    // one stays on the canvas.
    seats[index] = &seat;
    return seat;
  }

  static std::string TextOf(const Element& message) {
    return message.Find("Text")->GetComponent<Text>()->text;
  }
  static bool Leaving(const Element& message) {
    return message.GetComponent<prefsettext>()->isdestroy;
  }
  // Expected y of the k-th chip counted from the top: slot 0 lies at -10, and each further slot is
  // one chip height plus a gap of 5 lower.
  float Slot(int k) const { return -(popup->tsize.y + 5) * static_cast<float>(k) - 10; }

  // Declared before popup because the constructor hands core to AddPopupMessage while initialising
  // popup, and members are initialised in declaration order.
  CoreController core;
  PopupMessage* popup;
  std::map<int32_t, Element*> seats;
};

TEST_F(PopupMessageTest, ColoursByIndex) {
  struct Case {
    int32_t index;
    Color colour;
  };
  // Only 2, 3 and 4 have a colour of their own; other values, negative ones included, fall back to
  // white.
  const Case cases[] = {
      {2, {0.851f, 0.9976535f, 1, 1}},
      {3, {1, 0.9215686f, 0.01568627f, 1}},
      {4, {1, 0, 0, 1}},
      {0, {1, 1, 1, 1}},
      {1, {1, 1, 1, 1}},
      {5, {1, 1, 1, 1}},
      {-1, {1, 1, 1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PopupMessage::TransColor(c.index), c.colour) << c.index;
  popup->SetTextFast("Here we go", 2);
  EXPECT_EQ(popup->messagelist[0]->GetComponent<prefsettext>()->bgimage->color(),
            PopupMessage::TransColor(2));
}

TEST_F(PopupMessageTest, ThreeQuickMessagesLeaveOneByOne) {
  popup->SetTextFast("first", 0);
  Run(0.125);
  popup->SetTextFast("second", 0);
  Run(0.125);
  ASSERT_EQ(popup->messagelist.size(), 2u);
  // Two chips do not push each other out this early; it is the third that makes the oldest leave.
  EXPECT_FALSE(Leaving(*popup->messagelist[0]));
  popup->SetTextFast("third", 0);
  ASSERT_EQ(popup->messagelist.size(), 3u);
  Element* first = popup->messagelist[0];
  Element* second = popup->messagelist[1];
  Element* third = popup->messagelist[2];
  EXPECT_EQ(second->anchoredPosition, (Vec2{0, Slot(1)}));
  EXPECT_EQ(third->anchoredPosition, (Vec2{0, Slot(2)}));
  // The first leaves at once with a 0.2 s fade; the second waits for its turn.
  EXPECT_TRUE(Leaving(*first));
  EXPECT_FALSE(Leaving(*second));
  const double start = loop.Time();
  const double firstGone = TimeWhen([&] { return popup->messagelist.size() == 2; });
  EXPECT_NEAR(firstGone - start, 0.2, 0.05);
  EXPECT_EQ(popup->messagelist[0], second);
  EXPECT_TRUE(Leaving(*second));
  EXPECT_FALSE(Leaving(*third));

  // Both move up a slot, then the second stays for its own wait before it fades.
  Run(0.5);
  // Half a second is enough for the move up but well short of the 2.4 s the second chip lasts
  // after the first has gone, so it must still be fully opaque here.
  EXPECT_EQ(second->anchoredPosition, (Vec2{0, Slot(0)}));
  EXPECT_EQ(third->anchoredPosition, (Vec2{0, Slot(1)}));
  EXPECT_EQ(second->GetComponent<FadeGroup>()->alpha, 1);
  const double secondGone = TimeWhen([&] { return popup->messagelist.size() == 1; });
  EXPECT_NEAR(secondGone - firstGone, 2.4, 0.1);
  EXPECT_EQ(TextOf(*popup->messagelist[0]), "third");
  Run(0.5);
  EXPECT_EQ(third->anchoredPosition, (Vec2{0, Slot(0)}));
  EXPECT_GE(TimeWhen([&] { return popup->messagelist.empty(); }), 0);
  EXPECT_EQ(popup->content->ChildCount(), 0u);
}

TEST_F(PopupMessageTest, LoneMessageFadesInAndOutByItself) {
  popup->SetTextFast("Game over", 2);
  Element* message = popup->messagelist[0];
  EXPECT_EQ(message->anchoredPosition, (Vec2{0, Slot(0)}));
  Run(1);
  EXPECT_EQ(message->GetComponent<FadeGroup>()->alpha, 1);
  EXPECT_GE(TimeWhen([&] { return popup->messagelist.empty(); }, 5), 0);
}

TEST_F(PopupMessageTest, OneLineMessageTakesTheSlotUnderTheStackAndReplacesItsPredecessor) {
  popup->SetTextFast("a", 0);
  popup->SetTextFast("b", 0);
  popup->SetOnceFastText("once", 0);
  Element* once = popup->Once;
  ASSERT_NE(once, nullptr);
  // Two stacked chips hold slots 0 and 1, so the single line takes slot 2.
  EXPECT_EQ(once->anchoredPosition, (Vec2{0, Slot(2)}));
  EXPECT_EQ(popup->messagelist.size(), 2u);

  popup->SetOnceFastText("again", 0);
  Run(kFrame);
  EXPECT_NE(popup->Once, once);
  EXPECT_EQ(TextOf(*popup->Once), "again");
  // Two stacked chips plus the new single line; a predecessor left behind would make it four.
  EXPECT_EQ(popup->content->ChildCount(), 3u);
  // It never moves with the stack, and its going leaves the stack alone.
  const Vec2 at = popup->Once->anchoredPosition;
  TimeWhen([&] { return popup->messagelist.size() == 1; });
  // The line may already have gone when the stack shrinks; the comparison then falls back to the
  // saved position and holds trivially.
  EXPECT_EQ(popup->Once ? popup->Once->anchoredPosition : at, at);
  TimeWhen([&] { return popup->Once == nullptr; });
  EXPECT_EQ(popup->messagelist.size(), 1u);
}

TEST_F(PopupMessageTest, FastClearAndDestroyAllPop) {
  popup->SetTextFast("1", 0);
  popup->SetTextFast("2", 0);
  popup->FastClear();
  // The oldest goes at once; the newest then leaves as a stacked message does, in its own time.
  Run(3 * kFrame);
  ASSERT_EQ(popup->messagelist.size(), 1u);
  EXPECT_EQ(TextOf(*popup->messagelist[0]), "2");
  EXPECT_TRUE(Leaving(*popup->messagelist[0]));
  // A second later the chip is still listed: being marked as leaving does not mean its wait is
  // over.
  Run(1);
  EXPECT_EQ(popup->messagelist.size(), 1u);

  popup->SetTextFast("5", 0);
  popup->DestroyAllPop();
  // The list is empty at once, while the elements are only checked after the next frame.
  EXPECT_TRUE(popup->messagelist.empty());
  Run(kFrame);
  EXPECT_EQ(popup->content->ChildCount(), 0u);
  popup->SetTextFast("fresh", 0);
  // A cleared stack starts again from the top slot, with no offset left from the removed chips.
  EXPECT_EQ(popup->messagelist[0]->anchoredPosition, (Vec2{0, Slot(0)}));
}

TEST_F(PopupMessageTest, BubbleStaysInsideTheSafeAreaPointingAtTheSeat) {
  enum class Lies { OverTheSeat, AgainstTheRight, AgainstTheLeft };
  struct Case {
    const char* name;
    Rect safe;
    float seatX;
    Lies lies;
  };
  const Case cases[] = {
      {"middle", {0, 0, 720, 1280}, 360, Lies::OverTheSeat},
      {"right edge", {0, 0, 720, 1280}, 700, Lies::AgainstTheRight},
      {"left edge", {0, 0, 720, 1280}, 30, Lies::AgainstTheLeft},
      {"right edge, inset safe area", {40, 0, 640, 1280}, 690, Lies::AgainstTheRight},
      {"left edge, inset safe area", {40, 0, 640, 1280}, 50, Lies::AgainstTheLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.SetSafeArea(c.safe);
    // Each pass registers a new seat 1, so the bubble follows this case's position.
    Seat(1, {c.seatX, 1000});
    popup->SetNetMessage("Hi!", 1, 3);
    Element* bubble = popup->OnceMessage;
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->parent(), popup->panelPlayersIcons);
    Run(0.5); // the pop animation
    EXPECT_NEAR(bubble->WorldPosition().y, 1000, 0.01);
    const auto corners = bubble->WorldCorners();
    switch (c.lies) {
    case Lies::OverTheSeat:
      EXPECT_NEAR(bubble->WorldPosition().x, c.seatX, 0.01);
      break;
    case Lies::AgainstTheRight:
      // Corner 2 supplies the right edge and corner 0 the left. With the inset area the right
      // limit is 40 + 640 = 680.
      EXPECT_NEAR(corners[2].x, c.safe.x + c.safe.width, 0.01);
      break;
    case Lies::AgainstTheLeft:
      EXPECT_NEAR(corners[0].x, c.safe.x, 0.01);
      break;
    }
    EXPECT_GE(corners[0].x, c.safe.x - 0.01);
    EXPECT_LE(corners[2].x, c.safe.x + c.safe.width + 0.01);
    auto* parts = bubble->GetComponent<prefTextMessage>();
    // The pointer follows the seat even when the bubble is pushed aside: for the seat at 690 the
    // bubble ends at 680, yet the pointer stays at 690.
    EXPECT_NEAR(parts->point->element().WorldPosition().x, c.seatX, 0.01);
    EXPECT_EQ(parts->point->color, PopupMessage::TransColor(3));
    EXPECT_EQ(parts->bgimage->color(), PopupMessage::TransColor(3));
    EXPECT_EQ(parts->text->text, "Hi!");
  }
}

TEST_F(PopupMessageTest, OneBubbleAtATime) {
  Seat(0, {360, 200});
  Seat(2, {100, 1100});
  popup->SetNetMessage("Hello", 0, 3);
  Element* before = popup->OnceMessage;
  popup->SetNetMessage("Faster!", 2, 3);
  Run(kFrame);
  EXPECT_NE(popup->OnceMessage, before);
  EXPECT_EQ(popup->panelPlayersIcons->ChildCount(), 1u);
  // A player without a seat changes nothing.
  Element* current = popup->OnceMessage;
  popup->SetNetMessage("Lost", 9, 3);
  // The lookup returns null for seat 9, and the bubble already shown must survive that.
  EXPECT_EQ(popup->OnceMessage, current);

  popup->CloseOnceMessage();
  EXPECT_EQ(popup->OnceMessage, nullptr);
  Run(kFrame);
  EXPECT_EQ(popup->panelPlayersIcons->ChildCount(), 0u);
  // Closing again with no bubble left must also be accepted.
  popup->CloseOnceMessage();
}

TEST_F(PopupMessageTest, BubbleChimes) {
  RecordingAudioDevice device;
  Element& holder = canvas.AddChild("Audio");
  for (int i = 0; i < 3; ++i)
    holder.AddComponent<AudioSource>(device);
  holder.AddComponent<AudioController>(device).AssignGeneratedClips();
  Seat(1, {360, 1000});
  popup->SetTextFast("no chime for a chip", 0);
  EXPECT_TRUE(device.Audible().empty());
  popup->SetNetMessage("Hi!", 1, 3);
  std::vector<std::string> heard;
  for (const AudioClip& clip : device.Audible())
    heard.push_back(clip.name);
  // Exactly one clip may be audible, so a doubled chime fails as well.
  EXPECT_THAT(heard, ::testing::ElementsAre("message"));
  // The sources leave before the device they play on.
  Destroy(holder);
  // The device is local to this test while the canvas belongs to the fixture, so the frame that
  // completes the removal has to run before the device goes out of scope.
  Run(kFrame);
}

TEST_F(PopupMessageTest, BubbleLeavesByItselfExceptInTheTutorial) {
  Seat(1, {360, 1000});
  for (const int32_t gametype : {int32_t{GameType::Single}, int32_t{GameType::Tutorial}}) {
    SCOPED_TRACE(gametype);
    // The game type is set before the bubble is made, so it holds for the bubble's whole life.
    core.gameState.gameSettings.indexgametype = gametype;
    popup->SetNetMessage("Hi!", 1, 3);
    Run(10);
    EXPECT_EQ(popup->OnceMessage != nullptr, gametype == GameType::Tutorial);
    // The tutorial's bubble is still up after ten seconds and has to be closed by hand; after the
    // single game there is nothing left to close.
    popup->CloseOnceMessage();
    Run(kFrame);
  }
}

} // namespace
} // namespace durak
