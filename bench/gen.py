#!/usr/bin/env python3
"""Generates the benchmark's workload: a wrapper crate of N functions.

The functions look like the wrappers of a C library: free functions and
methods in impl blocks, pub / pub(crate) / private, unsafe ones, generics
with bounds and where-clauses, doc comments and other attributes, bodies of
3 to 30 statements (calls into an extern block, match, closures, `?`,
loops, unsafe blocks, macros). Each carries `#[corresponds(NAME)]`, except
in the "none" variant, which has no attribute at all.

  gen.py --n 1000 --out DIR --macro PATH [--variant quillax|walk|identity|none]

writes DIR/Cargo.toml (the dependency points at PATH, renamed to
quillax-macros so that the source is the same for every attribute crate),
DIR/src/lib.rs, and DIR/largest.rs: the workload's largest function without
its attribute, with its C name on the first line as a comment.
Output is deterministic for a given N.
"""

import argparse
import os
import random

# Statements that only touch the body's locals: `data: &[u8]`, `n: usize`,
# `acc: u64` and `out: Vec<u8>`. Those with `?` go only where the function
# returns Result.
PLAIN = [
    "acc = acc.wrapping_add(unsafe {{ sys::qxb_probe(n as c_int) }} as u64);",
    "for (i, b) in data.iter().enumerate() {{\n        if *b == 0 {{\n            break;\n        }}\n"
    "        acc = acc.wrapping_add((*b as u64) << (i % 8));\n    }}",
    "match data.first() {{\n        Some(&b) if b > 0x7f => acc ^= b as u64,\n"
    "        Some(b) => out.push(*b),\n        None => acc = acc.wrapping_mul({k}),\n    }}",
    "let k = acc;\n    let mix = move |x: u8| (x as u64).wrapping_mul({k}) ^ k;\n"
    "    acc = data.iter().copied().map(mix).fold(acc, |a, v| a ^ v);",
    "while acc > 1 << 40 {{\n        acc >>= 3;\n    }}",
    "let mut i = 0usize;\n    loop {{\n        if i >= n.min(data.len()) {{\n            break;\n        }}\n"
    "        out.push(data[i].wrapping_add({k}));\n        i += 1;\n    }}",
    "if out.len() > n {{\n        out.truncate(n);\n    }} else if out.is_empty() {{\n"
    "        out.extend_from_slice(&data[..data.len().min({k})]);\n    }}",
    "unsafe {{\n        let p = out.as_mut_ptr();\n        if !p.is_null() && out.len() > 1 {{\n"
    "            *p = (*p).wrapping_add(acc as u8);\n        }}\n    }}",
    "let parts: Vec<&[u8]> = data.split(|&b| b == b',').collect();\n    acc += parts.len() as u64;",
    "match acc % 4 {{\n        0 => acc += 1,\n        1 | 2 => {{\n            acc *= 3;\n        }}\n"
    "        _ => acc = acc.rotate_left({k}),\n    }}",
    "let found = out.iter().position(|&b| b == 0).map(|p| p as u64).unwrap_or(acc);\n    acc ^= found;",
    "let label = format!(\"{{}}:{{}}-{k}\", n, acc);\n    out.extend_from_slice(label.as_bytes());",
    "if let Some(last) = out.last_mut() {{\n        *last ^= 0x20;\n    }}",
    "let table = [1u64, 2, 3, {k}];\n    acc += table.iter().sum::<u64>();",
    "let pair = (acc, n);\n    let (a, b) = pair;\n    acc = a ^ b as u64;",
    "'outer: for i in 0..n.min(8) {{\n        for j in 0..i {{\n            if (i * j) % 7 == {k} % 7 {{\n"
    "                continue 'outer;\n            }}\n            acc += j as u64;\n        }}\n    }}",
    "debug_assert!(acc != u64::MAX || n > {k}, \"overflow in {{}}\", n);",
    "let flags = Flags::from_bits(acc as u32 & 0x{k:x});\n    if flags.contains(Flags::NONBLOCK) {{\n"
    "        acc |= 1;\n    }}",
    "let mut scratch = [0u8; {k}];\n    let len = unsafe {{ sys::qxb_fill(scratch.as_mut_ptr().cast::<c_void>(), scratch.len()) }};\n"
    "    out.extend_from_slice(&scratch[..len.min(scratch.len())]);",
    "let e = Error {{ code: (acc % 128) as i32 }};\n    if e.code == {k} {{\n        acc += e.code as u64;\n    }}",
    "let name = CString::new(\"qx-{k}\").unwrap_or_default();\n"
    "    acc += unsafe {{ sys::qxb_strlen(name.as_ptr()) }} as u64;",
    "let sum: u64 = data\n        .chunks(2)\n        .filter(|c| c.len() == 2)\n        .map(|c| u64::from(c[0]) * 256 + u64::from(c[1]))\n"
    "        .sum();\n    acc = acc.wrapping_add(sum);",
    "let idx = match n {{\n        0 => 0,\n        1..=9 => 1,\n        10 | 20 | 30 => 2,\n        _ if n > {k} => 3,\n"
    "        _ => 4,\n    }};\n    acc += idx;",
    "let r: &mut u64 = &mut acc;\n    *r = r.wrapping_sub({k});",
]

