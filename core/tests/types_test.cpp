// Types and paths: what is accepted, where a parse stops, and where faults
// are reported.
#include <gtest/gtest.h>

#include <string>

#include "parse/paths.hpp"
#include "parse/types.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

using test::kCallSiteAt;
using test::kToEnd;
using test::repeat;

// Picks the parser function a case runs. TypeNoPlus is parse_type with its third argument false,
// which leaves a top-level + unread; the three path entries differ in the style handed to
// parse_path.
enum class Entry { Type, TypeNoPlus, PathType, PathExpr, PathMod };

test::Outcome run(Entry e, std::string_view source) {
  return test::run_grammar(source, [e](Parser& p, Cursor& c) {
    switch (e) {
      case Entry::Type: return parse_type(p, c);
      case Entry::TypeNoPlus: return parse_type(p, c, false);
      case Entry::PathType: return parse_path(p, c, PathStyle::Type);
      case Entry::PathExpr: return parse_path(p, c, PathStyle::Expr);
      case Entry::PathMod: return parse_path(p, c, PathStyle::Mod);
    }
    // Reached only if e holds no listed value; the switch has no default, so a compiler that warns
    // about unhandled enumerators can point out a new Entry left out here.
    return false;
  });
}

// One accepted source. Offsets are in bytes, so a white bracket counts three; a case that omits
// stop requires the parse to use up the source.
struct Accept {
  Entry entry;
  const char* source;
  int stop = kToEnd;  // byte offset of the first token left unread
};

class AcceptTest : public ::testing::TestWithParam<Accept> {};

// Checks both that the parse succeeds and where it stops, so a grammar that reads one token too
// many fails here even though it returned true.
TEST_P(AcceptTest, ReadsExactlyTheConstruct) {
  const Accept& tc = GetParam();
  EXPECT_TRUE(test::accepted(run(tc.entry, tc.source), tc.stop));
}

// Stops point at the first byte of the token left over: in a::b(x) the name b is byte 3 and the
// parenthesis byte 4, since expression style leaves a call's arguments to its caller. Mod style
// takes no generic arguments, so a::b::<T> stops at the second ::, also byte 4.
INSTANTIATE_TEST_SUITE_P(
    Paths, AcceptTest,
    ::testing::Values(
        Accept{Entry::PathType, "::std::vec::Vec<u8>"},
        Accept{Entry::PathType, "a::B<T>::C<'a>"},
        Accept{Entry::PathType, "Fn(u8, &str,) -> Vec<u8>"},
        Accept{Entry::PathType, "r#type::Self"},
        Accept{Entry::PathExpr, "a::b::<T>::c"},
        Accept{Entry::PathExpr, "Vec::<Vec<u8>>::new"},
        Accept{Entry::PathExpr, "<T as Tr>::f"},
        Accept{Entry::PathExpr, "<[u8]>::len"},
        Accept{Entry::PathExpr, "f::<'a, 3, -1, { N }, true>"},
        Accept{Entry::PathExpr, "Self::new"},
        Accept{Entry::PathExpr, "super::super::x"},
        Accept{Entry::PathMod, "crate::a::b"},
        Accept{Entry::PathMod, "\u27e6a::b\u27e7::c"},
        // Expression style needs the turbofish; `<` compares.
        Accept{Entry::PathExpr, "a < b", 2},
        Accept{Entry::PathExpr, "a::b(x)", 4},
        // A use tree's `::{` or `::*` is left to its caller.
        Accept{Entry::PathMod, "a::{b}", 1},
        Accept{Entry::PathMod, "a::b::<T>", 4}));

