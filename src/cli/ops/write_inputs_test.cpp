// The write inputs are the MCP tools' input schemas: what is required,
// what stays out, and how a change record tells absent from empty.
#include <gtest/gtest.h>

#include "cli/ops/session.h"
#include "json/record_values.h"

namespace ops {
namespace {

// Gives the required keys as compact JSON text, so a comparison checks their order, which follows
// Fields(), as well as their names.
template <class T>
std::string required() {
  return json::Schema<T>(true)["required"].dump();
}

// Gives the schema's property names, each followed by a blank, so expected texts end in one too.
template <class T>
std::string keys() {
  // The schema stays in a local because the loop walks references into it, which must outlive the
  // range expression.
  const json::Value schema = json::Schema<T>(true);
  std::string out;
  for (const auto& [key, value] : schema["properties"].items()) out += key + " ";
  return out;
}

// A field becomes required by lacking omitempty. Adding or dropping that flag on an input changes
// the tool's contract and shows up here.
TEST(WriteInputs, OnlyTheTextsWithoutDefaultsAreRequired) {
  EXPECT_EQ(required<StatusChange>(), R"(["ref","status"])");
  EXPECT_EQ(required<NewBacklogItem>(), R"(["title"])");
  EXPECT_EQ(required<NewDefect>(), R"(["title"])");
  EXPECT_EQ(required<NewComment>(), R"(["ref","body"])");
  EXPECT_EQ(required<NewConstraint>(), R"(["title"])");
  EXPECT_EQ(required<ConstraintChange>(), R"(["ref"])");
  EXPECT_EQ(required<NewDocument>(), R"(["title"])");
  EXPECT_EQ(required<DocumentChange>(), R"(["ref"])");
  EXPECT_EQ(required<DocumentLinks>(), R"(["document","items"])");
  EXPECT_EQ(required<RestoreRevision>(), R"(["ref","revision"])");
}

TEST(WriteInputs, SwitchesSetByTheCallerAreNoInput) {
  EXPECT_EQ(keys<StatusChange>(), "ref status ");
  EXPECT_EQ(keys<DocumentLinks>(), "document items ");
  EXPECT_EQ(json::Schema<StatusChange>(true)["properties"]["status"]["description"],
            "status name as shown by the workflow, e.g. In Progress (case-insensitive)");
}

// Covers the three cases in one input: description is present but empty, title is null, and
// compliance is missing.
TEST(WriteInputs, ChangesKeepAbsentApartFromEmpty) {
  ConstraintChange change;
  // Decode returns an error that tests false on success, so ASSERT_FALSE means the input was
  // accepted.
  ASSERT_FALSE(json::Decode(json::Document::parse(R"({"ref":"AC-3","description":"","title":null})"), change));
  EXPECT_EQ(change.Ref, "AC-3");
  EXPECT_EQ(change.Description, std::optional<std::string>(""));
  EXPECT_FALSE(change.Title.has_value());
  EXPECT_FALSE(change.Compliance.has_value());
  // Encoding keeps the empty description but drops the null title, so a change survives a round
  // trip with its meaning intact.
  EXPECT_EQ(json::Encode(change).dump(), R"({"ref":"AC-3","description":""})");
}

}  // namespace
}  // namespace ops
