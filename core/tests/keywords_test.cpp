// The words a name may not be, and the ones that stay free.
#include <gtest/gtest.h>

#include "parse/parser.hpp"

namespace qx {
namespace {

// Tests both directions: a listed word that is let through and a free word that is refused each
// fail.
TEST(ReservedWords, RejectsExactlyTheListedWords) {
  const char* listed[] = {
      "_",       "abstract", "as",       "async",  "await",   "become",  "box",
      "break",   "const",    "continue", "crate",  "do",      "dyn",     "else",
      "enum",    "extern",   "false",    "final",  "fn",      "for",     "if",
      "impl",    "in",       "let",      "loop",   "macro",   "match",   "mod",
      "move",    "mut",      "override", "priv",   "pub",     "ref",     "return",
      "Self",    "self",     "static",   "struct", "super",   "trait",   "true",
      "try",     "type",     "typeof",   "unsafe", "unsized", "use",     "virtual",
      "where",   "while",    "yield"};
  // Guards the list itself, so a word lost in an edit does not go unnoticed. Adding or removing
  // one means changing this count.
  EXPECT_EQ(sizeof(listed) / sizeof(listed[0]), 52u);
  for (const char* w : listed) EXPECT_TRUE(is_reserved_word(w)) << w;

  // Near misses show that the match is exact and case-sensitive: `SELF`, `selff` and `Self_` are
  // free, as are the empty word and `r#type` with its prefix.
  const char* free_words[] = {"union", "gen", "default", "raw", "safe", "SELF", "Fn",
                              "r#type", "macro_rules", "auto", "", "selff", "Self_"};
  for (const char* w : free_words) EXPECT_FALSE(is_reserved_word(w)) << w;
}

}  // namespace
}  // namespace qx
