// e2e_phone: one phone of the online tests as a program of its own (see phone_process.h for the
// conversation with the test). It builds the app's screen as the app does, with a SQLite
// preference store and a credential file in its directory, and between commands keeps running
// its loop against the server, as a phone left on the table does. Every command acts through
// the screen: presses on buttons, rows, fields, switches, lists and badges, typing into the
// focused field, taps on the person's cards.
//
//   e2e_phone --port=N --dir=DIR --model=NAME --seed=N --locale=ru_RU.UTF-8 [--speed=8]

#include "phone_process.h"
#include "online/public_cards.h"
#include "online_phone.h"

#include "base/json.h"
#include "screens/results/score_board.h"

#include <gtest/gtest-spi.h>
#include <sys/prctl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <thread>

namespace durak::e2e {
namespace {

// Why a command could not be carried out; the reply says it.
struct Refusal {
  // Written for the test to read: Execute puts it after "fail" and adds the screen's Summary().
  std::string why;
};

// The throw leaves a command at whatever depth it has reached, and Execute turns it into a "fail"
// reply. The message is built before the condition is tested, so its expression must be valid even
// when the condition holds.
void Need(bool condition, const std::string& what) {
  if (!condition) throw Refusal{what};
}

// The items are joined raw. Fields::Add then encodes the whole list as one value, so joining has
// to come before encoding.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items)
    text += (text.empty() ? "" : std::string(1, kListSeparator)) + item;
  return text;
}

// Builds the body of an "ok" reply as name=value pairs. Names and values are encoded one by one,
// so the "&" and "=" placed here stay the only separators. With nothing added the text stays empty
// and the reply is a bare "ok ".
class Fields {
public:
  Fields& Add(const std::string& name, const std::string& value) {
    text_ += (text_.empty() ? "" : "&") + FieldEncode(name) + "=" + FieldEncode(value);
    return *this;
  }
  // A bool argument also lands here, as it converts to an integer but not to a string, and is sent
  // as 1 or 0.
  Fields& Add(const std::string& name, int64_t value) { return Add(name, std::to_string(value)); }
  const std::string& text() const { return text_; }

private:
  std::string text_;
};

// Port 0 and an empty directory stand for "not given", and main refuses to start with either. The
// other defaults are usable as they are.
struct Args {
  uint16_t port = 0;
  std::string dir, model = "Phone", locale = "ru_RU.UTF-8";
  uint64_t seed = 1;
  double speed = 8;
};

// Searches depth first, the element itself before its children. Inactive elements are found too,
// so callers check Shown() themselves. An element waiting for destruction is passed over, though
// its children are still searched.
Element* FindNamed(Element& root, std::string_view name) {
  if (root.name() == name && !root.destroyPending()) return &root;
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    if (Element* found = FindNamed(root.Child(i), name)) return found;
  }
  return nullptr;
}

// Runs commands and frames on one thread. Run reads lines and calls Execute, which hands them to
// Carry; a command that has to wait runs Frame itself through Until or Settle, so the app goes on
// living inside a command. Observe collects after these frames what later commands report.
class Phone {
public:
  Phone(const Args& args, testing::TestPartResultArray& failures)
      : args_(args), failures_(failures),
        phone_(args.port, args.model, args.seed, nullptr, args.locale.c_str(), args.dir) {}

  int Run(int replyFd) {
    replyFd_ = replyFd;
    std::string input;
    while (true) {
      // The timeout of zero makes this a mere look at standard input, so an idle phone goes
      // straight on to its next frame. The waiting is done in Frame.
      pollfd wait{0, POLLIN, 0};
      if (poll(&wait, 1, 0) > 0) {
        char chunk[1024];
        const ssize_t got = read(0, chunk, sizeof chunk);
        // The test has gone: so does the phone.
        if (got <= 0) return 0;
        input.append(chunk, static_cast<size_t>(got));
      }
      size_t newline;
      // One read may bring several commands or only part of one. Complete lines are carried out in
      // order, and an unfinished tail stays in input until its newline arrives.
      while ((newline = input.find('\n')) != std::string::npos) {
        const std::string line = input.substr(0, newline);
        input.erase(0, newline + 1);
        if (!Execute(line)) return 0;
      }
      Frame();
    }
  }

private:
  // --- The loop ---

