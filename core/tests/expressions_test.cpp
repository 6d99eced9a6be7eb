// Expressions and blocks: what is accepted and fully consumed, where faults
// are reported, and that long chains and deep nesting stay safe.
#include <gtest/gtest.h>

#include <string>

#include "parse/expressions.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

// Parses the whole source as one expression; leftovers count as faults.
test::Outcome parse_all(std::string_view src) {
  // parse_expr may succeed and stop early, so anything left becomes a fault at the first unread
  // token. In "a ... b" the expression ends after `a` and the error is reported at byte 2.
  return test::run_grammar(src, [](Parser& p, Cursor& c) {
    if (!parse_expr(p, c, {})) return false;
    return c.eof() || p.fail(c, "unexpected token");
  });
}

class AcceptedExpr : public ::testing::TestWithParam<const char*> {};

// Only acceptance is checked, not how operators group, so a change in precedence alone would not
// show up here.
TEST_P(AcceptedExpr, ParsesToTheEnd) { EXPECT_TRUE(test::accepted(parse_all(GetParam()))); }

// Several rows hold tokens that can be read in two ways. `a<-b` is a comparison with a negated
// operand, and `a &&&b` is `&&` followed by a borrow. In `x as Vec<u8>` the bracket opens generic
// arguments, but in `x as usize < y` it must be left to the comparison. `raw` alone is a plain
// name, also after `&`.
INSTANTIATE_TEST_SUITE_P(
    Operators, AcceptedExpr,
    ::testing::Values(
        "1 + 2 * 3 - 4 / 5 % 6", "a << b >> c & d ^ e | f", "a == b && c != d || e",
        "a < b", "a > b", "a <= b", "a >= b", "a < -b", "a<-b", "a && &b", "a & &b",
        "a &&&b", "a || b | c", "x = y = z", "x += 1", "x -= 1", "x *= 1", "x /= 1",
        "x %= 1", "x &= 1", "x |= 1", "x ^= 1", "x <<= 1", "x >>= 1", "-x", "!x",
        "*x", "&x", "&&x", "&mut x", "&&mut x", "&raw const x", "&raw mut x",
        "!!!!x", "- - - x", "-*&mut **x", "x as u8", "x as u8 as u32",
        "x as *const T", "x as &dyn Tr", "x as Vec<u8>", "x as u8 + 1",
        "x as usize < y", "x as u8 <= y", "x as usize << 2", "-1i32 as u8",
        "&raw", "raw", "box x"));

// Either end of a range may be missing, so after `..` the parser must tell whether an operand
// follows: `]`, `,` and `)` end the range in `&a[..]`, `[a, .., b]` and `(a, ..)`. The closed form
// is stricter, and the rejected cases include `a..=` with no end.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AcceptedExpr,
    ::testing::Values("..", "a..", "..b", "a..b", "a..=b", "..=b", "0..n + 1",
                      "x = ..", "&a[..]", "&a[1..]", "[a, .., b]", "(a, ..)",
                      "x..=y", "1.0..2.0", "1..2", "a..b.len()", "s[..i].len()"));

// In Rust's tokens `x.0.1` contains the float literal `0.1`, which has to count as two tuple
// indices. A float such as `1e5` cannot be split that way and is among the rejected cases.
// `x.await` is the keyword form, while `x.r#await` names a field.
INSTANTIATE_TEST_SUITE_P(
    Postfix, AcceptedExpr,
    ::testing::Values(
        "x.f", "x.0", "x.0.1", "x.0.1.2", "x.0 .1", "x.m()", "x.m(a, b,)",
        "x.m::<T>()", "x.m::<T, U>(a).n::<'a>()", "x.await", "x.await?", "x?",
        "x??.y", "f()", "f(a)(b)", "a[i]", "a[i][j]", "f(a, b, c)", "x.r#type",
        "x.r#await", "1.0.max(2.0)", "\"s\".len()", "(x).y", "[1, 2][0]",
        "self.a.b().c[0].d?", "*x.borrow_mut() += 1", "a.b.c = d",
        "(x as i64).abs()", "<[T]>::len(x)", "foo::<{ N + 1 }>()",
        "1u32 << n as u32", "!matches!(x, A | B)", "&*self"));

