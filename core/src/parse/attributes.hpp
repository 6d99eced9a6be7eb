// Outer (`#[...]`) and inner (`#![...]`) attributes.
#pragma once

#include <vector>

#include "parse/parser.hpp"

namespace qx {

struct Attribute {
  bool inner = false;
  std::uint32_t pound = 0;    // the `#`
  std::uint32_t bracket = 0;  // the bracket group
};

// Reads every leading `#` as an outer attribute: a `#` not followed by a
// bracket group fails with "expected square brackets" at the token after it.
// `out` may be null when only the syntax matters.
bool parse_outer_attributes(Parser& p, Cursor& c, std::vector<Attribute>* out);

// Reads every leading `#` `!` `[...]` as an inner attribute.
bool parse_inner_attributes(Parser& p, Cursor& c, std::vector<Attribute>* out);

// True when the next tokens start an inner attribute (`#` then `!`).
bool at_inner_attribute(const Cursor& c);

// The content of an attribute's brackets: a path alone, a path followed by one
// delimited group, or a path, `=` and an expression. An `unsafe(...)` wrapper
// around that content is accepted too.
bool parse_attribute_content(Parser& p, Cursor content);

}  // namespace qx
