#!/usr/bin/env python3
"""End-to-end checks of `#[corresponds]` with the real compiler.

Builds the proc-macro with cargo, then for the fixtures in fixtures/:
  * good.rs compiles (editions 2021 and 2024), and expands
    (-Zunpretty=expanded) to the same code as good.expected.rs, where the
    added attributes are written out by hand;
  * expand_only.rs (code that expands but is rejected by later passes)
    expands to expand_only.expected.rs;
  * rustdoc on good.rs links each wrapper to its manual page and puts the
    aliases into the search index;
  * bad_*.rs produce exactly the errors their markers announce. A marker is
    a block comment `/*E: message*/` placed right before the token the
    error must point at (several markers may stand in a row);
  * a build with QUILLAX_MANUAL_HOST set (and CXX=clang++ where there is
    one) links to that host, and a build with a malformed host fails,
    naming the variable.

Usage: run.py [-k SUBSTRING] [--keep] [-v] [--root DIR | --macro LIB.so]
Stdlib only. Honours CARGO and RUSTC / RUSTDOC from the environment.
"""

import argparse
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
FIXTURES = HERE / "fixtures"
MANUAL = "https://www.quillax.org/docs/manmaster/man3/"

CARGO = os.environ.get("CARGO", "cargo")
RUSTC = os.environ.get("RUSTC", "rustc")
RUSTDOC = os.environ.get("RUSTDOC", "rustdoc")


class CheckFailed(Exception):
    pass


def run(cmd, env=None, cwd=None):
    """Runs cmd; `env` entries are added to the environment, or removed
    where their value is None."""
    full_env = dict(os.environ)
    for k, v in (env or {}).items():
        if v is None:
            full_env.pop(k, None)
        else:
            full_env[k] = v
    return subprocess.run(cmd, cwd=cwd, env=full_env, capture_output=True, text=True)


# The fixtures spell out the default host.
DEFAULT_BUILD = {"QUILLAX_MANUAL_HOST": None}


def cargo_build(root, env, target_dir=None):
    cmd = [CARGO, "build", "--message-format=json"]
    if target_dir:
        cmd += ["--target-dir", str(target_dir)]
    return run(cmd, env=env, cwd=root)


def build_macro(root, env=DEFAULT_BUILD, target_dir=None):
    """Builds the crate and returns the path of the proc-macro library."""
    proc = cargo_build(root, env, target_dir)
    path = None
    for line in proc.stdout.splitlines():
        try:
            msg = json.loads(line)
        except json.JSONDecodeError:
            continue
        if msg.get("reason") == "compiler-message":
            sys.stderr.write(msg["message"].get("rendered") or "")
        if msg.get("reason") != "compiler-artifact":
            continue
        if msg["target"]["name"] != "quillax_macros":
            continue
        for f in msg.get("filenames", []):
            if f.endswith(".so"):
                path = f
    if proc.returncode != 0 or path is None:
        sys.stderr.write(proc.stderr)
        raise CheckFailed("cargo build failed or produced no proc-macro .so")
    check_loads(path)
    return path


def check_loads(path):
    # rustc says only "can't find crate" when the library fails to load
    # (an undefined C++ symbol, say); name the real cause.
    import ctypes
    try:
        ctypes.CDLL(path)
    except OSError as e:
        raise CheckFailed(f"the proc-macro library does not load: {e}")


class Compiler:
    def __init__(self, macro, work, edition="2021"):
        self.macro = macro
        self.work = Path(work)
        self.edition = edition

    def base(self, tool, fixture):
        name = fixture.stem.replace(".", "_")
        return [tool, "--edition", self.edition, "--crate-type", "lib", "--crate-name", name,
                "--extern", "quillax_macros=" + self.macro]

    def compile(self, fixture):
        cmd = self.base(RUSTC, fixture) + ["--error-format=json", "--emit=metadata",
                                           "--out-dir", str(self.work / "out"), str(fixture)]
        return run(cmd)

    def expand(self, fixture):
        cmd = self.base(RUSTC, fixture) + ["-Zunpretty=expanded", str(fixture)]
        proc = run(cmd, env={"RUSTC_BOOTSTRAP": "1"})
        # Later passes may reject the expanded code (expand_only.rs); the
        # expansion is printed all the same.
        if not proc.stdout.strip():
            raise CheckFailed(f"expanding {fixture.name} printed nothing:\n{proc.stderr}")
        return proc.stdout

    def doc(self, fixture):
        out = self.work / "doc"
        cmd = self.base(RUSTDOC, fixture) + ["-o", str(out), str(fixture)]
        proc = run(cmd)
        if proc.returncode != 0:
            raise CheckFailed(f"rustdoc on {fixture.name} failed:\n{proc.stderr}")
        return out