// The cases near the end fix how far a + reaches. In &A + B the reference binds tighter, so even
// with + allowed the parse stops at byte 3; parentheses or an invisible group let the bounds in.
// In Vec<u8>= x the closing > is byte 6 and the = at byte 7 must stay unread, although the two
// marks are joint.
INSTANTIATE_TEST_SUITE_P(
    Types, AcceptTest,
    ::testing::Values(
        Accept{Entry::Type, "u8"},
        Accept{Entry::Type, "Vec<Vec<u8>>"},
        Accept{Entry::Type, "HashMap<K, V,>"},
        Accept{Entry::Type, "Vec::<u8>"},
        Accept{Entry::Type, "<T as Iterator>::Item"},
        Accept{Entry::Type, "<T>::X"},
        Accept{Entry::Type, "<T as Tr<U>>::X::Y"},
        Accept{Entry::Type, "<<A as B>::C as D>::E"},
        Accept{Entry::Type, "<Vec<T> as IntoIterator>::IntoIter"},
        Accept{Entry::Type, "Foo<'a, 'static, '_, T, 3, -1, { N + 1 }, true, N>"},
        Accept{Entry::Type, "dyn Iterator<Item = u8>"},
        Accept{Entry::Type, "impl Iterator<Item: Clone + 'a>"},
        Accept{Entry::Type, "dyn Lend<Item<'a> = &'a u8>"},
        Accept{Entry::Type, "impl Tr<Item<'a>: Send>"},
        Accept{Entry::Type, "impl Tr<C = 3, D = -1, E = { 1 + 2 }>"},
        // A segment with arguments that turns out not to be a binding.
        Accept{Entry::Type, "Foo<Bar<u8>::Baz, Tr<u8> + Send, Qux<T>>"},
        Accept{Entry::Type, "&'a mut T"},
        Accept{Entry::Type, "&&str"},
        Accept{Entry::Type, "*const T"},
        Accept{Entry::Type, "*mut *const u8"},
        Accept{Entry::Type, "[T]"},
        Accept{Entry::Type, "[u8; 4]"},
        Accept{Entry::Type, "[[u8; 4]; N]"},
        Accept{Entry::Type, "()"},
        Accept{Entry::Type, "(T,)"},
        Accept{Entry::Type, "(A, B)"},
        Accept{Entry::Type, "(A, B,)"},
        Accept{Entry::Type, "(T)"},
        Accept{Entry::Type, "!"},
        Accept{Entry::Type, "_"},
        Accept{Entry::Type, "Self"},
        Accept{Entry::Type, "crate::X"},
        Accept{Entry::Type, "fn()"},
        Accept{Entry::Type, "fn(u8) -> u8"},
        Accept{Entry::Type, "extern fn()"},
        Accept{Entry::Type, "unsafe extern \"C\" fn(x: u8, _: u16, ...) -> !"},
        Accept{Entry::Type, "unsafe extern \"C\" fn(u8, #[attr] ...,)"},
        Accept{Entry::Type, "for<'a> fn(&'a u8) -> &'a u8"},
        Accept{Entry::Type, "fn(#[attr] x: u8, #[a] #[b] u16)"},
        Accept{Entry::Type, "fn(mut x: u8, &y: &u8)"},
        Accept{Entry::Type, "fn(x::Y)"},
        Accept{Entry::Type, "impl Tr + 'a"},
        Accept{Entry::Type, "impl Fn(u8) -> u8 + Send"},
        Accept{Entry::Type, "Box<dyn Fn() -> Box<dyn Fn()>>"},
        Accept{Entry::Type, "Box<dyn Fn() -> u8 + Send>"},
        Accept{Entry::Type, "dyn Tr + Send + 'static +"},
        Accept{Entry::Type, "impl use<'a, T, Self> + Sized"},
        Accept{Entry::Type, "impl use<>"},
        Accept{Entry::Type, "dyn for<'a> Fn(&'a u8)"},
        Accept{Entry::Type, "impl async Fn() + ~const Tr + const Tr"},
        Accept{Entry::Type, "dyn (Tr) + (?Sized) + (for<'a> Tr<'a>)"},
        // Trait objects without `dyn`.
        Accept{Entry::Type, "Box<Tr + Send>"},
        Accept{Entry::Type, "Box<for<'a> Tr<'a> + Send>"},
        Accept{Entry::Type, "&(Tr + Send)"},
        Accept{Entry::Type, "Box<'a + Tr>"},
        Accept{Entry::Type, "(Tr) + Send"},
        // Macros in type position.
        Accept{Entry::Type, "m!(u8)"},
        Accept{Entry::Type, "a::m![x]"},
        Accept{Entry::Type, "m! {}"},
        // Invisible groups from `$t:ty` and friends.
        Accept{Entry::Type, "\u27e6u8\u27e7"},
        Accept{Entry::Type, "\u27e6\u27e6Vec<u8>\u27e7\u27e7"},
        Accept{Entry::Type, "Vec<\u27e6u8\u27e7>"},
        Accept{Entry::Type, "Foo<\u27e63\u27e7, \u27e6-3\u27e7, \u27e6{ N }\u27e7>"},
        Accept{Entry::Type, "&\u27e6dyn Tr + Send\u27e7"},
        Accept{Entry::Type, "\u27e6Tr\u27e7 + Send"},
        Accept{Entry::Type, "impl \u27e6Tr\u27e7 + \u27e6Send + Sync\u27e7"},
        // Where rustc stops before `+` or a comparison.
        Accept{Entry::TypeNoPlus, "&dyn A + B", 7},
        Accept{Entry::TypeNoPlus, "dyn A + B", 6},
        Accept{Entry::TypeNoPlus, "impl A + B", 7},
        Accept{Entry::TypeNoPlus, "u8 + 1", 3},
        Accept{Entry::TypeNoPlus, "&(dyn A + B)"},
        Accept{Entry::Type, "&A + B", 3},
        Accept{Entry::Type, "fn() -> u8 + Send", 11},
        Accept{Entry::Type, "u8 <= y", 3},
        Accept{Entry::Type, "u8 as", 3},
        // A `>=` after the closing `>` gives up only its first half.
        Accept{Entry::Type, "Vec<u8>= x", 7}));

