//! Test-only: `check_corpus!("<dir>")` runs every function definition with a
//! body in the `.rs` files under `<dir>` through the attribute's expansion
//! and checks that it comes back with exactly the three added attributes.
//!
//! The files are lexed by the compiler (`str::parse` inside the macro) and
//! flattened by the attribute's own token-stream layer. A last path
//! component ending in `*` stands for every directory whose name starts with
//! what precedes the `*`, followed by a digit (`/usr/share/cargo/registry/nom-*`).
//!
//! Expands to `FILES`, `FUNCTIONS`, `PASSED` and `UNLEXED` (files the lexer
//! refused), plus one `compile_error!` listing up to 50 failures when any
//! function failed.

extern crate proc_macro;

#[allow(dead_code)]
#[path = "../../../../src/core_ffi.rs"]
mod core_ffi;
#[allow(dead_code)]
#[path = "../../../../src/token_layer.rs"]
mod token_layer;

use std::collections::HashMap;
use std::fmt::Write as _;
use std::fs;
use std::os::raw::{c_char, c_int, c_void};
use std::path::{Path, PathBuf};

use proc_macro::{Delimiter, TokenStream, TokenTree};

use core_ffi::qx_in_token;

#[repr(C)]
struct qxc_report {
    functions: u32,
    passed: u32,
    failures: *const c_char,
    failures_length: usize,
    owner: *mut c_void,
}

extern "C" {
    fn qxc_check_file(
        tokens: *const qx_in_token,
        length: u32,
        text: *const c_char,
        text_length: usize,
        span_count: u32,
        out: *mut qxc_report,
    ) -> c_int;
    fn qxc_report_free(report: *mut qxc_report);
}

const LISTED_FAILURES: usize = 50;
const LISTED_MESSAGES: usize = 15;

#[proc_macro]
pub fn check_corpus(input: TokenStream) -> TokenStream {
    let pattern = match dir_argument(input) {
        Ok(p) => p,
        Err(msg) => return compile_error(&msg),
    };
    let dirs = match resolve(&pattern) {
        Ok(d) => d,
        Err(msg) => return compile_error(&msg),
    };

    let mut files = Vec::new();
    for d in &dirs {
        collect_rs_files(d, &mut files);
    }
    files.sort();

    let mut lexed = 0usize;
    let mut unlexed: Vec<String> = Vec::new();
    let mut lexer_errors_emitted = false;
    let mut functions = 0usize;
    let mut passed = 0usize;
    let mut failures: Vec<String> = Vec::new();
    let mut by_message: HashMap<String, usize> = HashMap::new();
    for file in &files {
        let shown = shown_path(file, &dirs);
        let source = match fs::read_to_string(file) {
            Ok(s) => s,
            Err(e) => {
                unlexed.push(format!("{shown}: {e}"));
                continue;
            }
        };
        // The compiler reports a lexing fault itself (that fails the build
        // whatever happens here) and then unwinds out of `parse`; catching it
        // lets the other files still be checked and this one be named.
        let parsed = std::panic::catch_unwind(|| source.parse::<TokenStream>());
        let stream = match parsed {
            Ok(Ok(s)) => s,
            Ok(Err(e)) => {
                unlexed.push(format!("{shown}: {e}"));
                continue;
            }
            Err(_) => {
                unlexed.push(format!("{shown}: the compiler's lexer refused it"));
                lexer_errors_emitted = true;
                continue;
            }
        };
        lexed += 1;
        let mut tables = token_layer::Tables::new();
        let table = tables.flatten(stream, None);
        let mut report = qxc_report {
            functions: 0,
            passed: 0,
            failures: std::ptr::null(),
            failures_length: 0,
            owner: std::ptr::null_mut(),
        };
        // SAFETY: the table, its text and `report` outlive the call; the
        // report is freed right after it has been read.
        let status = unsafe {
            qxc_check_file(
                table.as_ptr(),
                table.len() as u32,
                tables.text.as_ptr().cast(),
                tables.text.len(),
                tables.spans.len() as u32,
                &mut report,
            )
        };
        if status != 0 {
            failures.push(format!("{shown}: the checker failed on this file"));
            continue;
        }
        functions += report.functions as usize;
        passed += report.passed as usize;
        if report.failures_length > 0 {
            // SAFETY: the checker hands out this many bytes until the free.
            let bytes = unsafe {
                std::slice::from_raw_parts(report.failures.cast::<u8>(), report.failures_length)
            };
            for line in String::from_utf8_lossy(bytes).lines() {
                let mut fields = line.splitn(3, '\t');
                let name = fields.next().unwrap_or("");
                let msg = fields.next().unwrap_or("");
                let place = fields.next().unwrap_or("");
                failures.push(format!("{shown}: fn {name}: {msg} {place}"));
                *by_message.entry(msg.to_string()).or_insert(0) += 1;
            }
        }
        // SAFETY: from qxc_check_file, freed once.
        unsafe { qxc_report_free(&mut report) };
    }

    let mut out = String::new();
    let _ = write!(
        out,
        "pub const FILES: usize = {lexed}; pub const FUNCTIONS: usize = {functions}; \
         pub const PASSED: usize = {passed}; pub const UNLEXED: &[&str] = &{unlexed:?};"
    );
    // The build fails anyway once the compiler has reported a lexing fault:
    // then at least say which files it was about.
    if passed < functions || failures.len() > functions - passed || lexer_errors_emitted {
        let mut msg = format!(
            "{pattern}: {lexed} files, {functions} functions, {passed} passed, {} failed",
            functions - passed
        );
        if !unlexed.is_empty() {
            let _ = write!(msg, ", {} files not lexed", unlexed.len());
        }
        msg.push('\n');
        for f in &unlexed {
            let _ = writeln!(msg, "  not lexed: {f}");
        }
        for f in failures.iter().take(LISTED_FAILURES) {
            let _ = writeln!(msg, "  {f}");
        }
        if failures.len() > LISTED_FAILURES {
            let _ = writeln!(msg, "  ... and {} more", failures.len() - LISTED_FAILURES);
        }
        // Which faults matter most, for whoever works on the grammar.
        let mut common: Vec<(&String, &usize)> = by_message.iter().collect();
        common.sort_by(|a, b| b.1.cmp(a.1).then(a.0.cmp(b.0)));
        if !common.is_empty() {
            let _ = writeln!(msg, "most common messages:");
        }
        for (m, n) in common.into_iter().take(LISTED_MESSAGES) {
            let _ = writeln!(msg, "  {n:>6} x {m}");
        }
        let _ = write!(out, " compile_error!({msg:?});");
    }
    out.parse().expect("generated constants parse")
}

