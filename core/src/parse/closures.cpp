// Closure heads: `move`, `use` (nightly), `async`, `static`, `const`, a
// `for<...>` binder, the parameters between bars and an optional return type.
#include "parse/attributes.hpp"
#include "parse/expr_internal.hpp"
#include "parse/generics.hpp"
#include "parse/patterns.hpp"
#include "parse/types.hpp"

namespace qx::expr {
namespace {

bool is_closure_mark(const Cursor& c, unsigned n) {
  return c.is_ident("move", n) || c.is_ident("use", n) ||
         c.is_ident("async", n) || c.is_ident("static", n) ||
         c.is_ident("const", n);
}

// `a, (b, c): (u8, u8), &d,` up to and through the closing `|`.
bool parse_closure_params(Parser& p, Cursor& c) {
  for (;;) {
    if (c.eat_punct('|')) return true;
    if (c.eof()) return p.fail(c, "expected `|`");
    if (!parse_outer_attributes(p, c, nullptr)) return false;
    if (!parse_pattern(p, c, PatternAlt::No)) return false;
    if (c.is_punct(':') && !c.is_op("::")) {
      c.bump();
      if (!parse_type(p, c, true)) return false;
    }
    if (!c.eat_punct(',') && !c.is_punct('|')) {
      return p.fail(c, "expected `,` or `|` in the closure's parameters");
    }
  }
}

}  // namespace

bool at_closure(const Cursor& c) {
  if (c.is_ident("for") && c.is_punct('<', 1)) return true;
  unsigned n = 0;
  while (is_closure_mark(c, n)) ++n;
  return c.is_punct('|', n);
}

bool parse_closure_head(Parser& p, Cursor& c, bool* needs_body) {
  *needs_body = true;
  if (c.is_ident("for") && c.is_punct('<', 1)) {
    if (!parse_for_binder(p, c)) return false;
  }
  while (is_closure_mark(c, 0)) c.bump();
  if (c.is_op("||")) {
    c.bump(2);
  } else if (c.eat_punct('|')) {
    if (!parse_closure_params(p, c)) return false;
  } else {
    return p.fail(c, "expected closure parameters");
  }
  if (!c.is_op("->")) return true;
  c.bump(2);
  // With a return type the body must be a block.
  if (!parse_type(p, c, false)) return false;
  *needs_body = false;
  return parse_block(p, c);
}

}  // namespace qx::expr