// One refused source with the exact message. The field at follows the same byte counting as
// Accept::stop, and kCallSiteAt stands for a fault that has no token to point at.
struct Reject {
  Entry entry;
  const char* source;
  const char* message;
  int at;  // byte offset of the reported token, or kCallSiteAt
};

class RejectTest : public ::testing::TestWithParam<Reject> {};

TEST_P(RejectTest, ReportsAtTheOffendingToken) {
  const Reject& tc = GetParam();
  // Message and position are both compared, so rewording a parser message means changing the table
  // below.
  EXPECT_TRUE(test::rejected(run(tc.entry, tc.source), tc.message, tc.at));
}

// Where input runs out decides the position. At top level, as in Vec<u8, there is no token left
// and the fault goes to the call site; angle brackets are plain marks and form no group. Inside a
// group it goes to the closing delimiter: in [u8; ] that is byte 5. In the invisible-group case
// the bracket takes bytes 0 to 2 and u8 takes 3 and 4, so u16 starts at 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectTest,
    ::testing::Values(
        Reject{Entry::Type, "", "unexpected end of input, expected type", kCallSiteAt},
        Reject{Entry::Type, "1", "expected type", 0},
        Reject{Entry::Type, "struct", "expected type, found keyword `struct`", 0},
        Reject{Entry::Type, "Vec<u8", "unexpected end of input, expected `,` or `>`",
               kCallSiteAt},
        Reject{Entry::Type, "Vec<u8 u16>", "expected `,` or `>`", 7},
        Reject{Entry::Type, "Foo<Item = >", "expected type", 11},
        Reject{Entry::Type, "&'a", "unexpected end of input, expected type", kCallSiteAt},
        Reject{Entry::Type, "*u8", "expected `mut` or `const` in raw pointer type", 1},
        Reject{Entry::Type, "fn u8", "expected `(`", 3},
        Reject{Entry::Type, "unsafe u8", "expected `fn`", 7},
        Reject{Entry::Type, "impl", "unexpected end of input, expected trait bound",
               kCallSiteAt},
        Reject{Entry::Type, "dyn ?", "unexpected end of input, expected trait bound",
               kCallSiteAt},
        Reject{Entry::Type, "impl use<1>", "expected lifetime or type parameter", 9},
        Reject{Entry::Type, "<T as Tr>", "unexpected end of input, expected `::`",
               kCallSiteAt},
        Reject{Entry::Type, "<T as Tr>::", "unexpected end of input, expected identifier",
               kCallSiteAt},
        Reject{Entry::Type, "<T as Tr>::fn", "expected identifier, found keyword `fn`", 11},
        Reject{Entry::Type, "(u8 u16)", "unexpected token, expected `)`", 4},
        Reject{Entry::Type, "(u8, u16 u32)", "unexpected token, expected `)`", 9},
        Reject{Entry::Type, "[u8 u16]", "unexpected token, expected `]`", 4},
        Reject{Entry::Type, "[u8; ]", "unexpected end of input, expected expression", 5},
        Reject{Entry::Type, "fn(u8 u16)", "unexpected token, expected `)`", 6},
        Reject{Entry::Type, "fn(..., u8)", "unexpected token, expected `)`", 8},
        Reject{Entry::Type, "Fn(u8 u16)", "unexpected token, expected `)`", 6},
        Reject{Entry::Type, "\u27e6u8 u16\u27e7", "unexpected token", 6},
        Reject{Entry::PathExpr, "::", "unexpected end of input, expected identifier",
               kCallSiteAt},
        Reject{Entry::PathMod, "<T>::X", "expected identifier", 0}));