RESULT = [
    "let r = cvt(unsafe {{ sys::qxb_call(n as c_int, out.as_mut_ptr().cast()) }})?;\n    acc += r as u64;",
    "let s = std::str::from_utf8(&out).map_err(|_| Error::from_code(-84))?;\n    acc += s.len() as u64;",
    "acc = acc.checked_add(n as u64).ok_or(Error::from_code(-75))?;",
    "let parse = |b: &[u8]| -> Result<u64> {{\n        let v = cvt(b.len() as c_int)?;\n        Ok(v as u64 + {k})\n    }};\n"
    "    acc += parse(data)?;",
    "if acc == {k} {{\n        return Err(Error::from_code(-{k}));\n    }}",
    "let fd = Fd::open(data, Mode::Read)?;\n    acc += fd.raw() as u64;",
]

DOCS = [
    "Wraps the C call of the same name; see its manual page for details.",
    "Returns the number of bytes processed, or the C library's error code.",
    "Reads from `data` and writes the converted bytes to an internal buffer.",
    "The C function is thread-safe; this wrapper adds no locking of its own.",
    "Fails with [`Error`] when the C call reports a negative status.",
    "Accepts any byte slice; an empty slice is passed as a null pointer.",
]

ATTRS = [
    "#[inline]",
    "#[must_use]",
    "#[allow(clippy::needless_range_loop)]",
    "#[cfg_attr(not(test), inline)]",
    "#[track_caller]",
    "#[deprecated(since = \"0.2.0\", note = \"use the safe variant\")]",
]

PRELUDE = """#![allow(unused, deprecated, clippy::all)]
//! Generated benchmark workload: {n} wrappers of an imaginary C library.

use std::ffi::{{c_char, c_int, c_void, CStr, CString}};
{use_line}
mod sys {{
    use std::ffi::{{c_char, c_int, c_void}};

    extern "C" {{
        pub fn qxb_probe(n: c_int) -> c_int;
        pub fn qxb_call(n: c_int, buf: *mut c_void) -> c_int;
        pub fn qxb_fill(buf: *mut c_void, len: usize) -> usize;
        pub fn qxb_strlen(s: *const c_char) -> usize;
        pub fn qxb_open(path: *const u8, len: usize, mode: c_int) -> c_int;
    }}
}}

#[derive(Debug, Clone, PartialEq, Eq)]
pub struct Error {{
    code: i32,
}}

impl Error {{
    pub fn from_code(code: i32) -> Error {{
        Error {{ code }}
    }}
}}

pub type Result<T> = std::result::Result<T, Error>;

fn cvt(r: c_int) -> Result<c_int> {{
    if r < 0 {{
        Err(Error::from_code(r))
    }} else {{
        Ok(r)
    }}
}}

#[derive(Clone, Copy, PartialEq, Eq)]
pub struct Flags(u32);

impl Flags {{
    pub const NONBLOCK: Flags = Flags(4);
    pub fn from_bits(bits: u32) -> Flags {{
        Flags(bits)
    }}
    pub fn contains(self, other: Flags) -> bool {{
        self.0 & other.0 == other.0
    }}
}}

pub enum Mode {{
    Read,
    Write,
}}

pub struct Fd(c_int);

impl Fd {{
    fn open(path: &[u8], mode: Mode) -> Result<Fd> {{
        let m = match mode {{
            Mode::Read => 0,
            Mode::Write => 1,
        }};
        cvt(unsafe {{ sys::qxb_open(path.as_ptr(), path.len(), m) }}).map(Fd)
    }}
    fn raw(&self) -> c_int {{
        self.0
    }}
}}
"""

HANDLE = """
/// A handle of the C library (group {g}).
pub struct Handle{g} {{
    raw: *mut c_void,
    buf: Vec<u8>,
    flags: u32,
}}
"""


class Fn:
    def __init__(self, text, c_name, size):
        self.text = text  # without the attribute line
        self.c_name = c_name
        self.size = size


