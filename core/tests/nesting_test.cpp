// No input may overflow the stack: chains are loops, nesting is bounded.
//
// Every case runs on a thread with a small stack, so a parse that recursed
// per chain link or per level past the bound would crash the test binary
// instead of failing an assertion.
#include <gtest/gtest.h>

#include <string>

#include "support/parse_outcome.hpp"
#include "support/small_stack.hpp"

namespace qx {
namespace {

// That is 1 MiB; run_with_small_stack multiplies it by 8 in sanitizer builds.
constexpr std::size_t kStackBytes = 1u << 20;  // well below a compiler thread's

using test::Outcome;
using test::repeat;

// Parses `src` as one function definition on the small-stack thread. The body writes `result` by
// reference, and the write is complete on return because run_with_small_stack joins the thread. If
// the thread can't be created, `result` keeps its defaults, so `ok` is false and both tests report
// a failure.
Outcome parse_item(const std::string& src) {
  Outcome result;
  test::run_with_small_stack(kStackBytes,
                             [&] { result = test::run_grammar(src, test::parse_definition); });
  return result;
}

// A function whose text is head + open*n + core + close*n + tail.
struct Shape {
  const char* name;
  const char* head;
  // Repeated n times before `core`, as `close` is after it; an empty `close` makes a prefix form,
  // which nests without delimiters.
  const char* open;
  const char* core;
  const char* close;
  const char* tail;
};

// For the tuples row and n = 2 this gives `fn f() { ((1,),) }`; for unary minus, `fn f() { --x }`.
// The first operand is made a std::string because two char pointers cannot be added.
std::string build(const Shape& s, int n) {
  return std::string(s.head) + repeat(s.open, n) + s.core + repeat(s.close, n) + s.tail;
}

// Each row must be valid at 40 levels, since the test requires that depth to parse. A new row
// needs an `open` that puts the next repetition inside the previous one; repetitions that stand
// side by side belong in kChains.
const Shape kNested[] = {
    {"parentheses", "fn f() { ", "(", "1", ")", " }"},
    {"blocks", "fn f() ", "{", "", "}", ""},
    {"arrays", "fn f() { ", "[", "1", "]", " }"},
    {"tuples", "fn f() { ", "(", "1", ",)", " }"},
    {"calls", "fn f() { ", "f(", "1", ")", " }"},
    {"method arguments", "fn f() { ", "x.m(", "1", ")", " }"},
    {"closures", "fn f() { ", "|x| ", "x", "", " }"},
    {"unary minus", "fn f() { ", "-", "x", "", " }"},
    {"negation", "fn f() { ", "!", "x", "", " }"},
    {"borrows", "fn f() { ", "&", "x", "", " }"},
    {"derefs", "fn f() { ", "*", "x", "", " }"},
    {"returns", "fn f() { ", "return ", "x", "", " }"},
    {"assignments", "fn f() { ", "a = ", "b", "", " }"},
    {"if blocks", "fn f() { ", "if a { ", "", " }", " }"},
    {"loops with breaks", "fn f() { ", "loop { break ", "1", " }", " }"},
    {"matches", "fn f() { ", "match x { _ => ", "1", " }", " }"},
    {"nested fns", "fn f() { ", "fn g() { ", "", " }", " }"},
    {"nested modules", "fn f() { ", "mod m { ", "", " }", " }"},
    {"tuple patterns", "fn f() { let ", "(", "x", ")", " = y; }"},
    {"reference patterns", "fn f() { let ", "&", "x", "", " = y; }"},
    {"struct patterns", "fn f() { let ", "S { a: ", "x", " }", " = y; }"},
    {"reference types", "fn f(x: ", "&", "u8", "", ") {}"},
    {"pointer types", "fn f(x: ", "*const ", "u8", "", ") {}"},
    {"generic types", "fn f(x: ", "Vec<", "u8", ">", ") {}"},
    {"slice types", "fn f(x: ", "[", "u8", "]", ") {}"},
    {"fn pointer types", "fn f(x: ", "fn() -> ", "u8", "", ") {}"},
    {"trait objects", "fn f(x: ", "Box<dyn Fn() -> ", "u8", ">", ") {}"},
    {"generic parameter bounds", "fn f<T: ", "Into<", "u8", ">", ">() {}"},
    {"parameter patterns", "fn f(", "(", "x", ")", ": u8) {}"},
};

class NestingTest : public ::testing::TestWithParam<Shape> {};

TEST_P(NestingTest, RealDepthsParseAndExcessFailsCleanly) {
  const Shape& s = GetParam();
  Outcome real = parse_item(build(s, 40));
  EXPECT_TRUE(real.ok) << s.name << ": " << real.message;
  Outcome deep = parse_item(build(s, 20000));
  // Either outcome is accepted at 20000 levels, but a failure must be the nesting bound and not
  // some other fault. Reaching this line at all shows that the parse did not overrun its stack.
  if (!deep.ok) {
    EXPECT_NE(deep.message.find("nesting too deep"), std::string::npos)
        << s.name << ": " << deep.message;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, NestingTest, ::testing::ValuesIn(kNested));

// Long chains are loops: they parse whatever their length.
const Shape kChains[] = {
    {"sums", "fn f() { 1", " + 1", "", "", " }"},
    {"comparisons and logic", "fn f() { a", " && b || c", "", "", " }"},
    {"method calls", "fn f() { x", ".m()", "", "", " }"},
    {"fields and indices", "fn f() { x", ".a[0].1", "", "", " }"},
    {"try operators", "fn f() { x", "?", "", "", " }"},
    {"casts", "fn f() { x", " as u8", "", "", " }"},
    {"statements", "fn f() { ", "x;", "", "", " }"},
    {"let statements", "fn f() { ", "let x = 1;", "", "", " }"},
    {"else-if chains", "fn f() { if a {}", " else if a {}", "", "", " }"},
    {"or-patterns", "fn f() { match x { A", " | A", "", "", " => {} } }"},
    {"match arms", "fn f() { match x { ", "A => {}", "", "", " } }"},
    {"parameters", "fn f(", "a: u8, ", "", "", ") {}"},
    {"bounds", "fn f<T: A", " + A", "", "", ">() {}"},
    {"where predicates", "fn f() where ", "T: A, ", "", "", " {}"},
    {"items in a module", "fn f() { mod m { ", "fn g() {} ", "", "", " } }"},
    {"path segments", "fn f() { a", "::a", "", "", " }"},
};

// A fixture of its own keeps the chain rows out of the nesting test, which would let them fail
// with the depth message.
class ChainTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ChainTest, TenThousandLinksParse) {
  const Shape& s = GetParam();
  // Chains leave `core` and `close` empty, so only `open` grows: the sums row becomes `1` followed
  // by 10000 times ` + 1`. No depth failure is tolerated here, unlike in NestingTest.
  Outcome r = parse_item(build(s, 10000));
  EXPECT_TRUE(r.ok) << s.name << ": " << r.message;
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest, ::testing::ValuesIn(kChains));

}  // namespace
}  // namespace qx
