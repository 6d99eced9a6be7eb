//! The `#[corresponds(NAME)]` attribute, for crates that wrap a C library.
//!
//! Put it on a wrapper function (a definition with a body) and name the C
//! function it wraps:
//!
//! ```
//! use quillax_macros::corresponds;
//!
//! /// Length of a C string.
//! #[corresponds(strlen)]
//! pub fn len(s: &std::ffi::CStr) -> usize {
//!     s.to_bytes().len()
//! }
//! # assert_eq!(len(std::ffi::CStr::from_bytes_with_nul(b"abc\0").unwrap()), 3);
//! ```
//!
//! The function comes back unchanged except for three documentation
//! attributes, added right after its own outer attributes:
//!
//! ```ignore
//! /// Length of a C string.
//! #[doc = ""]
//! #[doc = "This corresponds to [`strlen`](https://www.quillax.org/docs/manmaster/man3/strlen.html)."]
//! #[doc(alias = "strlen")]
//! pub fn len(s: &std::ffi::CStr) -> usize { ... }
//! ```
//!
//! so the generated documentation links to the C function's manual page,
//! and a search for the C name finds the wrapper. The manual site's host is
//! fixed when this crate is built (`QUILLAX_MANUAL_HOST`, default
//! `www.quillax.org`).
//!
//! `NAME` is one identifier; keywords and `_` are refused, a raw identifier
//! (`r#type`) is accepted and keeps its `r#`. An argument that is not such
//! an identifier, or an item that is not a function with a body, becomes a
//! compile error at the offending tokens and the item is not emitted.

extern crate proc_macro;

mod core_ffi;
mod token_layer;

use proc_macro::TokenStream;

/// Links a wrapper function's documentation to the page of the C function
/// it corresponds to: `#[corresponds(strlen)]`.
///
/// Adds an empty doc line, a line "This corresponds to [`NAME`](...)" that
/// links to NAME's manual page, and `#[doc(alias = "NAME")]`, after the
/// function's own outer attributes. See the crate documentation.
///
/// Methods take it too, and a raw identifier names a C function that is
/// spelt like a Rust keyword:
///
/// ```
/// use quillax_macros::corresponds;
///
/// pub struct Buf(Vec<u8>);
///
/// impl Buf {
///     /// Sets every byte.
///     #[corresponds(memset)]
///     pub fn fill(&mut self, byte: u8) {
///         self.0.iter_mut().for_each(|b| *b = byte);
///     }
/// }
///
/// #[corresponds(r#type)]
/// pub fn file_type(mode: u32) -> u32 {
///     mode & 0o170000
/// }
/// # let mut b = Buf(vec![0; 2]);
/// # b.fill(7);
/// # assert_eq!(b.0, [7, 7]);
/// # assert_eq!(file_type(0o100644), 0o100000);
/// ```
///
/// A keyword is no name, and a function without a body has nothing to
/// document:
///
/// ```compile_fail
/// # use quillax_macros::corresponds;
/// #[corresponds(fn)]
/// pub fn f() {}
/// ```
///
/// ```compile_fail
/// # use quillax_macros::corresponds;
/// trait T {
///     #[corresponds(f)]
///     fn f();
/// }
/// ```
#[proc_macro_attribute]
pub fn corresponds(args: TokenStream, item: TokenStream) -> TokenStream {
    token_layer::expand(args, item)
}
