#pragma once
// Friends, likes, complaints and chat between players.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace durak::server {

class SocialStore {
public:
  virtual ~SocialStore() = default;

  // Friends are pairs who each asked the other (AddFriend both ways); a request alone is pending
  // and counts nowhere.
  virtual std::vector<int32_t> Friends(int64_t id) = 0;
  virtual std::vector<int32_t> Likers(int64_t id) = 0;

  enum class Added { New, Already, Failed };
  // `friendId` asks `id` for friendship; they are friends once `id` has asked back.
  virtual Added AddFriend(int64_t id, int64_t friendId, int64_t now) = 0;
  // Ends the friendship and the requests either way.
  virtual bool RemoveFriend(int64_t id, int64_t friendId) = 0;
  // `likerId` enters the likers list of `id`.
  virtual Added AddLike(int64_t id, int64_t likerId, int64_t now) = 0;
  // Keeps the complaint unless the pair has one made after `since`: then it is Already.
  virtual Added AddComplaint(int64_t from, int64_t to, int64_t now, int64_t since) = 0;
  // Stores a chat message when `from` holds a seat in the game: its number, which grows with
  // every message; nullopt otherwise.
  virtual std::optional<int64_t> AddChatMessage(int64_t gameId, int64_t from, int64_t to,
                                                std::string_view text, int64_t now) = 0;
};

} // namespace durak::server
