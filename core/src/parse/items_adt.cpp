// Structs, enums and unions with their fields and variants.
#include "parse/attributes.hpp"
#include "parse/expressions.hpp"
#include "parse/generics.hpp"
#include "parse/items_internal.hpp"
#include "parse/types.hpp"
#include "parse/visibility.hpp"

namespace qx::items {

namespace {

// `{ #[a] pub x: T = default, .. }`; field defaults are a newer form.
bool parse_named_fields(Parser& p, Cursor& c) {
  // The caller has already checked that `c` stands at a brace group, as nothing here tests it.
  // `content` walks the inside while `c` stays on the group.
  Cursor content = c.enter();
  while (!content.eof()) {
    if (!parse_outer_attributes(p, content, nullptr)) return false;
    if (!parse_visibility(p, content, nullptr)) return false;
    // Unsafe fields.
    if (content.is_ident("unsafe") && at_name(content, 1)) content.bump();
    if (!parse_name(p, content)) return false;
    if (!p.expect_punct(content, ':')) return false;
    if (!parse_type(p, content)) return false;
    if (content.eat_punct('=') && !parse_expr(p, content)) return false;
    // Ends the list after a last field without a comma. After a trailing comma the loop condition
    // ends it instead, so `{}`, `{ x: T }` and `{ x: T, }` all pass.
    if (content.eof()) break;
    if (!content.eat_punct(',')) return p.fail_covering(content, "expected `,`");
  }
  // Steps over the whole group, only once its content has been read to the end.
  c.bump();
  return true;
}

// `( #[a] pub T, .. )`
bool parse_tuple_fields(Parser& p, Cursor& c) {
  Cursor content = c.enter();
  while (!content.eof()) {
    if (!parse_outer_attributes(p, content, nullptr)) return false;
    if (!parse_visibility(p, content, nullptr)) return false;
    if (!parse_type(p, content)) return false;
    if (content.eof()) break;
    if (!content.eat_punct(',')) return p.fail_covering(content, "expected `,`");
  }
  c.bump();
  return true;
}

// Variants `A`, `A(T)` and `A { x: T }`, each with an optional `= expr`. For `A(u8) = 1, B`, the
// first pass reads the name, the fields, the value and the comma; the second reads `B` and stops
// at the end.
bool parse_variants(Parser& p, Cursor& c) {
  Cursor content = c.enter();
  while (!content.eof()) {
    if (!parse_outer_attributes(p, content, nullptr)) return false;
    if (!parse_visibility(p, content, nullptr)) return false;
    if (!parse_name(p, content)) return false;
    if (content.is_group(Delimiter::Parenthesis)) {
      // `content` is the outer cursor for this call, which leaves it just past the field group,
      // where `=` or `,` may follow.
      if (!parse_tuple_fields(p, content)) return false;
    } else if (content.is_group(Delimiter::Brace)) {
      if (!parse_named_fields(p, content)) return false;
    }
    if (content.eat_punct('=') && !parse_expr(p, content)) return false;
    if (content.eof()) break;
    if (!content.eat_punct(',')) return p.fail_covering(content, "expected `,`");
  }
  c.bump();
  return true;
}

}  // namespace

bool parse_struct_item(Parser& p, Cursor& c) {
  c.bump();  // `struct`
  if (!parse_name(p, c)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  // A tuple struct has its where-clause after the fields and needs the `;`, as in `struct P<T>(T)
  // where T: Copy;`. The other forms read the clause first.
  if (c.is_group(Delimiter::Parenthesis)) {
    if (!parse_tuple_fields(p, c)) return false;
    if (!parse_where_clause(p, c, nullptr)) return false;
    return p.expect_punct(c, ';');
  }
  if (!parse_where_clause(p, c, nullptr)) return false;
  if (c.eat_punct(';')) return true;
  // Must come before parse_named_fields, which enters the group without checking its delimiter.
  if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected `{`, `(` or `;`");
  return parse_named_fields(p, c);
}

bool parse_enum_item(Parser& p, Cursor& c) {
  c.bump();  // `enum`
  if (!parse_name(p, c)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected curly braces");
  return parse_variants(p, c);
}

// Shares the field grammar of brace structs, but has no tuple or `;` form.
bool parse_union_item(Parser& p, Cursor& c) {
  c.bump();  // `union`
  if (!parse_name(p, c)) return false;
  if (!parse_generic_params(p, c, nullptr)) return false;
  if (!parse_where_clause(p, c, nullptr)) return false;
  if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected curly braces");
  return parse_named_fields(p, c);
}

}  // namespace qx::items
