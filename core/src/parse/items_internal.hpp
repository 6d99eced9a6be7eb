// Helpers shared by the item parsers (items*.cpp). Each `parse_*_item`
// starts at the item's keyword, its marks already read by the dispatcher.
#pragma once

#include "parse/items.hpp"

namespace qx::items {

// A name: an identifier that is no keyword (raw ones always are names).
bool at_name(const Cursor& c, unsigned n = 0);
// Reads a name; `_` too when allowed (`const _`, `as _`).
bool parse_name(Parser& p, Cursor& c, bool allow_underscore = false);

// An ABI string after `extern`; a `$l:literal` fragment holding one counts.
bool at_abi(const Cursor& c, unsigned n = 0);

// `{ inner attributes, items }` of a module, trait, impl or extern block.
bool parse_item_body(Parser& p, Cursor& c, ItemContext ctx);

bool parse_fn_item(Parser& p, Cursor& c);
bool parse_const_item(Parser& p, Cursor& c);
bool parse_static_item(Parser& p, Cursor& c);
bool parse_type_alias_item(Parser& p, Cursor& c);
bool parse_struct_item(Parser& p, Cursor& c);
bool parse_enum_item(Parser& p, Cursor& c);
bool parse_union_item(Parser& p, Cursor& c);
bool parse_trait_item(Parser& p, Cursor& c);
bool parse_impl_item(Parser& p, Cursor& c);

}  // namespace qx::items
