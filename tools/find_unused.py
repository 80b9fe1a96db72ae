#!/usr/bin/env python3
"""Lists the declarations in src/'s headers that nothing defines or calls, and unused fields.

A rough, text-based finder for review (not a compiler): it strips comments and string literals,
takes every name declared as a function in a header (a name followed by '(' outside a function
body) and every `m_` field, and counts the name's other appearances in src/, tests/, bench/ and
fuzz/. A name whose only other appearances are its own definitions (`Class::Name(`) and overrides
is reported as "defined, never called"; one with none at all as "never used" (an inline
definition never called, or a declaration without a definition). Names shared by
several classes are counted together, so a name used anywhere is never reported (no false alarm
on virtual hooks, at the price of missing some).

Usage: tools/find_unused.py [REPO_DIR]
"""

import collections
import os
import re
import sys

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_assert",
    "operator", "defined", "noexcept", "requires", "catch", "throw", "new", "delete", "co_await",
    "co_return", "co_yield", "alignas", "explicit", "template", "typename", "using",
}
CODE_DIRS = ("src", "tests", "bench", "fuzz")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def strip(text):
    """The text without comments, string and character literals (kept line by line)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            end = n if end < 0 else end + len(m.group(1) if m else "") + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def header_declarations(code):
    """Names followed by '(' at brace depth of a class or namespace (not inside a function body)."""
    names = []
    depth_kinds = []  # one entry per open brace: True if it opened a function/initializer body
    i = 0
    pending_paren = False
    for m in re.finditer(r"[{}();]|[A-Za-z_][A-Za-z0-9_]*\s*\(|\)", code):
        tok = m.group(0)
        if tok == "{":
            prev = code[:m.start()].rstrip()
            body = prev.endswith(")") or prev.endswith("const") or prev.endswith("override") or \
                prev.endswith("noexcept") or prev.endswith("=") or prev.endswith(",") or \
                prev.endswith("]") or prev.endswith("return") or prev.endswith("mutable")
            in_body = any(depth_kinds)
            depth_kinds.append(body or in_body)
        elif tok == "}":
            if depth_kinds:
                depth_kinds.pop()
        elif tok.endswith("("):
            name = tok[:-1].strip()
            if name in KEYWORDS or any(depth_kinds) or name.isupper():
                continue
            line_start = code.rfind("\n", 0, m.start()) + 1
            line = code[line_start:code.find("\n", m.start())]
            names.append((name, code.count("\n", 0, m.start()) + 1, line.strip()))
    return names


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = {}
    for d in CODE_DIRS:
        for root, _, names in os.walk(os.path.join(repo, d)):
            for name in names:
                if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    path = os.path.relpath(os.path.join(root, name), repo)
                    with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as f:
                        files[path] = strip(f.read())

    counts = collections.Counter()
    definitions = collections.Counter()
    overrides = collections.Counter()
    for path, code in files.items():
        counts.update(IDENT.findall(code))
        # Definitions out of the class start a line at namespace level ("void Class::Name(");
        # calls are indented inside bodies.
        for line in code.splitlines():
            if line[:1].isspace() or "(" not in line:
                continue
            m = re.match(r"[^(=]*\b\w+::~?([A-Za-z_][A-Za-z0-9_]*)\s*\(", line)
            if m:
                definitions[m.group(1)] += 1
        for line in code.splitlines():
            if "override" in line:
                for m in re.finditer(r"([A-Za-z_][A-Za-z0-9_]*)\s*\(", line):
                    overrides[m.group(1)] += 1

    reported = set()
    for path in sorted(files):
        if not path.startswith("src/") or not path.endswith(".h"):
            continue
        for name, line, text in header_declarations(files[path]):
            if name in reported:
                continue
            # A constructor's name is its class's name, which appears everywhere the class does.
            others = counts[name] - 1 - definitions[name] - overrides[name]
            if others <= 0:
                reported.add(name)
                kind = "never used" if counts[name] == 1 else "defined, never called"
                print(f"{path}:{line}: {name}: {kind}  | {text}")

    fields = collections.Counter()
    field_where = {}
    for path, code in files.items():
        for m in re.finditer(r"\bm_[A-Za-z0-9_]+", code):
            fields[m.group(0)] += 1
            field_where.setdefault(m.group(0), path)
    for name, n in sorted(fields.items()):
        if n <= 1:
            print(f"{field_where[name]}: {name}: field never used")
    return 0


if __name__ == "__main__":
    sys.exit(main())