// Names that are keywords only in certain places (union, default, gen) must parse as ordinary
// paths. Macro arguments may be tokens that form no expression, as in `a::m!(=> ;)`. A struct
// literal may end in `..` with or without a base.
INSTANTIATE_TEST_SUITE_P(
    Primaries, AcceptedExpr,
    ::testing::Values(
        "1", "\"s\"", "b'a'", "'c'", "true", "false", "_", "x", "r#type",
        "a::b::c", "::std::mem::swap", "Vec::<u8>::new()", "<T as Tr>::f()",
        "<T>::f", "<Vec<T> as IntoIterator>::Item::default()", "self", "Self",
        "super::f()", "crate::f()", "Self::new()", "()", "(x)", "(x,)", "(a, b)",
        "(a, b,)", "((a))", "[]", "[1]", "[1, 2, 3,]", "[0; N]", "[0u8; 4 * 2]",
        "[[0; 2]; 3]", "m!()", "m![1, 2]", "m!{ a b c }", "a::m!(=> ;)",
        "vec![x; n]", "S {}", "S { a }", "S { a, b: 1 }", "S { a: 1, }",
        "S { 0: x, 1: y }", "S { a, ..base }", "S { ..Default::default() }",
        "S { .. }", "S::<T> { a }", "Self { a }", "a::S { r#type: 1 }",
        "<T>::Assoc {}", "S { #[cfg(x)] a: 1 }", "union", "default", "gen"));

// A label may stand before a plain block as well as a loop, and `break 'l 5` carries a label and a
// value together.
INSTANTIATE_TEST_SUITE_P(
    Blocks, AcceptedExpr,
    ::testing::Values(
        "{}", "{ 1 }", "unsafe {}", "unsafe { f() }", "async {}", "async move {}",
        "const {}", "const { 1 + 2 }", "'a: {}", "try {}", "loop {}",
        "'l: loop { break 'l 5 }", "'l: while x {}", "'l: for x in y {}",
        "loop { break; }", "loop { continue; }", "loop { continue 'a; }",
        "{ #![allow(x)] 1 }"));

// In `if x == S {}` the braces are the body, not a struct literal; parentheses, call arguments and
// indexing lift that limit, so `if f(S {}) {}` has both. A block-like arm body ends its arm
// without a comma: in `_ => loop {} (a) => 1` the parenthesis starts the next pattern, not a call.
// Yet `_ => {}.len(),` goes on, because a method call may follow the block.
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, AcceptedExpr,
    ::testing::Values(
        "if a == b {}", "if a {} else {}", "if a {} else if b {} else {}",
        "if x == S {}", "if S {} else {}", "if (S {}) {}", "if f(S {}) {}",
        "if a { S {} } else { S { x } }", "if { true } {}", "if x.y {}",
        "if x[S{}] {}", "if let Some(x) = y {}", "if let A | B = y {}",
        "if let Some(x) = a && let Some(y) = b && c {}", "if let S { a } = s {}",
        "if !x {} else {}", "if match x { _ => true } {}",
        "while x < 10 {}", "while let Some(x) = it.next() {}", "for x in y {}",
        "for (a, b) in v.iter() {}", "for i in 0.. {}", "for i in 0..n {}",
        "for _ in [1, 2] {}", "match x {}", "match x { _ => 1 }",
        "match x { A | B if c => {} _ => 1, }", "match x { | A => 1 }",
        "match x { A => {} B => {} }", "match x { A => {} | B => {} }",
        "match x { A => {}, B => 2 }", "match x { #[cfg(x)] A => 1, _ => 2 }",
        "match x { #![attr] _ => () }", "match x { Some(y) if y > 0 => y, _ => 0 }",
        "match x { _ => if a {} else {} }", "match x { _ => loop {} (a) => 1 }",
        "match x { _ => m! {} b => 2 }", "match x { _ => {}.len(), }",
        "match (S {}) { _ => () }", "match S { _ => () }",
        "return", "return x", "return x + 1", "break", "break 'a", "break 'a x",
        "break x", "break 'a: loop {}", "yield", "yield x", "become f(x)",
        "continue", "continue 'a", "match x { _ => return, }",
        "match x { _ => break }", "match x { _ => continue, }"));

// Empty parameters come as `||` or as two separate bars, and both must open a closure where an
// operand is expected, while `a || b` stays a binary operator. Without a return type the body can
// be any expression, even `{ x }.len()`; after `->` it must be a block, and the rejected cases
// include `|| -> u8 1`.
INSTANTIATE_TEST_SUITE_P(
    Closures, AcceptedExpr,
    ::testing::Values(
        "|x| x + 1", "|| 1", "| | 1", "|a, b| a + b", "|a, b,| a",
        "|a: u8, b: &str| a", "|| -> u8 { 1 }", "|x: u8| -> u8 { x }",
        "move || x", "move |x| x", "async || x", "async move || x",
        "async {}.await", "|&x| x", "|(a, b)| a", "|_| ()", "|x| |y| x + y",
        "f(|x| x)", "a = |x| x", "|| {}", "|x| { x }.len()", "a || b", "a | b",
        "for<'a> |x: &'a u8| x", "static || 1", "|#[a] x| x",
        "v.iter().map(|&x| x * 2).collect::<Vec<_>>()", "|| || 1",
        "|x: Vec<u8>| x.len()", "|a: &[u8], b: (u8, u8)| a", "f(&mut |x| x)",
        "it.fold(0, |acc, &x| acc + x)", "|| S { a }"));

