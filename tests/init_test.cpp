// init and agent-guide against the mock service: where .ruvelo.json goes,
// how the product is chosen, and the agent files that --agents adds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/console.h"
#include "support/mock_suite.h"

namespace {

using namespace testing_support;
using base::testing::DirEntries;
using base::testing::MakeDir;
using base::testing::TempDir;
using base::testing::WriteTextFile;

// Runs init in a made-up repository and checks which files appear, what they hold byte for byte,
// and what is reported on each stream. SetUp starts the binary two folders below the root, with a
// server and a token but no product, so init has to find the root and settle the product by
// itself. Tests change the token to change how many products are visible, and plant files, folders
// or links to steer the rest. With --agents the work has a fixed order that several tests rely on:
// .ruvelo.json, then the MCP configuration, then the guide, stopping at the first failure.
class Init : public MockSuite {
 protected:
  // The base class goes first because the environment below needs the mock's address.
  void SetUp() override {
    MockSuite::SetUp();
    repo = TempDir();
    // An empty .git folder is enough to mark the root; no real git repository is needed.
    MakeDir(repo + "/.git");
    MakeDir(repo + "/src/cli");
    ruvelo.cwd = repo + "/src/cli";
    ruvelo.env = {{"RUVELO_SERVER", mock->url()}, {"RUVELO_TOKEN", kDeveloperToken}};  // bob sees one product
  }

  // A failed read gives "(missing)", which the tests also use to prove that a file was not
  // written.
  static std::string read(const std::string& path) {
    base::Result<std::string> text = base::ReadFile(path);
    return text.ok() ? *text : "(missing)";
  }

  // The repository's file name as ruvelo names it, and as a JSON string.
  std::string shown(const std::string& name) const { return ShownPath(repo + "/" + name); }
  std::string shownJSON(const std::string& name) const { return json::Dump(json::Value(shown(name)), false); }

  // The whole file, so an additional key would fail the comparison. The token in particular must
  // not end up in it.
  std::string repoFile(const std::string& product = kDemoProduct) const {
    return "{\n  \"server\": \"" + mock->url() + "\",\n  \"product\": \"" + product + "\"\n}\n";
  }

