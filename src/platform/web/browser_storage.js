// Loads the browser's persistent storage (see browser_storage.h) before main() runs (a run
// dependency). Opening the IndexedDB database, the slow part of a cold start, begins as soon as
// the file system exists, while the program is still downloading and compiling; the files are
// read into memory once the program's memory exists. A storage the browser refuses (private
// modes) still leaves the files in memory.
(function() {
  var directory = '/storage';
  var opened;
  Module['preInit'] = [].concat(Module['preInit'] || [], function() {
    FS.mkdirTree(directory);
    FS.mount(IDBFS, {}, directory);
    opened = new Promise(function(resolve) {
      IDBFS.getDB(directory, function() { resolve(); });
    });
  });
  Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    addRunDependency('durak-storage');
    opened.then(function() {
      FS.syncfs(true, function(error) {
        if (error) console.warn('durak: stored data not loaded: ' + error);
        performance.mark('durak-storage');
        removeRunDependency('durak-storage');
      });
    });
  });
})();
