// Conversion between the C ABI's flat tables and the core's token model.
#pragma once

#include "abi/quillax_abi.h"
#include "token/token.hpp"

namespace qx {

// The views of the returned table point into `text`, which must hold every
// slot's text (see texts_in_range).
TokenTable table_from_abi(const qx_in_token* tokens, std::uint32_t length, const char* text);

// Whether every slot's text lies inside the `text_length` bytes of text.
bool texts_in_range(const qx_in_token* tokens, std::uint32_t length,
                    std::size_t text_length);

// Whether every slot's `end` nests inside the group around it.
bool well_formed(const TokenTable& table);

}  // namespace qx
