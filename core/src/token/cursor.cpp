/*
 * Builds cursors for a scope and looks through invisible groups, using only slot positions and
 * each tree's `end`.
 */
#include "token/cursor.hpp"

namespace qx {

Cursor Cursor::top(const TokenTable& table) {
  return Cursor(table, 0, table.size(), kCallSite, kNoGroup);
}

Cursor Cursor::content_of(const TokenTable& table, std::uint32_t group_index) {
  const Token& g = table[group_index];
  return Cursor(table, group_index + 1, g.end, g.span_close, group_index);
}

// Stops at the first tree with visible content; at the end of the scope it leaves the cursor at
// eof.
void Cursor::skip_empty_invisible() {
  while (pos_ < end_) {
    const Token& t = (*table_)[pos_];
    if (!t.is_invisible()) return;
    // Empty also when it holds only empty invisible groups, as a fragment
    // passed on through several macros does.
    for (std::uint32_t i = pos_ + 1; i < t.end; ++i) {
      if (!(*table_)[i].is_invisible()) return;
    }
    pos_ = t.end;
  }
}

// A group holds exactly one tree when its first child ends where it does: a group at slot 3 ending
// at 6 is passed if slot 4 also ends at 6, but not if slot 4 is a leaf ending at 5. An empty group
// is returned itself.
const Token* Cursor::peek_unwrapped(unsigned n, std::uint32_t* at) const {
  std::uint32_t i = index(n);
  if (i >= end_) return nullptr;
  const TokenTable& t = *table_;
  while (t[i].is_invisible() && t[i].end > i + 1 && t[i + 1].end == t[i].end) ++i;
  if (at) *at = i;
  return &t[i];
}

unsigned Cursor::enter_sole_invisible() {
  unsigned entered = 0;
  for (const Token* t = peek(); t && t->is_invisible() && t->end > pos_ + 1 &&
                                t->end == end_;
       t = peek()) {
    *this = enter();
    ++entered;
  }
  return entered;
}

}  // namespace qx
