// Comments on every kind of item, through the real binary against the mock
// service: how the commented item is found and what is stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/refs.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The fixture adds nothing to MockProductTest: it gives the tests their group name, while
// ruvelo(), mock(), writes() and expectAll() come from the base.
class CommentWrites : public MockProductTest {};

TEST_F(CommentWrites, BodyFromStandardInputIsStoredAsGiven) {
  // Empties the request log, so that the ElementsAre check below sees what this one command wrote.
  mock().clearRequests();
  // A body file of "-" means standard input. The two leading spaces and the CRLF are there so that
  // trimming or newline conversion on the way to the service would show.
  const Outcome o = ruvelo({"comment", "add", "FR-1", "--body-file", "-"}, As{.input = "  Agreed: **round up**.\r\n"});
  ASSERT_EQ(o.code, 0) << o.err;
  // The expected text stops at "Created: " because the time differs from run to run; the next
  // check picks up again at the Z that ends it.
  EXPECT_THAT(o.out, StartsWith("# Comment added to requirement FR-1 Split an expense evenly\n\n"
                                "- **Author:** alice\n- **Created:** "));
  // Trimming belongs to the display alone: the blanks and the CRLF are gone here, while the POST
  // below still has them.
  EXPECT_THAT(o.out, HasSubstr("Z\n\nAgreed: **round up**.\n"));
  // The request carries the item's full ID although FR-1 was typed, so the reference is resolved
  // before the write. ElementsAre also fixes the number of writes at one.
  EXPECT_THAT(writes(), ElementsAre("POST /P/comments {\"body\":\"  Agreed: **round up**.\\r\\n\","
                                    "\"owner_id\":\"504fa79f-5717-5144-8160-619591a2b6c1\","
                                    "\"owner_type\":\"requirement\"}"));
  // The stored comment is the one the item shows.
  EXPECT_THAT(ruvelo({"req", "show", "FR-1"}).out, HasSubstr("**alice** ("));

  // A task's identifier gives owner_type "task", not "requirement", although both kinds are looked
  // up under the same path.
  const Outcome json = ruvelo({"comment", "add", "MT-2", "--body", "ok", "-o", "json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // An empty string means that the output has the fields CommentResult declares; otherwise the
  // text tells the difference.
  EXPECT_EQ(ShapeMismatch<ops::CommentResult>(json.out), "");
  EXPECT_THAT(json.out, StartsWith("{\n  \"owner_type\": \"task\",\n  \"owner\": {\n"
                                   "    \"id\": \"4d698d7f-f20e-5b44-8e1d-baebbc6eb7d0\",\n"
                                   "    \"identifier\": \"MT-2\",\n    \"title\": \"Share-based split\"\n  },\n"
                                   "  \"comment\": {\n    \"author\": \"alice\",\n"));
}

// Without --type the kinds are tried as requirement, constraint, defect, so the expected list
// grows with the kind's place: mt-3 needs one lookup, AC-1 two and DF-1 three.
TEST_F(CommentWrites, UntypedIdentifiersAskEachKindInTurn) {
  struct Case {
    std::string ref, heading;
    std::vector<std::string> lookups;
  };
  const std::vector<Case> cases = {
      {"DF-1",
       "# Comment added to defect DF-1 Rounding error when splitting 10.00 three ways on macOS\n",
       {"GET /P/requirements/DF-1", "GET /P/constraints/DF-1", "GET /P/defects/DF-1"}},
      {"AC-1",
       "# Comment added to constraint AC-1 Money is stored as integer minor units\n",
       {"GET /P/requirements/AC-1", "GET /P/constraints/AC-1"}},
      // Lower case passes the pattern and goes to the service as typed.
      {"mt-3", "# Comment added to task MT-3 Validate exact amounts\n", {"GET /P/requirements/mt-3"}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, since lookups left from the case before would stand at the front of
    // the list.
    mock().clearRequests();
    const Outcome o = ruvelo({"comment", "add", c.ref, "--body", "x"});
    EXPECT_EQ(o.code, 0) << c.ref << "\n" << o.err;
    EXPECT_THAT(o.out, StartsWith(c.heading)) << c.ref;
    // The members, who name the author, go out beside the lookups, which
    // follow one another.
    std::vector<std::string> got = requests();
    // The members request may land anywhere among the lookups, so it is taken out before the order
    // is compared.
    std::erase(got, "GET /P/members");
    // Cuts off what follows the lookups, such as the POST. If fewer requests were sent, resize
    // fills up with empty strings and the comparison fails instead of reading past the end.
    got.resize(c.lookups.size());
    EXPECT_EQ(got, c.lookups) << c.ref;
  }
}

// With --type the reference may also be a name in any case, the first eight digits of an ID or a
// test identifier. The type itself is trimmed and lowercased, so " Component " works, and "test"
// stands for test_case.
TEST_F(CommentWrites, TypedReferencesByNameShortIDOrTestIdentifier) {
  struct Case {
    std::vector<std::string> args;
    // ownerType is the spelling sent to the service, which can differ from the one typed and from
    // the heading, where test_case reads "test case".
    std::string heading, ownerType, ownerID;
  };
  const std::vector<Case> cases = {
      {{"expense", "splitting", "--type", "capability"},
       "# Comment added to capability Expense splitting\n",
       "capability",
       "2e2a4421-12b8-5538-849c-72e2ce608053"},
      {{"API", "server", "--type", " Component "},
       "# Comment added to component API server\n",
       "component",
       "88d7d180-2df5-5db5-b2e1-3f0acd986bb0"},
      {{"7e57ca02", "--type", "Test_Case"},
       "# Comment added to test case TestAdd (calc)\n",
       "test_case",
       "7e57ca02-8c4d-4f3e-b2a1-6d5c4b3a2f1e"},
      {{"example.com/app/calc.TestAdd", "--type", "test"},
       "# Comment added to test case TestAdd (calc)\n",
       "test_case",
       "7e57ca02-8c4d-4f3e-b2a1-6d5c4b3a2f1e"},
      {{"632aa39c", "--type", "defect"},
       "# Comment added to defect DF-3 Sign-in link accepted after it expired\n",
       "defect",
       "632aa39c-41b1-53df-81a6-4284920c36c3"},
      {{"FR-2", "--type", "requirement"},
       "# Comment added to requirement FR-2 Split by shares or exact amounts\n",
       "requirement",
       "f51fe438-80ae-5b07-874b-05cdd653c79f"},
  };
  for (const Case& c : cases) {
    mock().clearRequests();
    std::vector<std::string> args = {"comment", "add"};
    // The case's words go between the command and --body, as in: comment add expense splitting
    // --type capability --body noted. An unquoted name of several words must therefore be joined
    // again by the command.
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--body", "noted"});
    const Outcome o = ruvelo(args);
    EXPECT_EQ(o.code, 0) << c.heading << o.err;
    EXPECT_THAT(o.out, StartsWith(c.heading));
    EXPECT_THAT(writes(), ElementsAre("POST /P/comments {\"body\":\"noted\",\"owner_id\":\"" + c.ownerID +
                                      "\",\"owner_type\":\"" + c.ownerType + "\"}"));
  }
}

// Usage mistakes exit with 1 and items that are not found with 3; the log is read once after the
// whole table.
TEST_F(CommentWrites, NothingIsStoredWhenTheItemOrBodyIsWrong) {
  const std::string types = "requirement, task, constraint, defect, test_case, capability, component";
  mock().clearRequests();
  // A row holds the arguments, exit code, standard output and standard error. The body " \n " is
  // refused like a missing one, because blanks do not count as text.
  expectAll({
      {{"comment", "add", "--body", "x"}, 1, "", "ruvelo: usage: ruvelo comment add <FR-12|ref> --body-file -\n"},
      {{"comment", "add", "FR-1"}, 1, "", "ruvelo: the comment is empty: pass --body or --body-file\n"},
      {{"comment", "add", "FR-1", "--body", " \n "}, 1, "", "ruvelo: the comment is empty: pass --body or --body-file\n"},
      {{"comment", "add", "7e57ca02", "--body", "x"},
       1,
       "",
       "ruvelo: \"7e57ca02\" is not an identifier like FR-12; pass a type (" + types + ")\n"},
      {{"comment", "add", "FR-1", "--type", "Epic", "--body", "x"},
       1,
       "",
       "ruvelo: cannot comment on \"epic\"; types: " + types + "\n"},
      {{"comment", "add", "FR-99", "--body", "x"},
       3,
       "",
       "ruvelo: no requirement, task, constraint or defect matches \"FR-99\"\n"},
      {{"comment", "add", "FR-1", "--type", "task", "--body", "x"}, 3, "", "ruvelo: no task matches \"FR-1\"\n"},
      {{"comment", "add", "AC-9", "--type", "constraint", "--body", "x"},
       3,
       "",
       "ruvelo: no requirement, task or constraint matches \"AC-9\"\n"},
      {{"comment", "add", "Nowhere", "--type", "component", "--body", "x"},
       3,
       "",
       "ruvelo: no component matches \"Nowhere\"\n"},
      {{"comment", "add", "FR-1", "--body-file", "/nonexistent/note.md"},
       1,
       "",
       "ruvelo: --body-file: open " + ShownPath("/nonexistent/note.md") + ": no such file or directory\n"},
  });
  // This has to stand before the tester's comment on DF-1, which succeeds and would add a write to
  // the log.
  EXPECT_THAT(writes(), IsEmpty());

  // Viewers may not comment; testers may on defects but not on requirements.
  EXPECT_EQ(ruvelo({"comment", "add", "DF-1", "--body", "x"}, As{.token = kTesterToken}).code, 0);
  // The same token was accepted for DF-1 just above, so the refusal depends on the kind of item
  // and not on the token.
  const Outcome tester = ruvelo({"comment", "add", "FR-1", "--body", "x"}, As{.token = kTesterToken});
  EXPECT_EQ(tester.code, 2);
  EXPECT_THAT(tester.err, HasSubstr(kRoleHint));
}

}  // namespace
