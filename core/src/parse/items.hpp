// Items: functions, structs, enums, unions, type aliases, consts, statics,
// traits, impls, modules, use trees, extern crates and blocks, macros.
#pragma once

#include "parse/parser.hpp"

namespace qx {

enum class ItemContext {
  Module,  // free items (also inside function bodies)
  Trait,   // trait items: fns without bodies, types with bounds
  Impl,    // impl items
  Extern,  // items of an extern block
};

// True if the next tokens (after attributes and visibility) start an item.
bool at_item_start(const Cursor& c);

// One item with its outer attributes and visibility.
bool parse_item(Parser& p, Cursor& c, ItemContext ctx);

// Items until the scope ends (after inner attributes).
bool parse_items(Parser& p, Cursor& c, ItemContext ctx);

}  // namespace qx
