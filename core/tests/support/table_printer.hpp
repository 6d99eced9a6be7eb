// Renders token tables and builder output back as text so tests can compare
// whole outputs at a glance. Tokens are separated by single spaces; groups
// show their delimiters, invisible groups as the white square brackets.
#pragma once

#include <cstdint>
#include <string>

#include "builder/token_builder.hpp"
#include "token/token.hpp"

namespace qx::test {

// The trees in [begin, end) of `table`.
std::string print(const TokenTable& table, std::uint32_t begin, std::uint32_t end);

// The builder's records; Copy records take their text from `item`.
std::string print_output(const TokenBuilder& out, const TokenTable& item);

}  // namespace qx::test
