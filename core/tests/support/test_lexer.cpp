/*
 * Splits Rust-like source text into a flat token table for the parser, with byte spans for
 * checking positions. lex() and lex_quietly() copy the text into a Lexed and run one Lexer over
 * it; run() calls step() until the text is used up. Groups are pushed when they open and get their
 * end and closing spans when they close. Token texts may point into the Lexed, so it has to
 * outlive the tokens. The first fault marks the result as faulty, and lex() also reports it as a
 * test failure.
 */
#include "support/test_lexer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qx::test {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr char32_t kInvisibleOpen = 0x27E6;
constexpr char32_t kInvisibleClose = 0x27E7;

// Decodes the UTF-8 code point at `i`; `len` gets its byte length. Broken
// sequences decode as one byte so the lexer always makes progress.
char32_t decode(std::string_view s, std::size_t i, std::size_t* len) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  // The lead byte tells the length: the mark U+27E6 starts with 0xE2, and 0xE2 >> 4 is 14, so it
  // has three bytes. A stray continuation byte falls through to 1.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  if (n == 1) {
    *len = 1;
    return b;
  }
  char32_t cp = b & (0x7f >> n);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  *len = n;
  return cp;
}

bool is_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
         c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Past ASCII, a character that is neither a space nor one of the group marks counts as a letter,
// without Unicode's identifier tables. A digit fails here and passes is_ident_continue().
bool is_ident_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return !is_space(c) && c != kInvisibleOpen && c != kInvisibleClose;
}

