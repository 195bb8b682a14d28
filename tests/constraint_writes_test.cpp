// Creating and changing constraints through the real binary against the
// mock service: partial updates send exactly the flags given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/ops/requirement_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class ConstraintWrites : public MockProductTest {};

TEST_F(ConstraintWrites, CreateSendsDefaultsOnlyWhenAsked) {
  mock().clearRequests();
  const Outcome plain = ruvelo({"constraint", "create", "--title", " Logs carry no tokens "});
  ASSERT_EQ(plain.code, 0) << plain.err;
  // The category and the compliance state shown here were not in the request; the service filled
  // them in.
  EXPECT_THAT(plain.out, StartsWith("# AC-3 Logs carry no tokens\n\n- **Category:** Architecture\n"
                                    "- **Compliance:** not_assessed\n"));
  EXPECT_THAT(writes(), ElementsAre("POST /P/constraints {\"title\":\"Logs carry no tokens\"}"));

  // The description comes from a file named relative to the working directory.
  const std::string dir = ::testing::TempDir() + "constraint-create";
  std::filesystem::create_directories(dir + "/notes");
  // Binary mode keeps the \r\n as written. On Windows, text mode would turn it into \r\r\n and the
  // expected request would no longer match.
  std::ofstream(dir + "/notes/rule.md", std::ios::binary) << "Tokens are *redacted*.\r\n";
  mock().clearRequests();
  // The path notes/rule.md resolves because the command is run with dir as its working directory.
  const Outcome full = ruvelo({"constraint", "create", "--title", "T", "--category", "security", "--compliance",
                               "Not Assessed", "--body-file", "notes/rule.md", "-o", "md"},
                              As{.cwd = dir});
  ASSERT_EQ(full.code, 0) << full.err;
  // The identifier follows the category: a security constraint gets the prefix SC, where the one
  // above got AC.
  EXPECT_THAT(full.out, StartsWith("# SC-3 T\n\n- **Category:** Security\n"));
  EXPECT_THAT(full.out, HasSubstr("## Description\n\nTokens are *redacted*.\n"));
  // "Not Assessed" is sent as not_assessed, in lower case with an underscore. It is sent even
  // though the service would choose the same state by itself, because the flag was given.
  EXPECT_THAT(writes(), ElementsAre("POST /P/constraints {\"category_id\":\"e6b314d2-1927-51de-989a-c7696478d8c6\","
                                    "\"title\":\"T\",\"description\":\"Tokens are *redacted*.\\r\\n\","
                                    "\"compliance_state\":\"not_assessed\"}"));
  expectShapes({{{"constraint", "create", "--title", "U"}, ShapeMismatch<ops::ConstraintDetail>}});
}

// A flag that is given with an empty value differs from one that is absent: the first is sent and
// clears the field, the second is left out of the PATCH.
TEST_F(ConstraintWrites, UpdateSendsExactlyTheFlagsGiven) {
  struct Case {
    std::vector<std::string> flags;
    std::string body;
    std::string shows;  // in the constraint read back
  };
  // The --body-file row reads an empty standard input and must behave just like --body with empty
  // text. Text and state are normalised as in create, so VIOLATED becomes violated and the title
  // loses its outer blanks.
  const std::vector<Case> cases = {
      {{"--compliance", "VIOLATED"}, R"({"compliance_state":"violated"})", "- **Compliance:** violated\n"},
      // An empty body clears the description and nothing else.
      {{"--body", ""}, R"({"description":""})", "## Description\n\n_none_\n"},
      {{"--body-file", "-"}, R"({"description":""})", "## Description\n\n_none_\n"},
      {{"--title", " Amounts are int64 ", "--compliance", "met"},
       R"({"title":"Amounts are int64","compliance_state":"met"})",
       "# AC-1 Amounts are int64\n"},
      // A new category gives a new identifier.
      {{"--category", "UX"},
       R"({"category_id":"043040aa-05bd-565b-acaa-d85545a38e8d"})",
       "# UX-2 Money is stored as integer minor units\n"},
  };
  for (const Case& c : cases) {
    // Each row changes AC-1, so clearing the requests would not be enough. Without the reset, the
    // title set in the fourth row would still be there in the fifth, which expects "Money is
    // stored as integer minor units".
    mock().reset();
    std::vector<std::string> args = {"constraint", "update", "AC-1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Outcome o = ruvelo(args, As{});
    EXPECT_EQ(o.code, 0) << c.body << "\n" << o.err;
    EXPECT_THAT(o.out, HasSubstr(c.shows)) << c.body;
    // The identifier AC-1 is used directly in the path, whereas status changes of requirements and
    // defects send the full ID.
    EXPECT_THAT(writes(), ElementsAre("PATCH /P/constraints/AC-1 " + c.body));
  }
}

TEST_F(ConstraintWrites, BadChangesWriteNothing) {
  mock().clearRequests();
  // A blank title is refused, although an empty description is allowed. The last message quotes
  // "partly_met" and not "Partly Met", since the value is normalised before it is compared with
  // the known states.
  expectAll({
      {{"constraint", "create"}, 1, "", "ruvelo: --title is required\n"},
      {{"constraint", "create", "--title", "T", "--compliance", "ok"},
       1,
       "",
       "ruvelo: compliance must be one of not_assessed, met, violated, not \"ok\"\n"},
      {{"constraint", "update"},
       1,
       "",
       "ruvelo: usage: ruvelo constraint update <AC-3|ID> [--compliance …] [--title …] [--category …] [--body …]\n"},
      {{"constraint", "update", "AC-1"},
       1,
       "",
       "ruvelo: nothing to change: give a title, category, description or compliance state\n"},
      {{"constraint", "update", "AC-1", "--title", " "}, 1, "", "ruvelo: the title cannot be empty\n"},
      {{"constraint", "update", "AC-1", "--compliance", "Partly Met"},
       1,
       "",
       "ruvelo: compliance must be one of not_assessed, met, violated, not \"partly_met\"\n"},
  });
  // Only constraint categories are offered, and an empty one is not found.
  for (const std::string category : {"FR", ""}) {
    // The empty category is passed as a real argument, so it must be reported as unknown and not
    // be treated as if the flag were absent.
    const Outcome o = ruvelo({"constraint", "update", "AC-1", "--category", category});
    EXPECT_EQ(o.code, 1);
    EXPECT_THAT(o.err, StartsWith("ruvelo: unknown category \"" + category + "\"; known: "));
    EXPECT_THAT(o.err, HasSubstr("SC (Security)"));
  }
  // Covers the table and both categories. The two commands below are checked by exit code and
  // message alone.
  EXPECT_THAT(writes(), IsEmpty());

  const Outcome missing = ruvelo({"constraint", "update", "AC-9", "--compliance", "met"});
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.err, "ruvelo: no constraint matches \"AC-9\"\n");
  // The table of updates above sets the same state on AC-1 with the default token, so the
  // developer role is what makes this one fail.
  const Outcome developer = ruvelo({"constraint", "update", "AC-1", "--compliance", "met"},
                                   As{.token = kDeveloperToken});
  EXPECT_EQ(developer.code, 2);
  EXPECT_THAT(developer.err, HasSubstr(kRoleHint));
}

}  // namespace
