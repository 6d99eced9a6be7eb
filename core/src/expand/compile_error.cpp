#include "expand/compile_error.hpp"

namespace qx {

void render_compile_error(const ParseError& error, TokenBuilder& out) {
  for (const Message& m : error.messages) {
    // The path and `!` carry the start of the range, the braces and the
    // literal its end, so the compiler reports over the whole range.
    out.punct(':', true, m.start);
    out.punct(':', false, m.start);
    out.ident("core", m.start);
    out.punct(':', true, m.start);
    out.punct(':', false, m.start);
    out.ident("compile_error", m.start);
    out.punct('!', false, m.start);
    out.open(Delimiter::Brace, m.end);
    out.string_literal(m.text, m.end);
    out.close();
  }
}

}  // namespace qx
