// Blocks and control flow: if, match, loops, labels.
#include "parse/attributes.hpp"
#include "parse/expr_internal.hpp"
#include "parse/patterns.hpp"
#include "parse/statements.hpp"

namespace qx {
namespace expr {
namespace {

// A condition or scrutinee: no struct literal at its top, where the brace
// belongs to the block that follows.
bool parse_condition(Parser& p, Cursor& c) {
  // Without this flag, `if x {}` would have parse_after_path take the braces as fields of `x`, and
  // parse_block would then find no block.
  ExprRestrictions r;
  r.no_struct = true;
  return parse_nested(p, c, r, nullptr);
}

// The arms inside a match's braces.
bool parse_arms(Parser& p, Cursor in) {
  if (!parse_inner_attributes(p, in, nullptr)) return false;
  while (!in.eof()) {
    if (!parse_outer_attributes(p, in, nullptr)) return false;
    if (!parse_pattern(p, in, PatternAlt::Yes)) return false;
    if (in.eat_ident("if")) {
      // The guard needs no struct restriction, because `=>` follows it and not a brace.
      if (!parse_nested(p, in, {}, nullptr)) return false;
    }
    if (!p.expect_op(in, "=>")) return false;
    // A block-like body ends the arm, as at the start of a statement: the
    // `|` of `{} | B => ..` is the next arm's.
    ExprRestrictions body;
    body.statement = true;
    bool lone = false;
    if (!parse_nested(p, in, body, &lone)) return false;
    // The comma may be missing only after a lone block-like body or the last arm: `A => {} B => 1`
    // passes, while `A => 1 B => 2` fails at `B`.
    if (in.eat_punct(',') || lone || in.eof()) continue;
    return p.fail(in, "expected `,` after the match arm");
  }
  return true;
}

}  // namespace

bool parse_if(Parser& p, Cursor& c) {
  // `else if` chains are a loop.
  for (;;) {
    c.bump();  // `if`
    if (!parse_condition(p, c)) return false;
    if (!parse_block(p, c)) return false;
    if (!c.eat_ident("else")) return true;
    // The `if` stays unread here, since the next turn's bump takes it; the call stack does not
    // grow with the chain.
    if (!c.is_ident("if")) return parse_block(p, c);
  }
}

bool parse_match(Parser& p, Cursor& c) {
  c.bump();  // `match`
  if (!parse_condition(p, c)) return false;
  if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected `{` after the scrutinee");
  // The arms are read without parse_block, which takes its own nesting level, so this level has to
  // be taken here.
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  if (!parse_arms(p, c.enter())) return false;
  c.bump();
  return true;
}

bool parse_while(Parser& p, Cursor& c) {
  c.bump();  // `while`
  if (!parse_condition(p, c)) return false;
  return parse_block(p, c);
}

bool parse_for(Parser& p, Cursor& c) {
  c.bump();  // `for`
  if (!parse_pattern(p, c, PatternAlt::Yes)) return false;
  if (!p.expect_keyword(c, "in")) return false;
  if (!parse_condition(p, c)) return false;
  return parse_block(p, c);
}

bool parse_labelled(Parser& p, Cursor& c) {
  // A lifetime is two tokens, the quote and its name, so the colon of `'a:` is at offset 2 and
  // bump(3) passes the whole label.
  if (!c.is_punct(':', 2) || c.is_op("::", 2)) {
    return p.fail(c, "expected expression, found a lifetime");
  }
  c.bump(3);
  if (c.is_ident("loop")) {
    c.bump();
    return parse_block(p, c);
  }
  if (c.is_ident("while")) return parse_while(p, c);
  if (c.is_ident("for")) return parse_for(p, c);
  if (c.is_group(Delimiter::Brace) || c.is_group(Delimiter::None)) {
    return parse_block(p, c);
  }
  return p.fail(c, "expected `loop`, `while`, `for` or a block after the label");
}

}  // namespace expr

bool parse_block(Parser& p, Cursor& c) {
  NestingGuard guard(p, c);
  if (!guard.ok()) return false;
  // A `$b:block` fragment stands for its brace group.
  std::uint32_t i = 0;
  const Token* t = c.peek_unwrapped(0, &i);
  if (!t || !t->is_group(Delimiter::Brace)) return p.fail(c, "expected curly braces");
  // The index `i` names the brace group itself, which may lie inside invisible wrappers; c.enter()
  // would open only the outermost. The bump at the end then steps over the wrapper and all it
  // holds.
  Cursor content = Cursor::content_of(p.table(), i);
  if (!parse_inner_attributes(p, content, nullptr)) return false;
  if (!parse_statements(p, content)) return false;
  p.note_leftover(content);
  c.bump();
  return true;
}

bool at_block(const Cursor& c, unsigned n) {
  const Token* t = c.peek_unwrapped(n);
  return t && t->is_group(Delimiter::Brace);
}

// Decides by lookahead alone, on a copy of the cursor, so it reports no errors and a true result
// does not mean the expression will parse.
bool at_block_like_expr(const Cursor& start) {
  Cursor c = start;
  while (c.is_group(Delimiter::None)) c = c.enter();
  const Token* t = c.peek();
  if (!t) return false;
  if (t->is_group(Delimiter::Brace)) return true;
  if (c.is_lifetime()) return c.is_punct(':', 2) && !c.is_op("::", 2);
  if (!t->is_ident()) return false;
  if (!t->raw) {
    std::string_view w = t->text;
    if (w == "if" || w == "match" || w == "loop" || w == "while") return true;
    // `for<` opens a closure's binder, as in `for<'a> |x| ..`, not a loop.
    if (w == "for") return !c.is_punct('<', 1);
    if (w == "unsafe" || w == "const") return at_block(c, 1);
    if (w == "try") return c.is_group(Delimiter::Brace, 1);
    // `async move` counts only with a block after it, since `async move |x| ..` is a closure.
    if (w == "async") {
      return at_block(c, 1) || (c.is_ident("move", 1) && at_block(c, 2));
    }
  }
  // `m! { ... }`, `a::b! { ... }`
  unsigned n = 0;
  // For `a::b! {}`, n goes from 0 to 1 past `a`, 3 past `::` and 4 past `b`; the `!` is then at 4
  // and the brace at 5.
  for (;;) {
    if (!c.is_any_ident(n)) return false;
    ++n;
    if (!c.is_op("::", n)) break;
    n += 2;
  }
  return c.is_punct('!', n) && c.is_group(Delimiter::Brace, n + 1);
}

}  // namespace qx
