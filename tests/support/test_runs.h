// utest against the mock service, and the test runs the mock received:
// what the end-to-end tests of recording runs share.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/fs.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/mock_product.h"
#include "support/reports.h"

namespace testing_support {

class TestRunSuite : public MockProductTest {
 protected:
  static std::string readReport(const std::string& name) {
    base::Result<std::string> text = base::ReadFile(reportFile(name));
    EXPECT_TRUE(text.ok()) << text.error().Message();
    return text.ok() ? *text : "";
  }

  // utest against the mock, by default outside any git repository.
  static Outcome utest(std::vector<std::string> args, std::string input = "",
                       std::map<std::string, std::string> env = {}, std::string cwd = "/") {
    Ruvelo r;
    r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
    for (auto& [k, v] : env) r.env[k] = v;
    r.cwd = std::move(cwd);
    args.insert(args.begin(), "utest");
    return r(std::move(args), std::move(input));
  }

  // The bodies of the test runs sent since the requests were last cleared.
  static std::vector<json::Document> sentRuns() {
    std::vector<json::Document> out;
    for (const auto& r : mock().requests()) {
      if (r["method"] == "POST" && r["path"].get<std::string>().ends_with("/test-runs")) {
        out.push_back(*json::Parse(r["body"].get<std::string>()));
      }
    }
    return out;
  }

  static std::vector<std::string> identifiers(const json::Document& run) {
    std::vector<std::string> out;
    for (const auto& r : run["results"]) out.push_back(r["test_identifier"]);
    return out;
  }
};

}  // namespace testing_support
