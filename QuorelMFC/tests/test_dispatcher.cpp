// Placeholder replaced as the dispatcher tests grow.
#include <gtest/gtest.h>
