/*
 * Fills the first product of a template model with made-up items, in the amounts that a
 * ProductSize asks for. ParseProductSize reads such a size from text; GenerateModel copies the
 * template, lets a Generator replace the product's items and loads the result as a seed. The
 * template supplies what the items refer to, such as categories, statuses, members and milestones,
 * and a missing category or status ends the run with an error. The generator's steps run in a
 * fixed order, because later items pick their references from the lists that earlier ones filled.
 */
#include "mock/generate.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "json/json.h"
#include "json/record_values.h"
#include "mock/items.h"
#include "mock/seed.h"

namespace mock {

namespace {

// Far more than any product a benchmark needs, small enough that a typo
// in a size cannot exhaust the machine's memory.
constexpr int64_t kMaxCount = 500'000;

// Ties a key of the size text to the field it sets, so that the parser and its error message work
// from the same table.
struct SizeKey {
  std::string_view name;
  int64_t ProductSize::*count;
};

// A new count in ProductSize can be set from the text only once it has a row here. The seed is
// missing on purpose: the parser handles it apart, without the limit of kMaxCount.
constexpr SizeKey kSizeKeys[] = {
    {"requirements", &ProductSize::Requirements}, {"tasks", &ProductSize::Tasks},
    {"constraints", &ProductSize::Constraints},   {"defects", &ProductSize::Defects},
    {"test_cases", &ProductSize::TestCases},      {"documents", &ProductSize::Documents},
    {"comments", &ProductSize::Comments},         {"components", &ProductSize::Components},
    {"capabilities", &ProductSize::Capabilities},
};

// Each name brings its own ", ", so the text can simply end with the one key that is not in the
// table.
std::string keyList() {
  std::string out;
  for (const SizeKey &k : kSizeKeys) out += std::string(k.name) + ", ";
  return out + "seed";
}

// A deterministic stream of numbers (splitmix64): the same on every
// platform and standard library, unlike the standard distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  // Each call moves the stream on by one step. An added, removed or reordered draw anywhere in the
  // generator therefore changes what is generated after it for the same seed.
  uint64_t Next() {
    // The additions and multiplications are meant to wrap around, which is well defined for
    // unsigned numbers.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 without a draw, which avoids a division by zero.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  // Below(100) gives 0 to 99, so 30 is true for the values 0 to 29, 0 is never true and 100 always
  // is. One number is drawn in each case.
  bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }
  template <class T, size_t N>
  const T &Pick(const T (&list)[N]) {
    return list[Below(N)];
  }
  template <class T>
  const T &Pick(const std::vector<T> &list) {
    // The list must not be empty: Below(0) gives 0, and list[0] would read past the end. Callers
    // test for that first or rely on the checks in lookups.
    return list[Below(list.size())];
  }