  // One frame of the app's clock, which runs `speed` times as fast as the wall clock: the
  // phone waits for the network until the frame is due, so its polls and its turn clock keep a
  // steady pace however fast the machine is.
  void Frame() {
    // The wall-clock moment, counted from started_, at which the next frame is due. At speed 8 an
    // app time of 4 s is due after 0.5 s. Counting from the start and not from the last frame lets
    // a late phone catch up by running frames without a wait.
    const double due = phone_.loop.Time() / args_.speed;
    const double ahead =
        due - std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    if (ahead > 0) {
      // Rounded up, so that a remainder below a millisecond still waits instead of spinning:
      // 0.0125 s ahead becomes 13 ms.
      const int ms = static_cast<int>(std::ceil(ahead * 1000));
      if (phone_.http.PendingCount() > 0) {
        phone_.http.WaitForActivity(ms);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
    }
    phone_.Frame(0);
    // Looked at after each frame run here, because a bubble or pop-up may be gone by the time a
    // command asks for it.
    Observe();
    // The person plays whenever the table is his, unless a dialog of his own is open.
    if (autoplay_ && !phone_.ask().IsShown()) phone_.ActIfOnMove();
  }

  // What the screen showed in passing: chat bubbles, pop-ups, the waiting countdown; and the
  // phone's codes and log lines, into its log.
  void Observe() {
    TableScreen& screen = *phone_.screen;
    // A bubble counts as new when the pointer changes, so one that stays up for many frames is
    // recorded once. A null is remembered too, which lets the next bubble register after a gap.
    if (PopupMessage* popups = screen.popups; popups && popups->OnceMessage != lastBubble_) {
      lastBubble_ = popups->OnceMessage;
      if (lastBubble_) {
        if (auto* parts = lastBubble_->GetComponent<prefTextMessage>(); parts && parts->text) {
          bubbles_.push_back(parts->text->text);
          Log("bubble: " + parts->text->text);
        }
      }
    }
    for (PopupMessage* popups : {phone_.menu().popupMessage, screen.popups}) {
      for (const std::string& text : phone_.Popups(popups)) {
        // The same text stays on screen for many frames and may come back later. The set lets it
        // through once in the whole run, while said_ keeps the order of first appearance.
        if (saidSet_.insert(text).second) {
          said_.push_back(text);
          Log("pop-up: " + text);
        }
      }
    }
    // The countdown is collected only while the waiting dialog is open and the strip's timer can
    // be seen.
    if (GameGUITable* strip = phone_.online->waitingStrip;
        strip && strip->timer && phone_.Shown(&strip->timer->element()) && phone_.ask().IsShown()) {
      const std::string& shown = strip->timer->text;
      // Only changes are kept: frames showing 5, 5, 4, 4, 3 leave 5, 4, 3.
      if (countdown_.empty() || countdown_.back() != shown) countdown_.push_back(shown);
    }
    // The counter remembers how far the list has been logged, so each code is printed once. The
    // same goes for the log lines below.
    for (; codesLogged_ < phone_.codes.size(); ++codesLogged_)
      Log("code " + phone_.codes[codesLogged_]);
    for (; linesLogged_ < phone_.log.size(); ++linesLogged_)
      Log("log: " + phone_.log[linesLogged_]);
  }

  // The stamp is the app's time, which runs `speed` times faster than the wall clock that limits
  // the commands.
  void Log(const std::string& line) {
    std::fprintf(stderr, "[%.2f] %s\n", phone_.loop.Time(), line.c_str());
  }

  // Frames until done() or the command's time is up.
  void Until(const std::function<bool()>& done, const std::string& what) {
    // The condition is tested before the deadline, so one that already holds costs no frame and
    // cannot time out. All waits of a command share the single deadline_ set by Execute.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline_) throw Refusal{"timed out: " + what};
      Frame();
    }
  }
  // Frames for this much of the app's time, for what fades in or travels.
  void Settle(double seconds = AppTable::kPanelFade) {
    // Measured in app time: 0.3 s at speed 8 takes about 0.04 s of real time. The command's own
    // limit still applies through Until.
    const double until = phone_.loop.Time() + seconds;
    Until([&] { return phone_.loop.Time() >= until; }, "the screen to settle");
  }
  // The mark is codes.size() taken before the press that should bring the code. Without it, the
  // same code left by an earlier command would pass for the new answer.
  bool SawSince(size_t mark, const std::string& code) const {
    return std::find(phone_.codes.begin() + static_cast<std::ptrdiff_t>(mark), phone_.codes.end(),
                     code) != phone_.codes.end();
  }

