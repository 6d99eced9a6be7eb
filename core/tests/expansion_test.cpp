// Whole expansions: what comes out for a given argument and item.
#include <gtest/gtest.h>

#include <string>

#include "expand/corresponds.hpp"
#include "expand/doc_attributes.hpp"
#include "support/table_printer.hpp"
#include "support/test_lexer.hpp"

namespace qx {
namespace {

// Prints the full output as text with one space between tokens, so a test can compare it in a
// single string. The printer takes the item's table along with the records. Faults come back in
// the same way, as a printed compile_error call.
std::string expand(const char* arg, const char* item) {
  auto args = test::lex(arg);
  auto fn = test::lex(item);
  TokenBuilder out;
  expand_corresponds(args->table, fn->table, out);
  return test::print_output(out, fn->table);
}

// The expected attributes for a name: an empty doc line, the sentence with the link, then the
// alias. The sentence comes from documentation_line itself, so tests built on this check placement
// and quoting, while DocumentationLine below pins the wording.
std::string docs(const std::string& name) {
  return "# [ doc = \"\" ] # [ doc = " + test::quote_string(documentation_line(name)) +
         " ] # [ doc ( alias = " + test::quote_string(name) + " ) ]";
}

// The same two doc lines with no alias attribute, as expected when the argument already names the
// function.
std::string docs_without_alias(const std::string& name) {
  return "# [ doc = \"\" ] # [ doc = " + test::quote_string(documentation_line(name)) +
         " ]";
}

TEST(DocumentationLine, JoinsTheFixedPiecesAroundTheName) {
  EXPECT_EQ(documentation_line("SSL_new"),
            "This corresponds to [`SSL_new`](https://www.quillax.org/docs/manmaster/man3/"
            "SSL_new.html).");
  // A raw name keeps its r# in both places, the link text and the page name.
  const std::string raw = documentation_line("r#type");
  EXPECT_NE(raw.find("[`r#type`]"), std::string::npos);
  EXPECT_NE(raw.find("/man3/r#type.html"), std::string::npos);
  const std::string name(300, 'x');
  // The name appears twice, so 300 characters add 600 bytes. The 61 fixed bytes are 22 before the
  // first name, 11 from there to the host, 21 from the host to the second name and 7 after it.
  EXPECT_EQ(documentation_line(name).size(), 61 + manual_host().size() + 2 * name.size());
  // Letters outside ASCII go into the page name as they are, without percent-encoding.
  EXPECT_NE(documentation_line("naïve").find("/man3/naïve.html"), std::string::npos);
}

// The argument doubles as the documented name, so a row spells out just the text on either side of
// the documentation.
struct OutputCase {
  const char* arg;
  const char* item;
  const char* before;  // what precedes the documentation attributes
  const char* after;   // what follows them
};

class ExpansionOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ExpansionOutputTest, PrintsTheFunctionAroundTheDocumentation) {
  const OutputCase& tc = GetParam();
  std::string name = tc.arg;
  std::string before = tc.before;
  // The space after before is added only when there is something to separate, since the printed
  // text has no leading space.
  EXPECT_EQ(expand(tc.arg, tc.item),
            before + (before.empty() ? "" : " ") + docs(name) + " " + tc.after);
}

// The rows also pin how the function is rewritten: empty `<>` and `where` disappear, and `<T, 'a>`
// comes out as `< ' a , T , >`, lifetimes first. Attributes written above the item stay ahead of
// the documentation. In the last row the argument and the function are both r#type, and the alias
// is still expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpansionOutputTest,
    ::testing::Values(
        OutputCase{"NAME", "pub fn new() -> Self { Self }", "",
                   "pub fn new ( ) - > Self { Self }"},
        OutputCase{"f_c", "fn f() {}", "", "fn f ( ) { }"},
        OutputCase{"x", "/// One.\n#[inline]\n/// Two.\npub(crate) fn f() {}",
                   "# [ doc = \" One.\" ] # [ inline ] # [ doc = \" Two.\" ]",
                   "pub ( crate ) fn f ( ) { }"},
        OutputCase{"x", "fn f() { #![allow(unused)] //! inner\n #[cfg(x)] let a = 1; }", "",
                   "fn f ( ) { # ! [ allow ( unused ) ] # ! [ doc = \" inner\" ] "
                   "# [ cfg ( x ) ] let a = 1 ; }"},
        OutputCase{"x", "pub(in crate::m) const async unsafe extern \"C\" fn f() {}", "",
                   "pub ( in crate : : m ) const async unsafe extern \"C\" fn f ( ) { }"},
        OutputCase{"x", "fn f(a: u8, b: u16,) {}", "", "fn f ( a : u8 , b : u16 , ) { }"},
        OutputCase{"x", "fn f<>() where {}", "", "fn f ( ) { }"},
        OutputCase{"x", "fn f<T, 'a>() {}", "", "fn f < ' a , T , > ( ) { }"},
        OutputCase{"x", "fn f<T, 'a, 'b: 'a,>() {}", "", "fn f < ' a , ' b : ' a , T , > ( ) { }"},
        OutputCase{"x", "pub fn get(&self) -> u8 { 0 }", "", "pub fn get ( & self ) - > u8 { 0 }"},
        OutputCase{"r#type", "fn r#type() {}", "", "fn r#type ( ) { }"}));

