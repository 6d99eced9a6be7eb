// Prints the parts of a parsed function definition back into tokens.
#pragma once

#include "builder/token_builder.hpp"
#include "parse/function.hpp"

namespace qx {

// `#[...]`, or `#![...]` for an inner attribute; each mark alone.
void print_attribute(const TokenTable& t, const Attribute& a, TokenBuilder& out);

// Nothing for a private function.
void print_visibility(const TokenTable& t, const Visibility& v, TokenBuilder& out);

// Marks, ABI, `fn`, name, generics (lifetimes first; `<>` dropped), the
// parameter group, the return type and a where-clause with predicates.
void print_signature(const TokenTable& t, const FunctionDefinition& f,
                     TokenBuilder& out);

// The body's braces (with the span of the function's own braces) around the
// inner attributes and the statements.
void print_body(const TokenTable& t, const FunctionDefinition& f, TokenBuilder& out);

}  // namespace qx
