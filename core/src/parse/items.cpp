#include "parse/items.hpp"
namespace qx {
bool at_item_start(const Cursor&) { return false; }
bool parse_item(Parser& p, Cursor& c, ItemContext) { return p.fail(c, "not yet"); }
bool parse_items(Parser& p, Cursor& c, ItemContext ctx) { while (!c.eof()) if (!parse_item(p, c, ctx)) return false; return true; }
}  // namespace qx
