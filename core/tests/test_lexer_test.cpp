// The test lexer must hand over tokens exactly as the compiler does, or
// every parser test built on it proves nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "support/table_printer.hpp"
#include "support/test_lexer.hpp"
#include "token/cursor.hpp"

namespace qx::test {
namespace {

// One word per leaf: I ident, R raw ident, P punct (+ when joint), L literal,
// G group "G(" .. ")" with its delimiter.
std::string dump(const TokenTable& t) {
  // Closing delimiters have no slot in the table, so each open group's end index waits on a stack
  // and its ) is written when the walk reaches that index.
  std::string out;
  std::vector<std::uint32_t> ends;
  for (std::uint32_t i = 0; i < t.size(); ++i) {
    // Several groups can end at one index: in f(a, [b {c}]) the three ends are all 8, so three
    // closers come before whatever sits at slot 8.
    while (!ends.empty() && ends.back() == i) {
      out += ") ";
      ends.pop_back();
    }
    const Token& k = t[i];
    switch (k.kind) {
      case TokenKind::Ident: out += (k.raw ? "R:" : "I:") + std::string(k.text); break;
      case TokenKind::Punct: out += std::string("P:") + k.punct + (k.joint ? "+" : ""); break;
      case TokenKind::Literal: out += "L:" + std::string(k.text); break;
      case TokenKind::Group: {
        const char* open[] = {"G(", "G[", "G{", "G~"};
        // The cast ties the order of this array to the enumerator values: parenthesis, bracket,
        // brace, none. Reordering Delimiter would mislabel groups here.
        out += open[static_cast<int>(k.delim)];
        ends.push_back(k.end);
        break;
      }
    }
    out += ' ';
  }
  // A group that runs to the end of the table ends at t.size(), an index the loop above does not
  // visit.
  while (!ends.empty()) {
    out += ") ";
    ends.pop_back();
  }
  // Each piece above ends in a space; the last one goes so that the result equals the want
  // strings.
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(TestLexer, TokenShapes) {
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      // lifetimes against char literals
      {"'a 'a' '\\n' '\\'' '\\u{1F600}' 'static", "P:'+ I:a L:'a' L:'\\n' L:'\\'' L:'\\u{1F600}' P:'+ I:static"},
      {"&'a T", "P:& P:'+ I:a I:T"},
      {"'é' b'x' b'\\''", "L:'é' L:b'x' L:b'\\''"},
      // joint marks: the last mark of an operator is alone
      {"a::b -> + - +=", "I:a P::+ P:: I:b P:-+ P:> P:+ P:- P:++ P:="},
      {"a+/*c*/b +//x\n-", "I:a P:+ I:b P:+ P:-"},
      {"..= ...", "P:.+ P:.+ P:= P:.+ P:.+ P:."},
      // numbers
      {"x.0.1", "I:x P:. L:0.1"},
      {"1..2 1.foo() 1. 1.0e10f64 1e-3 0x1Fu8 1_000 2.5E+7 1.e5",
       "L:1 P:.+ P:. L:2 L:1 P:. I:foo G( ) L:1. L:1.0e10f64 L:1e-3 L:0x1Fu8 L:1_000 "
       "L:2.5E+7 L:1 P:. I:e5"},
      {"0b1010_i32 0o17 7usize 1.5f32", "L:0b1010_i32 L:0o17 L:7usize L:1.5f32"},
      // identifiers, raw and non-ASCII
      {"r#fn r#type _ naïve résumé", "R:r#fn R:r#type I:_ I:naïve I:résumé"},
      // strings
      {R"("a\"b" r"x\" r#"a"b"# b"\x00" br#"q"# c"c" cr"c" "s"suf)",
       R"(L:"a\"b" L:r"x\" L:r#"a"b"# L:b"\x00" L:br#"q"# L:c"c" L:cr"c" L:"s"suf)"},
      // comments dropped, nested ones too
      {"a /* x /* y */ z */ b // c\n d /**/ e /*** f */ g //// h\n i",
       "I:a I:b I:d I:e I:g I:i"},
      // doc comments
      {"/// Hi \"x\"\nfn", R"(P:# G[ I:doc P:= L:" Hi \"x\"" ) I:fn)"},
      {"//! in\n/** b\\ */ /*! c */", R"(P:# P:! G[ I:doc P:= L:" in" ) P:# G[ I:doc P:= L:" b\\ " ) P:# P:! G[ I:doc P:= L:" c " ))"},
      // groups, including invisible ones
      {"f(a, [b {c}]) ⟦u8⟧", "I:f G( I:a P:, G[ I:b G{ I:c ) ) ) G~ I:u8 )"},
  };
  for (const Case& c : cases) {
    auto lx = lex(c.src);
    EXPECT_EQ(dump(lx->table), c.want) << c.src;
  }
}

TEST(TestLexer, GroupEndsAndSpans) {
  const char* src = "a (b [c] ) d";
  auto lx = lex(src);
  const TokenTable& t = lx->table;
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].end, 1u);
  EXPECT_EQ(t[1].end, 5u);  // ( b [ c ] )
  EXPECT_EQ(t[3].end, 5u);  // [ c ]
  EXPECT_EQ(t[5].end, 6u);
  EXPECT_EQ(lx->text_of(t[1].span), "(");
  EXPECT_EQ(lx->text_of(t[1].span_close), ")");
  EXPECT_EQ(lx->text_of(t[1].span_whole), "(b [c] )");
  EXPECT_EQ(lx->text_of(t[4].span), "c");
  EXPECT_EQ(lx->text_of(kCallSite), "<call-site>");
  EXPECT_EQ(lx->span_at(2), t[1].span);  // the open delimiter, not the whole
  EXPECT_EQ(lx->span_at(11), t[5].span);
  EXPECT_EQ(lx->spans[0].begin, static_cast<std::size_t>(-1));

