// Expansions on many threads at once give what they give one at a time: the
// core shares nothing between calls. Run under ThreadSanitizer by
// tests/sanitized, which also reports any data race on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "abi/quillax_abi.h"
#include "support/parse_outcome.hpp"
#include "support/test_lexer.hpp"

namespace qx {
namespace {

struct Tables {
  std::string text;
  std::vector<qx_in_token> args;
  std::vector<qx_in_token> item;
};

void append(const TokenTable& table, Tables& t, std::vector<qx_in_token>& out) {
  for (const Token& tok : table.tokens) {
    qx_in_token in{};
    in.kind = static_cast<std::uint8_t>(tok.kind);
    in.delim = static_cast<std::uint8_t>(tok.delim);
    in.flags = (tok.raw ? QX_FLAG_RAW : 0) | (tok.joint ? QX_FLAG_JOINT : 0);
    in.punct = static_cast<std::uint8_t>(tok.punct);
    in.text_offset = static_cast<std::uint32_t>(t.text.size());
    in.text_length = static_cast<std::uint32_t>(tok.text.size());
    t.text.append(tok.text);
    in.span = tok.span;
    in.span_close = tok.span_close;
    in.span_whole = tok.span_whole;
    in.end = tok.end;
    out.push_back(in);
  }
}

// The result with its records flattened to bytes, for comparison.
struct Result {
  int status = -1;
  std::string records;
  std::string text;
  bool operator==(const Result& o) const {
    return status == o.status && records == o.records && text == o.text;
  }
};

Result expand(const Tables& t) {
  qx_input in{t.text.data(), t.text.size(), t.args.data(),
              static_cast<std::uint32_t>(t.args.size()), t.item.data(),
              static_cast<std::uint32_t>(t.item.size())};
  qx_output out;
  Result r;
  r.status = qx_expand(&in, &out);
  r.records.assign(reinterpret_cast<const char*>(out.records),
                   out.records_length * sizeof(qx_out_record));
  r.text.assign(out.text, out.text_length);
  qx_output_free(&out);
  return r;
}

std::vector<Tables> cases() {
  const char* const kSources[][2] = {
      {"strlen", "pub fn len(s: &CStr) -> usize { s.to_bytes().len() }"},
      {"r#type", "/// Doc.\n#[inline] pub(crate) const unsafe fn f<'a, T>(x: &'a T) -> &'a T "
                 "where T: Clone { x }"},
      {"é", "fn g() { let v: Vec<u8> = (0..10).map(|i| i as u8).collect(); }"},
      {"", "fn f() {}"},
      {"fn", "fn f() {}"},
      {"a::b", "fn f() {}"},
      {"x", "struct S;"},
      {"x", "fn f();"},
      {"x", "fn f() { let x = ; }"},
      {"x", "fn f() { match x { A | B => 1, _ => { loop {} } } }"},
      {"x", "async fn f() -> impl Future<Output = ()> { async move { x.await? } }"},
      {"x", "fn f(⟦Vec<u8>⟧) {}"},
      {"x", "fn f() { ⟦a + b⟧ * c }"},
  };
  std::vector<Tables> out;
  for (const auto& s : kSources) {
    Tables t;
    auto a = test::lex(s[0]);
    auto i = test::lex(s[1]);
    append(a->table, t, t.args);
    append(i->table, t, t.item);
    out.push_back(std::move(t));
  }
  // Deep enough to hit the nesting bound, long enough to be a loop.
  for (const std::string& body :
       {test::repeat("(", 600) + "x" + test::repeat(")", 600), test::repeat("a + ", 3000) + "a",
        test::repeat("{", 100) + test::repeat("}", 100)}) {
    Tables t;
    auto a = test::lex("x");
    auto i = test::lex("fn f() { " + body + " }");
    append(a->table, t, t.args);
    append(i->table, t, t.item);
    out.push_back(std::move(t));
  }
  // A malformed table: refused, concurrently too.
  Tables bad = out[0];
  bad.item[1].end = 0;
  out.push_back(std::move(bad));
  return out;
}

TEST(Concurrency, ParallelExpansionsMatchSequentialOnes) {
  const std::vector<Tables> inputs = cases();
  std::vector<Result> expected;
  for (const Tables& t : inputs) expected.push_back(expand(t));
  EXPECT_EQ(expected.back().status, QX_INTERNAL_ERROR);
  EXPECT_EQ(expected.front().status, QX_OK);

  constexpr int kThreads = 16;
  constexpr int kRounds = 32;
  std::atomic<int> mismatches{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      while (!go.load()) std::this_thread::yield();
      // Each thread walks the cases from its own starting point, so
      // different inputs overlap in time.
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < inputs.size(); ++k) {
          std::size_t i = (k + static_cast<std::size_t>(n) * 3) % inputs.size();
          if (!(expand(inputs[i]) == expected[i])) mismatches.fetch_add(1);
        }
      }
    });
  }
  go.store(true);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace qx
