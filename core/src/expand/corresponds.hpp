// The attribute body: one use of `#[corresponds(NAME)]`.
#pragma once

#include "builder/token_builder.hpp"
#include "token/token.hpp"

namespace qx {

// Parses the argument as one identifier and, only if that succeeds, the item
// as a function definition with a body. Appends to `out` either the function
// with its documentation attributes, or the parse error as compile-error
// tokens. Never fails otherwise.
void expand_corresponds(const TokenTable& args, const TokenTable& item,
                        TokenBuilder& out);

}  // namespace qx
