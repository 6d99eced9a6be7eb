// Visibility: none, `pub`, `pub(crate)`, `pub(self)`, `pub(super)`,
// `pub(in path)`, and the legacy `crate` visibility is not accepted.
#pragma once

#include "parse/parser.hpp"

namespace qx {

struct Visibility {
  // Token range [begin, end) as written (empty for a private item). An empty
  // invisible group standing in the visibility's place is consumed and
  // counts as private.
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool empty() const { return begin == end; }
};

// `pub` followed by a parenthesised group that is no restriction is plain
// `pub`; the group stays unread.
bool parse_visibility(Parser& p, Cursor& c, Visibility* out);

}  // namespace qx
