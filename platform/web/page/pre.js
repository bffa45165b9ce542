// The page's side of the game, run before it starts: its arguments, the saves in IndexedDB, its sound through Web Audio, its frames on the canvas, and the sleep that yields to the browser.
/* global Module, FS, IDBFS, HEAPU8, HEAPF32, addRunDependency, removeRunDependency */

// The canvas stays 814 x 630 (the page scales it) and the page, not SDL,
// goes full screen: a browser allows that only in answer to the player.
Module['arguments'] = ['--scale', '1', '--window'];

// ---- The saves: the home folder (the game's data and config folders)
// lives in memory and is mirrored to IndexedDB.

Module['snake3Store'] = (function () {
  var HOME = '/home/web_user';
  var LOCK = 'snake3-saves';
  var usable = true;  // IndexedDB answered when the page loaded
  var release = null;  // lets the Web Lock go

  function mount() { return FS.lookupPath(HOME).node.mount; }

  // Copies from one side to the other each entry that is missing there or
  // older there; nothing is removed, so that what another tab stored is
  // never lost to a tab that has not seen it yet.
  function copyNewer(toLocal) {
    return new Promise(function (resolve) {
      var m = mount();
      IDBFS.getLocalSet(m, function (err, local) {
        if (err) return resolve(false);
        IDBFS.getRemoteSet(m, function (err, remote) {
          if (err) return resolve(false);
          var src = toLocal ? remote : local;
          var dst = toLocal ? local : remote;
          var paths = Object.keys(src.entries).filter(function (path) {
            var there = dst.entries[path];
            return !there || src.entries[path].timestamp.getTime() > there.timestamp.getTime();
          }).sort();  // folders before what they hold
          if (paths.length === 0) return resolve(true);
          var failed = false;
          var tx;
          try {
            tx = remote.db.transaction([IDBFS.DB_STORE_NAME], toLocal ? 'readonly' : 'readwrite');
          } catch (e) {
            return resolve(false);
          }
          var store = tx.objectStore(IDBFS.DB_STORE_NAME);
          function step(err) { if (err) failed = true; }
          tx.oncomplete = function () { resolve(!failed); };
          tx.onerror = function (e) { e.preventDefault(); failed = true; };
          tx.onabort = function () { resolve(false); };
          paths.forEach(function (path) {
            if (toLocal) {
              IDBFS.loadRemoteEntry(store, path, function (err, entry) {
                if (err || !entry) return step(err || 'gone');
                if (FS.isDir(entry.mode) && local.entries[path]) return step(null);
                IDBFS.storeLocalEntry(path, entry, step);
              });
            } else {
              IDBFS.loadLocalEntry(path, function (err, entry) {
                if (err) return step(err);
                IDBFS.storeRemoteEntry(store, path, entry, step);
              });
            }
          });
        });
      });
    });
  }

  return {
    // Before the game starts: the home folder mounted and filled from
    // IndexedDB. Where storage is refused the game plays on, and its saves
    // say SAVING FAILED.
    start: function () {
      try {
        FS.mount(IDBFS, {}, HOME);
      } catch (e) {
        usable = false;
        return;
      }
      addRunDependency('snake3-saves');
      FS.syncfs(true, function (err) {
        if (err) usable = false;
        removeRunDependency('snake3-saves');
      });
    },
    // One saving tab at a time (Web Locks; a page without them saves
    // unlocked). 1 when held, 0 when another tab kept it past patience.
    lock: function (patience) {
      if (!navigator.locks || !window.AbortController) return Promise.resolve(1);
      return new Promise(function (resolve) {
        var abort = new AbortController();
        var timer = setTimeout(function () { abort.abort(); }, patience);
        navigator.locks.request(LOCK, { signal: abort.signal }, function () {
          clearTimeout(timer);
          resolve(1);
          return new Promise(function (done) { release = done; });
        }).catch(function (e) {
          clearTimeout(timer);
          resolve(e && e.name === 'AbortError' ? 0 : 1);
        });
      });
    },
    unlock: function () {
      if (release) release();
      release = null;
    },
    refresh: function () { return usable ? copyNewer(true) : Promise.resolve(false); },
    commit: function () {
      // A file was saved (last.s3r among them): the page may offer it.
      var page = Module['snake3Shell'];
      if (page && page.saved) page.saved();
      if (!usable) return Promise.resolve(0);
      return copyNewer(false).then(function (ok) { return ok ? 1 : 0; });
    }
  };
})();

