//! The C interface of the core (`core/src/abi/quillax_abi.h`), mirrored
//! field for field.

#![allow(non_camel_case_types)]

use std::os::raw::{c_char, c_int, c_void};

pub const QX_IDENT: u8 = 0;
pub const QX_PUNCT: u8 = 1;
pub const QX_LITERAL: u8 = 2;
pub const QX_GROUP: u8 = 3;

pub const QX_PAREN: u8 = 0;
pub const QX_BRACKET: u8 = 1;
pub const QX_BRACE: u8 = 2;
pub const QX_NONE: u8 = 3;

pub const QX_FLAG_RAW: u8 = 1;
pub const QX_FLAG_JOINT: u8 = 2;

#[repr(C)]
#[derive(Clone, Copy, Debug, Default)]
pub struct qx_in_token {
    pub kind: u8,
    pub delim: u8,
    pub flags: u8,
    pub punct: u8,
    pub text_offset: u32,
    pub text_length: u32,
    pub span: u32,
    pub span_close: u32,
    pub span_whole: u32,
    pub end: u32,
}

#[repr(C)]
pub struct qx_input {
    pub text: *const c_char,
    pub text_length: usize,
    pub args: *const qx_in_token,
    pub args_length: u32,
    pub item: *const qx_in_token,
    pub item_length: u32,
}

pub const QX_OUT_COPY: u8 = 0;
pub const QX_OUT_IDENT: u8 = 1;
pub const QX_OUT_PUNCT: u8 = 2;
pub const QX_OUT_STRING: u8 = 3;
pub const QX_OUT_PARSED: u8 = 4;
pub const QX_OUT_OPEN: u8 = 5;
pub const QX_OUT_CLOSE: u8 = 6;

#[repr(C)]
#[derive(Clone, Copy, Debug)]
pub struct qx_out_record {
    pub kind: u8,
    pub delim: u8,
    pub joint: u8,
    pub punct: u8,
    pub token: u32,
    pub span: u32,
    pub text_offset: u32,
    pub text_length: u32,
}

#[repr(C)]
pub struct qx_output {
    pub records: *const qx_out_record,
    pub records_length: usize,
    pub text: *const c_char,
    pub text_length: usize,
    pub owner: *mut c_void,
}

pub const QX_OK: c_int = 0;
pub const QX_INTERNAL_ERROR: c_int = 1;

extern "C" {
    pub fn qx_expand(input: *const qx_input, out: *mut qx_output) -> c_int;
    pub fn qx_output_free(out: *mut qx_output);
}

/// The panic message for a status other than `QX_OK`; `text` is the core's
/// description of the failure, empty when even that could not be made.
pub fn failure_message(status: c_int, text: &[u8]) -> String {
    match status {
        QX_INTERNAL_ERROR if !text.is_empty() => {
            format!("quillax-macros: {}", String::from_utf8_lossy(text))
        }
        QX_INTERNAL_ERROR => "quillax-macros: internal failure in the core".to_string(),
        other => format!("quillax-macros: core returned status {other}"),
    }
}

// The C layout has no padding; a change on either side must show here.
const _: () = assert!(std::mem::size_of::<qx_in_token>() == 28);
const _: () = assert!(std::mem::size_of::<qx_out_record>() == 20);

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn failures_become_messages_of_the_crate() {
        let cases: [(c_int, &[u8], &str); 4] = [
            (
                QX_INTERNAL_ERROR,
                b"internal failure in the core: malformed token table",
                "quillax-macros: internal failure in the core: malformed token table",
            ),
            (QX_INTERNAL_ERROR, b"", "quillax-macros: internal failure in the core"),
            (QX_INTERNAL_ERROR, b"bad \xff byte", "quillax-macros: bad \u{fffd} byte"),
            (7, b"ignored", "quillax-macros: core returned status 7"),
        ];
        for (status, text, message) in cases {
            assert_eq!(failure_message(status, text), message);
        }
    }

    fn leaf(kind: u8, offset: u32, length: u32, index: u32) -> qx_in_token {
        qx_in_token {
            kind,
            text_offset: offset,
            text_length: length,
            end: index + 1,
            ..Default::default()
        }
    }

    // Straight through the C interface, no compiler needed: the status and
    // the output, and that freeing it leaves nothing behind.
    fn call(text: &str, args: &[qx_in_token], item: &[qx_in_token]) -> (c_int, usize, String) {
        let input = qx_input {
            text: text.as_ptr().cast(),
            text_length: text.len(),
            args: args.as_ptr(),
            args_length: args.len() as u32,
            item: item.as_ptr(),
            item_length: item.len() as u32,
        };
        let mut out = qx_output {
            records: std::ptr::null(),
            records_length: 0,
            text: std::ptr::null(),
            text_length: 0,
            owner: std::ptr::null_mut(),
        };
        // SAFETY: the tables and text outlive the call; the output is read
        // before it is freed, once.
        unsafe {
            let status = qx_expand(&input, &mut out);
            let bytes = std::slice::from_raw_parts(out.text.cast::<u8>(), out.text_length);
            let message = String::from_utf8_lossy(bytes).into_owned();
            let records = out.records_length;
            qx_output_free(&mut out);
            assert!(out.owner.is_null() && out.records.is_null());
            (status, records, message)
        }
    }

    #[test]
    fn the_core_refuses_malformed_tables() {
        // `name` and `fn f() {}`: a brace group holding nothing.
        let text = "namefnf";
        let args = [leaf(QX_IDENT, 0, 4, 0)];
        let mut paren = leaf(QX_GROUP, 0, 0, 2);
        paren.delim = QX_PAREN;
        let mut brace = leaf(QX_GROUP, 0, 0, 3);
        brace.delim = QX_BRACE;
        let item = [leaf(QX_IDENT, 4, 2, 0), leaf(QX_IDENT, 6, 1, 1), paren, brace];
        let (status, records, _) = call(text, &args, &item);
        assert_eq!(status, QX_OK);
        assert!(records > item.len());

        let corruptions: [fn(&mut [qx_in_token]); 4] = [
            |t| t[0].end = 0,
            |t| t[2].end = 9,
            |t| t[1].text_offset = 100,
            |t| t[3].kind = 4,
        ];
        for corrupt in corruptions {
            let mut bad = item;
            corrupt(&mut bad);
            let (status, records, message) = call(text, &args, &bad);
            assert_eq!(status, QX_INTERNAL_ERROR);
            assert_eq!(records, 0);
            assert_eq!(
                failure_message(status, message.as_bytes()),
                "quillax-macros: internal failure in the core: malformed token table"
            );
        }
    }
}
