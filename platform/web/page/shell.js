// The page around the game: the canvas fitted to the tab, the keys the browser keeps, full screen, the last page and errors.
/* exported Module */
var Module = (function () {
  'use strict';
  var WIDTH = 814;
  var HEIGHT = 630;
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var failed = false;

  // One readable line instead of a blank canvas.
  function fail(line) {
    if (failed) return;
    failed = true;
    canvas.style.display = 'none';
    status.textContent = line;
    status.className = 'error';
    status.style.display = 'block';
  }

  // The picture as large as the tab allows, keeping its shape, centred on
  // black, laid on whole screen pixels (the page's CSS pixels times the
  // screen's ratio): pixel for pixel in a tab of exactly 814 x 630.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var screenW = Math.round(window.innerWidth * ratio);
    var screenH = Math.round(window.innerHeight * ratio);
    var scale = Math.min(screenW / WIDTH, screenH / HEIGHT);
    var w = Math.max(1, Math.floor(WIDTH * scale));
    var h = Math.max(1, Math.floor(HEIGHT * scale));
    canvas.style.width = (w / ratio) + 'px';
    canvas.style.height = (h / ratio) + 'px';
    canvas.style.left = (Math.floor((screenW - w) / 2) / ratio) + 'px';
    canvas.style.top = (Math.floor((screenH - h) / 2) / ratio) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // A promise of 1 once the page is in full screen (on) or out of it, 0 when
  // the browser refused (no click or key just before).
  function switchFullscreen(on) {
    if (on === !!document.fullscreenElement) return Promise.resolve(1);
    var asked = on ? (document.documentElement.requestFullscreen && document.documentElement.requestFullscreen())
      : (document.exitFullscreen && document.exitFullscreen());
    if (!asked) return Promise.resolve(0);
    return asked.then(function () { return 1; }, function () { return 0; });
  }
  var full = document.getElementById('full');
  full.addEventListener('mousedown', function (e) { e.preventDefault(); });  // the focus stays with the game
  // The button is F11 to the game, which switches and keeps the choice in
  // display.conf (the click lets the page go full screen).
  full.addEventListener('click', function () {
    ['keydown', 'keyup'].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, { code: 'F11', key: 'F11', keyCode: 122, bubbles: true }));
    });
  });
  if (!document.documentElement.requestFullscreen) full.style.display = 'none';

  // The game takes its own keys (and the browser does not scroll for
  // them); every other key is the browser's: reloading, its tools, its tabs.
  var GAME_KEYS = /^(Key[WEDCSXZAQP]|Arrow(Up|Down|Left|Right)|Numpad[1-9]|NumpadEnter|Enter|Space|Tab|Escape|F11|(Shift|Alt)(Left|Right))$/;
  function filterKey(e) {
    if (!GAME_KEYS.test(e.code) || e.ctrlKey || e.metaKey) e.stopImmediatePropagation();
  }
  window.addEventListener('keydown', filterKey, true);
  window.addEventListener('keyup', filterKey, true);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  window.addEventListener('error', function (e) {
    var what = e && e.message ? e.message : String(e);
    if (/\.data\b|NetworkError|Not Found/.test(what)) {
      fail('The game could not load its data file (snake3.data): ' + what);
    } else {
      fail('The game stopped: ' + what);
    }
  });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run the game: it does not support WebAssembly.');
    return {};
  }

  var lastError = '';  // the game's last line on stderr
  var module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { lastError = text; console.warn(text); },
    onAbort: function (what) { fail('The game stopped: ' + what); },
    snake3Shell: {
      switchFullscreen: switchFullscreen,
      started: function () { status.style.display = 'none'; },
      // QUIT: after the farewell, a page of its own (a tab cannot close
      // itself); otherwise what the game said.
      ended: function (code) {
        if (code !== 0) {
          fail(lastError || 'The game ended with status ' + code + '.');
          return;
        }
        if (failed) return;
        if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
        document.body.className = 'over';
      }
    }
  };

  var script = document.createElement('script');
  script.src = 'snake3.js';
  script.onerror = function () { fail('The game could not load its program (snake3.js).'); };
  document.body.appendChild(script);
  return module;
})();
