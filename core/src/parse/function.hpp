// The function definition that the attribute stands on.
#pragma once

#include <vector>

#include "parse/attributes.hpp"
#include "parse/generics.hpp"
#include "parse/visibility.hpp"

namespace qx {

struct FunctionDefinition {
  std::vector<Attribute> attributes;  // outer ones first, then inner ones
  Visibility visibility;
  std::uint32_t sig_begin = 0;  // first mark, or `fn`
  std::uint32_t name = 0;       // the name
  Generics generics;
  std::uint32_t params = 0;     // the parenthesis group
  bool has_return = false;
  std::uint32_t ret_begin = 0;  // the `->`
  std::uint32_t ret_end = 0;
  WhereClause where_clause;
  std::uint32_t body = 0;       // the brace group
  std::uint32_t stmts_begin = 0;  // first token after the inner attributes
};

// Reads the whole stream as one function definition with a body.
bool parse_function_definition(Parser& p, Cursor c, FunctionDefinition* out);

// The content of a parameter list: receiver, typed parameters, variadic.
bool parse_fn_params(Parser& p, Cursor content);

}  // namespace qx
