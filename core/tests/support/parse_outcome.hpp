// Runs one grammar entry on lexed text and checks what it reported, so each
// test file keeps only its case tables.
//
// Positions are byte offsets into the source: where a message's span begins,
// where the parse stopped. A failed check prints the snippet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "parse/parser.hpp"
#include "support/test_lexer.hpp"

namespace qx::test {

constexpr int kToEnd = -1;       // the parse read every token of its scope
constexpr int kCallSiteAt = -1;  // reported at the call site (end of input)
// Expected span lengths beyond a byte count: any span that begins at the
// offset, or just the token (or delimiter) there, not a whole group that
// begins there too.
constexpr int kAnyLength = -2;
constexpr int kTokenLength = -3;

using Grammar = std::function<bool(Parser&, Cursor&)>;

// The scope the grammar is handed.
enum class Scope {
  Stream,        // the whole source
  BraceContent,  // the content of the one brace group the source must be
};

struct Outcome {
  std::shared_ptr<const Lexed> lexed;  // keeps token texts alive
  bool ok = false;                     // the grammar and report_leftover() held
  int stop = kToEnd;                   // first token the cursor left unread
  std::size_t messages = 0;            // how many the error holds
  // The first message: its text, its span, and where that span lies.
  std::string message;
  SpanId start = kCallSite;
  SpanId end = kCallSite;
  int at = kCallSiteAt;  // byte offset where `start` begins
  int length = 0;        // its length in bytes

  std::string_view source() const { return lexed->source; }
};

Outcome run_grammar(std::string_view src, const Grammar& grammar,
                    Scope scope = Scope::Stream);

// Accepted, and stopped at byte `stop` (kToEnd: read to the end of its scope).
::testing::AssertionResult accepted(const Outcome& o, int stop = kToEnd);

// Failed with exactly one message, `message`, whose span begins at `at`
// (kCallSiteAt: the call site) and is `length` bytes long.
::testing::AssertionResult rejected(const Outcome& o, std::string_view message, int at,
                                    int length = kAnyLength);

// The whole stream as the function definition the attribute stands on.
bool parse_definition(Parser& p, Cursor& c);

// `s` `n` times, for inputs that probe loops and nesting bounds.
std::string repeat(std::string_view s, int n);

}  // namespace qx::test
