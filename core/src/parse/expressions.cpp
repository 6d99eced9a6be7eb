#include "parse/expressions.hpp"
#include "parse/statements.hpp"
namespace qx {
// Placeholder: one token tree.
bool parse_expr(Parser& p, Cursor& c, ExprRestrictions) { if (c.eof()) return p.fail(c, "expected expression"); c.bump(); return true; }
bool parse_block(Parser& p, Cursor& c) { if (!c.is_group(Delimiter::Brace)) return p.fail(c, "expected curly braces"); c.bump(); return true; }
bool at_block_like_expr(const Cursor& c) { return c.is_group(Delimiter::Brace); }
}  // namespace qx
