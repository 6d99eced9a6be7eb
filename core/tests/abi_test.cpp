// The C interface: tables in, records out, and malformed tables refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/abi_tables.hpp"
#include "support/abi_input.hpp"
#include "support/test_lexer.hpp"

namespace qx {
namespace {

struct Call {
  int status;
  std::vector<qx_out_record> records;
  std::string text;
};

using Slots = std::vector<qx_in_token>;

Call call(const TokenTable& args, const TokenTable& item, void (*corrupt)(Slots&) = nullptr) {
  test::AbiInput tables = test::abi_input(args, item);
  if (corrupt) corrupt(tables.item);
  const qx_input in = tables.view();
  qx_output out;
  Call c;
  c.status = qx_expand(&in, &out);
  c.records.assign(out.records, out.records + out.records_length);
  c.text.assign(out.text, out.text_length);
  qx_output_free(&out);
  EXPECT_EQ(out.owner, nullptr);
  return c;
}

TEST(Abi, ExpandsThroughTheCInterface) {
  auto args = test::lex("strlen");
  auto item = test::lex("pub fn len(s: &CStr) -> usize { 0 }");
  Call c = call(args->table, item->table);
  ASSERT_EQ(c.status, QX_OK);
  // Two documentation lines with three trees inside their brackets, the
  // alias with its parentheses, then the function's own tokens.
  ASSERT_FALSE(c.records.empty());
  EXPECT_EQ(c.records[0].kind, QX_OUT_PUNCT);
  EXPECT_EQ(c.records[0].punct, '#');
  EXPECT_EQ(c.records[0].span, kCallSite);
  EXPECT_NE(c.text.find("This corresponds to [`strlen`]"), std::string::npos);
  EXPECT_EQ(c.records.back().kind, QX_OUT_CLOSE);
  int copies = 0;
  for (const qx_out_record& r : c.records) copies += r.kind == QX_OUT_COPY;
  EXPECT_EQ(copies, 11);  // pub fn len s : & CStr - > usize 0
}

TEST(Abi, RefusesMalformedTables) {
  auto args = test::lex("x");
  auto item = test::lex("fn f() { g() }");
  void (*corruptions[])(Slots&) = {
      [](Slots& t) { t[0].end = 0; },                // a leaf ending before itself
      [](Slots& t) { t[3].end = 99; },               // a group past the table
      [](Slots& t) { t[4].end = 7; },                // past its own group
      [](Slots& t) { t[1].kind = 9; },               // no such kind
      [](Slots& t) { t[2].delim = 7; },              // no such delimiter
      [](Slots& t) { t[1].text_offset = 1000; },     // text past the buffer
      [](Slots& t) { t[1].text_length = 0xffffffffu; },  // text running past it
      [](Slots& t) {                                        // offset + length wrapping
        t[0].text_offset = 0xfffffff0u;
        t[0].text_length = 0x20u;
      },
  };
  for (auto corrupt : corruptions) {
    Call c = call(args->table, item->table, corrupt);
    EXPECT_EQ(c.status, QX_INTERNAL_ERROR);
    EXPECT_TRUE(c.records.empty());
    EXPECT_NE(c.text.find("malformed token table"), std::string::npos);
  }
}

TEST(Abi, RefusesMissingTables) {
  const char text[] = "x";
  qx_in_token leaf{};
  leaf.kind = QX_IDENT;
  leaf.text_length = 1;
  leaf.end = 1;
  const qx_input inputs[] = {
      {nullptr, 1, &leaf, 1, &leaf, 1},  // texts promised, none given
      {text, 1, nullptr, 1, &leaf, 1},   // argument tokens promised, none given
      {text, 1, &leaf, 1, nullptr, 1},   // item tokens promised, none given
  };
  for (const qx_input& in : inputs) {
    qx_output out;
    EXPECT_EQ(qx_expand(&in, &out), QX_INTERNAL_ERROR);
    EXPECT_EQ(out.records_length, 0u);
    EXPECT_NE(std::string(out.text, out.text_length).find("malformed token table"),
              std::string::npos);
    qx_output_free(&out);
  }
  qx_output out;
  EXPECT_EQ(qx_expand(nullptr, &out), QX_INTERNAL_ERROR);
  qx_output_free(&out);
  EXPECT_EQ(qx_expand(&inputs[0], nullptr), QX_INTERNAL_ERROR);
}

}  // namespace
}  // namespace qx
