#include "parse/parser.hpp"

#include <algorithm>
#include <array>

namespace qx {

ParseError Parser::take_error() {
  ParseError e = std::move(*error_);
  error_.reset();
  return e;
}

bool Parser::fail_span(SpanId start, SpanId end, std::string_view msg) {
  if (!error_) error_ = ParseError{{Message{std::string(msg), start, end}}};
  return false;
}

bool Parser::fail_at(std::uint32_t i, std::string_view msg) {
  const Token& t = table_[i];
  return fail_span(t.span, t.span, msg);
}

bool Parser::fail(const Cursor& c, std::string_view msg) {
  if (c.eof()) {
    std::string text = "unexpected end of input, ";
    text += msg;
    return fail_span(c.end_span(), c.end_span(), text);
  }
  return fail_at(c.pos(), msg);
}

bool Parser::fail_covering(const Cursor& c, std::string_view msg) {
  if (c.eof()) return fail(c, msg);
  const Token& t = *c.peek();
  return fail_span(t.span_whole, t.span_whole, msg);
}

namespace {

std::string expected(std::string_view what) {
  std::string msg = "expected `";
  msg += what;
  msg += '`';
  return msg;
}

}  // namespace

bool Parser::expect_punct(Cursor& c, char ch) {
  return c.eat_punct(ch) || fail(c, expected(std::string_view(&ch, 1)));
}

bool Parser::expect_op(Cursor& c, std::string_view op) {
  return c.eat_op(op) || fail(c, expected(op));
}

bool Parser::expect_keyword(Cursor& c, std::string_view word) {
  return c.eat_ident(word) || fail(c, expected(word));
}

void Parser::note_leftover(const Cursor& content) {
  if (leftover_ || content.eof()) return;
  Delimiter delim = content.top_level() ? Delimiter::None
                                        : table_[content.group()].delim;
  leftover_ = Leftover{content.pos(), delim};
}

bool Parser::report_leftover() {
  if (!leftover_) return true;
  const char* close = "`)`";
  switch (leftover_->delim) {
    case Delimiter::Bracket: close = "`]`"; break;
    case Delimiter::Brace: close = "`}`"; break;
    default: break;
  }
  const Token& t = table_[leftover_->token];
  std::string msg = std::string("unexpected token, expected ") + close;
  return fail_span(t.span_whole, t.span_whole, msg);
}

void Parser::restore(const Snapshot& s) {
  if (!s.had_error) error_.reset();
  if (!s.had_leftover) leftover_.reset();
}

bool Parser::read_once(std::uint32_t group, unsigned* flags,
                       const std::function<bool(unsigned*)>& read) {
  auto it = read_.find(group);
  if (it == read_.end()) {
    // Read with no leftover pending, so that the one inside is recorded
    // even when an earlier one hides it now.
    std::optional<Leftover> pending = leftover_;
    leftover_.reset();
    Outcome o;
    o.ok = read(&o.flags);
    o.leftover = leftover_;
    if (!o.ok) o.error = error_;
    if (pending) leftover_ = pending;
    it = read_.emplace(group, std::move(o)).first;
  } else {
    const Outcome& o = it->second;
    if (!leftover_) leftover_ = o.leftover;
    if (!o.ok && !error_) error_ = o.error;
  }
  *flags = it->second.flags;
  return it->second.ok;
}

NestingGuard::NestingGuard(Parser& p, const Cursor& at, int levels)
    : p_(p), levels_(levels) {
  p_.depth += levels_;
  ok_ = p_.depth <= kMaxNesting;
  if (!ok_) {
    p_.fail(at, "nesting too deep: the attribute follows at most 512 levels");
  }
}

namespace {

// Ordered by length: every identifier is checked here, most of them more
// than once, and its length and first letter rule out nearly all of them.
constexpr std::string_view kReserved[] = {
    "_",
    "as", "do", "fn", "if", "in",
    "box", "dyn", "for", "let", "mod", "mut", "pub", "ref", "try", "use",
    "Self", "else", "enum", "impl", "loop", "move", "priv", "self", "true", "type",
    "async", "await", "break", "const", "crate", "false", "final", "macro", "match",
    "super", "trait", "where", "while", "yield",
    "become", "extern", "return", "static", "struct", "typeof", "unsafe",
    "unsized", "virtual",
    "abstract", "continue", "override",
};
constexpr std::size_t kReservedCount = sizeof(kReserved) / sizeof(kReserved[0]);
constexpr std::size_t kLongestReserved = 8;

// The index below finds a length's words as one run, and packs a word into
// 64 bits; a word added out of place would be silently missed.
constexpr bool grouped_by_length() {
  for (std::size_t i = 0; i < kReservedCount; ++i) {
    const std::size_t len = kReserved[i].size();
    if (len == 0 || len > kLongestReserved) return false;
    if (i > 0 && kReserved[i - 1].size() > len) return false;
  }
  return true;
}
static_assert(kLongestReserved <= sizeof(std::uint64_t), "a word must pack into 64 bits");
static_assert(grouped_by_length(), "kReserved: shortest first, 1 to kLongestReserved bytes");

// Per length: where its words start in kReserved, and their first letters
// as bits counted from 'A' (`_` and every letter lie within 64 codes of it).
// Each word is also held as one number, its bytes in order from the low
// end, so that a candidate is one comparison.
struct ReservedIndex {
  std::size_t start[kLongestReserved + 2];
  std::uint64_t first[kLongestReserved + 1];
  std::uint64_t packed[kReservedCount];
};

constexpr std::uint64_t pack(std::string_view w) {
  std::uint64_t v = 0;
  for (std::size_t k = w.size(); k-- > 0;) v = (v << 8) | static_cast<unsigned char>(w[k]);
  return v;
}

constexpr ReservedIndex reserved_index() {
  ReservedIndex x{};
  for (std::size_t i = 0; i < kReservedCount; ++i) {
    const std::size_t len = kReserved[i].size();
    x.first[len] |= std::uint64_t{1} << (kReserved[i][0] - 'A');
    x.packed[i] = pack(kReserved[i]);
    for (std::size_t l = len + 1; l <= kLongestReserved + 1; ++l) x.start[l] = i + 1;
  }
  return x;
}
constexpr ReservedIndex kReservedIndex = reserved_index();

}  // namespace

bool is_reserved_word(std::string_view text) {
  const std::size_t len = text.size();
  if (len == 0 || len > kLongestReserved) return false;
  const unsigned first = static_cast<unsigned char>(text[0]) - unsigned{'A'};
  if (first >= 64 || !((kReservedIndex.first[len] >> first) & 1)) return false;
  const std::uint64_t v = pack(text);
  for (std::size_t i = kReservedIndex.start[len]; i < kReservedIndex.start[len + 1]; ++i) {
    if (kReservedIndex.packed[i] == v) return true;
  }
  return false;
}

std::string expected_found_keyword(std::string_view what, std::string_view word) {
  std::string msg = "expected ";
  msg.append(what).append(", found keyword `").append(word).append("`");
  return msg;
}

bool is_keyword(std::string_view text) {
  // The strict and reserved keywords of the 2018+ editions. `union`, `gen`,
  // `safe`, `raw`, `default`, `macro_rules` and `'static` are contextual and
  // stay usable as names. So does `try`: edition-2015 crates still call the
  // `try!` macro and name modules `try`, and the one construct that needs the
  // word, a `try` block, is recognised by the brace that follows it.
  if (text == "_" || text == "try") return false;
  return is_reserved_word(text);
}

}  // namespace qx
