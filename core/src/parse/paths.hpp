// Paths: `a::b::<T>::c`, `::std::x`, `crate::m`, `<T as Trait>::Item`.
#pragma once

#include "parse/parser.hpp"

namespace qx {

enum class PathStyle {
  Type,  // generic arguments may follow a segment directly: `Vec<u8>`,
         // and `Fn(A) -> B` sugar
  Expr,  // generic arguments need the turbofish: `Vec::<u8>::new`
  Mod,   // no generic arguments at all (visibility, `use`, attributes)
};

// A path, optionally starting with `::`, or a qualified path `<T as Tr>::x`
// (not in Mod style).
bool parse_path(Parser& p, Cursor& c, PathStyle style);

// True if the next tokens can start a path in the given style.
bool at_path_start(const Cursor& c, PathStyle style);

// Generic arguments: the cursor stands on `<`; reads through the closing
// `>` (which may be the first half of a joint `>>`, `>=` or `>>=`).
// Arguments are lifetimes, types, const expressions (literals, blocks,
// `-lit`), associated type bindings `A = T`, constraints `A: Bound`, and
// associated const bindings.
bool parse_generic_args(Parser& p, Cursor& c);

// An identifier that may stand as a path segment: any non-keyword, raw
// identifiers, `$crate`, and the keywords `self`, `Self`, `super`, `crate`.
bool is_path_segment_word(const Token& t);

// An identifier that may name a binding, parameter, field or associated
// item: no keyword and not `_` (raw identifiers are fine).
bool is_binding_word(const Token& t);

// Fails at the cursor with "expected identifier", naming the keyword when
// one stands there. Returns false.
bool fail_expected_identifier(Parser& p, const Cursor& c);

}  // namespace qx
