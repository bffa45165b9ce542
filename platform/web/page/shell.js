// The page around the game: the canvas fitted to the tab with nothing over it, replays shared by link and opened from links and dropped files, the keys the browser keeps, full screen, the sounds and the offline copy after the first picture, the last page and errors.
/* exported Module */
var Module = (function () {
  'use strict';
  var WIDTH = 814;
  var HEIGHT = 630;
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var failed = false;

  // The page's own texts in the game's language, chosen from the browser's
  // languages as the game chooses (platform/translate.cpp): a shipped code,
  // else its language alone; Chinese is Simplified unless the name says
  // Traditional. texts.js holds the translations, made from the catalogues.
  var TEXTS = self.snake3Texts || {};
  function shippedLanguage(names) {
    for (var i = 0; i < names.length; i++) {
      var parts = String(names[i]).split(/[.@]/)[0].split(/[-_]/);
      var code = parts[0].toLowerCase() + (parts.length > 1 ? '_' + parts.slice(1).join('_').toUpperCase() : '');
      if (code === 'en' || TEXTS[code]) return code;
      var language = parts[0].toLowerCase();
      if (language === 'zh') {
        if (!/_(TW|HK|MO|HANT)/.test(code)) return 'zh_CN';
      } else if (language === 'en' || TEXTS[language]) {
        return language;
      }
    }
    return 'en';
  }
  var LANGUAGE = shippedLanguage(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || '']);
  function tr(text) { return (TEXTS[LANGUAGE] && TEXTS[LANGUAGE][text]) || text; }
  // A text with %s in it, the value put in its place.
  function trWith(text, value) { return tr(text).replace('%s', function () { return value; }); }
  document.documentElement.lang = LANGUAGE.replace('_', '-');
  status.textContent = tr("Loading ORLO'S SNAKE 3…");
  document.getElementById('full').title = tr('Full screen (F11)');
  document.getElementById('full').setAttribute('aria-label', tr('Full screen'));
  document.getElementById('turn').textContent = tr('Turn your phone sideways for a bigger picture.');
  document.getElementById('thanks-line').textContent = tr("Thanks for playing ORLO'S SNAKE 3.");
  document.getElementById('again').textContent = tr('Play again');
  document.getElementById('share').title = tr('Share replay');
  document.getElementById('share').setAttribute('aria-label', tr('Share replay'));
  document.getElementById('link-line').textContent = tr('Copy this link to share the replay:');
  document.getElementById('link-close').textContent = tr('Close');

  // One readable line instead of a blank canvas.
  function fail(line) {
    if (failed) return;
    failed = true;
    canvas.style.display = 'none';
    status.textContent = line;
    status.className = 'error';
    status.style.display = 'block';
  }

  // The build's content hash: every file of the page is asked for with it,
  // so that a new build never mixes with the files of an old one kept by the
  // service worker or the browser's cache.
  var BUILD = document.documentElement.getAttribute('data-build') || '';
  var versioned = function (file) { return BUILD && BUILD.charAt(0) !== '@' ? file + '?v=' + BUILD : file; };

  // The picture's spot free of buttons, in window pixels: the corner right
  // of the column of buttons and below QUIT's frame (which ends at 599).
  var FREE_CORNER = { x: 787, y: 603, size: 24 };
  var CONTROL = 28;  // the full-screen control's size in the page's pixels, in a margin
  var GAP = 8;
  var full = document.getElementById('full');
  var turn = document.getElementById('turn');
  var overPicture = false;  // the control lies on the picture: shown only while the pointer moves
  var restTimer = 0;
  var canFullscreen = !!(document.documentElement.requestFullscreen && document.fullscreenEnabled !== false);
  var touchScreen = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;

  // The picture as large as the tab allows, keeping its shape, centred on
  // black, laid on whole screen pixels (the page's CSS pixels times the
  // screen's ratio): pixel for pixel in a tab of exactly 814 x 630. Nothing
  // of the page lies on it: the full-screen control sits in a margin, or,
  // where the picture fills the tab, in its corner free of buttons while the
  // pointer moves; a phone held upright gets one line under the picture.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var screenW = Math.round(window.innerWidth * ratio);
    var screenH = Math.round(window.innerHeight * ratio);
    var scale = Math.min(screenW / WIDTH, screenH / HEIGHT);
    var w = Math.max(1, Math.floor(WIDTH * scale));
    var h = Math.max(1, Math.floor(HEIGHT * scale));
    var left = Math.floor((screenW - w) / 2) / ratio;
    var top = Math.floor((screenH - h) / 2) / ratio;
    var upright = touchScreen && window.innerHeight > window.innerWidth;
    if (upright) top = Math.min(top, Math.floor(window.innerHeight * 0.2));
    canvas.style.width = (w / ratio) + 'px';
    canvas.style.height = (h / ratio) + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';

    turn.className = upright ? 'shown' : '';
    turn.style.top = (top + h / ratio + 16) + 'px';

    var cssScale = w / ratio / WIDTH;
    var marginRight = window.innerWidth - left - w / ratio;
    var marginBottom = window.innerHeight - top - h / ratio;
    overPicture = marginRight < CONTROL + 2 * GAP && marginBottom < CONTROL + 2 * GAP;
    var size = overPicture ? FREE_CORNER.size * cssScale : CONTROL;
    full.style.width = full.style.height = size + 'px';
    if (overPicture) {
      full.style.left = (left + FREE_CORNER.x * cssScale) + 'px';
      full.style.top = (top + FREE_CORNER.y * cssScale) + 'px';
    } else {
      full.style.left = (window.innerWidth - GAP - CONTROL) + 'px';
      full.style.top = (window.innerHeight - GAP - CONTROL) + 'px';
    }
    showControl(!overPicture);
    placeShare();
  }

  function showControl(on) {
    full.className = on && canFullscreen ? 'shown' : '';
    controlsOn = on;
    showShare();
  }
  // Over the picture, the control comes with the moving pointer and goes
  // two seconds after it stops (never for a finger or a pad).
  window.addEventListener('pointermove', function (e) {
    if (!overPicture || e.pointerType === 'touch') return;
    showControl(true);
    clearTimeout(restTimer);
    restTimer = setTimeout(function () { if (overPicture) showControl(false); }, 2000);
  }, { passive: true });
  // ---- Replays. "Share replay" sits beside the full-screen control (to
  // its left in the corner free of buttons or a margin below the picture,
  // above it in a margin beside the picture) once the game has played a
  // game: it copies a link that holds that game (last.s3r). Such a link, or
  // a replay file dropped on the page, is handed to the game, whose menu
  // plays it.
  var share = document.getElementById('share');
  var shared = document.getElementById('shared');
  var linkBox = document.getElementById('link-box');
  var linkText = document.getElementById('link');
  var controlsOn = false;  // the full-screen control shows (or would, were full screen possible)
  var replayReady = false;  // the game has saved last.s3r
  var gameReady = false;  // the game's menu can take a replay
  var waitingReplays = [];  // paths or links, until then
  var lastReplay = '';  // the path of last.s3r in the game's file system
  var copiedTimer = 0;
  var MAX_REPLAY_BYTES = 1024 * 1024;  // as game/replay.h
  var MAX_LINK = '#replay='.length + 4096 + Math.floor(MAX_REPLAY_BYTES / 3) * 4 + 4;  // as app/replay_files.h: longer ones the game refuses unread

  function placeShare() {
    var size = parseFloat(full.style.width);
    var x = parseFloat(full.style.left);
    var y = parseFloat(full.style.top);
    var pictureBottom = parseFloat(canvas.style.top) + parseFloat(canvas.style.height);
    var gap = overPicture ? size / 6 : GAP;
    share.style.width = share.style.height = size + 'px';
    if (overPicture || window.innerHeight - pictureBottom >= CONTROL + 2 * GAP) {
      share.style.left = (x - size - gap) + 'px';
      share.style.top = y + 'px';
    } else {
      share.style.left = x + 'px';
      share.style.top = (y - size - gap) + 'px';
    }
  }
  function showShare() {
    share.className = (replayReady && (controlsOn || linkBox.className)) ? 'shown' + (copiedTimer ? ' copied' : '') : '';
  }

  // Whether last.s3r exists; asked outside the game's own calls (a sleep
  // or a save in progress), never from within them.
  function checkReplay() {
    if (!gameReady) return;
    try {
      if (!lastReplay) lastReplay = Module.UTF8ToString(Module._snake3LastReplayPath());
      replayReady = FS.isFile(FS.stat(lastReplay).mode);  // eslint-disable-line no-undef
    } catch (e) {
      replayReady = false;
    }
    showShare();
  }
  function openReplay(pathOrLink) {
    if (!gameReady) {
      waitingReplays.push(pathOrLink);
      return;
    }
    var size = Module.lengthBytesUTF8(pathOrLink) + 1;
    Module.stringToUTF8(pathOrLink, Module._snake3ReplayText(size), size);
    Module._snake3OpenReplay();
  }

  // The bytes as base64url, without padding.
  function base64Url(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function replayLink() {
    var bytes = FS.readFile(lastReplay);  // eslint-disable-line no-undef
    return new URL('index.html', location.href).href + '#replay=' + base64Url(bytes);
  }
  function showLink(link) {
    linkText.value = link;
    linkBox.className = 'shown';
    linkText.focus();
    linkText.select();
  }
  function closeLink() {
    linkBox.className = '';
    linkText.blur();
    showShare();
  }
  share.addEventListener('mousedown', function (e) { e.preventDefault(); });
  share.addEventListener('click', function () {
    var link;
    try {
      link = replayLink();
    } catch (e) {
      checkReplay();
      return;
    }
    var copy = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(link) : Promise.reject();
    copy.then(function () {
      clearTimeout(copiedTimer);
      copiedTimer = setTimeout(function () { copiedTimer = 0; shared.textContent = ''; showShare(); }, 2000);
      shared.textContent = tr('Link copied');
      share.title = tr('Link copied');
      setTimeout(function () { share.title = tr('Share replay'); }, 2000);
      showShare();
    }, function () { showLink(link); });
  });
  document.getElementById('link-close').addEventListener('click', closeLink);

  // A link opened in this tab: its replay is handed over once, and the
  // address loses it, so that a reload shows the menu.
  function takeLink() {
    var hash = location.hash;
    if (hash.indexOf('#replay=') !== 0) return;
    history.replaceState(null, '', location.pathname + location.search);
    openReplay(hash.length > MAX_LINK ? hash.slice(0, MAX_LINK + 1) : hash);
  }
  window.addEventListener('hashchange', takeLink);
  takeLink();

  // A file dropped on the page: the browser does not open it in the tab,
  // and the game gets a copy (the first file only).
  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    var file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    var name = String(file.name).replace(/[\/\x00-\x1f]/g, '_') || 'dropped.s3r';
    if (file.size > MAX_REPLAY_BYTES) {
      console.warn(trWith('snake3: %s is too large to be a replay.', name));
      return;
    }
    var reader = new FileReader();
    reader.onload = function () {
      var path = '/tmp/' + name;
      try {
        FS.writeFile(path, new Uint8Array(reader.result));  // eslint-disable-line no-undef
      } catch (err) {
        console.warn('snake3: ' + name + ': ' + err);
        return;
      }
      openReplay(path);
    };
    reader.onerror = function () { console.warn('snake3: ' + name + ': ' + reader.error); };
    reader.readAsArrayBuffer(file);
  });

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();
  // The canvas's context made while the page waits for the game's files,
  // not on the way to its first picture (platform/web/page/pre.js draws
  // into it). Desynchronized: the browser shows each rectangle as it comes,
  // with less work for its compositor than a synchronized canvas needs.
  var context2d = canvas.getContext('2d', { desynchronized: true });
  if (context2d) context2d.putImageData(context2d.createImageData(1, 1), 0, 0);

  // No zoom and no scroll by a double tap or a pinch (with touch-action and
  // the viewport's user-scalable=no; Safari asks by its gesture events).
  ['dblclick', 'gesturestart', 'gesturechange'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); });
  });

  // A promise of 1 once the page is in full screen (on) or out of it, 0 when
  // the browser refused (no click or key just before).
  function switchFullscreen(on) {
    if (on === !!document.fullscreenElement) return Promise.resolve(1);
    var asked = on ? (document.documentElement.requestFullscreen && document.documentElement.requestFullscreen())
      : (document.exitFullscreen && document.exitFullscreen());
    if (!asked) return Promise.resolve(0);
    return asked.then(function () { return 1; }, function () { return 0; });
  }
  full.addEventListener('mousedown', function (e) { e.preventDefault(); });  // the focus stays with the game
  // The button is F11 to the game, which switches and keeps the choice in
  // display.conf (the click lets the page go full screen).
  full.addEventListener('click', function () {
    ['keydown', 'keyup'].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, { code: 'F11', key: 'F11', keyCode: 122, bubbles: true }));
    });
  });

  // The game takes its own keys (and the browser does not scroll for
  // them); every other key is the browser's: reloading, its tools, its tabs.
  var GAME_KEYS = /^(Key[WEDCSXZAQP]|Arrow(Up|Down|Left|Right)|Numpad[1-9]|NumpadEnter|Enter|Space|Tab|Escape|F11|(Shift|Alt)(Left|Right))$/;
  function filterKey(e) {
    if (linkBox.className) {
      // The link's box takes every key; Escape or Enter closes it.
      e.stopImmediatePropagation();
      if (e.type === 'keydown' && (e.code === 'Escape' || e.code === 'Enter' || e.code === 'NumpadEnter')) closeLink();
      return;
    }
    if (!GAME_KEYS.test(e.code) || e.ctrlKey || e.metaKey) e.stopImmediatePropagation();
  }
  window.addEventListener('keydown', filterKey, true);
  window.addEventListener('keyup', filterKey, true);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  window.addEventListener('error', function (e) {
    var what = e && e.message ? e.message : String(e);
    if (/\.data\b|NetworkError|Not Found/.test(what)) {
      fail(trWith('The game could not load its data file (snake3.data): %s', what));
    } else {
      fail(trWith('The game stopped: %s', what));
    }
  });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(tr('This browser cannot run the game: it does not support WebAssembly.'));
    return {};
  }

  // The game's language comes in a package of its own (its catalogue, and
  // for Chinese, Japanese and Korean its font), loaded before the game;
  // English needs none. After the first picture: the sounds (only played
  // after the player's first click, tap or key), then the service worker,
  // which keeps every file of the page for the next visit, with the network
  // or without, and the language's package with them.
  var languageFiles = LANGUAGE === 'en' ? [] : ['snake3-lang-' + LANGUAGE + '.js', 'snake3-lang-' + LANGUAGE + '.data'];
  function addScript(file, ordered) {
    var script = document.createElement('script');
    script.src = versioned(file);
    script.async = !ordered;  // ordered: run in the order added
    script.onerror = function () { console.log('snake3: ' + file + ' did not load'); };
    document.body.appendChild(script);
    return script;
  }
  var afterFirstPicture = function () {
    afterFirstPicture = function () {};
    // Without them, the game plays on silent.
    fetch(versioned('snake3-sounds.data')).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (packed) { module.snake3Page.addSounds(packed); }).catch(function (e) {
      console.log('snake3: snake3-sounds.data did not load: ' + e);
    });
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(function () {
        if (!languageFiles.length || !self.caches) return null;
        // In the cache the service worker fills for this build (sw.js).
        return caches.open('snake3-' + BUILD).then(function (cache) { return cache.addAll(languageFiles.map(versioned)); });
      }).catch(function (e) {
        console.log('snake3: no offline copy: ' + e);
      });
    }
  };

  // The program compiled while the rest of the page comes, from the moment
  // the page starts (the browser compiles it as it downloads, where it is
  // served as application/wasm), rather than once snake3.js has run.
  function fetchProgram() {
    return fetch(versioned('snake3.wasm'), { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error('snake3.wasm: HTTP ' + response.status);
      return response;
    });
  }
  var program = (typeof WebAssembly.compileStreaming === 'function' ? WebAssembly.compileStreaming(fetchProgram()) : Promise.reject())
    .catch(function () {  // served as another type: compiled once it is all here
      return fetchProgram().then(function (response) { return response.arrayBuffer(); }).then(WebAssembly.compile);
    });
  program.catch(function () {});  // (told once the game asks for it)

  var lastError = '';  // the game's last line on stderr
  var module = {
    canvas: canvas,
    locateFile: function (file, prefix) { return versioned(prefix + file); },
    print: function (text) { console.log(text); },
    printErr: function (text) { lastError = text; console.warn(text); },
    onAbort: function (what) { fail(trWith('The game stopped: %s', what)); },
    instantiateWasm: function (imports, receive) {
      program.then(function (compiled) {
        return WebAssembly.instantiate(compiled, imports).then(function (instance) { receive(instance, compiled); });
      }).catch(function (e) { fail(trWith('The game stopped: %s', String(e && e.message || e))); });
      return {};
    },
    snake3Shell: {
      switchFullscreen: switchFullscreen,
      started: function () {
        status.style.display = 'none';
        // Outside the game's call: its menu takes the replays waiting.
        setTimeout(function () {
          gameReady = true;
          waitingReplays.splice(0).forEach(openReplay);
          checkReplay();
        }, 0);
      },
      // The game saved a file (pre.js): perhaps last.s3r.
      saved: function () { setTimeout(checkReplay, 0); },
      // The game's first picture is on the canvas.
      shown: function () { setTimeout(afterFirstPicture, 0); },
      // QUIT: after the farewell, a page of its own (a tab cannot close
      // itself); otherwise what the game said.
      ended: function (code) {
        if (code !== 0) {
          fail(lastError || trWith('The game ended with status %s.', String(code)));
          return;
        }
        if (failed) return;
        if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
        document.body.className = 'over';
      }
    }
  };

  if (languageFiles.length) addScript(languageFiles[0], true);
  var script = addScript('snake3.js', true);
  script.onerror = function () { fail(tr('The game could not load its program (snake3.js).')); };
  return module;
})();
