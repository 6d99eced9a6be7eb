/*
 * Checks Rust patterns by recursive descent: the cursor moves past what is read and the answer is
 * a bool, with no pattern tree returned. parse_pattern handles `|` and hands each alternative to
 * parse_no_alt, which picks a branch from the next token trees and recurses for nested patterns. A
 * group's content is read through a second cursor, taken with enter() before the outer one is
 * bumped past the group. On failure the cursor may already have moved.
 */
#include "parse/patterns.hpp"

#include "parse/attributes.hpp"
#include "parse/expressions.hpp"
#include "parse/paths.hpp"

namespace qx {

namespace {

bool parse_no_alt(Parser& p, Cursor& c);

bool at_literal(const Cursor& c) {
  return c.is_literal() || (c.is_punct('-') && c.is_literal(1));
}

// Tells whether the optional end after `..` is there: `0..9` has one, while in `[a, ..]` the
// content ends and the pattern is complete.
bool at_range_bound(const Cursor& c) {
  if (at_literal(c)) return true;
  const Token* t = c.peek();
  if (t && t->is_invisible()) return true;
  return at_path_start(c, PathStyle::Expr);
}

bool parse_range_bound(Parser& p, Cursor& c) {
  if (at_literal(c)) {
    c.bump(c.is_punct('-') ? 2 : 1);
    return true;
  }
  const Token* t = c.peek();
  if (t && t->is_invisible()) {
    Cursor in = c.enter();
    c.bump();
    if (!parse_no_alt(p, in)) return false;
    if (!in.eof()) return p.fail(in, "unexpected token");
    return true;
  }
  if (at_path_start(c, PathStyle::Expr)) return parse_path(p, c, PathStyle::Expr);
  return p.fail(c, "expected range bound");
}

// `..=b`, `...b`, `..b` or `..` after a bound.
bool parse_range_tail(Parser& p, Cursor& c) {
  // The three-mark operators go first because is_op("..") also matches the start of `..=`: on
  // `..=5` it would skip two marks and leave `=5` unread. They need a bound; `..` can do without.
  if (c.is_op("..=") || c.is_op("...")) {
    c.bump(3);
    return parse_range_bound(p, c);
  }
  if (c.is_op("..")) {
    c.bump(2);
    if (at_range_bound(c)) return parse_range_bound(p, c);
  }
  return true;
}

// Patterns separated by commas inside a tuple, slice or tuple struct.
bool parse_pattern_list(Parser& p, Cursor& c) {
  Cursor in = c.enter();
  c.bump();
  while (!in.eof()) {
    if (!parse_pattern(p, in, PatternAlt::Yes)) return false;
    if (!in.eat_punct(',')) break;
  }
  // A missing comma ends the list without failing here: the cursor goes to note_leftover and the
  // result is still true.
  p.note_leftover(in);
  return true;
}

// `{ a, b: p, ref mut c, 0: x, .. }`.
bool parse_field_patterns(Parser& p, Cursor& c) {
  Cursor in = c.enter();
  c.bump();
  while (!in.eof()) {
    if (!parse_outer_attributes(p, in, nullptr)) return false;
    if (in.is_op("..") && !in.is_op("...") && !in.is_op("..=")) {
      in.bump(2);
      in.eat_punct(',');
      break;
    }
    const Token* t = in.peek();
    // `x: p` and `0: p` name a field. The first mark of `::` is also a `:`, so that operator is
    // ruled out separately.
    bool named = t && (is_binding_word(*t) || t->is_literal()) &&
                 in.is_punct(':', 1) && !in.is_op("::", 1);
    if (named) {
      in.bump(2);
      if (!parse_pattern(p, in, PatternAlt::Yes)) return false;
    } else {
      in.eat_ident("box");
      in.eat_ident("ref");
      in.eat_ident("mut");
      t = in.peek();
      if (!t || !is_binding_word(*t)) return fail_expected_identifier(p, in);
      in.bump();
    }
    if (!in.eat_punct(',')) break;
  }
  p.note_leftover(in);
  return true;
}

bool at_macro_bang(const Cursor& c) {
  const Token* g = c.peek(1);
  return c.is_punct('!') && g && g->is_group() && !g->is_invisible();
}

// What may follow a path: a tuple struct's `(...)`, a struct's `{...}`, or
// the rest of a range.
bool parse_after_path(Parser& p, Cursor& c) {
  if (c.is_group(Delimiter::Parenthesis)) return parse_pattern_list(p, c);
  if (c.is_group(Delimiter::Brace)) return parse_field_patterns(p, c);
  return parse_range_tail(p, c);
}

bool parse_no_alt(Parser& p, Cursor& c) {
  // Every recursion between these functions passes through here, so `&`, `box`, parentheses and
  // fragments all meet this guard.
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  const Token* t = c.peek();
  if (!t) return p.fail(c, "expected pattern");
  if (t->is_ident("_")) {
    c.bump();
    return true;
  }
  // A range without a start (`..=b`, `..b`) or the rest pattern `..`.
  if (c.is_op("..")) return parse_range_tail(p, c);
  if (t->is_punct('&')) {
    // `&&p` is two reference patterns.
    c.bump();
    c.eat_ident("mut");
    return parse_no_alt(p, c);
  }
  if (t->is_group(Delimiter::Parenthesis) || t->is_group(Delimiter::Bracket))
    return parse_pattern_list(p, c);
  if (at_literal(c)) {
    c.bump(t->is_punct('-') ? 2 : 1);
    return parse_range_tail(p, c);
  }
  if (t->is_ident("true") || t->is_ident("false")) {
    c.bump();
    return true;
  }
  if (t->is_ident("ref") || t->is_ident("mut")) {
    c.eat_ident("ref");
    c.eat_ident("mut");
    const Token* name = c.peek();
    if (!name || !is_binding_word(*name)) return fail_expected_identifier(p, c);
    c.bump();
    // In `ref x @ 1 | 2` only `1` belongs to the binding; the `|` is left to the caller.
    if (c.eat_punct('@')) return parse_no_alt(p, c);
    return true;
  }
  if (t->is_ident("box")) {
    c.bump();
    return parse_no_alt(p, c);
  }
  if (t->is_ident("const") && c.is_group(Delimiter::Brace, 1)) {
    c.bump();
    return parse_block(p, c);
  }
  if (t->is_invisible()) {
    // A `$p:pat` fragment, or a `$p:path` that a tuple struct or struct
    // pattern continues.
    Cursor in = c.enter();
    c.bump();
    if (!parse_pattern(p, in, PatternAlt::Yes)) return false;
    if (!in.eof()) return p.fail(in, "unexpected token");
    return parse_after_path(p, c);
  }
  // `Some(x)`, `a::B` and `P { .. }` are left to the path branch, and a copied cursor looks past
  // the word so that `m!(..)` goes there too. What stays is `x`, `x @ p` or a range such as
  // `MIN..=5`.
  if (is_binding_word(*t) && !c.is_op("::", 1) &&
      !c.is_group(Delimiter::Parenthesis, 1) && !c.is_group(Delimiter::Brace, 1)) {
    Cursor after = c;
    after.bump();
    if (!at_macro_bang(after)) {
      // A binding or a one-word path; rustc tells them apart later.
      c.bump();
      if (c.eat_punct('@')) return parse_no_alt(p, c);
      return parse_range_tail(p, c);
    }
  }
  if (at_path_start(c, PathStyle::Expr)) {
    if (!parse_path(p, c, PathStyle::Expr)) return false;
    if (at_macro_bang(c)) {
      c.bump(2);
      return true;
    }
    return parse_after_path(p, c);
  }
  if (t->is_ident() && is_keyword(t->text)) {
    return p.fail(c, expected_found_keyword("pattern", t->text));
  }
  return p.fail(c, "expected pattern");
}

}  // namespace

// With PatternAlt::No a `|` stays unread, so the closing bar of `|x| x + 1` remains for the
// closure. Otherwise each `|` needs a pattern after it, and `a || b` fails at the second mark.
bool parse_pattern(Parser& p, Cursor& c, PatternAlt alt) {
  if (alt == PatternAlt::No) return parse_no_alt(p, c);
  c.eat_punct('|');
  if (!parse_no_alt(p, c)) return false;
  while (c.is_punct('|')) {
    c.bump();
    if (!parse_no_alt(p, c)) return false;
  }
  return true;
}

}  // namespace qx
