// The attribute's argument: one identifier, looking through invisible groups.
#include <gtest/gtest.h>

#include "parse/identifier.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

using test::kCallSiteAt;

// A row that starts with "ok:" leaves at and length at 0, and the test returns before reading
// them. For the other rows all three fields after source are compared.
struct ArgumentCase {
  const char* source;
  const char* message;  // "ok:<name text>" when accepted
  int at;               // byte offset of the reported span, or kCallSiteAt
  int length;           // its length in bytes
};

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

// Each source goes through parse_identifier_argument. An accepted row is checked for the name it
// yields, a refused one for its message and the exact bytes the message points at.
TEST_P(ArgumentTest, ReportsAtTheRightToken) {
  const ArgumentCase& tc = GetParam();
  // Declared outside the lambda because the name is compared after run_grammar has returned.
  Identifier id;
  // The argument is the whole stream; the entry reads all of it or fails.
  const test::Outcome o = test::run_grammar(tc.source, [&](Parser& p, Cursor& c) {
    // The entry is not handed c, so the loop below moves c to the end by hand. Without it an
    // accepted source would look unconsumed to the outcome. A refusal returns before the loop.
    if (!parse_identifier_argument(p, &id)) return false;
    while (!c.eof()) c.bump();
    return true;
  });
  // The prefix is three characters, and what follows is the name as it must be reported:
  // "ok:r#type" leaves "r#type", so the raw marker has to survive parsing.
  const std::string_view expected = tc.message;
  if (expected.substr(0, 3) == "ok:") {
    ASSERT_TRUE(test::accepted(o));
    EXPECT_EQ(id.text, expected.substr(3));
    return;
  }
  // Offsets and lengths count bytes, not characters. In "first ⟦second⟧" the mark begins at byte 6
  // and takes three bytes, so the stray name is reported at 9 with length 6.
  EXPECT_TRUE(test::rejected(o, tc.message, tc.at, tc.length));
  // A refusal must leave the start and end positions equal, so no part of the argument counts as
  // consumed.
  EXPECT_EQ(o.start, o.end) << tc.source;
}

// ⟦ and ⟧ (three bytes each) mark invisible groups.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTest,
    ::testing::Values(
        ArgumentCase{"NAME", "ok:NAME", 0, 0},
        ArgumentCase{"union", "ok:union", 0, 0},
        ArgumentCase{"gen", "ok:gen", 0, 0},
        ArgumentCase{"SELF", "ok:SELF", 0, 0},
        ArgumentCase{"default", "ok:default", 0, 0},
        ArgumentCase{"r#type", "ok:r#type", 0, 0},
        ArgumentCase{"r#fn", "ok:r#fn", 0, 0},
        ArgumentCase{"naïve", "ok:naïve", 0, 0},
        ArgumentCase{"⟦first⟧", "ok:first", 0, 0},
        ArgumentCase{"⟦first⟧⟦⟧", "ok:first", 0, 0},
        ArgumentCase{"⟦⟦first⟧⟧", "ok:first", 0, 0},
        ArgumentCase{"", "unexpected end of input, expected identifier", kCallSiteAt, 0},
        ArgumentCase{"first second", "unexpected token", 6, 6},
        ArgumentCase{"first::second", "unexpected token", 5, 1},
        ArgumentCase{"first,", "unexpected token", 5, 1},
        ArgumentCase{"first, second", "unexpected token", 5, 1},
        ArgumentCase{"first (x)", "unexpected token", 6, 3},
        ArgumentCase{"first ⟦second⟧", "unexpected token", 9, 6},
        ArgumentCase{"⟦first second⟧", "unexpected token", 9, 6},
        ArgumentCase{"fn", "expected identifier, found keyword `fn`", 0, 2},
        ArgumentCase{"self", "expected identifier, found keyword `self`", 0, 4},
        ArgumentCase{"Self", "expected identifier, found keyword `Self`", 0, 4},
        ArgumentCase{"super", "expected identifier, found keyword `super`", 0, 5},
        ArgumentCase{"crate", "expected identifier, found keyword `crate`", 0, 5},
        ArgumentCase{"true", "expected identifier, found keyword `true`", 0, 4},
        ArgumentCase{"try", "expected identifier, found keyword `try`", 0, 3},
        ArgumentCase{"dyn", "expected identifier, found keyword `dyn`", 0, 3},
        ArgumentCase{"_", "expected identifier, found keyword `_`", 0, 1},
        ArgumentCase{"⟦fn⟧", "expected identifier, found keyword `fn`", 0, 3},
        ArgumentCase{"\"strlen\"", "expected identifier", 0, 8},
        ArgumentCase{"42", "expected identifier", 0, 2},
        ArgumentCase{"'a", "expected identifier", 0, 1},
        ArgumentCase{"-x", "expected identifier", 0, 1},
        ArgumentCase{"(first)", "expected identifier", 0, 1},
        ArgumentCase{"[first]", "expected identifier", 0, 1},
        ArgumentCase{"{first}", "expected identifier", 0, 1},
        ArgumentCase{"⟦⟧", "expected identifier", 0, 3}));

}  // namespace
}  // namespace qx
