#include "parse/attributes.hpp"

#include "parse/expressions.hpp"
#include "parse/paths.hpp"

namespace qx {

namespace {

bool parse_bracket_after_pound(Parser& p, Cursor& c, bool inner,
                               std::uint32_t pound,
                               std::vector<Attribute>* out) {
  if (!c.is_group(Delimiter::Bracket)) {
    return p.fail(c, "expected square brackets");
  }
  std::uint32_t bracket = c.pos();
  if (!parse_attribute_content(p, c.enter())) return false;
  c.bump();
  if (out) out->push_back(Attribute{inner, pound, bracket});
  return true;
}

// An attribute path: segments of any identifier (attribute names such as
// `r#type` or tool paths like `rustfmt::skip`), optionally starting `::`.
bool parse_attribute_path(Parser& p, Cursor& c) {
  c.eat_op("::");
  for (;;) {
    if (!c.is_any_ident()) return p.fail(c, "expected identifier");
    c.bump();
    if (!c.is_op("::")) return true;
    c.bump(2);
  }
}

}  // namespace

bool at_inner_attribute(const Cursor& c) {
  return c.is_punct('#') && c.is_punct('!', 1);
}

bool parse_outer_attributes(Parser& p, Cursor& c, std::vector<Attribute>* out) {
  while (c.is_punct('#')) {
    std::uint32_t pound = c.pos();
    c.bump();
    if (!parse_bracket_after_pound(p, c, false, pound, out)) return false;
  }
  return true;
}

bool parse_inner_attributes(Parser& p, Cursor& c, std::vector<Attribute>* out) {
  while (at_inner_attribute(c)) {
    std::uint32_t pound = c.pos();
    c.bump(2);
    if (!parse_bracket_after_pound(p, c, true, pound, out)) return false;
  }
  return true;
}

bool parse_attribute_content(Parser& p, Cursor content) {
  // `unsafe(...)` wraps the real content of attributes such as no_mangle,
  // and a `$m:meta` fragment arrives as one invisible group. Wrappers are
  // taken off in a loop: macros may nest fragments without bound.
  for (;;) {
    if (content.is_ident("unsafe") && content.is_group(Delimiter::Parenthesis, 1) &&
        content.index(2) == content.end()) {
      content.bump();
      content = content.enter();
    } else if (content.peek() && content.peek()->is_invisible() &&
               content.index(1) == content.end()) {
      content = content.enter();
    } else {
      break;
    }
  }
  if (!parse_attribute_path(p, content)) return false;
  if (content.eof()) return true;
  const Token* t = content.peek();
  if (t->is_group() && !t->is_invisible()) {
    content.bump();
  } else if (t->is_punct('=')) {
    content.bump();
    if (!parse_expr(p, content)) return false;
  }
  p.note_leftover(content);
  return true;
}

}  // namespace qx
