/*
 * Runs JSON texts through Validate against schemas generated from small records and compares the
 * whole error message, so wording and path are fixed along with the verdict. One table covers
 * valid input, wrong types, missing and unknown members; a second test covers a record without
 * fields.
 */
#include "json/validate.h"

#include <gtest/gtest.h>

#include "json/record_values.h"

namespace json {
namespace {

struct Filter {
  std::string Ref;
  int64_t Limit = 0;
  bool Open = false;
  std::vector<std::string> Items;
  std::optional<std::string> Name;
  // Only ref lacks omitempty, and it is the one member the cases below treat as required.
  static constexpr auto Fields() {
    return json::fields(field("ref", &Filter::Ref), field("limit", &Filter::Limit, omitempty),
                        field("open", &Filter::Open, omitempty), field("items", &Filter::Items, omitempty),
                        field("name", &Filter::Name, omitempty));
  }
};

TEST(Validate, ArgumentsAgainstARecordSchema) {
  const Value schema = Schema<Filter>(true);
  const struct {
    std::string text, message;  // message "": valid
  } cases[] = {
      {R"({"ref":"FR-1"})", ""},
      {R"({"ref":"FR-1","limit":5,"open":true,"items":["a"],"name":null})", ""},
      {R"({"ref":"FR-1","limit":5.0,"items":null})", ""},  // a whole number written with a fraction
      {R"({})", R"(missing required member "ref")"},
      {R"({"ref":12})", R"("ref": expected string, got integer)"},
      {R"({"ref":"x","limit":"5"})", R"("limit": expected integer, got string)"},
      {R"({"ref":"x","limit":1.5})", R"("limit": expected integer, got number)"},
      {R"({"ref":"x","limit":1e300})", R"("limit": expected integer, got number)"},
      {R"({"ref":"x","limit":99999999999999999999})", R"("limit": expected integer, got number)"},
      {R"({"ref":"x","open":"yes"})", R"("open": expected boolean, got string)"},
      {R"({"ref":"x","items":["a",{}]})", R"("items"[1]: expected string, got object)"},
      {R"({"ref":"x","name":[]})", R"("name": expected null or string, got array)"},
      {R"({"ref":"x","extra":1})", R"(unknown member "extra")"},
      {R"([])", R"(expected object, got array)"},
  };
  // An accepted text must give an empty message. 99999999999999999999 is too large for any 64-bit
  // integer, so the parser yields a floating-point number, about 1e20, and the range test turns it
  // down just as it does 1e300.
  for (const auto& c : cases) {
    const base::Error e = Validate(schema, Document::parse(c.text));
    EXPECT_EQ(e.Message(), c.message) << c.text;
  }
}

TEST(Validate, AnEmptyRecordTakesOnlyAnEmptyObject) {
  struct None {
    static constexpr auto Fields() { return json::fields(); }
  };
  EXPECT_FALSE(Validate(Schema<None>(true), Document::object()));
  // The nested braces build an object with one member, {"ref":"x"}, not an array.
  EXPECT_EQ(Validate(Schema<None>(true), Document{{"ref", "x"}}).Message(), R"(unknown member "ref")");
}

}  // namespace
}  // namespace json
