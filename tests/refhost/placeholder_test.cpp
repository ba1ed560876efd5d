/*
 * A test that passes whenever the program builds and runs.
 */
#include <gtest/gtest.h>
TEST(Placeholder, Works) { EXPECT_TRUE(true); }
