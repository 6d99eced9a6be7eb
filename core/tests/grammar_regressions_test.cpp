// Inputs the parser once got wrong: valid functions it rejected, and shapes
// of macro-made code that overflowed the stack or took exponential time.
//
// Every case is a whole function definition and runs on a thread with a
// small stack, so a recursion without bound crashes the binary instead of
// passing by luck on a large main-thread stack.
#include <gtest/gtest.h>

#include <string>

#include "support/parse_outcome.hpp"
#include "support/small_stack.hpp"

namespace qx {
namespace {

// Enough for the nesting bound even in sanitizer builds; far too little for
// one frame per wrapper of the deep cases below.
constexpr std::size_t kStackBytes = 4u << 20;

using Result = test::Outcome;  // `at`: byte offset of the reported span
using test::repeat;

Result parse(const std::string& src) {
  Result r;
  test::run_with_small_stack(kStackBytes,
                             [&] { r = test::run_grammar(src, test::parse_definition); });
  return r;
}

// open*n + core + close*n
std::string nest(const std::string& open, const std::string& core,
                 const std::string& close, int n) {
  return repeat(open, n) + core + repeat(close, n);
}

// ⟦ ⟧ stand for invisible groups (macro fragments).
const char* const kAccepted[] = {
    // `[const]` bounds, as the standard library's sources write them.
    "fn f() { fn g<T: [const] Tr>() {} }",
    "const fn f<T: [const] Tr + ~const U>() where T: [const] V {}",
    "fn f() { impl<T: [const] Tr> const Tr for S<T> {} }",
    "fn f() -> impl [const] Fn() { g }",
    // Return type notation bounds (nightly).
    "fn f<T: Tr<method(..): Send>>() where T::other(..): Send + 'static {}",
    "fn f<T>() where <T as Tr>::method(..): Send {}",
    // Ergonomic clones (nightly): `x.use` and `use` closures.
    "fn f() { let x = y.use; let c = use || x; async use |a| a; use || {}; use a::b; }",
    // A `$body:block` passed on through two macros.
    "fn f() ⟦⟦{ 1 }⟧⟧",
    "fn f() where T: Tr ⟦⟦⟦{}⟧⟧⟧",
    // A `$abi:literal` fragment on the function itself.
    "extern ⟦\"C\"⟧ fn f() {}",
    "pub unsafe extern ⟦⟦\"C\"⟧⟧ fn f() {}",
    "fn f() { extern ⟦⟦\"C\"⟧⟧ fn g() {} }",
    // Nested `$m:meta` fragments in attributes.
    "#[⟦⟦inline⟧⟧] fn f() { #[⟦⟦cfg(x)⟧⟧] let x = 1; }",
    "#[unsafe(⟦no_mangle⟧)] fn f() {}",
    // A `$b:block` after a block-like expression's head ends the statement.
    "fn f() { if a ⟦{}⟧ else ⟦⟦{}⟧⟧ unsafe ⟦{}⟧ loop ⟦{}⟧ while a ⟦{}⟧ x }",
    "fn f() { for i in x ⟦{}⟧ 'a: ⟦{}⟧ const ⟦{}⟧ async move ⟦{}⟧ x }",
    // Rewrapped statement and bound fragments.
    "fn f() { ⟦⟦⟦let x = 1;⟧⟧⟧ x }",
    "fn f<T: ⟦⟦⟦Clone⟧⟧⟧ + ⟦⟦Send⟧⟧>() {}",
    // An empty `$v:vis` passed on through two macros.
    "⟦⟦⟧⟧ fn f() {}",
    "#[a] ⟦⟦⟧⟦⟧⟧ fn f() { ⟦⟦⟧⟧ struct S; }",
};

class RegressionAccepted : public ::testing::TestWithParam<const char*> {};

TEST_P(RegressionAccepted, WholeDefinitionParses) {
  Result r = parse(GetParam());
  EXPECT_TRUE(r.ok) << r.message << " at " << r.at;
}

INSTANTIATE_TEST_SUITE_P(Grammar, RegressionAccepted, ::testing::ValuesIn(kAccepted));

struct Rejected {
  const char* source;
  const char* message;
  int at;
};

const Rejected kRejected[] = {
    // Only a string literal is an ABI, wrapped or not.
    {"extern ⟦1⟧ fn f() {}", "expected `fn`", 7},
    // A method call after it needs a `;`, as after braces.
    {"fn f() { unsafe ⟦{}⟧.g() x }", "expected `;`", 29},
    // A wrapper around more than the body's braces is no body.
    {"fn f() ⟦⟦{} x⟧⟧", "expected curly braces", 7},
};

class RegressionRejected : public ::testing::TestWithParam<Rejected> {};

TEST_P(RegressionRejected, ReportsAtTheToken) {
  const Rejected& c = GetParam();
  Result r = parse(c.source);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(r.at, c.at) << r.message;
}

INSTANTIATE_TEST_SUITE_P(Grammar, RegressionRejected, ::testing::ValuesIn(kRejected));

// Wrappers that macros can pile up without bound are taken off in loops.
TEST(RegressionDeepWrappers, DoNotRecurse) {
  const int n = 100000;
  EXPECT_TRUE(parse("#[" + nest("⟦", "inline", "⟧", n) + "] fn f() {}").ok);
  EXPECT_TRUE(parse("#[" + nest("unsafe(", "no_mangle", ")", n) + "] fn f() {}").ok);
  EXPECT_TRUE(parse("fn f() " + nest("⟦", "{}", "⟧", n)).ok);
  EXPECT_TRUE(parse("fn f() { extern " + nest("⟦", "\"C\"", "⟧", n) + " fn g() {} }").ok);
  EXPECT_TRUE(parse("extern " + nest("⟦", "\"C\"", "⟧", n) + " fn f() {}").ok);
  EXPECT_TRUE(parse("fn f<T: " + nest("⟦", "Clone", "⟧", n) + ">() {}").ok);
  // These stand for nested constructs, so the nesting bound applies.
  for (const std::string& src : {
           "fn f() { " + nest("⟦", "let x = 1;", "⟧", n) + " }",
           "fn f() -> <T as " + nest("⟦", "Tr", "⟧", n) + ">::X {}",
       }) {
    Result r = parse(src);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("nesting too deep", 0), 0u) << r.message;
  }
}

// An expression fragment is first tried as a type-style path (`Vec<u8>`
// from a `$p:path`); backing out of that attempt must not read the fragments
// nested inside it again, or each level doubles the work.
TEST(RegressionFragmentBacktracking, NestedFragmentsAreReadOnce) {
  const int n = 30;
  EXPECT_TRUE(parse("fn f() { " + nest("⟦A::<[u8; { ", "x", " }]> + 1⟧", n) + " }").ok);
  EXPECT_TRUE(parse("fn f() { " + nest("⟦a < A::<[u8; { ", "x", " }]>⟧", n) + " }").ok);
}

}  // namespace
}  // namespace qx
