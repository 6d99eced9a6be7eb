#include "support/small_stack.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QX_SANITIZED_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QX_SANITIZED_FRAMES 1
#endif
#endif

namespace qx::test {

// Sanitizers pad every frame (g++'s AddressSanitizer nearly fourfold); the
// budget is meant for the plain build, so a sanitized one gets more.
#ifdef QX_SANITIZED_FRAMES
constexpr std::size_t kFrameGrowth = 8;
#else
constexpr std::size_t kFrameGrowth = 1;
#endif

void run_with_small_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes * kFrameGrowth);
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  int rc = pthread_create(&thread, &attr, trampoline,
                          const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attr);
  ASSERT_EQ(rc, 0);
  pthread_join(thread, nullptr);
}

}  // namespace qx::test
