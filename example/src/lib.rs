//! Safe wrappers around a few functions of the C library (strings, memory,
//! stdio, processes), each linked to its C function's manual page with
//! `#[corresponds(...)]`. Search the docs for a C name (`fopen`, `memchr`)
//! to find the wrapper that stands for it.
//!
//! A few C names here are spelt as Rust keywords and are written as raw
//! identifiers (`#[corresponds(r#type)]`); one is not ASCII. The attribute
//! hands such names on as written.

use std::cmp::Ordering;
use std::ffi::{c_char, c_int, c_long, c_void, CStr};
use std::io;

use quillax_macros::corresponds;

mod sys {
    use std::ffi::{c_char, c_int, c_long, c_void};

    /// The C library's `FILE`; only ever behind a pointer.
    #[allow(clippy::upper_case_acronyms)]
    #[repr(C)]
    pub struct FILE {
        _opaque: [u8; 0],
    }

    pub const SEEK_SET: c_int = 0;
    pub const SEEK_END: c_int = 2;

    extern "C" {
        pub fn strlen(s: *const c_char) -> usize;
        pub fn strncmp(a: *const c_char, b: *const c_char, n: usize) -> c_int;
        pub fn strtol(s: *const c_char, end: *mut *mut c_char, base: c_int) -> c_long;
        pub fn strerror(errnum: c_int) -> *const c_char;
        pub fn abs(n: c_int) -> c_int;
        pub fn toupper(c: c_int) -> c_int;
        pub fn memchr(s: *const c_void, c: c_int, n: usize) -> *mut c_void;
        pub fn memcmp(a: *const c_void, b: *const c_void, n: usize) -> c_int;
        pub fn memcpy(dst: *mut c_void, src: *const c_void, n: usize) -> *mut c_void;
        pub fn memset(s: *mut c_void, c: c_int, n: usize) -> *mut c_void;
        pub fn snprintf(buf: *mut c_char, n: usize, fmt: *const c_char, ...) -> c_int;
        pub fn qsort(
            base: *mut c_void,
            n: usize,
            size: usize,
            cmp: unsafe extern "C" fn(*const c_void, *const c_void) -> c_int,
        );
        pub fn fnmatch(pattern: *const c_char, name: *const c_char, flags: c_int) -> c_int;
        pub fn getpid() -> c_int;
        pub fn sched_yield() -> c_int;
        pub fn tmpfile() -> *mut FILE;
        pub fn fopen(path: *const c_char, mode: *const c_char) -> *mut FILE;
        pub fn fclose(f: *mut FILE) -> c_int;
        pub fn fputs(s: *const c_char, f: *mut FILE) -> c_int;
        pub fn fwrite(p: *const c_void, size: usize, n: usize, f: *mut FILE) -> usize;
        pub fn fgets(buf: *mut c_char, n: c_int, f: *mut FILE) -> *mut c_char;
        pub fn fflush(f: *mut FILE) -> c_int;
        pub fn fseek(f: *mut FILE, offset: c_long, whence: c_int) -> c_int;
        pub fn ftell(f: *mut FILE) -> c_long;
        pub fn rewind(f: *mut FILE);
    }
}

// ---- strings ----

/// Length of a C string in bytes, not counting its terminator.
#[corresponds(strlen)]
#[inline]
pub fn strlen(s: &CStr) -> usize {
    // SAFETY: a `CStr` is terminated.
    unsafe { sys::strlen(s.as_ptr()) }
}

/// Compares at most `n` bytes of two C strings, `strncmp` style.
#[corresponds(strncmp)]
pub fn compare_prefix<A, B>(a: &A, b: &B, n: usize) -> Ordering
where
    A: AsRef<CStr> + ?Sized,
    B: AsRef<CStr> + ?Sized,
{
    let (a, b): (*const c_char, *const c_char) = (a.as_ref().as_ptr(), b.as_ref().as_ptr());
    // SAFETY: both are terminated strings.
    let r = unsafe { sys::strncmp(a, b, n) };
    r.cmp(&0)
}

/// Why [`parse_long`] refused its input.
#[derive(Debug, PartialEq, Eq)]
pub enum ParseLongError {
    /// No digits at the start.
    NoDigits,
    /// Digits, then this many bytes that are not.
    Trailing(usize),
}

