// Patterns: what is accepted, where a pattern ends, and where faults are
// reported.
#include <gtest/gtest.h>

#include <string>

#include "parse/patterns.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

using test::kCallSiteAt;
using test::kToEnd;
using test::repeat;

// Parses one pattern from the start of `source` and may leave the rest unread, so the caller can
// check through Outcome::stop where the pattern ended. With `alt` as No, `a | b` ends before the
// `|`.
test::Outcome run(std::string_view source, PatternAlt alt) {
  return test::run_grammar(source,
                           [alt](Parser& p, Cursor& c) { return parse_pattern(p, c, alt); });
}

// One source that must parse. With the default `stop` the pattern has to use up the whole text;
// other rows give the offset where the surrounding syntax takes over.
struct Accept {
  const char* source;
  int stop = kToEnd;  // byte offset of the first token left unread
  PatternAlt alt = PatternAlt::Yes;
};

class PatternAcceptTest : public ::testing::TestWithParam<Accept> {};

TEST_P(PatternAcceptTest, ReadsExactlyThePattern) {
  const Accept& tc = GetParam();
  EXPECT_TRUE(test::accepted(run(tc.source, tc.alt), tc.stop));
}

INSTANTIATE_TEST_SUITE_P(
    Literals, PatternAcceptTest,
    ::testing::Values(Accept{"1"}, Accept{"-1"}, Accept{"1.5"}, Accept{"\"s\""},
                      Accept{"r#\"s\"#"}, Accept{"'c'"}, Accept{"b'x'"},
                      Accept{"b\"bytes\""}, Accept{"c\"c\""}, Accept{"true"},
                      Accept{"false"}));

// A range without an upper bound has to notice that no bound follows: in `0.. if x` the pattern is
// `0..` and the first unread token is `if` at byte 4. The slice row checks the same before a
// comma.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PatternAcceptTest,
    ::testing::Values(Accept{"0..=9"}, Accept{"0..9"}, Accept{"0.."}, Accept{"..=9"},
                      Accept{"..9"}, Accept{"'a'..='z'"}, Accept{"-5..=-1"},
                      Accept{"0...9"}, Accept{"i32::MIN..=0"}, Accept{"A..B"},
                      Accept{"<T as Tr>::MIN..=T::MAX"}, Accept{"[0.., ..=9, 1..2]"},
                      Accept{"x @ 1..=5"}, Accept{"0.. if x", 4}));

// The rows with a stop end at a token that belongs to the context: `(a, b) in y` takes bytes 0 to
// 5, and `in` begins at 7. In `a::` no segment follows the separator, so it stays unread and the
// stop is 1.
INSTANTIATE_TEST_SUITE_P(
    Bindings, PatternAcceptTest,
    ::testing::Values(Accept{"x"}, Accept{"mut x"}, Accept{"ref x"}, Accept{"ref mut x"},
                      Accept{"x @ Some(_)"}, Accept{"r#type"}, Accept{"_"}, Accept{".."},
                      Accept{"union"}, Accept{"&x"}, Accept{"&&x"}, Accept{"&mut x"},
                      Accept{"&(a, b)"}, Accept{"&[a, b]"}, Accept{"&mut (ref a, _)"},
                      Accept{"box x"}, Accept{"const { 1 + 2 }"},
                      // Where a pattern ends in its context.
                      Accept{"x: u8", 1}, Accept{"x if y", 2}, Accept{"x => y", 2},
                      Accept{"x = 5", 2}, Accept{"(a, b) in y", 7},
                      Accept{"a | b", 2, PatternAlt::No}, Accept{"a::", 1}));

// In the last row the alternatives go on through `None` at bytes 10 to 13, and the guard's `if` at
// 15 stays unread.
INSTANTIATE_TEST_SUITE_P(
    Compound, PatternAcceptTest,
    ::testing::Values(
        Accept{"()"}, Accept{"(a,)"}, Accept{"(a, b)"}, Accept{"(a, .., b)"},
        Accept{"(..)"}, Accept{"(a)"}, Accept{"(a | b)"}, Accept{"(| a | b, c)"},
        Accept{"[]"}, Accept{"[a, b, rest @ ..]"}, Accept{"[.., last]"},
        Accept{"[a | b, c,]"}, Accept{"None"}, Accept{"a::B"}, Accept{"Self::A"},
        Accept{"<T as Tr>::C"}, Accept{"crate::m::C"}, Accept{"::a::B"},
        Accept{"a::B::<u8>::C"}, Accept{"S(a, ..)"}, Accept{"S(..)"},
        Accept{"a::S(x, y,)"}, Accept{"Some(Ok(x) | Err(x))"},
        Accept{"S { a, b: p, ref c, mut d, ref mut e, .. }"}, Accept{"S { .. }"},
        Accept{"S { .., }"}, Accept{"S { #[cfg(x)] a, #[a] 0: x, 1: _, }"},
        Accept{"S {}"}, Accept{"a::S { x: Some(y) | None, .. }"}, Accept{"Self { a }"},
        Accept{"S { r#type: _ }"}, Accept{"<T as Tr>::S { a }"}, Accept{"m!(a, b)"},
        Accept{"a::m![x]"}, Accept{"m! {}"}, Accept{"| A | B"}, Accept{"A | B | C"},
        Accept{"Some(x) | None if y", 15}));

