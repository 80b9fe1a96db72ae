#!/usr/bin/python3
"""The web build as a phone player and a portal get it, in headless Chromium, served by ./web.sh's
own server (tools/web-serve.py). One case per run:

  first-load   what a first visit sends over the wire (at most 2.0 MB), compressed, with a loading
               bar whose total is what was sent; the manifest, its icons and the favicon; the
               server's types, Vary and refusals; a phone's menu and play at 390x844, DPR 3
  offline      after a first visit the service worker keeps the build: with the server gone and
               the network off, a reload plays
  storage      blocked storage (the getter throws) and full storage (setItem throws
               QuotaExceededError) each show the menu, play level 1 and tell the player once;
               a damaged and a deeply nested saved entry are set aside and the game starts fresh
  tabs         two tabs bank rewards without losing any: the second takes over, the first steps
               aside ("The game is open in another tab") and can take the game back
  portal       window.vxPage.pause() stops game time and resume() lets it go on; a phone held
               sideways shows the overlay that asks to turn it, and pauses
  builds       the page picks the game's SIMD build where the browser runs WebAssembly SIMD and
               the build without it where it does not (V8 without SSE 4.1); each downloads
               and keeps offline only its own build, within 2.0 MB, and plays level 1 by its
               recorded solution to the same coins

Usage: web_product_test.py CASE [WEB_BUILD_DIR] [--pictures DIR]. Exit 77 (skipped) without the
build or chromium.
"""

import argparse
import json
import os
import sys
import time
import shutil
import tempfile
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

SKIP = 77
MAX_FIRST_LOAD = 2.0e6
ENTRY = "vostrelanix/save"
PHONE = dict(width=390, height=844, scale=3.0)
# The game's two builds: the page's choice, its wasm and script.
BUILD_FILES = {"simd": ("vostrelanix-simd.wasm", "vostrelanix-simd.js"), "plain": ("vostrelanix.wasm", "vostrelanix.js")}


class Run:
    def __init__(self, build, pictures):
        self.build, self.pictures = build, pictures
        self.server = devtools.StaticServer(build)
        self.browsers = []

    def browser(self, **size):
        b = devtools.Browser(**(size or PHONE))
        self.browsers.append(b)
        return b

    def picture(self, name):
        return os.path.join(self.pictures, name) if self.pictures else None

    def close(self):
        for b in self.browsers:
            b.close()
        self.server.close()


def check(condition, message, browser=None):
    if not condition:
        if browser is not None:
            message += "\nconsole:\n" + "\n".join(browser.console[-40:])
        raise AssertionError(message)


def state(page):
    return page.evaluate("window.vxTest && window.vxTest.state()")


def wait_first_frame(page, timeout=120):
    page.wait_for("window.vxPage && window.vxPage.firstFrameMs !== null && window.vxTest.state()",
                  timeout, "the game's first frame")


def canvas_point(page, fraction):
    box = page.evaluate("(function(){var r=document.getElementById('canvas').getBoundingClientRect();"
                        "return [r.left, r.top, r.width, r.height];})()")
    return box[0] + fraction[0] * box[2], box[1] + fraction[1] * box[3]


def play_level(page, what):
    """Presses PLAY with a finger; the level's time must then run."""
    play = page.wait_for("window.vxTest.button('OnClickPlay')", 30, "the PLAY button")
    page.tap(*canvas_point(page, play))
    page.wait_for("window.vxTest.button('OnClickPlay') === null", 15, "the menu to go after PLAY (%s)" % what)
    before = state(page)
    time.sleep(1.5)
    after = state(page)
    check(after["scene"].startswith("Level") and after["time"] > before["time"] + 0.5,
          "%s: level 1 does not play: %s -> %s" % (what, before, after), page)
    return after


def stored(page):
    text = page.evaluate("localStorage.getItem('%s')" % ENTRY)
    return json.loads(text) if text else {}


# --- first-load -------------------------------------------------------------------------------


