// The online turn time on two phones of one game against the real durak-server: after every poll
// that leaves both phones on the same turn and second, both show the same state of every seat,
// the turn ring's fill included, which runs down with the seconds; the clock counts the turn
// down on both, red with the countdown sound in the last ten seconds; at the end of the time the
// person's input closes with a word of warning, and both phones then show the server's automatic
// Take. A move the server refuses gives way to the game's state of the turn. A game without a
// turn time counts nothing down: the phone on move keeps its input until its person moves.

#include "online_phone.h"

#include <sstream>
#include <thread>

#include "base/json.h"
#include "server/game_calls.h"

namespace durak::e2e {
namespace {

// What a phone shows of one seat.
struct SeatShown {
  std::string name;
  std::string note; // the last action's label, empty when hidden
  bool ring = false;
  float fill = 0;
  bool defender = false;
  bool bot = false;
  bool winner = false;
  bool fool = false;
  friend bool operator==(const SeatShown&, const SeatShown&) = default;
};

std::string Describe(const std::vector<SeatShown>& seats) {
  std::ostringstream out;
  for (const SeatShown& seat : seats) {
    out << "[" << seat.name << " note '" << seat.note << "' ring " << seat.ring << " fill "
        << seat.fill << " defender " << seat.defender << " bot " << seat.bot << " winner "
        << seat.winner << " fool " << seat.fool << "] ";
  }
  return out.str();
}

// The clock's text, empty while it is hidden.
std::string Clock(OnlinePhone& phone) {
  Element* text = phone.screen->gui->timer->Find("text");
  return phone.Shown(text) ? text->GetComponent<Text>()->text : "";
}

Color ClockColor(OnlinePhone& phone) {
  return phone.screen->gui->timer->Find("text")->GetComponent<Text>()->color;
}

int32_t Heard(OnlinePhone& phone, std::string_view clip) {
  return static_cast<int32_t>(
      std::count_if(phone.sound.events.begin(), phone.sound.events.end(),
                    [&](const RecordingAudioDevice::Event& e) { return e.clip.name == clip; }));
}

// The moves the phone has posted.
int32_t TurnPosts(const OnlinePhone& phone) {
  const std::string turn = phone.net->host + phone.net->urlgameturn;
  return static_cast<int32_t>(
      std::count_if(phone.noted.posts.begin(), phone.noted.posts.end(),
                    [&](const std::string& url) { return url.starts_with(turn); }));
}

int32_t RefusalsOf(const ServerProcess& server) {
  std::istringstream lines(server.Log());
  std::string line;
  int32_t count = 0;
  while (std::getline(lines, line))
    if (line.find("turn_refused") != std::string::npos) ++count;
  return count;
}

std::string RefusalLinesOf(const ServerProcess& server) {
  std::istringstream lines(server.Log());
  std::string line, found;
  while (std::getline(lines, line))
    if (line.find("refused") != std::string::npos) found += line + "\n";
  return found;
}

std::vector<SeatShown> SeatsShown(OnlinePhone& phone) {
  std::vector<SeatShown> seats;
  const int32_t n = static_cast<int32_t>(phone.state().players.playerslist.size());
  for (int32_t i = 0; i < n; ++i) {
    SeatShown& shown = seats.emplace_back();
    PlayerGUI* seat = phone.screen->seats->GetPlayerGui(i);
    if (!seat) continue;
    if (seat->nameplayer) shown.name = seat->nameplayer->text;
    if (seat->fastmessage.Shown()) shown.note = seat->fastmessage.Value();
    shown.fool = phone.Shown(seat->dunce);
    if (PlayerIconGUI* icon = seat->playerIconGUI) {
      shown.ring = icon->turn && icon->turn->element().activeSelf();
      // The ring's fill follows the seconds only while it shows.
      shown.fill = shown.ring ? icon->turn->fillAmount : 0;
      shown.defender = icon->trick && icon->trick->activeSelf();
      shown.bot = icon->robot && icon->robot->activeSelf();
      shown.winner = icon->iconwin && icon->iconwin->activeSelf();
    }
  }
  return seats;
}

class OnlineTimerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start({"--rate-connection=0", "--rate-address=0", "--rate-account=0"}));
    host = std::make_unique<OnlinePhone>(server_.Port(), "Host", 31);
    guest = std::make_unique<OnlinePhone>(server_.Port(), "Guest", 32);
    both = {host.get(), guest.get()};
    Listen(*host, hostPolled_);
    Listen(*guest, guestPolled_);
  }

  // A phone's own move is shown at once and posted; until the server has it, the phone is
  // ahead of the others. After that it must be back on the server's state.
  static constexpr double kPostWait = 3;
  // Each phone's last polled state, and since when (wall time) it has shown something else.
  struct Polled {
    std::optional<GameState> state;
    std::optional<std::chrono::steady_clock::time_point> apartSince;
  };
  void Listen(OnlinePhone& phone, Polled& polled) {
    phone.net->TableStates()->Add([&phone, &polled](const GameState& received) {
      if (received.gameTurn.gameturnindex >= phone.model().flagslocal.turnscount)
        polled.state = received;
    });
  }
  // The phone shows the state it last polled; one apart from it for long is reported.
  bool OnPolled(OnlinePhone& phone, Polled& polled) {
    const bool same = polled.state && online_testing::SharedState(*polled.state) == phone.Shared();
    const auto now = std::chrono::steady_clock::now();
    if (same) {
      polled.apartSince.reset();
    } else if (!polled.apartSince) {
      polled.apartSince = now;
    } else if (now - *polled.apartSince > std::chrono::duration<double>(kPostWait) &&
               disagreements.size() < 5) {
      disagreements.push_back(phone.model().localplayer.dataplayer.playername +
                              "'s phone has shown a state of its own since turn " +
                              std::to_string(phone.model().flagslocal.turnscount));
      polled.apartSince = now;
    }
    return same;
  }
  // A game of the two, made by the host, joined by the guest, on both tables.
  void StartTable() {
    host->StoreOnlineSettings(2, false);
    for (OnlinePhone* phone : both)
      phone->OpenOnline();
    ASSERT_TRUE(PumpPhones(both, [&] { return host->InLobby() && guest->InLobby(); }));
    host->Press(*host->online->ButMakeGame);
    host->loop.RunFor(AppTable::kPanelFade, OnlinePhone::kFrame);
    host->Press(*host->menu().PanelStartSetting->Find("Card/ButStartGame"));
    ASSERT_TRUE(PumpPhones(both, [&] { return !guest->online->plsgamelist.empty(); }));
    guest->Press(guest->online->plsgamelist[0]->element());
    ASSERT_TRUE(Pump([&] { return host->TableUp() && guest->TableUp(); }, 30));
    ASSERT_EQ(host->state().gameSettings.CountTimer(), 30);
  }
  // Both phones on the server's same turn, told the same second of it.
  bool Level() {
    const bool hostPolled = OnPolled(*host, hostPolled_);
    const bool guestPolled = OnPolled(*guest, guestPolled_);
    return hostPolled && guestPolled &&
           host->model().flagslocal.turnscount == guest->model().flagslocal.turnscount &&
           host->state().gameTurn.timestreamsecond == guest->state().gameTurn.timestreamsecond &&
           host->model().flagslocal.turnscount > 0;
  }
  // Frames of both phones until done(); after every frame in which both are level, what they
  // show of the seats is compared.
  bool Pump(const std::function<bool()>& done, double realSeconds) {
    return PumpPhones(
        both,
        [&] {
          if (Level()) {
            ++levelFrames;
            const std::vector<SeatShown> a = SeatsShown(*host);
            const std::vector<SeatShown> b = SeatsShown(*guest);
            if (a != b && disagreements.size() < 5) {
              disagreements.push_back(
                  "turn " + std::to_string(host->model().flagslocal.turnscount) + " second " +
                  std::to_string(host->state().gameTurn.timestreamsecond) +
                  "\n  host:  " + Describe(a) + "\n  guest: " + Describe(b));
            }
          }
          return done();
        },
        realSeconds);
  }
  // The leading attacker's first card laid, and the defender's input open for his answer.
  void ToTheDefence() {
    ASSERT_TRUE(Pump([&] { return OnMove().screen->tap->tapActive; }, 30));
    OnlinePhone& attacker = OnMove();
    ASSERT_TRUE(Pump(
        [&] {
          attacker.ActIfOnMove();
          return attacker.model().flagslocal.turnscount > 0 && !attacker.screen->tap->tapActive &&
                 attacker.cards + attacker.buttons > 0;
        },
        30));
    ASSERT_TRUE(Pump(
        [&] {
          attacker.ActIfOnMove();
          return &OnMove() != &attacker && OnMove().screen->tap->tapActive;
        },
        30))
        << RefusalLines();
  }
  OnlinePhone& OnMove() {
    const Player* player = host->model().playersController.GetCurrentlyTurnPlayer();
    return player && player->dataplayer.playerindex ==
                         guest->model().localplayer.dataplayer.playerindex
               ? *guest
               : *host;
  }
  Polled& PolledOf(OnlinePhone& phone) { return &phone == host.get() ? hostPolled_ : guestPolled_; }
  int32_t Refusals() { return RefusalsOf(server_); }
  static int32_t Seat(OnlinePhone& phone) {
    return phone.model().localplayer.dataplayer.playerindex;
  }
  std::string RefusalLines() { return RefusalLinesOf(server_); }

  ServerProcess server_;
  std::unique_ptr<OnlinePhone> host, guest;
  std::vector<OnlinePhone*> both;
  int32_t levelFrames = 0;
  std::vector<std::string> disagreements;
  Polled hostPolled_, guestPolled_;
};

