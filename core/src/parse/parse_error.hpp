// Parse errors are values: an ordered list of messages with span ranges.
#pragma once

#include <string>
#include <vector>

#include "token/token.hpp"

namespace qx {

struct Message {
  std::string text;
  SpanId start = kCallSite;
  SpanId end = kCallSite;
};

struct ParseError {
  std::vector<Message> messages;
};

}  // namespace qx
