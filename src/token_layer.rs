//! Between proc_macro token streams and the core's flat tables.
//!
//! Input streams are flattened into token tables (a group's slot, then its
//! content; `end` one past the last descendant), with all texts in one
//! string and all spans in one list whose entry 0 is the call site. The
//! core's output records are turned back into a stream. Both directions
//! walk with explicit stacks: nesting depth is up to the user.

use proc_macro::{
    token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};

use std::fmt::Write;

use crate::core_ffi::*;

/// Texts and spans shared by the tables of one expansion.
pub struct Tables {
    pub text: String,
    pub spans: Vec<Span>,
}

impl Tables {
    pub fn new() -> Tables {
        Tables {
            text: String::new(),
            spans: vec![Span::call_site()],
        }
    }

    /// Flattens `stream` into a table. When `leaves` is given, it receives
    /// the input's trees by table index (a group stands in its own slot),
    /// so that copies keep their exact form and span.
    ///
    /// Proc-macro crates are built without optimisation in the user's
    /// profile, so this loop is written for that: no per-token helpers,
    /// texts written straight into the shared buffer, index widths checked
    /// once at the end.
    pub fn flatten(
        &mut self,
        stream: TokenStream,
        mut leaves: Option<&mut Vec<TokenTree>>,
    ) -> Vec<qx_in_token> {
        let mut tokens: Vec<qx_in_token> = Vec::new();
        // Each entry: the iterator of one scope and the slot of the group
        // that owns it (none for the top level).
        let mut stack: Vec<(token_stream::IntoIter, u32)> = Vec::new();
        let mut iter = stream.into_iter();
        let mut owner = NO_GROUP;
        loop {
            let tree = match iter.next() {
                Some(tree) => tree,
                None => match stack.pop() {
                    Some((outer, slot)) => {
                        tokens[owner as usize].end = tokens.len() as u32;
                        iter = outer;
                        owner = slot;
                        continue;
                    }
                    None => break,
                },
            };
            let slot = tokens.len() as u32;
            let span = self.spans.len() as u32;
            let mut t = qx_in_token {
                kind: QX_PUNCT,
                delim: 0,
                flags: 0,
                punct: 0,
                text_offset: self.text.len() as u32,
                text_length: 0,
                span,
                span_close: span,
                span_whole: span,
                end: slot + 1,
            };
            match &tree {
                TokenTree::Group(g) => {
                    t.kind = QX_GROUP;
                    t.delim = match g.delimiter() {
                        Delimiter::Parenthesis => QX_PAREN,
                        Delimiter::Bracket => QX_BRACKET,
                        Delimiter::Brace => QX_BRACE,
                        Delimiter::None => QX_NONE,
                    };
                    self.spans.push(g.span_open());
                    self.spans.push(g.span_close());
                    self.spans.push(g.span());
                    t.span_close = span + 1;
                    t.span_whole = span + 2;
                    // `end` is fixed up when the group's content is done.
                    let inner = g.stream().into_iter();
                    stack.push((std::mem::replace(&mut iter, inner), owner));
                    owner = slot;
                }
                TokenTree::Ident(i) => {
                    t.kind = QX_IDENT;
                    let _ = write!(self.text, "{i}");
                    if self.text.as_bytes()[t.text_offset as usize] == b'r'
                        && self.text.as_bytes().get(t.text_offset as usize + 1) == Some(&b'#')
                    {
                        t.flags = QX_FLAG_RAW;
                    }
                    self.spans.push(i.span());
                }
                TokenTree::Punct(p) => {
                    let c = p.as_char();
                    t.punct = c as u8;
                    if p.spacing() == Spacing::Joint {
                        t.flags = QX_FLAG_JOINT;
                    }
                    self.text.push(c);
                    self.spans.push(p.span());
                }
                TokenTree::Literal(l) => {
                    t.kind = QX_LITERAL;
                    let _ = write!(self.text, "{l}");
                    self.spans.push(l.span());
                }
            }
            t.text_length = self.text.len() as u32 - t.text_offset;
            tokens.push(t);
            if let Some(leaves) = leaves.as_deref_mut() {
                leaves.push(tree);
            }
        }
        // Everything above counted in u32: a stream too big for that panics
        // before the core sees it, here at the latest.
        for n in [tokens.len(), self.text.len(), self.spans.len()] {
            to_u32(n);
        }
        tokens
    }
}

const NO_GROUP: u32 = u32::MAX;

/// One use of the attribute: both streams through the core and back.
pub fn expand(args: TokenStream, item: TokenStream) -> TokenStream {
    let mut tables = Tables::new();
    let args_table = tables.flatten(args, None);
    let mut leaves = Vec::new();
    let item_table = tables.flatten(item, Some(&mut leaves));

    let input = qx_input {
        text: tables.text.as_ptr().cast(),
        text_length: tables.text.len(),
        args: args_table.as_ptr(),
        args_length: to_u32(args_table.len()),
        item: item_table.as_ptr(),
        item_length: to_u32(item_table.len()),
    };
    let mut output = qx_output {
        records: std::ptr::null(),
        records_length: 0,
        text: std::ptr::null(),
        text_length: 0,
        owner: std::ptr::null_mut(),
    };
    // SAFETY: `input` points at live tables and text for the whole call; the
    // core fills `output` and owns it until qx_output_free.
    let status = unsafe { qx_expand(&input, &mut output) };
    let result = OutputGuard(output);
    let records = result.records();
    let text = result.text();
    match status {
        QX_OK => rebuild(records, text, &tables.spans, &leaves),
        failed => {
            let message = failure_message(failed, text);
            drop(result);
            panic!("{message}");
        }
    }
}

