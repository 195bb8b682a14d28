// Creating, changing, deleting, linking and restoring documents through the
// real binary against the mock service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/ops/document_views.h"
#include "json/json.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Fixture for the doc commands. Each test runs the binary with ruvelo() and then compares two
// things: what the user saw (exit code, stdout, stderr) and what the mock logged. requests()
// includes the lookups, while writes() leaves the GETs out, so a test picks the one that matches
// how much it wants to pin.
class DocumentWrites : public MockProductTest {
 protected:
  // The content of a document as the service now holds it.
  static std::string storedBody(const std::string& ref) {
    // The body is read back through the binary itself, so this checks the way in and the way out
    // together.
    const Outcome o = ruvelo({"doc", "show", ref, "-o", "json"});
    // This has to be EXPECT: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_EQ(o.code, 0) << o.err;
    auto doc = json::Parse(o.out);
    // Output that does not parse yields an empty string. Both callers' tests compare with a
    // non-empty body, so they still fail rather than pass by accident.
    if (!doc.ok()) return "";
    return (*doc)["body"].get<std::string>();
  }
};

// Commands name the document DOC-3, but writes go to its UUID, so an expectation built on this
// path also proves that the reference was resolved first.
const std::string kDOC3Path = "/P/documents/8863ebde-7349-50ce-a40d-8b801123627f";

