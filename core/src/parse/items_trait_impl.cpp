// Traits, trait aliases and impls.
#include "parse/generics.hpp"
#include "parse/items_internal.hpp"
#include "parse/types.hpp"

namespace qx::items {

namespace {

// After `impl`, `<` opens generic parameters unless it starts a qualified
// self type such as `<T as Tr>::Out`: parameters begin with `>`, `#`,
// `const NAME`, or a lifetime or name followed by `>`, `,`, `:` or `=`.
bool impl_generics_follow(const Cursor& c) {
  if (!c.is_punct('<')) return false;
  if (c.is_punct('>', 1) || c.is_punct('#', 1)) return true;
  if (c.is_ident("const", 1) && c.is_any_ident(2)) return true;
  unsigned after = 0;
  if (c.is_lifetime(1)) {
    after = 3;
  } else if (c.is_any_ident(1)) {
    after = 2;
  } else {
    return false;
  }
  return c.is_punct('>', after) || c.is_punct(',', after) ||
         c.is_punct(':', after) || c.is_punct('=', after);
}

}  // namespace

// `trait A<T>: B + C where .. { items }` and the alias `trait A = B + C;`.
bool parse_trait_item(Parser& p, Cursor& c) {
  c.bump();  // `trait`
  if (!parse_name(p, c)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  if (c.eat_punct('=')) {
    if (!parse_bounds(p, c)) return false;
    if (!parse_where_clause(p, c, nullptr)) return false;
    return p.expect_punct(c, ';');
  }
  if (c.eat_punct(':') && !parse_bounds(p, c)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  return parse_item_body(p, c, ItemContext::Trait);
}

// `impl<T> Type`, `impl<T> Trait for Type`, `impl !Trait for Type`,
// `impl const Trait for Type`, then where and the body.
bool parse_impl_item(Parser& p, Cursor& c) {
  c.bump();  // `impl`
  if (impl_generics_follow(c)) {
    Generics g;
    if (!parse_generic_params(p, c, &g)) return false;
  }
  if (c.is_ident("const")) c.bump();
  // A negative impl; `impl ! {}` is one for the never type.
  if (c.is_punct('!') && !c.is_group(Delimiter::Brace, 1)) c.bump();
  if (!parse_type(p, c)) return false;
  if (c.eat_ident("for") && !parse_type(p, c)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  return parse_item_body(p, c, ItemContext::Impl);
}

}  // namespace qx::items
