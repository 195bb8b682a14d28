/*
 * Runs the two set-up functions on real files in temporary directories and compares the path and
 * state they return with what is then on disk. Each test walks a table of cases and asks for a
 * directory per case, so one case does not see another's files. Successful results are compared as
 * whole texts, which also fixes key order, indentation and line feeds.
 */
#include "cli/agent_setup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "cli/agent_guide.h"

namespace cli {
namespace {

using base::testing::TempDir;
using base::testing::WriteTextFile;

std::string readText(const std::string& path) { return *base::ReadFile(path); }

// The entry as the written file shows it: keys come out sorted, so args precedes command although
// the code builds them the other way round. The later lines carry the indentation of their depth;
// the first has none, as the expected texts supply its four spaces.
constexpr const char* kEntry = R"("ruvelo": {
      "args": [
        "mcp",
        "--read-only"
      ],
      "command": "ruvelo"
    })";

TEST(WriteMCPConfig, CreatesOrMergesKeepingEverythingElse) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file
    bool force;
    std::string state;
    std::string after;  // empty: the file as before
  };
  const std::string onlyRuvelo = std::string("{\n  \"mcpServers\": {\n    ") + kEntry + "\n  }\n}\n";
  const std::vector<Case> cases = {
      {"no file", std::nullopt, false, "created", onlyRuvelo},
      {"blank file", " \n\t", false, "updated", onlyRuvelo},
      {"null servers", R"({"mcpServers": null})", false, "updated", onlyRuvelo},
      {"other keys and servers stay, re-indented in key order",
       R"({"z": [1, 2.5, "<&>"], "mcpServers": {"other": {"command": "x", "env": {"B": "1", "A": "é"}}}, "a": true})",
       false, "updated",
       std::string("{\n  \"a\": true,\n  \"mcpServers\": {\n    \"other\": {\n      \"command\": \"x\",\n      \"env\": "
                   "{\n        \"A\": \"é\",\n        \"B\": \"1\"\n      }\n    },\n    ") +
           kEntry + "\n  },\n  \"z\": [\n    1,\n    2.5,\n    \"<&>\"\n  ]\n}\n"},
      {"an entry is kept", R"({"mcpServers": {"ruvelo": {"command": "/opt/ruvelo"}}})", false, "kept", ""},
      {"force replaces the entry only", R"({"mcpServers": {"ruvelo": {"command": "/opt/ruvelo"}, "b": {}}})", true,
       "updated", std::string("{\n  \"mcpServers\": {\n    \"b\": {},\n    ") + kEntry + "\n  }\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = TempDir();
    const std::string path = base::JoinPath(dir, ".mcp.json");
    if (c.before) WriteTextFile(path, *c.before);
    // The first host has no folder, so its file sits directly in dir, and it is untyped, so the
    // expected entry has no type key.
    base::Result<agentFile> r = writeMCPConfig(dir, kAgentHosts[0], c.force);
    ASSERT_TRUE(r.ok()) << r.error().Message();
    EXPECT_EQ(r->File, path);
    EXPECT_EQ(r->State, c.state);
    // An empty after stands for an untouched file. The case without a before spells out its after,
    // so the empty optional is not dereferenced.
    EXPECT_EQ(readText(path), c.after.empty() ? *c.before : c.after);
  }
}

TEST(WriteMCPConfig, RefusesWhatItCannotMergeAndLeavesItAlone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\"mcpServers\": {", " is not valid JSON: "},
      {"[1]", " is not valid JSON: the document is an array, not an object"},
      {R"({"mcpServers": ["ruvelo"]})", ": mcpServers is not an object: it is an array"},
      {R"({"mcpServers": "ruvelo"})", ": mcpServers is not an object: it is a string"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const std::string dir = TempDir();
    const std::string path = base::JoinPath(dir, ".mcp.json");
    WriteTextFile(path, text);
    // Passes force to show its limit: it replaces an existing ruvelo entry, but does not push
    // through a file that cannot be merged.
    base::Result<agentFile> r = writeMCPConfig(dir, kAgentHosts[0], true);
    ASSERT_FALSE(r.ok());
    // Only the start is compared, because for broken JSON the parser's own reason follows.
    EXPECT_EQ(r.error().Message().substr(0, path.size() + message.size()), path + message);
    EXPECT_EQ(readText(path), text);
  }
}

TEST(AppendAgentGuide, PicksTheFileAndAppendsOnce) {
  const std::string guide = std::string(kAgentGuideMarker) + "\n" + agentGuide();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // before
    std::string target, state, after;
  };
  // The state depends on content, not on existence: an empty CLAUDE.md is chosen, yet reports
  // created because there was no text to append to. A blank line separates old text from the
  // marker, so "# Agents" gains two line feeds, one to end its line and one for the gap, while "c"
  // with its line feed gains one.
  const std::vector<Case> cases = {
      {"neither file", {}, "AGENTS.md", "created", guide},
      {"only AGENTS.md, no final line feed", {{"AGENTS.md", "# Agents"}}, "AGENTS.md", "appended",
       "# Agents\n\n" + guide},
      {"CLAUDE.md wins", {{"AGENTS.md", "a\n"}, {"CLAUDE.md", "c\n"}}, "CLAUDE.md", "appended", "c\n\n" + guide},
      {"empty CLAUDE.md", {{"CLAUDE.md", ""}}, "CLAUDE.md", "created", guide},
      {"marker anywhere keeps the file", {{"AGENTS.md", "old <!-- ruvelo:agent-guide --> text"}}, "AGENTS.md",
       "kept", "old <!-- ruvelo:agent-guide --> text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = TempDir();
    for (const auto& [name, text] : c.files) WriteTextFile(dir + "/" + name, text);
    base::Result<agentFile> r = appendAgentGuide(dir);
    ASSERT_TRUE(r.ok()) << r.error().Message();
    EXPECT_EQ(r->File, base::JoinPath(dir, c.target));
    EXPECT_EQ(r->State, c.state);
    EXPECT_EQ(readText(r->File), c.after);
    struct stat st {};
    ASSERT_EQ(stat(r->File.c_str(), &st), 0);
    if (c.state == "created" && !base::testing::OnWindows()) {
      EXPECT_EQ(st.st_mode & 0777, 0644 & ~umask(umask(0)));
    }
  }
}

}  // namespace
}  // namespace cli
