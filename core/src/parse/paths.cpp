#include "parse/paths.hpp"
namespace qx {
bool parse_path(Parser& p, Cursor& c, PathStyle) { return p.fail(c, "paths: not yet"); }
bool at_path_start(const Cursor&, PathStyle) { return false; }
bool parse_generic_args(Parser& p, Cursor& c) { return p.fail(c, "not yet"); }
}  // namespace qx
