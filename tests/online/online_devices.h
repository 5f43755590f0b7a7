#pragma once
// Phones of one online game in one test process: each its own model root, driven loop, curl
// client, online client and the table's real flow (GameController) with a view that records
// what the table would show. A person is played by choosing, whenever the table opens his
// input, among exactly the moves the table's input allows, and doing them the way the input
// does (the card, then the turn moved on after the pause; or the pass or take button).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/random.h"
#include "flow/game_controller.h"
#include "flow/game_view.h"
#include "model/core_controller.h"
#include "model/enums.h"
#include "model/game_setup.h"
#include "model/tables.h"
#include "model/turn_steps.h"
#include "online_rig.h"
#include "shared_state.h"

namespace durak::online_testing {

// What the turn loop would have shown.
class RecordingView : public GameView {
public:
  void CloseInput() override { inputOpen = false; }
  void OpenInput() override { inputOpen = true; }
  void ShowResult(const std::vector<Player>& results, bool online) override {
    shownResults = results;
    resultsOnline = online;
  }
  void ShowFairDeal(bool verified) override { fairDeal = verified; }

  bool inputOpen = false;
  std::optional<bool> fairDeal; // the deal check's outcome under the results
  std::optional<std::vector<Player>> shownResults;
  bool resultsOnline = false;
};

class Device {
public:
  Device(const std::string& host, std::string model, uint64_t seed)
      : core(std::make_unique<CoreController>()), canvas(loop),
        net(canvas.AddChild("net").AddComponent<NetController>(*core, http)),
        game(canvas.AddChild("table").AddComponent<GameController>(*core)), random_(seed) {
    core->log().SetSink([this](std::string_view line) { log.emplace_back(line); });
    core->SetRandom(std::make_unique<SeededRandom>(seed));
    DeploymentSettings settings;
    settings.host = host;
    settings.secret_code = kSecret;
    net.ApplySettings(settings);
    net.guestName = [model = std::move(model)](const std::string&) { return model; };
    net.NetActionMessage.Add([this](const std::string& code) { codes.push_back(code); });
    net.NetActionLobby.Add([this](const NetGameLobby& reply) { lobby = reply; });
    game.AttachView(view);
    game.netController = &net;
    core->serverController.netController = &net;
    loop.Step(0);
  }

  // One frame of the app's clock; the network gets a moment first.
  void Frame(double dt, int waitMs) {
    http.WaitForActivity(waitMs);
    loop.Step(dt);
  }
  bool Saw(const std::string& code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  bool Logged(std::string_view text) const {
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // The player on move is this phone's and the table has opened his input.
  bool OnMove() const {
    if (!view.inputOpen || game.GameOver()) return false;
    const Player* player = core->playersController.GetCurrentlyTurnPlayer();
    return player && player->dataplayer.playerindex == core->localplayer.dataplayer.playerindex;
  }
  // One move of the person, as the table's input would make it: a card now and then the pass
  // or take button, whichever applies.
  void Act() {
    CoreController& model = *core;
    Player& me = *model.playersController.GetCurrentlyTurnPlayer();
    const std::vector<turn::CardMove> moves = turn::CardMoves(model, me);
    const bool defending = me.datagamescore.turntype == PlayerTurnType::Cover;
    const bool mayButton = defending || !model.cardsController.GetThrowline().Empty();
    if (moves.empty() || (mayButton && random_() % 100 < 25)) {
      ++buttons;
      if (defending) {
        game.ActionTake();
      } else {
        game.ActionPass();
      }
      return;
    }
    ++cards;
    turn::PlayCardMove(model, me, moves[random_() % moves.size()]);
    game.ActionSetTurn(true);
  }
  // The settings of an online game of `seats` players that a host prepares in the setup.
  void PrepareOnline(int32_t seats, bool robotplay) {
    GameSettings& settings = core->gameState.gameSettings;
    settings.indexgametype = GameType::Net;
    settings.indexmaxplayers = seats - tables::offsetindexplayer;
    settings.indexmaxcardsindeck = 2;
    settings.robotplay = robotplay;
    setup::ResetCounters(*core);
  }
  // What every phone must agree on of this one's state.
  GameState Shared() const { return SharedState(core->gameState); }

  Loop loop;
  CurlHttpClient http{loop};
  std::unique_ptr<CoreController> core;
  Canvas canvas;
  NetController& net;
  GameController& game;
  RecordingView view;
  std::vector<std::string> codes;
  std::vector<std::string> log;
  std::optional<NetGameLobby> lobby;
  int32_t cards = 0, buttons = 0;

private:
  std::mt19937_64 random_;
};

// Frames of every phone in turn until done() or `realSeconds` of wall time; the people on move
// act between frames.
inline bool PumpAll(const std::vector<Device*>& devices, const std::function<bool()>& done,
                    double realSeconds = 20, bool act = true) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(realSeconds));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (Device* device : devices) {
      device->Frame(1.0 / 30, 1);
      if (act && device->OnMove()) device->Act();
    }
  }
  return true;
}

// Guest login of every phone, to the running lobby poll.
inline ::testing::AssertionResult LogIn(const std::vector<Device*>& devices) {
  for (Device* device : devices)
    device->net.ActionTryLoginFree();
  if (!PumpAll(devices, [&] {
        for (Device* device : devices)
          if (!device->net.repeatTikList) return false;
        return true;
      })) {
    return ::testing::AssertionFailure() << "the guest logins did not reach the lobby";
  }
  return ::testing::AssertionSuccess();
}

// The lobby's game made by the player with this id, as a phone's last lobby reply lists it.
inline const NetGame* GameOf(const Device& device, const std::string& host) {
  if (!device.lobby) return nullptr;
  for (const NetGame& game : device.lobby->netgameslist) {
    const Player* seat0 = game.players.At(0);
    if (seat0 && seat0->netdatalogin.netindex == host) return &game;
  }
  return nullptr;
}

} // namespace durak::online_testing