TEST(Expansion, LeavesTheAliasOutWhenItEqualsTheFunctionsName) {
  EXPECT_EQ(expand("strlen", "pub fn strlen() {}"),
            docs_without_alias("strlen") + " pub fn strlen ( ) { }");
  // The function's r# does not count in the comparison: strlen equals r#strlen, so the alias goes,
  // yet the printed function keeps its raw spelling.
  EXPECT_EQ(expand("strlen", "pub fn r#strlen() {}"),
            docs_without_alias("strlen") + " pub fn r#strlen ( ) { }");
}

// Both inputs are faulty here, and the output holds the argument's message alone, so the
// argument's fault takes precedence over the item's.
TEST(Expansion, ArgumentErrorHidesTheItem) {
  EXPECT_EQ(expand("", "struct S;"),
            ": : core : : compile_error ! { \"unexpected end of input, expected identifier\" }");
}

// The error replaces the whole output: neither documentation nor the tokens of the item come with
// it.
TEST(Expansion, ItemErrorBecomesCompileError) {
  EXPECT_EQ(expand("x", "struct S;"),
            ": : core : : compile_error ! { \"expected `fn`\" }");
}

TEST(Expansion, CompileErrorCarriesTheErrorSpans) {
  auto args = test::lex("first second");
  auto item = test::lex("fn f() {}");
  TokenBuilder out;
  expand_corresponds(args->table, item->table, out);
  const auto& r = out.records();
  // An assertion rather than an expectation, because the checks below index up to r[8].
  ASSERT_EQ(r.size(), 10u);  // seven marks and names, the group (two records), the literal
  // Token 1 of the argument is the leftover name that caused the error, so the generated call must
  // point there.
  const SpanId second = args->table[1].span;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r[i].span, second) << i;
  // The two colons of the leading `::` are separate records; the first is joint so that the pair
  // reads as one operator, and the second ends it.
  EXPECT_TRUE(r[0].joint);
  EXPECT_FALSE(r[1].joint);
  EXPECT_EQ(r[7].kind, OutKind::GroupOpen);
  EXPECT_EQ(r[7].delim, Delimiter::Brace);
  EXPECT_EQ(r[8].kind, OutKind::String);
}

// The item nests groups inside an attribute, the parameters and the body, so the rule is tested at
// several depths.
TEST(Expansion, PrintedGroupsCarryTheirWholeSpan) {
  auto args = test::lex("x");
  auto item = test::lex("#[a(b)] fn f(x: (u8,)) { g() }");
  TokenBuilder out;
  expand_corresponds(args->table, item->table, out);
  for (const OutRecord& r : out.records()) {
    // Groups that carry the call site's span are generated ones with no counterpart in the item,
    // so they are skipped.
    if (r.kind != OutKind::GroupOpen || r.span == kCallSite) continue;
    bool whole = false;
    // One item group with this whole span is enough. A record with the span of just an opening or
    // closing delimiter would find no match.
    for (const Token& t : item->table.tokens) whole |= t.is_group() && t.span_whole == r.span;
    EXPECT_TRUE(whole) << r.span;
  }
}

}  // namespace
}  // namespace qx
