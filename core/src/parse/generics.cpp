/*
 * Recognises generic parameter lists, bounds, `for` binders and where-clauses by moving a cursor
 * over the tokens. Bounds are only checked, while the positions of parameters and clauses are
 * handed back as token indexes when the caller passes a place for them. The readers call each
 * other: a parameter or predicate goes to parse_bounds, which takes one bound at a time, and a
 * bound's binder comes back to parse_generic_params. A failure is reported through the parser and
 * returned as false, with the cursor left where reading stopped.
 */
#include "parse/generics.hpp"

#include "parse/attributes.hpp"
#include "parse/expressions.hpp"
#include "parse/paths.hpp"
#include "parse/types.hpp"

namespace qx {

namespace {

// `'a + 'b + ...`, possibly empty, a trailing `+` allowed.
void skip_lifetime_bounds(Cursor& c) {
  // A lifetime is two tokens, the quote and the name, hence the steps of two here and below.
  while (c.is_lifetime()) {
    c.bump(2);
    if (!c.eat_punct('+')) break;
  }
}

// Punctuation is stored one character per token, so the first half of `::` also looks like a `:`
// and has to be ruled out.
bool at_single_colon(const Cursor& c) {
  return c.is_punct(':') && !c.is_op("::");
}

// The first token inside nested invisible groups.
Cursor look_inside(Cursor c) {
  // Works on a copy, so the caller's cursor stays put. If the groups hold nothing, the result
  // stands at the end of the innermost one and peeks null.
  while (c.peek() && c.peek()->is_invisible()) {
    c = c.enter();
    c.skip_empty_invisible();
  }
  return c;
}

// `[const]`, the conditionally-const modifier of newer nightlies.
bool at_maybe_const(const Cursor& c) {
  if (!c.is_group(Delimiter::Bracket)) return false;
  Cursor in = c.enter();
  // The second tree's index equals the end only when `const` is alone in the brackets; `[const N]`
  // does not count.
  return in.is_ident("const") && in.index(1) == in.end();
}

}  // namespace

bool at_bound_start(const Cursor& c) {
  const Token* t = c.peek();
  if (!t) return false;
  if (c.is_lifetime() || t->is_punct('?') || t->is_group(Delimiter::Parenthesis) ||
      at_maybe_const(c))
    return true;
  // The `~` and `use` cases look one token further, so a stray `~`, or `use` without `<`, starts
  // no bound and ends the list.
  if (t->is_punct('~')) return c.is_ident("const", 1);
  if (t->is_ident("for") || t->is_ident("const") || t->is_ident("async"))
    return true;
  if (t->is_ident("use")) return c.is_punct('<', 1);
  // A `$b:path` fragment; a `$body:block` after the bounds is none.
  if (t->is_invisible()) return at_bound_start(look_inside(c));
  // A leading `<` is kept out because `<T as Tr>::X` names a type, not a trait. parse_one_bound
  // refuses it in the same way.
  return at_path_start(c, PathStyle::Type) && !t->is_punct('<');
}

namespace {

// `use<'a, T, Self>`.
bool parse_use_bound(Parser& p, Cursor& c) {
  c.bump(2);
  while (!c.is_punct('>')) {
    if (c.is_lifetime()) {
      c.bump(2);
    } else if (c.peek() && (is_binding_word(*c.peek()) || c.is_ident("Self"))) {
      c.bump();
    } else {
      // The end of the scope lands here too, so the loop can not run on when the `>` is missing.
      return p.fail(c, "expected lifetime or type parameter");
    }
    if (!c.eat_punct(',')) break;
  }
  return p.expect_punct(c, '>');
}

}  // namespace

bool parse_one_bound(Parser& p, Cursor& c) {
  // Parentheses and invisible groups lead back into this function, so the depth is checked on each
  // entry.
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  if (c.is_lifetime()) {
    c.bump(2);
    return true;
  }
  if (c.is_ident("use") && c.is_punct('<', 1)) return parse_use_bound(p, c);
  if (c.is_group(Delimiter::Parenthesis)) {
    Cursor in = c.enter();
    c.bump();
    if (!parse_one_bound(p, in)) return false;
    // Extra tokens in the parentheses are only noted here; parse_function_definition reports them
    // at its end. In an invisible group below they fail at once.
    p.note_leftover(in);
    return true;
  }
  // Modifiers, leniently in any order: `for<'a>`, `~const`, `[const]`,
  // `const`, `async`, `?`.
  for (;;) {
    if (c.is_ident("for")) {
      if (!parse_for_binder(p, c)) return false;
    } else if (c.is_punct('~') && c.is_ident("const", 1)) {
      c.bump(2);
    } else if (at_maybe_const(c) || c.is_ident("const") || c.is_ident("async") ||
               c.is_punct('?')) {
      c.bump();
    } else {
      break;
    }
  }
  if (c.peek() && c.peek()->is_invisible()) {
    Cursor in = c.enter();
    c.bump();
    in.skip_empty_invisible();
    // A fragment passed on through further macros is wrapped again.
    while (in.peek() && in.peek()->is_invisible() && in.index(1) == in.end()) {
      in = in.enter();
      in.skip_empty_invisible();
    }
    // The group is read as a list, so a fragment holding `A + B` passes as well as a single path.
    if (!parse_bounds(p, in)) return false;
    if (!in.eof()) return p.fail(in, "unexpected token");
    return true;
  }
  if (!at_path_start(c, PathStyle::Type) || c.is_punct('<'))
    return p.fail(c, "expected trait bound");
  return parse_path(p, c, PathStyle::Type);
}

namespace {

// `= default` of a const parameter.
bool parse_const_default(Parser& p, Cursor& c) {
  if (c.is_group(Delimiter::Brace)) return parse_block(p, c);
  if (c.is_literal() || c.is_ident("true") || c.is_ident("false")) {
    c.bump();
    return true;
  }
  // A negative number is two tokens, `-` and the literal.
  if (c.is_punct('-') && c.is_literal(1)) {
    c.bump(2);
    return true;
  }
  if (c.peek() && c.peek()->is_invisible()) {
    Cursor in = c.enter();
    c.bump();
    if (!parse_expr(p, in)) return false;
    if (!in.eof()) return p.fail(in, "unexpected token");
    return true;
  }
  if (at_path_start(c, PathStyle::Expr) && !c.is_punct('<'))
    return parse_path(p, c, PathStyle::Expr);
  return p.fail(c, "expected a literal, a block or a name");
}

bool parse_generic_param(Parser& p, Cursor& c, GenericParam* param) {
  if (!parse_outer_attributes(p, c, nullptr)) return false;
  if (c.is_lifetime()) {
    param->lifetime = true;
    c.bump(2);
    if (c.eat_punct(':')) skip_lifetime_bounds(c);
    return true;
  }
  if (c.is_ident("const")) {
    c.bump();
    if (!c.peek() || !is_binding_word(*c.peek()))
      return fail_expected_identifier(p, c);
    c.bump();
    if (!p.expect_punct(c, ':')) return false;
    if (!parse_type(p, c)) return false;
    // For `const N: usize = 3` the type reader stops before the `=`, and the default is then read
    // as a const argument, not as a type.
    if (c.eat_punct('=')) return parse_const_default(p, c);
    return true;
  }
  if (c.peek() && is_binding_word(*c.peek())) {
    c.bump();
    // The bounds and the default are independent: `T`, `T: A`, `T = u8` and `T: A = u8` all pass,
    // since parse_bounds stops before the `=`.
    if (at_single_colon(c)) {
      c.bump();
      if (!parse_bounds(p, c)) return false;
    }
    if (c.eat_punct('=')) return parse_type(p, c);
    return true;
  }
  if (c.peek() && c.peek()->is_ident() && is_keyword(c.peek()->text))
    return fail_expected_identifier(p, c);
  return p.fail(c, "expected generic parameter");
}

bool at_where_end(const Cursor& c) {
  const Token* t = c.peek();
  if (!t) return true;
  if (t->is_group(Delimiter::Brace) || t->is_punct(';') || t->is_punct('='))
    return true;
  // A `$body:block` fragment.
  return t->is_invisible() && look_inside(c).is_group(Delimiter::Brace);
}

}  // namespace

bool parse_generic_params(Parser& p, Cursor& c, Generics* out) {
  if (!c.is_punct('<')) return true;
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  // Filled locally and moved out at the end, so a failed parse leaves *out untouched.
  Generics g;
  g.present = true;
  g.lt = c.pos();
  c.bump();
  while (!c.is_punct('>')) {
    GenericParam param;
    param.begin = c.pos();
    if (!parse_generic_param(p, c, &param)) return false;
    // Taken before the comma is read. In `<'a, T: Clone = u8>` with `<` at 0, the first parameter
    // spans 1 to 3 with its comma at 3, the second spans 4 to 9 without one, and gt is 9.
    param.end = c.pos();
    param.has_comma = c.is_punct(',');
    if (param.has_comma) {
      param.comma = c.pos();
      c.bump();
    }
    if (out) g.params.push_back(param);
    if (!param.has_comma) {
      if (!c.is_punct('>')) return p.fail(c, "expected `,` or `>`");
      break;
    }
  }
  g.gt = c.pos();
  c.bump();  // one `>`, even the first half of `>=` or `>>`
  if (out) *out = std::move(g);
  return true;
}

bool parse_where_clause(Parser& p, Cursor& c, WhereClause* out) {
  if (!c.is_ident("where")) return true;
  WhereClause w;
  w.present = true;
  w.begin = c.pos();
  c.bump();
  // Tested before each predicate, which allows a bare `where` and a trailing comma: in `where T:
  // A, {` the brace ends the clause instead of being read as a type.
  while (!at_where_end(c)) {
    if (c.is_lifetime()) {
      c.bump(2);
      if (!p.expect_punct(c, ':')) return false;
      skip_lifetime_bounds(c);
    } else {
      if (!parse_for_binder(p, c)) return false;
      if (!parse_type(p, c)) return false;
      if (!at_single_colon(c)) return p.fail(c, "expected `:`");
      c.bump();
      if (!parse_bounds(p, c)) return false;
    }
    w.has_predicates = true;
    if (!c.eat_punct(',')) break;
  }
  // A trailing comma belongs to the clause: with `where` at 10, `where T: A,` gives begin 10 and
  // end 15.
  w.end = c.pos();
  if (out) *out = w;
  return true;
}

bool parse_bounds(Parser& p, Cursor& c) {
  // Testing at the head of the loop lets an empty list and a trailing `+` through; whatever
  // follows is left to the caller.
  while (at_bound_start(c)) {
    if (!parse_one_bound(p, c)) return false;
    if (!c.eat_punct('+')) break;
  }
  return true;
}

bool parse_for_binder(Parser& p, Cursor& c) {
  if (!c.is_ident("for")) return true;
  c.bump();
  if (!c.is_punct('<')) return p.fail(c, "expected `<`");
  // The binder shares the parameter reader and passes null, as its positions are not needed.
  return parse_generic_params(p, c, nullptr);
}

}  // namespace qx
