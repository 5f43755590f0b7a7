#pragma once
// What players do to each other at a table: chat phrases (multiv3/multigame/gamemessage.php),
// friend requests, likes and complaints (multiv3/multilogin/account*.php).
//
// Every one of these posts names its sender by "netindex" (or "fromindex" for chat) and must end
// with that account's "regtoken" field. Friend requests, likes and complaints pass only between
// confirmed e-mail accounts. The app does not read the replies; for operators and tests they are
// "0" (done, or already done before), "1002" (no such game, or the sender holds no seat in it)
// and "1003" with status 403 (refused).

#include <cstdint>
#include <string_view>

#include "server/api/account_api.h"

namespace durak::server {

// Where a chat message goes. The server's is GameChat (game_api.h): the chat table, and the game
// in memory, whose table polls bring the latest message (GameTurn.gameMessage) to every player.
// StoreChatSink keeps the messages in the chat table only.
class ChatSink {
public:
  virtual ~ChatSink() = default;
  // Posts `text` from `from` to `to` (0: the whole table) in the game; false when the game is
  // unknown or `from` holds no seat in it.
  virtual bool PostMessage(int64_t gameId, int64_t from, int64_t to, std::string_view text) = 0;
};

class StoreChatSink final : public ChatSink {
public:
  explicit StoreChatSink(ApiContext& context) : c_(context) {}
  bool PostMessage(int64_t gameId, int64_t from, int64_t to, std::string_view text) override;

private:
  ApiContext& c_;
};

// Whether `text` is something the app sends as chat: one of its phrases, or the friendship and
// like announcements, in Russian or English. Nothing else is passed on to other players.
bool IsChatText(std::string_view text);

void AddSocialRoutes(Router& router, ApiContext& context, ChatSink& chat);

} // namespace durak::server
