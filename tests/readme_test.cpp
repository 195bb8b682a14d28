// README.md as its reader meets it: every ruvelo command line it shows
// parses, the output it shows is what ruvelo prints for the demo product,
// and the .mcp.json it shows is the file that init --agents writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "base/text.h"
#include "support/examples.h"
#include "support/mock_product.h"
#include "support/reports.h"

namespace {

using namespace testing_support;

// README.md: its fenced code blocks, each as its lines, and the prose
// around them.
struct Readme {
  std::string prose;
  std::vector<std::vector<std::string>> blocks;
};

const Readme& readme() {
  static const Readme parsed = [] {
    Readme r;
    const base::Result<std::string> text = base::ReadFile(std::string(RUVELO_SOURCE_DIR) + "/README.md");
    EXPECT_TRUE(text.ok());
    bool inBlock = false;
    for (const std::string& line : base::Split(text.ok() ? *text : "", "\n")) {
      if (line.starts_with("```")) {
        if (!inBlock) r.blocks.emplace_back();
        inBlock = !inBlock;
      } else if (inBlock) {
        r.blocks.back().push_back(line);
      } else {
        r.prose += line + "\n";
      }
    }
    return r;
  }();
  return parsed;
}

// A "$ ruvelo …" line of a code block with the output shown below it: the
// block's lines up to the next "$ " line.
struct Shown {
  std::string command;
  std::vector<std::string> output;
};

std::vector<Shown> shownOutputs() {
  std::vector<Shown> out;
  for (const std::vector<std::string>& block : readme().blocks) {
    Shown* current = nullptr;
    for (const std::string& line : block) {
      if (line.starts_with("$ ")) {
        current = line.starts_with("$ ruvelo ") ? &out.emplace_back(Shown{line.substr(2), {}}) : nullptr;
      } else if (current != nullptr) {
        current->output.push_back(line);
      }
    }
  }
  std::erase_if(out, [](const Shown& s) { return s.output.empty(); });
  return out;
}

// Whether the output reads as shown, where a line "…" stands for lines
// left out.
bool matches(const std::string& output, const std::vector<std::string>& shown) {
  std::vector<std::string> lines = base::Split(output, "\n");
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::vector<std::vector<std::string>> pieces(1);
  for (const std::string& line : shown) {
    if (line == "…") {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(line);
    }
  }
  if (pieces.size() == 1) return lines == pieces[0];
  const auto at = [&](size_t pos, const std::vector<std::string>& piece) {
    return pos + piece.size() <= lines.size() && std::equal(piece.begin(), piece.end(), lines.begin() + pos);
  };
  if (!at(0, pieces.front())) return false;
  size_t pos = pieces.front().size();
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    while (pos + pieces[i].size() <= lines.size() && !at(pos, pieces[i])) ++pos;
    if (!at(pos, pieces[i])) return false;
    pos += pieces[i].size();
  }
  return lines.size() >= pos + pieces.back().size() && at(lines.size() - pieces.back().size(), pieces.back());
}

TEST(Readme, EveryCommandLineParses) {
  std::vector<std::string> lines = codeSpans(readme().prose);
  for (const std::vector<std::string>& block : readme().blocks) lines.insert(lines.end(), block.begin(), block.end());
  const ExampleCheck examples = checkExamples(lines);
  EXPECT_EQ(examples.problems, std::vector<std::string>{});
  EXPECT_GE(examples.commands, 25);
  EXPECT_EQ(unknownFlags(codeSpans(readme().prose)), std::vector<std::string>{});
}

TEST(Readme, ShownOutputMayLeaveLinesOut) {
  const std::string output = "a\nb\nc\nd\n";
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"a", "b", "c", "d"}, true},
      {{"a", "b", "c"}, false},
      {{"a", "…"}, true},
      {{"a", "…", "c", "…"}, true},
      {{"a", "…", "d"}, true},
      {{"…", "c", "d"}, true},
      {{"b", "…"}, false},
      {{"a", "…", "c"}, false},
      {{"a", "…", "b", "…", "b", "…"}, false},
      {{"a", "b", "…", "b", "c", "d"}, false},
  };
  for (const auto& [shown, want] : cases) {
    EXPECT_EQ(matches(output, shown), want) << base::Join(shown, "|");
  }
}