fn dir_argument(input: TokenStream) -> Result<String, String> {
    let mut stream = input;
    let lit = loop {
        let mut trees = stream.into_iter();
        match (trees.next(), trees.next()) {
            (Some(TokenTree::Literal(l)), None) => break l.to_string(),
            // A `$dir:literal` from macro_rules arrives wrapped.
            (Some(TokenTree::Group(g)), None) if g.delimiter() == Delimiter::None => {
                stream = g.stream()
            }
            _ => return Err("check_corpus! takes one string literal: the directory".into()),
        }
    };
    match lit.strip_prefix('"').and_then(|s| s.strip_suffix('"')) {
        Some(s) if !s.contains('\\') => Ok(s.to_string()),
        _ => Err("check_corpus! takes a plain string literal without escapes".into()),
    }
}

fn resolve(pattern: &str) -> Result<Vec<PathBuf>, String> {
    let path = Path::new(pattern);
    let last = path.file_name().and_then(|n| n.to_str()).unwrap_or("");
    let Some(prefix) = last.strip_suffix('*') else {
        return if path.is_dir() {
            Ok(vec![path.to_path_buf()])
        } else {
            Err(format!("{pattern}: no such directory"))
        };
    };
    let parent = path.parent().unwrap_or(Path::new("."));
    let entries = fs::read_dir(parent).map_err(|e| format!("{}: {e}", parent.display()))?;
    let mut dirs: Vec<PathBuf> = entries
        .filter_map(|e| e.ok())
        .map(|e| e.path())
        .filter(|p| {
            p.is_dir()
                && p.file_name()
                    .and_then(|n| n.to_str())
                    .and_then(|n| n.strip_prefix(prefix))
                    .is_some_and(|rest| rest.starts_with(|c: char| c.is_ascii_digit()))
        })
        .collect();
    dirs.sort();
    if dirs.is_empty() {
        return Err(format!("{pattern}: no matching directory"));
    }
    Ok(dirs)
}

fn collect_rs_files(dir: &Path, out: &mut Vec<PathBuf>) {
    let mut pending = vec![dir.to_path_buf()];
    while let Some(d) = pending.pop() {
        let Ok(entries) = fs::read_dir(&d) else {
            continue;
        };
        for entry in entries.filter_map(|e| e.ok()) {
            let path = entry.path();
            if path.is_dir() {
                pending.push(path);
            } else if path.extension().is_some_and(|e| e == "rs") {
                out.push(path);
            }
        }
    }
}

fn shown_path(file: &Path, dirs: &[PathBuf]) -> String {
    for d in dirs {
        if let Ok(rel) = file.strip_prefix(d) {
            let base = d
                .file_name()
                .map_or(String::new(), |n| n.to_string_lossy().into_owned());
            return format!("{base}/{}", rel.display());
        }
    }
    file.display().to_string()
}

fn compile_error(msg: &str) -> TokenStream {
    format!("compile_error!({msg:?});")
        .parse()
        .expect("compile_error! parses")
}
