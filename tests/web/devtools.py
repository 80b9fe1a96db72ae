"""A small client of Chromium's DevTools protocol for the web build's tests and measurements.

Serves a folder on 127.0.0.1, starts Debian's chromium headless (WebGL 2 through SwiftShader),
and talks to one page over the protocol: evaluate script, dispatch real touch events, take
screenshots. Uses python3-websocket and the standard library only.
"""

import base64
import contextlib
import importlib.util
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket


_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _web_serve():
    """tools/web-serve.py, the server ./web.sh runs, as a module."""
    spec = importlib.util.spec_from_file_location("web_serve", os.path.join(_ROOT, "tools", "web-serve.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class StaticServer:
    """The folder over http on 127.0.0.1, on a free port, served by ./web.sh's own server
    (tools/web-serve.py: precompressed copies, types, cache headers) in a thread of this process."""

    def __init__(self, folder):
        self.httpd = _web_serve().serve(str(folder), "127.0.0.1", 0, quiet=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# A browser without WebAssembly SIMD, for the page's choice of the game's build: V8 runs SIMD only
# where the processor has SSE 4.1, so without it (Browser(extra_args=NO_SIMD_ARGS)) the page's
# SIMD check fails, and a wasm that holds SIMD instructions does not compile, as on a browser that
# has none.
NO_SIMD_ARGS = ("--js-flags=--no-enable-sse4-1",)
# The page's SIMD check made to fail while the browser keeps its SIMD and every processor feature
# (Page.addScriptToEvaluateOnNewDocument): the build without SIMD on the same code generator as the
# other, for measurements. (SIMD's instructions all start with the byte 0xfd; the check is tiny.)
NO_SIMD_CHECK = """(function () {
  var validate = WebAssembly.validate;
  WebAssembly.validate = function (bytes) {
    var view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    return view.length < 64 && view.indexOf(0xfd) >= 0 ? false : validate.apply(WebAssembly, arguments);
  };
})();"""


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Page:
    """One tab of the browser over the DevTools protocol (see Browser)."""

    def _attach(self, ws_url, width, height, scale):
        self.ws = websocket.create_connection(ws_url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.console_kinds = []
        self.exceptions = []
        self.responses = {}  # request id -> {"url", "encoding", "bytes"}
        self.frame_sessions = []  # frames in processes of their own, once attach_frames() is on
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Network.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.width, self.height = width, height

    def _event(self, message):
        method = message.get("method")
        if method == "Target.attachedToTarget":
            self.frame_sessions.append(message["params"]["sessionId"])
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"])
            self.console.append(text)
            self.console_kinds.append(message["params"].get("type", "log"))
        elif method == "Network.responseReceived":
            response = message["params"]["response"]
            headers = {k.lower(): v for k, v in response.get("headers", {}).items()}
            self.responses[message["params"]["requestId"]] = {
                "url": response.get("url", ""), "encoding": headers.get("content-encoding", ""),
                "status": response.get("status"), "bytes": 0, "cache": response.get("fromServiceWorker")}
        elif method == "Network.loadingFinished":
            entry = self.responses.setdefault(message["params"]["requestId"], {"url": "", "encoding": ""})
            entry["bytes"] = message["params"].get("encodedDataLength", 0)
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.exceptions.append(details.get("exception", {}).get("description", details.get("text", "")))

    def send(self, method, params=None, session=None):
        """One command; `session` sends it to an attached frame's target (see frame_sessions)."""
        self.next_id += 1
        my_id = self.next_id
        command = {"id": my_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        self.ws.send(json.dumps(command))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._event(message)

    def attach_frames(self):
        """Frames in processes of their own (a sandboxed iframe) attach as sessions of this page."""
        self.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": False, "flatten": True})

    def evaluate_in(self, session, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def wait_for(self, expression, timeout, what):
        """Polls `expression` until it is truthy; returns its value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError("timed out after %.0f s waiting for %s\nconsole:\n%s" %
                             (timeout, what, "\n".join(self.console[-40:])))

    def touch(self, kind, points):
        """One touch event: kind is touchStart, touchMove, touchEnd; points [(x, y, id)] in CSS px."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                            for (x, y, i) in points]})

    def tap(self, x, y):
        self.touch("touchStart", [(x, y, 1)])
        time.sleep(0.08)
        self.touch("touchEnd", [])

    def swipe(self, start, delta, seconds=0.15, steps=6):
        self.touch("touchStart", [(start[0], start[1], 1)])
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            f = i / steps
            self.touch("touchMove", [(start[0] + delta[0] * f, start[1] + delta[1] * f, 1)])
        self.touch("touchEnd", [])

    def screenshot(self, path=None):
        """The page as a PNG (bytes); also written to `path` when given."""
        data = base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    def close(self):
        with contextlib.suppress(Exception):
            self.ws.close()


class Browser(Page):
    """Headless Chromium with one page attached over the DevTools protocol."""

    def __init__(self, width=405, height=720, scale=2.0, extra_args=()):
        exe = find_chromium()
        if not exe:
            raise RuntimeError("chromium is not installed")
        self.profile = tempfile.mkdtemp(prefix="vx-chromium-")
        args = [exe, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "--no-first-run", "--no-default-browser-check",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio", "--disable-gpu-sandbox",
                *extra_args, "about:blank"]
        # Chromium's sandbox refuses to run as root (CI runs as root).
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start its DevTools endpoint")
            time.sleep(0.05)
        self.port = int(open(port_file).read().split()[0])
        pages = []
        while not pages:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if not pages:
                time.sleep(0.05)
        self.tabs = []
        self._attach(pages[0]["webSocketDebuggerUrl"], width, height, scale)

    def open_tab(self, width=None, height=None, scale=2.0):
        """Another tab of the same browser (same profile and storage), attached as its own page."""
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(request) as r:
            target = json.load(r)
        tab = Page()
        tab._attach(target["webSocketDebuggerUrl"], width or self.width, height or self.height, scale)
        self.tabs.append(tab)
        return tab

    def close(self):
        for tab in getattr(self, "tabs", []):
            with contextlib.suppress(Exception):
                tab.ws.close()
        with contextlib.suppress(Exception):
            self.ws.close()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

def png_pixels(data):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG: (width, height, channels, rows of bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, color, _, _, interlace = header
    assert depth == 8 and color in (2, 6) and interlace == 0, "unsupported PNG layout"
    channels = 3 if color == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def distinct_colours(data, step=7):
    """How many distinct colours a sample of the picture's pixels has (1 for a blank page)."""
    width, height, channels, rows = png_pixels(data)
    seen = set()
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            seen.add(bytes(row[x * channels:x * channels + 3]))
    return len(seen)
