#include "parse/types.hpp"

#include "parse/attributes.hpp"
#include "parse/expressions.hpp"
#include "parse/generics.hpp"
#include "parse/paths.hpp"

namespace qx {

namespace {

// `+ Bound + ...` after the first bound of a trait object, where allowed.
bool parse_more_bounds(Parser& p, Cursor& c, bool allow_plus) {
  if (!allow_plus || !c.is_punct('+')) return true;
  c.bump();
  return parse_bounds(p, c);
}

// `(A, B)`, `(T,)`, `()`, or the parenthesised `(T)`.
bool parse_paren_type(Parser& p, Cursor& c, bool allow_plus) {
  Cursor in = c.enter();
  c.bump();
  if (in.eof()) return true;
  if (!parse_type(p, in)) return false;
  if (in.eof()) return parse_more_bounds(p, c, allow_plus);  // `(Tr) + Send`
  while (in.eat_punct(',')) {
    if (in.eof()) break;
    if (!parse_type(p, in)) return false;
  }
  p.note_leftover(in);
  return true;
}

// `[T]` or `[T; N]`.
bool parse_bracket_type(Parser& p, Cursor& c) {
  Cursor in = c.enter();
  c.bump();
  if (!parse_type(p, in)) return false;
  if (in.eat_punct(';') && !parse_expr(p, in)) return false;
  p.note_leftover(in);
  return true;
}

// A parameter of a fn pointer named `x:`, `_:` (or, leniently, with the
// pattern marks `&`, `mut` that rustc leaves to a later check).
unsigned named_param_length(const Cursor& c) {
  unsigned k = 0;
  while (k < 2 && c.is_punct('&', k)) ++k;
  if (c.is_ident("mut", k)) ++k;
  const Token* t = c.peek(k);
  if (!t || !(is_binding_word(*t) || t->is_ident("_"))) return 0;
  if (!c.is_punct(':', k + 1) || c.is_op("::", k + 1)) return 0;
  return k + 2;
}

bool parse_bare_fn_params(Parser& p, Cursor& in) {
  while (!in.eof()) {
    if (!parse_outer_attributes(p, in, nullptr)) return false;
    in.bump(named_param_length(in));
    if (in.is_op("...")) {
      // The variadic ends the list.
      in.bump(3);
      in.eat_punct(',');
      break;
    }
    if (!parse_type(p, in)) return false;
    if (!in.eat_punct(',')) break;
  }
  p.note_leftover(in);
  return true;
}

// `unsafe extern "C" fn(A, b: B, ...) -> R`, after any `for<...>`.
bool parse_bare_fn(Parser& p, Cursor& c) {
  c.eat_ident("unsafe");
  if (c.eat_ident("extern") && c.is_literal()) c.bump();
  if (!p.expect_keyword(c, "fn")) return false;
  if (!c.is_group(Delimiter::Parenthesis)) return p.fail(c, "expected `(`");
  Cursor in = c.enter();
  c.bump();
  if (!parse_bare_fn_params(p, in)) return false;
  if (c.is_op("->")) {
    c.bump(2);
    return parse_type(p, c, false);
  }
  return true;
}

bool at_bare_fn(const Cursor& c) {
  return c.is_ident("fn") || c.is_ident("unsafe") || c.is_ident("extern");
}

// `impl Bounds` / `dyn Bounds`: one bound where a `+` would be ambiguous.
bool parse_bounds_type(Parser& p, Cursor& c, bool allow_plus) {
  if (!at_bound_start(c)) return p.fail(c, "expected trait bound");
  return allow_plus ? parse_bounds(p, c) : parse_one_bound(p, c);
}

}  // namespace

bool parse_type(Parser& p, Cursor& c, bool allow_plus) {
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  const Token* t = c.peek();
  if (!t) return p.fail(c, "expected type");
  if (t->is_group(Delimiter::Parenthesis)) return parse_paren_type(p, c, allow_plus);
  if (t->is_group(Delimiter::Bracket)) return parse_bracket_type(p, c);
  if (t->is_invisible()) {
    // A `$t:ty` fragment: one atom whose content is a whole type.
    Cursor in = c.enter();
    c.bump();
    if (!parse_type(p, in)) return false;
    if (!in.eof()) return p.fail(in, "unexpected token");
    return parse_more_bounds(p, c, allow_plus);
  }
  if (t->is_punct('!')) {
    c.bump();
    return true;
  }
  if (t->is_punct('*')) {
    c.bump();
    if (!c.eat_ident("const") && !c.eat_ident("mut"))
      return p.fail(c, "expected `mut` or `const` in raw pointer type");
    return parse_type(p, c, false);
  }
  if (t->is_punct('&')) {
    c.bump();
    if (c.is_lifetime()) c.bump(2);
    c.eat_ident("mut");
    return parse_type(p, c, false);
  }
  if (t->is_ident("_")) {
    c.bump();
    return true;
  }
  if (at_bare_fn(c)) return parse_bare_fn(p, c);
  if (t->is_ident("for")) {
    if (!parse_for_binder(p, c)) return false;
    if (at_bare_fn(c)) return parse_bare_fn(p, c);
    // A higher-ranked trait object without `dyn`.
    if (!parse_path(p, c, PathStyle::Type)) return false;
    return parse_more_bounds(p, c, allow_plus);
  }
  if (t->is_ident("impl") || t->is_ident("dyn")) {
    c.bump();
    return parse_bounds_type(p, c, allow_plus);
  }
  if (t->is_punct('?') || (c.is_lifetime() && c.is_punct('+', 2))) {
    // A trait object without `dyn` that starts with `?Sized` or `'a +`.
    return parse_bounds_type(p, c, allow_plus);
  }
  if (at_path_start(c, PathStyle::Type)) {
    if (!parse_path(p, c, PathStyle::Type)) return false;
    if (c.is_punct('!') && c.peek(1) && c.peek(1)->is_group() &&
        !c.peek(1)->is_invisible()) {
      c.bump(2);  // a macro in type position
      return true;
    }
    return parse_more_bounds(p, c, allow_plus);
  }
  if (t->is_ident() && is_keyword(t->text)) {
    return p.fail(c, expected_found_keyword("type", t->text));
  }
  return p.fail(c, "expected type");
}

bool parse_return_type(Parser& p, Cursor& c) { return parse_type(p, c, true); }

}  // namespace qx
