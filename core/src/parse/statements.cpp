#include "parse/statements.hpp"
namespace qx {
// Placeholder: balanced token trees.
bool parse_statements(Parser&, Cursor& c) { while (!c.eof()) c.bump(); return true; }
}  // namespace qx
