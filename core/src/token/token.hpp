// Token model shared by the parser, the builder and the C ABI.
//
// A token stream arrives as one flat table: every token tree occupies one
// slot, and a group's content follows it directly, so `end` of a group is the
// index just past its last descendant. Spans stay on the Rust side; the core
// only passes their indices around.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qx {

using SpanId = std::uint32_t;

// Index 0 of the span table is always the expansion's call-site span.
constexpr SpanId kCallSite = 0;

enum class TokenKind : std::uint8_t { Ident, Punct, Literal, Group };

enum class Delimiter : std::uint8_t { Parenthesis, Bracket, Brace, None };

struct Token {
  TokenKind kind = TokenKind::Punct;
  Delimiter delim = Delimiter::None;  // groups only
  bool raw = false;                   // identifiers written `r#...`
  bool joint = false;                 // punctuation joined to the next mark
  char punct = 0;                     // punctuation only
  // Identifier as printed (with `r#` when raw), literal source text, or the
  // punctuation character.
  std::string_view text;
  SpanId span = kCallSite;        // leaf span, or a group's opening delimiter
  SpanId span_close = kCallSite;  // group's closing delimiter (leaf: = span)
  SpanId span_whole = kCallSite;  // whole group (leaf: = span)
  std::uint32_t end = 0;          // one past this tree's last slot

  bool is_ident() const { return kind == TokenKind::Ident; }
  bool is_ident(std::string_view word) const {
    return kind == TokenKind::Ident && text == word;
  }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_punct(char c) const { return kind == TokenKind::Punct && punct == c; }
  bool is_literal() const { return kind == TokenKind::Literal; }
  bool is_group() const { return kind == TokenKind::Group; }
  bool is_group(Delimiter d) const {
    return kind == TokenKind::Group && delim == d;
  }
  bool is_invisible() const { return is_group(Delimiter::None); }
};

struct TokenTable {
  std::vector<Token> tokens;
  std::uint32_t size() const { return static_cast<std::uint32_t>(tokens.size()); }
  const Token& operator[](std::uint32_t i) const { return tokens[i]; }
};

}  // namespace qx
