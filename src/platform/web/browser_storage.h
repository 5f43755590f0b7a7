#pragma once
// The browser's persistent storage: kStorageDirectory is a file system on the page's IndexedDB
// (emscripten's IDBFS). Files live in memory while the page runs; browser_storage.js fills them
// from IndexedDB before main() begins, and PersistChanges(), called after every frame, writes a
// changed directory back at once, so a tab closed right after a save keeps what was saved.

#include <string>

namespace durak::web {

class BrowserStorage {
public:
  // Starts writing the directory back when any file in it has changed since the last call.
  void PersistChanges();

private:
  // The names, sizes and change times of every file in the directory.
  static std::string Fingerprint();
  std::string written_;
};

} // namespace durak::web
