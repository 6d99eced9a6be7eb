// Test-only lexer: turns Rust source text into a token table the way the
// compiler's lexer hands tokens to a procedural macro.
//
// Spans are byte ranges of the source. Span 0 is the call site (the range
// {npos, npos}); every token gets its own span index, groups three (open,
// close, whole). Comments are dropped; doc comments become `#[doc = "..."]`
// (`#![doc = "..."]` for inner ones) as the compiler does. The brackets
// U+27E6 and U+27E7 (the characters shown as [[ and ]] in white square
// bracket form) stand for an invisible group in tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "token/token.hpp"

namespace qx::test {

struct ByteRange {
  std::size_t begin;
  std::size_t end;
};

struct Lexed {
  TokenTable table;
  std::vector<ByteRange> spans;  // indexed by SpanId; spans[0] = call site
  std::string source;
  // Token texts point into this storage (stable addresses).
  std::vector<std::unique_ptr<std::string>> texts;
  bool faulty = false;  // the source did not lex cleanly

  // Source text of span `s` ("<call-site>" for span 0).
  std::string text_of(SpanId s) const;
  // The span of the leaf token (or group delimiter) that starts at
  // `byte_offset`; tests name an expected error position this way.
  SpanId span_at(std::size_t byte_offset) const;
};

// Lexes `src`; fails the calling test (ADD_FAILURE) on malformed input.
std::unique_ptr<Lexed> lex(std::string_view src);

// As lex(), but faults only set `faulty` (for the fuzzer, which feeds any
// bytes); the table is still well formed.
std::unique_ptr<Lexed> lex_quietly(std::string_view src);

// `value` as a double-quoted string literal with Rust escapes, as the lexer
// writes a doc comment's text.
std::string quote_string(std::string_view value);

}  // namespace qx::test
