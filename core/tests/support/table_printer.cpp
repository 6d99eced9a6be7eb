/*
 * Turns flat token data back into space-separated text for comparison in tests. print() walks a
 * range of table slots and finds where each group closes from its stored end index, while
 * print_output() walks builder records, where a close is a record of its own and takes its
 * delimiter from a stack of open groups. Both add text through word(). In print_output() a copy
 * out of range or an unmatched close shows up as a marker in the text.
 */
#include "support/table_printer.hpp"

#include <vector>

#include "support/test_lexer.hpp"

namespace qx::test {

namespace {

const char* open_text(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Bracket: return "[";
    case Delimiter::Brace: return "{";
    case Delimiter::None: break;
  }
  // Invisible groups leave the switch and print the same mark that the test lexer reads as their
  // opening.
  return "\xE2\x9F\xA6";
}

const char* close_text(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ")";
    case Delimiter::Bracket: return "]";
    case Delimiter::Brace: return "}";
    case Delimiter::None: break;
  }
  return "\xE2\x9F\xA7";
}

void word(std::string& out, std::string_view w) {
  if (!out.empty()) out += ' ';
  out.append(w.data(), w.size());
}

}  // namespace

std::string print(const TokenTable& table, std::uint32_t begin, std::uint32_t end) {
  std::string out;
  std::vector<std::uint32_t> open;  // indices of groups still open
  auto close_until = [&](std::uint32_t i) {
    // `end` is the slot after the group's last one, so for `( a ) b` with `end` 2 the `)` is
    // written when `i` reaches `b` at 2. Several groups may end there; the innermost is on top and
    // closes first.
    while (!open.empty() && table[open.back()].end <= i) {
      word(out, close_text(table[open.back()].delim));
      open.pop_back();
    }
  };
  for (std::uint32_t i = begin; i < end && i < table.size(); ++i) {
    close_until(i);
    const Token& t = table[i];
    if (t.is_group()) {
      word(out, open_text(t.delim));
      open.push_back(i);
    } else if (t.is_punct()) {
      word(out, std::string(1, t.punct));
    } else {
      word(out, t.text);
    }
  }
  // No `end` can exceed this value, so it closes what is still open, also a group that reaches
  // past `end`.
  close_until(0xffffffffu);
  return out;
}

std::string print_output(const TokenBuilder& b, const TokenTable& item) {
  std::string out;
  std::vector<Delimiter> open;
  auto text = [&](const OutRecord& r) {
    return std::string_view(b.text()).substr(r.text_offset, r.text_length);
  };
  for (const OutRecord& r : b.records()) {
    switch (r.kind) {
      case OutKind::Copy:
        if (r.token < item.size()) {
          const Token& t = item[r.token];
          word(out, t.is_punct() ? std::string(1, t.punct) : std::string(t.text));
        } else {
          word(out, "<bad copy>");
        }
        break;
      case OutKind::Ident:
      case OutKind::Parsed:
        word(out, text(r));
        break;
      case OutKind::Punct:
        word(out, std::string(1, r.punct));
        break;
      case OutKind::String:
        word(out, quote_string(text(r)));
        break;
      case OutKind::GroupOpen:
        word(out, open_text(r.delim));
        open.push_back(r.delim);
        break;
      case OutKind::GroupClose:
        if (open.empty()) {
          word(out, "<unbalanced close>");
        } else {
          word(out, close_text(open.back()));
          open.pop_back();
        }
        break;
    }
  }
  return out;
}

}  // namespace qx::test