// Attributes are taken before a whole expression, a call argument, an array element and the right
// side of an assignment.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AcceptedExpr,
    ::testing::Values("#[a] x", "f(#[a] x)", "[#[a] 1, 2]", "#[a] #[b] { 1 }",
                      "x = #[a] y"));

// `⟦` and `⟧` stand for an invisible group, the form macro_rules fragments
// take.
INSTANTIATE_TEST_SUITE_P(
    InvisibleGroups, AcceptedExpr,
    ::testing::Values(
        "⟦a + b⟧ * c", "⟦a⟧.f()", "f(⟦x⟧)", "⟦1⟧", "⟦-1⟧", "⟦{ 1 }⟧",
        "if ⟦x⟧ {}", "⟦Vec<u8>⟧ { a }", "⟦a::B⟧ { a }", "⟦a::B⟧(1)",
        "loop ⟦{ 1 }⟧", "|| -> u8 ⟦{ 1 }⟧", "a ⟦⟧ + ⟦⟧ b", "⟦⟦x⟧⟧ + 1",
        "match ⟦x⟧ { ⟦A⟧ => ⟦1⟧ }"));

// Whole blocks as a function body holds them: statements and expressions
// meet at `;`, block-like statements and the tail expression.
class AcceptedBlock : public ::testing::TestWithParam<const char*> {};

// Calls parse_block directly, so the source has to be one braced block. Unlike parse_all, the
// lambda adds no check of its own for leftovers.
TEST_P(AcceptedBlock, ParsesToTheEnd) {
  EXPECT_TRUE(test::accepted(
      test::run_grammar(GetParam(), [](Parser& p, Cursor& c) { return parse_block(p, c); })));
}

// Many rows put a block-like statement in front of a token that could also continue an expression.
// In `{ match x {} - 1 }` the minus starts a new tail expression, and after `if a { b } else { c
// }` the star is a dereference, not a product. A dot does continue, as in `{ match x {}.len() }`.
INSTANTIATE_TEST_SUITE_P(
    Bodies, AcceptedBlock,
    ::testing::Values(
        "{ let x = 1; x + 1 }",
        "{ match x {} - 1 }",
        "{ if a { b } else { c } *x = 1; }",
        "{ for i in 0..n { v.push(i); } v }",
        "{ let p = unsafe { ffi::new() }; if p.is_null() { return Err(e); } Ok(p) }",
        "{ 'outer: loop { while let Some(x) = it.next() { if x > 3 { break 'outer; } } } }",
        "{ let v: Vec<u8> = (0..10).map(|x| x as u8).filter(|&x| x % 2 == 0).collect(); }",
        "{ let Some(x) = y else { return None }; x }",
        "{ match r { Ok(v) => v, Err(e) => return Err(e.into()) } }",
        "{ let s = S { a, b: 2, ..Default::default() }; s.a }",
        "{ unsafe { *p = 0 }; }",
        "{ x = match y { A => 1, B => 2 }; }",
        "{ async move { f().await? } }",
        "{ let c = || -> Result<(), E> { Ok(()) }; c()?; }",
        "{ match x {}.len() }",
        "{ {} {} }",
        "{ #[cfg(x)] f(); #[allow(y)] { g() } }",
        "{ let x = &raw const y; let z = &mut *w; }",
        "{ assert!(a == b); vec![1, 2] }",
        "{ m! { a } - 1 }",
        "{ t.0.1 = (a, b).1; }",
        "{ if let Some(x) = a && let Some(y) = b && x == y { return; } }",
        "{ let _ = (a as usize) < b; }",
        "{ loop { break } }"));

