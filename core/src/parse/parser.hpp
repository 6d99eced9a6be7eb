// Shared state of one parse and the helpers every grammar area uses.
//
// Grammar functions take the Parser and a Cursor, advance the cursor over
// what they accept and return true; on a fault they record the error with
// one of the fail helpers and return false. The first error wins; nothing is
// thrown.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "parse/parse_error.hpp"
#include "token/cursor.hpp"

namespace qx {

// Deepest nesting of expressions, types, patterns, blocks and items the
// parser follows before it reports an error instead. A construct may take
// more than one level (an `if` two, a `match` three), so the bound leaves
// room for well over a hundred levels of any shape, far beyond real code.
// A level costs under 1 KiB of stack, so the whole parse stays within
// 512 KiB, far inside the compiler thread's stack (8 MiB).
constexpr int kMaxNesting = 512;

class Parser {
 public:
  explicit Parser(const TokenTable& table) : table_(table) {}

  const TokenTable& table() const { return table_; }
  const Token& token(std::uint32_t i) const { return table_[i]; }

  bool failed() const { return error_.has_value(); }
  const std::optional<ParseError>& error() const { return error_; }
  ParseError take_error();

  // Fault at the next token of `c`: reported at that token (at the opening
  // delimiter of a group), or, when the scope has ended, as
  // "unexpected end of input, <msg>" at the scope's end span. Returns false.
  bool fail(const Cursor& c, std::string_view msg);
  // Fault at a token that is present. Returns false.
  bool fail_at(std::uint32_t token_index, std::string_view msg);
  // Like fail, but a group is covered over its whole span.
  bool fail_covering(const Cursor& c, std::string_view msg);
  // Fault over an explicit span range. Returns false.
  bool fail_span(SpanId start, SpanId end, std::string_view msg);

  // Consume the mark/word/operator or fail with "expected `<what>`".
  bool expect_punct(Cursor& c, char ch);
  bool expect_op(Cursor& c, std::string_view op);
  bool expect_keyword(Cursor& c, std::string_view word);

  // A group's content has been parsed as far as the grammar goes. If tokens
  // remain, the first such group is remembered; its leftover is reported
  // once the whole parse has succeeded (see finish()).
  void note_leftover(const Cursor& content);
  // Report the remembered leftover, if any, as
  // "unexpected token, expected `)`" (or `]`, `}`). Returns false then.
  bool report_leftover();

  // Speculative parsing: remember the state, try, and roll back.
  struct Snapshot {
    bool had_error;
    bool had_leftover;
  };
  Snapshot snapshot() const { return {error_.has_value(), leftover_.has_value()}; }
  void restore(const Snapshot& s);

  // Reads the content of the invisible group at `group` once: later calls
  // replay the outcome, the flags `read` set, and the error or leftover it
  // met. Backtracking over a fragment would otherwise read every fragment
  // nested in it again, which doubles the work at each level.
  bool read_once(std::uint32_t group, unsigned* flags,
                 const std::function<bool(unsigned*)>& read);

  // Nesting bound; see kMaxNesting.
  int depth = 0;

 private:
  struct Leftover {
    std::uint32_t token;
    Delimiter delim;
  };
  struct Outcome {
    bool ok = false;
    unsigned flags = 0;
    std::optional<ParseError> error;
    std::optional<Leftover> leftover;
  };

  const TokenTable& table_;
  std::optional<ParseError> error_;
  std::optional<Leftover> leftover_;
  std::unordered_map<std::uint32_t, Outcome> read_;
};

// Holds one level of nesting (or `levels`, for wrappers entered in one
// step) for as long as it lives. ok() is false (and the error is recorded)
// when the bound is reached at the cursor's next token.
class NestingGuard {
 public:
  NestingGuard(Parser& p, const Cursor& at, int levels = 1);
  ~NestingGuard() { p_.depth -= levels_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  Parser& p_;
  int levels_;
  bool ok_;
};

// The 52 words a name may not be (compared on the printed text).
bool is_reserved_word(std::string_view text);

// "expected <what>, found keyword `<word>`".
std::string expected_found_keyword(std::string_view what, std::string_view word);

// Any keyword of the language, strict or reserved, as the grammar sees it
// (an identifier that can not start a path segment or a binding).
bool is_keyword(std::string_view text);

}  // namespace qx
