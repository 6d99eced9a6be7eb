//! A few C library functions behind safe wrappers, each linked to its
//! manual page with `#[corresponds(...)]`.

use std::ffi::{c_char, c_int, c_void, CStr};

use quillax_macros::corresponds;

mod sys {
    use std::ffi::{c_char, c_int, c_void};

    extern "C" {
        pub fn strlen(s: *const c_char) -> usize;
        pub fn abs(n: c_int) -> c_int;
        pub fn toupper(c: c_int) -> c_int;
        pub fn memchr(s: *const c_void, c: c_int, n: usize) -> *mut c_void;
        pub fn strncmp(a: *const c_char, b: *const c_char, n: usize) -> c_int;
        pub fn getpid() -> c_int;
    }
}

/// Length of a C string in bytes, not counting its terminator.
#[corresponds(strlen)]
#[inline]
pub fn strlen(s: &CStr) -> usize {
    // SAFETY: a `CStr` is terminated.
    unsafe { sys::strlen(s.as_ptr()) }
}

/// Absolute value. `abs(i32::MIN)` is undefined in C, so it is refused.
#[corresponds(abs)]
pub fn checked_abs(n: i32) -> Option<i32> {
    if n == i32::MIN {
        return None;
    }
    // SAFETY: any other value is fine.
    Some(unsafe { sys::abs(n as c_int) })
}

/// The process ID of the calling process.
#[must_use]
#[corresponds(getpid)]
pub fn process_id() -> u32 {
    // SAFETY: getpid has no preconditions and cannot fail.
    unsafe { sys::getpid() as u32 }
}

/// A byte string with C's notion of comparison.
pub struct Bytes<'a> {
    data: &'a [u8],
}

impl<'a> Bytes<'a> {
    pub const fn new(data: &'a [u8]) -> Self {
        Bytes { data }
    }

    /// Index of the first `byte`, if any.
    #[corresponds(memchr)]
    pub fn find(&self, byte: u8) -> Option<usize> {
        let base = self.data.as_ptr();
        // SAFETY: the pointer and length come from one slice.
        let hit = unsafe { sys::memchr(base.cast::<c_void>(), c_int::from(byte), self.data.len()) };
        if hit.is_null() {
            None
        } else {
            Some(hit as usize - base as usize)
        }
    }

    /// Upper-cased copy, byte by byte in the C locale.
    #[corresponds(toupper)]
    pub fn to_upper(&self) -> Vec<u8> {
        self.data
            .iter()
            // SAFETY: toupper accepts any `unsigned char` value.
            .map(|&b| unsafe { sys::toupper(c_int::from(b)) } as u8)
            .collect()
    }
}

/// Compares at most `n` bytes of two C strings, `strncmp` style.
#[corresponds(strncmp)]
pub fn compare_prefix<A, B>(a: &A, b: &B, n: usize) -> std::cmp::Ordering
where
    A: AsRef<CStr> + ?Sized,
    B: AsRef<CStr> + ?Sized,
{
    let (a, b): (*const c_char, *const c_char) = (a.as_ref().as_ptr(), b.as_ref().as_ptr());
    // SAFETY: both are terminated strings.
    let r = unsafe { sys::strncmp(a, b, n) };
    r.cmp(&0)
}

/// Kind of a file-type code as `stat`'s `st_mode` reports it; named after
/// the C macros, which are spelt `S_IS*`, with a raw identifier for the
/// link's sake.
#[corresponds(r#type)]
pub(crate) fn r#type(mode: u32) -> &'static str {
    match mode & 0o170000 {
        0o040000 => "directory",
        0o100000 => "regular file",
        0o120000 => "symbolic link",
        _ => "other",
    }
}

/// Describes a `st_mode` value.
pub fn describe_mode(mode: u32) -> &'static str {
    r#type(mode)
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn wrappers_still_work() {
        assert_eq!(strlen(c"quillax"), 7);
        assert_eq!(checked_abs(-5), Some(5));
        assert_eq!(checked_abs(i32::MIN), None);
        assert!(process_id() > 0);
        let b = Bytes::new(b"abcabc");
        assert_eq!(b.find(b'c'), Some(2));
        assert_eq!(b.find(b'z'), None);
        assert_eq!(b.to_upper(), b"ABCABC");
        assert_eq!(
            compare_prefix(c"abcd", c"abzz", 2),
            std::cmp::Ordering::Equal
        );
        assert_eq!(
            compare_prefix(c"abcd", c"abzz", 3),
            std::cmp::Ordering::Less
        );
        assert_eq!(describe_mode(0o040755), "directory");
    }
}