Module['preRun'] = (Module['preRun'] || []).concat([function () { Module['snake3Store'].start(); }]);

// ---- Sound: each of the game's sounds is one buffer, played once; the
// context is closed when the game rests its sound device.

Module['snake3Sound'] = (function () {
  var context = null;
  var source = null;
  var endsAt = 0;  // the context's time when the sound playing ends

  function stopPlaying() {
    if (source) {
      try { source.stop(); } catch (e) { /* already ended */ }
      source.disconnect();
    }
    source = null;
    endsAt = 0;
  }

  return {
    start: function () { return !!(window.AudioContext || window.webkitAudioContext); },
    // The sample rate, or 0 when the browser gives no context.
    open: function () {
      try {
        if (!context) context = new (window.AudioContext || window.webkitAudioContext)();
      } catch (e) {
        context = null;
        return 0;
      }
      return context.sampleRate;
    },
    close: function () {
      stopPlaying();
      if (context) context.close().catch(function () {});
      context = null;
    },
    // frames of two interleaved float channels at samples (a pointer).
    play: function (samples, frames) {
      stopPlaying();
      if (!context || frames <= 0) return;
      var buffer = context.createBuffer(2, frames, context.sampleRate);
      var left = buffer.getChannelData(0);
      var right = buffer.getChannelData(1);
      var at = samples >> 2;
      for (var i = 0; i < frames; i++) {
        left[i] = HEAPF32[at + 2 * i];
        right[i] = HEAPF32[at + 2 * i + 1];
      }
      source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.start();
      endsAt = context.currentTime + buffer.duration;
    },
    framesLeft: function () {
      if (!context || !source) return 0;
      return Math.max(0, Math.ceil((endsAt - context.currentTime) * context.sampleRate));
    }
  };
})();

// ---- The sleep: the game's loops sleep through the browser, and any
// input the game reads wakes them.

