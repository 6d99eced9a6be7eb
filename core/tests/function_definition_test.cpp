// The item the attribute stands on: faults of the function-definition parse
// and where they are reported.
#include <gtest/gtest.h>

#include "parse/function.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

using test::kCallSiteAt;

// One rejected source with the diagnostic it must give. Message and span are checked together,
// because a right message on the wrong token would still point the user at the wrong place.
struct ItemCase {
  const char* source;
  // Input that runs out at the point of the fault puts `unexpected end of input, ` before the
  // expectation, so `fn f` and `fn f {}` give different texts for the same missing parentheses.
  const char* message;
  // Counted from zero: in `fn f(a: u8, self) {}` the `self` starts at byte 12. When the source
  // runs out at top level, no token is left to point at.
  int at;      // byte offset of the reported span, or kCallSiteAt
  // A group may be reported whole or by its opening delimiter: `(x)` after a finished body has
  // length 3, the `(` of `pub(foo)` length 1.
  int length;  // its length in bytes
};

class FunctionDefinitionErrorTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(FunctionDefinitionErrorTest, ReportsAtTheRightToken) {
  const ItemCase& tc = GetParam();
  const test::Outcome o = test::run_grammar(tc.source, test::parse_definition);
  EXPECT_TRUE(test::rejected(o, tc.message, tc.at, tc.length));
}

// Visibility and qualifiers are consumed before `fn` is demanded, so `pub const X: u8 = 0;` is
// faulted at `X`, byte 10. Receiver faults point at `self`, not at the `&` before it. A missing
// body wins over a bad parameter list: `fn f(a: u8 b)` reports the absent braces, and only with
// `{}` added is the stray `b` at byte 11 reported. Input that ends inside a group, as in `fn f(a)
// {}`, is reported at the closing delimiter, here byte 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionDefinitionErrorTest,
    ::testing::Values(
        ItemCase{"struct S;", "expected `fn`", 0, 6},
        ItemCase{"pub struct S;", "expected `fn`", 4, 6},
        ItemCase{"enum E {}", "expected `fn`", 0, 4},
        ItemCase{"impl T {}", "expected `fn`", 0, 4},
        ItemCase{"unsafe impl T {}", "expected `fn`", 7, 4},
        ItemCase{"pub const X: u8 = 0;", "expected `fn`", 10, 1},
        ItemCase{"extern \"C\" { fn f(); }", "expected `fn`", 11, 1},
        ItemCase{"extern crate alloc;", "expected `fn`", 7, 5},
        ItemCase{"m!(x);", "expected `fn`", 0, 1},
        ItemCase{"safe fn f() {}", "expected `fn`", 0, 4},
        ItemCase{"default fn f() {}", "expected `fn`", 0, 7},
        ItemCase{"async const fn f() {}", "expected `fn`", 6, 5},
        ItemCase{"pub(foo) fn f() {}", "expected `fn`", 3, 1},
        ItemCase{"extern 1 fn f() {}", "expected `fn`", 7, 1},
        ItemCase{"fn f();", "expected curly braces", 6, 1},
        ItemCase{"fn f(&self);", "expected curly braces", 11, 1},
        ItemCase{"fn f {}", "expected parentheses", 5, 1},
        ItemCase{"fn type() {}", "expected identifier, found keyword `type`", 3, 4},
        ItemCase{"fn () {}", "expected identifier", 3, 1},
        ItemCase{"fn f(a: u8, self) {}", "unexpected method receiver", 12, 4},
        ItemCase{"fn f(a: u8, &mut self) {}", "unexpected method receiver", 17, 4},
        ItemCase{"fn f(&self, &self) {}", "unexpected second method receiver", 13, 4},
        ItemCase{"unsafe extern \"C\" fn f(a: u8, ... x) {}", "expected `,`", 34, 1},
        ItemCase{"unsafe extern \"C\" fn f(a: u8, ... (x)) {}", "expected `,`", 34, 3},
        ItemCase{"unsafe extern \"C\" fn f(a: u8, ..., x: u8) {}",
                 "unexpected token, expected `)`", 35, 1},
        ItemCase{"#![attr] fn f() {}", "expected square brackets", 1, 1},
        ItemCase{"# fn f() {}", "expected square brackets", 2, 2},
        ItemCase{"fn f() {} g", "unexpected token", 10, 1},
        ItemCase{"fn f() {} (x)", "unexpected token", 10, 3},
        ItemCase{"fn f(a: u8 b) {}", "unexpected token, expected `)`", 11, 1},
        ItemCase{"fn f(a: u8 b)", "unexpected end of input, expected curly braces",
                 kCallSiteAt, 0},
        ItemCase{"fn f(a) {}", "unexpected end of input, expected `:`", 6, 1},
        ItemCase{"", "unexpected end of input, expected `fn`", kCallSiteAt, 0},
        ItemCase{"#[inline] pub", "unexpected end of input, expected `fn`", kCallSiteAt, 0},
        ItemCase{"pub(crate) const unsafe", "unexpected end of input, expected `fn`",
                 kCallSiteAt, 0},
        ItemCase{"fn", "unexpected end of input, expected identifier", kCallSiteAt, 0},
        ItemCase{"fn f", "unexpected end of input, expected parentheses", kCallSiteAt, 0},
        ItemCase{"fn f()", "unexpected end of input, expected curly braces",
                 kCallSiteAt, 0},
        ItemCase{"fn f() -> u8 where", "unexpected end of input, expected curly braces",
                 kCallSiteAt, 0}));

}  // namespace
}  // namespace qx