  Ruvelo ruvelo;
  std::string repo;
};

TEST_F(Init, WritesTheRepositoryFileAtTheRootOfTheRepository) {
  auto o = ruvelo({"init"});
  ASSERT_EQ(o.code, 0) << o.err;
  // The remark about the choice goes to standard error, which leaves standard output to the
  // result.
  EXPECT_EQ(o.err, "Using the only product available: Tally\n");
  EXPECT_EQ(o.out, "File:     " + shown(".ruvelo.json") + "\nServer:   " + mock->url() + "\nProduct:  Tally (" +
                       kDemoProduct + ")\n");
  EXPECT_EQ(read(repo + "/.ruvelo.json"), repoFile());

  o = ruvelo({"init"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: " + shown(".ruvelo.json") + " already exists (use --force to overwrite)\n");

  // --dir is taken below the working directory; outside a repository the
  // working directory is the place.
  o = ruvelo({"init", "--dir", "sub"});
  EXPECT_EQ(o.code, 2);
  // rfind with position 0 tests for a prefix. The rest of the message is the system's own text and
  // is left open.
  EXPECT_EQ(o.err.rfind("ruvelo: write " + shown("src/cli/sub/.ruvelo.json") + ": ", 0), 0u) << o.err;
  MakeDir(repo + "/src/cli/sub");
  // Succeeds without --force although the root already has its file: only the directory named by
  // --dir counts.
  o = ruvelo({"init", "--dir", "sub", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  auto view = json::Parse(o.out);
  EXPECT_EQ((*view)["file"], shown("src/cli/sub/.ruvelo.json"));
  EXPECT_EQ((*view)["product"]["id"], kDemoProduct);
  EXPECT_EQ((*view)["server"], mock->url());
  EXPECT_FALSE(view->contains("kept"));
  EXPECT_EQ(read(repo + "/src/cli/sub/.ruvelo.json"), repoFile());

  // A copy, so that the new working directory does not touch the fixture's own.
  Ruvelo outside = ruvelo;
  outside.cwd = TempDir();
  ASSERT_EQ(outside({"init"}).code, 0);
  EXPECT_EQ(read(outside.cwd + "/.ruvelo.json"), repoFile());
}

TEST_F(Init, ChoosesAmongSeveralProducts) {
  ruvelo.env["RUVELO_TOKEN"] = kOwnerToken;  // alice sees two
  auto o = ruvelo({"init"});
  EXPECT_EQ(o.code, 1);
  // Without a terminal nobody can answer, so init lists the products and fails instead of waiting
  // for input.
  EXPECT_EQ(o.err, "ruvelo: several products are available; choose one with --product:\n  1) Tally  (" +
                       std::string(kDemoProduct) + ")\n  2) Tally Legacy  (" + kLegacyProduct + ")\n");

  // Skipping returns from the test here, so the checks above still run under Windows.
  if (UnderWindows()) GTEST_SKIP() << kNoPseudoTerminals;
  const std::string menu = "Products:\n  1) Tally  (" + std::string(kDemoProduct) + ")\n  2) Tally Legacy  (" +
                           kLegacyProduct + ")\nSelect a product [1-2]: ";
  // One number past the end of the list of two, and one answer that is no number.
  for (const auto& [answer, err] : std::vector<std::pair<std::string, std::string>>{
           {"3\n", "ruvelo: invalid selection \"3\"\n"}, {"two\n", "ruvelo: invalid selection \"two\"\n"}}) {
    ConsoleProcess bad(ruvelo.invocation({"init"}));
    // Types only after the whole menu has appeared, so the answer cannot arrive before the
    // question.
    ASSERT_TRUE(bad.waitForStderr(menu));
    bad.type(answer);
    o = bad.finish();
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, menu + err);
  }
  // None of the failed choices wrote anything. The next run depends on it too, since an existing
  // file would make init refuse.
  EXPECT_EQ(read(repo + "/.ruvelo.json"), "(missing)");

  ConsoleProcess pick(ruvelo.invocation({"init"}));
  ASSERT_TRUE(pick.waitForStderr(menu));
  // Blanks around the number are ignored.
  pick.type(" 2 \n");
  o = pick.finish();
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(read(repo + "/.ruvelo.json"), repoFile(kLegacyProduct));

  // A named product needs no question, and --force replaces the file.
  o = ruvelo({"init", "--force", "--product", kDemoProduct});
  ASSERT_EQ(o.code, 0) << o.err;
  // No remark this time: it is made when init picks the product, not when the user names it.
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(read(repo + "/.ruvelo.json"), repoFile());
}

TEST_F(Init, ProductErrors) {
  ruvelo.env["RUVELO_TOKEN"] = kOtherProductToken;  // erin: Tally Legacy only
  auto o = ruvelo({"init", "--product", kDemoProduct});
  EXPECT_EQ(o.code, 3);
  // A product the token's owner has no access to is reported as not found, exit code 3, and not as
  // wrong usage.
  EXPECT_EQ(o.err.rfind("ruvelo: product " + std::string(kDemoProduct) + ": ", 0), 0u) << o.err;

  mock->fault({.Method = "GET", .Path = "/api/v1/products", .Status = 200, .Body = R"({"data": []})"});
  o = ruvelo({"init"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: you are not a member of any product on this server\n");
  // Covers both runs above: neither the unknown product nor the empty list left a file.
  EXPECT_EQ(read(repo + "/.ruvelo.json"), "(missing)");

  // The token is removed from a copy because the last check still uses the original.
  Ruvelo anonymous = ruvelo;
  anonymous.env.erase("RUVELO_TOKEN");
  EXPECT_EQ(anonymous({"init"}).code, 1);
  EXPECT_EQ(ruvelo({"init", "here"}).err, "ruvelo: init takes no arguments\n");
}

TEST_F(Init, AgentsSetUpOnceAndKeepTheFilesOnTheSecondRun) {
  // A server that exists nowhere: if init replaced the file or tried to use that address, the
  // checks below would notice.
  WriteTextFile(repo + "/.ruvelo.json", "{\"server\": \"elsewhere\"}");
  WriteTextFile(repo + "/CLAUDE.md", "# Notes");
  auto o = ruvelo({"init", "--agents"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(mock->requests().empty());  // the existing repository file is kept without asking the service
  EXPECT_EQ(o.out, "File:   " + shown(".ruvelo.json") + " (kept)\nMCP:    " + shown(".mcp.json") + " (created)\nGuide:  " +
                       shown("CLAUDE.md") + " (appended)\n");
  EXPECT_EQ(read(repo + "/.ruvelo.json"), "{\"server\": \"elsewhere\"}");
  // Keys come out in alphabetical order with two spaces of indent, so args stands before command.
  EXPECT_EQ(read(repo + "/.mcp.json"),
            "{\n  \"mcpServers\": {\n    \"ruvelo\": {\n      \"args\": [\n        \"mcp\",\n        \"--read-only\"\n"
            "      ],\n      \"command\": \"ruvelo\"\n    }\n  }\n}\n");
  // agent-guide prints plain Markdown even with -o json, so its output can be compared with the
  // file directly.
  const std::string guide = ruvelo({"agent-guide", "-o", "json"}).out;
  EXPECT_EQ(guide.rfind("## Ruvelo (product definition, backlog and QA)\n", 0), 0u);
  // "# Notes" was written without a final line feed. The first of the two line feeds ends that
  // line and the second makes the blank line before the marker.
  EXPECT_EQ(read(repo + "/CLAUDE.md"), "# Notes\n\n<!-- ruvelo:agent-guide -->\n" + guide);

  // Another server entry added by hand stays byte for byte on a second run.
  const std::string edited = R"({"mcpServers": {"ruvelo": {"command": "ruvelo"}, "x": {}}})";
  WriteTextFile(repo + "/.mcp.json", edited);
  const std::string claude = read(repo + "/CLAUDE.md");
  o = ruvelo({"init", "--agents", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  // For a kept file the JSON says "kept": true and gives no server or product, since the service
  // was not asked. A file newly written has no kept field at all.
  EXPECT_EQ(o.out, "{\n  \"file\": " + shownJSON(".ruvelo.json") + ",\n  \"guide\": {\n    \"file\": " +
                       shownJSON("CLAUDE.md") + ",\n    \"state\": \"kept\"\n  },\n  \"kept\": true,\n  \"mcp\": {\n    \"file\": " +
                       shownJSON(".mcp.json") + ",\n    \"state\": \"kept\"\n  }\n}\n");
  EXPECT_EQ(read(repo + "/.mcp.json"), edited);
  // The guide is already there, so a second run must not append it again.
  EXPECT_EQ(read(repo + "/CLAUDE.md"), claude);
  EXPECT_EQ(ruvelo({"agent-guide", "now"}).err, "ruvelo: agent-guide takes no arguments\n");
}

TEST_F(Init, AgentsRegisterTheServerForEveryHostWhoseFolderTheRepositoryHas) {
  // Any existing file is kept, even one without a server, so no product has to be chosen here.
  WriteTextFile(repo + "/.ruvelo.json", "{}");
  // The folder alone makes init set up its host. There is no .gemini folder, and further down no
  // file for it either.
  MakeDir(repo + "/.vscode");
  MakeDir(repo + "/.cursor");
  // VS Code keeps its entries under servers, not mcpServers, and this file already holds things
  // that init must not lose.
  const std::string theirs = R"({"inputs": [{"id": "key", "type": "promptString"}], "servers": {"docs": {"type": "http", "url": "https://example.com/mcp"}}})";
  WriteTextFile(repo + "/.vscode/mcp.json", theirs);
  auto o = ruvelo({"init", "--agents"});
  ASSERT_EQ(o.code, 0) << o.err;
  // The values line up two blanks after the longest label. "VS Code:" has 8 characters, so values
  // start after 10; with "Gemini CLI:" below, 11 characters, they start after 13.
  EXPECT_EQ(o.out, "File:     " + shown(".ruvelo.json") + " (kept)\nMCP:      " + shown(".mcp.json") +
                       " (created)\nVS Code:  " + shown(".vscode/mcp.json") + " (updated)\nCursor:   " +
                       shown(".cursor/mcp.json") + " (created)\nGuide:    " + shown("AGENTS.md") + " (created)\n");
  // VS Code's entries name their transport; its inputs and other servers stay.
  const json::Document vscode = json::Document::parse(read(repo + "/.vscode/mcp.json"));
  const json::Document before = json::Document::parse(theirs);
  EXPECT_EQ(vscode["inputs"], before["inputs"]);
  EXPECT_EQ(vscode["servers"]["docs"], before["servers"]["docs"]);
  EXPECT_EQ(vscode["servers"]["ruvelo"].dump(), R"({"args":["mcp","--read-only"],"command":"ruvelo","type":"stdio"})");
  EXPECT_EQ(read(repo + "/.cursor/mcp.json"), read(repo + "/.mcp.json"));
  EXPECT_EQ(read(repo + "/.gemini/settings.json"), "(missing)");

  // Running it again changes no byte.
  std::vector<std::string> files;
  // The loop below compares by position, so both lists must name the same files in the same order.
  for (const char* f : {"/.mcp.json", "/.vscode/mcp.json", "/.cursor/mcp.json", "/AGENTS.md"}) files.push_back(read(repo + f));
  o = ruvelo({"init", "--agents", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  const json::Document again = json::Document::parse(o.out);
  // hosts holds the editors found by their folders; the .mcp.json at the root is reported apart,
  // under mcp.
  EXPECT_EQ(again["hosts"].dump(), R"({"cursor":{"file":)" + shownJSON(".cursor/mcp.json") +
                                       R"(,"state":"kept"},"vscode":{"file":)" + shownJSON(".vscode/mcp.json") +
                                       R"(,"state":"kept"}})");
  EXPECT_EQ(again["mcp"]["state"], "kept");
  size_t i = 0;
  for (const char* f : {"/.mcp.json", "/.vscode/mcp.json", "/.cursor/mcp.json", "/AGENTS.md"}) EXPECT_EQ(read(repo + f), files[i++]) << f;

  // Hosts named on the command line are set up, and only they, folder or not.
  o = ruvelo({"init", "--agents", "--host", "gemini"});
  ASSERT_EQ(o.code, 0) << o.err;
  // No MCP line: naming a host leaves out the .mcp.json that is otherwise set up. The guide is
  // still looked after, whichever host is named.
  EXPECT_EQ(o.out, "File:        " + shown(".ruvelo.json") + " (kept)\nGemini CLI:  " + shown(".gemini/settings.json") +
                       " (created)\nGuide:       " + shown("AGENTS.md") + " (kept)\n");
  EXPECT_EQ(json::Document::parse(read(repo + "/.gemini/settings.json"))["mcpServers"]["ruvelo"].dump(),
            R"({"args":["mcp","--read-only"],"command":"ruvelo"})");

  // One unknown name refuses the whole list, even after a valid one, and a list of nothing but
  // commas is an error rather than a request for the default.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"init", "--agents", "--host", "vscode,zed"}, "ruvelo: unknown host \"zed\"; the hosts are claude, vscode, cursor, gemini\n"},
      {{"init", "--agents", "--host", ","}, "ruvelo: --host \",\" names no host; the hosts are claude, vscode, cursor, gemini\n"},
      {{"init", "--host", "vscode"}, "ruvelo: --host needs --agents\n"},
  };
  for (const auto& [args, err] : refused) {
    o = ruvelo(args);
    EXPECT_EQ(o.code, 1) << err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, err);
  }
}

TEST_F(Init, AHostFolderThatLinksOutOfTheRepositoryIsRefused) {
  const std::string victim = TempDir();
  WriteTextFile(repo + "/.ruvelo.json", repoFile());
  // Here the folder is the link, not the file, so checking just the last part of the path would
  // miss it.
  ASSERT_EQ(symlink(victim.c_str(), (repo + "/.cursor").c_str()), 0);
  const auto o = ruvelo({"init", "--agents", "--host", "cursor"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err.rfind("ruvelo: write " + shown(".cursor/mcp.json") + ": refusing to write through a symbolic link", 0),
            0u)
      << o.err;
  EXPECT_EQ(DirEntries(victim).size(), 0u);
}

TEST_F(Init, MalformedMCPConfigIsRefusedAndLeftAlone) {
  // The comma after 1 is column 23, so the parser stops at the brace in column 24, the position
  // the message must give.
  WriteTextFile(repo + "/.mcp.json", "{\"mcpServers\": {\"a\": 1,}}\n");
  auto o = ruvelo({"init", "--agents"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err.rfind("Using the only product available: Tally\nruvelo: " + shown(".mcp.json") +
                            " is not valid JSON: parse error at line 1, column 24: ",
                        0),
            0u)
      << o.err;
  EXPECT_EQ(read(repo + "/.mcp.json"), "{\"mcpServers\": {\"a\": 1,}}\n");
  EXPECT_EQ(read(repo + "/.ruvelo.json"), repoFile());  // written before the agent files, and it stays
  // The guide comes after the MCP configuration, so the failure there stopped it.
  EXPECT_EQ(read(repo + "/AGENTS.md"), "(missing)");

  WriteTextFile(repo + "/.mcp.json", R"({"mcpServers": []})");
  o = ruvelo({"init", "--agents"});
  EXPECT_EQ(o.code, 2);
  // Valid JSON of the wrong shape is refused as well. The remark about the product is gone because
  // .ruvelo.json exists since the first run.
  EXPECT_EQ(o.err, "ruvelo: " + shown(".mcp.json") + ": mcpServers is not an object: it is an array\n");
}

TEST_F(Init, NeverWritesThroughALinkThatLeavesTheRepository) {
  if (UnderWindows()) GTEST_SKIP() << kWineHidesFileLinks;
  const std::string victim = TempDir();
  WriteTextFile(victim + "/bashrc", "alias ls='ls -F'\n");
  WriteTextFile(victim + "/settings.json", "{\"theme\": \"dark\"}\n");
  // Already in place, so init keeps it and goes straight to the agent files, with no remark on
  // standard error.
  WriteTextFile(repo + "/.ruvelo.json", repoFile());
  ASSERT_EQ(symlink((victim + "/bashrc").c_str(), (repo + "/CLAUDE.md").c_str()), 0);
  ASSERT_EQ(symlink((victim + "/settings.json").c_str(), (repo + "/.mcp.json").c_str()), 0);
  const auto refusal = [&](const std::string& file, const std::string& target) {
    return "ruvelo: write " + repo + "/" + file + ": refusing to write through a symbolic link: it leads to " + target +
           ", outside " + repo + "\n";
  };
  const auto victimUntouched = [&] {
    EXPECT_EQ(read(victim + "/bashrc"), "alias ls='ls -F'\n");
    EXPECT_EQ(read(victim + "/settings.json"), "{\"theme\": \"dark\"}\n");
    // The count catches a new file planted beside the two, which comparing their contents would
    // not.
    EXPECT_EQ(DirEntries(victim).size(), 2u);
  };

  auto o = ruvelo({"init", "--agents"});
  EXPECT_EQ(o.code, 2);
  // Both links lead outside, but .mcp.json is handled first and the run ends there.
  EXPECT_EQ(o.err, refusal(".mcp.json", victim + "/settings.json"));
  victimUntouched();
  // unlink removes the link and not the file it leads to. With it gone, the next run gets as far
  // as CLAUDE.md.
  ASSERT_EQ(unlink((repo + "/.mcp.json").c_str()), 0);
  o = ruvelo({"init", "--agents"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err, refusal("CLAUDE.md", victim + "/bashrc"));
  victimUntouched();

  // init itself: a link to a file that does not exist yet is refused too.
  ASSERT_EQ(unlink((repo + "/.ruvelo.json").c_str()), 0);
  ASSERT_EQ(symlink((victim + "/planted.json").c_str(), (repo + "/.ruvelo.json").c_str()), 0);
  // The target does not exist, so this is not reported as a file that already exists. The write
  // itself has to notice the link, or it would create planted.json outside the repository.
  o = ruvelo({"init"});
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err, "Using the only product available: Tally\n" + refusal(".ruvelo.json", victim + "/planted.json"));
  victimUntouched();

  // A link within the repository is followed to its file, which is
  // replaced there; the link stays.
  ASSERT_EQ(unlink((repo + "/CLAUDE.md").c_str()), 0);
  WriteTextFile(repo + "/docs/AGENTS.md", "# Shared notes\n");
  ASSERT_EQ(symlink("docs/AGENTS.md", (repo + "/CLAUDE.md").c_str()), 0);
  // The dangling link has to go first: writing through it would create planted.json in the other
  // directory.
  ASSERT_EQ(unlink((repo + "/.ruvelo.json").c_str()), 0);
  WriteTextFile(repo + "/.ruvelo.json", repoFile());
  o = ruvelo({"init", "--agents"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(read(repo + "/docs/AGENTS.md").rfind("# Shared notes\n\n<!-- ruvelo:agent-guide -->\n", 0), 0u);
  // readlink adds no terminating zero. The zeroed array and the size less one leave one in place
  // for the comparison below.
  char target[64] = {};
  ASSERT_GT(readlink((repo + "/CLAUDE.md").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "docs/AGENTS.md");
}

TEST_F(Init, ConcurrentAgentSetUpsKeepEveryEntry) {
  // Each round, three set-ups at once on one repository whose .mcp.json
  // holds another tool's server: that entry and the notes before the guide
  // survive whatever order the three read and write in.
  WriteTextFile(repo + "/.ruvelo.json", repoFile());
  const std::string otherTool = R"({"mcpServers": {"other": {"command": "other-tool"}}})";
  const std::string guide = ruvelo({"agent-guide"}).out;
  int lost = 0;
  // A lost update shows only when the runs overlap in an unlucky way, so one round would prove
  // little.
  for (int round = 0; round < 50; ++round) {
    // Both files are put back each round; otherwise the later rounds would find everything set up
    // and write nothing.
    WriteTextFile(repo + "/.mcp.json", otherTool);
    WriteTextFile(repo + "/CLAUDE.md", "# Notes\n");
    std::vector<std::thread> runs;
    // Sized before any thread starts, so the elements stay where they are and each thread fills
    // its own.
    std::vector<Outcome> outcomes(3);
    for (Outcome& o : outcomes) runs.emplace_back([&] { o = ruvelo({"init", "--agents"}); });
    for (std::thread& t : runs) t.join();
    // Checked after all threads are joined: a failed ASSERT returns at once, and destroying a
    // thread that is still joinable ends the program.
    for (const Outcome& o : outcomes) ASSERT_EQ(o.code, 0) << o.err;
    auto mcp = json::Parse(read(repo + "/.mcp.json"));
    // An exact comparison of CLAUDE.md also shows that the guide was added once and not three
    // times.
    const bool kept = mcp.ok() && (*mcp)["mcpServers"].contains("other") && (*mcp)["mcpServers"].contains("ruvelo") &&
                      read(repo + "/CLAUDE.md") == "# Notes\n\n<!-- ruvelo:agent-guide -->\n" + guide;
    // Counted rather than failed on the spot, so the message tells how often an entry was lost.
    if (!kept) ++lost;
  }
  EXPECT_EQ(lost, 0) << "rounds that lost an entry, of 50";
  EXPECT_EQ(DirEntries(repo).size(), 5u);  // .git, src, .ruvelo.json, .mcp.json, CLAUDE.md: no lock or temporary
}

}  // namespace
