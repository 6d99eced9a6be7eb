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
#include "support/abi_input.hpp"
#include "support/parse_outcome.hpp"
#include "support/test_lexer.hpp"

namespace qx {
namespace {

using test::AbiInput;

// The result with its records flattened to bytes, for comparison.
struct Result {
  int status = -1;
  std::string records;
  std::string text;
  bool operator==(const Result& o) const {
    return status == o.status && records == o.records && text == o.text;
  }
};

Result expand(const AbiInput& t) {
  const qx_input in = t.view();
  qx_output out;
  Result r;
  r.status = qx_expand(&in, &out);
  r.records.assign(reinterpret_cast<const char*>(out.records),
                   out.records_length * sizeof(qx_out_record));
  r.text.assign(out.text, out.text_length);
  qx_output_free(&out);
  return r;
}

std::vector<AbiInput> cases() {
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
  std::vector<AbiInput> out;
  for (const auto& s : kSources) {
    auto a = test::lex(s[0]);
    auto i = test::lex(s[1]);
    out.push_back(test::abi_input(a->table, i->table));
  }
  // Deep enough to hit the nesting bound, long enough to be a loop.
  for (const std::string& body :
       {test::repeat("(", 600) + "x" + test::repeat(")", 600), test::repeat("a + ", 3000) + "a",
        test::repeat("{", 100) + test::repeat("}", 100)}) {
    auto a = test::lex("x");
    auto i = test::lex("fn f() { " + body + " }");
    out.push_back(test::abi_input(a->table, i->table));
  }
  // A malformed table: refused, concurrently too.
  AbiInput bad = out[0];
  bad.item[1].end = 0;
  out.push_back(std::move(bad));
  return out;
}

TEST(Concurrency, ParallelExpansionsMatchSequentialOnes) {
  const std::vector<AbiInput> inputs = cases();
  std::vector<Result> expected;
  for (const AbiInput& t : inputs) expected.push_back(expand(t));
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
