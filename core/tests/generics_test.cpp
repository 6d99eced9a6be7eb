// Generic parameters, bounds and where-clauses.
#include <gtest/gtest.h>

#include <string>

#include "parse/generics.hpp"
#include "support/parse_outcome.hpp"

namespace qx {
namespace {

using test::kCallSiteAt;
using test::kToEnd;

// Selects which of three parse functions reads a source, so the accept and reject fixtures can
// each serve all of them.
enum class Entry { Params, Where, Bounds };

// Runs one entry point without recording anything: the parameter list and the where-clause get a
// null output, so these cases judge the verdict, the stopping place and the diagnostic. What the
// parsers record is checked by the separate GenericsTest cases.
test::Outcome run(Entry e, const char* source) {
  return test::run_grammar(source, [e](Parser& p, Cursor& c) {
    switch (e) {
      case Entry::Params: return parse_generic_params(p, c, nullptr);
      case Entry::Where: return parse_where_clause(p, c, nullptr);
      case Entry::Bounds: return parse_bounds(p, c);
    }
    // Reached only with a value outside the enum. It counts as a failed parse and gives the lambda
    // a result on every path.
    return false;
  });
}

struct Accept {
  Entry entry;
  const char* source;
  // Left out, the source must be read to its end. For `<T>= u8` it is 3: the list takes the `>`
  // out of `>=` and leaves the `=` unread.
  int stop = kToEnd;  // byte offset of the first token left unread
};

class GenericsAcceptTest : public ::testing::TestWithParam<Accept> {};

// Reading too far fails a case just as a rejection does, since the caller goes on from the token
// where the construct stopped.
TEST_P(GenericsAcceptTest, ReadsExactlyTheConstruct) {
  const Accept& tc = GetParam();
  EXPECT_TRUE(test::accepted(run(tc.entry, tc.source), tc.stop));
}

// The list is optional, so `T` succeeds with nothing read and stop 0. Bounds may be empty after
// the colon or end in `+`. A const default is a literal, a block or a name; the sum `N + 1` passes
// here because an invisible group wraps it, while the bare form is among the rejected cases.
INSTANTIATE_TEST_SUITE_P(
    Params, GenericsAcceptTest,
    ::testing::Values(
        Accept{Entry::Params, "<>"}, Accept{Entry::Params, "<'a>"},
        Accept{Entry::Params, "<'a: 'b + 'c +, 'b, 'c:>"},
        Accept{Entry::Params, "<T: Clone + ?Sized = u8>"},
        Accept{Entry::Params, "<T:, U: = ()>"},
        Accept{Entry::Params, "<T: for<'a> Fn(&'a u8) -> &'a u8>"},
        Accept{Entry::Params, "<F: FnMut() -> u8 + Send>"},
        Accept{Entry::Params, "<T: Iterator<Item = u8>>"},
        Accept{Entry::Params, "<T: ~const Tr + const Tr + async Fn() + (?Sized)>"},
        Accept{Entry::Params,
               "<const N: usize = { 3 }, const M: i32 = -1, const B: bool = true>"},
        Accept{Entry::Params, "<const N: usize = 3, const M: usize = N,>"},
        Accept{Entry::Params, "<const N: usize = \u27e6N + 1\u27e7>"},
        Accept{Entry::Params, "<#[cfg(x)] T, #[a] #[b] 'a, #[a] const N: u8>"},
        Accept{Entry::Params, "<r#type, union>"},
        // Only one `>` of the closing mark is the list's.
        Accept{Entry::Params, "<T>= u8", 3},
        Accept{Entry::Params, "<T>(x)", 3},
        Accept{Entry::Params, "T", 0}));

// The clause ends quietly at a token that cannot continue it and leaves any complaint to the
// caller. In `where T: Clone U: Copy` the missing comma ends it at `U`, byte 15, and the parse
// still succeeds. `where {}` is valid too, with no predicates at all.
INSTANTIATE_TEST_SUITE_P(
    Where, GenericsAcceptTest,
    ::testing::Values(
        Accept{Entry::Where, "where T: Clone"},
        Accept{Entry::Where, "where 'a: 'b + 'c,"},
        Accept{Entry::Where, "where for<'a> F: Fn(&'a u8)"},
        Accept{Entry::Where, "where Vec<T>: Clone, <T as Tr>::X: Y,"},
        Accept{Entry::Where, "where T::Item: Send + 'static"},
        Accept{Entry::Where, "where [T; 4]: Sized, Self: Sized, T:"},
        Accept{Entry::Where, "where for<'a> &'a T: IntoIterator<Item = &'a u8>"},
        Accept{Entry::Where, "where F: Fn() -> u8 + Send"},
        Accept{Entry::Where, "where \u27e6T\u27e7: \u27e6Tr\u27e7"},
        Accept{Entry::Where, "where T: Clone {}", 15},
        Accept{Entry::Where, "where {}", 6},
        Accept{Entry::Where, "where T: Clone;", 14},
        Accept{Entry::Where, "where T: Tr = u8;", 12},
        Accept{Entry::Where, "where T: Clone U: Copy", 15},
        // A body from a `$body:block` fragment ends the clause.
        Accept{Entry::Where, "where T: Clone, \u27e6{}\u27e7", 16},
        Accept{Entry::Where, "where T: Clone \u27e6{}\u27e7", 15}));

// An empty source is a valid bound list, and a trailing `+` is allowed. Reading stops before `,`,
// `=` or `{`, so `Tr, U` stops at byte 2. An invisible group may hold a single bound or a whole
// `+` list.
INSTANTIATE_TEST_SUITE_P(
    Bounds, GenericsAcceptTest,
    ::testing::Values(Accept{Entry::Bounds, ""},
                      Accept{Entry::Bounds, "'a + Tr + ?Sized +"},
                      Accept{Entry::Bounds, "::a::Tr<u8> + self::Tr + Fn(u8) -> u8"},
                      Accept{Entry::Bounds, "for<'a> Tr<'a> + (for<'b> Tr<'b>)"},
                      Accept{Entry::Bounds, "use<'a, T, Self> + Tr"},
                      Accept{Entry::Bounds, "Tr + \u27e6Send\u27e7"},
                      Accept{Entry::Bounds, "\u27e6Tr + Send\u27e7"},
                      Accept{Entry::Bounds, "Tr, U", 2},
                      Accept{Entry::Bounds, "Tr = u8", 3},
                      Accept{Entry::Bounds, "Tr {}", 3}));

// Unlike the function-definition cases, these give no span length, just the place where the report
// starts.
struct Reject {
  Entry entry;
  const char* source;
  const char* message;
  // Offsets count UTF-8 bytes, and each invisible-group mark takes three. In the wrapped `Tr Send`
  // case, `Tr` therefore starts at 3 and the reported `Send` at 6.
  int at;  // byte offset of the reported token, or kCallSiteAt
};

class GenericsRejectTest : public ::testing::TestWithParam<Reject> {};

TEST_P(GenericsRejectTest, ReportsAtTheOffendingToken) {
  const Reject& tc = GetParam();
  EXPECT_TRUE(test::rejected(run(tc.entry, tc.source), tc.message, tc.at));
}

// The faults sit where the grammar stops fitting, not where the construct began. In `<T: for<'a>>`
// the first `>` closes the binder, so the second, at byte 11, stands where a trait is due. In
// `<'a: T>` a lifetime takes only lifetimes as bounds, so its bound list ends empty and `T` at
// byte 5 is met where a comma or `>` should be.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenericsRejectTest,
    ::testing::Values(
        Reject{Entry::Params, "<1>", "expected generic parameter", 1},
        Reject{Entry::Params, "<fn>", "expected identifier, found keyword `fn`", 1},
        Reject{Entry::Params, "<T U>", "expected `,` or `>`", 3},
        Reject{Entry::Params, "<T", "unexpected end of input, expected `,` or `>`",
               kCallSiteAt},
        Reject{Entry::Params, "<'a: T>", "expected `,` or `>`", 5},
        Reject{Entry::Params, "<const>", "expected identifier", 6},
        Reject{Entry::Params, "<const N>", "expected `:`", 8},
        Reject{Entry::Params, "<const N: u8 = >", "expected a literal, a block or a name",
               15},
        Reject{Entry::Params, "<const N: u8 = N + 1>", "expected `,` or `>`", 17},
        Reject{Entry::Params, "<T: ?>", "expected trait bound", 5},
        Reject{Entry::Params, "<T: for<'a>>", "expected trait bound", 11},
        Reject{Entry::Params, "<T: for 'a Tr>", "expected `<`", 8},
        Reject{Entry::Params, "<T = >", "expected type", 5},
        Reject{Entry::Where, "where T", "unexpected end of input, expected `:`",
               kCallSiteAt},
        Reject{Entry::Where, "where T Clone", "expected `:`", 8},
        Reject{Entry::Where, "where 'a 'b", "expected `:`", 9},
        Reject{Entry::Where, "where T: (Tr Send)", "unexpected token, expected `)`", 13},
        Reject{Entry::Bounds, "\u27e6Tr Send\u27e7", "unexpected token", 6}));

TEST(GenericsTest, RecordsParamsAndTheirCommas) {
  struct Expected {
    bool lifetime;
    // An apostrophe is a token of its own, so a lifetime parameter `'a` has the text `'` here.
    // Attributes belong to the parameter, which is why `#[a] T` starts with `#`.
    const char* text;  // source of the parameter's first token
    // The end is exclusive: `'a` in `<'a, T: Clone, const N: usize>` runs from 1 to 3, where its
    // comma stands. For a last parameter without a comma, the end is the closing `>`.
    int begin, end;    // byte offsets: first token, token after the parameter
    // A trailing comma is recorded with the parameter before it: in `<T, 'a,>` the second
    // parameter has its comma at 6.
    int comma;         // byte offset of its comma, or -1
  };
  struct Case {
    const char* source;
    std::vector<Expected> params;
    int gt;
  };
  const Case cases[] = {
      {"<'a, T: Clone, const N: usize>",
       {{true, "'", 1, 3, 3}, {false, "T", 5, 13, 13}, {false, "const", 15, 29, -1}},
       29},
      {"<T, 'a,>", {{false, "T", 1, 2, 2}, {true, "'", 4, 6, 6}}, 7},
      {"<#[a] T>", {{false, "#", 1, 7, -1}}, 7},
  };
  for (const Case& tc : cases) {
    Generics g;
    const test::Outcome o = test::run_grammar(
        tc.source, [&](Parser& p, Cursor& c) { return parse_generic_params(p, c, &g); });
    // Stops the test on a failed parse, because the token indexes used below mean nothing unless
    // the list was read.
    ASSERT_TRUE(test::accepted(o));
    const test::Lexed& lexed = *o.lexed;
    // The record holds token indexes, not offsets. This goes from the index to the token, from the
    // token to its span, and from there to the first byte.
    auto at = [&](std::uint32_t token) {
      return static_cast<int>(lexed.spans[lexed.table[token].span].begin);
    };
    // An index past the table becomes -2, which equals no expected offset, so the comparison fails
    // instead of reading out of range.
    auto at_or_end = [&](std::uint32_t token) {
      return token < lexed.table.size() ? at(token) : -2;
    };
    EXPECT_TRUE(g.present);
    EXPECT_EQ(at(g.lt), 0);
    EXPECT_EQ(at(g.gt), tc.gt);
    // Must hold before the loop, which indexes the recorded parameters by the expected count.
    ASSERT_EQ(g.params.size(), tc.params.size()) << tc.source;
    for (std::size_t i = 0; i < tc.params.size(); ++i) {
      const GenericParam& gp = g.params[i];
      const Expected& want = tc.params[i];
      SCOPED_TRACE(std::string(tc.source) + " param " + std::to_string(i));
      EXPECT_EQ(gp.lifetime, want.lifetime);
      EXPECT_EQ(lexed.table[gp.begin].text, want.text);
      EXPECT_EQ(at(gp.begin), want.begin);
      EXPECT_EQ(at_or_end(gp.end), want.end);
      EXPECT_EQ(gp.has_comma, want.comma >= 0);
      if (want.comma >= 0) {
        EXPECT_EQ(at(gp.comma), want.comma);
      }
    }
  }
}

TEST(GenericsTest, EmptyListIsPresent) {
  Generics g;
  ASSERT_TRUE(test::accepted(test::run_grammar(
      "<>", [&](Parser& p, Cursor& c) { return parse_generic_params(p, c, &g); })));
  EXPECT_TRUE(g.present);
  EXPECT_TRUE(g.params.empty());
  // Token indexes this time, not byte offsets; for `<>` the two happen to agree.
  EXPECT_EQ(g.lt, 0u);
  EXPECT_EQ(g.gt, 1u);
}

TEST(GenericsTest, RecordsWhereClause) {
  struct Case {
    const char* source;
    bool present;
    bool has_predicates;
    // A trailing comma is part of the clause: `where T: A, {}` ends at byte 12, the brace, and not
    // at the comma at 10.
    int end;  // byte offset of the token after the clause
  };
  const Case cases[] = {
      {"where T: A, {}", true, true, 12},
      {"where T: A {}", true, true, 11},
      {"where {}", true, false, 6},
      {"{}", false, false, 0},
  };
  for (const Case& tc : cases) {
    WhereClause w;
    const test::Outcome o = test::run_grammar(
        tc.source, [&](Parser& p, Cursor& c) { return parse_where_clause(p, c, &w); });
    ASSERT_TRUE(test::accepted(o, tc.end));
    EXPECT_EQ(w.present, tc.present) << tc.source;
    // An absent clause still parses, reading nothing. Its other fields are not compared.
    if (!tc.present) continue;
    EXPECT_EQ(w.has_predicates, tc.has_predicates) << tc.source;
    EXPECT_EQ(w.begin, 0u);
    // Looking up the end token is valid because each source with a clause has a `{` after it; a
    // clause that closed the source would leave no such token.
    EXPECT_EQ(static_cast<int>(o.lexed->spans[o.lexed->table[w.end].span].begin), tc.end)
        << tc.source;
  }
}

TEST(GenericsTest, DeepBoundsFailInsteadOfOverflowing) {
  // Each `for<U: ` opens a parameter list whose bound is the next `for`, so lists and bounds nest
  // in each other 10000 deep. Nothing is ever closed, but the depth limit must be hit before the
  // end of input is.
  const test::Outcome o =
      test::run_grammar("<T: " + test::repeat("for<U: ", 10000), [](Parser& p, Cursor& c) {
        return parse_generic_params(p, c, nullptr);
      });
  EXPECT_FALSE(o.ok);
  // The whole text is compared, so a change of the limit of 512 has to be made here as well.
  EXPECT_EQ(o.message, "nesting too deep: the attribute follows at most 512 levels");
}

}  // namespace
}  // namespace qx