INSTANTIATE_TEST_SUITE_P(
    Invisible, PatternAcceptTest,
    ::testing::Values(Accept{"\u27e6Some(x)\u27e7"}, Accept{"\u27e6a | b\u27e7"},
                      Accept{"\u27e6a::B\u27e7(x)"}, Accept{"\u27e6P\u27e7 { x }"},
                      Accept{"\u27e61\u27e7..=\u27e6-5\u27e7"}, Accept{"(\u27e6x\u27e7, y)"},
                      Accept{"\u27e6\u27e6x\u27e7\u27e7 | y"}));

// One source that must fail with exactly this message. End of input has two places: outside groups
// it is the call site, inside a group it is the closing delimiter, as in `S { a: }` with `}` at
// byte 7.
struct Reject {
  const char* source;
  const char* message;
  int at;  // byte offset of the reported token, or kCallSiteAt
  PatternAlt alt = PatternAlt::Yes;
};

class PatternRejectTest : public ::testing::TestWithParam<Reject> {};

TEST_P(PatternRejectTest, ReportsAtTheOffendingToken) {
  const Reject& tc = GetParam();
  EXPECT_TRUE(test::rejected(run(tc.source, tc.alt), tc.message, tc.at));
}

// Offsets count bytes, not characters: in the last row the opening mark takes three, so `a` is at
// 3 and `b` at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternRejectTest,
    ::testing::Values(
        Reject{"", "unexpected end of input, expected pattern", kCallSiteAt},
        Reject{"fn", "expected pattern, found keyword `fn`", 0},
        Reject{"=", "expected pattern", 0},
        Reject{"| a", "expected pattern", 0, PatternAlt::No},
        Reject{"a |", "unexpected end of input, expected pattern", kCallSiteAt},
        Reject{"&", "unexpected end of input, expected pattern", kCallSiteAt},
        Reject{"x @", "unexpected end of input, expected pattern", kCallSiteAt},
        Reject{"(a b)", "unexpected token, expected `)`", 3},
        Reject{"[a, b c]", "unexpected token, expected `]`", 6},
        Reject{"S(a b)", "unexpected token, expected `)`", 4},
        Reject{"S { a b }", "unexpected token, expected `}`", 6},
        Reject{"S { .. a }", "unexpected token, expected `}`", 7},
        Reject{"S { a: }", "unexpected end of input, expected pattern", 7},
        Reject{"S { fn }", "expected identifier, found keyword `fn`", 4},
        Reject{"S { 0 }", "expected identifier", 4},
        Reject{"ref 1", "expected identifier", 4},
        Reject{"mut (a, b)", "expected identifier", 4},
        Reject{"ref mut self", "expected identifier, found keyword `self`", 8},
        Reject{"1..=", "unexpected end of input, expected range bound", kCallSiteAt},
        Reject{"1..=[x]", "expected range bound", 4},
        Reject{"(a, ..=)", "unexpected end of input, expected range bound", 7},
        Reject{"\u27e6a b\u27e7", "unexpected token", 5}));

// Each source nests 10000 levels, far past the 512 of the message, and must yield that one
// message, so the levels being unwound may not add their own. These parses run on the test's own
// thread.
TEST(PatternDepthTest, DeepNestingFailsInsteadOfOverflowing) {
  const std::string sources[] = {
      repeat("(", 10000) + "x" + repeat(")", 10000),
      repeat("&", 10000) + "x",
      repeat("S { a: ", 10000) + "x" + repeat(" }", 10000),
      repeat("x @ ", 10000) + "x",
      repeat("\u27e6", 10000) + "x" + repeat("\u27e7", 10000),
  };
  for (const std::string& src : sources) {
    const test::Outcome o = run(src, PatternAlt::Yes);
    EXPECT_FALSE(o.ok) << src.substr(0, 12);
    // ASSERT leaves the whole test, so sources after a wrong message count are not tried.
    ASSERT_EQ(o.messages, 1u) << src.substr(0, 12);
    EXPECT_EQ(o.message, "nesting too deep: the attribute follows at most 512 levels");
  }
}

// The first source has 10001 alternatives. The struct row repeats the field `a`, so it also needs
// the parser to accept duplicate field names.
TEST(PatternDepthTest, LongChainsAreLoops) {
  const std::string sources[] = {
      "a" + repeat(" | a", 10000),
      "(" + repeat("a, ", 10000) + ")",
      "S {" + repeat(" a: _,", 10000) + " }",
      "a" + repeat("::a", 10000),
  };
  for (const std::string& src : sources) {
    EXPECT_TRUE(test::accepted(run(src, PatternAlt::Yes)));
  }
}

}  // namespace
}  // namespace qx