struct Rejected {
  const char* source;
  const char* message;
  int at;  // byte offset of the reported token (not its group), -1 for the call site
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside
// Rejected. Failing cases are then named by their source text instead of a dump of bytes.
void PrintTo(const Rejected& tc, std::ostream* os) { *os << tc.source; }

class RejectedExpr : public ::testing::TestWithParam<Rejected> {};

// The table has no length column: a fault must cover the single token at the given offset, which
// kTokenLength asks for.
TEST_P(RejectedExpr, ReportsAtTheOffendingToken) {
  const Rejected& tc = GetParam();
  EXPECT_TRUE(test::rejected(parse_all(tc.source), tc.message, tc.at, test::kTokenLength));
}

// Where input runs out decides the position. At the top level, as in `a +`, no token is left and
// the call site is reported. Inside a group the closing delimiter is: `f(a +)` gives 5, the offset
// of `)`. A fault may also lie before the token that reveals it, as in `move x`, reported at
// `move` and not at `x`.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedExpr,
    ::testing::Values(
        Rejected{"", "unexpected end of input, expected expression", -1},
        Rejected{"a +", "unexpected end of input, expected expression", -1},
        Rejected{"a + ;", "expected expression", 4},
        Rejected{"f(a b)", "unexpected token, expected `)`", 4},
        Rejected{"f(a +)", "unexpected end of input, expected expression", 5},
        Rejected{"[1, 2 3]", "unexpected token, expected `]`", 6},
        Rejected{"(a b)", "unexpected token, expected `)`", 3},
        Rejected{"a[]", "unexpected end of input, expected expression", 2},
        Rejected{"a[1, 2]", "unexpected token, expected `]`", 3},
        Rejected{"S { a b }", "unexpected token, expected `}`", 6},
        Rejected{"S { + }", "expected field name", 4},
        Rejected{"S { 0 }", "unexpected end of input, expected `:`", 6},
        Rejected{"x.", "unexpected end of input, expected field name, tuple index or method", -1},
        Rejected{"x.1e5", "expected field name, tuple index or method", 2},
        Rejected{"x.\"s\"", "expected field name, tuple index or method", 2},
        Rejected{"x.m::<T>", "unexpected end of input, expected `(` after the method's generic arguments", -1},
        Rejected{"x.m::T()", "expected `<`", 5},
        Rejected{"m!", "unexpected end of input, expected `(`, `[` or `{` after the macro's `!`", -1},
        Rejected{"if a", "unexpected end of input, expected curly braces", -1},
        Rejected{"if a b {}", "expected curly braces", 5},
        Rejected{"if a {} else b", "expected curly braces", 13},
        Rejected{"while x", "unexpected end of input, expected curly braces", -1},
        Rejected{"for x y {}", "expected `in`", 6},
        Rejected{"match x", "unexpected end of input, expected `{` after the scrutinee", -1},
        Rejected{"match x { A }", "unexpected end of input, expected `=>`", 12},
        Rejected{"match x { A => 1 B => 2 }", "expected `,` after the match arm", 17},
        Rejected{"match x { A => }", "unexpected end of input, expected expression", 15},
        Rejected{"match x { _ => a; }", "expected `,` after the match arm", 16},
        Rejected{"'a", "expected expression, found a lifetime", 0},
        Rejected{"'a: x", "expected `loop`, `while`, `for` or a block after the label", 4},
        Rejected{"|a b| a", "expected `,` or `|` in the closure's parameters", 3},
        Rejected{"|a", "unexpected end of input, expected `,` or `|` in the closure's parameters", -1},
        Rejected{"|| -> u8 1", "expected curly braces", 9},
        Rejected{"move x", "expected expression", 0},
        Rejected{"let x", "unexpected end of input, expected `=`", -1},
        Rejected{"a..=", "unexpected end of input, expected expression", -1},
        Rejected{"unsafe", "unexpected end of input, expected curly braces", -1},
        Rejected{"fn", "expected expression", 0},
        Rejected{"a ... b", "unexpected token", 2},
        Rejected{"#", "unexpected end of input, expected square brackets", -1},
        Rejected{"x.match", "expected field name or method, found keyword", 2}));

// Statement position: a block-like expression ends the expression there.
struct StatementCase {
  const char* source;
  int stop;  // byte offset where the expression ends, -1 for the end
  // The value parse_expr must store through its last argument: true when the expression is one
  // block-like form with nothing applied to it.
  bool lone_block;
  // What at_block_like_expr must answer from the start of the source, before anything is parsed.
  // `{}?` starts block-like but is no lone block, so the two flags differ there.
  bool block_like_start;
};

void PrintTo(const StatementCase& tc, std::ostream* os) { *os << tc.source; }

class StatementExpr : public ::testing::TestWithParam<StatementCase> {};

