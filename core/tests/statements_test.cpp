// Statements of a block: what ends a statement, what needs a `;`, and how
// items, macros and macro fragments are told apart from expressions.
#include <gtest/gtest.h>

#include <string>

#include "parse/statements.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

// Parses the content of the one brace group that `src` must be.
test::Outcome parse_body(std::string_view src) {
  return test::run_grammar(
      src, [](Parser& p, Cursor& c) { return parse_statements(p, c); },
      test::Scope::BraceContent);
}

TEST(Statements, AcceptsValidBlocks) {
  const char* cases[] = {
      "{}",
      "{ ; ;; }",
      // let
      "{ let x; let x: u8; let x = 1; let (a, b): (u8, u8) = (1, 2); }",
      "{ let Some(x) = y else { return; }; let A | B = c; let _ = || {}; }",
      "{ let x = if a { b } else { c }; let v: Vec<u8>= v; }",
      // expression statements and the tail
      "{ x }",
      "{ x; a + b; f(x); x.y().z(); x = 1; return }",
      "{ if a {} b }",
      "{ if a {} else if b {} else {} x }",
      "{ match x { _ => {} } loop {} while a {} for x in y {} 'a: loop {} {} unsafe {} z }",
      "{ match x {}.len(); unsafe { a }.b(); if a { 1 } else { 2 }.to_string() }",
      "{ if a {} - 1 }",
      // edition-2015 code: `try` is an ordinary word there
      "{ let x = try!(g()); try!(h()); mod try {} try::f(); x }",
      // items
      "{ fn f() {} struct S; struct T(u8); enum E { A } union U { a: u8 } type A = u8; }",
      "{ #[derive(X)] struct S { a: u8 } pub(crate) fn g() {} use a::b; extern crate c; }",
      "{ const X: u8 = 1; const _: () = (); static Y: u8 = 2; static mut Z: u8 = 3; }",
      "{ impl S {} unsafe impl Send for S {} trait T {} mod m {} mod n; }",
      "{ extern \"C\" { fn f(); } unsafe extern \"C\" {} extern {} }",
      "{ async fn f() {} const fn g() {} unsafe fn h() {} extern \"C\" fn i() {} }",
      "{ macro_rules! m { () => {} } macro_rules! n (() => {}); struct S {}; }",
      // contextual words used as names
      "{ union; union.x; default = 1; safe; auto; gen; macro_rules; raw }",
      // macros
      "{ m!(x); m![x]; m!{x} m! {x}; a::b!(x); ::c::d!{} }",
      "{ m!{x} y }",
      "{ vec![1].len(); m!{x}.len(); m!{x}?; m!(x) + 1; m!(x) }",
      "{ self::m!(x); crate::m!{} }",
      // attributes on statements
      "{ #[a] let x = 1; #[a] x; #[cfg(x)] fn f() {} #[a] m!(x); #[a] #[b] { } }",
      "{ #[a] x }",
      // expression keywords that look like items
      "{ const { 1 }; unsafe { x } async { x }; async move { x }; }",
      "{ if !(x) {} return !(y); }",
      // macro fragments
      "{ ⟦x⟧; ⟦x⟧.f(); ⟦x⟧ }",
      "{ ⟦x⟧ ⟦y⟧ }",
      "{ ⟦let x = 1⟧; ⟦let y = 2⟧ }",
      "{ ⟦#[a] f()⟧; ⟦m!(x);⟧ ⟦⟧ }",
      "{ ⟦fn f() {}⟧ ⟦pub⟧ fn g() {} ⟦⟧ fn h() {} ⟦#[a] struct S;⟧ }",
      "{ ⟦{ x }⟧ y }",
      "{ ⟦⟦fn f() {}⟧⟧ ⟦⟦let x = 1⟧⟧; ⟦⟦x⟧⟧.f() }",
  };
  for (const char* src : cases) EXPECT_TRUE(test::accepted(parse_body(src)));
}

TEST(Statements, RejectsAtTheOffendingToken) {
  struct Case {
    const char* src;
    const char* message;
    int at;
  } cases[] = {
      {"{ a b }", "expected `;`", 4},
      {"{ let x = 1 }", "unexpected end of input, expected `;`", 12},
      {"{ let x = 1 let y = 2; }", "expected `;`", 12},
      {"{ m!(x) y }", "expected `;`", 8},
      {"{ match x {}.len() y }", "expected `;`", 19},
      {"{ x.f() if a {} }", "expected `;`", 8},
      {"{ #[a] }", "unexpected end of input, expected statement after outer attribute", 7},
      {"{ #[a]; }", "expected statement after outer attribute", 6},
      {"{ pub x; }", "expected item", 6},
      {"{ pub(crate) }", "unexpected end of input, expected item", 13},
      {"{ struct S }", "unexpected end of input, expected `{`, `(` or `;`", 11},
      {"{ unsafe fn }", "unexpected end of input, expected identifier", 12},
      {"{ crate fn f() {} }", "expected `;`", 8},
      {"{ fn let() {} }", "expected identifier, found keyword `let`", 5},
      {"{ ⟦x⟧ y; z w }", "expected `;`", 15},
  };
  for (const Case& tc : cases) {
    EXPECT_TRUE(test::rejected(parse_body(tc.src), tc.message, tc.at));
  }
}

// Statement lists are a loop, not a recursion.
TEST(Statements, ManyStatements) {
  std::string src = "{";
  for (int i = 0; i < 10000; ++i) src += " let x = f(i); x; m!(x); fn g() {}";
  src += " x }";
  EXPECT_TRUE(test::accepted(parse_body(src)));
}

// `$s:stmt` fragments inside fragments take one nesting level each.
TEST(Statements, DeepFragmentsStopAtTheNestingBound) {
  std::string src = "{ ";
  for (int i = 0; i < 2000; ++i) src += "⟦";
  src += "let x = 1";
  for (int i = 0; i < 2000; ++i) src += "⟧";
  src += " }";
  test::Outcome o = parse_body(src);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message.rfind("nesting too deep", 0), 0u) << o.message;
}

}  // namespace
}  // namespace qx
