// Runs inside the game's module before the program starts: the save folder is kept in the
// browser's IndexedDB, read back into memory before main() so the game starts with its save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('save');
  FS.syncfs(true, function (error) {
    if (error) console.error('cardduel: could not read the save kept in the browser: ' + error);
    removeRunDependency('save');
  });
});