def diagnostics(stderr):
    """Errors from rustc's JSON output: (line, column, message) of the
    primary span, or (None, None, message) when there is none."""
    found = []
    for line in stderr.splitlines():
        try:
            d = json.loads(line)
        except json.JSONDecodeError:
            continue
        if d.get("$message_type", "diagnostic") != "diagnostic":
            continue
        if d["level"] not in ("error", "error: internal compiler error"):
            continue
        if re.match(r"aborting due to", d["message"]):
            continue
        primary = [s for s in d["spans"] if s["is_primary"]]
        if primary:
            s = primary[0]
            found.append((s["line_start"], s["column_start"], d["message"]))
        else:
            found.append((None, None, d["message"]))
    return found


def rendered(stderr):
    out = []
    for line in stderr.splitlines():
        try:
            out.append(json.loads(line).get("rendered") or "")
        except json.JSONDecodeError:
            out.append(line + "\n")
    return "".join(out)


# ---------------------------------------------------------------- comments

def strip_comments(src):
    """Drops // and /* */ comments (not doc comments' attribute forms, which
    the pretty printer never emits) while leaving strings, chars and
    lifetimes alone."""
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
            continue
        if src.startswith("/*", i):
            depth, i = 1, i + 2
            while i < n and depth:
                if src.startswith("/*", i):
                    depth, i = depth + 1, i + 2
                elif src.startswith("*/", i):
                    depth, i = depth - 1, i + 2
                else:
                    i += 1
            out.append(" ")
            continue
        m = re.match(r'(?:b|c)?r(#*)"', src[i:]) if c in "bcr" and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == "_")) else None
        if m:
            end = src.find('"' + m.group(1), i + m.end())
            end = n if end < 0 else end + 1 + len(m.group(1))
            out.append(src[i:end])
            i = end
            continue
        if c == '"':
            j = i + 1
            while j < n and src[j] != '"':
                j += 2 if src[j] == "\\" else 1
            out.append(src[i:j + 1])
            i = j + 1
            continue
        if c == "'":
            m = re.match(r"'(?:\\(?:u\{[0-9a-fA-F_]*\}|x..|.)|[^\\'])'", src[i:], re.S)
            if m:
                out.append(m.group(0))
                i += m.end()
                continue
        out.append(c)
        i += 1
    return "".join(out)


def squeeze(code):
    """Code with comments dropped and whitespace runs made single spaces;
    blank lines go."""
    lines = []
    for line in strip_comments(code).splitlines():
        line = " ".join(line.split())
        if line:
            lines.append(line)
    return lines


# ------------------------------------------------------------------ markers

MARKER = re.compile(r"/\*E:\s*(.*?)\s*\*/", re.S)


def markers(src):
    """(line, column, message) for every `/*E: message*/`, pointing at the
    first token after it (columns count characters, from 1)."""
    expected = []
    for m in MARKER.finditer(src):
        j = m.end()
        while True:
            while j < len(src) and src[j].isspace():
                j += 1
            nxt = MARKER.match(src, j)
            if not nxt:
                break
            j = nxt.end()
        line = src.count("\n", 0, j) + 1
        col = j - (src.rfind("\n", 0, j) + 1) + 1
        expected.append((line, col, m.group(1)))
    return expected


# ------------------------------------------------------------------- checks

def check_compiles(cc, fixture):
    proc = cc.compile(fixture)
    errors = diagnostics(proc.stderr)
    if proc.returncode != 0 or errors:
        raise CheckFailed(f"{fixture.name} does not compile:\n{rendered(proc.stderr)}")


def check_expansion(cc, fixture, expected):
    got = squeeze(cc.expand(fixture))
    want = squeeze(cc.expand(expected))
    # Whitespace inside a line depends on token spacing, which the macro is
    # free to choose; compare with it removed, show the diff with it kept.
    if ["".join(l.split()) for l in got] == ["".join(l.split()) for l in want]:
        return
    if "".join("".join(got).split()) == "".join("".join(want).split()):
        return
    diff = list(difflib.unified_diff(want, got, expected.name, fixture.name + " (expanded)",
                                     lineterm="", n=2))
    if len(diff) > 150:
        diff = diff[:150] + [f"... ({len(diff) - 150} more diff lines)"]
    raise CheckFailed("expansion differs:\n" + "\n".join(diff))


DOC_LINKS = [
    # (page under doc/<crate>/, C name)
    ("fn.length.html", "quillax_strlen"),
    ("fn.strlen.html", "strlen"),
    ("fn.pick.html", None),  # pub(crate): no page
    ("fn.type.html", "r#type"),
    ("fn.naive.html", "na%C3%AFve"),
    ("fn.kitchen.html", "qx_kitchen"),
    ("fn.add_one.html", "qx_add_one"),
    ("struct.Ctx.html", "ctx_get"),
    ("struct.Ctx.html", "ctx_pinned"),
]
DOC_ALIASES = ["quillax_strlen", "ctx_get", "naïve", "r#type", "r#match", "qx_add_one"]


