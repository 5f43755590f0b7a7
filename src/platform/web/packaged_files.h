#pragma once
// Where the browser build's packaged files and its persistent storage sit in emscripten's file
// system. The link options in web/CMakeLists.txt put the files there.

namespace durak::web {

inline constexpr const char* kAssetDirectory = "/assets";
inline constexpr const char* kFontDirectory = "/fonts";
// Mounted on the browser's IndexedDB (browser_storage.js, which names it too); the app's data
// directory lies inside it.
inline constexpr const char* kStorageDirectory = "/storage";

} // namespace durak::web
