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

// The C layout has no padding; a change on either side must show here.
const _: () = assert!(std::mem::size_of::<qx_in_token>() == 28);
const _: () = assert!(std::mem::size_of::<qx_out_record>() == 20);