 private:
  uint64_t state_;
};

constexpr std::string_view kVerbs[] = {"Record",  "Show",      "Export", "Import",   "Validate", "Archive",
                                       "Search",  "Sync",      "Merge",  "Schedule", "Audit",    "Reconcile",
                                       "Preview", "Summarise", "Share",  "Restore"};
// All are plural, because constraint titles continue with "are" and the entries of kSymptoms are
// plural verbs, as in "Refunds are offline by design" or "Receipts appear twice".
constexpr std::string_view kObjects[] = {"expenses",         "group balances",   "settlements",     "currency rates",
                                         "receipts",         "invitations",      "recurring bills", "payment reminders",
                                         "category budgets", "spending reports", "shared wallets",  "refunds",
                                         "member profiles",  "exchange fees",    "split rules",     "audit entries"};
constexpr std::string_view kQualifiers[] = {
    "offline",   "in bulk",         "per group",       "for a date range", "with attachments", "across currencies",
    "on mobile", "from a CSV file", "for new members", "after a deletion", "in the web app",   "for archived groups"};
constexpr std::string_view kSymptoms[] = {
    "show the wrong total", "fail to load",        "appear twice",      "time out",     "lose their order",
    "ignore the locale",    "round the wrong way", "cannot be deleted", "crash the app"};
// body() puts these unescaped into JSON strings, YAML values and one-line comments. An entry must
// therefore hold no double quote, backslash, line break or colon followed by a blank.
constexpr std::string_view kSentences[] = {
    "A member sees the result within a second, even on a slow connection.",
    "Amounts are kept in minor units, so no rounding happens on the way.",
    "The change is recorded in the group's history with who made it and when.",
    "Members who left the group keep their past share but get no new ones.",
    "The server refuses the request when the group is archived.",
    "Every currency of the group is shown with its own symbol and precision.",
    "An error names the field that is wrong and what would be accepted.",
    "The list keeps the order in which the items were entered.",
    "Notifications go out once, even when the request is retried.",
    "The feature works the same in the mobile and the web client.",
    "Large groups of a few hundred members stay responsive.",
    "Nothing is deleted for good before the retention period ends.",
    "The export opens in common spreadsheet programs without conversion.",
    "Totals are recomputed from the entries, never stored on their own.",
    "A conflict between two devices is resolved in favour of the later edit.",
    "Only members of the group can read its entries.",
};
constexpr std::string_view kChecks[] = {
    "Unit tests cover the empty and the one-member group",
    "The end-to-end test passes on every supported platform",
    "The API documentation describes the new fields",
    "A migration keeps existing data readable",
    "The error texts are reviewed by the UX team",
    "Performance stays under 200 ms at the 95th percentile",
    "The change log mentions the change",
};
// body() also builds field, message and table names from these, so entries have to be plain
// lower-case words.
constexpr std::string_view kPackages[] = {"ledger", "split", "sync", "export", "auth", "notify", "report", "wallet"};
constexpr std::string_view kAreas[] = {"Ledger", "Payments", "Sync",    "Reports",  "Accounts", "Notifications",
                                       "Search", "Import",   "Exports", "Currency", "Groups",   "Receipts"};
// Repeated entries act as weights in this and the following lists: three of the eight are
// "medium", so three in eight defects get that on average.
constexpr std::string_view kCriticalities[] = {"critical", "high", "high", "medium", "medium", "medium", "low", "low"};
constexpr std::string_view kCompliance[] = {"met", "met", "met", "violated", "not_assessed"};
constexpr std::string_view kEstimates[] = {"", "1", "2", "3", "5", "8", "13"};
// Seven of the eleven entries are "passed", which leaves about one result in eleven for each other
// status.
constexpr std::string_view kResultStatuses[] = {"passed", "passed", "passed",  "passed",  "passed", "passed",
                                                "passed", "failed", "blocked", "skipped", "retest"};
// Six of ten are Markdown. A format added here needs its own branch in body(), which writes SQL
// for whatever it does not know.
constexpr std::string_view kFormats[] = {"markdown", "markdown", "markdown", "markdown", "markdown",
                                         "markdown", "yaml",     "json",     "proto",    "sql"};

// Joins the parts in order. The parts of a braced list are evaluated
// from left to right, unlike the operands of +, so several random picks
// in one list give the same text with every compiler.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

// Changes ASCII letters only; a text that is empty or starts with something else comes back as it
// was.
std::string capitalised(std::string_view s) {
  std::string out(s);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// Builds the items of one product; every choice comes from one random
// stream and every ID from another, so a size change moves only what it
// has to.
class Generator {
 public:
  // Size and product are kept as references and must outlive the generator. The product is changed
  // in place.
  Generator(const ProductSize &size, ProductModel &p) : size_(size), p_(p), random_(size.Seed) {
    // The IDs depend on the seed too; the XOR makes their sequence start from another state than
    // random_.
    ids_.idState = size.Seed ^ 0x1D5;
  }

  base::Error Run() {
    // Runs before anything is cleared, and its checks are what allows the later steps to pick
    // categories and statuses without testing for empty lists.
    if (base::Error e = lookups()) return e;
    clearItems();
    // The order matters. Requirements and constraints link to capabilities, defects to
    // requirements, test cases to defects, documents to constraints and test cases, and the
    // campaign and comments to what exists by then. A step moved forward would find empty lists.
    structure();
    requirements();
    constraints();
    defects();
    testCases();
    documents();
    campaign();
    comments();
    // Naming the seed in the description lets a reader generate the product again with the same
    // one.
    p_.Product.Description = "A generated product (ruvelo-mock --generate, seed " + std::to_string(size_.Seed) +
                             ") for measuring how the client copes with many items.";
    return {};
  }

 private:
  std::string id() { return NewID(ids_); }

  // The day stops at 28, so it is valid in every month. Items are created in the default year 2025
  // and updated in 2026, so no update comes before its creation. The braced list fixes the order
  // of the four draws.
  std::string date(int year = 2025) {
    const int parts[] = {static_cast<int>(1 + random_.Below(12)), static_cast<int>(1 + random_.Below(28)),
                         static_cast<int>(8 + random_.Below(10)), static_cast<int>(random_.Below(60))};
    // The text has 20 characters, as in "2025-03-07T09:05:00Z", so the buffer holds it and its end
    // mark with room to spare.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:00Z", year, parts[0], parts[1], parts[2], parts[3]);
    return buf;
  }

  std::string title() {
    return join({random_.Pick(kVerbs), " ", random_.Pick(kObjects), " ", random_.Pick(kQualifiers)});
  }

  // Needs max >= min, as the unsigned difference would wrap otherwise. The same sentence may come
  // up more than once.
  std::string sentences(size_t min, size_t max) {
    std::string out;
    const size_t n = min + random_.Below(max - min + 1);
    for (size_t i = 0; i < n; ++i) {
      // Starts a new paragraph after every third sentence: five sentences give one paragraph of
      // three and one of two.
      if (i > 0) out += (i % 3 == 0) ? "\n\n" : " ";
      out += random_.Pick(kSentences);
    }
    return out;
  }

  // Two to four lines of a Markdown list, without a line feed after the last.
  std::string checks() {
    std::string out;
    const size_t n = 2 + random_.Below(3);
    for (size_t i = 0; i < n; ++i) out += (i > 0 ? "\n- " : "- ") + std::string(random_.Pick(kChecks));
    return out;
  }

  // Numbers run from 1 for each prefix, as in "DF-1", "DF-2". Categories with the same prefix
  // share a count, which keeps their identifiers apart.
  std::string identifier(std::string_view prefix) {
    return std::string(prefix) + "-" + std::to_string(++sequences_[std::string(prefix)]);
  }

  // An optional reference: empty in (100 - percent) of the cases.
  template <class T>
  std::string sometimes(int percent, const std::vector<T> &items) {
    // For an empty list the chance is not drawn at all, so the stream also depends on which lists
    // the template fills.
    if (items.empty() || !random_.Chance(percent)) return "";
    return random_.Pick(items).ID;
  }

  // Empty when the template has no members; callers that need a real user test for that
  // themselves.
  std::string member() { return p_.Members.empty() ? "" : random_.Pick(p_.Members).UserID; }

  base::Error lookups() {
    // The maps hold pointers into the product's own lists, so Categories and Statuses must not
    // change while the generator runs. clearItems leaves both alone.
    for (const client::Category &c : p_.Categories) categories_[c.EntityType].push_back(&c);
    for (const client::Status &s : p_.Statuses) statuses_[s.EntityType].push_back(&s);
    for (const client::Sprint &s : p_.Sprints) {
      // If several sprints are active, the last one counts.
      if (s.Status == "active") activeSprint_ = s.ID;
    }
    const std::pair<int64_t, std::string_view> needs[] = {
        {size_.Requirements, "requirement"}, {size_.Tasks, "task"}, {size_.Constraints, "constraint"}};
    for (const auto &[count, type] : needs) {
      // The index operator adds an empty entry for a type not seen before, so a missing type and
      // an empty one are the same here. A count of 0 needs no category.
      if (count > 0 && categories_[std::string(type)].empty()) {
        return base::New("the template product has no " + std::string(type) + " category");
      }
    }
    // Tasks take their status from the "requirement" list as well, so both counts are added up.
    if ((size_.Requirements + size_.Tasks > 0 && statuses_["requirement"].empty()) ||
        (size_.Defects > 0 && statuses_["defect"].empty())) {
      return base::New("the template product lacks requirement or defect statuses");
    }
    return {};
  }

  // The link lists go along with the items, as their IDs would otherwise point to nothing.
  // Members, milestones, sprints, environments, pyramid levels and campaigns stay, since the new
  // items refer to them.
  void clearItems() {
    p_.Components.clear();
    p_.Capabilities.clear();
    p_.Requirements.clear();
    p_.Constraints.clear();
    p_.Defects.clear();
    p_.Documents.clear();
    p_.TestCases.clear();
    p_.Comments.clear();
    p_.CapabilityRequirements.clear();
    p_.ConstraintCapabilities.clear();
    p_.Assignees.clear();
    p_.DefectLinks.clear();
    p_.DocumentLinks.clear();
    p_.TestCaseRequirements.clear();
    p_.TestCaseEnvironments.clear();
    p_.CampaignTestCases.clear();
    p_.Results.clear();
  }

  void structure() {
    for (int64_t i = 0; i < size_.Components; ++i) {
      // The areas repeat after twelve, and the number keeps the names apart: the first component
      // is "Ledger 1", the thirteenth "Ledger 13".
      p_.Components.push_back({.ID = id(),
                               .Name = std::string(kAreas[i % std::size(kAreas)]) + " " + std::to_string(i + 1),
                               .Description = sentences(1, 2),
                               .MilestoneID = sometimes(30, p_.Milestones)});
    }
    for (int64_t i = 0; i < size_.Capabilities; ++i) {
      // Every eighth capability belongs to the product rather than a component.
      const bool productLevel = p_.Components.empty() || i % 8 == 7;
      // Components take turns: with three of them, the capability at i = 4 belongs to the one at
      // index 1.
      p_.Capabilities.push_back({.ID = id(),
                                 .ComponentID = productLevel ? "" : p_.Components[i % p_.Components.size()].ID,
                                 .Name = capitalised(kObjects[i % std::size(kObjects)]) + " " + std::to_string(i + 1),
                                 .Description = sentences(1, 2),
                                 .MilestoneID = sometimes(30, p_.Milestones)});
    }
  }

  // Makes a requirement or a task, whichever kind says, but leaves adding it to p_.Requirements to
  // the caller, who may still set a parent. An assignee is recorded here already.
  client::Requirement backlogItem(std::string_view kind) {
    const client::Category &category = *random_.Pick(categories_[std::string(kind)]);
    const client::Status &status = *random_.Pick(statuses_["requirement"]);
    // The initialisers are evaluated in the order written, so moving a field that draws a number
    // would change the generated data.
    client::Requirement r{.ID = id(),
                          .Identifier = identifier(category.Prefix),
                          .Kind = std::string(kind),
                          .CategoryID = category.ID,
                          .Title = title(),
                          .Description = sentences(2, 5),
                          .DefinitionOfDone = checks(),
                          .StatusID = status.ID,
                          .MilestoneID = sometimes(30, p_.Milestones),
                          .Estimation = std::string(random_.Pick(kEstimates)),
                          .Priority = static_cast<int64_t>(1 + random_.Below(5)),
                          .IsCoarse = random_.Chance(5),
                          .IsActive = status.IsActive,
                          .CreatedAt = date(),
                          .UpdatedAt = date(2026)};
    // Tasks are put into the active sprint three times as often as requirements. Without such a
    // sprint no number is drawn.
    if (!activeSprint_.empty() && random_.Chance(kind == "task" ? 30 : 10)) r.SprintID = activeSprint_;
    if (!p_.Members.empty() && random_.Chance(50)) p_.Assignees.push_back({.ItemID = r.ID, .UserID = member()});
    return r;
  }

  // All requirements come before the first task in the shared list. Other steps rely on that: an
  // index below size_.Requirements is sure to be a requirement and not a task.
  void requirements() {
    p_.Requirements.reserve(size_.Requirements + size_.Tasks);
    for (int64_t i = 0; i < size_.Requirements; ++i) {
      p_.Requirements.push_back(backlogItem("requirement"));
      if (!p_.Capabilities.empty() && random_.Chance(70)) {
        p_.CapabilityRequirements.push_back(
            {.CapabilityID = random_.Pick(p_.Capabilities).ID, .RequirementID = p_.Requirements.back().ID});
      }
    }
    for (int64_t i = 0; i < size_.Tasks; ++i) {
      client::Requirement task = backlogItem("task");
      // About 15 in 100 tasks stay without a parent, and all of them do when the size asks for no
      // requirements.
      if (size_.Requirements > 0 && random_.Chance(85))
        task.ParentID = p_.Requirements[random_.Below(size_.Requirements)].ID;
      p_.Requirements.push_back(std::move(task));
    }
  }

  void constraints() {
    for (int64_t i = 0; i < size_.Constraints; ++i) {
      const client::Category &category = *random_.Pick(categories_["constraint"]);
      p_.Constraints.push_back(
          {.ID = id(),
           .Identifier = identifier(category.Prefix),
           .CategoryID = category.ID,
           .Title = join({capitalised(random_.Pick(kObjects)), " are ", random_.Pick(kQualifiers), " by design"}),
           .Description = sentences(1, 3),
           .ComplianceState = std::string(random_.Pick(kCompliance)),
           .MilestoneID = sometimes(20, p_.Milestones),
           .Priority = static_cast<int64_t>(1 + random_.Below(5)),
           .CreatedAt = date(),
           .UpdatedAt = date(2026)});
      // Each constraint gets exactly one capability, if the product has any.
      if (!p_.Capabilities.empty()) {
        p_.ConstraintCapabilities.push_back(
            {.ConstraintID = p_.Constraints.back().ID, .CapabilityID = random_.Pick(p_.Capabilities).ID});
      }
    }
  }

  void defects() {
    for (int64_t i = 0; i < size_.Defects; ++i) {
      const client::Status &status = *random_.Pick(statuses_["defect"]);
      // Defects have no category, so their prefix is fixed and not read from the template.
      client::Defect d{.ID = id(),
                       .Identifier = identifier("DF"),
                       .Title = join({capitalised(random_.Pick(kObjects)), " ", random_.Pick(kSymptoms), " ",
                                      random_.Pick(kQualifiers)}),
                       .Description = join({"Steps:\n1. ", random_.Pick(kVerbs), " ", random_.Pick(kObjects),
                                            "\n2. Open the group\n\n", sentences(1, 2)}),
                       .Criticality = std::string(random_.Pick(kCriticalities)),
                       .StatusID = status.ID,
                       .MilestoneID = sometimes(20, p_.Milestones),
                       .EnvironmentID = sometimes(60, p_.Environments),
                       .Estimation = std::string(random_.Pick(kEstimates)),
                       .Priority = static_cast<int64_t>(1 + random_.Below(5)),
                       .IsActive = status.IsActive,
                       .CreatedAt = date(),
                       .UpdatedAt = date(2026)};
      if (!activeSprint_.empty() && random_.Chance(20)) d.SprintID = activeSprint_;
      if (!p_.Members.empty() && random_.Chance(60)) p_.Assignees.push_back({.ItemID = d.ID, .UserID = member()});
      if (size_.Requirements > 0 && random_.Chance(70)) {
        // The inner braces fill the link itself; the ID after them says which defect it belongs
        // to.
        p_.DefectLinks.push_back({{.ID = id(),
                                   .TargetType = "requirement",
                                   .TargetID = p_.Requirements[random_.Below(size_.Requirements)].ID},
                                  d.ID});
      }
      // Moved only at the end, because the assignee and the link above still read d.ID.
      p_.Defects.push_back(std::move(d));
    }
  }

  void testCases() {
    p_.TestCases.reserve(size_.TestCases);
    for (int64_t i = 0; i < size_.TestCases; ++i) {
      client::TestCase t{.ID = id(), .Description = sentences(1, 2)};
      // About four in five test cases are automatic and carry a TestIdentifier; the manual ones
      // leave it empty and get a title in plain words.
      if (random_.Chance(80)) {
        const std::string pkg = std::string(kPackages[i % std::size(kPackages)]);
        // The running number makes the name unique even if verb and package repeat, as in
        // "TestMergeWallet12".
        const std::string name =
            join({"Test", random_.Pick(kVerbs), capitalised(random_.Pick(kPackages)), std::to_string(i + 1)});
        t.ExecutionMode = "automatic";
        t.TestIdentifier = "example.com/tally/" + pkg + "." + name;
        t.Title = name + " (" + pkg + ")";
        if (!p_.Environments.empty()) {
          p_.TestCaseEnvironments.push_back({.TestCaseID = t.ID, .EnvironmentID = random_.Pick(p_.Environments).ID});
        }
      } else {
        t.ExecutionMode = "manual";
        t.Title = "Check: " + title();
      }
      // Sets a capability or a component, not both. A product without capabilities places all test
      // cases in components, as far as it has some.
      if (!p_.Capabilities.empty() && random_.Chance(80)) {
        t.CapabilityID = random_.Pick(p_.Capabilities).ID;
      } else if (!p_.Components.empty()) {
        t.ComponentID = random_.Pick(p_.Components).ID;
      }
      t.PyramidLevelID = sometimes(90, p_.PyramidLevels);
      // One link, or two in a fifth of the cases. The index stays below size_.Requirements so that
      // no task is picked.
      for (int links = random_.Chance(20) ? 2 : 1; size_.Requirements > 0 && links > 0; --links) {
        p_.TestCaseRequirements.push_back(
            {{.RequirementID = p_.Requirements[random_.Below(size_.Requirements)].ID, .LinkType = "requirement"},
             t.ID});
      }
      // Needs the defects to exist already, which is why that step runs before this one.
      if (!p_.Defects.empty() && random_.Chance(10)) {
        p_.DefectLinks.push_back(
            {{.ID = id(), .TargetType = "test_case", .TargetID = t.ID}, random_.Pick(p_.Defects).ID});
      }
      p_.TestCases.push_back(std::move(t));
    }
  }

  // A body of about the given size in the format, in whole lines.
  std::string body(std::string_view format, const std::string &heading, size_t size) {
    // Stays without a heading for YAML and SQL, whose text starts with the first entry.
    std::string out;
    if (format == "markdown") out = "# " + heading + "\n\n";
    if (format == "json") out = "{\n  \"title\": \"" + heading + "\",\n  \"properties\": {\n";
    if (format == "proto") out = "syntax = \"proto3\";\n\npackage tally.v1;\n\n";
    // Adds whole entries until the size is reached, so the text ends somewhat above it. n also
    // goes into the field names, which keeps them distinct within a body.
    for (size_t n = 1; out.size() < size; ++n) {
      const std::string field = std::string(random_.Pick(kPackages)) + "_" + std::to_string(n);
      if (format == "markdown") {
        // True for n = 1, 5, 9 and so on, so each heading stands above up to four blocks of text.
        if (n % 4 == 1) out += "## " + capitalised(random_.Pick(kObjects)) + "\n\n";
        out += sentences(2, 4) + "\n\n";
      } else if (format == "yaml") {
        out += field + ":\n  description: " + std::string(random_.Pick(kSentences)) + "\n";
      } else if (format == "json") {
        // The comma is written before each entry but the first. That way the last one has none
        // after it, which JSON would not allow.
        out += std::string(n > 1 ? ",\n" : "") + "    \"" + field + "\": {\"type\": \"string\", \"description\": \"" +
               std::string(random_.Pick(kSentences)) + "\"}";
      } else if (format == "proto") {
        out += "message " + capitalised(field) + " {\n  string id = 1;  // " + std::string(random_.Pick(kSentences)) +
               "\n}\n\n";
      } else {
        out += "CREATE TABLE " + field + " (id TEXT PRIMARY KEY); -- " + std::string(random_.Pick(kSentences)) + "\n";
      }
    }
    // Closes "properties" and the outer object, both opened before the loop.
    if (format == "json") out += "\n  }\n}\n";
    return out;
  }

  void documents() {
    for (int64_t i = 0; i < size_.Documents; ++i) {
      // The first document takes no draw for its format, as Pick runs only for the others.
      const std::string format(i == 0 ? "markdown" : random_.Pick(kFormats));
      const std::string heading = capitalised(random_.Pick(kObjects)) + " " +
                                  std::string(format == "markdown" ? "protocol" : "schema") + " " +
                                  std::to_string(i + 1);
      // The first document is larger than any agent's tool budget, so
      // reading it shows how long content is handled.
      const size_t size = i == 0 ? 150'000 : 1'000 + random_.Below(11'000);
      // Title, format and body go into the revisions only; the document's own copies stay empty
      // here and are filled in by loading.
      StoredDocument d;
      d.ID = id();
      d.Identifier = identifier("DOC");
      // Goes by the last digit of i: 0 to 7 are current, 8 is a draft and 9 is superseded, so i =
      // 18 is a draft and i = 19 superseded.
      d.State = i == 0 || i % 10 < 8 ? "current" : (i % 10 == 8 ? "draft" : "superseded");
      // The first superseded document comes at i = 9, so the front of the list exists by then, and
      // it is a current one.
      if (d.State == "superseded") d.SupersededByID = p_.Documents.front().ID;
      if (!p_.Capabilities.empty() && random_.Chance(50)) {
        d.CapabilityID = random_.Pick(p_.Capabilities).ID;
      } else if (!p_.Components.empty() && random_.Chance(60)) {
        d.ComponentID = random_.Pick(p_.Components).ID;
      }
      d.MilestoneID = sometimes(20, p_.Milestones);
      const int64_t revisions = 1 + static_cast<int64_t>(random_.Below(3));
      for (int64_t r = 1; r <= revisions; ++r) {
        // The bodies grow from revision to revision: a size of 9,000 in three revisions gives
        // targets of 3,000, 6,000 and 9,000 characters. Each body is drawn afresh, so two
        // revisions share few lines in the same place.
        d.Revisions.push_back({.Revision = r,
                               .Title = heading,
                               .Format = format,
                               .Body = body(format, heading, size * static_cast<size_t>(r) / revisions),
                               .UserID = member(),
                               .CreatedAt = date()});
      }
      for (int links = 3; links > 0 && size_.Requirements > 0; --links) {
        // Independent picks can hit the same requirement, hence AddOnce instead of a plain append.
        AddOnce(p_.DocumentLinks,
                DocumentLink{d.ID, "requirement", p_.Requirements[random_.Below(size_.Requirements)].ID});
      }
      if (!p_.Constraints.empty() && random_.Chance(50)) {
        AddOnce(p_.DocumentLinks, DocumentLink{d.ID, "constraint", random_.Pick(p_.Constraints).ID});
      }
      for (int links = 2; links > 0 && !p_.TestCases.empty(); --links) {
        AddOnce(p_.DocumentLinks, DocumentLink{d.ID, "test_case", random_.Pick(p_.TestCases).ID});
      }
      p_.Documents.push_back(std::move(d));
    }
  }

  // The active campaign covers every test case, most with a result.
  void campaign() {
    const client::Campaign *active = nullptr;
    for (const client::Campaign &c : p_.Campaigns) {
      // With several active campaigns the last one is filled. Without any, the step returns and
      // the product has no results.
      if (c.Status == "active") active = &c;
    }
    if (active == nullptr) return;
    for (const client::TestCase &t : p_.TestCases) {
      p_.CampaignTestCases.push_back({.CampaignID = active->ID, .TestCaseID = t.ID});
      // One test case in ten, on average, belongs to the campaign but has no result yet.
      if (!random_.Chance(90)) continue;
      client::CampaignResult r{.ID = id(),
                               .CampaignID = active->ID,
                               .TestCaseID = t.ID,
                               .TestTitle = t.Title,
                               .Status = std::string(random_.Pick(kResultStatuses)),
                               .ExecutedAt = date()};
      if (!p_.Environments.empty()) {
        const client::RuntimeEnvironment &env = random_.Pick(p_.Environments);
        // The result carries the environment's name beside its ID, so both must come from the same
        // pick.
        r.EnvironmentID = env.ID;
        r.EnvironmentName = env.Name;
      }
      // Only failed results name a defect, and only about half of them.
      if (r.Status == "failed" && !p_.Defects.empty() && random_.Chance(50)) r.DefectID = random_.Pick(p_.Defects).ID;
      p_.Results.push_back(std::move(r));
    }
  }

  void comments() {
    // Owners take turns by type, skipping the types the product has none of.
    std::vector<std::pair<std::string, std::vector<std::string>>> owners;
    // Collects the IDs of the items that pred accepts. A type without a single match is not added,
    // so picking from an owner's list later cannot meet an empty one.
    auto add = [&](std::string type, auto pred, const auto &items) {
      std::vector<std::string> ids;
      for (const auto &item : items) {
        if (pred(item)) ids.push_back(item.ID);
      }
      if (!ids.empty()) owners.emplace_back(std::move(type), std::move(ids));
    };
    auto all = [](const auto &) { return true; };
    // Requirements and tasks sit in the same list, so the predicates split them into two types of
    // owner.
    add(
        "requirement", [](const client::Requirement &r) { return r.Kind == "requirement"; }, p_.Requirements);
    add(
        "task", [](const client::Requirement &r) { return r.Kind == "task"; }, p_.Requirements);
    add("constraint", all, p_.Constraints);
    add("defect", all, p_.Defects);
    add("test_case", all, p_.TestCases);
    add("capability", all, p_.Capabilities);
    add("component", all, p_.Components);
    add("document", all, p_.Documents);
    // Without this the remainder below would divide by zero.
    if (owners.empty()) return;
    for (int64_t i = 0; i < size_.Comments; ++i) {
      // With all eight types present, comments 0, 8 and 16 go to requirements and 1, 9 and 17 to
      // tasks. The item within the type is picked at random.
      const auto &[type, ids] = owners[i % owners.size()];
      p_.Comments.push_back({{.ID = id(), .UserID = member(), .Body = sentences(1, 3), .CreatedAt = date(2026)},
                             type,
                             random_.Pick(ids)});
    }
  }

  const ProductSize &size_;
  ProductModel &p_;
  Random random_;
  Model ids_;  // only its ID sequence is used
  // Both maps are keyed by entity type and point into the product, which owns the records.
  std::map<std::string, std::vector<const client::Category *>> categories_;
  std::map<std::string, std::vector<const client::Status *>> statuses_;
  // The last number given out for each prefix.
  std::map<std::string, int64_t> sequences_;
  // Empty when the template has no active sprint, in which case no item is given one.
  std::string activeSprint_;
};

// A loaded model in the form of a seed: the fields that loading derives
// from a document's revisions are cleared again.
void clearDerived(Model &m) {
  // Covers every product and not just the one being filled, because the whole model is loaded
  // again afterwards.
  for (ProductModel &p : m.Products) {
    for (StoredDocument &d : p.Documents) {
      d.Title.clear();
      d.Body.clear();
      d.Format.clear();
      d.Revision = 0;
      d.FileName.clear();
    }
  }
}

}  // namespace

// Starts from the defaults of ProductSize, which "large" returns unchanged. The keys of a list
// replace single values, so "defects=50,seed=7" keeps the other defaults. If a key is repeated,
// the last value counts.
base::Result<ProductSize> ParseProductSize(std::string_view text) {
  ProductSize size;
  if (text == "large") return size;
  if (text.empty()) return base::New("--generate needs large or a list of key=N");
  // The <= is deliberate: after a trailing comma, start equals the length, and the empty item that
  // follows is refused like any other malformed one.
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    const size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // Parsing into an unsigned number refuses a minus sign, and a value above 64 bits fails
    // through ec. The comparison with the end catches trailing text, as in "tasks=10k".
    if (eq == std::string_view::npos || value.empty() || ec != std::errc() || end != value.data() + value.size()) {
      return base::New("--generate: " + base::Quote(item) + " is not key=N with a whole number N");
    }
    // Handled before the table, so the seed may be any unsigned 64-bit number.
    if (key == "seed") {
      size.Seed = n;
      continue;
    }
    const SizeKey *found = nullptr;
    for (const SizeKey &k : kSizeKeys) {
      if (k.name == key) found = &k;
    }
    if (found == nullptr) return base::New("--generate: unknown key " + base::Quote(key) + " (" + keyList() + ")");
    // Compared while still unsigned, so the conversion to int64_t below cannot overflow.
    if (n > static_cast<uint64_t>(kMaxCount)) {
      return base::New("--generate: " + std::string(key) + " may be at most " + std::to_string(kMaxCount));
    }
    size.*(found->count) = static_cast<int64_t>(n);
  }
  return size;
}

// The template itself is not changed. Only its first product is filled; further ones are carried
// over with their items.
base::Result<Model> GenerateModel(const Model &base, const ProductSize &size) {
  if (base.Products.empty()) return base::New("the template has no product to fill");
  Model m = base;
  // Needed because the copy comes from a loaded model, while LoadModel at the end expects the form
  // of a seed.
  clearDerived(m);
  if (base::Error e = Generator(size, m.Products.front()).Run()) return e;
  // Loading the result as a seed fills in the derived fields and proves
  // that the generated product is one the service could hold.
  return LoadModel(json::Dump(json::Encode(m), false));
}

}  // namespace mock