/// Reads a whole string as a number in `base` (2 to 36, or 0 for C's
/// prefix rules: `0x` hexadecimal, `0` octal).
///
/// # Panics
///
/// If `base` is neither 0 nor in `2..=36`.
#[corresponds(strtol)]
pub fn parse_long(s: &CStr, base: u32) -> Result<i64, ParseLongError> {
    assert!(base == 0 || (2..=36).contains(&base), "bad base {base}");
    let start = s.as_ptr();
    let mut end: *mut c_char = std::ptr::null_mut();
    // SAFETY: `s` is terminated and `end` is a valid place to write to.
    let n = unsafe { sys::strtol(start, &mut end, base as c_int) };
    let used = end as usize - start as usize;
    match (used, s.to_bytes().len() - used) {
        (0, _) => Err(ParseLongError::NoDigits),
        (_, 0) => Ok(n as i64),
        (_, rest) => Err(ParseLongError::Trailing(rest)),
    }
}

#[corresponds(strerror)]
pub fn error_message(errnum: i32) -> String {
    // SAFETY: strerror returns a terminated string that stays valid until
    // the next call on this thread; it is copied at once.
    unsafe { CStr::from_ptr(sys::strerror(errnum)) }
        .to_string_lossy()
        .into_owned()
}

/// Formats `n` in decimal with at least `width` digits, zero-padded.
#[corresponds(snprintf)]
pub fn format_padded(n: i64, width: usize) -> String {
    #![allow(clippy::cast_possible_truncation)]
    let mut buf = [0u8; 64];
    let width = width.min(40) as c_int;
    // SAFETY: the buffer's size is passed, the format takes an int and a long.
    let len = unsafe {
        sys::snprintf(
            buf.as_mut_ptr().cast::<c_char>(),
            buf.len(),
            c"%0*ld".as_ptr(),
            width,
            n as c_long,
        )
    };
    String::from_utf8_lossy(&buf[..len as usize]).into_owned()
}

// ---- characters and numbers ----

/// Absolute value. `abs(i32::MIN)` is undefined in C, so it is refused.
#[corresponds(abs)]
pub fn checked_abs(n: i32) -> Option<i32> {
    if n == i32::MIN {
        return None;
    }
    // SAFETY: any other value is fine.
    Some(unsafe { sys::abs(n as c_int) })
}

/// Whether `c` is a 7-bit ASCII code. C's `isascii` is a macro; this is its
/// definition, usable in constants.
#[corresponds(isascii)]
pub const fn is_ascii(c: u8) -> bool {
    c & !0x7f == 0
}

/// Kind of a file as the type bits of `stat`'s `st_mode` tell it. The C
/// side spells these tests as the macros `S_ISDIR`, `S_ISREG` and so on;
/// here they are one function, `type`.
#[corresponds(r#type)]
pub fn r#type(mode: u32) -> FileType {
    match mode & 0o170000 {
        0o040000 => FileType::Directory,
        0o100000 => FileType::Regular,
        0o120000 => FileType::Symlink,
        _ => FileType::Other,
    }
}

/// What `type` reports.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum FileType {
    Directory,
    Regular,
    Symlink,
    Other,
}

// ---- memory ----

/// Copies `n` bytes from `src` to `dst`.
///
/// # Safety
///
/// Both must be valid for `n` bytes and must not overlap.
#[corresponds(memcpy)]
pub unsafe fn copy_raw(dst: *mut u8, src: *const u8, n: usize) {
    // SAFETY: the caller's promise.
    unsafe { sys::memcpy(dst.cast(), src.cast(), n) };
}

#[corresponds(memset)]
pub fn fill(buf: &mut [u8], byte: u8) {
    // SAFETY: pointer and length come from one slice.
    unsafe { sys::memset(buf.as_mut_ptr().cast(), c_int::from(byte), buf.len()) };
}

/// Sorts C integers in place, ascending.
#[corresponds(qsort)]
pub fn sort_ints(v: &mut [c_int]) {
    unsafe extern "C" fn cmp(a: *const c_void, b: *const c_void) -> c_int {
        // SAFETY: qsort hands out pointers into the slice.
        let (a, b) = unsafe { (*a.cast::<c_int>(), *b.cast::<c_int>()) };
        (a > b) as c_int - (a < b) as c_int
    }
    // SAFETY: base, count and element size describe the slice.
    unsafe {
        sys::qsort(
            v.as_mut_ptr().cast(),
            v.len(),
            std::mem::size_of::<c_int>(),
            cmp,
        )
    };
}

/// A byte string with C's notion of searching and comparing.
#[derive(Clone, Copy)]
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

    /// Compares the common prefix bytewise, then the lengths.
    #[corresponds(memcmp)]
    pub fn compare(self, other: Bytes<'_>) -> Ordering {
        let n = self.data.len().min(other.data.len());
        // SAFETY: both are valid for `n` bytes.
        let r = unsafe { sys::memcmp(self.data.as_ptr().cast(), other.data.as_ptr().cast(), n) };
        r.cmp(&0).then(self.data.len().cmp(&other.data.len()))
    }
}

// ---- patterns ----

/// A shell wildcard pattern (`*.rs`, `[a-c]?`).
pub struct Pattern<'p>(&'p CStr);

