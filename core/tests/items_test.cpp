// Items of a file, module, trait, impl or extern block.
#include <gtest/gtest.h>

#include <string>

#include "parse/attributes.hpp"
#include "parse/items.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

// Parses `src` as a file: inner attributes, then items.
test::Outcome parse_file(std::string_view src) {
  return test::run_grammar(src, [](Parser& p, Cursor& c) {
    // Inner attributes come first because they are read only ahead of the items. If they fail,
    // `&&` skips the items and the first fault stands. The null says that the attributes need not
    // be recorded.
    return parse_inner_attributes(p, c, nullptr) && parse_items(p, c, ItemContext::Module);
  });
}

// Most strings pack several items together, which also checks that each item ends where the next
// begins. Only the grammar is judged: no name is looked up, so `where T: X` passes with no `X`
// defined.
TEST(Items, AcceptsValidItems) {
  // The empty string is a valid file with no items. Words such as `union`, `default`, `safe` and
  // `auto` must work both as markers and as plain names, so they appear in both roles. Invisible
  // groups may wrap a whole item, its visibility, or nothing, the last standing for an empty
  // visibility.
  const char* cases[] = {
      "",
      "#![allow(x)] #![doc = \"d\"] fn f() {}",
      // functions with their marks
      "pub const async unsafe extern \"C\" fn f<'a, T: Clone>(x: &'a T) -> T where T: Copy { *x }",
      "extern fn f() {} extern \"C\" fn g(x: u8, ...) {} async fn h() -> impl Sized {}",
      "fn r#match() {} fn f() -> Vec<u8> { vec![] }",
      // structs, enums, unions
      "struct A; struct B(); struct C {} struct D<T>(pub T, #[a] u8) where T: X;",
      "struct E<T> where T: X { pub a: T, #[a] pub(crate) b: u8, }",
      "struct F(pub (u8), pub(crate) u8); struct G { x: u8 = 1, y: Vec<u8> = Vec::new() }",
      "enum E { A, B(u8, u16), C { x: u8 }, #[a] D = 4, F = 1 + 2, }",
      "enum E<T: X> where T: Y {} enum F { A(), B {} }",
      "union U<T> where T: Copy { a: T, b: u8 }",
      // aliases, constants, statics
      "type A = u8; type B<T> where T: X = Vec<T>; pub type C<'a> = &'a str;",
      "const X: u8 = 1; const _: () = (); pub const Y: &str = \"y\";",
      "static X: u8 = 1; static mut Y: [u8; 4] = [0; 4]; pub static Z: u8 = 0;",
      // traits
      "trait T {} unsafe trait U {} auto trait V {} unsafe auto trait W {} pub trait X: A + B {}",
      "trait T<A>: Sized where A: X { type I: Clone = u8; type J<'a> where Self: 'a; "
      "const N: usize; const M: u8 = 1; fn f(&self); fn g() {} m!(); n!{} }",
      "trait A = B + C; trait D<T> = E<T> where T: F;",
      // impls
      "impl S {} impl<T> S<T> {} impl<T: X> Tr for S<T> where T: Y {}",
      "unsafe impl Send for S {} impl !Send for S {} impl<'a> Tr<'a> for &'a S {}",
      "impl S { #![a] pub fn f(&self) {} default fn g() {} type A = u8; const C: u8 = 0; "
      "pub(crate) unsafe fn h() {} m!(); }",
      "default impl<T> Tr for T {} impl const Tr for S {} impl<T> const Tr for S<T> {}",
      "impl <T as Tr>::Out {} impl<const N: usize> S<N> {} impl<> S {} impl dyn A + Send {}",
      // modules, use, extern
      "mod a; mod b { #![a] fn f() {} mod c { struct S; } } pub mod d {} unsafe mod e {}",
      "use a; use a::b; use ::a::b; use a::*; use a::{b, c as d, e::*, self, f::{g, h}};",
      "use {a, b}; use a::{}; use a as _; pub use crate::x; use super::y; use self::z;",
      "extern crate a; extern crate b as c; extern crate self as d; extern crate e as _;",
      "extern \"C\" { fn f(x: i32, ...) -> i32; static X: u8; pub static mut Y: u8; }",
      "unsafe extern \"C\" { pub safe fn f(); unsafe fn g(); safe static X: u8; "
      "unsafe static Y: u8; type T; m!(); }",
      "extern {} extern \"system\" {}",
      // macros
      "macro_rules! m { () => {} } macro_rules! n (() => {}); macro_rules! o [() => {}];",
      "m!(x); m![x]; m!{x} a::b!(x); ::a::b!{} self::m!(); union!(); default!{}",
      "macro m($x:expr) { $x } pub macro n { () => {} }",
      // contextual words as names
      "union union { union: u8 } struct default; fn safe() {} fn auto() {} mod raw {}",
      // attributes and visibility everywhere
      "#[a] #[b(c)] pub(crate) fn f() {} #[a] pub(in a::b) struct S; pub(self) use a; "
      "pub(super) mod m {}",
      // macro fragments
      "⟦fn f() {}⟧ ⟦pub⟧ fn g() {} ⟦pub(crate)⟧ struct S; ⟦⟧ struct T; ⟦#[a] mod m {}⟧",
      "#[a] ⟦struct S;⟧ ⟦⟦enum E {}⟧⟧",
  };
  for (const char* src : cases) EXPECT_TRUE(test::accepted(parse_file(src)));
}

