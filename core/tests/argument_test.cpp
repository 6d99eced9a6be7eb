// The attribute's argument: one identifier, looking through invisible groups.
#include <gtest/gtest.h>

#include "parse/identifier.hpp"
#include "support/test_lexer.hpp"

namespace qx {
namespace {

constexpr int kCallSiteAt = -1;

struct ArgumentCase {
  const char* source;
  const char* message;  // "ok:<name text>" when accepted
  int at;               // byte offset of the reported span, or kCallSiteAt
  int length;           // its length in bytes
};

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, ReportsAtTheRightToken) {
  const ArgumentCase& tc = GetParam();
  auto lexed = test::lex(tc.source);
  Parser p(lexed->table);
  Identifier id;
  bool ok = parse_identifier_argument(p, &id);
  const std::string_view expected = tc.message;
  if (expected.substr(0, 3) == "ok:") {
    ASSERT_TRUE(ok) << p.error()->messages[0].text;
    EXPECT_EQ(id.text, expected.substr(3));
    return;
  }
  ASSERT_FALSE(ok);
  const auto& msgs = p.error()->messages;
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].text, tc.message);
  EXPECT_EQ(msgs[0].start, msgs[0].end);
  if (tc.at == kCallSiteAt) {
    EXPECT_EQ(msgs[0].start, kCallSite);
  } else {
    const test::ByteRange r = lexed->spans[msgs[0].start];
    EXPECT_EQ(static_cast<int>(r.begin), tc.at);
    EXPECT_EQ(static_cast<int>(r.end - r.begin), tc.length);
  }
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