  // --- Commands ---

  bool Execute(const std::string& line) {
    // A line holds the time limit in real seconds, the command and its arguments. "20 make 3 0 1"
    // gives make 20 seconds and passes it "3 0 1".
    std::istringstream in(line);
    double seconds = 10;
    std::string command;
    in >> seconds >> command;
    std::string rest;
    std::getline(in, rest);
    // Drops just the one space after the command. The rest is kept whole, so a button label with
    // spaces in it reaches PressInDialog intact.
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    // The log keeps no password and no token.
    Log("> " + command + " " + (command == "register" ? rest.substr(0, rest.find(' ')) : rest));
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds));
    // Handled before Carry because it must end the loop: the false returned here makes Run return
    // 0, after the reply has gone out.
    if (command == "quit") {
      Reply("ok");
      return false;
    }
    std::string reply;
    try {
      reply = "ok " + Carry(command, rest).text();
    } catch (const Refusal& refusal) {
      // The summary is taken after the failure, so it shows the screen the command got stuck on.
      reply = "fail " + refusal.why + " (" + Summary() + ")";
    }
    // What the phone's own checks found since the last reply fails this one.
    std::string found;
    // Checks may also have failed in frames run between commands, and those are told with the next
    // command. The counter moves on, so each failure is told once.
    for (; static_cast<int>(failuresReported_) < failures_.size(); ++failuresReported_) {
      const testing::TestPartResult& result =
          failures_.GetTestPartResult(static_cast<int>(failuresReported_));
      found += std::string(result.file_name() ? result.file_name() : "?") + ":" +
               std::to_string(result.line_number()) + ": " + result.message() + "; ";
    }
    // Replaces the reply whether the command succeeded or was refused.
    if (!found.empty()) reply = "fail checks on the phone: " + found;
    // A reply is one line by protocol, and check messages often span several.
    for (char& c : reply)
      if (c == '\n') c = ' ';
    // The address reported by Cabinet may carry a token, with its "=" already encoded as %3D
    // inside the field. Only the logged copy is masked; the test receives the value whole.
    Log("< " + std::regex_replace(reply, std::regex("token%3D[0-9A-Za-z_]+"), "token%3D..."));
    Reply(reply);
    return true;
  }

  // The "@@ " prefix marks a reply line. A write may take only part of the text, hence the loop.
  // With SIGPIPE ignored in main, a closed pipe shows up as a failed write and the rest is
  // dropped.
  void Reply(const std::string& text) {
    const std::string line = "@@ " + text + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
      const ssize_t put = write(replyFd_, line.data() + sent, line.size() - sent);
      if (put <= 0) return;
      sent += static_cast<size_t>(put);
    }
  }

  std::string Summary() {
    const OnlinePanel& online = *phone_.online;
    std::string text = "panel=" + std::to_string(phone_.Shown(online.PanelOnline)) +
                       " lobby=" + std::to_string(phone_.InLobby()) +
                       " ask=" + std::to_string(phone_.ask().IsShown()) +
                       " table=" + std::to_string(phone_.TableUp()) +
                       " game=" + phone_.net->game_id +
                       " turn=" + std::to_string(phone_.state().gameTurn.gameturnindex) + " codes=";
    // At most the last 12 codes are listed: with 15 recorded, the listing starts at index 3.
    const size_t from = phone_.codes.size() > 12 ? phone_.codes.size() - 12 : 0;
    for (size_t i = from; i < phone_.codes.size(); ++i)
      text += phone_.codes[i] + ",";
    return text;
  }

  // Each command either returns its fields or throws a Refusal; there is no third outcome for
  // Execute to handle.
  Fields Carry(const std::string& command, const std::string& rest) {
    std::istringstream args(rest);
    if (command == "open") return Open();
    if (command == "register") {
      std::string mail, password;
      args >> mail >> password;
      return Register(mail, password);
    }
    if (command == "enter") return Enter();
    if (command == "cabinet") return Cabinet();
    if (command == "make") {
      // Numbers left off the end keep these values: "make 3" asks for three players, deck option 0
      // and no bots.
      int32_t players = 2, deck = 0, bots = 0;
      args >> players >> deck >> bots;
      return Make(players, deck, bots != 0);
    }
    if (command == "join") return Join(rest);
    if (command == "waittable") return WaitTable();
    if (command == "autoplay") {
      // Any word other than "on" turns it off. The switch is read in Frame, so the phone plays on
      // its own between commands as well as during them.
      autoplay_ = rest == "on";
      return {};
    }
    if (command == "waitend") return WaitEnd();
    if (command == "badges") return Badges();
    if (command == "tapbadge") return TapBadge(rest);
    if (command == "press") return PressInDialog(rest);
    if (command == "dismiss") return Dismiss();
    // The list is not cleared by reading: the reply holds every bubble since the phone started.
    // The same is true of said_ below.
    if (command == "bubbles") return Fields().Add("bubbles", Joined(bubbles_));
    if (command == "said") return Fields().Add("said", Joined(said_));
    if (command == "account") return Account();
    if (command == "endgame") return EndGame();
    if (command == "top") return Top();
    if (command == "wait") {
      // Here the limit is the length of the wait, so reaching it is success. Until would report it
      // as a timeout. "5 wait" runs for 5 real seconds, about 40 of the app's at speed 8.
      while (std::chrono::steady_clock::now() < deadline_)
        Frame();
      return {};
    }
    throw Refusal{"unknown command " + command};
  }

  // Reads what the phone holds at this moment, without a frame or a request. Open, Enter and
  // EndGame return it too, once they have seen the lobby.
  Fields Account() {
    const Player& me = phone_.model().localplayer;
    std::vector<std::string> friends, likers;
    for (int32_t id : me.netparameters.friendslistindex)
      friends.push_back(std::to_string(id));
    for (int32_t id : me.netparameters.likerslistindex)
      likers.push_back(std::to_string(id));
    // Stays 0 when no score row belongs to the field selected by default.
    int64_t exp = 0;
    for (const DataTopScore::Data& row : me.datatopscore.datalist)
      if (row.field == phone_.model().configSystem.indexfieldselectdefault) exp = row.exp;
    return Fields()
        .Add("netindex", me.netdatalogin.netindex)
        .Add("name", me.dataplayer.playername)
        .Add("activation", me.netparameters.activation)
        .Add("friends", Joined(friends))
        .Add("likers", Joined(likers))
        .Add("exp", exp)
        .Add("guest", phone_.Shown(phone_.online->ButLogin))
        .Add("account", phone_.Shown(phone_.online->PanelLogout));
  }

  Fields Open() {
    Element* button = phone_.menu().PanelMenu->Find("ToggleSelectGame/ButOnlineGame");
    Need(phone_.Shown(button), "the main menu's online button is not showing");
    phone_.Press(*button);
    Until([&] { return phone_.InLobby(); }, "the lobby");
    return Account();
  }

  Element& LoginCard() {
    Element* card = phone_.online->PanelLogin ? phone_.online->PanelLogin->Find("Card") : nullptr;
    Need(card && phone_.Shown(card), "the login dialog is not showing");
    return *card;
  }

  // The text is sent to the canvas's input system, not to the field, so the field must take the
  // focus first. The final comparison catches a field that drops or changes characters, or that
  // held other text before.
  void Type(InputField& field, const std::string& text) {
    phone_.Press(field.element());
    Need(field.isFocused(), "a press on the field does not give it the keyboard");
    InputSystem::Of(phone_.canvas).DispatchText({TextInputKind::Characters, text});
    Frame();
    Need(field.text() == text, "the field shows \"" + field.text() + "\"");
  }

  Fields Register(const std::string& mail, const std::string& password) {
    OnlinePanel& online = *phone_.online;
    Need(phone_.Shown(online.ButLogin), "no login button");
    phone_.Press(*online.ButLogin);
    // Lets the panel finish fading in before its fields are pressed.
    Settle();
    Element& card = LoginCard();
    Type(*online.LoginInput, mail);
    Type(*online.PasswordInput, password);
    // Taken before the press, so an earlier "1" cannot pass for this registration's answer.
    const size_t mark = phone_.codes.size();
    Element* send = card.Find("ButRegistration");
    Need(send != nullptr, "no registration button");
    phone_.Press(*send);
    Until([&] { return SawSince(mark, "1"); }, "the registration to be accepted");
    return Fields().Add("info", online.Logininfo ? online.Logininfo->text : "");
  }

  // Types nothing itself: it needs the login dialog still open, with the mail and password that
  // Register left in the fields.
  Fields Enter() {
    OnlinePanel& online = *phone_.online;
    Element* enter = LoginCard().Find("ButEnter");
    Need(enter != nullptr, "no enter button");
    const size_t mark = phone_.codes.size();
    phone_.Press(*enter);
    Until(
        [&] {
          // Any of the three codes will do, but the code alone is not enough: the phone must be
          // back in the lobby as well.
          return (SawSince(mark, "reg_0") || SawSince(mark, "reg_1") || SawSince(mark, "reg_2")) &&
                 phone_.InLobby();
        },
        "the e-mail login");
    return Account().Add("dialog", phone_.Shown(online.PanelLogin));
  }

  Fields Cabinet() {
    Element* button =
        phone_.online->PanelLogout ? phone_.online->PanelLogout->Find("ButCabinet") : nullptr;
    Need(phone_.Shown(button), "no account page button");
    // The count is compared right after the press, with no frames of waiting, and must have grown
    // by exactly one.
    const size_t before = phone_.opened.size();
    phone_.Press(*button);
    Need(phone_.opened.size() == before + 1, "nothing was opened in the browser");
    Frame();
    return Fields()
        .Add("address", phone_.opened.back())
        .Add("panel", phone_.Shown(phone_.online->PanelOnline));
  }

  // The option at `index` of a list on the setup panel, chosen by a press on the list and one on
  // its row.
  void Choose(Dropdown& list, int32_t index) {
    // An option that is already selected needs no press, and the list stays closed.
    if (list.value() == index) return;
    phone_.Press(list.element());
    Need(list.expanded() && list.list(), "a press does not open the list");
    Frame();
    // The colon ends the number, so looking for row 1 does not stop at "Item 10:".
    const std::string prefix = "Item " + std::to_string(index) + ":";
    Element* row = nullptr;
    std::function<void(Element&)> look = [&](Element& at) {
      // Inactive elements are skipped even when the name fits, because a person could not press
      // them. The first match ends the search.
      if (!row && at.name().starts_with(prefix) && at.ActiveInHierarchy()) row = &at;
      for (size_t i = 0; i < at.ChildCount() && !row; ++i)
        look(at.Child(i));
    };
    look(*list.list());
    Need(row != nullptr, "the list has no row " + std::to_string(index));
    phone_.Press(*row);
    Frame();
    Need(list.value() == index, "a press on the row does not choose it");
  }

  Fields Make(int32_t players, int32_t deck, bool bots) {
    MenuController& menu = phone_.menu();
    Need(phone_.InLobby(), "not in the lobby");
    phone_.Press(*phone_.online->ButMakeGame);
    Settle();
    Need(phone_.Shown(menu.PanelStartSetting), "the setup panel is not showing");
    // The option's position is the number of players less the offset; the reply below adds the
    // offset back to indexmaxplayers.
    Choose(*menu.DropSelectPlayers, players - tables::offsetindexplayer);
    Choose(*menu.DropSelectCountCards, deck);
    // A press flips the switch, so it is made only when the present state differs from the wanted
    // one.
    if (menu.ToggleRobot->isOn() != bots) phone_.Press(menu.ToggleRobot->element());
    Need(menu.ToggleRobot->isOn() == bots, "a press does not turn the bots switch");
    Element* start = menu.PanelStartSetting->Find("Card/ButStartGame");
    Need(start != nullptr, "no start button");
    phone_.Press(*start);
    // The dialog must open with the press itself, before the server has answered.
    Need(phone_.ask().IsShown(), "no waiting dialog");
    // "-1" is the id while there is no game. Both the new id and the repeat flag are awaited
    // before the settings are read.
    Until([&] { return phone_.net->game_id != "-1" && phone_.net->repeatTikOntable; },
          "the server to make the game");
    const GameSettings& settings = phone_.state().gameSettings;
    return Fields()
        .Add("game", phone_.net->game_id)
        .Add("title", phone_.ask().title ? phone_.ask().title->text : "")
        .Add("players", settings.indexmaxplayers + tables::offsetindexplayer)
        .Add("robotplay", settings.robotplay);
  }

  Fields Join(const std::string& game) {
    OnlinePanel& online = *phone_.online;
    GameGUITable* row = nullptr;
    Until(
        [&] {
          // Looked up afresh on each try, because the lobby's list may change during the frames in
          // between and a row kept from an earlier try might no longer be in it.
          row = nullptr;
          for (GameGUITable* shown : online.plsgamelist)
            if (shown->netgameindex == game && phone_.Shown(&shown->element())) row = shown;
          return row != nullptr;
        },
        "the game's row in the lobby");
    // Copied before the press, while the row is known to be showing. The row is not used after the
    // press.
    const std::string count =
        row->iconTypeGameController && row->iconTypeGameController->playercount
            ? row->iconTypeGameController->playercount->text
            : "";
    phone_.Press(row->element());
    Need(phone_.ask().IsShown(), "no waiting dialog after the press on the row");
    Until([&] { return phone_.net->game_id == game && phone_.net->repeatTikOntable; },
          "the server to seat the player");
    return Fields()
        .Add("seat", phone_.model().localplayer.dataplayer.playerindex)
        .Add("count", count)
        .Add("title", phone_.ask().title ? phone_.ask().title->text : "");
  }

  Fields WaitTable() {
    Until([&] { return phone_.TableUp(); }, "the table");
    // The two lists run in step: the entry at a given position in both belongs to the same player.
    std::vector<std::string> players, types;
    for (const Player& player : phone_.state().players.playerslist) {
      players.push_back(player.netdatalogin.netindex);
      types.push_back(std::to_string(player.dataplayer.playertype));
    }
    return Fields()
        .Add("seat", phone_.model().localplayer.dataplayer.playerindex)
        .Add("countdown", Joined(countdown_))
        .Add("players", Joined(players))
        .Add("types", Joined(types))
        .Add("waiting", phone_.ask().IsShown());
  }

  Fields WaitEnd() {
    // The end of the game and the result panel are awaited together, as the end alone does not
    // mean the panel can be seen yet.
    Until([&] { return phone_.game().GameOver() && phone_.Shown(phone_.menu().PanelResult); },
          "the end of the game");
    const GameState& state = phone_.state();
    std::vector<std::string> results;
    for (const Player& player : state.players.playerslist) {
      // One entry per player in the form id:result:score, for example "17:1:250".
      results.push_back(player.netdatalogin.netindex + ":" +
                        std::to_string(player.datagamescore.resultat) + ":" +
                        std::to_string(player.datagamescore.score));
    }
    // The digest hashes the JSON text of the public state, so a test can compare phones by one
    // number. std::hash promises equal values only within a single run of a program, so comparing
    // across processes relies on all phones running the same build.
    return Fields()
        .Add("turn", state.gameTurn.gameturnindex)
        .Add("results", Joined(results))
        .Add("fool", state.gameTurn.playerinfoolindex)
        .Add("cards", phone_.cards)
        .Add("buttons", phone_.buttons)
        .Add("digest", std::to_string(std::hash<std::string>{}(json::ToText(PublicState()))))
        .Add("endbutton", phone_.Shown(phone_.menu().ButEndGame));
  }

  // What every phone of the game agrees on: all but the cards hidden from it.
  GameState PublicState() const {
    // Works on its own copy, so replacing the field's cards does not touch the state the phone
    // plays with.
    GameState state = phone_.Shared();
    state.cardsonfield = online_testing::PublicCards(state.cardsonfield);
    return state;
  }

  // Each seat's player and what its badge shows: whether the picture was fetched, and the
  // colour at its centre.
  Fields Badges() {
    Fields fields;
    const GameState& state = phone_.state();
    for (int32_t seat = 0; seat < state.players.Count(); ++seat) {
      PlayerGUI* gui = phone_.screen->seats->GetPlayerGui(seat);
      // Three outcomes: "none" when the seat has no badge or icon, "default" when there are no
      // pixels for the icon's texture, otherwise the centre colour as "r,g,b".
      std::string shown = "none";
      if (gui && gui->playerIconGUI) {
        const PixelPicture* pixels = phone_.net->netpictures.Pixels(gui->playerIconGUI->texture());
        shown = "default";
        if (pixels && pixels->width > 0 && pixels->height > 0) {
          // Four bytes per pixel, row by row. For a 64 by 64 picture the centre starts at (32 * 64
          // + 32) * 4 = 8320.
          const size_t at =
              (static_cast<size_t>(pixels->height / 2) * static_cast<size_t>(pixels->width) +
               static_cast<size_t>(pixels->width / 2)) *
              4;
          shown = std::to_string(pixels->rgba[at]) + "," + std::to_string(pixels->rgba[at + 1]) +
                  "," + std::to_string(pixels->rgba[at + 2]);
        }
      }
      fields.Add(state.players.playerslist[seat].netdatalogin.netindex, shown);
    }
    return fields;
  }

  // What the question dialog shows: its title and the texts of its buttons.
  Fields Dialog() {
    Fields fields;
    AskPanel& ask = phone_.ask();
    fields.Add("dialog", ask.IsShown());
    // A hidden dialog yields only dialog=0, so the title and buttons fields are absent and not
    // merely empty.
    if (!ask.IsShown()) return fields;
    std::vector<std::string> labels;
    for (Button* button : ask.element().GetComponentsInChildren<Button>()) {
      // A button marked for destruction is still in the tree but no longer belongs to the question
      // being asked.
      if (button->element().destroyPending()) continue;
      for (Text* text : button->element().GetComponentsInChildren<Text>()) {
        if (!text->text.empty()) labels.push_back(text->text);
      }
    }
    fields.Add("title", ask.title ? ask.title->text : "").Add("buttons", Joined(labels));
    return fields;
  }

  Fields TapBadge(const std::string& netindex) {
    Need(phone_.TableUp(), "no table");
    PlayerGUI* badge = nullptr;
    for (PlayerGUI* gui : phone_.screen->seats->playerslist) {
      const Player* player = gui ? gui->GetDataPlayer() : nullptr;
      if (player && player->netdatalogin.netindex == netindex) badge = gui;
    }
    // Also refuses when the badge exists but has no picture, since the picture is what gets
    // pressed.
    Need(badge && badge->playerIconGUI && badge->playerIconGUI->UserImage,
         "no badge of player " + netindex);
    phone_.Press(badge->playerIconGUI->UserImage->element());
    Settle();
    return Dialog().Add("stats", phone_.Shown(phone_.menu().PanelNetScore));
  }

  Fields PressInDialog(const std::string& label) {
    Need(phone_.ask().IsShown(), "no dialog");
    Element* button = FindButton(phone_.ask().element(), label);
    Need(button != nullptr, "the dialog has no button \"" + label + "\"");
    phone_.Press(*button);
    Settle(0.3);
    // Describes the dialog after the press, so the test sees whether it closed or moved on to
    // another question.
    return Dialog().Add("stats", phone_.Shown(phone_.menu().PanelNetScore));
  }

  // A tap on the dialog's backdrop, beside the dialog.
  Fields Dismiss() {
    AskPanel& ask = phone_.ask();
    Need(ask.IsShown() && ask.buttonBG, "no dialog");
    const Element& backdrop = ask.buttonBG->element();
    // Turns a point 5% in from the rectangle's lower bounds into coordinates around its pivot.
    // With a pivot of 0.5 and a size of 1000 by 600 this is (-450, -270). WorldTransform then
    // carries it to where the tap lands.
    const Vec2 corner = (Vec2{0.05f, 0.05f} - backdrop.pivot) * backdrop.RectSize();
    InputSystem::Of(phone_.canvas).Tap(backdrop.WorldTransform().Apply(corner));
    Settle(0.3);
    return Dialog();
  }

  Fields EndGame() {
    Element* button = phone_.menu().ButEndGame;
    Need(phone_.Shown(button), "no end button");
    // The button may count as shown while its panel is still fading in, so the press waits for the
    // fade.
    Settle();
    phone_.Press(*button);
    Until([&] { return phone_.InLobby(); }, "the lobby after the game");
    return Account();
  }

  Fields Top() {
    // Searches the panel at any depth, so the button is found by name alone, wherever it sits.
    Element* button = phone_.online->PanelOnline
                          ? FindNamed(*phone_.online->PanelOnline, "ButTopOnline")
                          : nullptr;
    Need(phone_.Shown(button), "no top table button on the online panel");
    phone_.Press(*button);
    ScoreBoard* board = phone_.menu().scoreBoard;
    Need(board != nullptr, "no score board");
    Until(
        [&] {
          // The board must be up, its blockcontentresscore hidden and at least one row present. A
          // table that stays empty therefore ends in a timeout.
          return board->IsShown() && !phone_.Shown(board->blockcontentresscore) &&
                 !board->plscorelist.empty();
        },
        "the online top table");
    std::vector<std::string> rows;
    for (PlayerGUITable* row : board->plscorelist) {
      // Name and score as "name:score". A missing text leaves its side empty, so each row keeps
      // its colon.
      rows.push_back((row->nameplayer ? row->nameplayer->text : "") + ":" +
                     (row->score ? row->score->text : ""));
    }
    return Fields()
        .Add("title", board->ResultScoreText ? board->ResultScoreText->text : "")
        .Add("rows", Joined(rows));
  }

  Args args_;
  // Owned by main, which must keep it alive longer than the phone.
  testing::TestPartResultArray& failures_;
  OnlinePhone phone_;
  int replyFd_ = -1;
  // Declared after phone_ and so initialised after it: the time spent building the screen does not
  // count as lag in Frame.
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point deadline_{};
  bool autoplay_ = false;
  // Not owned. It is dereferenced only right after being set from the live pop-up, and otherwise
  // serves for comparison.
  Element* lastBubble_ = nullptr;
  std::vector<std::string> bubbles_, said_, countdown_;
  std::set<std::string> saidSet_;
  // Positions up to which each list has been dealt with. They only grow, and rely on the lists
  // being appended to and never shortened.
  size_t codesLogged_ = 0, linesLogged_ = 0, failuresReported_ = 0;
};

