// A test suite that shares one mock service among its tests, each starting
// from the seed.
#pragma once

#include <gtest/gtest.h>

#include "support/mock_service.h"

namespace testing_support {

class MockSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mock = new MockService(); }
  static void TearDownTestSuite() {
    delete mock;
    mock = nullptr;
  }
  void SetUp() override { mock->reset(); }

  static inline MockService* mock = nullptr;
};

}  // namespace testing_support