TEST_F(DocumentWrites, CreateResolvesPlacementAndShowsTheDocument) {
  const std::string dir = ::testing::TempDir() + "doc-create";
  std::filesystem::create_directories(dir);
  // Binary mode keeps the line feed as it is on every platform; the request expected below
  // contains exactly one "\n".
  std::ofstream(dir + "/schema.json", std::ios::binary) << "{\"type\": \"object\"}\n";
  mock().clearRequests();
  // The file name is relative and is found only because the command runs in dir. The title's outer
  // blanks are to be dropped, and "api SERVER" and "beta" have to match "API server" and "Beta"
  // regardless of case.
  const Outcome o = ruvelo({"doc", "create", "--title", " Rates API ", "--format", "json", "--body-file", "schema.json",
                            "--component", "api SERVER", "--milestone", "beta"},
                           As{.cwd = dir});
  ASSERT_EQ(o.code, 0) << o.err;
  // The seed's documents end at DOC-7, so the new one is DOC-8. State and revision were never
  // sent; they come from the service's answer.
  EXPECT_EQ(o.out,
            "# DOC-8 Rates API\n\n- **Format:** json\n- **State:** draft\n- **Revision:** 1\n"
            "- **Component:** API server\n- **Milestone:** Beta\n- **File:** DOC-8.json\n"
            "- **ID:** 09f1fd9d-03f0-49b4-9532-74161bbf8475\n\n"
            "## Content\n\n```json\n{\"type\": \"object\"}\n```\n\n"
            "## Requirements\n\n_none_\n\n## Constraints\n\n_none_\n\n## Test cases\n\n_none_\n\n"
            "## Comments\n\n_none_\n");
  // Names have become IDs here. The file's JSON travels as an escaped string, not as a nested
  // object, so its spacing and final newline survive.
  EXPECT_THAT(writes(), ElementsAre("POST /P/documents {\"title\":\"Rates API\",\"body\":\"{\\\"type\\\": "
                                    "\\\"object\\\"}\\n\",\"format\":\"json\","
                                    "\"component_id\":\"88d7d180-2df5-5db5-b2e1-3f0acd986bb0\","
                                    "\"milestone_id\":\"18d313dd-6de0-54f3-8389-e5f92aa99a27\"}"));

  // A title alone: the service makes a Markdown draft.
  mock().clearRequests();
  // Flags that were not given must be absent from the request, not sent as empty values, as an
  // empty value has a meaning of its own in updates.
  const Outcome plain = ruvelo({"doc", "create", "--title", "Notes", "-o", "json"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(ShapeMismatch<ops::DocumentDetail>(plain.out), "");
  EXPECT_THAT(writes(), ElementsAre("POST /P/documents {\"title\":\"Notes\"}"));
}

TEST_F(DocumentWrites, ContentArrivesByteForByte) {
  // Multi-byte UTF-8, CRLF, a NUL-free megabyte.
  std::string big;
  while (big.size() < (1 << 20)) big += "Grüße, 合計 €12 — \"line\"\r\n\tend\n";
  // "-" reads the body from standard input. The loop adds whole lines until 1 << 20 = 1,048,576
  // bytes are reached, so the size ends at or slightly above that. Expecting DOC-8 again relies on
  // the test starting from the seed, without the documents created by the test above.
  ASSERT_EQ(ruvelo({"doc", "create", "--title", "Big", "--format", "text", "--body-file", "-"}, As{.input = big}).code,
            0);
  EXPECT_EQ(storedBody("DOC-8"), big);

  const std::string file = ::testing::TempDir() + "doc-body.txt";
  // Leading blanks, CRLF and a blank last line would each reveal trimming or newline conversion
  // somewhere on the way.
  const std::string small = "  leading blanks\r\n✓ kept\r\n\r\n";
  std::ofstream(file, std::ios::binary) << small;
  ASSERT_EQ(ruvelo({"doc", "update", "DOC-8", "--body-file", file}).code, 0);
  EXPECT_EQ(storedBody("DOC-8"), small);

  // An unreadable file stops the command before any request.
  const std::string dir = ::testing::TempDir() + "doc-body-dir";
  // A directory exists and has a valid path, so it is the read that has to report the problem.
  std::filesystem::create_directories(dir);
  mock().clearRequests();
  expectAll({{{"doc", "create", "--title", "X", "--body-file", dir},
              1,
              "",
              "ruvelo: --body-file: read " + ShownPath(dir) + ": is a directory\n"}});
  EXPECT_THAT(requests(), IsEmpty());
}

TEST_F(DocumentWrites, UpdateSendsExactlyTheFlagsGiven) {
  // One row of the table: the flags added to "doc update DOC-3", the exact JSON the PATCH must
  // carry, and a piece of the printed document.
  struct Case {
    std::vector<std::string> flags;
    std::string body;
    std::string shows;  // in the document read back
  };
  // The superseding document is trimmed but passed on as "DOC-4", unlike a capability, whose name
  // is replaced by its ID. The last row shows that an update without flags still sends a PATCH,
  // with an empty object.
  const std::vector<Case> cases = {
      {{"--state", "superseded", "--superseded-by", " DOC-4 "},
       R"({"state":"superseded","superseded_by_id":"DOC-4"})",
       "- **State:** superseded\n- **Revision:** 1\n- **Superseded by:** DOC-4\n"},
      // Empty clears; the service keeps the rest.
      {{"--capability", "", "--milestone", ""}, R"({"capability_id":"","milestone_id":""})", "- **File:** DOC-3.yaml\n"},
      {{"--capability", "Group management"},
       R"({"capability_id":"26806509-bcee-5bb6-b107-3041168eba24"})",
       "- **Capability:** Group management\n"},
      // New content is a new revision, even when empty.
      {{"--body", ""}, R"({"body":""})", "- **Revision:** 2\n"},
      {{"--title", "Ledger export", "--format", "text"},
       R"({"title":"Ledger export","format":"text"})",
       "# DOC-3 Ledger export\n\n- **Format:** text\n"},
      {{}, "{}", "# DOC-3 Ledger export format\n"},
  };
  for (const Case& c : cases) {
    // All rows change the same document, so each needs the seed back: without it the revision
    // would keep counting and an earlier title or state would show up in later rows. The reset
    // empties the request log too, which the single-element check below depends on.
    mock().reset();
    std::vector<std::string> args = {"doc", "update", "DOC-3"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Outcome o = ruvelo(args, As{});
    // EXPECT lets the remaining rows run after a failure, and c.body in the message tells which
    // row it was.
    EXPECT_EQ(o.code, 0) << c.body << "\n" << o.err;
    EXPECT_THAT(o.out, HasSubstr(c.shows)) << c.body;
    EXPECT_THAT(writes(), ElementsAre("PATCH " + kDOC3Path + " " + c.body));
  }
}

TEST_F(DocumentWrites, NothingIsWrittenWhenAReferenceDoesNotResolve) {
  mock().clearRequests();
  // Exit code 1 stands for a command that is wrong in itself, 3 for a reference that matches
  // nothing. In the third row the component does resolve and only the capability fails, yet
  // nothing may be created.
  expectAll({
      {{"doc", "create"}, 1, "", "ruvelo: --title is required\n"},
      {{"doc", "create", "--title", "  "}, 1, "", "ruvelo: a title is required\n"},
      {{"doc", "create", "--title", "X", "--component", "API server", "--capability", "Nothing"},
       3,
       "",
       "ruvelo: no capability matches \"Nothing\"\n"},
      {{"doc", "create", "--title", "X", "--milestone", "2.0"}, 3, "", "ruvelo: no milestone matches \"2.0\"\n"},
      {{"doc", "update"},
       1,
       "",
       "ruvelo: usage: ruvelo doc update <DOC-3|ID> [--body-file FILE] [--state …] [--title …] …\n"},
      {{"doc", "update", "DOC-99", "--state", "current"}, 3, "", "ruvelo: no document matches \"DOC-99\"\n"},
      {{"doc", "update", "DOC-3", "--title", "X", "--component", "Desktop app"},
       3,
       "",
       "ruvelo: no component matches \"Desktop app\"\n"},
  });
  // Checked once for all rows above, and before the commands below, which do reach the service
  // with a write.
  EXPECT_THAT(writes(), IsEmpty());

  // The service validates format and state, and needs the owner role.
  const Outcome format = ruvelo({"doc", "update", "DOC-3", "--format", "docx"});
  // Code 2 marks a refusal by the service, as opposed to 1 and 3 above.
  EXPECT_EQ(format.code, 2);
  EXPECT_THAT(format.err, HasSubstr("docx"));
  const Outcome developer = ruvelo({"doc", "create", "--title", "X"}, As{.token = kDeveloperToken});
  EXPECT_EQ(developer.code, 2);
  EXPECT_THAT(developer.err, HasSubstr(kRoleHint));
}

TEST_F(DocumentWrites, DeleteNeedsConfirmation) {
  mock().clearRequests();
  expectAll({
      {{"doc", "delete", "DOC-3"},
       1,
       "",
       "ruvelo: deleting a document and all its revisions cannot be undone; pass --yes to confirm\n"},
      {{"doc", "delete", "--yes"}, 1, "", "ruvelo: usage: ruvelo doc delete <identifier|ID> --yes\n"},
  });
  // Even the lookup of DOC-3 must not happen before the confirmation is given.
  EXPECT_THAT(requests(), IsEmpty());

  // The rows depend on their order: the second finds DOC-3 gone because the first deleted it.
  expectAll({
      {{"doc", "delete", "DOC-3", "--yes"}, 0, "Deleted document \"Ledger export format\".\n"},
      {{"doc", "delete", "DOC-3", "--yes"}, 3, "", "ruvelo: no document matches \"DOC-3\"\n"},
      {{"doc", "delete", "DOC-7", "--yes", "-o", "json"},
       0,
       "{\n  \"id\": \"468f4e4b-d3c5-5c70-8fda-fc77083645c8\",\n  \"identifier\": \"DOC-7\",\n"
       "  \"title\": \"Public GraphQL schema\"\n}\n"},
  });
  // Three commands but two deletes, as the repeated one already stopped at the lookup.
  EXPECT_THAT(writes(), ElementsAre("DELETE " + kDOC3Path,
                                    "DELETE /P/documents/468f4e4b-d3c5-5c70-8fda-fc77083645c8"));
}

TEST_F(DocumentWrites, LinksToRequirementsConstraintsAndTestCases) {
  mock().clearRequests();
  // One command mixes three kinds of item. "sc-1" must match SC-1 despite its case, and the test
  // case is named by its test identifier.
  const Outcome linked = ruvelo({"doc", "link", "DOC-3", "FR-4", "sc-1", "example.com/app/auth.TestLogin"});
  ASSERT_EQ(linked.code, 0) << linked.err;
  // FR-6 is linked in the seed, so it stays in front and FR-4 follows it.
  EXPECT_THAT(linked.out, HasSubstr("## Requirements\n\n- FR-6 Export a group ledger as CSV\n- FR-4 Settle-up suggestions\n\n"
                                    "## Constraints\n\n- SC-1 Sessions expire after 30 days\n\n"
                                    "## Test cases\n\n- example.com/app/auth.TestLogin TestLogin (auth)\n"));
  // The kind of each item selects the path, the body holds only the resolved ID, and the order is
  // that of the arguments.
  const std::vector<std::string> added = {
      std::string("POST ") + kDOC3Path + "/requirements {\"target_id\":\"9446d897-1ef6-52d1-a10d-36d3ebc4c005\"}",
      std::string("POST ") + kDOC3Path + "/constraints {\"target_id\":\"c80be367-aec3-516a-bc2c-a9cbd00fe275\"}",
      std::string("POST ") + kDOC3Path + "/test-cases {\"target_id\":\"b6ad6968-22b2-5864-b4e0-7f41c584f533\"}"};
  EXPECT_EQ(writes(), added);

  mock().clearRequests();
  // "b6ad6968" is just the first group of the test case's UUID; the DELETE expected below has it
  // in full.
  const Outcome unlinked =
      ruvelo({"doc", "unlink", "DOC-3", "FR-4", "SC-1", "b6ad6968", "-o", "json"});
  ASSERT_EQ(unlinked.code, 0) << unlinked.err;
  EXPECT_EQ(ShapeMismatch<ops::DocumentDetail>(unlinked.out), "");
  // The requirements list closes right after FR-6, which proves that FR-4 is gone and the seed's
  // own link was left alone.
  EXPECT_THAT(unlinked.out, HasSubstr("\"title\": \"Export a group ledger as CSV\"\n    }\n  ],\n"
                                      "  \"constraints\": [],\n  \"test_cases\": [],\n"));
  EXPECT_THAT(writes(), ElementsAre("DELETE " + kDOC3Path + "/requirements/9446d897-1ef6-52d1-a10d-36d3ebc4c005",
                                    "DELETE " + kDOC3Path + "/constraints/c80be367-aec3-516a-bc2c-a9cbd00fe275",
                                    "DELETE " + kDOC3Path + "/test-cases/b6ad6968-22b2-5864-b4e0-7f41c584f533"));
}

TEST_F(DocumentWrites, LinkItemsResolveBeforeAnyLink) {
  mock().clearRequests();
  // The rows with a bad item put the valid FR-4 first. Linking item by item would have sent a
  // write for FR-4 before the bad one was noticed.
  expectAll({
      {{"doc", "link", "DOC-3"}, 1, "", "ruvelo: usage: ruvelo doc link <DOC-3> <FR-12|SC-3|test identifier>…\n"},
      {{"doc", "link", "DOC-3", "FR-4", "MT-1"},
       1,
       "",
       "ruvelo: MT-1 is a task; documents link to requirements, constraints and test cases\n"},
      {{"doc", "unlink", "DOC-3", "FR-4", "ZZ-1"},
       3,
       "",
       "ruvelo: no requirement, constraint or test case matches \"ZZ-1\"\n"},
      {{"doc", "link", "DOC-99", "FR-4"}, 3, "", "ruvelo: no document matches \"DOC-99\"\n"},
  });
  EXPECT_THAT(writes(), IsEmpty());

  // An identifier-like item is looked for as a test case after the requirement and the constraint.
  mock().clearRequests();
  // The outcome is ignored on purpose, as only the sequence of lookups matters here.
  ruvelo({"doc", "link", "DOC-3", "ZZ-1"});
  const std::vector<std::string> got = requests();
  EXPECT_THAT(got, ElementsAre(StartsWith("GET /P/documents/DOC-3"), "GET /P/requirements/ZZ-1",
                               "GET /P/constraints/ZZ-1", "GET /P/test-cases"));
}

TEST_F(DocumentWrites, RestoreMakesANewRevision) {
  mock().clearRequests();
  const Outcome o = ruvelo({"doc", "restore", "DOC-1", "1"});
  ASSERT_EQ(o.code, 0) << o.err;
  // A restore does not rewind: taking up revision 1 of DOC-1 adds revision 4 on top of the
  // existing three.
  EXPECT_THAT(o.out, StartsWith("# DOC-1 Split rules v2\n\n- **Format:** markdown\n- **State:** current\n"
                                "- **Revision:** 4\n"));
  // The revision typed as text is sent as a JSON number.
  EXPECT_THAT(writes(),
              ElementsAre("POST /P/documents/1510279c-83d9-5520-9f2c-6e69d34bddde/restore {\"revision\":1}"));

  mock().clearRequests();
  // Revisions count from 1, so 0 is refused like a word.
  expectAll({
      {{"doc", "restore", "DOC-3", "0"}, 1, "", "ruvelo: \"0\" is not a revision number\n"},
      {{"doc", "restore", "DOC-3", "two"}, 1, "", "ruvelo: \"two\" is not a revision number\n"},
      {{"doc", "restore", "DOC-3"}, 1, "", "ruvelo: usage: ruvelo doc restore <DOC-3|ID> <revision>\n"},
  });
  // This has to come before the next command, whose number is well formed and so gets past the
  // argument check.
  EXPECT_THAT(requests(), IsEmpty());
  expectAll({{{"doc", "restore", "DOC-3", "9"}, 3, "", "ruvelo: no revision matches \"9 of DOC-3\"\n"}});
}

}  // namespace
