// Expression entry points, prefix and binary operators, postfix forms.
//
// Only the syntax is checked, no tree is built, so precedence matters only
// where it changes which tokens belong to the expression. An expression is
// read as a flat chain `prefix* operand postfix* (binop prefix* operand
// postfix*)*` in one loop; prefixes that take a whole expression after them
// (`return`, `break`, closure heads, `let p =`) are read the same way, since
// their operand runs to where the enclosing expression ends anyway. Nesting
// only happens inside delimiters, blocks and conditions, and each of those
// takes a nesting level.
#include "parse/expressions.hpp"

#include "parse/attributes.hpp"
#include "parse/expr_internal.hpp"
#include "parse/paths.hpp"
#include "parse/patterns.hpp"
#include "parse/types.hpp"

namespace qx {
namespace expr {
namespace {

enum class BinKind { None, As, Range, RangeInclusive, Other };

struct BinOp {
  BinKind kind = BinKind::None;
  unsigned len = 0;
};

// The binary operator under the cursor, longest match first.
BinOp peek_binop(const Cursor& c) {
  const Token* t = c.peek();
  if (!t) return {};
  if (t->is_ident("as")) return {BinKind::As, 1};
  if (!t->is_punct()) return {};
  auto with_eq = [&](char ch) -> BinOp {
    std::string_view two = ch == '+' ? "+=" : ch == '-' ? "-=" : ch == '*' ? "*="
                         : ch == '/' ? "/=" : ch == '%' ? "%=" : "^=";
    if (c.is_op(two)) return {BinKind::Other, 2};
    return {BinKind::Other, 1};
  };
  switch (t->punct) {
    case '.':
      if (c.is_op("...")) return {};
      if (c.is_op("..=")) return {BinKind::RangeInclusive, 3};
      if (c.is_op("..")) return {BinKind::Range, 2};
      return {};
    case '<':
      if (c.is_op("<<=")) return {BinKind::Other, 3};
      if (c.is_op("<<") || c.is_op("<=")) return {BinKind::Other, 2};
      return {BinKind::Other, 1};
    case '>':
      if (c.is_op(">>=")) return {BinKind::Other, 3};
      if (c.is_op(">>") || c.is_op(">=")) return {BinKind::Other, 2};
      return {BinKind::Other, 1};
    case '=':
      if (c.is_op("==")) return {BinKind::Other, 2};
      if (c.is_op("=>")) return {};  // a match arm's arrow
      return {BinKind::Other, 1};
    case '!':
      if (c.is_op("!=")) return {BinKind::Other, 2};
      return {};
    case '&':
      if (c.is_op("&&") || c.is_op("&=")) return {BinKind::Other, 2};
      return {BinKind::Other, 1};
    case '|':
      if (c.is_op("||") || c.is_op("|=")) return {BinKind::Other, 2};
      return {BinKind::Other, 1};
    case '-':
      if (c.is_op("->")) return {};
      return with_eq('-');
    case '+':
    case '*':
    case '/':
    case '%':
    case '^':
      return with_eq(t->punct);
    default:
      return {};
  }
}

bool is_path_word(std::string_view w) {
  return w == "self" || w == "Self" || w == "super" || w == "crate";
}

// `a::b::c` without generic arguments; used only to recover `x as T < y`.
bool skip_plain_path(Cursor& c) {
  c.eat_op("::");
  for (;;) {
    const Token* t = c.peek();
    if (!t || !t->is_ident()) return false;
    if (!t->raw && is_keyword(t->text) && !is_path_word(t->text)) return false;
    c.bump();
    if (!c.is_op("::") || c.is_punct('<', 2)) return true;
    c.bump(2);
  }
}

// The type after `as`.
bool parse_cast_type(Parser& p, Cursor& c) {
  Parser::Snapshot s = p.snapshot();
  Cursor t = c;
  if (parse_type(p, t, false)) {
    c = t;
    return true;
  }
  // rustc reads a `<` after a cast's type as generic arguments and rejects
  // `x as usize < y`; taking it as a comparison is the lenient choice.
  Cursor q = c;
  if (skip_plain_path(q) && q.is_punct('<')) {
    p.restore(s);
    c = q;
    return true;
  }
  return false;
}

bool is_tuple_index(std::string_view s, bool allow_split) {
  if (s.empty()) return false;
  bool digit_before = false;
  bool dot_seen = false;
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') {
      digit_before = true;
    } else if (ch == '.' && allow_split && digit_before && !dot_seen) {
      dot_seen = true;
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

// After the `.`: `await`, `use`, a field, a tuple index (`x.0`, and `x.0.1` whose
// `0.1` arrives as one float literal), or a method call with an optional
// turbofish.
bool parse_dot_suffix(Parser& p, Cursor& c) {
  const Token* t = c.peek();
  if (t && t->is_ident()) {
    // `x.use` clones where it would move (nightly).
    if (t->text == "await" || t->text == "use") {
      c.bump();
      return true;
    }
    if (!t->raw && is_keyword(t->text)) {
      return p.fail(c, "expected field name or method, found keyword");
    }
    c.bump();
    bool turbofish = false;
    if (c.is_op("::")) {
      c.bump(2);
      if (!c.is_punct('<')) return p.fail(c, "expected `<`");
      if (!parse_generic_args(p, c)) return false;
      turbofish = true;
    }
    if (c.is_group(Delimiter::Parenthesis)) {
      if (!parse_comma_list(p, c.enter())) return false;
      c.bump();
    } else if (turbofish) {
      return p.fail(c, "expected `(` after the method's generic arguments");
    }
    return true;
  }
  if (t && t->is_literal() && is_tuple_index(t->text, true)) {
    c.bump();
    return true;
  }
  return p.fail(c, "expected field name, tuple index or method");
}

enum class Step { Prefix, OptionalOperand, Operand };

// One prefix, or the operand itself. `return`, `break` and `..` take an
// operand only if one follows.
bool operand_step(Parser& p, Cursor& c, ExprRestrictions* r, Step* step,
                  bool* block_like) {
  *step = Step::Prefix;
  const Token* t = c.peek();
  if (!t) return p.fail(c, "expected expression");
  if (t->is_punct()) {
    switch (t->punct) {
      case '-':
      case '!':
      case '*':
        c.bump();
        return true;
      case '&':
        // `&&x` borrows twice.
        c.bump(c.is_op("&&") ? 2 : 1);
        if (c.is_ident("raw") && (c.is_ident("const", 1) || c.is_ident("mut", 1))) {
          c.bump(2);
        } else {
          c.eat_ident("mut");
        }
        return true;
      case '.':
        if (c.is_op("...")) break;
        if (c.is_op("..=")) {
          c.bump(3);
          return true;
        }
        if (c.is_op("..")) {
          c.bump(2);
          *step = Step::OptionalOperand;
          return true;
        }
        break;
      case '|': {
        bool needs_body = true;
        if (!parse_closure_head(p, c, &needs_body)) return false;
        if (!needs_body) *step = Step::Operand;
        return true;
      }
      default:
        break;
    }
  } else if (t->is_ident() && !t->raw) {
    std::string_view w = t->text;
    if (w == "return" || w == "yield" || w == "become") {
      // Their operand runs to the end of the expression and, as in rustc,
      // is read without the condition's restriction: `if return {} {}`.
      c.bump();
      r->no_struct = false;
      *step = Step::OptionalOperand;
      return true;
    }
    if (w == "break") {
      c.bump();
      // `break 'a value`; `break 'a: loop {}` breaks with a labelled value.
      if (c.is_lifetime() && !(c.is_punct(':', 2) && !c.is_op("::", 2))) {
        c.bump(2);
      }
      *step = Step::OptionalOperand;
      return true;
    }
    if (w == "box") {
      c.bump();
      return true;
    }
    if (w == "let") {
      c.bump();
      if (!parse_pattern(p, c, PatternAlt::Yes)) return false;
      if (c.is_op("==") || !c.is_punct('=')) return p.fail(c, "expected `=`");
      c.bump();
      return true;
    }
    if (at_closure(c)) {
      bool needs_body = true;
      if (!parse_closure_head(p, c, &needs_body)) return false;
      if (!needs_body) *step = Step::Operand;
      return true;
    }
  }
  *step = Step::Operand;
  return parse_primary(p, c, *r, block_like);
}

bool parse_postfix(Parser& p, Cursor& c, bool calls, bool* any) {
  for (;;) {
    if (c.is_punct('?')) {
      c.bump();
    } else if (c.is_punct('.') && !c.is_op("..")) {
      c.bump();
      if (!parse_dot_suffix(p, c)) return false;
    } else if (calls && c.is_group(Delimiter::Parenthesis)) {
      if (!parse_comma_list(p, c.enter())) return false;
      c.bump();
    } else if (calls && c.is_group(Delimiter::Bracket)) {
      Cursor in = c.enter();
      if (!parse_nested(p, in, {}, nullptr)) return false;
      p.note_leftover(in);
      c.bump();
    } else {
      return true;
    }
    *any = true;
    calls = true;
  }
}

bool parse_expr_flat(Parser& p, Cursor& c, ExprRestrictions r, bool* lone_block) {
  if (lone_block) *lone_block = false;
  // Only the first operand of a statement, with no prefix, is at its start.
  bool at_start = r.statement;
  bool lone = true;
  for (;;) {
    // Prefixes, then the operand.
    bool have_operand = false;
    bool block_like = false;
    bool first = true;
    for (;;) {
      c.skip_empty_invisible();
      if (c.is_punct('#')) {
        if (!parse_outer_attributes(p, c, nullptr)) return false;
        continue;
      }
      Step step;
      if (!operand_step(p, c, &r, &step, &block_like)) return false;
      if (step == Step::Operand) {
        have_operand = true;
        break;
      }
      first = false;
      at_start = false;
      lone = false;
      if (step == Step::OptionalOperand && !can_begin(c, r.no_struct)) break;
    }
    if (!block_like || !first) lone = false;
    if (have_operand) {
      // A block-like expression at the start of a statement ends it, unless
      // a method call, field or `?` continues it (`match x {}.len()`).
      bool statement_end = at_start && block_like && first;
      bool any = false;
      if (!parse_postfix(p, c, !statement_end, &any)) return false;
      if (any) lone = false;
      if (statement_end && !any) {
        if (lone_block) *lone_block = true;
        return true;
      }
    }
    at_start = false;
    // Binary operators; a cast or an open range is followed by another one.
    for (;;) {
      c.skip_empty_invisible();
      BinOp op = peek_binop(c);
      if (op.kind == BinKind::None) {
        if (lone_block) *lone_block = lone;
        return true;
      }
      lone = false;
      c.bump(op.len);
      if (op.kind == BinKind::As) {
        if (!parse_cast_type(p, c)) return false;
        continue;
      }
      if (op.kind == BinKind::Range && !can_begin(c, r.no_struct)) continue;
      break;
    }
  }
}

}  // namespace

bool parse_nested(Parser& p, Cursor& c, ExprRestrictions r, bool* lone_block) {
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  return parse_expr_flat(p, c, r, lone_block);
}

bool at_path(const Cursor& c) {
  const Token* t = c.peek();
  if (!t) return false;
  if (t->is_ident()) {
    return t->raw || !is_keyword(t->text) || is_path_word(t->text);
  }
  return c.is_op("::") || c.is_punct('<');
}

bool can_begin(const Cursor& c, bool no_struct) {
  const Token* t = c.peek();
  if (!t) return false;
  switch (t->kind) {
    case TokenKind::Literal:
      return true;
    case TokenKind::Group:
      return !(no_struct && t->delim == Delimiter::Brace);
    case TokenKind::Ident: {
      if (t->raw || !is_keyword(t->text)) return true;
      static constexpr std::string_view kStarters[] = {
          "async", "become", "box",   "break", "const", "continue", "crate",
          "false", "for",    "if",    "let",   "loop",  "match",    "move",
          "return", "self",  "Self",  "static", "super", "true",    "unsafe",
          "while",  "yield"};
      for (std::string_view w : kStarters) {
        if (t->text == w) return true;
      }
      return false;
    }
    case TokenKind::Punct:
      switch (t->punct) {
        case '!':
        case '-':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#':
          return true;
        case '.':
          return c.is_op("..") && !c.is_op("...");
        case ':':
          return c.is_op("::");
        case '\'':
          return c.is_lifetime();
        default:
          return false;
      }
  }
  return false;
}

}  // namespace expr

bool parse_expr(Parser& p, Cursor& c, ExprRestrictions r) {
  return expr::parse_nested(p, c, r, nullptr);
}

bool parse_expr(Parser& p, Cursor& c, ExprRestrictions r, bool* lone_block) {
  return expr::parse_nested(p, c, r, lone_block);
}

}  // namespace qx