TEST_F(OnlineTimerTest, BothPhonesShowTheSameSeatsAndCountTheTurnDown) {
  ASSERT_NO_FATAL_FAILURE(StartTable());

  // The leading attacker lays a card; the defender then lets his whole time run out.
  ASSERT_NO_FATAL_FAILURE(ToTheDefence());
  OnlinePhone& defender = OnMove();
  const int32_t turn = defender.model().flagslocal.turnscount;
  ASSERT_FALSE(defender.model().cardsController.GetThrowline().Empty());
  const Card attack = defender.model().cardsController.GetThrowline().cardslist.front();
  const int32_t defenderSeat = defender.model().localplayer.dataplayer.playerindex;
  const int32_t heardBefore = Heard(defender, "timerdown");

  // Moments of the turn: both phones' clocks and seats agree.
  for (int32_t second : {2, 12, 21, 25, 28}) {
    SCOPED_TRACE("second " + std::to_string(second));
    ASSERT_TRUE(
        Pump([&] { return Level() && host->state().gameTurn.timestreamsecond >= second; }, 40));
    ASSERT_EQ(host->model().flagslocal.turnscount, turn) << "the turn ended early";
    const int32_t left = 30 - host->state().gameTurn.timestreamsecond;
    EXPECT_EQ(Clock(*host), TimerController::GetTimeFormat(left));
    EXPECT_EQ(Clock(*guest), Clock(*host));
    const bool late = left < 10;
    for (OnlinePhone* phone : both) {
      EXPECT_EQ(ClockColor(*phone),
                late ? PlayerIconGUI::kTurnEndColor : phone->screen->gui->timerdefaultcolor);
    }
    EXPECT_TRUE(SeatsShown(*host)[defenderSeat].ring);
    // The ring runs down with the seconds, alike on both phones as all of the seat is.
    EXPECT_NEAR(SeatsShown(*host)[defenderSeat].fill, static_cast<float>(left) / 30, 1e-3f);
    EXPECT_TRUE(defender.screen->tap->tapActive) << "the defender may still act";
  }
  EXPECT_GT(Heard(defender, "timerdown"), heardBefore) << "no countdown in the last ten seconds";

  // Time is up: the defender's input closes, with a word, before the server takes for him.
  ASSERT_TRUE(Pump(
      [&] {
        return defender.state().gameTurn.timestreamsecond >= 30 ||
               defender.model().flagslocal.turnscount > turn;
      },
      10));
  if (defender.model().flagslocal.turnscount == turn) {
    EXPECT_FALSE(defender.screen->tap->tapActive);
    EXPECT_FALSE(defender.Shown(defender.screen->gui->button_take));
    EXPECT_TRUE(defender.Told(LocalizationText::index12));
  }
  ASSERT_TRUE(Pump([&] { return Level() && host->model().flagslocal.turnscount > turn; }, 10));
  // The server took for him: the attack card is his, or still on the table with him raking.
  for (OnlinePhone* phone : both) {
    const Player* seat = phone->state().players.At(defenderSeat);
    EXPECT_TRUE(phone->state().cardsonfield.Hand(defenderSeat)->Contains(attack.cardindex) ||
                seat->datagamescore.turnevent == PlayerTurnEvent::Trick);
  }
  EXPECT_FALSE(defender.Shown(defender.screen->gui->button_take));

  // A few more turns with both people playing.
  ASSERT_TRUE(Pump(
      [&] {
        for (OnlinePhone* phone : both)
          phone->ActIfOnMove();
        return host->model().flagslocal.turnscount > turn + 8 || host->game().GameOver();
      },
      60));
  EXPECT_GT(levelFrames, 100);
  EXPECT_TRUE(disagreements.empty()) << disagreements.front() << "\n" << RefusalLines();
}

