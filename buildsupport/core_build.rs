// Compiles the C++ core into a static library for the crate being built.
//
// Shared by the crate's own build script and by the corpus driver's, which
// pulls it in with `#[path]` and adds its own sources.

use std::collections::VecDeque;
use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};

const DEFAULT_MANUAL_HOST: &str = "www.quillax.org";

/// Builds `libquillax_core.a` from every `.cpp` under `<core_dir>/src` plus
/// `extra_sources`, into `OUT_DIR`, and tells cargo how to link it.
pub fn build_core(core_dir: &Path, extra_sources: &[PathBuf]) {
    for var in ["CXX", "AR", "QUILLAX_CXX_STDLIB", "QUILLAX_MANUAL_HOST"] {
        println!("cargo:rerun-if-env-changed={var}");
    }
    let host = match manual_host() {
        Ok(host) => host,
        Err(msg) => fail(&msg),
    };

    let src_dir = core_dir.join("src");
    println!("cargo:rerun-if-changed={}", src_dir.display());
    let mut files = Vec::new();
    collect_files(&src_dir, &mut files);
    files.sort();
    for f in &files {
        println!("cargo:rerun-if-changed={}", f.display());
    }
    for f in extra_sources {
        println!("cargo:rerun-if-changed={}", f.display());
    }
    let mut sources: Vec<PathBuf> = files
        .into_iter()
        .filter(|f| f.extension() == Some(std::ffi::OsStr::new("cpp")))
        .collect();
    sources.extend(extra_sources.iter().cloned());
    if sources.is_empty() {
        fail(&format!("no C++ sources found under {}", src_dir.display()));
    }

    let out_dir =
        PathBuf::from(env::var_os("OUT_DIR").unwrap_or_else(|| fail("OUT_DIR is not set")));
    let obj_dir = out_dir.join("quillax_core_objs");
    if obj_dir.exists() {
        // Objects of sources that have since been removed must not linger.
        let _ = fs::remove_dir_all(&obj_dir);
    }
    fs::create_dir_all(&obj_dir)
        .unwrap_or_else(|e| fail(&format!("cannot create {}: {e}", obj_dir.display())));

    let cxx = env::var("CXX")
        .ok()
        .filter(|s| !s.is_empty())
        .unwrap_or_else(|| "c++".into());
    let define = format!("-DQX_MANUAL_HOST=\"{host}\"");
    let include = format!("-I{}", src_dir.display());

    // As many compilers at a time as cargo grants jobs; results are
    // collected in source order, so the warnings read the same every time.
    let limit = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .filter(|&n| n > 0)
        .or_else(|| std::thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(4);
    let mut running: VecDeque<(&PathBuf, PathBuf, Child)> = VecDeque::new();
    let mut failed = Vec::new();
    let mut objects = Vec::new();
    for (n, src) in sources.iter().enumerate() {
        if running.len() >= limit {
            let job = running.pop_front().expect("a running job");
            finish(&cxx, job, &mut objects, &mut failed);
        }
        let obj = obj_dir.join(object_name(n, src));
        let child = Command::new(&cxx)
            .args(["-std=c++17", "-O2", "-fPIC", "-Wall", "-Wextra"])
            .arg(&include)
            .arg(&define)
            .arg("-c")
            .arg(src)
            .arg("-o")
            .arg(&obj)
            .stdin(Stdio::null())
            .stdout(Stdio::piped())
            .stderr(Stdio::piped())
            .spawn()
            .unwrap_or_else(|e| fail(&format!("cannot run the C++ compiler `{cxx}`: {e}")));
        running.push_back((src, obj, child));
    }
    for job in running {
        finish(&cxx, job, &mut objects, &mut failed);
    }
    if !failed.is_empty() {
        fail(&format!("`{cxx}` failed to compile: {}", failed.join(", ")));
    }

    let lib = out_dir.join("libquillax_core.a");
    let _ = fs::remove_file(&lib);
    let ar = env::var("AR")
        .ok()
        .filter(|s| !s.is_empty())
        .unwrap_or_else(|| "ar".into());
    let out = Command::new(&ar)
        .arg("crs")
        .arg(&lib)
        .args(&objects)
        .stdin(Stdio::null())
        .output()
        .unwrap_or_else(|e| fail(&format!("cannot run the archiver `{ar}`: {e}")));
    for line in String::from_utf8_lossy(&out.stderr).lines() {
        println!("cargo:warning={line}");
    }
    if !out.status.success() {
        fail(&format!("`{ar} crs {}` failed", lib.display()));
    }

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=quillax_core");
    let stdlib = env::var("QUILLAX_CXX_STDLIB").unwrap_or_else(|_| "stdc++".into());
    // An empty setting links no C++ runtime (the toolchain brings its own).
    if !stdlib.is_empty() {
        println!("cargo:rustc-link-lib=dylib={stdlib}");
    }
}

/// The manual-site host: `QUILLAX_MANUAL_HOST` if set, else the default.
fn manual_host() -> Result<String, String> {
    match env::var("QUILLAX_MANUAL_HOST") {
        Err(env::VarError::NotPresent) => Ok(DEFAULT_MANUAL_HOST.to_string()),
        Err(env::VarError::NotUnicode(v)) => Err(format!(
            "QUILLAX_MANUAL_HOST is not a valid host name: {v:?}"
        )),
        Ok(v) => {
            if is_host_name(&v) {
                Ok(v)
            } else {
                Err(format!(
                    "QUILLAX_MANUAL_HOST is not a valid host name: {v:?} (expected dot-separated \
                     labels of 1-63 ASCII letters, digits or hyphens, not starting or ending \
                     with a hyphen, at most 253 characters in all)"
                ))
            }
        }
    }
}

/// A DNS host name. It ends up inside a C string literal and a URL, so
/// nothing beyond letters, digits, hyphens and dots may pass.
pub fn is_host_name(s: &str) -> bool {
    !s.is_empty()
        && s.len() <= 253
        && s.split('.').all(|label| {
            let b = label.as_bytes();
            !b.is_empty()
                && b.len() <= 63
                && b[0] != b'-'
                && b[b.len() - 1] != b'-'
                && b.iter().all(|c| c.is_ascii_alphanumeric() || *c == b'-')
        })
}

/// Waits for one compiler and passes its output on as cargo warnings.
fn finish(
    cxx: &str,
    (src, obj, child): (&PathBuf, PathBuf, Child),
    objects: &mut Vec<PathBuf>,
    failed: &mut Vec<String>,
) {
    let out = child
        .wait_with_output()
        .unwrap_or_else(|e| fail(&format!("waiting for `{cxx}` on {}: {e}", src.display())));
    for line in String::from_utf8_lossy(&out.stdout)
        .lines()
        .chain(String::from_utf8_lossy(&out.stderr).lines())
    {
        println!("cargo:warning={line}");
    }
    if out.status.success() {
        objects.push(obj);
    } else {
        failed.push(src.display().to_string());
    }
}

fn collect_files(dir: &Path, out: &mut Vec<PathBuf>) {
    // The source tree is shallow, but an explicit stack costs nothing.
    let mut pending = vec![dir.to_path_buf()];
    while let Some(d) = pending.pop() {
        let entries =
            fs::read_dir(&d).unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", d.display())));
        for entry in entries {
            let path = entry
                .unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", d.display())))
                .path();
            if path.is_dir() {
                pending.push(path);
            } else {
                out.push(path);
            }
        }
    }
}

fn object_name(n: usize, src: &Path) -> String {
    // Numbered, so `parse/items.cpp` and `expand/items.cpp` cannot collide.
    let stem = src
        .file_stem()
        .map_or("tu".into(), |s| s.to_string_lossy().into_owned());
    format!("{n:03}_{stem}.o")
}

fn fail(msg: &str) -> ! {
    // A plain message and a failed build script; a backtrace would only
    // bury it.
    eprintln!("error: {msg}");
    std::process::exit(1);
}
