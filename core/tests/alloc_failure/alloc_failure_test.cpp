#include <gtest/gtest.h>
TEST(AllocFailure, Placeholder) {}