// A move the server refuses leaves no phone on a table of its own while the game waits for the
// player on move: the refused phone shows the game's state of the turn again (seats and their
// marks, hands, table, the running clock), posts nothing more, and offers the input that state
// gives it. Refused here, one after the other on the same turn: the defender passing the attack on
// with a card of another rank, and a Take for the defender posted by the attacker's phone, as a
// phone that took itself for the one on move would post it.
TEST_F(OnlineTimerTest, ARefusedMoveGivesWayToTheGamesStateOfTheTurn) {
  ASSERT_NO_FATAL_FAILURE(StartTable());
  ASSERT_NO_FATAL_FAILURE(ToTheDefence());
  OnlinePhone& defender = OnMove();
  OnlinePhone& attacker = &defender == host.get() ? *guest : *host;
  const int32_t turn = defender.model().flagslocal.turnscount;
  struct Case {
    const char* what;
    OnlinePhone* phone;
    std::function<void()> move;
  };
  // A card of another rank than the attack's may never pass it on.
  const Card attack = defender.model().cardsController.GetThrowline().cardslist.front();
  const std::vector<Card>& hand = defender.state().cardsonfield.Hand(Seat(defender))->cardslist;
  const auto offRank = std::find_if(hand.begin(), hand.end(),
                                    [&](const Card& card) { return card.rank != attack.rank; });
  ASSERT_NE(offRank, hand.end());
  const turn::CardMove transfer{*offRank, true};
  const Case cases[] = {
      {"the defender's transfer with a card of another rank", &defender,
       [&] { defender.game().ActionPlayCard(transfer); }},
      {"the defender's Take on the attacker's phone", &attacker,
       [&] { attacker.game().ActionTake(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OnlinePhone& refused = *c.phone;
    OnlinePhone& other = &refused == host.get() ? *guest : *host;
    ASSERT_TRUE(Pump([&] { return Level(); }, 10));
    const GameState polled = online_testing::SharedState(*PolledOf(refused).state);
    const int32_t refusals = Refusals();
    const int32_t posts = TurnPosts(refused);
    c.move();
    ASSERT_NE(refused.Shared(), polled) << "the move did not show on the phone";
    ASSERT_TRUE(Pump([&] { return Refusals() > refusals; }, 10)) << "the move was not refused";
    ASSERT_TRUE(Pump([&] { return Level() && refused.Shared() == polled; }, 5))
        << "the refused move still shows\n"
        << RefusalLines();
    EXPECT_EQ(refused.model().flagslocal.turnscount, turn);
    EXPECT_EQ(SeatsShown(refused), SeatsShown(other))
        << "\n  refused: " << Describe(SeatsShown(refused))
        << "\n  other:   " << Describe(SeatsShown(other));
    // The defender has his answer again; the attacker waits for it.
    EXPECT_TRUE(defender.screen->tap->tapActive);
    EXPECT_TRUE(defender.Shown(defender.screen->gui->button_take));
    EXPECT_FALSE(defender.Shown(defender.screen->gui->button_pass));
    EXPECT_FALSE(attacker.screen->tap->tapActive);
    EXPECT_FALSE(attacker.Shown(attacker.screen->gui->button_take));
    EXPECT_FALSE(attacker.Shown(attacker.screen->gui->button_pass));
    // A few more polls: the turn stays where the server has it, and nothing more is posted.
    const double from = refused.loop.Time();
    ASSERT_TRUE(Pump([&] { return refused.loop.Time() > from + 3; }, 10));
    EXPECT_EQ(TurnPosts(refused), posts + 1);
    EXPECT_EQ(refused.model().flagslocal.turnscount, turn);
  }

  // The game goes on from there.
  ASSERT_TRUE(Pump(
      [&] {
        for (OnlinePhone* phone : both)
          phone->ActIfOnMove();
        return host->model().flagslocal.turnscount > turn + 4 || host->game().GameOver();
      },
      60))
      << RefusalLines();
  EXPECT_TRUE(disagreements.empty()) << disagreements.front() << "\n" << RefusalLines();
}

// A game with no turn time, which only the server's API makes (the app always asks for 30 s):
// the host makes it through the API and leaves once a phone has joined, so the server plays his
// seat, and the phone's person thinks as long as he likes.
class OnlineNoTurnTimeTest : public ::testing::Test, protected server::testing::GameCalls {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start({"--rate-connection=0", "--rate-address=0", "--rate-account=0"}));
    phone = std::make_unique<OnlinePhone>(server_.Port(), "Phone", 33);
    host_ = Guest();
  }

  server::testing::HttpResult Post(const std::string& path,
                                   server::testing::Fields fields) override {
    fields.insert(fields.begin(), {"secret_code", kSecret});
    return server::testing::Client(server_.Port()).Post(path, fields);
  }
  // Two seats, bots admitted, no turn time; the new game's id.
  std::string MakeWithoutTurnTime() {
    GameSettings settings = Settings(2, true);
    settings.indextimerstarted = 0;
    const server::testing::HttpResult r = MakeRaw(host_, settings);
    DataConnect reply;
    EXPECT_TRUE(json::FromText(r.body, reply)) << r.body;
    return reply.dataconnect;
  }
  // The host's table poll, twice a second, so that he stays in the game while the phone joins.
  std::jthread HostPolling(const std::string& id) {
    return std::jthread([this, id](std::stop_token stop) {
      while (!stop.stop_requested()) {
        TableRaw(host_, id);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    });
  }
  bool Pump(const std::function<bool()>& done, double realSeconds, bool play = false) {
    return PumpPhones({phone.get()}, done, realSeconds, play);
  }
  const Player* PhoneOnMove() {
    const CoreController& core = phone->model();
    const Player* onMove = core.playersController.GetCurrentlyTurnPlayer();
    const bool mine = onMove && onMove->dataplayer.playerindex == Seat() &&
                      core.gameState.gameTurn.gameturnevent == GameTurnEvent::turnplayers;
    return mine ? onMove : nullptr;
  }
  int32_t Seat() { return phone->model().localplayer.dataplayer.playerindex; }

  ServerProcess server_;
  std::unique_ptr<OnlinePhone> phone;
  NetDataLogin host_;
};

TEST_F(OnlineNoTurnTimeTest, ThePhoneOnMoveKeepsItsInputUntilItMoves) {
  phone->OpenOnline();
  ASSERT_TRUE(Pump([&] { return phone->InLobby(); }, 30));
  const std::string id = MakeWithoutTurnTime();
  {
    const std::jthread polling = HostPolling(id);
    ASSERT_TRUE(Pump([&] { return !phone->online->plsgamelist.empty(); }, 30));
    phone->Press(phone->online->plsgamelist[0]->element());
    ASSERT_TRUE(Pump([&] { return phone->TableUp(); }, 30));
  }
  ASSERT_EQ(phone->state().gameSettings.CountTimer(), 0);
  ASSERT_EQ(Post(server::testing::kGame + "gameclose.php",
                 {{"netindex", host_.netindex}, {"game_id", id}, {"regtoken", host_.regtoken}})
                .status,
            200);

  // The phone's turn comes, once it has the host's seat played by the server; its person waits
  // well past where a time of 0 would have run out.
  ASSERT_TRUE(Pump(
      [&] {
        const Player* hostSeat = phone->state().players.At(0);
        return hostSeat && hostSeat->dataplayer.playertype == PlayerType::CPU && PhoneOnMove();
      },
      30))
      << RefusalLinesOf(server_);
  const int32_t turn = phone->model().flagslocal.turnscount;
  const int32_t posts = TurnPosts(*phone);
  const bool defends = PhoneOnMove()->datagamescore.turntype == PlayerTurnType::Cover;
  const bool attackOnTable = !phone->model().cardsController.GetThrowline().Empty();
  ASSERT_TRUE(Pump(
      [&] {
        return phone->state().gameTurn.timestreamsecond >= 6 ||
               phone->model().flagslocal.turnscount != turn;
      },
      20));
  EXPECT_EQ(phone->model().flagslocal.turnscount, turn) << "the turn moved on without the phone";
  EXPECT_EQ(TurnPosts(*phone), posts) << "the phone moved by itself";
  EXPECT_TRUE(phone->screen->tap->tapActive) << "the person's input closed";
  EXPECT_EQ(phone->Shown(phone->screen->gui->button_take), defends);
  EXPECT_EQ(phone->Shown(phone->screen->gui->button_pass), !defends && attackOnTable);
  EXPECT_FALSE(phone->Told(LocalizationText::index12)) << "told that the time is over";
  EXPECT_EQ(Clock(*phone), "") << "a clock with no time to count";
  EXPECT_EQ(Heard(*phone, "timerend"), 0);
  const PlayerIconGUI* icon = phone->screen->seats->GetPlayerGui(Seat())->playerIconGUI;
  EXPECT_EQ(icon->turn->fillAmount, 1) << "the turn ring ran down";

  // He moves when he likes, and the server takes it.
  ASSERT_TRUE(Pump([&] { return TurnPosts(*phone) > posts; }, 10, true));
  ASSERT_TRUE(Pump([&] { return phone->model().flagslocal.turnscount > turn; }, 10));
  EXPECT_EQ(RefusalsOf(server_), 0) << RefusalLinesOf(server_);
}

} // namespace
} // namespace durak::e2e