Module['snake3Page'] = (function () {
  var came = false;      // input since the events were last read
  var wake = null;       // ends the sleep in progress
  var activated = false; // the player clicked, tapped or pressed a key
  var context2d = null;  // the canvas's
  var shown = false;     // the first picture is on the canvas
  var sleeps = 0;        // how many times the game slept (tools/measure_web.sh counts its wakes)
  var SOUNDS = '/usr/share/snake3/RESOURCES/SOUNDS';
  var soundsHere = false;  // the sounds' package has arrived

  // The sounds' file (tools/pack_web_sounds.py) back into the WAV files
  // it was made from, written into their folder together.
  function unpackSounds(packed) {
    var bytes = new Uint8Array(packed);
    var length = new DataView(packed).getUint32(0, true);
    var index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    var at = 4 + length;
    var take = function (count) {
      if (at + count > bytes.length) throw new Error('the sounds\' file is cut short');
      at += count;
      return bytes.subarray(at - count, at);
    };
    var files = index.map(function (entry) {
      var n = entry.samples;
      if (!/^[A-Z0-9_]+\.WAV$/i.test(entry.name) || entry.head + 2 * n > entry.size) throw new Error('a garbled sound: ' + entry.name);
      var wav = new Uint8Array(entry.size);
      wav.set(take(entry.head), 0);
      if (n > 0) {
        var planes = take(2 * n);
        var samples = new Uint16Array(n);
        for (var i = 0; i < n; i++) samples[i] = planes[i] | (planes[n + i] << 8);
        // Each round of differences undone by a running sum (wrapping at 16 bits).
        for (var round = 0; round < entry.order; round++) {
          for (var k = 1; k < n; k++) samples[k] += samples[k - 1];
        }
        for (i = 0; i < n; i++) {
          wav[entry.head + 2 * i] = samples[i] & 0xFF;
          wav[entry.head + 2 * i + 1] = samples[i] >> 8;
        }
        wav.set(take(entry.size - entry.head - 2 * n), entry.head + 2 * n);
      }
      return [entry.name, wav];
    });
    if (at !== bytes.length) throw new Error('the sounds\' file is longer than its index says');
    FS.mkdirTree(SOUNDS);
    files.forEach(function (file) { FS.writeFile(SOUNDS + '/' + file[0], file[1]); });
  }

  function noteInput(e) {
    // What browsers take for the player's own act (not a mouse that moves).
    if (e.isTrusted && (/^(mousedown|mouseup|touchend)$/.test(e.type) || (e.type === 'keydown' && e.key !== 'Escape'))) {
      activated = true;
    }
    came = true;
    // After the event has reached SDL too, which queues it for the game. A
    // hidden tab keeps to its one wake a second: what comes meanwhile (a
    // pad, a blur) waits for it, all but the tab coming back into view.
    if (wake && (!document.hidden || e.type === 'visibilitychange')) setTimeout(function () { if (wake) wake(1); }, 0);
  }
  ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove', 'wheel', 'touchstart', 'touchmove', 'touchend',
   'touchcancel', 'focus', 'blur', 'resize', 'gamepadconnected', 'gamepaddisconnected'].forEach(function (type) {
    window.addEventListener(type, noteInput, { capture: true, passive: true });
  });
  ['visibilitychange', 'fullscreenchange'].forEach(function (type) {
    document.addEventListener(type, noteInput, { capture: true, passive: true });
  });

  return {
    sleep: function (ms) {
      sleeps++;
      return new Promise(function (resolve) {
        // A hidden tab shows nothing and its game stands paused: it wakes at
        // most once a second (coming back into view is input, which wakes it).
        if (document.hidden) ms = Math.max(ms, 1000);
        else if (came) return setTimeout(function () { resolve(1); }, 0);
        // Browsers count whole milliseconds: rounded down, the timer would
        // end a little early, and the game would sleep once more for the rest.
        var timer = setTimeout(function () { wake = null; resolve(came ? 1 : 0); }, Math.ceil(ms));
        wake = function (v) { clearTimeout(timer); wake = null; resolve(v); };
      });
    },
    // A rectangle of the game's picture (RGBA rows, pitch bytes apart) put
    // on the canvas at (x, y): the rows it spans are seen in place in the
    // game's memory, without a copy, and only the rectangle is drawn.
    put: function (pixels, pitch, x, y, w, h) {
      // Desynchronized: the browser shows each rectangle as it comes, with
      // less work for its compositor than a synchronized canvas needs.
      if (!context2d) context2d = Module['canvas'].getContext('2d', { desynchronized: true });
      var rows = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels + y * pitch, pitch * h), pitch >> 2, h);
      context2d.putImageData(rows, 0, y, x, 0, w, h);
      if (!shown) {
        shown = true;
        if (window.performance && performance.mark) performance.mark('snake3-first-picture');
        var page = Module['snake3Shell'];
        if (page && page.shown) page.shown();
      }
    },
    // The sounds' file, fetched by the page after the first picture.
    addSounds: function (packed) { unpackSounds(packed); },
    sleeps: function () { return sleeps; },
    inputCame: function () { return came; },
    eventsRead: function () { came = false; },
    fullscreen: function () { return !!document.fullscreenElement; },
    // A promise of 1 once the page is in full screen (on) or out of it, 0
    // when the browser refused.
    switchFullscreen: function (on) {
      var page = Module['snake3Shell'];
      return page ? page.switchFullscreen(on) : Promise.resolve(0);
    },
    // After the player's first act, once the sounds' package (which the
    // page loads after the first picture) has filled their folder.
    soundAllowed: function () {
      if (!(navigator.userActivation ? navigator.userActivation.hasBeenActive : activated)) return false;
      if (!soundsHere) {
        try {
          soundsHere = FS.readdir(SOUNDS).length > 2;  // more than . and ..
        } catch (e) {
          soundsHere = false;
        }
      }
      return soundsHere;
    },
    windowOpened: function () {
      var page = Module['snake3Shell'];
      if (page) page.started();
    }
  };
})();
