// The page around the game: checks for WebGL 2, picks the game's build the browser runs best
// (with WebAssembly SIMD or without), downloads it and the content with a
// progress bar, keeps the canvas portrait (filling a portrait screen inside its safe area,
// letterboxed to 9:16 on any wider one, and asking a phone held sideways to be turned), wakes the
// sound on the first touch, hands the page's launch options to the game, keeps one game per
// player across tabs, installs the service worker for offline play, and offers a host page
// (a game portal) window.vxPage.pause(), resume(), mute() and unmute().
(function () {
  "use strict";
  // Written by the build (tools/web-pack.py): the game's file sizes, as stored and compressed.
  var BUILD = /*VX_BUILD*/null;
  var canvas = document.getElementById("canvas");
  var cover = document.getElementById("cover");
  var fill = document.getElementById("fill");
  var bar = document.getElementById("bar");
  var statusLine = document.getElementById("status");
  var messageBox = document.getElementById("message");
  var noticeBox = document.getElementById("notice");
  var turnBox = document.getElementById("turn");
  var safeProbe = document.getElementById("safe");

  // The game comes in two builds: with WebAssembly SIMD (its physics' and engine's vector maths),
  // for the browsers that run it (Chrome and Firefox from 2021, Safari from 16.4), and without, for the others that play
  // WebGL 2 (Safari 15 to 16.3). A tiny module that uses a v128 instruction (i8x16.popcnt of an
  // i8x16.splat) tells which, before anything of the game is fetched: a player downloads one.
  var SIMD_PROBE = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                    65, 0, 253, 15, 253, 98, 11];
  function runsSimd() {
    try {
      return typeof WebAssembly === "object" && WebAssembly.validate(new Uint8Array(SIMD_PROBE)) === true;
    } catch (e) {
      return false;
    }
  }
  var wasmBuild = runsSimd() ? "simd" : "plain";
  var files = wasmBuild === "simd"
    ? { wasm: "vostrelanix-simd.wasm", data: "vostrelanix.data", script: "vostrelanix-simd.js" }
    : { wasm: "vostrelanix.wasm", data: "vostrelanix.data", script: "vostrelanix.js" };

  var started = performance.now();
  var page = window.vxPage = {
    loadStarted: started,
    wasmBuild: wasmBuild,  // "simd" or "plain": the game's build this page plays
    firstFrameMs: null,
    steppedAside: false,   // another tab has taken the game over
    storageNotice: null,   // what the player was told about saving, once
    offlineReady: false,   // the service worker keeps this build for offline play
    paused: false,
    muted: false,
    pause: function () { page.paused = true; applyPause(); },
    resume: function () { page.paused = false; applyPause(); },
    mute: function () { page.muted = true; applySound(); },
    unmute: function () { page.muted = false; applySound(); }
  };

  function showMessage(text, action) {
    messageBox.textContent = text;
    if (action) {
      var button = document.createElement("button");
      button.textContent = action.label;
      button.addEventListener("click", action.run);
      messageBox.appendChild(button);
    }
    cover.classList.remove("hidden");
    cover.classList.add("failed");
  }

  var noticeTimer = 0;
  function showNotice(text) {
    noticeBox.textContent = text;
    noticeBox.classList.add("shown");
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { noticeBox.classList.remove("shown"); }, 7000);
  }
  noticeBox.addEventListener("click", function () { noticeBox.classList.remove("shown"); });

  // Whether this is a phone (a small touch screen) rather than a tablet or a desktop.
  function isPhone() {
    var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    return coarse && Math.min(window.screen.width, window.screen.height) < 600;
  }

  // The canvas: the whole safe area when it is at least as tall as 9:16, else 9:16 in the middle.
  // A phone held sideways shows the overlay that asks to turn it, and the game pauses meanwhile.
  var sideways = false;
  function layout() {
    var style = window.getComputedStyle(safeProbe);
    var top = parseFloat(style.paddingTop) || 0, bottom = parseFloat(style.paddingBottom) || 0;
    var left = parseFloat(style.paddingLeft) || 0, right = parseFloat(style.paddingRight) || 0;
    var vw = window.innerWidth - left - right, vh = window.innerHeight - top - bottom;
    var w = vw, h = vh;
    if (vw / vh > 9 / 16) w = Math.round(vh * 9 / 16);
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = Math.floor(left + (vw - w) / 2) + "px";
    canvas.style.top = Math.floor(top + (vh - h) / 2) + "px";
    var turn = isPhone() && window.innerWidth > window.innerHeight;
    turnBox.classList.toggle("shown", turn);
    if (turn !== sideways) {
      sideways = turn;
      applyPause();
    }
  }
  window.addEventListener("resize", layout);
  window.addEventListener("orientationchange", layout);

  // The game's pause: asked by the host page, by a phone held sideways, or because another tab
  // took over. The tab's own visibility pauses inside the game.
  function applyPause() {
    var on = page.paused || sideways || page.steppedAside;
    if (window.Module && Module._vx_page_pause && Module.calledRun) Module._vx_page_pause(on ? 1 : 0);
    applySound();
  }

  // Browsers start sound stopped until the player touches the page: every audio context the game
  // makes is resumed at the first touch, click or key, unless the sound is muted or paused.
  var contexts = [];
  ["AudioContext", "webkitAudioContext"].forEach(function (name) {
    var Original = window[name];
    if (!Original) return;
    var Tracked = function (options) {
      var context = new Original(options);
      contexts.push(context);
      return context;
    };
    Tracked.prototype = Original.prototype;
    window[name] = Tracked;
  });
  function silent() { return page.muted || page.paused || sideways || page.steppedAside; }
  function applySound() {
    contexts.forEach(function (c) {
      if (silent()) {
        if (c.state === "running" && c.suspend) c.suspend();
      } else if (c.state !== "running" && c.resume) {
        c.resume();
      }
    });
  }
  function wakeSound() { if (!silent()) applySound(); }
  ["touchend", "pointerdown", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, wakeSound, true);
  });
  layout();

  var probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("This browser cannot show the game: it offers no WebGL 2. " +
                "A current Chrome, Firefox, Safari or Edge does; so may turning on hardware acceleration.");
    return;
  }

  // Whether the page may keep data at all (a sandboxed frame without its own origin may not).
  function storageDenied() {
    try {
      return !window.localStorage;
    } catch (e) {
      return true;
    }
  }

  // Launch options the page takes from its address (?level=3&dev-menu&script=...).
  function launchArguments() {
    var query = new URLSearchParams(window.location.search);
    var args = [];
    ["level", "seed", "clock", "max-seconds"].forEach(function (name) {
      if (query.has(name)) args.push("--" + name, query.get(name));
    });
    ["dev-menu", "autoplay"].forEach(function (name) {
      if (query.has(name)) args.push("--" + name);
    });
    // A script is read from the packed content only.
    var script = query.get("script");
    if (script && /^[A-Za-z0-9_\/.-]+$/.test(script) && script.indexOf("..") < 0) {
      args.push("--script", "/content/" + script.replace(/^\/+/, ""));
    }
    return args;
  }

  // Both downloads share the bar. The build knows each file's size as stored and compressed:
  // the bar follows the bytes read (always the stored ones) and names the total that goes over
  // the wire for the compression the server chose. Without the build's sizes, a plain answer's
  // Content-Length serves.
  var progress = { wasm: { read: 0, size: 0, wire: 0 }, data: { read: 0, size: 0, wire: 0 } };
  function drawProgress() {
    var keys = ["wasm", "data"], known = true, read = 0, size = 0, wire = 0, sent = 0;
    keys.forEach(function (k) {
      var p = progress[k];
      if (!p.size) known = false;
      read += p.read;
      size += p.size;
      wire += p.wire;
      sent += p.size ? p.wire * Math.min(1, p.read / p.size) : 0;
    });
    page.loading = { known: known, sent: sent, total: wire };
    bar.classList.toggle("unknown", !known);
    if (known) fill.style.width = Math.min(100, 100 * read / size).toFixed(1) + "%";
    statusLine.textContent = known
      ? "Loading… " + (sent / 1048576).toFixed(1) + " MB of " + (wire / 1048576).toFixed(1) + " MB"
      : "Loading… " + (read / 1048576).toFixed(1) + " MB";
  }
  function download(key) {
    return fetch(files[key]).then(function (response) {
      if (!response.ok) throw new Error(files[key] + ": HTTP " + response.status);
      var coding = (response.headers.get("content-encoding") || "").toLowerCase();
      var sizes = BUILD && BUILD.sizes && BUILD.sizes[files[key]];
      if (sizes) {
        progress[key].size = sizes.bytes;
        progress[key].wire = coding === "br" && sizes.br ? sizes.br : coding === "gzip" && sizes.gz ? sizes.gz : sizes.bytes;
      } else if (!coding) {
        progress[key].size = progress[key].wire = Number(response.headers.get("content-length")) || 0;
      }
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [], size = 0;
      function next() {
        return reader.read().then(function (part) {
          if (part.done) {
            var all = new Uint8Array(size), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(part.value);
          size += part.value.length;
          progress[key].read = size;
          drawProgress();
          return next();
        });
      }
      return next();
    });
  }

  // One game per player: the tab that plays holds the lock "vostrelanix-game". A newer tab asks it
  // to step aside (its saved data is all written by then, as every write is synchronous) and
  // plays once the lock is free; the older tab shows that the game is open elsewhere and can take
  // it back. Without the Web Locks API (a page not served securely) the newest tab just tells the
  // others to step aside.
  var channel = null;
  try { channel = new BroadcastChannel("vostrelanix"); } catch (e) { channel = null; }
  var releaseLock = null, gameStarted = false, stopWaiting = null;
  function stepAside() {
    if (page.steppedAside) return;
    page.steppedAside = true;
    applyPause();
    showMessage("The game is open in another tab.", {
      label: "Play here",
      run: function () { window.location.reload(); }
    });
    if (releaseLock) releaseLock();
    releaseLock = null;
  }
  if (channel) {
    channel.onmessage = function (event) {
      if (event.data !== "vx-step-aside") return;
      if (releaseLock || gameStarted) stepAside();
      else if (stopWaiting) stopWaiting();  // a still newer tab: it plays, this one waits no more
    };
  }
  function claimGame() {
    var locks = webLocks();
    if (!locks || !locks.request) {
      if (channel) channel.postMessage("vx-step-aside");
      return Promise.resolve();
    }
    return new Promise(function (granted) {
      var asked = false;
      function hold(lock) {
        if (!lock) return null;
        granted();
        return new Promise(function (release) { releaseLock = release; });
      }
      locks.request("vostrelanix-game", { ifAvailable: true }, function (lock) {
        if (lock) return hold(lock);
        asked = true;
        statusLine.textContent = "Waiting for the game's other tab…";
        if (channel) channel.postMessage("vx-step-aside");
        var waiting = window.AbortController ? new AbortController() : null;
        if (waiting) stopWaiting = function () { waiting.abort(); stepAside(); };
        return locks.request("vostrelanix-game", waiting ? { signal: waiting.signal } : {}, function (lock) {
          stopWaiting = null;
          return hold(lock);
        });
      }).catch(function (error) {
        if (page.steppedAside) return;
        // A page without an origin of its own cannot take locks: it plays without.
        console.debug("No lock for the game: " + error);
        if (!asked) granted();
      });
    });
  }

  // The service worker keeps this build for a reload without a network. A newer build's worker
  // that waits is asked to take over before anything of the game is loaded, and the page then
  // loads again, from that build only.
  // A sandboxed frame without its own origin throws on merely reading these: no offline play or
  // locks there, and the game still plays.
  function serviceWorkers() {
    try { return navigator.serviceWorker || null; } catch (e) { return null; }
  }
  function webLocks() {
    try { return navigator.locks || null; } catch (e) { return null; }
  }
  function updateWorker() {
    var workers = serviceWorkers();
    if (!workers || !window.isSecureContext) return Promise.resolve();
    return workers.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting || !workers.controller) return;
      return new Promise(function (done) {
        workers.addEventListener("controllerchange", function () { window.location.reload(); });
        registration.waiting.postMessage("vx-take-over");
        setTimeout(done, 4000);  // a worker that does not answer: go on with the build in use
      });
    }).catch(function () {});
  }
  function registerWorker() {
    var workers = serviceWorkers();
    if (!workers || !window.isSecureContext) return;
    // The worker keeps the files of this page's build of the game only.
    workers.register("sw.js?build=" + wasmBuild).then(function () {
      return workers.ready;
    }).then(function () {
      page.offlineReady = true;
    }).catch(function (error) {
      console.debug("No offline play: " + error);
    });
  }

  // The game's own log: info lines to the debug stream, warnings and errors to theirs.
  function logLine(text) {
    if (/\] \[(error|critical)\] /.test(text)) console.error(text);
    else if (/\] \[warning\] /.test(text)) console.warn(text);
    else console.debug(text);
  }

  updateWorker().then(function () {
    return Promise.all([download("wasm"), download("data")]);
  }).then(function (loaded) {
    return claimGame().then(function () { return loaded; });
  }).then(function (loaded) {
    if (page.steppedAside) return;
    statusLine.textContent = "Starting…";
    var dataBuffer = loaded[1];
    window.Module = {
      canvas: canvas,
      arguments: launchArguments(),
      wasmBinary: loaded[0],
      getPreloadedPackage: function (name) {
        var buffer = dataBuffer;
        dataBuffer = null;  // handed over once; the file system keeps its own copy
        return buffer;
      },
      print: function (text) { console.debug(text); },
      printErr: logLine,
      setStatus: function () {},
      vxShowMessage: showMessage,
      vxStorageNotice: function (text) {
        if (page.storageNotice) return;
        page.storageNotice = text;
        showNotice(text);
      },
      vxFirstFrame: function () {
        page.firstFrameMs = performance.now();
        if (!page.steppedAside) cover.classList.add("hidden");
        registerWorker();
      },
      onRuntimeInitialized: function () { setTimeout(applyPause, 0); },
      onAbort: function (what) {
        showMessage("The game stopped because of an error: " + what);
      }
    };
    canvas.addEventListener("webglcontextlost", function (e) {
      e.preventDefault();
      showMessage("The browser took the game's graphics away. Reload the page to play again.");
    });
    var script = document.createElement("script");
    script.src = files.script;
    script.onerror = function () { showMessage("The game could not be loaded (" + files.script + ")."); };
    gameStarted = true;
    document.body.appendChild(script);
  }).catch(function (error) {
    if (window.origin === "null" || storageDenied()) {
      showMessage("The game could not load its files: the page that shows it keeps it in a sandbox " +
                  "without its own storage or address (" + error.message + ").");
    } else {
      showMessage("The game could not be loaded: " + error.message + ". Check the connection and reload the page.");
    }
  });

  // For the page's tests: the game's state and where a button is.
  window.vxTest = {
    state: function () {
      if (!window.Module || !Module.ccall || !Module.calledRun) return null;
      return JSON.parse(Module.ccall("vx_test_state", "string", [], []));
    },
    button: function (handler) {
      if (!window.Module || !Module.ccall || !Module.calledRun) return null;
      var text = Module.ccall("vx_test_button", "string", ["string"], [handler]);
      return text ? JSON.parse(text) : null;
    }
  };
})();
