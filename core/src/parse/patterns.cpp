#include "parse/patterns.hpp"
namespace qx {
// Placeholder: one token tree.
bool parse_pattern(Parser& p, Cursor& c, PatternAlt) { if (c.eof()) return p.fail(c, "expected pattern"); c.bump(); return true; }
}  // namespace qx
