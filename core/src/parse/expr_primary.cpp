// Operands: literals, paths, macro invocations, struct literals, groups,
// blocks and the keyword-led forms.
#include "parse/attributes.hpp"
#include "parse/expr_internal.hpp"
#include "parse/paths.hpp"

namespace qx::expr {
namespace {

bool is_integer_text(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// The content of a struct literal's braces: `a`, `a: e`, `0: e`, attributes
// on each, and a closing `..base` (or a bare `..`).
bool parse_struct_fields(Parser& p, Cursor in) {
  while (!in.eof()) {
    if (!parse_outer_attributes(p, in, nullptr)) return false;
    if (in.is_op("..") && !in.is_op("..=") && !in.is_op("...")) {
      in.bump(2);
      if (!in.eof() && !in.is_punct(',')) {
        if (!parse_nested(p, in, {}, nullptr)) return false;
      }
      in.eat_punct(',');
      break;
    }
    const Token* t = in.peek();
    if (t && t->is_ident() && (t->raw || !is_keyword(t->text))) {
      in.bump();
      if (in.is_punct(':') && !in.is_op("::")) {
        in.bump();
        if (!parse_nested(p, in, {}, nullptr)) return false;
      }
    } else if (t && t->is_literal() && is_integer_text(t->text)) {
      in.bump();
      if (!p.expect_punct(in, ':')) return false;
      if (!parse_nested(p, in, {}, nullptr)) return false;
    } else {
      return p.fail(in, "expected field name");
    }
    if (!in.eat_punct(',')) break;
  }
  p.note_leftover(in);
  return true;
}

// `(...)`: unit, parenthesised expression or tuple.
bool parse_paren(Parser& p, Cursor& c) {
  Cursor in = c.enter();
  c.bump();
  if (in.eof()) return true;
  if (!parse_nested(p, in, {}, nullptr)) return false;
  if (in.eat_punct(',')) return parse_comma_list(p, in);
  p.note_leftover(in);
  return true;
}

// `[...]`: a list of elements or `[value; count]`.
bool parse_array(Parser& p, Cursor& c) {
  Cursor in = c.enter();
  c.bump();
  if (in.eof()) return true;
  if (!parse_nested(p, in, {}, nullptr)) return false;
  if (in.eat_punct(';')) {
    if (!parse_nested(p, in, {}, nullptr)) return false;
  } else if (in.eat_punct(',')) {
    return parse_comma_list(p, in);
  }
  p.note_leftover(in);
  return true;
}

// After a path: a macro invocation, a struct literal, or the path alone.
bool parse_after_path(Parser& p, Cursor& c, ExprRestrictions r,
                      bool* block_like, bool macro_allowed) {
  if (macro_allowed && c.is_punct('!') && !c.is_op("!=")) {
    const Token* g = c.peek(1);
    if (!g || !g->is_group() || g->is_invisible()) {
      c.bump();
      return p.fail(c, "expected `(`, `[` or `{` after the macro's `!`");
    }
    // The content of a macro invocation is opaque.
    *block_like = g->delim == Delimiter::Brace;
    c.bump(2);
    return true;
  }
  if (!r.no_struct && c.is_group(Delimiter::Brace)) {
    if (!parse_struct_fields(p, c.enter())) return false;
    c.bump();
  }
  return true;
}

// An invisible group (a `$e:expr`, `$b:block`, `$l:literal` or `$p:path`
// fragment) is one operand whose content is a whole expression. A path
// fragment may hold a type-style path (`Vec<u8>`) that reads as no
// expression; it may still be followed by a struct literal's braces.
bool parse_invisible(Parser& p, Cursor& c, ExprRestrictions r, bool* block_like) {
  constexpr unsigned kPath = 1;
  constexpr unsigned kLone = 2;
  const Cursor group = c;
  unsigned flags = 0;
  // The content is read once: the path attempt backtracks, and a fragment
  // nested in it would otherwise be read twice per level.
  bool ok = p.read_once(group.pos(), &flags, [&](unsigned* out) {
    Cursor in = group.enter();
    if (at_path(in)) {
      Parser::Snapshot s = p.snapshot();
      Cursor t = in;
      if (parse_path(p, t, PathStyle::Type) && t.eof()) {
        *out = kPath;
        return true;
      }
      p.restore(s);
    }
    bool lone = false;
    if (!parse_nested(p, in, {}, &lone)) return false;
    p.note_leftover(in);
    *out = lone ? kLone : 0;
    return true;
  });
  if (!ok) return false;
  c.bump();
  if (flags & kPath) return parse_after_path(p, c, r, block_like, false);
  *block_like = (flags & kLone) != 0;
  return true;
}

}  // namespace

bool parse_comma_list(Parser& p, Cursor in) {
  while (!in.eof()) {
    if (!parse_nested(p, in, {}, nullptr)) return false;
    if (!in.eat_punct(',')) break;
  }
  p.note_leftover(in);
  return true;
}

bool parse_primary(Parser& p, Cursor& c, ExprRestrictions r, bool* block_like) {
  *block_like = false;
  const Token* t = c.peek();
  if (!t) return p.fail(c, "expected expression");
  switch (t->kind) {
    case TokenKind::Literal:
      c.bump();
      return true;
    case TokenKind::Group:
      switch (t->delim) {
        case Delimiter::Parenthesis:
          return parse_paren(p, c);
        case Delimiter::Bracket:
          return parse_array(p, c);
        case Delimiter::Brace:
          *block_like = true;
          return parse_block(p, c);
        case Delimiter::None:
          return parse_invisible(p, c, r, block_like);
      }
      break;
    case TokenKind::Punct:
      if (c.is_lifetime()) {
        *block_like = true;
        return parse_labelled(p, c);
      }
      break;
    case TokenKind::Ident:
      if (!t->raw) {
        std::string_view w = t->text;
        if (w == "true" || w == "false" || w == "_") {
          c.bump();
          return true;
        }
        if (w == "continue") {
          c.bump();
          if (c.is_lifetime()) c.bump(2);
          return true;
        }
        if (w == "if") {
          *block_like = true;
          return parse_if(p, c);
        }
        if (w == "match") {
          *block_like = true;
          return parse_match(p, c);
        }
        if (w == "while") {
          *block_like = true;
          return parse_while(p, c);
        }
        if (w == "for") {
          *block_like = true;
          return parse_for(p, c);
        }
        // `const` before anything but a block was an item, which the
        // statements read before they get here.
        if (w == "loop" || w == "unsafe" || w == "const" || w == "async" ||
            (w == "try" && c.is_group(Delimiter::Brace, 1))) {
          c.bump();
          if (w == "async") c.eat_ident("move");
          *block_like = true;
          return parse_block(p, c);
        }
      }
      break;
  }
  if (at_path(c)) {
    if (!parse_path(p, c, PathStyle::Expr)) return false;
    return parse_after_path(p, c, r, block_like, true);
  }
  return p.fail(c, "expected expression");
}

}  // namespace qx::expr
