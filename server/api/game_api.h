#pragma once
// The game endpoints under multiv3/multigame: the lobby list, making and joining a game, the
// table poll, posting a turn and leaving, over the games of a GameRegistry.

#include <cstdint>
#include <string_view>

#include "server/api/account_api.h"
#include "server/api/social_api.h"
#include "server/games/game_registry.h"
#include "server/http/router.h"

namespace durak::server {

namespace codes {
inline constexpr const char* kGameGone = "1001";
inline constexpr const char* kNoSuchGame = "1002";
inline constexpr const char* kJoined = "700";
inline constexpr const char* kNotJoined = "701";
inline constexpr const char* kTurnRefused = "801";
inline constexpr const char* kDone = "0";
} // namespace codes

// Chat at a table: the message is kept in the chat table and handed to the game in memory,
// whose polls bring it to every player once.
class GameChat final : public ChatSink {
public:
  GameChat(ApiContext& context, GameRegistry& registry) : c_(context), games_(registry) {}
  bool PostMessage(int64_t gameId, int64_t from, int64_t to, std::string_view text) override;

private:
  ApiContext& c_;
  GameRegistry& games_;
};

void AddGameRoutes(Router& router, ApiContext& context, GameRegistry& registry);

} // namespace durak::server
