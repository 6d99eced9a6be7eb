// A cursor walks the token trees of one scope: the top level of a stream or
// the content of one group. It is a small value; copying it is how the
// parser looks ahead or backtracks.
#pragma once

#include <string_view>

#include "token/token.hpp"

namespace qx {

class Cursor {
 public:
  // The whole table as the top-level scope.
  static Cursor top(const TokenTable& table);

  // Content of the group at `group_index` (which must be a group). The end
  // of that content is reported at the group's closing delimiter.
  static Cursor content_of(const TokenTable& table, std::uint32_t group_index);

  const TokenTable& table() const { return *table_; }
  std::uint32_t pos() const { return pos_; }
  std::uint32_t end() const { return end_; }
  bool eof() const { return pos_ >= end_; }
  bool top_level() const { return top_level_; }
  // Where "unexpected end of input" is reported for this scope.
  SpanId end_span() const { return end_span_; }
  // The group whose content this is, or kNoGroup at the top level.
  static constexpr std::uint32_t kNoGroup = 0xffffffffu;
  std::uint32_t group() const { return group_; }

  // The n-th token tree ahead in this scope, or nullptr past the end.
  const Token* peek(unsigned n = 0) const;
  // Index of the n-th token tree ahead, or end() past the end.
  std::uint32_t index(unsigned n = 0) const;

  void bump(unsigned n = 1);

  // Content of the group under the cursor (must be a group).
  Cursor enter() const { return content_of(*table_, pos_); }

  bool is_ident(std::string_view word, unsigned n = 0) const;
  bool is_any_ident(unsigned n = 0) const;
  bool is_punct(char c, unsigned n = 0) const;
  bool is_group(Delimiter d, unsigned n = 0) const;
  bool is_literal(unsigned n = 0) const;
  // A multi-character operator such as "::", "->" or "..=": its marks follow
  // one another, each joint with the next, starting n trees ahead.
  bool is_op(std::string_view op, unsigned n = 0) const;
  // A lifetime or label: `'` joint with an identifier.
  bool is_lifetime(unsigned n = 0) const;

  // Consume the word / mark / operator if it is next.
  bool eat_ident(std::string_view word);
  bool eat_punct(char c);
  bool eat_op(std::string_view op);

  // Skip invisible groups that hold nothing but invisible groups.
  void skip_empty_invisible();

  // A macro fragment arrives as an invisible group, wrapped again by every
  // macro that passed it on. These see through such wrappers:
  //
  // the n-th tree ahead, looking through invisible groups that hold exactly
  // one tree each; its index goes to *at. nullptr past the end.
  const Token* peek_unwrapped(unsigned n = 0, std::uint32_t* at = nullptr) const;
  // While the whole scope is one non-empty invisible group, steps into it.
  // Returns how many groups it entered.
  unsigned enter_sole_invisible();

 private:
  Cursor(const TokenTable& t, std::uint32_t pos, std::uint32_t end,
         SpanId end_span, std::uint32_t group)
      : table_(&t), pos_(pos), end_(end), end_span_(end_span),
        top_level_(group == kNoGroup), group_(group) {}

  const TokenTable* table_;
  std::uint32_t pos_;
  std::uint32_t end_;
  SpanId end_span_;
  bool top_level_;
  std::uint32_t group_;
};

// The accessors the grammar calls for every token, defined here so that
// they inline into it.

inline std::uint32_t Cursor::index(unsigned n) const {
  std::uint32_t i = pos_;
  while (n > 0 && i < end_) {
    i = (*table_)[i].end;
    --n;
  }
  return i < end_ ? i : end_;
}

inline const Token* Cursor::peek(unsigned n) const {
  std::uint32_t i = index(n);
  return i < end_ ? &(*table_)[i] : nullptr;
}

inline void Cursor::bump(unsigned n) { pos_ = index(n); }

inline bool Cursor::is_ident(std::string_view word, unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_ident(word);
}

inline bool Cursor::is_any_ident(unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_ident();
}

inline bool Cursor::is_punct(char c, unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_punct(c);
}

inline bool Cursor::is_group(Delimiter d, unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_group(d);
}

inline bool Cursor::is_literal(unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_literal();
}

inline bool Cursor::is_op(std::string_view op, unsigned n) const {
  // One walk to the first mark; the marks are leaves, so the rest follow
  // slot by slot.
  std::uint32_t i = index(n);
  for (std::size_t k = 0; k < op.size(); ++k, ++i) {
    if (i >= end_) return false;
    const Token& t = (*table_)[i];
    if (!t.is_punct(op[k])) return false;
    if (k + 1 < op.size() && !t.joint) return false;
  }
  return !op.empty();
}

inline bool Cursor::is_lifetime(unsigned n) const {
  const Token* t = peek(n);
  return t && t->is_punct('\'') && t->joint && is_any_ident(n + 1);
}

inline bool Cursor::eat_ident(std::string_view word) {
  if (!is_ident(word)) return false;
  bump();
  return true;
}

inline bool Cursor::eat_punct(char c) {
  if (!is_punct(c)) return false;
  bump();
  return true;
}

inline bool Cursor::eat_op(std::string_view op) {
  if (!is_op(op)) return false;
  bump(static_cast<unsigned>(op.size()));
  return true;
}

}  // namespace qx
