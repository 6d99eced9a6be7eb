#include "parse/paths.hpp"

#include "parse/expressions.hpp"
#include "parse/generics.hpp"
#include "parse/types.hpp"

namespace qx {

bool is_path_segment_word(const Token& t) {
  if (!t.is_ident() || t.text == "_") return false;
  if (!is_keyword(t.text)) return true;
  return t.text == "self" || t.text == "Self" || t.text == "super" ||
         t.text == "crate";
}

bool is_binding_word(const Token& t) {
  return t.is_ident() && t.text != "_" && !is_keyword(t.text);
}

bool fail_expected_identifier(Parser& p, const Cursor& c) {
  const Token* t = c.peek();
  if (t && t->is_ident() && is_keyword(t->text)) {
    return p.fail(c, expected_found_keyword("identifier", t->text));
  }
  return p.fail(c, "expected identifier");
}

namespace {

bool at_segment(const Cursor& c, unsigned n = 0) {
  const Token* t = c.peek(n);
  return t && is_path_segment_word(*t);
}

// A `<` that opens generic arguments. `<=` and `<<=` after a type compare
// or assign instead (`x as u8 <= y`), as rustc reads them.
bool at_args_open(const Cursor& c, unsigned n) {
  const Token* t = c.peek(n);
  if (!t || !t->is_punct('<')) return false;
  if (!t->joint) return true;
  if (c.is_punct('=', n + 1)) return false;
  if (c.is_punct('<', n + 1) && c.peek(n + 1)->joint && c.is_punct('=', n + 2))
    return false;
  return true;
}

// A const argument that is no type: literal, `-literal`, `true`, `false`,
// or a block.
bool at_const_arg(const Cursor& c) {
  if (c.is_literal() || c.is_ident("true") || c.is_ident("false")) return true;
  if (c.is_punct('-') && c.is_literal(1)) return true;
  return c.is_group(Delimiter::Brace);
}

bool parse_const_arg(Parser& p, Cursor& c) {
  if (c.is_group(Delimiter::Brace)) return parse_block(p, c);
  c.bump(c.is_punct('-') ? 2 : 1);
  return true;
}

// `(A, B) -> C` after a segment in type style, or the `(..)` of a method's
// return type in a bound (`T::method(..): Send`, nightly).
bool parse_fn_sugar(Parser& p, Cursor& c) {
  Cursor in = c.enter();
  c.bump();
  if (in.is_op("..") && in.index(2) == in.end()) return true;
  while (!in.eof()) {
    if (!parse_type(p, in)) return false;
    if (!in.eat_punct(',')) break;
  }
  p.note_leftover(in);
  if (c.is_op("->")) {
    c.bump(2);
    return parse_type(p, c, false);
  }
  return true;
}

// Generic arguments (or the parenthesised sugar) after one segment.
bool parse_segment_args(Parser& p, Cursor& c, PathStyle style) {
  if (style == PathStyle::Mod) return true;
  bool colons = c.is_op("::");
  if (style == PathStyle::Expr && !colons) return true;
  unsigned k = colons ? 2 : 0;
  if (at_args_open(c, k)) {
    c.bump(k);
    return parse_generic_args(p, c);
  }
  if (style == PathStyle::Type && c.is_group(Delimiter::Parenthesis, k)) {
    c.bump(k);
    return parse_fn_sugar(p, c);
  }
  return true;
}

// `::segment` repeated, each with its arguments.
bool parse_path_tail(Parser& p, Cursor& c, PathStyle style) {
  while (c.is_op("::") && at_segment(c, 2)) {
    c.bump(3);
    if (!parse_segment_args(p, c, style)) return false;
  }
  return true;
}

// A type or a const argument, in a generic argument list or after `=` of
// an associated item binding.
bool parse_type_or_const(Parser& p, Cursor& c) {
  if (at_const_arg(c)) return parse_const_arg(p, c);
  if (c.peek() && c.peek()->is_invisible()) {
    Cursor in = c.enter();
    in.skip_empty_invisible();
    if (at_const_arg(in)) {
      c.bump();
      if (!parse_expr(p, in)) return false;
      if (!in.eof()) return p.fail(in, "unexpected token");
      return true;
    }
  }
  return parse_type(p, c);
}

bool at_single_colon(const Cursor& c, unsigned n) {
  return c.is_punct(':', n) && !c.is_op("::", n);
}

bool parse_generic_arg(Parser& p, Cursor& c) {
  // `'a + Tr` is a trait object without `dyn`.
  if (c.is_lifetime() && !c.is_punct('+', 2)) {
    c.bump(2);
    return true;
  }
  const Token* t = c.peek();
  if (t && is_binding_word(*t)) {
    // `Item = T`, `Item: Bound`, and with GAT arguments `Item<'a> = T`.
    if (c.is_punct('=', 1)) {
      c.bump(2);
      return parse_type_or_const(p, c);
    }
    if (at_single_colon(c, 1)) {
      c.bump(2);
      return parse_bounds(p, c);
    }
    // `method(..): Send` bounds a method's return type (nightly).
    if (c.is_group(Delimiter::Parenthesis, 1) && at_single_colon(c, 2)) {
      c.bump(3);
      return parse_bounds(p, c);
    }
    if (at_args_open(c, 1)) {
      c.bump();
      if (!parse_generic_args(p, c)) return false;
      if (c.is_punct('=')) {
        c.bump();
        return parse_type_or_const(p, c);
      }
      if (at_single_colon(c, 0)) {
        c.bump();
        return parse_bounds(p, c);
      }
      // Not a binding after all: the rest of a type path, which read in a
      // second pass would cost time exponential in the nesting.
      if (!parse_path_tail(p, c, PathStyle::Type)) return false;
      if (c.is_punct('+')) {
        c.bump();
        return parse_bounds(p, c);
      }
      return true;
    }
  }
  return parse_type_or_const(p, c);
}

}  // namespace

bool at_path_start(const Cursor& c, PathStyle style) {
  const Token* t = c.peek();
  if (!t) return false;
  if (is_path_segment_word(*t)) return true;
  if (c.is_op("::") && at_segment(c, 2)) return true;
  return style != PathStyle::Mod && t->is_punct('<');
}

bool parse_path(Parser& p, Cursor& c, PathStyle style) {
  const Token* t = c.peek();
  if (t && t->is_invisible()) {
    // A `$p:path` or `$t:ty` fragment; its path may go on after it.
    NestingGuard guard(p, c);
    if (!guard.ok()) return false;
    Cursor in = c.enter();
    c.bump();
    PathStyle inner = style == PathStyle::Mod ? PathStyle::Mod : PathStyle::Type;
    if (!parse_path(p, in, inner)) return false;
    if (!in.eof()) return p.fail(in, "unexpected token");
    return parse_path_tail(p, c, style);
  }
  if (style != PathStyle::Mod && t && t->is_punct('<')) {
    c.bump();
    if (!parse_type(p, c)) return false;
    if (c.eat_ident("as") && !parse_path(p, c, PathStyle::Type)) return false;
    if (!p.expect_punct(c, '>')) return false;
    if (!p.expect_op(c, "::")) return false;
    if (!at_segment(c)) return fail_expected_identifier(p, c);
  } else {
    if (c.is_op("::")) c.bump(2);
    if (!at_segment(c)) return fail_expected_identifier(p, c);
  }
  c.bump();
  if (!parse_segment_args(p, c, style)) return false;
  return parse_path_tail(p, c, style);
}

bool parse_generic_args(Parser& p, Cursor& c) {
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  if (!p.expect_punct(c, '<')) return false;
  while (!c.is_punct('>')) {
    if (c.eof()) return p.fail(c, "expected `>`");
    if (!parse_generic_arg(p, c)) return false;
    if (!c.eat_punct(',')) {
      if (!c.is_punct('>')) return p.fail(c, "expected `,` or `>`");
      break;
    }
  }
  c.bump();  // one `>`, even the first half of `>>` or `>=`
  return true;
}

}  // namespace qx
