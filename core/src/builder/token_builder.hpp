// Builds the output table that the Rust layer turns back into tokens.
//
// Records are appended in order; a group is an Open record, its content, and
// a Close record. Texts live in one byte buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "token/token.hpp"

namespace qx {

enum class OutKind : std::uint8_t {
  Copy,        // an input leaf (identifier, punctuation, literal) by index
  Ident,       // new identifier from text (`r#` prefix makes it raw)
  Punct,       // new punctuation mark
  String,      // new string literal whose value is the text
  Parsed,      // tokens the compiler parses from the text
  GroupOpen,   // start of a group with the given delimiter and span
  GroupClose,  // end of the innermost open group
};

struct OutRecord {
  OutKind kind;
  Delimiter delim;      // GroupOpen
  bool joint;           // Punct
  char punct;           // Punct
  std::uint32_t token;  // Copy: index into the item table
  SpanId span;          // Ident, Punct, String, GroupOpen
  std::uint32_t text_offset;
  std::uint32_t text_length;
};

class TokenBuilder {
 public:
  void copy(std::uint32_t token_index);
  void ident(std::string_view text, SpanId span);
  void punct(char c, bool joint, SpanId span);
  void string_literal(std::string_view value, SpanId span);
  void parsed(std::string_view source);
  void open(Delimiter d, SpanId span);
  void close();

  // Copies the trees in [begin, end) of `table`: leaves by index, groups
  // re-created with the whole group's span on both delimiters.
  void copy_range(const TokenTable& table, std::uint32_t begin, std::uint32_t end);

  // Room for `n` more records, so that a whole item is built without
  // moving the table around.
  void reserve(std::size_t n) { records_.reserve(records_.size() + n); }

  const std::vector<OutRecord>& records() const { return records_; }
  const std::string& text() const { return text_; }

 private:
  std::uint32_t add_text(std::string_view s);

  std::vector<OutRecord> records_;
  std::string text_;
};

}  // namespace qx
