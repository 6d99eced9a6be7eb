#include "parse/generics.hpp"
namespace qx {
bool parse_generic_params(Parser& p, Cursor& c, Generics*) { return !c.is_punct('<') || p.fail(c, "not yet"); }
bool parse_where_clause(Parser& p, Cursor& c, WhereClause*) { return !c.is_ident("where") || p.fail(c, "not yet"); }
bool parse_bounds(Parser& p, Cursor& c) { return p.fail(c, "not yet"); }
bool parse_for_binder(Parser& p, Cursor& c) { return !c.is_ident("for") || p.fail(c, "not yet"); }
}  // namespace qx
