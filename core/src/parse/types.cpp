#include "parse/types.hpp"
namespace qx {
// Placeholder: one token tree.
bool parse_type(Parser& p, Cursor& c, bool) { if (c.eof()) return p.fail(c, "expected type"); c.bump(); return true; }
bool parse_return_type(Parser& p, Cursor& c) { return parse_type(p, c, true); }
}  // namespace qx
