// Generic parameters, bounds and where-clauses.
#pragma once

#include <vector>

#include "parse/parser.hpp"

namespace qx {

struct GenericParam {
  bool lifetime = false;
  std::uint32_t begin = 0;  // first token (its attributes included)
  std::uint32_t end = 0;    // one past the parameter, before its comma
  bool has_comma = false;
  std::uint32_t comma = 0;  // the comma written after it
};

struct Generics {
  bool present = false;  // `<...>` was written (possibly empty)
  std::uint32_t lt = 0;  // the `<`
  std::uint32_t gt = 0;  // the `>`
  std::vector<GenericParam> params;
};

struct WhereClause {
  bool present = false;       // `where` was written
  bool has_predicates = false;
  std::uint32_t begin = 0;    // the `where`
  std::uint32_t end = 0;      // one past the last token of the clause
};

// `<` params `>`, if the cursor stands on `<`; otherwise nothing is read.
// Parameters: lifetimes with bounds (`'a: 'b + 'c`), types with bounds and a
// default (`T: Clone = u8`), `const N: usize = EXPR`, each with attributes.
bool parse_generic_params(Parser& p, Cursor& c, Generics* out);

// `where` predicates, if the cursor stands on `where`; the clause ends before
// a brace group, a `;`, `=` (type alias) or at the end of the scope.
bool parse_where_clause(Parser& p, Cursor& c, WhereClause* out);

// Bounds after `:`: `Trait`, `?Sized`, `'a`, `for<'a> Fn(&'a u8)`,
// `~const Tr`, `const Tr`, `async Fn()`, `(Trait)`, `use<'a, T>`, joined by
// `+`; a trailing `+` is allowed. An empty list is allowed.
bool parse_bounds(Parser& p, Cursor& c);

// One bound of such a list (no `+`).
bool parse_one_bound(Parser& p, Cursor& c);

// True if the next tokens start a bound.
bool at_bound_start(const Cursor& c);

// `for<'a, 'b>` binder, if present.
bool parse_for_binder(Parser& p, Cursor& c);

}  // namespace qx
