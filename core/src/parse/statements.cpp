#include "parse/statements.hpp"

#include "parse/attributes.hpp"
#include "parse/expressions.hpp"
#include "parse/items.hpp"
#include "parse/patterns.hpp"
#include "parse/types.hpp"

namespace qx {

namespace {

bool parse_statement_list(Parser& p, Cursor& c, bool fragment);

// `fragment`: the statements of a `$s:stmt` group, whose last `let` comes
// without its `;`.
bool parse_let(Parser& p, Cursor& c, bool fragment) {
  c.bump();  // `let`
  // The Reference's grammar has no top-level `|` here, but rustc takes
  // `let Ok(x) | Err(x) = r;`.
  if (!parse_pattern(p, c, PatternAlt::Yes)) return false;
  if (c.eat_punct(':') && !parse_type(p, c)) return false;
  if (c.eat_punct('=')) {
    if (!parse_expr(p, c)) return false;
    if (c.eat_ident("else") && !parse_block(p, c)) return false;
  }
  if (c.eat_punct(';')) return true;
  if (fragment && c.eof()) return true;
  return p.fail(c, "expected `;`");
}

// The last tree in [from, to) is a block (a `$b:block` fragment too).
bool ends_in_block(Cursor from, const Cursor& to) {
  if (from.pos() >= to.pos()) return false;
  Cursor last = from;
  while (from.pos() < to.pos()) {
    last = from;
    from.bump();
  }
  return at_block(last);
}

bool parse_expr_statement(Parser& p, Cursor& c) {
  Cursor start = c;
  bool block_like = at_block_like_expr(c);
  ExprRestrictions r;
  r.statement = true;
  if (!parse_expr(p, c, r)) return false;
  if (c.eat_punct(';') || c.eof()) return true;
  // `if c {} else {}`, `match x {}`, `loop {}` end without `;`; once a
  // method call follows (`match x {}.len()`) they need one.
  if (block_like && ends_in_block(start, c)) return true;
  // A lone `$e:expr` or `$b:block` fragment: which of them it was is gone,
  // so take it as needing no `;`.
  const Token* first = start.peek();
  if (first->is_invisible() && start.index(1) == c.pos()) return true;
  return p.fail(c, "expected `;`");
}

// The delimited group of the macro invocation that starts at `c`.
Cursor macro_group(Cursor c) {
  while (!c.is_punct('!') || !c.peek(1)->is_group()) c.bump();
  c.bump();
  return c;
}

// An invisible group in statement position whose content is a statement
// that is no expression: a `$s:stmt` holding `let` or attributes, or an
// `$i:item` holding a macro invocation with its `;`. *content is set to the
// statements inside and *wrappers to the groups entered to reach them.
bool is_statement_fragment(const Cursor& group, Cursor* content, int* wrappers) {
  Cursor inner = group.enter();
  // Fragments passed on through further macros arrive wrapped again.
  *wrappers = 1 + static_cast<int>(inner.enter_sole_invisible());
  *content = inner;
  if (inner.is_punct('#') || inner.is_ident("let") || inner.is_punct(';')) return true;
  if (!at_macro_invocation(inner)) return false;
  Cursor after = macro_group(inner);
  after.bump();
  return after.is_punct(';');
}

bool parse_statement(Parser& p, Cursor& c, bool fragment) {
  bool attributed = c.is_punct('#');
  if (!parse_outer_attributes(p, c, nullptr)) return false;
  c.skip_empty_invisible();
  if (attributed && (c.eof() || c.is_punct(';'))) {
    return p.fail(c, "expected statement after outer attribute");
  }
  if (c.is_ident("let")) return parse_let(p, c, fragment);
  if (at_item_start(c)) return parse_item(p, c, ItemContext::Module);
  if (at_macro_invocation(c)) {
    // `m! { .. }` is a statement of its own unless `.` or `?` carries it on
    // into an expression; `m!(..)` and `m![..]` are expressions.
    Cursor group = macro_group(c);
    Cursor after = group;
    after.bump();
    if (group.is_group(Delimiter::Brace) && !after.is_punct('.') &&
        !after.is_punct('?')) {
      c = after;
      return true;
    }
    return parse_expr_statement(p, c);
  }
  const Token* t = c.peek();
  Cursor content = c;
  int wrappers = 0;
  if (t->is_invisible() && is_statement_fragment(c, &content, &wrappers)) {
    // Each wrapper is a level, though all are entered at once.
    NestingGuard guard(p, c, wrappers);
    if (!guard.ok()) return false;
    if (!parse_statement_list(p, content, true)) return false;
    c.bump();
    return true;
  }
  return parse_expr_statement(p, c);
}

bool parse_statement_list(Parser& p, Cursor& c, bool fragment) {
  for (;;) {
    c.skip_empty_invisible();
    if (c.eof()) return true;
    if (c.eat_punct(';')) continue;
    if (!parse_statement(p, c, fragment)) return false;
  }
}

}  // namespace

bool parse_statements(Parser& p, Cursor& c) {
  return parse_statement_list(p, c, false);
}

}  // namespace qx