class ReadmeWithDemo : public MockProductTest {};

TEST_F(ReadmeWithDemo, ShownOutputIsWhatRuveloPrints) {
  const std::vector<Shown> shown = shownOutputs();
  // Run in README's order as a developer, who may make the write shown,
  // from the checkout, where the report files it names are.
  for (const Shown& s : shown) {
    const std::vector<std::string> words = shellWords(s.command);
    const Outcome o = ruvelo(std::vector<std::string>(words.begin() + 1, words.end()),
                             As{.token = kDeveloperToken, .cwd = RUVELO_SOURCE_DIR});
    EXPECT_TRUE(matches(o.out + o.err, s.output)) << s.command << " printed:\n" << o.out << o.err;
  }
  for (const std::string quickStart : {"req list", "req show FR-2 -o md", "context"}) {
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Shown& s) {
      return s.command.starts_with("ruvelo " + quickStart);
    })) << quickStart;
  }
}

// The CI recipes name the server beside the token, so that a run in a
// checkout whose .ruvelo.json names the same server gives no warning; a
// recipe without it would.
TEST_F(ReadmeWithDemo, CiRecipesSendTheTokenWithoutAWarning) {
  const std::string repo = base::testing::TempDir();
  base::testing::MakeDir(repo + "/.git");
  base::testing::WriteTextFile(repo + "/.ruvelo.json", "{\"server\": \"" + mock().url() + "\", \"product\": \"" +
                                                       std::string(kDemoProduct) + "\"}\n");
  size_t recipes = 0;
  for (const std::vector<std::string>& block : readme().blocks) {
    const std::string text = base::Join(block, "\n");
    const bool pipeline = text.find("  env:") != std::string::npos || text.find("  script:") != std::string::npos;
    if (text.find("ruvelo utest") == std::string::npos || !pipeline) continue;
    ++recipes;
    EXPECT_NE(text.find("RUVELO_SERVER: https://ruvelo.example.com"), std::string::npos) << text;
  }
  EXPECT_EQ(recipes, 2u);

  const std::string report = reportFile("go-test.json");
  Ruvelo r;
  r.cwd = repo;
  r.env = {{"RUVELO_TOKEN", kDeveloperToken}, {"RUVELO_SERVER", mock().url()}};
  const Outcome recipe = r({"utest", "--env", "linux-amd64", "--dry-run", report});
  EXPECT_EQ(recipe.code, 0) << recipe.err;
  EXPECT_EQ(recipe.err.find("warning"), std::string::npos) << recipe.err;
  r.env.erase("RUVELO_SERVER");
  EXPECT_NE(r({"utest", "--env", "linux-amd64", "--dry-run", report}).err.find("ruvelo: warning: sending the token"),
            std::string::npos);
}

TEST_F(ReadmeWithDemo, McpJsonIsWhatInitAgentsWrites) {
  const std::string repo = base::testing::TempDir();
  base::testing::MakeDir(repo + "/.git");
  const Outcome o = ruvelo({"init", "--agents"}, As{.token = kDeveloperToken, .cwd = repo});
  ASSERT_EQ(o.code, 0) << o.err;
  const auto& blocks = readme().blocks;
  const auto shown = std::find_if(blocks.begin(), blocks.end(), [](const std::vector<std::string>& b) {
    return !b.empty() && b[0] == "{" && base::Join(b, "\n").find("\"mcpServers\"") != std::string::npos;
  });
  ASSERT_NE(shown, blocks.end());
  EXPECT_EQ(base::Join(*shown, "\n") + "\n", *base::ReadFile(repo + "/.mcp.json"));
}

}  // namespace
