#include "parse/identifier.hpp"

#include <vector>

namespace qx {

namespace {

// Walks the leaves and visible groups of a stream in order, entering
// invisible groups as if their tokens stood in their place.
class TransparentWalk {
 public:
  explicit TransparentWalk(const TokenTable& t) : table_(t), pos_(0) {
    ends_.push_back(t.size());
  }

  // Index of the next leaf or visible group, or npos when none is left.
  std::uint32_t next() {
    for (;;) {
      while (ends_.size() > 1 && pos_ >= ends_.back()) ends_.pop_back();
      if (pos_ >= ends_.back()) return kNone;
      const Token& t = table_[pos_];
      if (t.is_invisible()) {
        ends_.push_back(t.end);
        ++pos_;
        continue;
      }
      std::uint32_t i = pos_;
      pos_ = t.end;
      return i;
    }
  }

  static constexpr std::uint32_t kNone = 0xffffffffu;

 private:
  const TokenTable& table_;
  std::uint32_t pos_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace

bool parse_identifier_argument(Parser& p, Identifier* out) {
  const TokenTable& table = p.table();
  if (table.size() == 0) {
    return p.fail(Cursor::top(table), "expected identifier");
  }
  // A fault at the first token is reported where that token is written,
  // before any invisible group around it is looked through.
  const SpanId first_span = table[0].span;

  TransparentWalk walk(table);
  std::uint32_t i = walk.next();
  if (i == TransparentWalk::kNone || !table[i].is_ident()) {
    return p.fail_span(first_span, first_span, "expected identifier");
  }
  const Token& ident = table[i];
  if (is_reserved_word(ident.text)) {
    return p.fail_span(first_span, first_span,
                       expected_found_keyword("identifier", ident.text));
  }

  std::uint32_t extra = walk.next();
  if (extra != TransparentWalk::kNone) {
    const Token& t = table[extra];
    return p.fail_span(t.span_whole, t.span_whole, "unexpected token");
  }
  out->token = i;
  out->text = ident.text;
  return true;
}

}  // namespace qx
