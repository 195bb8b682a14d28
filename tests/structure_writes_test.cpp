// Component and capability changes through the real binary against the
// mock service: the bodies sent, the cache dropped, the view read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/structure_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"
#include "support/seed_items.h"

namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Each test runs component or capability commands through `ruvelo` and compares the exit code and
// the output, then compares `writes()` with the exact changing requests the mock service received,
// in order. The mock is shared by the commands of a test, so a test clears or resets it before a
// step whose requests it counts. Refusals and deletions go through `expectAll` as rows of
// arguments, exit code, standard output and standard error. JSON output is held against the `ops`
// view types with `ShapeMismatch`.
class StructureWrites : public MockProductTest {};

// The IDs that the names "Web app" and "Data export" must resolve to. The commands pass names, so
// finding these IDs in a request shows that the lookup picked the right item.
const char* const kWebApp = "8d07005a-a23f-5f15-acb1-e53142237d24";
const char* const kDataExport = "0b037b49-b23a-53c8-b760-f51bffb0e5cc";

TEST_F(StructureWrites, ComponentsAreCreatedChangedAndShownAlone) {
  mock().clearRequests();
  const Outcome created = ruvelo({"component", "create", "--name", " Billing ", "-o", "md"});
  ASSERT_EQ(created.code, 0) << created.err;
  EXPECT_EQ(created.out, "- **Billing**\n");
  // The spaces around " Billing " are gone from the body, and the description is sent as an empty
  // string although no `--body` was given. An update differs: it sends just the fields that were
  // named.
  EXPECT_THAT(writes(), ElementsAre(R"(POST /P/components {"name":"Billing","description":""})"));

  struct Case {
    std::vector<std::string> args;
    std::string body;
  };
  // An empty `--body` counts as a change and sends `"description":""`, which is not the same as
  // leaving the option out. "api server" in lower case must reach the same component ID as "API
  // server", and `--body-file -` with no input gives an empty description.
  const std::vector<Case> cases = {
      {{"api", "server", "--body", ""}, R"({"description":""})"},
      {{"API server", "--name", " API ", "--body-file", "-"}, R"({"name":"API","description":""})"},
  };
  for (const Case& c : cases) {
    // Without a fresh start for each case, `writes()` would still hold the PATCH of the case
    // before, and the match on exactly one element would fail.
    mock().reset();
    std::vector<std::string> args = {"component", "update"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = ruvelo(args, As{});
    EXPECT_EQ(o.code, 0) << c.body << "\n" << o.err;
    EXPECT_THAT(writes(), ElementsAre("PATCH /P/components/" + std::string(kAPIServer) + " " + c.body));
  }
  expectShapes({{{"component", "update", "Web app", "--name", "Web"}, ShapeMismatch<ops::ComponentView>}});
}

TEST_F(StructureWrites, CapabilitiesMoveBetweenComponentsAndProductLevel) {
  struct Case {
    std::vector<std::string> args;
    std::string write;
    std::string shows;
  };
  // A create without `--component` leaves `component_id` out of the body, while an update with
  // `--component ""` sends it empty, which moves the capability to product level. "web APP"
  // matches whatever its case, and the separate words `Data` `export` are joined into one name.
  const std::vector<Case> cases = {
      {{"capability", "create", "--name", "Receipts"},
       R"(POST /P/capabilities {"name":"Receipts","description":""})",
       "# Capability: Receipts\n"},
      {{"capability", "create", "--name", "Receipts", "--component", "web APP", "--body", "Photos"},
       std::string(R"(POST /P/capabilities {"name":"Receipts","description":"Photos","component_id":")") + kWebApp +
           "\"}",
       "- **Component:** Web app\n"},
      {{"capability", "update", "Data", "export", "--component", "Web app"},
       std::string("PATCH /P/capabilities/") + kDataExport + R"( {"component_id":")" + kWebApp + "\"}",
       "- **Component:** Web app\n"},
      {{"capability", "update", "Expense splitting", "--component", ""},
       std::string("PATCH /P/capabilities/") + kSplitting + R"( {"component_id":""})",
       "# Capability: Expense splitting\n"},
  };
  for (const Case& c : cases) {
    mock().reset();
    const Outcome o = ruvelo(c.args, As{});
    EXPECT_EQ(o.code, 0) << c.write << "\n" << o.err;
    EXPECT_THAT(o.out, HasSubstr(c.shows)) << c.write;
    EXPECT_THAT(writes(), ElementsAre(c.write));
  }
  expectShapes({{{"capability", "update", "Data export", "--name", "Export"}, ShapeMismatch<ops::CapabilityDetail>}});
}

