// Renders a parse error as `::core::compile_error!{"..."}` invocations.
#pragma once

#include "builder/token_builder.hpp"
#include "parse/parse_error.hpp"

namespace qx {

void render_compile_error(const ParseError& error, TokenBuilder& out);

}  // namespace qx