def check_docs(cc, fixture):
    out = cc.doc(fixture)
    crate = out / fixture.stem
    problems = []
    for page, name in DOC_LINKS:
        path = crate / page
        if name is None:
            if path.exists():
                problems.append(f"{page} should not exist")
            continue
        if not path.exists():
            problems.append(f"{page} missing")
            continue
        href = f'href="{MANUAL}{name}.html"'
        if href not in path.read_text(encoding="utf-8"):
            problems.append(f"{page} lacks {href}")
    index = list((out / "search.index" / "name").glob("*.js")) or list(out.glob("search-index*.js"))
    if not index:
        problems.append("no search index found")
    text = "".join(p.read_text(encoding="utf-8") for p in index)
    for alias in DOC_ALIASES:
        # The index may write non-ASCII names as `\xNN` escapes of their bytes.
        escaped = "".join(chr(b) if b < 0x80 else f"\\x{b:02x}" for b in alias.encode())
        if alias not in text and escaped not in text:
            problems.append(f"alias {alias!r} not in the search index")
    if problems:
        raise CheckFailed("docs: " + "; ".join(problems))


def check_errors(cc, fixture):
    src = fixture.read_text(encoding="utf-8")
    want = markers(src)
    if not want:
        raise CheckFailed(f"{fixture.name} has no /*E: */ markers")
    proc = cc.compile(fixture)
    got = diagnostics(proc.stderr)
    missing = list(want)
    unexpected = []
    for g in got:
        if g in missing:
            missing.remove(g)
        else:
            unexpected.append(g)
    if missing or unexpected:
        lines = src.splitlines()

        def show(e):
            line, col, msg = e
            where = f"{line}:{col}" if line else "?"
            ctx = lines[line - 1].strip() if line and line <= len(lines) else ""
            return f"  {where} {msg!r}    | {ctx}"

        report = []
        if missing:
            report.append("expected but not reported:")
            report += [show(e) for e in sorted(missing, key=str)]
        if unexpected:
            report.append("reported but not expected:")
            report += [show(e) for e in sorted(unexpected, key=str)]
        raise CheckFailed("\n".join(report))


HOST = "docs.example.org"
HOST_FIXTURE = """use quillax_macros::corresponds;

#[corresponds(strlen)]
pub fn len() {}
"""


def check_manual_host(root, work):
    # A target dir of its own: the main build's stays as it is.
    target = Path(work) / "host-target"
    env = {"QUILLAX_MANUAL_HOST": HOST}
    if shutil.which("clang++"):
        env["CXX"] = "clang++"
    macro = build_macro(root, env, target)
    fixture = Path(work) / "manual_host.rs"
    fixture.write_text(HOST_FIXTURE, encoding="utf-8")
    got = Compiler(macro, work).expand(fixture)
    link = f"https://{HOST}/docs/manmaster/man3/strlen.html"
    if link not in got or MANUAL in got:
        raise CheckFailed(f"with QUILLAX_MANUAL_HOST={HOST} the expansion lacks {link}:\n{got}")

    proc = cargo_build(root, {"QUILLAX_MANUAL_HOST": "bad host"}, target)
    if proc.returncode == 0:
        raise CheckFailed("a build with QUILLAX_MANUAL_HOST='bad host' succeeded")
    if "QUILLAX_MANUAL_HOST" not in proc.stderr:
        raise CheckFailed("the failed build with a bad host does not name QUILLAX_MANUAL_HOST:\n"
                          + proc.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-k", default="", help="run only checks whose name contains this")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("-v", action="store_true", help="print passing checks too")
    ap.add_argument("--root", default=str(ROOT), help="crate to build (default: this repository)")
    ap.add_argument("--macro", help="use this built proc-macro library instead of building")
    args = ap.parse_args()

    try:
        if args.macro:
            macro = str(Path(args.macro).resolve())
            check_loads(macro)
        else:
            macro = build_macro(args.root)
    except CheckFailed as e:
        print(f"FAIL build: {e}")
        return 1

    work = tempfile.mkdtemp(prefix="quillax-e2e-")
    cc = Compiler(macro, work)
    good = FIXTURES / "good.rs"
    checks = [
        ("good: compiles", lambda: check_compiles(cc, good)),
        ("good: compiles (edition 2024)",
         lambda: check_compiles(Compiler(macro, work, "2024"), good)),
        ("good: expansion", lambda: check_expansion(cc, good, FIXTURES / "good.expected.rs")),
        ("good: docs", lambda: check_docs(cc, good)),
        ("expand_only: expansion", lambda: check_expansion(
            cc, FIXTURES / "expand_only.rs", FIXTURES / "expand_only.expected.rs")),
    ]
    for bad in sorted(FIXTURES.glob("bad_*.rs")):
        checks.append((f"{bad.stem}: errors", lambda bad=bad: check_errors(cc, bad)))
    if not args.macro:
        checks.append(("manual host setting", lambda: check_manual_host(args.root, work)))

    failed = 0
    ran = 0
    for name, fn in checks:
        if args.k not in name:
            continue
        ran += 1
        try:
            fn()
            if args.v:
                print(f"ok   {name}")
        except CheckFailed as e:
            failed += 1
            print(f"FAIL {name}\n{e}\n")
    print(f"e2e: {ran - failed}/{ran} checks passed" + (f" (work dir {work})" if args.keep else ""))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
