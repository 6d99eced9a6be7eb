// Figures for the cost of one expansion, from the lexed token tables to the
// finished output records: a typical small wrapper and a long function.
#include <benchmark/benchmark.h>

#include <string>

#include "expand/corresponds.hpp"
#include "support/test_lexer.hpp"

namespace {

const char* kWrapper = R"(
/// Length of a C string.
#[inline]
pub fn len<'a, T: AsRef<CStr> + ?Sized>(s: &'a T) -> usize where T: 'a {
    // SAFETY: a `CStr` is terminated.
    unsafe { sys::strlen(s.as_ref().as_ptr()) as usize }
}
)";

// Each round adds two lines, a `let` with a match and an `if`, so 100 gives 200 body lines and the
// source grows linearly with the argument.
std::string long_function(int statements) {
  std::string body = "pub fn f(x: &mut Vec<u8>) -> Result<u32, Error> {\n";
  for (int i = 0; i < statements; ++i) {
    body += "    let v = match x.get(" + std::to_string(i) +
            ") { Some(&b) if b > 3 => b as u32 * 2 + 1, Some(_) => 0, None => return Err(Error::new()) };\n";
    body += "    if v != 0 { x.push((v % 256) as u8); } else { x.iter().map(|c| c + 1).for_each(drop); }\n";
  }
  return body + "    Ok(0)\n}\n";
}

// Lexing happens once, outside the timed loop. The builder is made anew in each iteration, so
// growing its buffers from empty and freeing them is part of the measured cost.
void expand(benchmark::State& state, const std::string& source) {
  auto args = qx::test::lex("strlen");
  auto item = qx::test::lex(source);
  for (auto _ : state) {
    qx::TokenBuilder out;
    qx::expand_corresponds(args->table, item->table, out);
    // Keeps the compiler from dropping the expansion as unused work.
    benchmark::DoNotOptimize(out.records().data());
  }
  state.counters["tokens"] = static_cast<double>(item->table.size());
  // kIsRate divides the total by the elapsed time: 1000 tokens over 500 iterations in 0.1 s give
  // 5,000,000 tokens/s.
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(item->table.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_SmallWrapper(benchmark::State& state) { expand(state, kWrapper); }
void BM_LongFunction(benchmark::State& state) {
  expand(state, long_function(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(BM_SmallWrapper);
// Two sizes a factor of ten apart: if the cost is linear in the item, tokens/s stays about the
// same.
BENCHMARK(BM_LongFunction)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
