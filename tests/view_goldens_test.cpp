// The views that fetch many things at once, held to what they gave when
// they fetched one thing after another: the output of every view in every
// format, the requests made, and the error reported when requests fail.
// The expected texts live in tests/golden; with RUVELO_UPDATE_GOLDEN=1 the
// test writes them instead of comparing (the .order files, the order of
// one after another, only make sense written by a build that has it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/fs.h"
#include "support/cli.h"
#include "support/mock_service.h"

namespace {

using namespace testing_support;

struct View {
  std::string name;  // the golden files' base name
  std::vector<std::string> args;
};

const std::vector<View>& views() {
  static const std::vector<View> list = {
      {"req-show-FR-1", {"req", "show", "FR-1"}},
      {"req-show-FR-2", {"req", "show", "FR-2"}},
      {"task-show-MT-2", {"task", "show", "MT-2"}},
      {"doc-show-DOC-1", {"doc", "show", "DOC-1"}},
      {"defect-show-DF-1", {"defect", "show", "DF-1"}},
      {"test-show", {"test", "show", "7e57ca01-5e0f-4b7a-9a1d-3c2f1e0d9b8a"}},
      {"capability-show", {"capability", "show", "2e2a4421-12b8-5538-849c-72e2ce608053"}},
      {"context", {"context"}},
      {"campaign-status-active", {"campaign", "status"}},
      {"campaign-status-named", {"campaign", "status", "Release 0.9 regression"}},
      {"export", {"export", "--tasks", "--drafts"}},
  };
  return list;
}

struct Seed {
  std::string name;
  std::vector<std::string> mockArgs;
};

const std::vector<Seed>& seeds() {
  static const std::vector<Seed> list = {
      {"demo", {}},
      {"edge", {"--seed", std::string(RUVELO_FIXTURES) + "/seeds/edge_cases.json"}},
  };
  return list;
}

bool updating() { return std::getenv("RUVELO_UPDATE_GOLDEN") != nullptr; }

std::string goldenPath(const std::string& name) { return std::string(RUVELO_GOLDEN) + "/" + name; }

// The golden file's text, or "" when it is missing.
// A golden not written yet reads as empty.
std::string readGolden(const std::string& name) {
  base::Result<std::string> text = base::ReadFile(goldenPath(name));
  return text.ok() ? *text : "";
}

// Compares text with the golden file, or writes it there when updating.
void expectGolden(const std::string& name, const std::string& text) {
  if (updating()) {
    std::ofstream(goldenPath(name), std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, readGolden(name)) << "differs from " << goldenPath(name);
}

std::string describe(const Outcome& o) {
  return "exit " + std::to_string(o.code) + "\n--- stdout\n" + o.out + "--- stderr\n" + o.err;
}

struct Logged {
  std::string method, path, query;
};

std::vector<Logged> logged(const MockService& mock) {
  std::vector<Logged> list;
  for (const auto& r : mock.requests()) {
    list.push_back({r["method"].get<std::string>(), r["path"].get<std::string>(), r["query"].get<std::string>()});
  }
  return list;
}

std::string line(const Logged& r) { return r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query); }

// The requests in a stable order: one that runs them at once sends them in
// no fixed order, but the same set.
std::string requestSet(const std::vector<Logged>& list) {
  std::vector<std::string> lines;
  for (const Logged& r : list) lines.push_back(line(r));
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ViewGoldens : public ::testing::TestWithParam<Seed> {
 protected:
  void SetUp() override {
    mock_ = std::make_unique<MockService>(MockOptions{.args = GetParam().mockArgs});
    ruvelo_.env = {{"RUVELO_SERVER", mock_->url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
    // Export writes nothing but its output; its folder stays unused.
    ruvelo_.cwd = "/tmp";
  }

  std::unique_ptr<MockService> mock_;
  Ruvelo ruvelo_;
};

TEST_P(ViewGoldens, OutputAndRequestsInEveryFormat) {
  const std::string seed = GetParam().name;
  for (const View& view : views()) {
    for (const char* format : {"table", "md", "json"}) {
      SCOPED_TRACE(view.name + " -o " + format);
      std::vector<std::string> args = view.args;
      args.insert(args.end(), {"-o", format});
      mock_->clearRequests();
      expectGolden(seed + "/" + view.name + "." + format, describe(ruvelo_(args)));
      expectGolden(seed + "/" + view.name + "." + format + ".requests", requestSet(logged(*mock_)));
    }
  }
}

Logged parseLine(const std::string& text) {
  const size_t space = text.find(' '), mark = text.find('?');
  Logged r{text.substr(0, space), text.substr(space + 1, mark == std::string::npos ? mark : mark - space - 1), ""};
  if (mark != std::string::npos) r.query = text.substr(mark + 1);
  return r;
}

// From each request in turn on, every request fails (with an answer that
// names it): the view reports the failure of the first of them that it
// does not pass over, which is the one the one-after-another order meets
// first. That order is the one the golden .order file recorded.
TEST_P(ViewGoldens, FailuresFromEachRequestOn) {
  const std::string seed = GetParam().name;
  for (const View& view : views()) {
    SCOPED_TRACE(view.name);
    const std::string orderFile = seed + "/" + view.name + ".order";
    std::vector<Logged> order;
    if (updating()) {
      mock_->clearRequests();
      ASSERT_EQ(ruvelo_(view.args).code, 0);
      order = logged(*mock_);
      std::string text;
      for (const Logged& r : order) text += line(r) + "\n";
      expectGolden(orderFile, text);
    } else {
      std::stringstream text(readGolden(orderFile));
      for (std::string l; std::getline(text, l);) order.push_back(parseLine(l));
      ASSERT_FALSE(order.empty()) << "missing golden file " << goldenPath(orderFile);
    }
    std::string report;
    for (size_t i = 0; i < order.size(); ++i) {
      mock_->clearFaults();
      for (size_t j = i; j < order.size(); ++j) {
        const Logged& r = order[j];
        mock::Fault f{.Method = r.method, .Path = r.path, .Query = r.query, .Times = 1, .Status = 400};
        f.Body = R"({"error":{"code":"bad_request","message":"fault on )" + line(r) + R"("}})";
        mock_->fault(f);
      }
      const Outcome o = ruvelo_(view.args);
      report += "from " + line(order[i]) + " on -> exit " + std::to_string(o.code) + ": " + o.err;
    }
    mock_->clearFaults();
    expectGolden(seed + "/" + view.name + ".faults", report);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ViewGoldens, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<Seed>& info) { return info.param.name; });

}  // namespace