def server_answers(run):
    """The server itself: compressed copies by Accept-Encoding, types, Vary, no path escape."""
    def get(path, encoding=None, method="GET"):
        request = urllib.request.Request(run.server.url(path), method=method)
        if encoding:
            request.add_header("Accept-Encoding", encoding)
        try:
            with urllib.request.urlopen(request) as r:
                return r.status, {k.lower(): v for k, v in r.headers.items()}, r.read()
        except urllib.error.HTTPError as e:
            return e.code, {}, b""

    wasm_size = os.path.getsize(os.path.join(run.build, "vostrelanix.wasm"))
    cases = [("gzip, deflate, br", "br"), ("gzip", "gzip"), ("br;q=0, gzip;q=0.5", "gzip"), ("identity", None), (None, None)]
    for accept, coding in cases:
        status, headers, body = get("vostrelanix.wasm", accept)
        check(status == 200 and headers.get("content-type") == "application/wasm", "wasm: %s %s" % (status, headers))
        check(headers.get("content-encoding") == coding, "Accept-Encoding %r gave %r" % (accept, headers.get("content-encoding")))
        check(headers.get("vary") == "Accept-Encoding" and "no-cache" in headers.get("cache-control", ""),
              "wasm headers: %s" % headers)
        check(int(headers["content-length"]) == len(body) and (coding or len(body) == wasm_size),
              "wasm body of %d bytes for %r" % (len(body), accept))
    for path, kind in [("", "text/html; charset=utf-8"), ("manifest.webmanifest", "application/manifest+json"),
                       ("favicon.ico", "image/x-icon"), ("icons/icon-192.png", "image/png"), ("sw.js", None)]:
        status, headers, _ = get(path, "br")
        check(status == 200 and (kind is None or headers.get("content-type") == kind), "%r: %s %s" % (path, status, headers))
    for path in ["../CMakeLists.txt", "%2e%2e/CMakeLists.txt", "icons/../../README.md", "icons", "nothing.js",
                 "..%2fweb.sh", "%00"]:
        status, _, _ = get(path)
        check(status == 404, "the server answered %d for %r" % (status, path))
    status, headers, _ = get("vostrelanix.js", "br", method="HEAD")
    check(status == 200 and headers.get("content-encoding") == "br", "HEAD: %s %s" % (status, headers))
    print("server: compressed copies by Accept-Encoding, types, Vary and refusals as expected")


def case_first_load(run):
    server_answers(run)
    browser = run.browser()
    browser.navigate(run.server.url("index.html"))
    wait_first_frame(browser)
    time.sleep(0.5)  # the last answers' loadingFinished events
    browser.evaluate("1")
    sent = sum(r.get("bytes", 0) for r in browser.responses.values())
    listing = sorted((r["url"].rsplit("/", 1)[-1], r.get("encoding"), r.get("bytes", 0)) for r in browser.responses.values())
    print("first load: %.3f MB over the wire: %s" % (sent / 1e6, listing))
    check(sent <= MAX_FIRST_LOAD, "the first load sent %.2f MB (at most %.1f)" % (sent / 1e6, MAX_FIRST_LOAD / 1e6), browser)
    coded = {name: enc for name, enc, _ in listing}
    wasm = BUILD_FILES[browser.evaluate("window.vxPage.wasmBuild")][0]
    check(coded.get(wasm) == "br" and coded.get("vostrelanix.data") == "br",
          "the game's files did not come compressed: %s" % listing, browser)
    # The loading bar's total is what the two downloads sent (their bodies; headers aside).
    loading = browser.evaluate("window.vxPage.loading")
    game_bytes = sum(b for name, _, b in listing if name in (wasm, "vostrelanix.data"))
    check(loading["known"] and abs(loading["total"] - game_bytes) < 2000 and abs(loading["sent"] - loading["total"]) < 1,
          "the loading bar ended at %s; the two downloads sent %d bytes" % (loading, game_bytes), browser)
    print("loading bar: %.2f of %.2f MB shown at the end; %d bytes sent" %
          (loading["sent"] / 1048576, loading["total"] / 1048576, game_bytes))

    # The manifest and every icon it names, and the favicon, as the browser reads them.
    manifest = browser.send("Runtime.evaluate", {"expression": """(async function(){
        var link = document.querySelector('link[rel=manifest]');
        var m = await (await fetch(link.href)).json();
        var icons = [];
        for (var icon of m.icons) {
          var img = new Image(); img.src = new URL(icon.src, link.href);
          await img.decode();
          icons.push([icon.src, icon.sizes, icon.purpose, img.naturalWidth + 'x' + img.naturalHeight]);
        }
        var fav = await fetch('favicon.ico');
        return {name: m.name, orientation: m.orientation, theme: m.theme_color, display: m.display,
                start: m.start_url, icons: icons, favicon: [fav.status, fav.headers.get('content-type')]};
    })()""", "awaitPromise": True, "returnByValue": True})["result"]["value"]
    print("manifest: %s" % manifest)
    check(manifest["orientation"] == "portrait" and manifest["theme"] and manifest["name"] == "Vostrelanix",
          "manifest: %s" % manifest, browser)
    sizes = {i[1] for i in manifest["icons"]}
    check({"192x192", "512x512"} <= sizes and any(i[2] == "maskable" for i in manifest["icons"]),
          "the manifest's icons: %s" % manifest["icons"], browser)
    for src, declared, _, natural in manifest["icons"]:
        check(declared == natural, "%s says %s but is %s" % (src, declared, natural), browser)
    check(manifest["favicon"] == [200, "image/x-icon"], "favicon: %s" % manifest["favicon"], browser)
    errors = browser.send("Page.getAppManifest").get("errors", [])
    check(not errors, "Chromium finds fault with the manifest: %s" % errors, browser)

    # A phone at 390x844, DPR 3: the menu, then play.
    info = state(browser)
    check(info["screen"] == [780, 1688], "a DPR 3 phone draws at twice its CSS pixels: %s" % info, browser)
    shot = browser.screenshot(run.picture("phone-390x844-menu.png"))
    check(devtools.distinct_colours(shot) > 20, "the menu looks blank", browser)
    play_level(browser, "a phone")
    w, h = browser.width, browser.height
    browser.swipe((w * 0.3, h * 0.7), (w * 0.28, -h * 0.16))
    time.sleep(1.2)
    browser.screenshot(run.picture("phone-390x844-play.png"))
    # The game's info lines go to the debug stream, its errors to the error stream.
    kinds = list(zip(browser.console_kinds, browser.console))
    loud_info = [t for k, t in kinds if k in ("warning", "error", "log") and "] [info] " in t]
    check(not loud_info, "info lines on a louder stream: %s" % loud_info[:5], browser)
    check(not [t for k, t in kinds if "] [error] " in t and k != "error"], "errors off the error stream", browser)
    print("console: %d lines, %d warnings, %d errors" % (len(kinds), sum(k == "warning" for k, _ in kinds),
                                                        sum(k == "error" for k, _ in kinds)))
    settings = browser.evaluate("FS.readFile('/content/config/app.json', {encoding: 'utf8'})")
    check(json.loads(settings)["development_build"] is False, "the packed settings are a development build's", browser)

    # A tall 9:20 phone.
    tall = run.browser(width=360, height=800, scale=3.0)
    tall.navigate(run.server.url("index.html"))
    wait_first_frame(tall)
    tall.wait_for("window.vxTest.button('OnClickPlay')", 30, "the PLAY button")
    time.sleep(0.8)
    tall.screenshot(run.picture("phone-360x800-menu.png"))