impl<'p> Pattern<'p> {
    pub fn new(pattern: &'p CStr) -> Self {
        Pattern(pattern)
    }

    /// Whether `name` matches the whole pattern.
    #[corresponds(fnmatch)]
    pub fn r#match(&self, name: &CStr) -> bool {
        // SAFETY: both are terminated strings.
        let r = unsafe { sys::fnmatch(self.0.as_ptr(), name.as_ptr(), 0) };
        r == 0
    }
}

// ---- processes ----

/// The process ID of the calling process.
#[must_use]
#[corresponds(getpid)]
pub fn process_id() -> u32 {
    // SAFETY: getpid has no preconditions and cannot fail.
    unsafe { sys::getpid() as u32 }
}

/// Lets other threads run first. C threads call this `thrd_yield`; POSIX
/// calls it `sched_yield`; the name here is the one of the manual set this
/// crate follows, which is a Rust keyword.
#[corresponds(r#yield)]
pub fn r#yield() -> io::Result<()> {
    // SAFETY: no preconditions.
    match unsafe { sys::sched_yield() } {
        0 => Ok(()),
        _ => Err(io::Error::last_os_error()),
    }
}

// ---- stdio ----

/// A C stdio stream (`FILE *`), closed when dropped.
pub struct File {
    raw: *mut sys::FILE,
}

impl File {
    /// Opens `path` with a C mode string (`c"r"`, `c"w+"`, ...).
    #[corresponds(fopen)]
    pub fn open(path: &CStr, mode: &CStr) -> io::Result<File> {
        // SAFETY: both are terminated strings.
        Self::checked(unsafe { sys::fopen(path.as_ptr(), mode.as_ptr()) })
    }

    /// A temporary file, opened for reading and writing, that vanishes when
    /// closed.
    #[corresponds(tmpfile)]
    pub fn temporary() -> io::Result<File> {
        // SAFETY: no preconditions.
        Self::checked(unsafe { sys::tmpfile() })
    }

    fn checked(raw: *mut sys::FILE) -> io::Result<File> {
        if raw.is_null() {
            Err(io::Error::last_os_error())
        } else {
            Ok(File { raw })
        }
    }

    /// Writes a string without its terminator.
    #[corresponds(fputs)]
    pub fn put_str(&mut self, s: &CStr) -> io::Result<()> {
        // SAFETY: an open stream and a terminated string.
        match unsafe { sys::fputs(s.as_ptr(), self.raw) } {
            r if r >= 0 => Ok(()),
            _ => Err(io::Error::last_os_error()),
        }
    }

    /// Reads up to and including the next line feed into `buf`, at most
    /// `buf.len() - 1` bytes; `None` at the end of the file.
    #[corresponds(fgets)]
    pub fn read_line<'b>(&mut self, buf: &'b mut [u8]) -> Option<&'b CStr> {
        let n = c_int::try_from(buf.len()).unwrap_or(c_int::MAX);
        if n < 2 {
            return None;
        }
        // SAFETY: fgets writes at most `n` bytes, terminator included.
        let p = unsafe { sys::fgets(buf.as_mut_ptr().cast(), n, self.raw) };
        if p.is_null() {
            None
        } else {
            CStr::from_bytes_until_nul(buf).ok()
        }
    }

    /// The current position, in bytes from the start.
    #[corresponds(ftell)]
    pub fn position(&mut self) -> io::Result<u64> {
        // SAFETY: an open stream.
        let at = unsafe { sys::ftell(self.raw) };
        u64::try_from(at).map_err(|_| io::Error::last_os_error())
    }

    /// Moves to `offset` bytes from the start.
    #[corresponds(fseek)]
    pub fn seek_to(&mut self, offset: u64) -> io::Result<()> {
        let offset = c_long::try_from(offset)
            .map_err(|_| io::Error::new(io::ErrorKind::InvalidInput, "offset too large"))?;
        // SAFETY: an open stream.
        match unsafe { sys::fseek(self.raw, offset, sys::SEEK_SET) } {
            0 => Ok(()),
            _ => Err(io::Error::last_os_error()),
        }
    }

    /// Back to the start, clearing the error flag.
    #[corresponds(rewind)]
    pub fn rewind(&mut self) {
        // SAFETY: an open stream.
        unsafe { sys::rewind(self.raw) }
    }

    /// Size of the file in bytes. The position is kept.
    ///
    /// The C name is not ASCII: names reach the docs unchanged.
    #[corresponds(größe)]
    pub fn size(&mut self) -> io::Result<u64> {
        let here = self.position()?;
        // SAFETY: an open stream.
        if unsafe { sys::fseek(self.raw, 0, sys::SEEK_END) } != 0 {
            return Err(io::Error::last_os_error());
        }
        let end = self.position();
        self.seek_to(here)?;
        end
    }

    /// Closes the stream and reports whether its last writes got out.
    #[corresponds(fclose)]
    pub fn close(self) -> io::Result<()> {
        let raw = self.raw;
        std::mem::forget(self);
        // SAFETY: an open stream, closed once.
        match unsafe { sys::fclose(raw) } {
            0 => Ok(()),
            _ => Err(io::Error::last_os_error()),
        }
    }
}

