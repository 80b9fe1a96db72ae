#!/usr/bin/python3
"""Measures the web build: what a player downloads and how long the page takes to its first frame.

  tools/web-measure.py [WEB_BUILD_DIR] [--runs N]

Sizes: every file the page loads, as stored and gzip-compressed at level 6 (what a web server's
on-the-fly compression sends). Time: from the start of the page's navigation to the game's first
drawn frame, in headless Chromium with software WebGL (SwiftShader), served from 127.0.0.1 with
an empty browser profile each run (so nothing comes from the cache); the median of the runs.
Build it first with ./web.sh --build-only.
"""

import argparse
import gzip
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "web"))
import devtools  # noqa: E402

FILES = ["index.html", "page.js", "vostrelanix.js", "vostrelanix.wasm", "vostrelanix.data"]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "web"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build, "vostrelanix.wasm")):
        sys.exit("no web build in %s: run ./web.sh --build-only first" % args.build)

    total_raw = total_gz = 0
    print("%-20s %12s %12s" % ("file", "bytes", "gzip -6"))
    for name in FILES:
        data = open(os.path.join(args.build, name), "rb").read()
        packed = len(gzip.compress(data, compresslevel=6))
        total_raw += len(data)
        total_gz += packed
        print("%-20s %12d %12d" % (name, len(data), packed))
    print("%-20s %12d %12d   (%.2f MB sent)" % ("total", total_raw, total_gz, total_gz / 1e6))

    server = devtools.StaticServer(args.build)
    times = []
    try:
        for _ in range(args.runs):
            browser = devtools.Browser()
            try:
                browser.navigate(server.url("index.html"))
                first = browser.wait_for("window.vxPage && window.vxPage.firstFrameMs", 120, "the first frame")
                times.append(first)
            finally:
                browser.close()
    finally:
        server.close()
    print("page load to first frame: median %.0f ms over %d runs (%s)" %
          (statistics.median(times), len(times), ", ".join("%.0f" % t for t in times)))


if __name__ == "__main__":
    main()