# --- offline ----------------------------------------------------------------------------------


def case_offline(run):
    browser = run.browser()
    browser.navigate(run.server.url("index.html"))
    wait_first_frame(browser)
    browser.wait_for("window.vxPage.offlineReady && navigator.serviceWorker.controller !== null", 90,
                     "the service worker to keep the build")
    caches = browser.send("Runtime.evaluate", {"expression": "caches.keys()", "awaitPromise": True,
                                               "returnByValue": True})["result"]["value"]
    check(len(caches) == 1 and caches[0].startswith("vostrelanix-"), "caches: %s" % caches, browser)
    run.server.close()
    browser.send("Network.emulateNetworkConditions",
                 {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    browser.responses.clear()
    browser.navigate(run.server.url("index.html"))
    wait_first_frame(browser)
    after = play_level(browser, "offline")
    time.sleep(0.3)
    browser.screenshot(run.picture("offline-reload.png"))
    print("offline reload plays: %s (cache %s)" % (after, caches[0]))


# --- storage ----------------------------------------------------------------------------------

BLOCKED = """Object.defineProperty(window, 'localStorage', {configurable: true,
  get: function () { throw new DOMException('The operation is insecure.', 'SecurityError'); }});"""
FULL = """Storage.prototype.setItem = function () {
  throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };"""


def case_storage(run):
    for name, script, words in [("blocked", BLOCKED, "does not let the game save"), ("full", FULL, "storage is full")]:
        browser = run.browser()
        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        browser.navigate(run.server.url("index.html"))
        wait_first_frame(browser)
        notice = browser.wait_for("window.vxPage.storageNotice", 10, "the storage notice")
        check(words in notice, "%s storage: the notice says %r" % (name, notice), browser)
        shown = browser.evaluate("document.getElementById('notice').classList.contains('shown')")
        check(shown, "%s storage: the notice is not on screen" % name, browser)
        time.sleep(0.6)
        if name == "full":
            browser.screenshot(run.picture("storage-notice.png"))
        after = play_level(browser, "%s storage" % name)
        check(browser.evaluate("document.querySelectorAll('#notice.shown').length") <= 1, "one notice", browser)
        print("%s storage: %r; plays: %s" % (name, notice, after))
        browser.close()
        run.browsers.remove(browser)

    browser = run.browser()
    browser.navigate(run.server.url("favicon.ico"))  # the page's origin, without the game
    time.sleep(0.3)
    for name, text in [("damaged", "[1,2,3]"), ("deeply nested", "[" * 200000 + "]" * 200000)]:
        browser.evaluate("localStorage.clear(); localStorage.setItem('%s', %s)" % (ENTRY, json.dumps(text)))
        browser.navigate(run.server.url("index.html"))
        wait_first_frame(browser)
        kept = browser.evaluate("Object.keys(localStorage).filter(function(k){return k.indexOf('%s.damaged-')===0;})" % ENTRY)
        check(len(kept) == 1, "%s entry: set aside as %s" % (name, kept), browser)
        check(browser.evaluate("localStorage.getItem(%s)" % json.dumps(kept[0])) == text,
              "%s entry: the copy is not the player's entry" % name, browser)
        info = state(browser)
        check(info["level"] == 1 and info["coins"] == 0, "%s entry: the game did not start fresh: %s" % (name, info), browser)
        play_level(browser, "%s entry" % name)
        check(browser.evaluate("document.getElementById('notice').classList.contains('shown')") is False,
              "%s entry: a notice about saving, though saving works" % name, browser)
        print("%s entry set aside as %s; the game starts fresh and plays" % (name, kept[0]))
        browser.navigate(run.server.url("favicon.ico"))
        time.sleep(0.3)


# --- tabs -------------------------------------------------------------------------------------


def bank_level1(page, what):
    """Plays level 1 by its recorded solution, which claims the reward; returns (coins before, after)."""
    page.navigate(page.server_url("index.html?script=solutions/level1-and-claim.jsonl&level=1"))
    wait_first_frame(page)
    start = state(page)["coins"]
    page.wait_for("(function(){var s=window.vxTest.state(); return s && s.level === 2 && s.scene !== 'Level1';})()",
                  120, "%s to complete level 1 and bank its reward" % what)
    time.sleep(0.5)
    return start, state(page)["coins"]


def case_tabs(run):
    first = run.browser()
    first.server_url = run.server.url
    # A player who has 5 coins already (a fresh tab that saw none of them would start from 0).
    first.navigate(run.server.url("favicon.ico"))
    time.sleep(0.3)
    first.evaluate("localStorage.setItem('%s', JSON.stringify({coins: 'i:5'}))" % ENTRY)
    a0, a1 = bank_level1(first, "the first tab")
    check(a0 == 5 and a1 >= a0, "the first tab: %d -> %d coins" % (a0, a1), first)

    second = first.open_tab(PHONE["width"], PHONE["height"], PHONE["scale"])
    second.server_url = run.server.url
    second.send("Page.bringToFront")
    b0, b1 = bank_level1(second, "the second tab")
    message = first.wait_for("window.vxPage.steppedAside && document.getElementById('message').textContent", 20,
                             "the first tab to step aside")
    check("The game is open in another tab" in message, "the first tab says %r" % message, first)
    check(b0 == a1, "the second tab started from %d coins, not the first tab's %d" % (b0, a1), second)
    check(b1 >= b0, "the second tab lost coins: %d -> %d" % (b0, b1), second)
    time.sleep(1.0)
    saved = stored(second)
    check(saved.get("coins") == "i:%d" % b1, "stored %s, not the %d coins of both rewards" % (saved.get("coins"), b1), second)
    frozen = first.evaluate("window.vxTest.state().time")
    time.sleep(1.0)
    check(first.evaluate("window.vxTest.state().time") == frozen, "the tab that stepped aside still plays", first)
    first.screenshot(run.picture("another-tab.png"))
    print("tabs: the first banked %d, the second %d -> %d; stored %s" % (a1, b0, b1, saved.get("coins")))

    # The first tab takes the game back: the second steps aside, nothing is lost.
    button = first.evaluate("(function(){var r=document.querySelector('#message button').getBoundingClientRect();"
                            "return [r.left + r.width/2, r.top + r.height/2];})()")
    first.send("Page.bringToFront")
    # "Play here" reloads the page: mark this one, so that the wait below sees the new page's first
    # frame and saved coins rather than the old page's, still there for a moment after the tap.
    first.evaluate("window.vxOldPage = true")
    first.tap(*button)
    first.wait_for("(function(){if (window.vxOldPage) return false;"
                   " var s = window.vxPage && window.vxPage.firstFrameMs !== null && window.vxTest.state();"
                   " return !!(s && s.coins !== undefined);})()", 120, "the first tab to take the game back")
    second.wait_for("window.vxPage.steppedAside", 20, "the second tab to step aside")
    back = state(first)
    check(back["coins"] == b1, "the first tab came back to %s, not %d coins" % (back, b1), first)
    print("the first tab took the game back with %d coins" % back["coins"])


# --- portal -----------------------------------------------------------------------------------


def case_portal(run):
    browser = run.browser()
    browser.navigate(run.server.url("index.html"))
    wait_first_frame(browser)
    play_level(browser, "before the pause")
    for hook in ("pause", "resume", "mute", "unmute"):
        check(browser.evaluate("typeof window.vxPage.%s" % hook) == "function", "vxPage.%s is missing" % hook, browser)
    browser.evaluate("window.vxPage.mute(); window.vxPage.pause()")
    time.sleep(0.3)
    held = state(browser)["time"]
    time.sleep(1.5)
    paused = state(browser)["time"]
    check(abs(paused - held) < 1e-6, "pause() did not stop game time: %.3f -> %.3f" % (held, paused), browser)
    browser.evaluate("window.vxPage.resume(); window.vxPage.unmute()")
    time.sleep(1.5)
    resumed = state(browser)["time"]
    check(resumed > paused + 0.5, "resume() did not let game time go on: %.3f -> %.3f" % (paused, resumed), browser)
    print("pause() held game time at %.2f s for 1.5 s; resume() went on to %.2f s" % (paused, resumed))

    # A portal's sandboxed frame without storage of its own (an opaque origin): the game loads,
    # plays with its saved data in memory, and says so; it never blames the connection.
    portal = tempfile.mkdtemp(prefix="vx-portal-")
    with open(os.path.join(portal, "index.html"), "w") as f:
        f.write('<!doctype html><meta name="viewport" content="width=device-width"><body style="margin:0">'
                '<iframe sandbox="allow-scripts" '
                'style="border:0;width:100vw;height:100vh" src="%s"></iframe>' % run.server.url("index.html"))
    portal_server = devtools.StaticServer(portal)  # another origin: another port
    host = run.browser()
    host.attach_frames()
    host.navigate(portal_server.url("index.html"))
    deadline = time.time() + 120
    while not host.frame_sessions and time.time() < deadline:
        host.evaluate("1")
        time.sleep(0.2)
    check(host.frame_sessions, "the sandboxed frame did not attach", host)
    session, inside = host.frame_sessions[-1], None
    while time.time() < deadline:
        inside = host.evaluate_in(session, "window.vxPage && [window.origin, window.vxPage.firstFrameMs, "
                                           "window.vxPage.storageNotice, document.getElementById('message').textContent]")
        if inside and (inside[1] or inside[3]):
            break
        time.sleep(0.3)
    check(inside and inside[0] == "null" and inside[1] and not inside[3] and "not be kept" in (inside[2] or ""),
          "in a sandboxed frame: %s" % inside, host)
    host.screenshot(run.picture("sandboxed-frame.png"))
    print("sandboxed frame (origin %s): plays, and says %r" % (inside[0], inside[2]))
    portal_server.close()
    shutil.rmtree(portal, ignore_errors=True)

    # A phone turned sideways: the overlay, and the game holds.
    browser.send("Emulation.setDeviceMetricsOverride", {"width": 844, "height": 390, "deviceScaleFactor": 3,
                                                        "mobile": True, "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
    browser.wait_for("document.getElementById('turn').classList.contains('shown')", 10, "the turn-your-phone overlay")
    time.sleep(0.5)
    held = state(browser)["time"]
    time.sleep(1.0)
    check(state(browser)["time"] == held, "the game plays on behind the overlay", browser)
    browser.screenshot(run.picture("landscape-overlay.png"))
    browser.send("Emulation.setDeviceMetricsOverride", {"width": 390, "height": 844, "deviceScaleFactor": 3,
                                                        "mobile": True, "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
    browser.wait_for("!document.getElementById('turn').classList.contains('shown')", 10, "the overlay to go")
    time.sleep(1.0)
    check(state(browser)["time"] > held + 0.3, "the game did not go on when the phone was upright again", browser)
    # A desktop's wide window letterboxes, without the overlay.
    desk = run.browser(width=1280, height=720, scale=1.0)
    desk.send("Emulation.setTouchEmulationEnabled", {"enabled": False})
    desk.send("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
    desk.navigate(run.server.url("index.html"))
    wait_first_frame(desk)
    box = desk.evaluate("(function(){var r=document.getElementById('canvas').getBoundingClientRect();return [r.width,r.height];})()")
    check(not desk.evaluate("document.getElementById('turn').classList.contains('shown')") and abs(box[0] - 405) <= 1,
          "a desktop window is letterboxed to 9:16: %s" % box, desk)
    print("sideways phone: overlay shown and the game held; desktop: letterboxed %s" % box)


# --- builds -------------------------------------------------------------------------------------


def case_builds(run):
    coins = {}
    # Chromium as it is runs SIMD; without SSE 4.1 its V8 runs none, and a wasm with SIMD would not
    # compile there.
    for build, other, args in [("simd", "plain", ()), ("plain", "simd", devtools.NO_SIMD_ARGS)]:
        page = run.browser(**PHONE, extra_args=args)
        page.server_url = run.server.url
        start, coins[build] = bank_level1(page, "the %s build" % build)
        check(page.evaluate("window.vxPage.wasmBuild") == build, "the page picked the %s build, not %s" %
              (page.evaluate("window.vxPage.wasmBuild"), build), page)
        fetched = {r["url"].split("?")[0].rsplit("/", 1)[-1]: r.get("bytes", 0) for r in page.responses.values()}
        check(all(n in fetched for n in BUILD_FILES[build]) and not any(n in fetched for n in BUILD_FILES[other]),
              "the %s page fetched %s" % (build, sorted(fetched)), page)
        sent = sum(fetched.values())
        check(sent <= MAX_FIRST_LOAD, "the %s build's first load sent %.2f MB (at most %.1f)" %
              (build, sent / 1e6, MAX_FIRST_LOAD / 1e6), page)
        check(start == 0 and coins[build] > 0, "the %s build: %d -> %d coins" % (build, start, coins[build]), page)
        # The service worker keeps this build's files, and not the other's.
        page.wait_for("window.vxPage.offlineReady", 90, "the service worker to keep the %s build" % build)
        kept = page.send("Runtime.evaluate", {"expression": """(async function(){
            var names = await caches.keys(), urls = [];
            for (var n of names) for (var r of await (await caches.open(n)).keys()) urls.push(r.url.split('/').pop());
            return urls; })()""", "awaitPromise": True, "returnByValue": True})["result"]["value"]
        check(all(n in kept for n in BUILD_FILES[build] + ("vostrelanix.data",)) and
              not any(n in kept for n in BUILD_FILES[other]), "the %s build's offline cache: %s" % (build, kept), page)
        if build == "plain":  # and this browser truly runs no SIMD: the other build does not compile here
            refused = page.send("Runtime.evaluate", {"expression": "fetch('vostrelanix-simd.wasm').then(function (r) {"
                                " return r.arrayBuffer(); }).then(function (b) { return WebAssembly.compile(b); })"
                                ".then(function () { return 'compiled'; }, function (e) { return String(e); })",
                                "awaitPromise": True, "returnByValue": True})["result"]["value"]
            check("SIMD unsupported" in refused, "the SIMD build in a browser without SIMD: %s" % refused, page)
        print("%s build: picked, fetched %s (%.2f MB sent), level 1 solved with %d coins; kept offline: %s" %
              (build, [n for n in fetched if n.startswith("vostrelanix")], sent / 1e6, coins[build], sorted(kept)))
        page.close()
        run.browsers.remove(page)
    check(coins["simd"] == coins["plain"], "the builds ended level 1 with different coins: %s" % coins)


CASES = {"first-load": case_first_load, "offline": case_offline, "storage": case_storage, "tabs": case_tabs,
         "portal": case_portal, "builds": case_builds}


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "web"))
    parser.add_argument("--pictures", default="")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build, "vostrelanix.wasm.br")):
        print("skipped: no packed web build in %s (./web.sh --build-only makes it)" % args.build)
        return SKIP
    if not devtools.find_chromium():
        print("skipped: chromium is not installed")
        return SKIP
    if args.pictures:
        os.makedirs(args.pictures, exist_ok=True)
    run = Run(args.build, args.pictures)
    try:
        CASES[args.case](run)
    finally:
        run.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
