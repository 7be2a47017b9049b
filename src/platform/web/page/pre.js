// Runs before the game's main: the page's address becomes its arguments, and the data folder
// comes back from the browser's database (IndexedDB), where every write is copied again.

// ?scene=Hra&quality=3 -> --scene Hra --quality 3; the server is the one that served the page.
Module['arguments'] = Module['arguments'] || [];
(function () {
  var query = new URLSearchParams(location.search);
  query.forEach(function (value, key) {
    Module['arguments'].push('--' + key);
    if (value !== '') {
      Module['arguments'].push(value);
    }
  });
  if (!query.has('server') && location.hostname) {
    var port = location.port || (location.protocol === 'https:' ? '443' : '80');
    Module['arguments'].push('--server', location.hostname + ':' + port);
  }
})();

// The page starts compiling fintide.wasm before this script has arrived; streamed from a
// server that sends it as application/wasm, compiled as it comes.
Module['instantiateWasm'] = function (imports, receive) {
  var compiled = Module['fintideWasm'] ||
                 WebAssembly.compileStreaming(fetch('fintide.wasm', { credentials: 'same-origin' }));
  compiled.catch(function (reason) {
    // A server that sends another type: the slower way, from the whole file.
    console.warn('fintide: fintide.wasm could not be compiled as it came (' + reason + ')');
    return fetch('fintide.wasm', { credentials: 'same-origin' })
        .then(function (response) { return response.arrayBuffer(); })
        .then(function (bytes) { return WebAssembly.compile(bytes); });
  }).then(function (module) {
    performance.mark('fintide:compiled');
    return WebAssembly.instantiate(module, imports).then(function (instance) {
      receive(instance, module);
    });
  }).catch(function (reason) {
    // The page shows the game's "fintide: ..." error lines.
    (Module['printErr'] || console.error)('fintide: fintide.wasm did not start (' + reason + ')');
  });
  return {};
};

// Setting up WebGL takes the browser a while (most of a start on a software renderer). Without
// the page's worker to start it, the game's context is made now, while fintide.wasm downloads
// and compiles, rather than when main asks for it, and main's request gets this same context.
// The attributes are the ones CanvasWindow::open asks for; keep the two alike.
performance.mark('fintide:script');
if (!Module['fintideGpuWarming']) {
  setTimeout(function () {
    Module['canvas'].getContext('webgl2', { alpha: false, depth: true, stencil: false,
                                            antialias: false, powerPreference: 'high-performance' });
    performance.mark('fintide:context');
  }, 0);
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('fintide-store');
  FS.syncfs(true, function (error) {
    if (error) {
      // The game still plays; what it stores lasts until the tab closes.
      console.error('fintide: the stored preferences cannot be read (' + error + ')');
    }
    removeRunDependency('fintide-store');
  });
});

// One copy at a time; writes made meanwhile go with the next.
var fintideStore = { busy: false, again: false };
Module['fintideSyncStore'] = function () {
  if (fintideStore.busy) {
    fintideStore.again = true;
    return;
  }
  fintideStore.busy = true;
  FS.syncfs(false, function (error) {
    fintideStore.busy = false;
    if (error) {
      console.error('fintide: the preferences could not be stored (' + error + ')');
    }
    if (fintideStore.again) {
      fintideStore.again = false;
      Module['fintideSyncStore']();
    } else if (!error) {
      console.log('fintide: preferences stored');
    }
  });
};
addEventListener('pagehide', function () { Module['fintideSyncStore'](); });
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') {
    Module['fintideSyncStore']();
  }
});

// Browsers start a page's sound suspended until the player touches it.
function fintideResumeSound() {
  if (typeof AL === 'undefined' || !AL.contexts) {
    return;
  }
  for (var id in AL.contexts) {
    var context = AL.contexts[id];
    if (context && context.audioCtx && context.audioCtx.state === 'suspended') {
      context.audioCtx.resume();
    }
  }
}
['touchend', 'mousedown', 'keydown'].forEach(function (type) {
  addEventListener(type, fintideResumeSound, true);
});

// Where the game lays out a control it names (a widget button's object, a GUI caption), in the
// page's CSS pixels, or null while it is not on screen: tests tap there at any size.
Module['fintideControlRect'] = function (name) {
  var text = ccall('fintide_control_rect', 'string', ['string'], [name]);
  return text ? JSON.parse(text) : null;
};
