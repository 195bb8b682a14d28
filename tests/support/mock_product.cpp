/*
 * Shares one mock service among the tests of a suite and runs ruvelo against it through
 * environment variables. SetUpTestSuite starts the service, each test's TearDown puts it back to
 * its seed, and TearDownTestSuite stops it. The helpers run tables of commands or turn the
 * service's request log into short strings that a test can compare.
 */
#include "support/mock_product.h"

#include "support/cli.h"

namespace testing_support {
namespace {

// The arguments as a reader of a failure wants to see them.
std::string commandLine(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& a : args) joined += (joined.empty() ? "" : " ") + a;
  return joined;
}

// A logged request's path with the product's own prefix cut to "/P".
std::string shortPath(const json::Document& request) {
  const std::string prefix = "/api/v1/products/" + std::string(kDemoProduct);
  std::string path = request["path"].get<std::string>();
  // Only a match at the very start counts: the demo product's ".../defects" becomes "/P/defects",
  // while another product's path stays whole.
  if (path.rfind(prefix, 0) == 0) path = "/P" + path.substr(prefix.size());
  return path;
}

}  // namespace

std::unique_ptr<MockService> MockProductTest::mock_;

void MockProductTest::SetUpTestSuite() { mock_ = std::make_unique<MockService>(); }

void MockProductTest::TearDownTestSuite() { mock_.reset(); }

// A suite that overrides TearDown must call this one too, or its changes and faults leak into the
// next test.
void MockProductTest::TearDown() { mock_->reset(); }

Outcome MockProductTest::ruvelo(std::vector<std::string> args, const std::string& product) {
  Ruvelo r;
  r.env = {{"RUVELO_SERVER", mock_->url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", product}};
  return r(std::move(args));
}

Outcome MockProductTest::ruvelo(std::vector<std::string> args, const As& as) {
  Ruvelo r;
  r.env = {{"RUVELO_SERVER", mock_->url()}, {"RUVELO_TOKEN", as.token}, {"RUVELO_PRODUCT", kDemoProduct}};
  r.cwd = as.cwd;
  return r(std::move(args), as.input);
}

// The checks are EXPECTs, so one failing case does not hide the rest. The service is not reset
// between cases, so a case sees what earlier ones changed.
void MockProductTest::expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string joined = commandLine(c.args);
    const Outcome o = ruvelo(c.args);
    EXPECT_EQ(o.code, c.code) << joined << "\n" << o.err;
    EXPECT_EQ(o.out, c.out) << joined;
    EXPECT_EQ(o.err, c.err) << joined;
  }
}

void MockProductTest::expectShapes(const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) {
    const std::string joined = commandLine(c.args);
    std::vector<std::string> args = c.args;
    // Cases leave out the output flag, as it is added here; the label in a failure shows the
    // arguments without it.
    args.insert(args.end(), {"-o", "json"});
    const Outcome o = ruvelo(args);
    EXPECT_EQ(o.code, 0) << joined << "\n" << o.err;
    EXPECT_EQ(c.mismatch(o.out), "") << joined;
  }
}

std::vector<std::string> MockProductTest::requests() {
  std::vector<std::string> out;
  for (const auto& r : mock_->requests()) {
    const std::string query = r["query"].get<std::string>();
    out.push_back(r["method"].get<std::string>() + " " + shortPath(r) + (query.empty() ? "" : "?" + query));
  }
  return out;
}

// Unlike requests(), this drops the query and shows the body.
std::vector<std::string> MockProductTest::writes() {
  std::vector<std::string> out;
  for (const auto& r : mock_->requests()) {
    const std::string method = r["method"].get<std::string>();
    if (method == "GET") continue;
    const std::string body = r["body"].get<std::string>();
    out.push_back(method + " " + shortPath(r) + (body.empty() ? "" : " " + body));
  }
  return out;
}

// rest brings its own leading slash, as in "/defects"; an empty rest gives the product itself.
std::string MockProductTest::productPath(const std::string& rest) {
  return "/api/v1/products/" + std::string(kDemoProduct) + rest;
}

}  // namespace testing_support
