/*
 * An empty test that passes once run/ranges_reader.h compiles and links.
 */
#include <gtest/gtest.h>

#include "run/ranges_reader.h"

TEST(Placeholder, Builds) {}
