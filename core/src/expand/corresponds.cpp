#include "expand/corresponds.hpp"

#include <string>

#include "expand/compile_error.hpp"
#include "expand/doc_attributes.hpp"
#include "parse/function.hpp"
#include "parse/identifier.hpp"
#include "print/function_printer.hpp"

namespace qx {

namespace {

std::string_view without_raw_prefix(std::string_view s) {
  return s.substr(0, 2) == "r#" ? s.substr(2) : s;
}

}  // namespace

void expand_corresponds(const TokenTable& args, const TokenTable& item,
                        TokenBuilder& out) {
  Parser arg_parser(args);
  Identifier ident;
  if (!parse_identifier_argument(arg_parser, &ident)) {
    // The item is left unparsed: its faults show once the argument is mended.
    render_compile_error(arg_parser.take_error(), out);
    return;
  }

  Parser item_parser(item);
  FunctionDefinition f;
  if (!parse_function_definition(item_parser, Cursor::top(item), &f)) {
    render_compile_error(item_parser.take_error(), out);
    return;
  }

  const std::string name(ident.text);
  // The compiler rejects an alias equal to the item's own name, so a wrapper
  // named like its C function gets the two documentation lines only.
  const bool with_alias = name != without_raw_prefix(item[f.name].text);

  // Each input slot comes back as one record, a group as two (open and
  // close), plus the added attributes; a quarter extra covers the groups of
  // real code.
  out.reserve(item.size() + item.size() / 4 + 32);
  for (const Attribute& a : f.attributes) {
    if (!a.inner) print_attribute(item, a, out);
  }
  append_documentation_attributes(name, with_alias, out);
  print_visibility(item, f.visibility, out);
  print_signature(item, f, out);
  print_body(item, f, out);
}

}  // namespace qx
