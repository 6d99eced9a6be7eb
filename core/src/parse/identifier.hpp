// The attribute's argument: exactly one identifier that is not a reserved
// word, looking through invisible groups.
#pragma once

#include "parse/parser.hpp"

namespace qx {

struct Identifier {
  std::uint32_t token = 0;
  std::string_view text;  // as printed, `r#` included for a raw identifier
};

bool parse_identifier_argument(Parser& p, Identifier* out);

}  // namespace qx
