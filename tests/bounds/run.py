#!/usr/bin/env python3
"""Huge inputs through the real compiler: `#[corresponds]` on functions of a
million tokens, a hundred thousand statements or chain links, and
expressions, types and patterns nested a hundred thousand deep.

Each case gives its documented result or fails the run:
  * expand: the attribute accepts the function (it compiles; where rustc's
    own analysis is too slow for the size, it expands with -Zno-analysis);
  * nesting: exactly one error, "nesting too deep: the attribute follows at
    most 512 levels", on a token of the nesting at a depth between 100 and
    513 (one nesting level per source line, so the line tells the depth);
and never a crash of the compiler: no signal, no ICE, no macro panic.

Every run has a control: the same source without the attribute, compiled
the same way. When the control fails too (rustc's own parser overflows its
stack on deep nesting long before a hundred thousand levels), the size is
bisected to the largest rustc takes, and the attribute is tested there.
Nesting cases run twice: with rustc's default stack at that limit, and
with RUST_MIN_STACK raised so that rustc parses the full depth and the
attribute really meets it.

Times are printed for size N and N/10 so that the growth shows; nothing is
asserted on them.

Usage: run.py [-k SUBSTRING] [-j JOBS] [--keep] [--macro LIB.so]
Stdlib only. Honours CARGO, RUSTC and CARGO_TARGET_DIR (default build/cargo).
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent


# The end-to-end checks' helpers: building the macro, reading diagnostics.
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import run as e2e  # noqa: E402

RUSTC = os.environ.get("RUSTC", "rustc")
NESTING = "nesting too deep: the attribute follows at most 512 levels"
# Enough for rustc to parse a hundred thousand levels (it takes well under
# a GiB at that depth); only the pages touched are ever allocated.
BIG_STACK = str(4 << 30)
TIMEOUT = 150  # seconds, per rustc run


# ------------------------------------------------------------------ sources

PRELUDE = """//! Bounds case {name}.
#![deny(missing_docs)]
#![allow(unused, unused_parens, unused_braces, unused_mut, dead_code, non_snake_case)]
#![allow(clippy::all)]
"""


@dataclass
class Source:
    text: str
    first_level_line: int = 0  # line of nesting level 1 (nesting cases)


def function(name, params, ret, attr):
    head = PRELUDE.format(name=name)
    # The control has a doc line of its own where the attribute stood.
    head += f"#[quillax_macros::corresponds(qx_{name})]\n" if attr else "/// Control.\n"
    head += f"pub fn {name}({params}){ret} {{\n"
    return head, "}\n"


def flat_source(name, attr, n, params, ret, lines):
    head, tail = function(name, params, ret, attr)
    return Source(head + "".join(lines(n)) + tail)


def nested_source(name, attr, n, shape):
    """shape: (before, opener(i), core, closer, after); level i's opener
    stands alone on its line."""
    before, opener, core, closer, after = shape
    head, tail = function(name, "x: u8", "", attr)
    text = head + before + "\n"
    first = text.count("\n") + 1
    parts = [text]
    parts.extend(opener(i) + "\n" for i in range(n))
    parts.append(core + closer * n + after + "\n" + tail)
    return Source("".join(parts), first)


def tokens_lines(n):
    # `1,` is two tokens: a million tokens for n = 1_000_000.
    count = n // 2
    yield f"    let a: [u8; {count}] = [\n"
    row = "1, " * 50 + "\n"
    for _ in range(count // 50):
        yield row
    yield "1, " * (count % 50) + "\n"
    yield "    ];\n    a[0]\n"


# Cheap for rustc's later passes: a branch per statement (an `if`, an
# overflow check of `>>`) makes its borrow check take minutes at 100k.
STATEMENTS = [
    "    s += 1;\n",
    "    let t = s;\n",
    "    s ^= t;\n",
    "    let _ = (s, t);\n",
]


def statements_lines(n):
    yield "    let mut s = 0u64;\n    let mut t = 1u64;\n"
    for i in range(n):
        yield STATEMENTS[i % len(STATEMENTS)]
    yield "    s\n"


def chain_lines(link, per_row):
    """n links of `link` after `s`, `per_row` to a line."""
    def lines(n):
        yield "    let s = 1u64;\n    s"
        row = link * per_row + "\n"
        for _ in range(n // per_row):
            yield row
        yield link * (n % per_row) + "\n"
    return lines


plus_lines = chain_lines(" + s", 50)
methods_lines = chain_lines(".clone()", 25)


def attributes_lines(n):
    yield "    let s = 1u64;\n"
    for i in range(n):
        yield "    #[allow(unused)]\n" if i % 2 else "    #[cfg_attr(any(), x)]\n"
    yield "    s\n"


def params_source(name, attr, n):
    # n parameters and n where-predicates.
    head, tail = function(name, "", "", attr)
    head = head[:head.rindex("pub fn")]
    parts = [head, f"pub fn {name}<T>(\n"]
    parts += [f"    _a{i}: T,\n" for i in range(n)]
    parts.append(") -> u64\nwhere\n")
    parts += [f"    T: {('Copy', 'Clone', 'Sized')[i % 3]},\n" for i in range(n)]
    parts.append("{\n    0\n}\n")
    return Source("".join(parts))


def cycle(*openers):
    return lambda i: openers[i % len(openers)]


# --------------------------------------------------------------------- cases

@dataclass
class Case:
    name: str
    size: int
    expect: str  # "expand" or "nesting"
    make: object  # (name, attr, n) -> Source
    # "full": rustc --emit=metadata (the expansion type-checks; missing_docs
    # is denied, so the added docs are there); "expand": -Zno-analysis.
    mode: str = "full"
    big_stack: bool = False
    note: str = ""
    show_expansion: bool = False  # also check the printed doc attributes


def flat(name, size, lines, params="", ret=" -> u64", **kw):
    return Case(name, size, "expand",
                lambda nm, attr, n: flat_source(nm, attr, n, params, ret, lines), **kw)


# rustc 1.95 (x86_64, default 8 MiB stack) overflows its stack while parsing,
# before any attribute runs, beyond about: 778 nested blocks, 857 matches,
# 1034 arrays, 1113 closures, 1174 `return`s, 1187 parentheses or tuples,
# 2407 tuple patterns, 2724 assignments, 4359 unary operators, 5189 calls,
# 5287 casts, 5580 reference patterns, 6069 generic arguments, 12123 types.
# It parses 100k links of a `+` or method chain, postfix operators or
# else-ifs, but its passes after expansion overflow beyond 5287 links of a
# `+` or method chain, 15930 postfix operators, 53913 else-ifs. The default-stack rows find the
# current limit by bisection.
SHAPES = [
    # name, expect, shape, big-stack size, note
    ("parentheses", "nesting", ("    let _ = ", cycle("("), "x", ")", ";"), 100_000, ""),
    ("blocks", "nesting", ("    let _ = ", cycle("{"), "x", "}", ";"), 10_000,
     # 30k nested blocks take rustc 20 s and 7.5 GB without the attribute.
     "rustc's parser is quadratic in time and memory on nested blocks"),
    ("arrays", "nesting", ("    let _ = ", cycle("["), "x", "]", ";"), 100_000, ""),
    ("tuples", "nesting", ("    let _ = ", cycle("("), "x", ",)", ";"), 100_000, ""),
    ("calls", "nesting", ("    let _ = ", cycle("Some("), "x", ")", ";"), 10_000,
     # 48k nested calls take rustc 30 s without the attribute.
     "rustc's expansion is quadratic on nested calls"),
    # A closure's body follows its head in a loop: no nesting level.
    ("closures", "expand", ("    let _ = ", cycle("|y|", "move |z: u8|", "||"), "x", "", ";"),
     20_000,
     # 100k nested closures take rustc over 40 s without the attribute.
     "rustc's expansion is quadratic on nested closures"),
    # Prefix operators are read in a loop too.
    ("unary operators", "expand", ("    let _ = ", cycle("-", "!", "*", "&", "&mut "), "x", "", ";"),
     100_000, ""),
    ("generic arguments", "nesting",
     ("    let _: ", cycle("Option<", "Vec<", "Result<u8,"), "u8", ">", " = None;"), 100_000, ""),
    ("types", "nesting", None, 20_000,  # type_shape()
     # 100k nested types take rustc 20 s without the attribute.
     "rustc's expansion is quadratic on nested types"),
    ("tuple patterns", "nesting", ("    let ", cycle("("), "y", ",)", " = x;"), 100_000, ""),
    ("reference patterns", "nesting", ("    let ", cycle("&", "&mut "), "y", "", " = x;"),
     100_000, ""),
    ("matches", "nesting", ("    let _ = ", cycle("match x { _ => "), "x", " }", ";"), 10_000,
     # 100k nested matches take rustc 80 s without the attribute.
     "rustc's expansion is quadratic on nested matches"),
    ("else-if chains", "expand", ("    let _ = ", cycle("if x > 1 { x } else "), "{ x }", "", ";"),
     100_000, ""),
    ("assignments", "expand", ("    let mut y = x;\n    let _ = ", cycle("y = ", "y += "), "x", "", ";"),
     100_000, ""),
    # `return`, `break`, `yield` and assignments are operators to the
    # parser: read in a loop, like an else-if chain.
    ("returns", "expand", ("    let _ = ", cycle("return ", "break ", "yield "), "x", "", ";"),
     100_000, ""),
    ("postfix chains", "expand", ("    let _ = x", cycle("[0]", ".0", "?", ".f::<u8>()", ".0.1", ".await"),
                                  "", "", ";"), 100_000, ""),
    ("casts", "expand", ("    let _ = x", cycle(" as u8", " as u16"), "", "", ";"), 100_000, ""),
]


def type_shape():
    kinds = [("&", ""), ("[", "]"), ("(", ",)"), ("*const ", ""), ("&'static mut ", ""),
             ("Box<", ">")]

    def make(nm, attr, n):
        head, tail = function(nm, "x: u8", "", attr)
        text = head + "    let _: \n"
        first = text.count("\n") + 1
        parts = [text]
        closers = []
        for i in range(n):
            o, c = kinds[i % len(kinds)]
            parts.append(o + "\n")
            closers.append(c)
        parts.append("u8" + "".join(reversed(closers)) + ";\n" + tail)
        return Source("".join(parts), first)

    return make


def cases():
    out = [
        flat("tokens", 1_000_000, tokens_lines, ret=" -> u8"),
        flat("statements", 100_000, statements_lines, show_expansion=True),
        # rustc's own passes after expansion recurse along the chain: with its
        # default stack they take a few thousand links (bisected), with a big
        # one a hundred thousand, but its type check is then slow (15 s for
        # `+`, 270 s for method calls), so those rows only expand.
        # rustc is quadratic in the attributes of one statement: 100k take
        # it 35 s without the attribute.
        flat("attributes", 10_000, attributes_lines),
        # rustc takes at most 65535 parameters.
        Case("parameters", 65_535, "expand", params_source),
        flat("chained plus", 100_000, plus_lines),
        flat("chained plus", 100_000, plus_lines, mode="expand", big_stack=True),
        flat("chained methods", 100_000, methods_lines),
        flat("chained methods", 100_000, methods_lines, mode="expand", big_stack=True),
    ]
    for name, expect, shape, big, note in SHAPES:
        make = type_shape() if name == "types" else (
            lambda nm, attr, n, shape=shape: nested_source(nm, attr, n, shape))
        out.append(Case(name, 100_000, expect, make, mode="expand"))
        out.append(Case(name, big, expect, make, mode="expand", big_stack=True, note=note))
    return out


# ------------------------------------------------------------------ running

@dataclass
class Run:
    ok: bool  # rustc exited normally without errors
    crashed: str  # why it counts as a crash of the compiler, or ""
    errors: list  # (line, column, message)
    seconds: float
    stderr: str
    stdout: str = ""


def ident(name):
    return "".join(ch if ch.isalnum() else "_" for ch in name)


class Runner:
    def __init__(self, macro, work):
        self.macro = macro
        self.work = Path(work)

    def compile(self, case, attr, n, printed=False):
        nm = ident(case.name)
        src = case.make(nm, attr, n)
        tag = f"{nm}_{n}_{'attr' if attr else 'ctl'}_{'big' if case.big_stack else 'std'}"
        path = self.work / f"{tag}.rs"
        path.write_text(src.text, encoding="utf-8")
        cmd = [RUSTC, "--edition", "2021", "--crate-type", "lib", "--crate-name", nm,
               "--extern", "quillax_macros=" + self.macro, "--error-format=json"]
        env = {"RUSTC_BOOTSTRAP": "1", "RUST_MIN_STACK": BIG_STACK if case.big_stack else None,
               "RUST_BACKTRACE": None}
        if printed:
            cmd += ["-Zunpretty=expanded"]
        elif case.mode == "full":
            cmd += ["--emit=metadata", "-o", str(self.work / f"{tag}.rmeta")]
        else:
            cmd += ["-Zno-analysis"]
        cmd.append(str(path))
        full_env = dict(os.environ)
        for k, v in env.items():
            if v is None:
                full_env.pop(k, None)
            else:
                full_env[k] = v
        start = time.monotonic()
        try:
            proc = subprocess.run(cmd, env=full_env, capture_output=True, text=True,
                                  timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return Run(False, f"timed out after {TIMEOUT} s", [], time.monotonic() - start, ""), src
        finally:
            path.unlink(missing_ok=True)
        seconds = time.monotonic() - start
        errors = e2e.diagnostics(proc.stderr)
        crashed = ""
        text = e2e.rendered(proc.stderr)
        if proc.returncode < 0:
            crashed = f"killed by signal {-proc.returncode}"
        elif proc.returncode not in (0, 1):
            crashed = f"exit status {proc.returncode}"
        if "overflowed its stack" in text:
            crashed = "stack overflow"
        elif "internal compiler error" in text:
            crashed = "internal compiler error"
        elif "proc macro panicked" in text or "panicked at" in text:
            crashed = "proc macro panicked"
        ok = proc.returncode == 0 and not errors and not crashed
        return Run(ok, crashed, errors, seconds, text, proc.stdout), src


@dataclass
class Row:
    case: str
    stack: str
    size: int
    result: str
    seconds: float
    control: float
    failed: bool
    note: str = ""


def check_result(case, run, src, n):
    """(failed, result text)."""
    if run.crashed:
        return True, f"CRASH ({run.crashed}): {first_line(run.stderr)}"
    if case.expect == "expand":
        if run.ok:
            return False, "expands"
        return True, "REJECTED: " + "; ".join(f"{l}:{c} {m}" for l, c, m in run.errors[:3])
    if run.ok:
        return True, "ACCEPTED, expected the nesting error"
    if len(run.errors) != 1 or run.errors[0][2] != NESTING:
        return True, "WRONG ERRORS: " + "; ".join(f"{l}:{c} {m}" for l, c, m in run.errors[:3])
    line, col, _ = run.errors[0]
    depth = (line or 0) - src.first_level_line + 1
    if not 100 <= depth <= min(513, n):
        return True, f"nesting error at line {line} (depth {depth}), not where the bound is reached"
    return False, f"nesting error at depth {depth}"


def first_line(text):
    for line in text.splitlines():
        if line.strip():
            return line.strip()[:120]
    return ""


def rustc_takes(runner, case, n):
    ctl, _ = runner.compile(case, False, n)
    return ctl.ok, ctl


def bisect_limit(runner, case, hi):
    """Largest size below `hi` the control compiles, to about 1%."""
    lo = 16
    ok, _ = rustc_takes(runner, case, lo)
    if not ok:
        return 0
    while hi - lo > max(1, lo // 100):
        mid = (lo + hi) // 2
        if rustc_takes(runner, case, mid)[0]:
            lo = mid
        else:
            hi = mid
    return lo


def run_case(runner, case):
    """Rows for one case: its size (or rustc's limit below it) and, for the
    full-size rows, a tenth of it for comparison."""
    rows = []
    stack = "big" if case.big_stack else "default"
    n = case.size
    ok, ctl = rustc_takes(runner, case, n)
    note = case.note
    if not ok:
        if not ctl.crashed:
            return [Row(case.name, stack, n, "control fails: " + first_line(ctl.stderr),
                        0, ctl.seconds, True, note)]
        why = ctl.crashed
        limit = bisect_limit(runner, case, n)
        if limit == 0:
            return [Row(case.name, stack, n, f"rustc fails even on tiny inputs: {why}",
                        0, ctl.seconds, True)]
        # A margin below the edge, for stack-layout noise between runs.
        n = max(16, limit * 97 // 100)
        ok, ctl = rustc_takes(runner, case, n)
        if not ok:
            return [Row(case.name, stack, n, "control fails: " + first_line(ctl.stderr),
                        0, ctl.seconds, True)]
        note = f"rustc takes up to {limit:,} ({why} beyond)" + (f"; {note}" if note else "")
    sizes = [n] if not case.big_stack and n != case.size else [n, n // 10]
    for i, size in enumerate(sizes):
        if i:
            ok, ctl = rustc_takes(runner, case, size)
        run, src = runner.compile(case, True, size)
        failed, result = check_result(case, run, src, size)
        if not failed and case.show_expansion and i == 0:
            failed, result = check_printed(runner, case, size, result)
        rows.append(Row(case.name, stack, size, result, run.seconds, ctl.seconds, failed,
                        note if i == 0 else ""))
    return rows


def check_printed(runner, case, n, result):
    nm = ident(case.name)
    run, _ = runner.compile(case, True, n, printed=True)
    link = f"https://www.quillax.org/docs/manmaster/man3/qx_{nm}.html"
    want = [f'#[doc = "This corresponds to [`qx_{nm}`]({link})."]',
            f'#[doc(alias = "qx_{nm}")]']
    # The printer may break a long attribute over lines.
    printed = "".join(run.stdout.split())
    missing = [w for w in want if "".join(w.split()) not in printed]
    if run.crashed or missing:
        return True, f"printed expansion lacks {missing or run.crashed}"
    return False, result + ", docs printed"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-k", default="", help="run only cases whose name contains this")
    ap.add_argument("-j", type=int, default=min(8, os.cpu_count() or 4), help="parallel runs")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("--macro", help="use this built proc-macro library instead of building")
    args = ap.parse_args()

    started = time.monotonic()
    try:
        if args.macro:
            macro = str(Path(args.macro).resolve())
            e2e.check_loads(macro)
        else:
            target = os.environ.get("CARGO_TARGET_DIR", str(ROOT / "build" / "cargo"))
            macro = e2e.build_macro(str(ROOT), target_dir=target)
    except e2e.CheckFailed as e:
        print(f"FAIL build: {e}")
        return 1

    work = tempfile.mkdtemp(prefix="quillax-bounds-")
    runner = Runner(macro, work)
    todo = [c for c in cases() if args.k in c.name]
    order = sorted(range(len(todo)), key=lambda i: (todo[i].big_stack, todo[i].size),
                   reverse=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.j) as pool:
        futures = {i: pool.submit(run_case, runner, todo[i]) for i in order}
        rows = [r for i in range(len(todo)) for r in futures[i].result()]

    print_table(rows)
    failed = [r for r in rows if r.failed]
    print(f"\nbounds: {len(rows) - len(failed)}/{len(rows)} rows as documented "
          f"({time.monotonic() - started:.0f} s)")
    if args.keep:
        print(f"work dir {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


def print_table(rows):
    head = ("case", "stack", "size", "result", "time", "rustc alone")
    cells = [head] + [(r.case, r.stack, f"{r.size:,}", ("FAIL " if r.failed else "") + r.result,
                       f"{r.seconds:.2f}s", f"{r.control:.2f}s") for r in rows]
    widths = [max(len(c[i]) for c in cells) for i in range(len(head))]
    for i, c in enumerate(cells):
        print("  ".join(s.ljust(w) for s, w in zip(c, widths)).rstrip())
        if i == 0:
            print("  ".join("-" * w for w in widths))
    notes = [(r.case, r.stack, r.note) for r in rows if r.note]
    if notes:
        print()
        for case, stack, note in notes:
            print(f"  {case} ({stack} stack): {note}")


if __name__ == "__main__":
    sys.exit(main())
