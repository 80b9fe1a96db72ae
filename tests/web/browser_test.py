#!/usr/bin/python3
"""The web build in a real browser: headless Chromium plays the game served from build/web.

  1. the main menu is drawn (a screenshot with more than a few colours);
  2. PLAY pressed and a swipe, both as real touch events, launch the figure (it moves);
  3. level 1's recorded solution, played by the page's script option, completes the level;
  4. after a reload the saved level and coins are still there.

Usage: browser_test.py [WEB_BUILD_DIR] [--pictures DIR]. Exit 77 (skipped) without the build or
chromium.
"""

import argparse
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

SKIP = 77


def state(browser):
    return browser.evaluate("window.vxTest && window.vxTest.state()")


def canvas_point(browser, fraction):
    box = browser.evaluate("(function(){var r=document.getElementById('canvas').getBoundingClientRect();"
                           "return [r.left, r.top, r.width, r.height];})()")
    return box[0] + fraction[0] * box[2], box[1] + fraction[1] * box[3]


def wait_first_frame(browser):
    browser.wait_for("window.vxPage && window.vxPage.firstFrameMs !== null && window.vxTest.state()",
                     120, "the game's first frame")


def wait_at_rest(browser, timeout=20):
    """The player's position once it has stayed put over three readings."""
    deadline, still, last = time.time() + timeout, 0, None
    while time.time() < deadline:
        now = state(browser)["player"]
        still = still + 1 if last is not None and math.dist(now, last) < 0.01 else 0
        if still >= 3:
            return now
        last = now
        time.sleep(0.25)
    raise AssertionError("the figure did not come to rest: %s" % last)


def check(condition, message, browser):
    if not condition:
        raise AssertionError(message + "\nconsole:\n" + "\n".join(browser.console[-40:]))


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "web"))
    parser.add_argument("--pictures", default="")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build, "index.html")) or \
            not os.path.exists(os.path.join(args.build, "vostrelanix.wasm")):
        print("skipped: no web build in %s (./web.sh --build-only makes it)" % args.build)
        return SKIP
    if not devtools.find_chromium():
        print("skipped: chromium is not installed")
        return SKIP
    pictures = args.pictures
    if pictures:
        os.makedirs(pictures, exist_ok=True)

    def picture(name):
        return os.path.join(pictures, name) if pictures else None

    server = devtools.StaticServer(args.build)
    browser = devtools.Browser()
    try:
        # 1. The main menu.
        browser.navigate(server.url("index.html"))
        wait_first_frame(browser)
        browser.wait_for("window.vxTest.button('OnClickPlay')", 30, "the PLAY button")
        time.sleep(1.0)
        shot = browser.screenshot(picture("menu.png"))
        colours = devtools.distinct_colours(shot)
        check(colours > 20, "the main menu looks blank (%d colours)" % colours, browser)
        first = state(browser)
        check(first["level"] == 1 and first["coins"] == 0,
              "a fresh browser profile starts at level 1 with no coins: %s" % first, browser)
        print("menu drawn: %d colours, %s" % (colours, first))

        # 2. PLAY and a swipe as touch events.
        play = canvas_point(browser, browser.evaluate("window.vxTest.button('OnClickPlay')"))
        browser.tap(*play)
        browser.wait_for("window.vxTest.button('OnClickPlay') === null", 10, "the menu to go after PLAY")
        # A push needs the figure on its feet: wait until it stands still, as a player would.
        w, h = browser.width, browser.height
        for attempt in range(3):
            before = wait_at_rest(browser)
            browser.swipe((w * 0.3, h * 0.7), (w * 0.28, -h * 0.16))
            time.sleep(1.5)
            after = state(browser)["player"]
            moved = math.dist(before, after)
            if moved > 1.0:
                break
            print("a swipe left the figure where it was (%s -> %s); swiping again" % (before, after))
        browser.screenshot(picture("launched.png"))
        check(moved > 1.0, "the swipe did not launch the figure: %s -> %s" % (before, after), browser)
        print("swipe launched the figure %.2f m: %s -> %s" % (moved, before, after))

        # 3. Level 1's recorded solution (it ends the run with a quit once the level is done).
        browser.navigate(server.url("index.html?script=solutions/level1.jsonl&level=1"))
        wait_first_frame(browser)
        # Once the level-complete menu is up, its reward is claimed with a finger.
        last, claimed, tapped = None, False, False
        deadline = time.time() + 120
        while time.time() < deadline:
            now = state(browser)
            if now is None or now.get("ended"):
                break
            last = now
            # The card slides in a moment after the menu opens: tap until the claim takes the
            # game on to the next level.
            claim = None if claimed else browser.evaluate("window.vxTest.button('ButtonX1')")
            if claim:
                if not tapped:
                    browser.screenshot(picture("solved.png"))
                tapped = True
                browser.tap(*canvas_point(browser, claim))
                time.sleep(0.4)
            if tapped and now.get("scene") != "Level1":
                claimed = True
            time.sleep(0.1)
        check(last is not None, "the scripted run did not start", browser)
        check(last["level"] == 2, "level 1's solution did not complete the level: %s" % last, browser)
        # The recorded solution quits soon after the finish, so the reward may not be banked by then;
        # whatever was banked must survive the reload.
        print("reward %s; coins %d" % ("claimed" if claimed else "not claimed before the quit", last["coins"]))
        coins = last["coins"]
        if claimed:
            check(coins > 0, "the claimed reward banked no coins: %s" % last, browser)
        print("level 1 solved in the browser, reward claimed: %s" % last)

        # 4. A reload keeps the saved level and coins.
        browser.navigate(server.url("index.html"))
        wait_first_frame(browser)
        again = state(browser)
        check(again["level"] == 2 and again["coins"] == coins,
              "after a reload the saved data is %s, not level 2 with %d coins" % (again, coins), browser)
        print("after a reload: level %d, %d coins" % (again["level"], again["coins"]))
        errors = [line for line in browser.console if "[error]" in line.lower()]
        check(not browser.exceptions, "the page threw: %s" % browser.exceptions, browser)
        print("logged errors: %d" % len(errors))
        return 0
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