// Several cases hang on where an item ends. Braces finish a struct or a macro call, so the `;` in
// `struct S {};` at byte 11 is read as the start of another item and refused. With parentheses the
// `;` is part of the item, so `struct S(u8)` and `m!(x)` fail for the lack of it.
TEST(Items, RejectsAtTheOffendingToken) {
  struct Case {
    const char* src;
    const char* message;
    // Byte offset of the reported token, or -1 where the source ends at top level and no token is
    // left. Inside a group the closing delimiter takes the report: `trait T { fn }` gives 13, the
    // `}`. Each invisible-group mark counts three bytes, which puts the stray `x` of the last case
    // at 13.
    int at;
  } cases[] = {
      {"x;", "expected item", 0},
      {"pub;", "expected item", 3},
      {"crate fn f() {}", "expected item", 0},
      {"#[a]", "unexpected end of input, expected item", -1},
      {"struct S {};", "expected item", 11},
      {"unsafe x;", "expected `fn`", 7},
      {"pub const unsafe", "unexpected end of input, expected `fn`", -1},
      {"struct S", "unexpected end of input, expected `{`, `(` or `;`", -1},
      {"struct S = 1;", "expected `{`, `(` or `;`", 9},
      {"struct S(u8)", "unexpected end of input, expected `;`", -1},
      {"struct fn;", "expected identifier, found keyword `fn`", 7},
      {"struct S { a: u8 b: u8 }", "expected `,`", 17},
      {"struct S { a u8 }", "expected `:`", 13},
      {"struct S(u8 u8);", "expected `,`", 12},
      {"struct S(u8 [u8]);", "expected `,`", 12},
      {"enum E { A B }", "expected `,`", 11},
      {"enum E;", "expected curly braces", 6},
      {"enum E { fn }", "expected identifier, found keyword `fn`", 9},
      {"union U;", "expected curly braces", 7},
      {"const X = 1;", "expected `:`", 8},
      {"const X: u8 = 1", "unexpected end of input, expected `;`", -1},
      {"static X;", "expected `:`", 8},
      {"type A = u8", "unexpected end of input, expected `;`", -1},
      {"fn f;", "expected parentheses", 4},
      {"mod m", "unexpected end of input, expected curly braces", -1},
      {"mod m { x }", "expected item", 8},
      {"impl S { x }", "expected item", 9},
      {"trait T { fn }", "unexpected end of input, expected identifier", 13},
      {"extern \"C\" { x }", "expected item", 13},
      {"use a::b", "unexpected end of input, expected `;`", -1},
      {"use a::{b c};", "expected `,`", 10},
      {"use a::fn;", "expected identifier, found keyword `fn`", 7},
      {"use a as b as c;", "expected `;`", 11},
      {"extern crate a", "unexpected end of input, expected `;`", -1},
      {"extern crate fn;", "expected identifier, found keyword `fn`", 13},
      {"m!(x)", "unexpected end of input, expected `;`", -1},
      {"m!{x};", "expected item", 5},
      {"macro_rules! m ()", "unexpected end of input, expected `;`", -1},
      {"macro_rules! m;", "expected macro rules in delimiters", 14},
      {"⟦fn f() {} x⟧", "unexpected token", 13},
  };
  for (const Case& tc : cases) {
    EXPECT_TRUE(test::rejected(parse_file(tc.src), tc.message, tc.at));
  }
}

