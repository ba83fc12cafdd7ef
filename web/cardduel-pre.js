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

// A script given to the page (?script=URL) is fetched and written where the command line says.
if (Module['scriptUrl']) {
  Module['preRun'].push(function () {
    addRunDependency('script');
    fetch(Module['scriptUrl']).then(function (answer) {
      if (!answer.ok) throw new Error('HTTP status ' + answer.status);
      return answer.text();
    }).then(function (text) {
      FS.writeFile('/script.json', text);
      removeRunDependency('script');
    }).catch(function (error) {
      if (Module['showProblem']) Module['showProblem']('the script ' + Module['scriptUrl'] + ' could not be read: ' + error.message);
    });
  });
}