/// Frees the core's output on every path out, a panic included.
struct OutputGuard(qx_output);

impl OutputGuard {
    fn records(&self) -> &[qx_out_record] {
        if self.0.records.is_null() || self.0.records_length == 0 {
            return &[];
        }
        // SAFETY: the core hands out `records_length` records that stay valid
        // until qx_output_free, which runs only when the guard is dropped.
        unsafe { std::slice::from_raw_parts(self.0.records, self.0.records_length) }
    }

    fn text(&self) -> &[u8] {
        if self.0.text.is_null() || self.0.text_length == 0 {
            return &[];
        }
        // SAFETY: as for records.
        unsafe { std::slice::from_raw_parts(self.0.text.cast(), self.0.text_length) }
    }
}

impl Drop for OutputGuard {
    fn drop(&mut self) {
        // SAFETY: the output came from qx_expand and is freed once.
        unsafe { qx_output_free(&mut self.0) }
    }
}

/// Turns the core's output records into a token stream.
pub fn rebuild(
    records: &[qx_out_record],
    text: &[u8],
    spans: &[Span],
    leaves: &[TokenTree],
) -> TokenStream {
    let span_at = |index: u32| -> Span {
        match spans.get(index as usize) {
            Some(s) => *s,
            None => panic!(
                "quillax-macros: core returned span {index} of {}",
                spans.len()
            ),
        }
    };
    let text_of = |r: &qx_out_record| -> &str {
        let start = r.text_offset as usize;
        let bytes = start
            .checked_add(r.text_length as usize)
            .and_then(|end| text.get(start..end))
            .unwrap_or_else(|| panic!("quillax-macros: core returned text outside its buffer"));
        std::str::from_utf8(bytes)
            .unwrap_or_else(|_| panic!("quillax-macros: core returned text that is not UTF-8"))
    };

    // Open groups: their delimiter and span, and the trees gathered so far.
    let mut open: Vec<(Delimiter, Span, Vec<TokenTree>)> = Vec::new();
    let mut current: Vec<TokenTree> = Vec::new();
    for r in records {
        match r.kind {
            QX_OUT_COPY => match leaves.get(r.token as usize) {
                Some(TokenTree::Group(_)) | None => panic!(
                    "quillax-macros: core copied token {} which is no input leaf",
                    r.token
                ),
                Some(tree) => current.push(tree.clone()),
            },
            QX_OUT_IDENT => {
                let text = text_of(r);
                let span = span_at(r.span);
                let ident = match text.strip_prefix("r#") {
                    Some(word) => Ident::new_raw(word, span),
                    None => Ident::new(text, span),
                };
                current.push(TokenTree::Ident(ident));
            }
            QX_OUT_PUNCT => {
                let spacing = if r.joint != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut p = Punct::new(char::from(r.punct), spacing);
                p.set_span(span_at(r.span));
                current.push(TokenTree::Punct(p));
            }
            QX_OUT_STRING => {
                let mut lit = Literal::string(text_of(r));
                lit.set_span(span_at(r.span));
                current.push(TokenTree::Literal(lit));
            }
            QX_OUT_PARSED => {
                let stream: TokenStream = text_of(r)
                    .parse()
                    .expect("quillax-macros: the compiler rejected tokens made by the core");
                current.extend(stream);
            }
            QX_OUT_OPEN => {
                let delim = match r.delim {
                    QX_PAREN => Delimiter::Parenthesis,
                    QX_BRACKET => Delimiter::Bracket,
                    QX_BRACE => Delimiter::Brace,
                    QX_NONE => Delimiter::None,
                    d => panic!("quillax-macros: core returned delimiter {d}"),
                };
                open.push((delim, span_at(r.span), std::mem::take(&mut current)));
            }
            QX_OUT_CLOSE => match open.pop() {
                Some((delim, span, outer)) => {
                    let inner: TokenStream =
                        std::mem::replace(&mut current, outer).into_iter().collect();
                    let mut g = Group::new(delim, inner);
                    g.set_span(span);
                    current.push(TokenTree::Group(g));
                }
                None => panic!("quillax-macros: core closed a group it never opened"),
            },
            k => panic!("quillax-macros: core returned record kind {k}"),
        }
    }
    if !open.is_empty() {
        panic!("quillax-macros: core left {} group(s) open", open.len());
    }
    current.into_iter().collect()
}

fn to_u32(n: usize) -> u32 {
    u32::try_from(n).expect("quillax-macros: token stream too large for the core's tables")
}
