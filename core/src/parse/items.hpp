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

// True if the next tokens (after attributes) start an item: a visibility, an
// item keyword with its marks, `macro_rules!`, or an invisible group holding
// an item. Macro invocations are not counted: in a block their start alone
// can not tell them from expressions.
bool at_item_start(const Cursor& c);

// A macro invocation starts here: a simple path, `!` and a delimited group.
bool at_macro_invocation(const Cursor& c);

// Reads the path, the `!` and the group of a macro invocation (no `;`).
bool parse_macro_invocation(Parser& p, Cursor& c);

// One item with its outer attributes and visibility.
bool parse_item(Parser& p, Cursor& c, ItemContext ctx);

// Items until the scope ends (after inner attributes).
bool parse_items(Parser& p, Cursor& c, ItemContext ctx);

}  // namespace qx
