#pragma once
// Lexed tables in the C interface's form, for tests and tools that call
// qx_expand directly: both tables' texts go into one buffer, as the Rust
// token layer lays them out.
#include <string>
#include <vector>

#include "abi/quillax_abi.h"
#include "token/token.hpp"

namespace qx::test {

struct AbiInput {
  std::string text;
  std::vector<qx_in_token> args;
  std::vector<qx_in_token> item;

  // Points into this object: valid while it lives and is not changed.
  qx_input view() const;
};

// Appends `table`'s slots to `out` and their texts to `text`.
void append_abi(const TokenTable& table, std::string& text, std::vector<qx_in_token>& out);

AbiInput abi_input(const TokenTable& args, const TokenTable& item);

}  // namespace qx::test
