/*
 * Appends the records of an expansion, with new text going into a shared byte buffer that records
 * refer to by offset and length. Input leaves are passed on by index instead of having their text
 * copied. Fields a record kind does not use get neutral values, such as the call-site span.
 * Nothing here checks nesting, so callers pair each open with a close; copy_range does so itself
 * for the groups it walks.
 */
#include "builder/token_builder.hpp"

namespace qx {

// The offset is taken before appending, so it marks where `s` starts. Offsets, unlike pointers,
// stay right when the buffer reallocates.
std::uint32_t TokenBuilder::add_text(std::string_view s) {
  auto offset = static_cast<std::uint32_t>(text_.size());
  text_.append(s);
  return offset;
}

void TokenBuilder::copy(std::uint32_t token_index) {
  records_.push_back({OutKind::Copy, Delimiter::None, false, 0, token_index,
                      kCallSite, 0, 0});
}

void TokenBuilder::ident(std::string_view text, SpanId span) {
  std::uint32_t off = add_text(text);
  records_.push_back({OutKind::Ident, Delimiter::None, false, 0, 0, span, off,
                      static_cast<std::uint32_t>(text.size())});
}

void TokenBuilder::punct(char c, bool joint, SpanId span) {
  records_.push_back({OutKind::Punct, Delimiter::None, joint, c, 0, span, 0, 0});
}

void TokenBuilder::string_literal(std::string_view value, SpanId span) {
  std::uint32_t off = add_text(value);
  records_.push_back({OutKind::String, Delimiter::None, false, 0, 0, span, off,
                      static_cast<std::uint32_t>(value.size())});
}

void TokenBuilder::parsed(std::string_view source) {
  std::uint32_t off = add_text(source);
  records_.push_back({OutKind::Parsed, Delimiter::None, false, 0, 0, kCallSite,
                      off, static_cast<std::uint32_t>(source.size())});
}

void TokenBuilder::open(Delimiter d, SpanId span) {
  records_.push_back({OutKind::GroupOpen, d, false, 0, 0, span, 0, 0});
}

void TokenBuilder::close() {
  records_.push_back({OutKind::GroupClose, Delimiter::None, false, 0, 0,
                      kCallSite, 0, 0});
}

// For `a (b) c` the slots are a, group with end 3, b, c, and the records come out as copy 0, open,
// copy 2, close, copy 3.
void TokenBuilder::copy_range(const TokenTable& table, std::uint32_t begin,
                              std::uint32_t end) {
  // The table is flat, so a walk with a stack of open group ends copies any
  // depth without recursion.
  std::vector<std::uint32_t> open_ends;
  for (std::uint32_t i = begin; i < end; ++i) {
    // A loop, since several nested groups can end at the same slot; the innermost is on top and
    // closes first.
    while (!open_ends.empty() && open_ends.back() == i) {
      close();
      open_ends.pop_back();
    }
    const Token& t = table[i];
    if (t.is_group()) {
      open(t.delim, t.span_whole);
      if (t.end == i + 1) {
        close();
      } else {
        open_ends.push_back(t.end);
      }
    } else {
      copy(i);
    }
  }
  // Groups that end exactly at `end` are still open here, because the loop stops before reaching
  // that index.
  while (!open_ends.empty()) {
    close();
    open_ends.pop_back();
  }
}

}  // namespace qx
