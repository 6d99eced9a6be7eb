/*
 * Flattens two lexed token tables into the C interface's records: abi_input runs append_abi for
 * the arguments and then the item over one shared text buffer, and view() exposes the result as
 * pointers and lengths.
 */
#include "support/abi_input.hpp"

#include <cstdint>

namespace qx::test {

qx_input AbiInput::view() const {
  return qx_input{text.data(), text.size(), args.data(), static_cast<std::uint32_t>(args.size()),
                  item.data(), static_cast<std::uint32_t>(item.size())};
}

void append_abi(const TokenTable& table, std::string& text, std::vector<qx_in_token>& out) {
  for (const Token& t : table.tokens) {
    qx_in_token in{};
    in.kind = static_cast<std::uint8_t>(t.kind);
    in.delim = static_cast<std::uint8_t>(t.delim);
    in.flags = static_cast<std::uint8_t>((t.raw ? QX_FLAG_RAW : 0) | (t.joint ? QX_FLAG_JOINT : 0));
    in.punct = static_cast<std::uint8_t>(t.punct);
    // Taken before the append, so it is where this text will start: tokens `ab` and `c` get
    // offsets 0 and 2, and the next table goes on at 3.
    in.text_offset = static_cast<std::uint32_t>(text.size());
    in.text_length = static_cast<std::uint32_t>(t.text.size());
    text.append(t.text);
    in.span = t.span;
    in.span_close = t.span_close;
    in.span_whole = t.span_whole;
    in.end = t.end;
    out.push_back(in);
  }
}

AbiInput abi_input(const TokenTable& args, const TokenTable& item) {
  AbiInput in;
  append_abi(args, in.text, in.args);
  append_abi(item, in.text, in.item);
  return in;
}

}  // namespace qx::test