def make_fn(rng, i, method, indent):
    """One wrapper function; returns (attribute line, Fn)."""
    c_name = "qx_{}_{}".format(rng.choice(["ctx", "buf", "io", "str", "net", "map"]), i)
    rust_name = "op_{}".format(i)
    kind = rng.random()
    returns = rng.choice(["Result<u64>", "Result<Vec<u8>>", "Result<()>", "u64", "usize", "bool"])
    fallible = returns.startswith("Result")

    generics = ""
    where = ""
    params = []
    setup = []
    if method:
        recv = rng.choice(["&self", "&mut self"])
        params.append(recv)
    unsafe = kind < 0.12
    if unsafe:
        params += ["ptr: *const u8", "len: usize", "n: usize"]
        setup.append("let data: &[u8] = unsafe { std::slice::from_raw_parts(ptr, len) };")
    elif kind < 0.35:
        generics = "<T: AsRef<[u8]> + ?Sized>"
        params += ["input: &T", "n: usize"]
        setup.append("let data: &[u8] = input.as_ref();")
    elif kind < 0.5:
        generics = "<'a, T, F>"
        params += ["input: &'a T", "n: usize", "mut pred: F"]
        where = "\nwhere\n    T: AsRef<[u8]> + ?Sized + 'a,\n    F: FnMut(u8) -> bool,\n"
        setup.append("let data: &'a [u8] = input.as_ref();")
    else:
        params += ["data: &[u8]", "n: usize"]
    setup.append("let mut acc: u64 = {};".format(rng.randrange(1, 1000)))
    setup.append("let mut out: Vec<u8> = Vec::with_capacity(n.min(4096));")
    if method:
        setup.append("acc ^= self.flags as u64 + self.buf.len() as u64;")

    count = rng.randrange(1, 28)  # 2 to 4 set-up statements come on top
    pool = PLAIN + RESULT if fallible else PLAIN
    body = list(setup)
    for _ in range(count):
        k = rng.randrange(1, 60)
        body.append(rng.choice(pool).format(k=k))
    if where:
        body.append("if pred(acc as u8) {\n        acc += 1;\n    }")
    if method and params[0] == "&mut self":
        body.append("self.flags = acc as u32;")
    tail = {
        "Result<u64>": "Ok(acc)",
        "Result<Vec<u8>>": "Ok(out)",
        "Result<()>": "Ok(())",
        "u64": "acc",
        "usize": "out.len() + acc as usize",
        "bool": "acc % 2 == 0",
    }[returns]
    if returns == "Result<()>" or returns == "bool" or returns == "usize":
        body.append("let _ = (&out, acc);" if returns == "Result<()>" else "out.push(acc as u8);")

    lines = []
    for _ in range(rng.randrange(0, 4)):
        lines.append("/// " + rng.choice(DOCS))
    if rng.random() < 0.4:
        lines.append(rng.choice(ATTRS))
    vis = rng.choice(["pub ", "pub ", "pub ", "pub(crate) ", ""])
    sig = "{}{}fn {}{}({}) -> {}{}".format(
        vis, "unsafe " if unsafe else "", rust_name, generics, ", ".join(params), returns, where
    )
    text = "\n".join(lines + [sig + (" {" if not where else "{")])
    stmts = "".join("\n    " + s for s in body)
    text += stmts + "\n    " + tail + "\n}\n"
    text = "".join((indent + l if l else l) + "\n" for l in text.rstrip("\n").split("\n"))
    attr = indent + "#[corresponds({})]\n".format(c_name)
    return attr, Fn(text, c_name, len(text))


def generate(n, variant):
    rng = random.Random(4004 + n)
    use_line = "" if variant == "none" else "\nuse quillax_macros::corresponds;\n"
    parts = [PRELUDE.format(n=n, use_line=use_line)]
    largest = None
    i = 0
    group = 0
    while i < n:
        # Runs of free functions, then a handle type with its methods.
        if rng.random() < 0.5:
            run = min(n - i, rng.randrange(1, 8))
            for _ in range(run):
                attr, f = make_fn(rng, i, False, "")
                parts.append("\n" + ("" if variant == "none" else attr) + f.text)
                largest = f if largest is None or f.size > largest.size else largest
                i += 1
        else:
            run = min(n - i, rng.randrange(2, 12))
            parts.append(HANDLE.format(g=group))
            parts.append("\nimpl Handle{} {{".format(group))
            for k in range(run):
                attr, f = make_fn(rng, i, True, "    ")
                parts.append(("\n" if k else "") + ("" if variant == "none" else attr) + f.text)
                largest = f if largest is None or f.size > largest.size else largest
                i += 1
            parts.append("}\n")
            group += 1
    return "".join(parts), largest


CARGO_TOML = """[package]
name = "quillax-bench-workload"
version = "0.1.0"
edition = "2021"
publish = false

[lib]
path = "src/lib.rs"

{deps}
# Its own workspace, outside the macro crate's.
[workspace]
"""


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--n", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--variant", default="quillax", choices=["quillax", "walk", "identity", "none"])
    ap.add_argument("--macro", dest="macro_path", help="path of the attribute crate")
    args = ap.parse_args()

    src, largest = generate(args.n, args.variant)
    os.makedirs(os.path.join(args.out, "src"), exist_ok=True)
    if args.variant == "none":
        deps = "[dependencies]\n"
    else:
        if not args.macro_path:
            ap.error("--macro is needed for every variant but none")
        path = os.path.abspath(args.macro_path)
        package = "" if args.variant == "quillax" else ', package = "quillax-bench-{}"'.format(args.variant)
        deps = '[dependencies]\nquillax-macros = {{ path = "{}"{} }}\n'.format(path, package)
    write_if_changed(os.path.join(args.out, "Cargo.toml"), CARGO_TOML.format(deps=deps))
    write_if_changed(os.path.join(args.out, "src", "lib.rs"), src)
    write_if_changed(
        os.path.join(args.out, "largest.rs"), "// {}\n{}".format(largest.c_name, largest.text)
    )


if __name__ == "__main__":
    main()
