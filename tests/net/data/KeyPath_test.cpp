#include "net/data/KeyPath.h"

#include <gtest/gtest.h>

TEST(KeyPath, placeholder) {}