TEST_F(StructureWrites, BadChangesWriteNothing) {
  mock().clearRequests();
  // Exit code 1 stands for a bad or incomplete command and 3 for a name that matches nothing. A
  // name of one space counts as missing on create, whereas an empty name on update gets a message
  // of its own.
  expectAll({
      {{"component", "create"}, 1, "", "ruvelo: --name is required\n"},
      {{"capability", "create", "--name", " "}, 1, "", "ruvelo: --name is required\n"},
      {{"capability", "create", "--name", "X", "--component", "Desktop"},
       3,
       "",
       "ruvelo: no component matches \"Desktop\"\n"},
      {{"component", "update"}, 1, "", "ruvelo: usage: ruvelo component update <name|ID> [--name …] [--body …]\n"},
      {{"component", "update", "Web app"}, 1, "", "ruvelo: nothing to change: give a new name or description\n"},
      {{"capability", "update", "Data export"},
       1,
       "",
       "ruvelo: nothing to change: give a new name, component or description\n"},
      {{"capability", "update", "Data export", "--name", ""}, 1, "", "ruvelo: the name cannot be empty\n"},
      {{"capability", "update", "Nothing", "--name", "X"}, 3, "", "ruvelo: no capability matches \"Nothing\"\n"},
      {{"component", "delete", "Web", "app"},
       1,
       "",
       "ruvelo: deleting a component cannot be undone; pass --yes to confirm\n"},
      {{"capability", "delete", "--yes"}, 1, "", "ruvelo: usage: ruvelo capability delete <name|ID> --yes\n"},
  });
  // One check covers every row above, because nothing clears the requests between them. It comes
  // before the developer's run, so that run cannot affect it.
  EXPECT_THAT(writes(), IsEmpty());
  // The arguments are complete this time, so what fails is the role behind the token: exit code 2,
  // with the hint about roles.
  const Outcome developer = ruvelo({"component", "create", "--name", "X"}, As{.token = kDeveloperToken});
  EXPECT_EQ(developer.code, 2);
  EXPECT_THAT(developer.err, HasSubstr(kRoleHint));
}

TEST_F(StructureWrites, DeletionsNameWhatWasDeleted) {
  mock().clearRequests();
  // The messages carry the stored name, not the typed one: "data export" comes back as "Data
  // export". In JSON the name appears under `title`.
  expectAll({
      {{"component", "delete", "Web", "app", "--yes"}, 0, "Deleted component \"Web app\".\n"},
      {{"capability", "delete", "data export", "--yes", "-o", "json"},
       0,
       std::string("{\n  \"id\": \"") + kDataExport + "\",\n  \"title\": \"Data export\"\n}\n"},
  });
  EXPECT_THAT(writes(), ElementsAre(std::string("DELETE /P/components/") + kWebApp,
                                    std::string("DELETE /P/capabilities/") + kDataExport));
  // The web app's capabilities stay, at product level.
  EXPECT_THAT(ruvelo({"capability", "show", "Group management"}).out, StartsWith("# Capability: Group management\n"));
}

TEST_F(StructureWrites, LinksResolveEveryItemFirst) {
  mock().clearRequests();
  const Outcome linked = ruvelo({"capability", "link", "Data", "export", "FR-4", "sc-1"});
  ASSERT_EQ(linked.code, 0) << linked.err;
  EXPECT_THAT(linked.out, HasSubstr("FR-4"));
  // The two kinds of item are linked from opposite ends. A requirement is posted under the
  // capability with its `requirement_id`, a constraint's path takes the `capability_id` instead.
  // The requests follow the order of the arguments, and "sc-1" resolves despite its lower case.
  EXPECT_THAT(writes(),
              ElementsAre(std::string("POST /P/capabilities/") + kDataExport +
                              R"(/requirements {"requirement_id":"9446d897-1ef6-52d1-a10d-36d3ebc4c005"})",
                          std::string(R"(POST /P/constraints/c80be367-aec3-516a-bc2c-a9cbd00fe275/capabilities {"capability_id":")") +
                              kDataExport + "\"}"));
  mock().clearRequests();
  const Outcome unlinked = ruvelo({"capability", "unlink", "Data export", "FR-4", "SC-1", "-o", "json"});
  ASSERT_EQ(unlinked.code, 0) << unlinked.err;
  // An empty string from `ShapeMismatch` means that the JSON fits the type.
  EXPECT_EQ(ShapeMismatch<ops::CapabilityDetail>(unlinked.out), "");
  EXPECT_THAT(writes(),
              ElementsAre(std::string("DELETE /P/capabilities/") + kDataExport +
                              "/requirements/9446d897-1ef6-52d1-a10d-36d3ebc4c005",
                          std::string("DELETE /P/constraints/c80be367-aec3-516a-bc2c-a9cbd00fe275/capabilities/") +
                              kDataExport));

  mock().clearRequests();
  // FR-4 is valid and stands before MT-1 and ZZ-1 in their rows, so a command that wrote each link
  // as soon as it resolved the item would leave a POST for FR-4 behind. The empty list after the
  // table rules that out. A lone "FR-12" is taken as an item without a capability, hence the usage
  // message.
  expectAll({
      {{"capability", "link", "FR-12"}, 1, "", "ruvelo: usage: ruvelo capability link <capability> <FR-12|AC-3>…\n"},
      {{"capability", "unlink", "Data export"},
       1,
       "",
       "ruvelo: usage: ruvelo capability unlink <capability> <FR-12|AC-3>…\n"},
      {{"capability", "link", "Data export", "FR-4", "SC-1", "MT-1"},
       1,
       "",
       "ruvelo: MT-1 is a task; only requirements and constraints link to capabilities\n"},
      {{"capability", "link", "Data export", "FR-4", "ZZ-1"},
       3,
       "",
       "ruvelo: no requirement or constraint matches \"ZZ-1\"\n"},
      {{"capability", "link", "Nothing", "FR-4"}, 3, "", "ruvelo: no capability matches \"Nothing\"\n"},
  });
  EXPECT_THAT(writes(), IsEmpty());
}

}  // namespace