// Runs parse_expr in statement mode and compares three things: where it stops, whether it saw a
// lone block, and what the lookahead says about the same source.
TEST_P(StatementExpr, EndsWhereAStatementWould) {
  const StatementCase& tc = GetParam();
  // Starts as the opposite of the expected value, so the check below fails if parse_expr never
  // writes the flag.
  bool lone = !tc.lone_block;
  const test::Outcome o = test::run_grammar(tc.source, [&](Parser& p, Cursor& c) {
    ExprRestrictions r;
    // Without this flag `{} - 1` would be read on as a subtraction; with it the expression ends
    // after the braces.
    r.statement = true;
    return parse_expr(p, c, r, &lone);
  });
  // The stop is the offset of the next unread token, not the end of the last one read: `match x
  // {}` fills bytes 0 to 9, a space follows, and the minus is at 11.
  ASSERT_TRUE(test::accepted(o, tc.stop));
  EXPECT_EQ(lone, tc.lone_block);
  // The lookahead needs a new cursor at the top of the table, because the one used for parsing has
  // moved on. The outcome still holds the lexed source, so the table can be read here.
  EXPECT_EQ(at_block_like_expr(Cursor::top(o.lexed->table)), tc.block_like_start);
}

// The delimiter decides for macros: `m! {}` ends the statement at 6, while `m!()` goes on through
// `- 1`. The braces of `S {}` belong to a struct literal and do not end it. A block that is not at
// the start, as in `a + match x {} - 1`, is an ordinary operand. The marks of an invisible group
// count three bytes each, which puts the minus of `⟦{ 1 }⟧ - 1` at 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementExpr,
    ::testing::Values(
        StatementCase{"match x {} - 1", 11, true, true},
        StatementCase{"{} - 1", 3, true, true},
        StatementCase{"{} (a, b)", 3, true, true},
        StatementCase{"{} [1]", 3, true, true},
        StatementCase{"if a {} else {} *x = 1", 16, true, true},
        StatementCase{"unsafe { f() } &x", 15, true, true},
        StatementCase{"'a: loop {} | x", 12, true, true},
        StatementCase{"m! {} - 1", 6, true, true},
        StatementCase{"⟦{ 1 }⟧ - 1", 12, true, true},
        StatementCase{"match x {}.foo() - 1", -1, false, true},
        StatementCase{"{}?", -1, false, true},
        StatementCase{"x - 1", -1, false, false},
        StatementCase{"-{ 1 } - 1", -1, false, false},
        StatementCase{"m!() - 1", -1, false, false},
        StatementCase{"S {} - 1", -1, false, false},
        StatementCase{"a + match x {} - 1", -1, false, false}));

// Each chain has thousands of links but almost no nesting, so it must be accepted. A parser that
// spent a nesting level or a stack frame on each link would reach the limit of 512 or run out of
// stack.
TEST(ExpressionLimits, LongChainsAreLoops) {
  std::string sum = "a0";
  std::string calls = "x";
  std::string prefix;
  // Counting from 1 to 9999 gives 9999 additions, 9999 method calls and 9999 minus signs, each far
  // above the nesting limit.
  for (int i = 1; i < 10000; ++i) {
    sum += " + a" + std::to_string(i);
    calls += ".m" + std::to_string(i) + "()";
    prefix += "- ";
  }
  for (const std::string& src : {sum, calls, prefix + "x", "return " + sum}) {
    EXPECT_TRUE(test::accepted(parse_all(src)));
  }
  // An else-if chain looks nested in the grammar, since each `else` holds another `if`, but it has
  // to be followed in a loop as well.
  std::string chain = "if a {}";
  for (int i = 0; i < 10000; ++i) chain += " else if a {}";
  EXPECT_TRUE(test::accepted(parse_all(chain + " else {}")));
}

// Real nesting must end in an ordinary error before the recursion uses up the stack.
TEST(ExpressionLimits, DeepNestingFailsInsteadOfCrashing) {
  for (const char* open_close : {"()", "[]", "{}"}) {
    // The source is balanced, 10000 openings matched by 10000 closings, so depth is the only fault
    // to report.
    std::string src = std::string(10000, open_close[0]) + "x" + std::string(10000, open_close[1]);
    const test::Outcome o = parse_all(src);
    // The message is worth comparing only when the parse has failed, so this check stops the test
    // first.
    ASSERT_FALSE(o.ok);
    EXPECT_EQ(o.message, "nesting too deep: the attribute follows at most 512 levels");
  }
  // Here each level passes through a closure, its return type and its block, so the limit must
  // hold on that path too. Only the failure is checked, not its message.
  std::string closures;
  for (int i = 0; i < 10000; ++i) closures += "|| -> u8 {";
  closures += "x" + std::string(10000, '}');
  EXPECT_FALSE(parse_all(closures).ok);
}

}  // namespace
}  // namespace qx
