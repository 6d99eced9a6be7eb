// Functions, constants, statics and type aliases.
#include "parse/expressions.hpp"
#include "parse/function.hpp"
#include "parse/generics.hpp"
#include "parse/items_internal.hpp"
#include "parse/types.hpp"

namespace qx::items {

bool parse_fn_item(Parser& p, Cursor& c) {
  c.bump();  // `fn`
  if (!parse_name(p, c)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  if (!c.is_group(Delimiter::Parenthesis)) return p.fail(c, "expected parentheses");
  if (!parse_fn_params(p, c.enter())) return false;
  c.bump();
  if (c.eat_op("->") && !parse_return_type(p, c)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  // Trait and extern fns end in `;`; the compiler has rejected it elsewhere.
  if (c.eat_punct(';')) return true;
  return parse_block(p, c);
}

// `const NAME: T = e;`, `const _: T = e;`, `const X: T;` in traits; generic
// constants (`const X<T>: u8 = 0 where ..;`) pass too.
bool parse_const_item(Parser& p, Cursor& c) {
  c.bump();  // `const`
  if (!parse_name(p, c, true)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  if (!p.expect_punct(c, ':')) return false;
  if (!parse_type(p, c)) return false;
  if (c.eat_punct('=') && !parse_expr(p, c)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  return p.expect_punct(c, ';');
}

bool parse_static_item(Parser& p, Cursor& c) {
  c.bump();  // `static`
  c.eat_ident("mut");
  if (!parse_name(p, c)) return false;
  if (!p.expect_punct(c, ':')) return false;
  if (!parse_type(p, c)) return false;
  if (c.eat_punct('=') && !parse_expr(p, c)) return false;
  return p.expect_punct(c, ';');
}

// `type A<T>: Bounds where .. = T where ..;` (bounds and a missing type in
// traits, a where-clause on either side of the type).
bool parse_type_alias_item(Parser& p, Cursor& c) {
  c.bump();  // `type`
  if (!parse_name(p, c)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  if (c.eat_punct(':') && !parse_bounds(p, c)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  if (c.eat_punct('=')) {
    if (!parse_type(p, c)) return false;
    if (!parse_where_clause(p, c, nullptr)) return false;
  }
  return p.expect_punct(c, ';');
}

}  // namespace qx::items