Args ParseArgs(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    // Split at the first "=", so a value may contain more of them. An argument without one gets an
    // empty value, and unknown names are ignored.
    const std::string name = arg.substr(0, eq),
                      value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (name == "--port") args.port = static_cast<uint16_t>(std::stoi(value));
    if (name == "--dir") args.dir = value;
    if (name == "--model") args.model = value;
    if (name == "--seed") args.seed = std::stoull(value);
    if (name == "--locale") args.locale = value;
    // Never below 1, so the app is not slower than real time and the division in Frame cannot be
    // by zero.
    if (name == "--speed") args.speed = std::max(1.0, std::stod(value));
  }
  return args;
}

} // namespace
} // namespace durak::e2e

int main(int argc, char** argv) {
  // A phone never outlives its test.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal covers only a parent that dies after the call above. If it died earlier, the
  // phone has already been handed to process 1 and no signal would come.
  if (getppid() == 1) return 1;
  // With the signal ignored, a write to a test that has gone returns an error to Reply instead of
  // killing the process.
  signal(SIGPIPE, SIG_IGN);
  const durak::e2e::Args args = durak::e2e::ParseArgs(argc, argv);
  if (args.port == 0 || args.dir.empty()) {
    std::fprintf(stderr, "e2e_phone: --port and --dir are needed\n");
    return 2;
  }
  // Replies on their own descriptor; whatever else prints goes to the log.
  const int replyFd = dup(1);
  // Must follow the dup above: done the other way round, the saved descriptor would point at the
  // log and the test would get no replies.
  dup2(2, 1);
  testing::TestPartResultArray failures;
  int status = 0;
  {
    // Turns failed checks from all threads into entries of the array, which Execute reads.
    // Declared before the phone so that it is destroyed after it and still catches failures during
    // the phone's teardown.
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
    durak::e2e::Phone phone(args, failures);
    status = phone.Run(replyFd);
  }
  close(replyFd);
  return status;
}