// The check has to tell items from expressions that open with the same word, so the word alone
// cannot decide. `const _` starts an item but `const {` a block; `static X` an item but `static
// ||` a closure; `union U` an item but `union.x` a field access. A plain call such as `m!(x)` is
// answered with false although the item parser accepts `m!(x);`, whereas `macro_rules! m` counts
// because a name follows the `!`.
TEST(Items, AtItemStart) {
  struct Case {
    const char* src;
    // For a wrapped source the answer depends on the content: a group around `fn f() {}` gives
    // true, one around `x` false. A group that is empty or holds just `pub` is passed over as
    // visibility, and the `fn` after it decides.
    bool item;
  } cases[] = {
      {"fn f", true},           {"pub x", true},        {"const X: u8", true},
      {"const _: u8", true},    {"const fn", true},     {"const { 1 }", false},
      {"unsafe fn", true},      {"unsafe { x }", false}, {"unsafe impl", true},
      {"async fn", true},       {"async { x }", false}, {"async move { x }", false},
      {"static X: u8", true},   {"static || 1", false}, {"static move || 1", false},
      {"union U {}", true},     {"union.x", false},     {"union = 1", false},
      {"auto trait T", true},   {"auto = 1", false},    {"default fn", true},
      {"default = 1", false},   {"default!()", false},  {"macro_rules! m", true},
      {"macro_rules!()", false}, {"extern crate a", true}, {"extern \"C\" {}", true},
      {"m!(x)", false},         {"x", false},           {"⟦fn f() {}⟧", true},
      {"⟦x⟧", false},           {"⟦pub⟧ fn f", true},    {"⟦⟧ fn f", true},
  };
  for (const Case& tc : cases) {
    // Held in a local so that the token table lives until the cursor made from it has been used.
    auto lexed = test::lex(tc.src);
    EXPECT_EQ(at_item_start(Cursor::top(lexed->table)), tc.item) << tc.src;
  }
}

// Makes 40000 items side by side, four per round. Siblings must not add up against the nesting
// bound, which is there for depth alone. The rounds join without a space, which is harmless
// because `}` ends its own token.
TEST(Items, ManyItems) {
  std::string src;
  for (int i = 0; i < 10000; ++i) src += "fn f() {} struct S; use a::b; m!{}";
  EXPECT_TRUE(test::accepted(parse_file(src)));
}

TEST(Items, DeepModulesStopAtTheNestingBound) {
  std::string src;
  // The modules are balanced and the innermost is empty, so depth is the one thing wrong with this
  // source. 5000 levels are far beyond the bound of 512.
  for (int i = 0; i < 5000; ++i) src += "mod m { ";
  for (int i = 0; i < 5000; ++i) src += "} ";
  test::Outcome o = parse_file(src);
  EXPECT_FALSE(o.ok);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. It leaves the rest of the message free to change.
  EXPECT_EQ(o.message.rfind("nesting too deep", 0), 0u) << o.message;

  // Use trees nest without any module around them, so they need a bound of their own kind of
  // recursion. The innermost `a::{}` is valid, and the `;` added below completes the item, which
  // again leaves depth as the sole fault.
  std::string uses = "use ";
  for (int i = 0; i < 5000; ++i) uses += "a::{";
  for (int i = 0; i < 5000; ++i) uses += "}";
  o = parse_file(uses + ";");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message.rfind("nesting too deep", 0), 0u) << o.message;
}

}  // namespace
}  // namespace qx