bool is_ident_continue(char32_t c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

// The single quote is absent, so a mark before a lifetime is not joint: in `&'a` the `&` stands
// alone.
bool is_op_char(char c) {
  switch (c) {
    case '~': case '!': case '@': case '#': case '$': case '%': case '^': case '&':
    case '*': case '-': case '=': case '+': case '|': case ';': case ':': case ',':
    case '.': case '<': case '>': case '/': case '?':
      return true;
    default:
      return false;
  }
}

// Holds the position `i_` and the stack `open_` of unclosed groups, kept as indices because the
// token vector may move when it grows. `s_` is a view of `out.source`, which must be filled in
// before construction.
class Lexer {
 public:
  Lexer(Lexed& out, bool report) : out_(out), s_(out.source), report_(report) {}

  void run() {
    // A placeholder in slot 0, so that real spans start at 1, where span_at() begins its search.
    out_.spans.push_back({kNone, kNone});
    while (i_ < s_.size()) step();
    // Groups left open are closed at the end of the text, innermost first, so that each gets an
    // `end`. `i_` moves back to the opening delimiter only to place the message.
    while (!open_.empty()) {
      const Token& g = out_.table.tokens[open_.back()];
      i_ = out_.spans[g.span].begin;
      fail("unclosed delimiter");
      close_group(s_.size(), s_.size());
    }
  }

 private:
  // Gives NUL past the end, so lookahead needs no bounds check.
  char at(std::size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

  char32_t cp_at(std::size_t k, std::size_t* len) const {
    if (k >= s_.size()) {
      *len = 0;
      return 0;
    }
    return decode(s_, k, len);
  }

  SpanId new_span(std::size_t b, std::size_t e) {
    out_.spans.push_back({b, e});
    return static_cast<SpanId>(out_.spans.size() - 1);
  }

  // Adds a token without children: its `end` is its own index plus one. The returned reference
  // holds only until the next push, which may reallocate.
  Token& push_leaf(TokenKind kind, std::string_view text, SpanId span) {
    Token t;
    t.kind = kind;
    t.text = text;
    t.span = t.span_close = t.span_whole = span;
    t.end = out_.table.size() + 1;
    out_.table.tokens.push_back(t);
    return out_.table.tokens.back();
  }

  std::string_view slice(std::size_t b, std::size_t e) const {
    return std::string_view(out_.source).substr(b, e - b);
  }

  // For text that does not stand in the source as such, like a quoted doc comment. Each string has
  // its own allocation, so views of it stay valid when `texts` grows.
  std::string_view store(std::string text) {
    out_.texts.push_back(std::make_unique<std::string>(std::move(text)));
    return *out_.texts.back();
  }

  void open_group(Delimiter d, std::size_t b, std::size_t e) {
    Token t;
    t.kind = TokenKind::Group;
    t.delim = d;
    t.span = new_span(b, e);
    open_.push_back(out_.table.size());
    out_.table.tokens.push_back(t);
  }

  // For `(a)` alone the group is slot 0 and gets `end` 2. Its spans are `(` as 1, `)` as 3 and the
  // whole as 4; the opening one is older, so span_at(0) finds it and not the whole.
  void close_group(std::size_t b, std::size_t e) {
    Token& g = out_.table.tokens[open_.back()];
    open_.pop_back();
    g.end = out_.table.size();
    g.span_close = new_span(b, e);
    g.span_whole = new_span(out_.spans[g.span].begin, e);
  }

  // A closer that doesn't match the innermost group is dropped and the group stays open. In `(]`
  // the fault is at `]`, and run() closes the `(` at the end.
  void closer(Delimiter d, std::size_t len) {
    if (open_.empty() || out_.table.tokens[open_.back()].delim != d) {
      fail("unbalanced closing delimiter");
      i_ += len;
      return;
    }
    close_group(i_, i_ + len);
    i_ += len;
  }

  // Only the first fault is reported; the rest usually follow from it.
  void fail(const char* what) {
    if (failed_) return;
    failed_ = true;
    out_.faulty = true;
    if (report_) ADD_FAILURE() << "test lexer: " << what << " at byte " << i_ << " in: " << s_;
  }

  // Handles what stands at `i_` and moves past it, on faults too, or run() would not end.
  void step() {
    std::size_t len = 0;
    char32_t c = cp_at(i_, &len);
    if (is_space(c)) {
      i_ += len;
      return;
    }
    char ch = s_[i_];
    if (ch == '/' && at(i_ + 1) == '/') return line_comment();
    if (ch == '/' && at(i_ + 1) == '*') return block_comment();
    switch (ch) {
      case '(': open_group(Delimiter::Parenthesis, i_, i_ + 1); ++i_; return;
      case '[': open_group(Delimiter::Bracket, i_, i_ + 1); ++i_; return;
      case '{': open_group(Delimiter::Brace, i_, i_ + 1); ++i_; return;
      case ')': return closer(Delimiter::Parenthesis, 1);
      case ']': return closer(Delimiter::Bracket, 1);
      case '}': return closer(Delimiter::Brace, 1);
      case '\'': return quote();
      case '"': return string_from(i_, i_);
      default: break;
    }
    if (c == kInvisibleOpen) {
      open_group(Delimiter::None, i_, i_ + len);
      i_ += len;
      return;
    }
    if (c == kInvisibleClose) return closer(Delimiter::None, len);
    if (ch >= '0' && ch <= '9') return number();
    if (is_ident_start(c)) return word();
    if (is_op_char(ch)) return punct();
    fail("unexpected character");
    i_ += len;
  }

  // Joint iff the next character is a mark of its own; a comment or a
  // quote (lifetime, char) that follows counts as separation.
  void punct() {
    char ch = s_[i_];
    char next = at(i_ + 1);
    // In `..=9` both dots are joint and the `=` is not.
    bool joint = is_op_char(next) &&
                 !(next == '/' && (at(i_ + 2) == '/' || at(i_ + 2) == '*'));
    Token& t = push_leaf(TokenKind::Punct, slice(i_, i_ + 1), new_span(i_, i_ + 1));
    t.punct = ch;
    t.joint = joint;
    ++i_;
  }

  std::size_t ident_end(std::size_t k) const {
    std::size_t len = 0;
    while (k < s_.size()) {
      char32_t c = cp_at(k, &len);
      if (!is_ident_continue(c)) break;
      k += len;
    }
    return k;
  }

  bool ident_starts_at(std::size_t k) const {
    std::size_t len = 0;
    return k < s_.size() && is_ident_start(cp_at(k, &len));
  }

  void word() {
    std::size_t b = i_;
    std::size_t e = ident_end(b);
    std::string_view w = slice(b, e);
    char next = at(e);
    // `r#type` and `r#"s"#` begin alike; the character after the `#` decides. The token's text
    // keeps the `r#`.
    if (w == "r" && next == '#' && ident_starts_at(e + 1)) {
      std::size_t re = ident_end(e + 1);
      Token& t = push_leaf(TokenKind::Ident, slice(b, re), new_span(b, re));
      t.raw = true;
      i_ = re;
      return;
    }
    if ((w == "r" || w == "br" || w == "cr") && (next == '"' || next == '#')) {
      return raw_string(b, e);
    }
    if ((w == "b" || w == "c") && next == '"') return string_from(b, e);
    if (w == "b" && next == '\'') return char_from(b, e);
    push_leaf(TokenKind::Ident, w, new_span(b, e));
    i_ = e;
  }

  // Literal suffix such as `u8` or `f64`.
  std::size_t suffix_end(std::size_t k) const {
    return ident_starts_at(k) ? ident_end(k) : k;
  }

  void push_literal(std::size_t b, std::size_t e) {
    push_leaf(TokenKind::Literal, slice(b, e), new_span(b, e));
    i_ = e;
  }

  // `b` is the literal's start, `q` the opening quote.
  void string_from(std::size_t b, std::size_t q) {
    std::size_t k = q + 1;
    while (k < s_.size() && s_[k] != '"') k += s_[k] == '\\' ? 2 : 1;
    // A backslash as the last byte makes `k` jump one past the end, hence `>=`.
    if (k >= s_.size()) {
      fail("unterminated string");
      i_ = s_.size();
      return;
    }
    push_literal(b, suffix_end(k + 1));
  }

  // `p` is just past the prefix (`r`, `br`, `cr`).
  void raw_string(std::size_t b, std::size_t p) {
    std::size_t hashes = 0;
    while (at(p + hashes) == '#') ++hashes;
    if (at(p + hashes) != '"') {
      fail("malformed raw string");
      i_ = p + hashes;
      return;
    }
    // The closing needs as many hashes as the opening: in `r#"a"b"#` the quote after `a` has no
    // `#` behind it, so the literal goes on through byte 7.
    std::string closing = "\"" + std::string(hashes, '#');
    std::size_t close = s_.find(closing, p + hashes + 1);
    if (close == std::string_view::npos) {
      fail("unterminated raw string");
      i_ = s_.size();
      return;
    }
    push_literal(b, suffix_end(close + closing.size()));
  }

  // A char or byte literal whose opening quote is at `q`.
  void char_from(std::size_t b, std::size_t q) {
    std::size_t k = q + 1;
    if (at(k) == '\\') {
      k += 2;
      while (k < s_.size() && s_[k] != '\'' && s_[k] != '\n') ++k;
    } else {
      std::size_t len = 0;
      cp_at(k, &len);
      k += len;
    }
    if (at(k) != '\'') {
      fail("unterminated character literal");
      i_ = k;
      return;
    }
    push_literal(b, suffix_end(k + 1));
  }

  // `'` starts a char literal or a lifetime / label.
  void quote() {
    std::size_t len = 0;
    char32_t c = cp_at(i_ + 1, &len);
    // A quote right after one character makes it a literal: `'a'` is a char, while `'a:` starts a
    // label.
    bool is_char = at(i_ + 1) == '\\' || (len > 0 && at(i_ + 1 + len) == '\'');
    if (is_char) return char_from(i_, i_);
    if (len > 0 && is_ident_start(c)) {
      // A lifetime becomes two tokens, a joint `'` and an identifier, which may be raw as in
      // `'r#a`.
      Token& q = push_leaf(TokenKind::Punct, slice(i_, i_ + 1), new_span(i_, i_ + 1));
      q.punct = '\'';
      q.joint = true;
      ++i_;
      std::size_t b = i_;
      std::size_t e = ident_end(b);
      bool raw = slice(b, e) == "r" && at(e) == '#' && ident_starts_at(e + 1);
      if (raw) e = ident_end(e + 1);
      Token& id = push_leaf(TokenKind::Ident, slice(b, e), new_span(b, e));
      id.raw = raw;
      i_ = e;
      return;
    }
    fail("stray quote");
    ++i_;
  }

  void number() {
    std::size_t b = i_;
    std::size_t k = b;
    char x = at(k + 1);
    if (s_[k] == '0' && (x == 'x' || x == 'o' || x == 'b')) {
      // Hex digits and the suffix are all identifier characters.
      return push_literal(b, ident_end(k + 2));
    }
    auto digits = [&](std::size_t p) {
      while ((at(p) >= '0' && at(p) <= '9') || at(p) == '_') ++p;
      return p;
    };
    k = digits(k);
    // `1.` is a float unless a `.` or an identifier (method, field) follows.
    if (at(k) == '.' && at(k + 1) != '.' && !ident_starts_at(k + 1)) {
      // `1.5` is one literal. So is the `0.1` in `x.0.1`, where the digits follow a field's dot.
      k = digits(k + 1);
    }
    char e = at(k);
    // An exponent counts only with a digit in it: `1e-5` is one number, while in `1em` the `em` is
    // left for suffix_end().
    if (e == 'e' || e == 'E') {
      std::size_t p = k + 1;
      if (at(p) == '+' || at(p) == '-') ++p;
      std::size_t d = p;
      while (at(d) == '_') ++d;
      if (at(d) >= '0' && at(d) <= '9') k = digits(p);
    }
    push_literal(b, suffix_end(k));
  }

  void line_comment() {
    std::size_t b = i_;
    std::size_t e = s_.find('\n', b);
    if (e == std::string_view::npos) e = s_.size();
    i_ = e;
    char third = at(b + 2);
    bool outer = third == '/' && at(b + 3) != '/';
    bool inner = third == '!';
    if (!outer && !inner) return;
    std::size_t te = e;
    if (te > b + 3 && s_[te - 1] == '\r') --te;
    doc(inner, slice(b + 3, te), b, e);
  }

  void block_comment() {
    std::size_t b = i_;
    std::size_t k = b + 2;
    int depth = 1;
    while (k < s_.size() && depth > 0) {
      if (s_[k] == '/' && at(k + 1) == '*') {
        ++depth;
        k += 2;
      } else if (s_[k] == '*' && at(k + 1) == '/') {
        --depth;
        k += 2;
      } else {
        ++k;
      }
    }
    if (depth > 0) {
      fail("unterminated block comment");
      i_ = s_.size();
      return;
    }
    i_ = k;
    std::size_t body_end = k - 2;
    char third = at(b + 2);
    // `/**/` and `/***...` are plain comments.
    bool outer = third == '*' && at(b + 3) != '*' && at(b + 3) != '/';
    bool inner = third == '!';
    if (!outer && !inner) return;
    doc(inner, slice(b + 3, body_end), b, k);
  }

  // `#[doc = "..."]` (`#![...]` when inner), every token on the comment's span.
  void doc(bool inner, std::string_view text, std::size_t b, std::size_t e) {
    SpanId sp = new_span(b, e);
    Token& hash = push_leaf(TokenKind::Punct, "#", sp);
    hash.punct = '#';
    if (inner) {
      Token& bang = push_leaf(TokenKind::Punct, "!", sp);
      bang.punct = '!';
    }
    // The index is kept because the pushes below may move the group. For an outer comment at the
    // start of the text the `#` is slot 0, the group slot 1 and its `end` 5.
    std::uint32_t gi = out_.table.size();
    Token g;
    g.kind = TokenKind::Group;
    g.delim = Delimiter::Bracket;
    g.span = g.span_close = g.span_whole = sp;
    out_.table.tokens.push_back(g);
    push_leaf(TokenKind::Ident, "doc", sp);
    Token& eq = push_leaf(TokenKind::Punct, "=", sp);
    eq.punct = '=';
    push_leaf(TokenKind::Literal, store(quote_string(text)), sp);
    out_.table.tokens[gi].end = out_.table.size();
  }

  Lexed& out_;
  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<std::uint32_t> open_;
  bool report_;
  bool failed_ = false;
};

}  // namespace

std::string quote_string(std::string_view value) {
  std::string out = "\"";
  for (char ch : value) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static const char* hex = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 0xf];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string Lexed::text_of(SpanId s) const {
  if (s == kCallSite || s >= spans.size()) return "<call-site>";
  const ByteRange& r = spans[s];
  return source.substr(r.begin, r.end - r.begin);
}

// Searches in order of creation. If nothing starts at the offset, the test is marked failed and
// the call site returned.
SpanId Lexed::span_at(std::size_t byte_offset) const {
  for (std::size_t s = 1; s < spans.size(); ++s) {
    if (spans[s].begin == byte_offset) return static_cast<SpanId>(s);
  }
  ADD_FAILURE() << "test lexer: no token starts at byte " << byte_offset
                << " in: " << source;
  return kCallSite;
}

std::unique_ptr<Lexed> lex(std::string_view src) {
  auto out = std::make_unique<Lexed>();
  out->source = std::string(src);
  Lexer(*out, true).run();
  return out;
}

// Suits sources that may be malformed: a fault shows only in `faulty`.
std::unique_ptr<Lexed> lex_quietly(std::string_view src) {
  auto out = std::make_unique<Lexed>();
  out->source = std::string(src);
  Lexer(*out, false).run();
  return out;
}

}  // namespace qx::test
