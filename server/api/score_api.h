#pragma once
// The score endpoints under multiv3/multilogin: the online top table and the app's score report.
//
// Scores are credited only by the server itself, from refereed games (GameRegistry credits each
// player as he goes out); the row an app reports after a game is authenticated and logged, and
// changes nothing.

#include "server/api/account_api.h"

namespace durak::server {

// How many players the top table lists.
inline constexpr int kTopScoreRows = 100;

void AddScoreRoutes(Router& router, ApiContext& context);

} // namespace durak::server
