// A test suite that runs ruvelo against one mock service started for the
// whole suite (a sanitizer-built mock takes a while to start): the demo
// product, read as its owner.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/mock_service.h"
#include "support/process.h"

namespace testing_support {

// What a refusal for the user's role adds to the service's message.
inline constexpr const char* kRoleHint = "\n(not permitted for your role in this product; ask a product owner)\n";

class MockProductTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // One invocation and what it must give.
  struct Case {
    std::vector<std::string> args;
    int code = 0;
    std::string out, err;
  };

  // A command whose -o json output must have the shape of a view record.
  struct ShapeCase {
    std::vector<std::string> args;
    std::function<std::string(std::string_view)> mismatch;  // e.g. ShapeMismatch<ops::DefectDetail>
  };

 protected:
  // Tests that change the service or script faults leave it as seeded.
  void TearDown() override;

  static const MockService& mock() { return *mock_; }
  // ruvelo with the mock as server, the owner's token and the product.
  static Outcome ruvelo(std::vector<std::string> args, const std::string& product = kDemoProduct);
  // The same with this standard input, token and working directory.
  struct As {
    std::string input;
    std::string token = kOwnerToken;
    std::string cwd;
  };
  static Outcome ruvelo(std::vector<std::string> args, const As& as);
  // Runs every case, reporting each difference with its arguments.
  static void expectAll(const std::vector<Case>& cases);
  static void expectShapes(const std::vector<ShapeCase>& cases);
  // The requests since the last clearRequests, each "GET /path?query" with
  // the product's own prefix cut to "/P".
  static std::vector<std::string> requests();
  // The changing requests (all but GET) since the last clearRequests, each
  // "POST /P/path" followed by a blank and the body as received, if any.
  static std::vector<std::string> writes();
  // The product's path below the mock's URL, for faults and direct calls.
  static std::string productPath(const std::string& rest);

 private:
  static std::unique_ptr<MockService> mock_;
};

}  // namespace testing_support
