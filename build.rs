#[path = "buildsupport/core_build.rs"]
mod core_build;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=buildsupport/core_build.rs");
    let root = std::path::PathBuf::from(
        std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"),
    );
    core_build::build_core(&root.join("core"), &[]);
}
