#pragma once
// The Player record the server makes of an account, for the account data reply and for a seat
// at a table: everything in it comes from the store, nothing from what the client sent.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/player.h"
#include "server/store/store.h"

namespace durak::server {

// The account's name under the app's name rule, or "Player" and its id when that leaves nothing.
std::string ShownName(int64_t id, std::string_view name);

// Name, statistics of `scorename`, activation, verify and the friends and likers lists of the
// account; the login carries its id and never a token.
Player AccountPlayer(Store& store, const Account& account, std::string_view scorename);

} // namespace durak::server
