/*
 * Builds the sentence that links a wrapper to its C function's manual page and appends it as
 * attribute tokens to a TokenBuilder. The host is a macro with a default, so a build that defines
 * it beforehand changes every link, since documentation_line takes the host from manual_host.
 */
#include "expand/doc_attributes.hpp"

#ifndef QX_MANUAL_HOST
#define QX_MANUAL_HOST "www.quillax.org"
#endif

namespace qx {

std::string_view manual_host() { return QX_MANUAL_HOST; }

std::string documentation_line(std::string_view name) {
  constexpr std::string_view first = "This corresponds to [`";
  constexpr std::string_view middle_a = "`](https://";
  constexpr std::string_view middle_b = "/docs/manmaster/man3/";
  constexpr std::string_view last = ".html).";
  std::string line;
  // The name counts twice because it is both link text and page name: for `f` the line holds
  // "[`f`]" and ends in "/man3/f.html).".
  line.reserve(first.size() + middle_a.size() + manual_host().size() +
               middle_b.size() + last.size() + 2 * name.size());
  line.append(first).append(name).append(middle_a).append(manual_host());
  line.append(middle_b).append(name).append(last);
  return line;
}

namespace {

void doc_equals(TokenBuilder& out) {
  out.ident("doc", kCallSite);
  out.punct('=', false, kCallSite);
}

}  // namespace

void append_documentation_attributes(std::string_view name, bool with_alias,
                                     TokenBuilder& out) {
  out.punct('#', false, kCallSite);
  out.open(Delimiter::Bracket, kCallSite);
  doc_equals(out);
  out.parsed("\"\"");
  out.close();

  out.punct('#', false, kCallSite);
  out.open(Delimiter::Bracket, kCallSite);
  doc_equals(out);
  out.string_literal(documentation_line(name), kCallSite);
  out.close();

  if (!with_alias) return;
  out.punct('#', false, kCallSite);
  out.open(Delimiter::Bracket, kCallSite);
  out.ident("doc", kCallSite);
  out.open(Delimiter::Parenthesis, kCallSite);
  out.ident("alias", kCallSite);
  out.punct('=', false, kCallSite);
  out.string_literal(name, kCallSite);
  // Closes run innermost first: the parenthesis of `doc(...)`, then the attribute's bracket.
  out.close();
  out.close();
}

}  // namespace qx