  auto inv = lex("⟦x⟧");
  EXPECT_EQ(inv->text_of(inv->table[0].span), "⟦");
  EXPECT_EQ(inv->text_of(inv->table[0].span_whole), "⟦x⟧");
}

TEST(TestLexer, MalformedInputFails) {
  for (const char* src : {"(a", "a)", "(a]", "\"open", "/* open", "r#\"x\""}) {
    SCOPED_TRACE(src);
    // The macro passes on exactly one non-fatal failure whose text holds this substring, so lex()
    // has to report once per input, not once per symptom.
    EXPECT_NONFATAL_FAILURE(lex(src), "test lexer");
  }
}

TEST(CursorOnLexedText, OperatorsLifetimesAndLookahead) {
  auto lx = lex("a :: b: :c 'x 'y -> f(g, h)");
  // Slot 9 is the quote before y. With its joint mark cleared the pair must stop counting as a
  // lifetime, while slot 7, still joint, must go on doing so.
  lx->table.tokens[9].joint = false;  // a quote apart from its word
  Cursor c = Cursor::top(lx->table);
  EXPECT_TRUE(c.is_any_ident());
  EXPECT_TRUE(c.is_op("::", 1));
  EXPECT_FALSE(c.is_op("::", 4));  // `: :` is spaced apart
  EXPECT_TRUE(c.is_lifetime(7));
  EXPECT_FALSE(c.is_lifetime(9));
  EXPECT_TRUE(c.is_op("->", 11));
  EXPECT_TRUE(c.is_group(Delimiter::Parenthesis, 14));
  // Offset 14 is the parenthesis group and counts as one tree, so offset 15 lies past the end
  // although the table still holds the group's content there.
  EXPECT_EQ(c.peek(15), nullptr);
  c.bump(14);
  Cursor in = c.enter();
  EXPECT_TRUE(in.is_ident("g"));
  EXPECT_TRUE(in.is_punct(',', 1));
  in.bump(3);
  EXPECT_TRUE(in.eof());
  // enter() leaves c on the group, so c.pos() still names it; the end of the inner cursor is
  // reported at that group's closing delimiter.
  EXPECT_EQ(in.end_span(), lx->table[c.pos()].span_close);
}

TEST(CursorOnLexedText, PeekSkipsWholeTrees) {
  auto lx = lex("(a (b) c) ⟦⟧ d");
  Cursor c = Cursor::top(lx->table);
  EXPECT_TRUE(c.is_group(Delimiter::Parenthesis));
  // Offsets count trees, not slots: the first group fills slots 0 to 4, and offset 1 lands on slot
  // 5.
  EXPECT_TRUE(c.peek(1)->is_invisible());
  EXPECT_TRUE(c.is_ident("d", 2));
  c.bump();
  c.skip_empty_invisible();
  EXPECT_TRUE(c.is_ident("d"));
}

TEST(TablePrinter, PrintsTrees) {
  auto lx = lex("pub fn f<'a>(x: &'a [u8]) -> ⟦u8⟧ { x::y }");
  EXPECT_EQ(print(lx->table, 0, lx->table.size()),
            "pub fn f < ' a > ( x : & ' a [ u8 ] ) - > ⟦ u8 ⟧ { x : : y }");
  // The bounds are table slots: 8 is x and 9 the colon after it.
  EXPECT_EQ(print(lx->table, 8, 10), "x :");
}

TEST(TablePrinter, PrintsBuilderRecords) {
  auto lx = lex("fn f(a) {}");
  TokenBuilder b;
  b.punct('#', false, kCallSite);
  b.open(Delimiter::Bracket, kCallSite);
  b.ident("doc", kCallSite);
  b.parsed("=");
  b.string_literal("a \"q\" \\ \n", kCallSite);
  b.close();
  // Copy records name slots of the input table, so print_output needs the same table the indexes
  // came from: slot 0 is fn, and 1 to the end is the rest.
  b.copy(0);
  b.copy_range(lx->table, 1, lx->table.size());
  EXPECT_EQ(print_output(b, lx->table),
            R"(# [ doc = "a \"q\" \\ \n" ] fn f ( a ) { })");
}

}  // namespace
}  // namespace qx::test