impl io::Write for File {
    #[corresponds(fwrite)]
    fn write(&mut self, buf: &[u8]) -> io::Result<usize> {
        // SAFETY: an open stream and a slice's pointer and length.
        let n = unsafe { sys::fwrite(buf.as_ptr().cast(), 1, buf.len(), self.raw) };
        if n == 0 && !buf.is_empty() {
            return Err(io::Error::last_os_error());
        }
        Ok(n)
    }

    /// Hands buffered output to the system.
    #[corresponds(fflush)]
    fn flush(&mut self) -> io::Result<()> {
        // SAFETY: an open stream.
        match unsafe { sys::fflush(self.raw) } {
            0 => Ok(()),
            _ => Err(io::Error::last_os_error()),
        }
    }
}

impl Drop for File {
    fn drop(&mut self) {
        // SAFETY: an open stream, closed once; errors have no one to go to.
        unsafe { sys::fclose(self.raw) };
    }
}

#[cfg(test)]
mod tests {
    use super::*;
    use std::io::Write;

    #[test]
    fn string_and_number_wrappers() {
        assert_eq!(strlen(c"quillax"), 7);
        assert_eq!(checked_abs(-5), Some(5));
        assert_eq!(checked_abs(i32::MIN), None);
        assert!(process_id() > 0);
        assert_eq!(compare_prefix(c"abcd", c"abzz", 2), Ordering::Equal);
        assert_eq!(compare_prefix(c"abcd", c"abzz", 3), Ordering::Less);
        assert_eq!(parse_long(c"0x1f", 0), Ok(31));
        assert_eq!(parse_long(c"-42", 10), Ok(-42));
        assert_eq!(parse_long(c"12ab", 10), Err(ParseLongError::Trailing(2)));
        assert_eq!(parse_long(c"", 10), Err(ParseLongError::NoDigits));
        assert_eq!(format_padded(42, 5), "00042");
        assert_eq!(format_padded(-7, 0), "-7");
        assert!(!error_message(2).is_empty());
        const A: bool = is_ascii(b'a');
        assert!(A && !is_ascii(0xc3));
        assert_eq!(r#type(0o040755), FileType::Directory);
        assert_eq!(r#type(0o100644), FileType::Regular);
        assert!(r#yield().is_ok());
    }

    #[test]
    fn memory_wrappers() {
        let b = Bytes::new(b"abcabc");
        assert_eq!(b.find(b'c'), Some(2));
        assert_eq!(b.find(b'z'), None);
        assert_eq!(b.to_upper(), b"ABCABC");
        assert_eq!(b.compare(Bytes::new(b"abd")), Ordering::Less);
        assert_eq!(b.compare(Bytes::new(b"abc")), Ordering::Greater);
        let mut buf = [1u8; 4];
        fill(&mut buf[1..], 9);
        assert_eq!(buf, [1, 9, 9, 9]);
        let mut dst = [0u8; 3];
        // SAFETY: two distinct arrays of three bytes.
        unsafe { copy_raw(dst.as_mut_ptr(), b"xyz".as_ptr(), 3) };
        assert_eq!(&dst, b"xyz");
        let mut v = [3, -1, 2, 0];
        sort_ints(&mut v);
        assert_eq!(v, [-1, 0, 2, 3]);
        let p = Pattern::new(c"*.rs");
        assert!(p.r#match(c"lib.rs"));
        assert!(!p.r#match(c"lib.c"));
    }

    #[test]
    fn stdio_wrappers() {
        let mut f = File::temporary().expect("tmpfile");
        f.put_str(c"one\n").unwrap();
        f.write_all(b"two\n").unwrap();
        f.flush().unwrap();
        assert_eq!(f.position().unwrap(), 8);
        assert_eq!(f.size().unwrap(), 8);
        assert_eq!(f.position().unwrap(), 8);
        f.rewind();
        let mut buf = [0u8; 16];
        assert_eq!(f.read_line(&mut buf).unwrap(), c"one\n");
        f.seek_to(4).unwrap();
        assert_eq!(f.read_line(&mut buf).unwrap(), c"two\n");
        assert!(f.read_line(&mut buf).is_none());
        f.close().unwrap();
        assert!(File::open(c"/nonexistent/quillax", c"r").is_err());
    }
}
