#include "json/record.h"

#include <gtest/gtest.h>

namespace json {
namespace {

struct Link {
  std::string ID;
  std::string Label;
  static constexpr auto Fields() {
    return std::tuple{field("id", &Link::ID), field("label", &Link::Label, omitempty)};
  }
};

struct Summary {
  std::string ID;
  int64_t Priority = 0;
  bool Active = false;
  static constexpr auto Fields() {
    return std::tuple{field("id", &Summary::ID), field("priority", &Summary::Priority),
                      field("active", &Summary::Active, omitempty, "only active items")};
  }
};

// A view that extends Summary: its fields come first, in the same object.
struct Detail : Summary {
  std::string Description;
  std::vector<Link> Links;
  std::optional<std::vector<std::string>> Products;
  std::optional<Link> Parent;
  std::map<std::string, int64_t> Counts;
  static constexpr auto Fields() {
    return std::tuple_cat(Summary::Fields(),
                          std::tuple{field("description", &Detail::Description, "Markdown"),
                                     field("links", &Detail::Links), field("products", &Detail::Products),
                                     field("parent", &Detail::Parent, omitempty), field("counts", &Detail::Counts)});
  }
};

struct Patch {
  std::optional<std::string> Name;
  std::optional<std::string> ComponentID;
  static constexpr auto Fields() {
    return std::tuple{field("name", &Patch::Name, omitempty, "new name"),
                      field("component_id", &Patch::ComponentID, omitempty)};
  }
};

struct Empty {
  static constexpr auto Fields() { return std::tuple{}; }
};

TEST(Record, EncodesInDeclarationOrderWithOmitRules) {
  Detail d;
  d.ID = "r1";
  d.Priority = std::numeric_limits<int64_t>::min();
  d.Counts = {{"passed", 3}, {"failed", 1}};
  EXPECT_EQ(Dump(Encode(d), false),
            R"({"id":"r1","priority":-9223372036854775808,"description":"","links":[],"products":null,)"
            R"("counts":{"failed":1,"passed":3}})");

  d.Active = true;
  d.Links = {{"c1", ""}, {"c2", "<b>"}};
  d.Products = std::vector<std::string>{};
  d.Parent = Link{"p", "x"};
  EXPECT_EQ(Dump(Encode(d), false),
            R"({"id":"r1","priority":-9223372036854775808,"active":true,"description":"",)"
            R"("links":[{"id":"c1"},{"id":"c2","label":"<b>"}],"products":[],"parent":{"id":"p","label":"x"},)"
            R"("counts":{"failed":1,"passed":3}})");
}

TEST(Record, PatchSendsOnlyPresentFields) {
  EXPECT_EQ(Dump(Encode(Patch{}), false), "{}");
  EXPECT_EQ(Dump(Encode(Patch{std::nullopt, ""}), false), R"({"component_id":""})");
  EXPECT_EQ(Dump(Encode(Patch{"x", std::nullopt}), false), R"({"name":"x"})");
  EXPECT_EQ(Dump(Encode(Empty{}), false), "{}");
}

TEST(Record, DecodesIgnoringUnknownAndMissingKeys) {
  auto d = DecodeText<Detail>(
      R"({"id":"r1","extra":{"deep":[1,2]},"priority":9223372036854775807,"links":[{"id":"c1","x":1}],)"
      R"("products":[],"parent":null,"counts":{"a":1}})");
  ASSERT_TRUE(d.ok()) << d.error().Message();
  EXPECT_EQ(d->ID, "r1");
  EXPECT_EQ(d->Priority, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(d->Description, "");
  ASSERT_EQ(d->Links.size(), 1u);
  EXPECT_EQ(d->Links[0].ID, "c1");
  ASSERT_TRUE(d->Products.has_value());
  EXPECT_TRUE(d->Products->empty());
  EXPECT_FALSE(d->Parent.has_value());
  EXPECT_EQ(d->Counts.at("a"), 1);

  auto absent = DecodeText<Detail>(R"({"products":null})");
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->Products.has_value());

  auto patch = DecodeText<Patch>(R"({"name":"","component_id":null})");
  ASSERT_TRUE(patch.ok());
  EXPECT_EQ(patch->Name, std::optional<std::string>(""));
  EXPECT_FALSE(patch->ComponentID.has_value());
}

TEST(Record, DecodeErrorsNameTheField) {
  const struct {
    std::string text, message;
  } cases[] = {
      {R"({"priority":"high"})", R"(cannot decode string into field "priority" of type integer)"},
      {R"({"priority":1.5})", R"(cannot decode number into field "priority" of type integer)"},
      {R"({"priority":9223372036854775808})", R"(number out of range for field "priority")"},
      // Too large for any integer: refused before it is converted.
      {R"({"priority":1e30})", R"(number out of range for field "priority")"},
      {R"({"priority":-1e19})", R"(number out of range for field "priority")"},
      {R"({"links":[{"id":3}]})", R"(cannot decode number into field "links[0].id" of type string)"},
      {R"([1])", R"(cannot decode array into value of type object)"},
      // Beyond what a double holds: a parse error, not an exception.
      {R"({"priority":1e999})", R"(invalid JSON: number overflow parsing '1e999')"},
  };
  for (const auto& c : cases) {
    auto d = DecodeText<Detail>(c.text);
    ASSERT_FALSE(d.ok()) << c.text;
    EXPECT_EQ(d.error().Message(), c.message);
  }
  EXPECT_FALSE(DecodeText<Detail>("{").ok());
}

TEST(Record, Schemas) {
  EXPECT_EQ(Dump(Schema<Detail>(false), false),
            R"({"type":"object","properties":{"id":{"type":"string"},"priority":{"type":"integer"},)"
            R"("active":{"type":"boolean"},"description":{"type":"string"},)"
            R"("links":{"type":["null","array"],"items":{"type":"object","properties":{"id":{"type":"string"},)"
            R"("label":{"type":"string"}},"required":["id"],"additionalProperties":false}},)"
            R"("products":{"type":["null","array"],"items":{"type":"string"}},)"
            R"("parent":{"type":["null","object"],"properties":{"id":{"type":"string"},"label":{"type":"string"}},)"
            R"("required":["id"],"additionalProperties":false},)"
            R"("counts":{"type":"object","additionalProperties":{"type":"integer"}}},)"
            R"("required":["id","priority","description","links","products","counts"],"additionalProperties":false})");
  EXPECT_EQ(Dump(Schema<Patch>(true), false),
            R"({"type":"object","properties":{"name":{"type":["null","string"],"description":"new name"},)"
            R"("component_id":{"type":["null","string"]}},"additionalProperties":false})");
  EXPECT_EQ(Dump(Schema<Empty>(true), false), R"({"type":"object","additionalProperties":false})");
}

}  // namespace
}  // namespace json
