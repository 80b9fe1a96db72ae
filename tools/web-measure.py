#!/usr/bin/python3
"""Measures the web build: what a player's first visit sends and how long the page takes to its
first frame; with --readme, writes the result into the README's table.

  tools/web-measure.py [WEB_BUILD_DIR] [--runs N] [--readme README.md]

Served by ./web.sh's own server (tools/web-serve.py, precompressed copies) on 127.0.0.1 to
headless Chromium with software WebGL (SwiftShader), an empty browser profile each run (nothing
from the cache). Sizes: every file the page loads, as stored, as gzip and brotli copies, and what
went over the wire (Chromium's encodedDataLength: the body as sent plus the answer's headers),
for each of the game's two builds (with WebAssembly SIMD, which Chromium's page picks, and without,
with the page's SIMD check made to fail). Time: from the start of the navigation to the game's
first drawn frame; the median of the runs.
Build it first with ./web.sh --build-only.
"""

import argparse
import datetime
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "web"))
import devtools  # noqa: E402

BEGIN, END = "<!-- web-sizes: written by tools/web-measure.py -->", "<!-- /web-sizes -->"


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else None


def number(n):
    return "—" if n is None else "{:,}".format(n).replace(",", " ")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "web"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--readme", default="")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build, "vostrelanix.wasm.br")):
        sys.exit("no packed web build in %s: run ./web.sh --build-only first" % args.build)

    # The page picks the game's build with WebAssembly SIMD in Chromium; the one without is what a
    # browser without SIMD gets (the page's check made to fail).
    builds = [("simd", "SIMD build", None), ("plain", "without SIMD", devtools.NO_SIMD_CHECK)]
    server = devtools.StaticServer(args.build)
    times, wires = {}, {}
    try:
        for build, _, script in builds:
            times[build] = []
            for _ in range(args.runs):
                browser = devtools.Browser(width=390, height=844, scale=3.0)
                try:
                    if script:
                        browser.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})
                    browser.navigate(server.url("index.html"))
                    first = browser.wait_for("window.vxPage && window.vxPage.firstFrameMs", 120, "the first frame")
                    picked = browser.evaluate("window.vxPage.wasmBuild")
                    if picked != build:
                        sys.exit("the page picked the %s build, not %s" % (picked, build))
                    time.sleep(0.5)  # the last answers' loadingFinished events
                    browser.evaluate("1")
                    times[build].append(first)
                    wire = {}
                    for r in browser.responses.values():
                        path = r["url"].split("?")[0].split("/", 3)[-1]
                        wire[path] = (wire.get(path, (0, ""))[0] + r.get("bytes", 0), r.get("encoding") or "none")
                    wires[build] = wire
                finally:
                    browser.close()
    finally:
        server.close()

    paths = sorted(set().union(*wires.values()), key=lambda p: -max(w.get(p, (0,))[0] for w in wires.values()))
    rows, totals = [], {}
    for path in paths:
        full = os.path.join(args.build, path)
        stored, gz, br = size(full), size(full + ".gz"), size(full + ".br")
        rows.append((path, stored, gz, br, [wires[b].get(path) for b, _, _ in builds]))
        for b, _, _ in builds:
            if path in wires[b]:
                t = totals.setdefault(b, [0, 0, 0, 0])
                for i, v in enumerate((stored, gz or stored, br or stored, wires[b][path][0])):
                    t[i] += v or 0
    print("%-28s %10s %10s %10s %12s %12s" % ("file", "bytes", "gzip -9", "brotli", "sent: simd", "sent: plain"))
    for path, stored, gz, br, sent in rows:
        print("%-28s %10s %10s %10s %12s %12s" % (path, stored, gz, br, *["%d %s" % s if s else "-" for s in sent]))
    for b, label, _ in builds:
        t = totals[b]
        median = statistics.median(times[b])
        print("total, %-21s %10d %10d %10d %12d  (%.2f MB sent); page load to first frame: median %.0f ms (%s)" %
              (label, *t, t[3] / 1e6, median, ", ".join("%.0f" % x for x in times[b])))

    if args.readme:
        chromium = subprocess.run([devtools.find_chromium(), "--version"], capture_output=True, text=True).stdout
        version = re.search(r"(\d+)\.", chromium)
        lines = [BEGIN, "",
                 "Measured %s: headless Chromium %s with software WebGL, a phone's 390×844 at DPR 3, served by"
                 " `./web.sh`'s server from 127.0.0.1 with an empty cache; a player downloads one of the game's two"
                 " builds, the one with WebAssembly SIMD where the browser runs it (Chromium here), else the one"
                 " without (measured with the page's SIMD check made to fail)." %
                 (datetime.date.today().strftime("%B %Y"), version.group(1) if version else "?"),
                 "", "| file | bytes | gzip | brotli | sent, SIMD build (as) | sent, without SIMD (as) |",
                 "|---|---:|---:|---:|---:|---:|"]

        def sent_cell(s):
            return "%s (%s)" % (number(s[0]), s[1]) if s else "—"
        for path, stored, gz, br, sent in rows:
            lines.append("| %s | %s | %s | %s | %s | %s |" % (path, number(stored), number(gz), number(br),
                                                            *[sent_cell(x) for x in sent]))
        for i, (b, label, _) in enumerate(builds):
            t = totals[b]
            cells = ["—", "—"]
            cells[i] = "%s (%.2f MB)" % (number(t[3]), t[3] / 1e6)
            lines.append("| total, %s | %s | %s | %s | %s | %s |" % (label, number(t[0]), number(t[1]), number(t[2]), *cells))
        lines.append("")
        for b, label, _ in builds:
            median = statistics.median(times[b])
            lines.append("Page load to the first drawn frame, %s: %.1f s (median of %d runs: %s s)." %
                         (label, median / 1000, len(times[b]), ", ".join("%.1f" % (x / 1000) for x in times[b])))
        lines += ["", END]
        text = open(args.readme, encoding="utf-8").read()
        if BEGIN in text and END in text:
            text = text[:text.index(BEGIN)] + "\n".join(lines) + text[text.index(END) + len(END):]
        else:
            sys.exit("%s has no %s ... %s section to write" % (args.readme, BEGIN, END))
        with open(args.readme, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote the table into %s" % args.readme)


if __name__ == "__main__":
    main()
