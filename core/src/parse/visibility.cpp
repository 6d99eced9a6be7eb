#include "parse/visibility.hpp"

#include "parse/paths.hpp"

namespace qx {

namespace {

// The content of `pub(...)` when it is a restriction: `crate`, `self`,
// `super`, or `in` and a path, with nothing else.
bool is_restriction(Parser& p, Cursor content) {
  if (content.is_ident("crate") || content.is_ident("self") ||
      content.is_ident("super")) {
    content.bump();
    return content.eof();
  }
  if (!content.is_ident("in")) return false;
  content.bump();
  auto snap = p.snapshot();
  bool ok = parse_path(p, content, PathStyle::Mod) && content.eof();
  p.restore(snap);
  return ok;
}

bool parse_visibility_tokens(Parser& p, Cursor& c) {
  if (!c.is_ident("pub")) return true;
  c.bump();
  if (c.is_group(Delimiter::Parenthesis) && is_restriction(p, c.enter())) {
    c.bump();
  }
  return true;
}

}  // namespace

bool parse_visibility(Parser& p, Cursor& c, Visibility* out) {
  c.skip_empty_invisible();
  std::uint32_t begin = c.pos();
  const Token* t = c.peek();
  if (t && t->is_invisible()) {
    // A `$vis` fragment: the group stands for the whole visibility.
    Cursor inner = c.enter();
    Cursor probe = inner;
    if (probe.is_ident("pub")) {
      if (!parse_visibility_tokens(p, probe)) return false;
      if (probe.eof()) c.bump();
    }
  } else {
    if (!parse_visibility_tokens(p, c)) return false;
  }
  if (out) *out = Visibility{begin, c.pos()};
  return true;
}

}  // namespace qx
