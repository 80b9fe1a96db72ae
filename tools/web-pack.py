#!/usr/bin/python3
"""Finishes the web build: puts the page beside the game and makes it ready for any static host.

    tools/web-pack.py PAGE_FOLDER WEB_BUILD_DIR

- copies the page (index.html, page.js, sw.js, the manifest, favicon.ico, icons/) into the build;
- names the build by a hash of every file it serves (both of the game's builds, with SIMD and
  without, included), and writes that version, the list of files with their SHA-256 and the game's
  file sizes (as stored, gzip and brotli) where page.js and sw.js hold `/*VX_BUILD*/null`: the
  service worker's cache is named by the version and checks every file it keeps (the files of the
  game's build the device plays, and the shared ones), and the loading bar knows its true total
  when the files come compressed;
- writes precompressed copies beside each file (NAME.gz, NAME.br) where they are smaller, which
  `./web.sh`'s server (tools/web-serve.py) sends to browsers that accept them.
Run by the web build after every link; the output is the same for the same input.
"""

import gzip
import hashlib
import json
import os
import shutil
import sys

import brotli

MARK = "/*VX_BUILD*/null"
# The game's two builds (a device downloads one: the page picks it) and the content both read.
BUILDS = {"simd": ["vostrelanix-simd.wasm", "vostrelanix-simd.js"], "plain": ["vostrelanix.wasm", "vostrelanix.js"]}
SHARED = ["vostrelanix.data"]
GAME = BUILDS["simd"] + BUILDS["plain"] + SHARED
# What the service worker keeps for a reload without a network ("./" is the page itself), with the
# files of the build the device plays.
OFFLINE = ["./", "index.html", "page.js", "manifest.webmanifest", "favicon.ico"] + SHARED
COMPRESSIBLE = (".html", ".js", ".wasm", ".data", ".webmanifest", ".ico", ".json", ".svg", ".txt")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def precompress(out, name):
    path = os.path.join(out, name)
    with open(path, "rb") as f:
        data = f.read()
    packed = {
        ".gz": gzip.compress(data, compresslevel=9, mtime=0),
        ".br": brotli.compress(data, quality=11 if len(data) < (8 << 20) else 9),
    }
    sizes = {"bytes": len(data)}
    for suffix, body in packed.items():
        target = path + suffix
        if len(body) < len(data):
            write_if_changed(target, body)
            sizes[suffix[1:]] = len(body)
        elif os.path.exists(target):
            os.remove(target)
    return sizes


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page, out = sys.argv[1], sys.argv[2]
    for name in GAME:
        if not os.path.exists(os.path.join(out, name)):
            sys.exit("web-pack: %s is missing in %s: link the game first" % (name, out))

    # The page's own files; page.js and sw.js get the build's details below.
    templates = {}
    for name in sorted(os.listdir(page)):
        source = os.path.join(page, name)
        if os.path.isdir(source):
            target = os.path.join(out, name)
            os.makedirs(target, exist_ok=True)
            for inner in sorted(os.listdir(source)):
                with open(os.path.join(source, inner), "rb") as f:
                    write_if_changed(os.path.join(target, inner), f.read())
            continue
        with open(source, "rb") as f:
            data = f.read()
        if name in ("page.js", "sw.js"):
            templates[name] = data.decode("utf-8")
            if MARK not in templates[name]:
                sys.exit("web-pack: %s has no %s to fill in" % (source, MARK))
            continue
        write_if_changed(os.path.join(out, name), data)

    icons = sorted("icons/" + n for n in os.listdir(os.path.join(out, "icons"))) \
        if os.path.isdir(os.path.join(out, "icons")) else []
    sizes = {name: precompress(out, name) for name in GAME}

    # page.js carries the sizes; its own hash then joins the version.
    details = {"sizes": sizes}
    page_js = templates["page.js"].replace(MARK, json.dumps(details, sort_keys=True))
    write_if_changed(os.path.join(out, "page.js"), page_js.encode("utf-8"))

    served = [n for n in OFFLINE if n != "./"] + icons + BUILDS["simd"] + BUILDS["plain"]
    digest = hashlib.sha256()
    files = {}
    for name in served:
        files[name] = sha256(os.path.join(out, name))
        digest.update(name.encode() + b"\0" + files[name].encode() + b"\0")
    version = digest.hexdigest()[:16]
    offline = [{"url": n, "sha256": files.get("index.html" if n == "./" else n)} for n in OFFLINE + icons]
    offline += [{"url": n, "sha256": files[n], "build": build} for build, names in BUILDS.items() for n in names]
    worker = {"version": version, "files": offline}
    sw_js = templates["sw.js"].replace(MARK, json.dumps(worker, sort_keys=True))
    write_if_changed(os.path.join(out, "sw.js"), sw_js.encode("utf-8"))

    for name in ["index.html", "page.js", "sw.js", "manifest.webmanifest", "favicon.ico"]:
        precompress(out, name)
    # Copies of files that are gone (a renamed file) would be served for nothing.
    for root, _, names in os.walk(out):
        for name in names:
            if name.endswith((".gz", ".br")) and not os.path.exists(os.path.join(root, name[:-3])):
                os.remove(os.path.join(root, name))
    report = []
    for build, names in BUILDS.items():
        total = {k: sum(sizes[n].get(k, sizes[n]["bytes"]) for n in names + SHARED) for k in ("bytes", "gz", "br")}
        report.append("%s %.2f MB, %.2f MB gzip, %.2f MB brotli" %
                      (build, total["bytes"] / 1e6, total["gz"] / 1e6, total["br"] / 1e6))
    print("web-pack: build %s; the game's files a player downloads: %s" % (version, "; ".join(report)))


if __name__ == "__main__":
    main()