// Each source nests through a different construct, so a recursive path that skips the depth check
// can show up here as a stack overflow or a wrong message. The nesting of 10000 lies far beyond
// the 512 levels named in the message.
TEST(TypeDepthTest, DeepNestingFailsInsteadOfOverflowing) {
  const std::string sources[] = {
      repeat("&", 10000) + "u8",
      repeat("Vec<", 10000) + "u8" + repeat(">", 10000),
      repeat("[", 10000) + "u8" + repeat("]", 10000),
      repeat("(", 10000) + "u8" + repeat(")", 10000),
      repeat("fn() -> ", 10000) + "u8",
      repeat("<", 10000) + "T" + repeat(">::X", 10000),
      repeat("\u27e6", 10000) + "u8" + repeat("\u27e7", 10000),
      "impl " + repeat("(", 10000) + "Tr" + repeat(")", 10000),
  };
  for (const std::string& src : sources) {
    const test::Outcome o = run(Entry::Type, src);
    // The sources run to ten thousand bytes or more, so only the first 12 are printed.
    EXPECT_FALSE(o.ok) << src.substr(0, 12);
    // One message, not one per level: the fault has to end the parse as it unwinds through the
    // levels already entered.
    ASSERT_EQ(o.messages, 1u) << src.substr(0, 12);
    EXPECT_EQ(o.message, "nesting too deep: the attribute follows at most 512 levels");
  }
}

// The reverse of the test above: 10000 elements side by side are no deeper than one, so they must
// not use up the depth limit. A list parser that called itself for each element could fail here,
// either at the limit or by running out of stack.
TEST(TypeDepthTest, LongChainsAreLoops) {
  const std::string sources[] = {
      "impl A" + repeat(" + A", 10000),
      "a" + repeat("::a", 10000),
      "(" + repeat("u8, ", 10000) + ")",
      "fn(" + repeat("u8, ", 10000) + ")",
      "Foo<" + repeat("u8, ", 10000) + ">",
  };
  for (const std::string& src : sources) EXPECT_TRUE(test::accepted(run(Entry::Type, src)));
}

}  // namespace
}  // namespace qx
