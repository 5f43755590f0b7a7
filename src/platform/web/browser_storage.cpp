/*
 * Notices changes to the stored files by comparing a text print of the directory with the one
 * taken at the last write-back. When the two differ, it starts an asynchronous copy to IndexedDB.
 * Flags on the page's Module object keep copies from overlapping, because a copy ends in a later
 * JavaScript callback.
 */
#include "platform/web/browser_storage.h"

#include "platform/web/packaged_files.h"

#include <emscripten.h>

#include <filesystem>
#include <system_error>

namespace durak::web {

void BrowserStorage::PersistChanges() {
  std::string now = Fingerprint();
  if (now == written_) return;
  written_ = std::move(now);
  // One write-back at a time; changes made during one are written by a second right after.
  EM_ASM({
    if (Module.durakSyncing) {
      Module.durakSyncAgain = true;
      return;
    }
    Module.durakSyncing = true;
    const run = function() {
      FS.syncfs(
          false, function(error) {
            if (error) console.warn('durak: stored data not written: ' + error);
            if (Module.durakSyncAgain) {
              Module.durakSyncAgain = false;
              run();
            } else {
              Module.durakSyncing = false;
            }
          });
    };
    run();
  });
}

std::string BrowserStorage::Fingerprint() {
  namespace fs = std::filesystem;
  std::string print;
  std::error_code error;
  // A regular file adds its path, size and change time, a directory only its path. An error in
  // opening or advancing ends the walk instead of throwing.
  for (fs::recursive_directory_iterator it(kStorageDirectory, error), end; !error && it != end;
       it.increment(error)) {
    print += it->path().string();
    if (it->is_regular_file(error)) {
      print += ':' + std::to_string(it->file_size(error)) + ':' +
               std::to_string(
                   static_cast<long long>(it->last_write_time(error).time_since_epoch().count()));
    }
    print += '\n';
  }
  return print;
}

} // namespace durak::web
