// Allocation failure anywhere in an expansion: the C interface answers with
// QX_INTERNAL_ERROR, and nothing it allocated outlives qx_output_free.
//
// This executable replaces the global operator new with one that can be told
// to throw std::bad_alloc from the k-th allocation on; each case sweeps k
// over every allocation its expansion makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "abi/quillax_abi.h"
#include "support/abi_input.hpp"
#include "support/test_lexer.hpp"

// The replacements below pair operator new with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Only the test's thread allocates while a failure is armed.
long g_countdown = -1;     // allocations left before failing; -1: never fail
bool g_keep_failing = false;  // after the first failure, fail every later one
long g_allocations = 0;    // made so far
long g_live = 0;           // allocated and not yet freed

void* allocate(std::size_t size) {
  if (g_countdown == 0) {
    if (!g_keep_failing) g_countdown = -1;
    return nullptr;
  }
  if (g_countdown > 0) --g_countdown;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p) {
    ++g_allocations;
    ++g_live;
  }
  return p;
}

void release(void* p) {
  if (!p) return;
  --g_live;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace qx {
namespace {

using test::AbiInput;

struct Outcome {
  int status;
  std::size_t records;
  std::string text;
  long allocations;  // made by the call
  long leaked;       // still live after qx_output_free
};

// One expansion with failure armed at allocation `fail_at` (-1: none).
Outcome expand(const AbiInput& t, long fail_at, bool keep_failing) {
  const qx_input in = t.view();
  qx_output out;
  Outcome o{};
  o.text.reserve(1 << 16);  // so that copying the text allocates nothing
  const long live = g_live;
  const long before = g_allocations;
  g_keep_failing = keep_failing;
  g_countdown = fail_at;
  o.status = qx_expand(&in, &out);
  g_countdown = -1;
  o.allocations = g_allocations - before;
  o.records = out.records_length;
  o.text.assign(out.text, out.text_length);
  qx_output_free(&out);
  o.leaked = g_live - live;
  return o;
}

AbiInput tables(const char* args, const char* item) {
  auto a = test::lex(args);
  auto i = test::lex(item);
  return test::abi_input(a->table, i->table);
}

struct Case {
  const char* name;
  const char* args;
  const char* item;
};

const Case kCases[] = {
    {"function", "strlen",
     "/// Doc.\n#[inline] pub unsafe fn len<'a, T: Clone>(s: &'a [T]) -> usize where T: "
     "Default { let n = s.len(); match n { 0 => 0, _ => n + 1 } }"},
    {"argument error", "a::b", "fn f() {}"},
    {"item error", "strlen", "struct S { x: u8 }"},
    {"malformed item", "strlen", "fn f() { let x = ; }"},
};

class AllocationFailure : public ::testing::TestWithParam<Case> {};

TEST_P(AllocationFailure, EveryAllocationFailsCleanly) {
  const Case& c = GetParam();
  AbiInput t = tables(c.args, c.item);
  Outcome whole = expand(t, -1, false);
  ASSERT_EQ(whole.status, QX_OK);
  ASSERT_EQ(whole.leaked, 0);
  ASSERT_GT(whole.allocations, 0);
  for (bool keep_failing : {false, true}) {
    for (long k = 0; k < whole.allocations; ++k) {
      Outcome o = expand(t, k, keep_failing);
      SCOPED_TRACE(::testing::Message() << "allocation " << k << " of " << whole.allocations
                                        << (keep_failing ? ", and all after it" : ""));
      EXPECT_EQ(o.status, QX_INTERNAL_ERROR);
      EXPECT_EQ(o.records, 0u);
      EXPECT_EQ(o.leaked, 0);
      // With memory back, the description says what failed.
      if (!keep_failing) {
        EXPECT_NE(o.text.find("internal failure in the core"), std::string::npos);
      }
    }
  }
  // And the next expansion is unharmed.
  Outcome again = expand(t, -1, false);
  EXPECT_EQ(again.status, QX_OK);
  EXPECT_EQ(again.records, whole.records);
  EXPECT_EQ(again.text, whole.text);
}

INSTANTIATE_TEST_SUITE_P(Expansions, AllocationFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (*p != ' ') name += *p;
                           }
                           return name;
                         });

}  // namespace
}  // namespace qx
