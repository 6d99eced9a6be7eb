#include "token/cursor.hpp"

namespace qx {

Cursor Cursor::top(const TokenTable& table) {
  return Cursor(table, 0, table.size(), kCallSite, kNoGroup);
}

Cursor Cursor::content_of(const TokenTable& table, std::uint32_t group_index) {
  const Token& g = table[group_index];
  return Cursor(table, group_index + 1, g.end, g.span_close, group_index);
}

std::uint32_t Cursor::index(unsigned n) const {
  std::uint32_t i = pos_;
  while (n > 0 && i < end_) {
    i = (*table_)[i].end;
    --n;
  }
  return i < end_ ? i : end_;
}

const Token* Cursor::peek(unsigned n) const {
  std::uint32_t i = index(n);
  return i < end_ ? &(*table_)[i] : nullptr;
}

void Cursor::bump(unsigned n) { pos_ = index(n); }

bool Cursor::is_ident(std::string_view word, unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_ident(word);
}

bool Cursor::is_any_ident(unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_ident();
}

bool Cursor::is_punct(char c, unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_punct(c);
}

bool Cursor::is_group(Delimiter d, unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_group(d);
}

bool Cursor::is_literal(unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_literal();
}

bool Cursor::is_op(std::string_view op, unsigned n) const {
  for (std::size_t k = 0; k < op.size(); ++k) {
    const Token* t = peek(n + static_cast<unsigned>(k));
    if (!t || !t->is_punct(op[k])) return false;
    if (k + 1 < op.size() && !t->joint) return false;
  }
  return !op.empty();
}

bool Cursor::is_lifetime(unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_punct('\'') && t->joint && is_any_ident(n + 1);
}

bool Cursor::eat_ident(std::string_view word) {
  if (!is_ident(word)) return false;
  bump();
  return true;
}

bool Cursor::eat_punct(char c) {
  if (!is_punct(c)) return false;
  bump();
  return true;
}

bool Cursor::eat_op(std::string_view op) {
  if (!is_op(op)) return false;
  bump(static_cast<unsigned>(op.size()));
  return true;
}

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
