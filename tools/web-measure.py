#!/usr/bin/python3
"""Measures the web build: what a player's first visit sends and how long the page takes to its
first frame; with --readme, writes the result into the README's table.

  tools/web-measure.py [WEB_BUILD_DIR] [--runs N] [--readme README.md]

Served by ./web.sh's own server (tools/web-serve.py, precompressed copies) on 127.0.0.1 to
headless Chromium with software WebGL (SwiftShader), an empty browser profile each run (nothing
from the cache). Sizes: every file the page loads, as stored, as gzip and brotli copies, and what
went over the wire (Chromium's encodedDataLength: the body as sent plus the answer's headers).
Time: from the start of the navigation to the game's first drawn frame; the median of the runs.
Build it first with ./web.sh --build-only.
"""

import argparse
import datetime
import os
import re
import statistics
import subprocess
import sys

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

    server = devtools.StaticServer(args.build)
    times, wires = [], []
    try:
        for _ in range(args.runs):
            browser = devtools.Browser(width=390, height=844, scale=3.0)
            try:
                browser.navigate(server.url("index.html"))
                first = browser.wait_for("window.vxPage && window.vxPage.firstFrameMs", 120, "the first frame")
                browser.evaluate("1")
                times.append(first)
                wire = {}
                for r in browser.responses.values():
                    name = r["url"].split("?")[0].rsplit("/", 1)[-1] or "index.html"
                    path = r["url"].split("?")[0].split("/", 3)[-1]
                    wire[path] = (wire.get(path, (0, ""))[0] + r.get("bytes", 0), r.get("encoding") or "none")
                wires.append(wire)
            finally:
                browser.close()
    finally:
        server.close()

    wire = wires[-1]
    rows, totals = [], [0, 0, 0, 0]
    for path in sorted(wire, key=lambda p: -wire[p][0]):
        full = os.path.join(args.build, path)
        stored, gz, br = size(full), size(full + ".gz"), size(full + ".br")
        sent, coding = wire[path]
        rows.append((path, stored, gz, br, sent, coding))
        for i, v in enumerate((stored, gz or stored, br or stored, sent)):
            totals[i] += v or 0
    print("%-28s %10s %10s %10s %10s  %s" % ("file", "bytes", "gzip -9", "brotli", "sent", "as"))
    for path, stored, gz, br, sent, coding in rows:
        print("%-28s %10s %10s %10s %10d  %s" % (path, stored, gz, br, sent, coding))
    print("%-28s %10d %10d %10d %10d   (%.2f MB sent)" % ("total", *totals, totals[3] / 1e6))
    median = statistics.median(times)
    print("page load to first frame: median %.0f ms over %d runs (%s)" %
          (median, len(times), ", ".join("%.0f" % t for t in times)))

    if args.readme:
        chromium = subprocess.run([devtools.find_chromium(), "--version"], capture_output=True, text=True).stdout
        version = re.search(r"(\d+)\.", chromium)
        lines = [BEGIN, "",
                 "Measured %s: headless Chromium %s with software WebGL, a phone's 390×844 at DPR 3, served by"
                 " `./web.sh`'s server from 127.0.0.1 with an empty cache." %
                 (datetime.date.today().strftime("%B %Y"), version.group(1) if version else "?"),
                 "", "| file | bytes | gzip | brotli | sent over the wire (as) |", "|---|---:|---:|---:|---:|"]
        for path, stored, gz, br, sent, coding in rows:
            lines.append("| %s | %s | %s | %s | %s (%s) |" % (path, number(stored), number(gz), number(br), number(sent), coding))
        lines.append("| total | %s | %s | %s | %s (%.2f MB) |" % (number(totals[0]), number(totals[1]), number(totals[2]),
                                                                   number(totals[3]), totals[3] / 1e6))
        lines += ["", "Page load to the first drawn frame: %.1f s (median of %d runs: %s s)." %
                  (median / 1000, len(times), ", ".join("%.1f" % (t / 1000) for t in times)), "", END]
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
