// The page around the game: checks for WebGL 2, downloads the game and its content with a
// progress bar, keeps the canvas portrait (filling a portrait screen, letterboxed to 9:16 on any
// wider one), wakes the sound on the first touch, and hands the page's launch options to the game.
(function () {
  "use strict";
  var canvas = document.getElementById("canvas");
  var cover = document.getElementById("cover");
  var fill = document.getElementById("fill");
  var bar = document.getElementById("bar");
  var statusLine = document.getElementById("status");
  var messageBox = document.getElementById("message");
  var files = { wasm: "vostrelanix.wasm", data: "vostrelanix.data", script: "vostrelanix.js" };

  function showMessage(text) {
    messageBox.textContent = text;
    cover.classList.remove("hidden");
    cover.classList.add("failed");
  }

  // The canvas: the whole screen when it is at least as tall as 9:16, else 9:16 in the middle.
  function layout() {
    var vw = window.innerWidth, vh = window.innerHeight;
    var w = vw, h = vh;
    if (vw / vh > 9 / 16) w = Math.round(vh * 9 / 16);
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.left = Math.floor((vw - w) / 2) + "px";
    canvas.style.top = Math.floor((vh - h) / 2) + "px";
  }
  window.addEventListener("resize", layout);
  window.addEventListener("orientationchange", layout);
  layout();

  var probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("This browser cannot show the game: it offers no WebGL 2. " +
                "A current Chrome, Firefox, Safari or Edge does; so may turning on hardware acceleration.");
    return;
  }

  // Browsers start sound stopped until the player touches the page: every audio context the game
  // makes is resumed at the first touch, click or key.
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
  function wakeSound() {
    contexts.forEach(function (c) { if (c.state !== "running" && c.resume) c.resume(); });
  }
  ["touchend", "pointerdown", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, wakeSound, true);
  });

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

  // Both downloads share the bar; sizes come from the answers' Content-Length where they have one.
  var progress = { wasm: [0, 0], data: [0, 0] };
  function drawProgress() {
    var loaded = progress.wasm[0] + progress.data[0];
    var total = progress.wasm[1] + progress.data[1];
    var known = progress.wasm[1] > 0 && progress.data[1] > 0;
    bar.classList.toggle("unknown", !known);
    if (known) fill.style.width = Math.min(100, 100 * loaded / total).toFixed(1) + "%";
    statusLine.textContent = "Loading… " + (loaded / 1048576).toFixed(1) + " MB" +
      (known ? " of " + (total / 1048576).toFixed(1) + " MB" : "");
  }
  function download(key) {
    return fetch(files[key]).then(function (response) {
      if (!response.ok) throw new Error(files[key] + ": HTTP " + response.status);
      var plain = !response.headers.get("content-encoding");
      var length = plain ? Number(response.headers.get("content-length")) || 0 : 0;
      progress[key][1] = length;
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
          progress[key][0] = size;
          drawProgress();
          return next();
        });
      }
      return next();
    });
  }

  var started = performance.now();
  window.vxPage = { loadStarted: started, firstFrameMs: null };
  Promise.all([download("wasm"), download("data")]).then(function (loaded) {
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
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      setStatus: function () {},
      vxShowMessage: showMessage,
      vxFirstFrame: function () {
        window.vxPage.firstFrameMs = performance.now();
        cover.classList.add("hidden");
      },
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
    document.body.appendChild(script);
  }).catch(function (error) {
    showMessage("The game could not be loaded: " + error.message + ". Check the connection and reload the page.");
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
