#pragma once
// The account page, multiv3/multilogin/cabinet.php, opened from the app in the device's browser
// with "?token=<id>_<gametoken>&lang=<0|1>".
//
// The token in the address is exchanged at once for a session cookie (HttpOnly, SameSite=Strict,
// one hour) and the browser is sent on to the address without it, so the token does not stay in
// the address bar or reach any other page. The page shows the player's statistics and lets it
// change its name, upload an avatar and remove friends. Every form carries the session's CSRF
// token; every change is a POST answered by a redirect back to the page.

#include "server/api/account_api.h"

namespace durak::server {

inline constexpr const char* kCabinetPath = "multiv3/multilogin/cabinet.php";
inline constexpr const char* kCabinetStylePath = "multiv3/multilogin/cabinet.css";
inline constexpr const char* kCabinetCookie = "durak_cabinet";
inline constexpr int64_t kCabinetSessionLifetime = 3600;
// The largest upload accepted, and the body limit the HTTP server needs for the page.
inline constexpr std::size_t kMaxAvatarUpload = 1024 * 1024;
inline constexpr std::size_t kCabinetBodyLimit = kMaxAvatarUpload + 64 * 1024;

void AddCabinetRoutes(Router& router, ApiContext& context);

} // namespace durak::server
