#!/usr/bin/python3
"""The web build's own CPU per game second on a level played by its recorded solution.

  tools/web-cpu.py [WEB_BUILD_DIR] [--level N] [--runs N] [--seconds S] [--build simd|plain|both]

Headless Chromium (software WebGL) plays ?level=N&script=solutions/levelN.jsonl from ./web.sh's
server; the page's game counts the time it spends inside its frames (the wasm, and the WebGL
calls it makes from there; not the browser's drawing). Printed: milliseconds of that per second
of game time, the median of the runs; beside it the CPU time the page's main thread (the renderer's
main thread, where the wasm runs) was given over the same game seconds, which a busy machine
inflates less than that wall-clock time inside the frames. --build: the game's build with WebAssembly SIMD (what
Chromium's page picks), the one without (the page's SIMD check made to fail, as in a browser
without SIMD), or both, run by run in turn (the default). Compare with the native build's
headless CPU per game second on the same level (bench/README.md).
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "web"))
import devtools  # noqa: E402


def main_thread_cpu_ms(browser):
    """CPU time (user + system, ms) of the browser's renderer main threads so far: the game's page
    is the one renderer that works; the others idle."""
    total, found = 0, False
    pids, todo = set(), [browser.proc.pid]
    while todo:  # the browser's descendants (renderers are the zygote's children)
        pid = todo.pop()
        pids.add(pid)
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    for pid in pids:
        try:
            with open("/proc/%d/cmdline" % pid) as f:
                if "--type=renderer" not in f.read():
                    continue
            with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        total += int(fields[11]) + int(fields[12])  # utime, stime
        found = True
    return total * 1000.0 / os.sysconf("SC_CLK_TCK") if found else None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "web"))
    parser.add_argument("--level", type=int, default=1)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--chromium-arg", action="append", default=[], help="another argument for Chromium")
    parser.add_argument("--build", dest="wasm", choices=("simd", "plain", "both"), default="both")
    args = parser.parse_args()
    server = devtools.StaticServer(args.build)
    builds = ["simd", "plain"] if args.wasm == "both" else [args.wasm]
    results = {b: [] for b in builds}
    threads = {b: [] for b in builds}
    try:
        for wasm in [b for _ in range(args.runs) for b in builds]:
            browser = devtools.Browser(width=390, height=844, scale=2.0, extra_args=args.chromium_arg)
            try:
                if wasm == "plain":
                    browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": devtools.NO_SIMD_CHECK})
                browser.navigate(server.url("index.html?level=%d&script=solutions/level%d.jsonl" % (args.level, args.level)))
                browser.wait_for("window.vxTest && window.vxTest.state() && window.vxTest.state().time > 0.5", 120, "the level")
                picked = browser.evaluate("window.vxPage.wasmBuild")
                if picked != wasm and picked is not None:  # (a build of one wasm names none)
                    sys.exit("the page picked the %s build, not %s" % (picked, wasm))
                first = browser.evaluate("window.vxTest.state()")
                first_cpu = main_thread_cpu_ms(browser)
                deadline = time.time() + 180
                while time.time() < deadline:
                    now = browser.evaluate("window.vxTest.state()")
                    if now.get("time", 0) >= first["time"] + args.seconds:
                        break
                    time.sleep(0.2)
                last_cpu = main_thread_cpu_ms(browser)
                per_second = (now["cpuMs"] - first["cpuMs"]) / (now["time"] - first["time"])
                frames = now["frame"] - first["frame"]
                thread = (last_cpu - first_cpu) / (now["time"] - first["time"]) if first_cpu is not None else float("nan")
                results[wasm].append(per_second)
                threads[wasm].append(thread)
                print("run (%s): %.1f ms of the game's CPU per game second over %.1f s (%d frames); "
                      "the main thread's CPU %.1f ms per game second" %
                      (wasm, per_second, now["time"] - first["time"], frames, thread))
            finally:
                browser.close()
    finally:
        server.close()
    for wasm in builds:
        print("level %d, %s build: median %.1f ms per game second over %d runs (the main thread's CPU: %.1f ms)" %
              (args.level, wasm, statistics.median(results[wasm]), len(results[wasm]), statistics.median(threads[wasm])))


if __name__ == "__main__":
    main()
