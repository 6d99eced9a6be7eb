// Peak heap bytes of one expansion through the C interface, counted by a
// global operator new/delete, and whether everything was freed again.
//
//   alloc_peak FILE   FILE: `// C_NAME` on the first line, then the function
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "abi/quillax_abi.h"
#include "support/abi_input.hpp"
#include "support/test_lexer.hpp"

namespace {

// Every block carries its size in a header, so delete knows what it frees.
constexpr std::size_t kHeader = 16;
// Gates the bookkeeping in take and give. Inside the window, code must release only blocks it also
// took there: a block from before it would be subtracted from `live` without ever having been
// added, and the unsigned count would wrap.
bool counting = false;
std::size_t live = 0;
std::size_t peak = 0;
std::size_t blocks = 0;

// The size is stored even while counting is off, and the caller's pointer lies 16 bytes into the
// malloc block, which keeps 16-byte alignment. `live` counts requested bytes, without the header.
void* take(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) return nullptr;
  *reinterpret_cast<std::size_t*>(p) = n;
  if (counting) {
    live += n;
    ++blocks;
    // A high-water mark: taking 100 and 50, freeing the 100, then taking 30 leaves `live` at 80
    // and `peak` at 150.
    if (live > peak) peak = live;
  }
  return p + kHeader;
}

void give(void* q) {
  // Deleting null is legal, and there is no header in front of it to step back to.
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  if (counting) live -= *reinterpret_cast<std::size_t*>(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
// The size passed in is ignored; the header already has it.
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FUNCTION.rs\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  std::stringstream ss;
  ss << file.rdbuf();
  std::string source = ss.str();
  if (source.rfind("// ", 0) != 0) {
    std::fprintf(stderr, "%s: the first line must be `// C_NAME`\n", argv[1]);
    return 2;
  }
  // For "// strlen\n" the newline is at 9, so 6 characters are taken from position 3. Without a
  // newline the length stays huge and the name runs to the end.
  std::string name = source.substr(3, source.find('\n') - 3);

  auto args = qx::test::lex(name);
  auto item = qx::test::lex(source);
  const qx::test::AbiInput tables = qx::test::abi_input(args->table, item->table);
  const qx_input in = tables.view();

  qx_output out{};
  // Lexing and building the tables come before this point and printing after the window, so
  // neither adds to the figures.
  counting = true;
  int status = qx_expand(&in, &out);
  // Both values must be read before qx_output_free, which releases the storage and resets the
  // record count to 0.
  std::size_t held = live;
  std::size_t records = out.records_length;
  qx_output_free(&out);
  counting = false;

  std::printf("item tokens: %zu, output records: %zu, status %d\n", tables.item.size(), records, status);
  std::printf("peak bytes: %zu (%zu allocations; %zu bytes/token); output held until freed: %zu\n",
              peak, blocks, tables.item.empty() ? 0 : peak / tables.item.size(), held);
  std::printf("live after qx_output_free: %zu%s\n", live, live == 0 ? " (all freed)" : " (LEAK)");
  return status == QX_OK && live == 0 ? 0 : 1;
}
