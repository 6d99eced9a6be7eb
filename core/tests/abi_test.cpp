// The C interface: tables in, records out, and malformed tables refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/abi_tables.hpp"
#include "support/test_lexer.hpp"

namespace qx {
namespace {

// A lexed table in the interface's form; texts go into one buffer.
struct AbiTable {
  std::vector<qx_in_token> tokens;
};

AbiTable to_abi(const TokenTable& table, std::string& text) {
  AbiTable out;
  for (const Token& t : table.tokens) {
    qx_in_token in{};
    in.kind = static_cast<std::uint8_t>(t.kind);
    in.delim = static_cast<std::uint8_t>(t.delim);
    in.flags = (t.raw ? QX_FLAG_RAW : 0) | (t.joint ? QX_FLAG_JOINT : 0);
    in.punct = static_cast<std::uint8_t>(t.punct);
    in.text_offset = static_cast<std::uint32_t>(text.size());
    in.text_length = static_cast<std::uint32_t>(t.text.size());
    text.append(t.text);
    in.span = t.span;
    in.span_close = t.span_close;
    in.span_whole = t.span_whole;
    in.end = t.end;
    out.tokens.push_back(in);
  }
  return out;
}

struct Call {
  int status;
  std::vector<qx_out_record> records;
  std::string text;
};

Call call(const TokenTable& args, const TokenTable& item,
          void (*corrupt)(AbiTable&) = nullptr) {
  std::string text;
  AbiTable a = to_abi(args, text);
  AbiTable i = to_abi(item, text);
  if (corrupt) corrupt(i);
  qx_input in{text.data(), text.size(), a.tokens.data(),
              static_cast<std::uint32_t>(a.tokens.size()), i.tokens.data(),
              static_cast<std::uint32_t>(i.tokens.size())};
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
  void (*corruptions[])(AbiTable&) = {
      [](AbiTable& t) { t.tokens[0].end = 0; },                // a leaf ending before itself
      [](AbiTable& t) { t.tokens[3].end = 99; },               // a group past the table
      [](AbiTable& t) { t.tokens[4].end = 7; },                // past its own group
      [](AbiTable& t) { t.tokens[1].kind = 9; },               // no such kind
      [](AbiTable& t) { t.tokens[2].delim = 7; },              // no such delimiter
      [](AbiTable& t) { t.tokens[1].text_offset = 1000; },     // text past the buffer
      [](AbiTable& t) { t.tokens[1].text_length = 0xffffffffu; },  // text running past it
      [](AbiTable& t) {                                        // offset + length wrapping
        t.tokens[0].text_offset = 0xfffffff0u;
        t.tokens[0].text_length = 0x20u;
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
