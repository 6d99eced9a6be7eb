// Runs a test body on a thread with a small stack, so that a parse which
// recursed too deep crashes the test instead of passing by luck.
#pragma once

#include <cstddef>
#include <functional>

namespace qx::test {

void run_with_small_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace qx::test
