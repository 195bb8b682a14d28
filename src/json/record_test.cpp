/*
 * Checks that records, structs whose static Fields() lists their members, encode to JSON, decode
 * from it and describe themselves as a schema, comparing exact text and exact error messages. Some
 * tests hold literal JSON; others run two routes over the same input and demand equal results:
 * EncodeText against Dump(Encode()), and DecodeText against Parse followed by Decode. Changing the
 * behaviour of one route therefore means changing its partner too. The closing tests cover
 * DecodeMember, which decodes a single member of an outer object, into a record or element by
 * element through Each.
 */
#include "json/decode_text.h"
#include "json/each.h"
#include "json/record_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace json {
namespace {

// An empty label drops out of the output and is not required in the schema, while id is written
// even when empty.
struct Link {
  std::string ID;
  std::string Label;
  static constexpr auto Fields() {
    return json::fields(field("id", &Link::ID), field("label", &Link::Label, omitempty));
  }
};

struct Summary {
  std::string ID;
  int64_t Priority = 0;
  bool Active = false;
  static constexpr auto Fields() {
    // The text after omitempty reaches only the schema, and only when descriptions are asked for;
    // encoding ignores it.
    return json::fields(field("id", &Summary::ID), field("priority", &Summary::Priority),
                        field("active", &Summary::Active, omitempty, "only active items"));
  }
};

// A view that extends Summary: its fields come first, in the same object.
struct Detail : Summary {
  std::string Description;
  std::vector<Link> Links;
  // Without omitempty this keeps three states apart in the output: nullopt gives null, an empty
  // list gives [], and a filled one gives its elements.
  std::optional<std::vector<std::string>> Products;
  std::optional<Link> Parent;
  // The map sorts its keys, so counts come out as failed, passed whatever order they were filled
  // in.
  std::map<std::string, int64_t> Counts;
  static constexpr auto Fields() {
    // Passing Summary::Fields() first splices the base's fields in ahead of these. The order here
    // is the order of keys in the output and of names in the schema's required list.
    return json::fields(Summary::Fields(), field("description", &Detail::Description, "Markdown"),
                        field("links", &Detail::Links), field("products", &Detail::Products),
                        field("parent", &Detail::Parent, omitempty), field("counts", &Detail::Counts));
  }
};

// For an optional, omitempty asks whether a value is present, not whether it is empty: nullopt
// leaves the key out, but an empty string is sent. A patch can thus clear a text without touching
// its other fields.
struct Patch {
  std::optional<std::string> Name;
  std::optional<std::string> ComponentID;
  static constexpr auto Fields() {
    return json::fields(field("name", &Patch::Name, omitempty, "new name"),
                        field("component_id", &Patch::ComponentID, omitempty));
  }
};

// The edge case of no fields at all: it encodes to {} and its schema has neither properties nor
// required.
struct Empty {
  static constexpr auto Fields() { return json::fields(); }
};

TEST(Record, EncodesInDeclarationOrderWithOmitRules) {
  Detail d;
  d.ID = "r1";
  // The smallest int64_t has no positive counterpart in its type, so a writer that negates first
  // and prints digits after would overflow here.
  d.Priority = std::numeric_limits<int64_t>::min();
  d.Counts = {{"passed", 3}, {"failed", 1}};
  // Active is false and Parent is nullopt, so both keys vanish; Links and Products lack omitempty
  // and stay as [] and null.
  EXPECT_EQ(Dump(Encode(d), false),
            R"({"id":"r1","priority":-9223372036854775808,"description":"","links":[],"products":null,)"
            R"("counts":{"failed":1,"passed":3}})");

  d.Active = true;
  // The first link loses its empty label. The second shows that angle brackets are written as they
  // are, not escaped for HTML.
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

// The field kinds that Detail and Patch leave out.
struct Mixed {
  double Ratio = 0;
  uint32_t Count = 0;
  Value Extra;
  std::optional<int64_t> Limit;
  std::map<std::string, std::vector<std::string>> Tags;
  static constexpr auto Fields() {
    return json::fields(field("ratio", &Mixed::Ratio), field("count", &Mixed::Count, omitempty),
                        field("extra", &Mixed::Extra), field("limit", &Mixed::Limit),
                        field("tags", &Mixed::Tags, omitempty));
  }
};

// The one-pass encoder must give the same bytes as the value it replaces,
// and its measure the length of those bytes.
template <class T>
void expectSameText(const T& v) {
  // EncodedSize takes an untyped pointer, so the Ops passed with it must be those of the same T.
  const std::string text = EncodeText(v);
  EXPECT_EQ(text, Dump(Encode(v), false));
  EXPECT_EQ(detail::EncodedSize(&v, detail::opsOf<T>()), text.size());
}

TEST(Record, EncodesInOnePassAsTheValueWould) {
  Detail d;
  expectSameText(d);
  // Mixes escapes, control bytes, characters of two to four bytes and broken UTF-8: \xff can begin
  // no character, and \xc3 wants a continuation byte but meets a parenthesis.
  d.ID = "tab\t \"quoted\" back\\slash /<&> \x01\x1f\x7f é ✓ 🚀 \xff\xc3(";
  d.Priority = std::numeric_limits<int64_t>::min();
  d.Active = true;
  // The length must be given, or the string would stop at the first NUL. The literal has 3 + 1 + 6
  // = 10 characters, so 11 takes in its terminator and the text ends in a NUL as well.
  d.Description = std::string("nul\0inside", 11);
  d.Links = {{"c1", ""}, {"c2", "\r\n\b\f"}};
  d.Products = std::vector<std::string>{};
  d.Parent = Link{"p", "x"};
  d.Counts = {{"z\"", 3}, {"a", -1}};
  expectSameText(d);
  d.Products = std::vector<std::string>{"", "x"};
  expectSameText(d);

  expectSameText(Patch{});
  expectSameText(Patch{std::nullopt, ""});
  expectSameText(Patch{"x", std::nullopt});
  expectSameText(Empty{});

  Mixed m;
  expectSameText(m);
  // 3.0 checks how a whole number is written as a double. NaN and infinity have no JSON number, so
  // both encoders must agree on what stands in for them.
  for (double ratio : {0.1, 3.0, -2.5e-7, 1e300, std::nan(""), std::numeric_limits<double>::infinity()}) {
    m.Ratio = ratio;
    expectSameText(m);
  }
  m.Count = std::numeric_limits<uint32_t>::max();
  // The keys are given out of alphabetical order, and \xe9 is a lead byte with nothing after it,
  // so ordering and repair are also compared inside a nested Value.
  m.Extra = Value{{"b", 1}, {"a", Value::array({nullptr, "\xe9", 1.5, Value::object()})}};
  // A present zero is not the same as no limit, which the first call with a default Mixed covered.
  m.Limit = 0;
  m.Tags = {{"k", {}}, {"e", {"\"", ""}}};
  expectSameText(m);
  EXPECT_EQ(EncodeText(std::vector<Mixed>{}), "[]");
}

TEST(Record, OnePassEscapesTextAsTheWriterDoes) {
  // Well-formed and broken UTF-8 at every position that matters: overlong
  // forms, surrogates, code points above U+10FFFF, sequences cut short in
  // the middle and at the end, stray continuation bytes.
  const std::string fixed[] = {
      "",
      "\xc0\x80",
      "\xe0\x80\x80",
      "\xed\xa0\x80",
      "\xf4\x90\x80\x80",
      "\xf4\x8f\xbf\xbf",
      "\xf5",
      "\x80\xbf",
      "\xe2\x82",
      "\xe2\x82" "a",
      "\xe1\x80\xc2\xa0",
      "\xf0\x9f\x9a",
      "\xf0\x9f\x9a\x80!",
      "\xef\xbf\xbf",
  };
  // Each text is encoded on its own, as a top-level string. In "\xe1\x80\xc2\xa0" the first two
  // bytes start a character that \xc2 cuts short, yet \xc2\xa0 is well formed, so the encoder must
  // resume at exactly the third byte.
  for (const std::string& text : fixed) {
    EXPECT_EQ(EncodeText(text), Dump(Value(text), false)) << testing::PrintToString(text);
  }
  // And random texts drawn from the bytes that decide escaping and decoding.
  const unsigned char alphabet[] = {0x00, 0x01, 0x08, '\t', '\n', 0x0c, '\r', 0x1f, '"',  '\\', '/',
                                    'a',  0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2,
                                    0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff};
  // The fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(15);
  // Both bounds are inclusive: lengths run from 0, the empty text, to 12, and the last index is
  // one less than the alphabet's size.
  std::uniform_int_distribution<size_t> length(0, 12), pick(0, sizeof alphabet - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text(length(random), ' ');
    for (char& c : text) c = static_cast<char>(alphabet[pick(random)]);
    // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
    ASSERT_EQ(EncodeText(text), Dump(Value(text), false)) << testing::PrintToString(text);
    ASSERT_EQ(detail::EncodedSize(&text, detail::opsOf<std::string>()), Dump(Value(text), false).size());
  }
}

TEST(Record, DecodesIgnoringUnknownAndMissingKeys) {
  auto d = DecodeText<Detail>(
      R"({"id":"r1","extra":{"deep":[1,2]},"priority":9223372036854775807,"links":[{"id":"c1","x":1}],)"
      R"("products":[],"parent":null,"counts":{"a":1}})");
  // The lines below read through d, so a failed decoding has to end the test here.
  ASSERT_TRUE(d.ok()) << d.error().Message();
  EXPECT_EQ(d->ID, "r1");
  EXPECT_EQ(d->Priority, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(d->Description, "");
  ASSERT_EQ(d->Links.size(), 1u);
  EXPECT_EQ(d->Links[0].ID, "c1");
  // An empty list must arrive as present and empty, distinct from the null case checked next.
  ASSERT_TRUE(d->Products.has_value());
  EXPECT_TRUE(d->Products->empty());
  EXPECT_FALSE(d->Parent.has_value());
  EXPECT_EQ(d->Counts.at("a"), 1);

  auto absent = DecodeText<Detail>(R"({"products":null})");
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->Products.has_value());

  // The reverse of the patch encoding: an empty string is a present value, while null reads the
  // same as a missing key.
  auto patch = DecodeText<Patch>(R"({"name":"","component_id":null})");
  ASSERT_TRUE(patch.ok());
  EXPECT_EQ(patch->Name, std::optional<std::string>(""));
  EXPECT_FALSE(patch->ComponentID.has_value());
}

TEST(Record, DecodeErrorsNameTheField) {
  // A message names the JSON kind found and the type the field wants. 1.5 is a mismatch of kind,
  // whereas 9223372036854775808, one above the largest int64_t, is out of range. At the top level
  // there is no path, so the text says "into value".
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
  // With descriptions off, "Markdown" and "only active items" must not appear. The omitempty
  // fields active and parent are missing from required, as is label inside each link.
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
  // Both fields are omitempty, so the required key is left out altogether instead of being an
  // empty list.
  EXPECT_EQ(Dump(Schema<Patch>(true), false),
            R"({"type":"object","properties":{"name":{"type":["null","string"],"description":"new name"},)"
            R"("component_id":{"type":["null","string"]}},"additionalProperties":false})");
  EXPECT_EQ(Dump(Schema<Empty>(true), false), R"({"type":"object","additionalProperties":false})");
}

struct Item {
  std::string ID;
  // A default other than zero shows whether null or a missing key left the field alone or reset
  // it. The 32-bit type puts the range limit at 2147483647.
  int32_t Priority = 7;
  double Score = 0;
  bool Active = false;
  std::vector<Link> Links;
  std::optional<std::vector<std::string>> Tags;
  std::optional<Link> Parent;
  std::map<std::string, Link> Named;
  Value Meta;
  static constexpr auto Fields() {
    return json::fields(field("id", &Item::ID), field("priority", &Item::Priority), field("score", &Item::Score),
                        field("active", &Item::Active), field("links", &Item::Links), field("tags", &Item::Tags),
                        field("parent", &Item::Parent), field("named", &Item::Named), field("meta", &Item::Meta));
  }
};

// What decoding through a parsed document gives, message for message.
std::string throughDocument(std::string_view text) {
  // The whole text is parsed before any field is decoded, so a syntax error at the end wins over a
  // misfit near the start. The streaming decoder has to report errors in that same order.
  base::Result<Document> doc = Parse(text);
  if (!doc.ok()) return "error: " + doc.error().Message();
  Item item;
  if (base::Error e = Decode(*doc, item)) return "error: " + e.Message();
  return EncodeText(item);
}

// Uses the same "error: " prefix as throughDocument, so that successes and failures can be
// compared as plain strings.
std::string streamed(std::string_view text) {
  base::Result<Item> item = DecodeText<Item>(text);
  return item.ok() ? EncodeText(*item) : "error: " + item.error().Message();
}

TEST(DecodeText, GivesWhatTheDocumentDecoderGives) {
  // Inside the object, at the deepest nesting allowed.
  const std::string deep = std::string(kMaxDepth - 1, '[') + std::string(kMaxDepth - 1, ']');
  // deep has kMaxDepth - 1 nested arrays: directly inside the object it reaches kMaxDepth, and the
  // cases with one more bracket go one past it. The literal holding \xfe is split before the b
  // because b is a hex digit and would be read as part of the escape.
  const std::string cases[] = {
      R"({"id":"a","priority":3,"score":2,"active":true,"links":[{"id":"l1","label":"x"},{"id":"l2"}],
          "tags":["t"],"parent":{"id":"p"},"named":{"k":{"id":"n"}},"meta":{"z":[1,2.5,"s",null,{"q":false}]}})",
      // Unknown members, however nested, are read past.
      R"({"other":{"a":[1,{"b":[null,{}]}],"id":5},"id":"kept","more":[[[]]]})",
      // Null leaves text, numbers and records as they are, and empties the rest.
      R"({"id":null,"priority":null,"score":null,"links":null,"tags":null,"parent":null,"named":null,"meta":null})",
      R"({"priority":3.0,"score":-1e3,"meta":7})",
      R"({"priority":-2147483648,"tags":[],"named":{}})",
      R"(null)",
      R"({})",
      // What does not fit, named by its path.
      R"({"priority":1.5})",
      R"({"priority":2147483648})",
      R"({"priority":1e300})",
      R"({"links":[{"id":"a"},"x"]})",
      R"({"links":{"id":"a"}})",
      R"({"named":{"a":{"id":"1"},"b":{"id":2}}})",
      R"({"parent":[]})",
      R"({"tags":[1]})",
      R"({"active":"yes"})",
      R"({"score":"1"})",
      R"({"id":{}})",
      R"([1])",
      R"("text")",
      R"(5)",
      // A syntax error comes ahead of a value that does not fit before it.
      R"({"priority":"x","id":)",
      R"({"id":"a"} x)",
      "",
      R"({"priority":1e999})",
      // Bytes that are not UTF-8 read as U+FFFD.
      "{\"id\":\"a\xff\xfe" "b\",\"meta\":\"\xc3\"}",
      "{\"id\":\"ok\",\"priority\":\"\xff\"}",
      "{\"other\":" + deep + "}",
      "{\"other\":[" + deep + "]}",
      "{\"meta\":[" + deep + "]}",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(streamed(text), throughDocument(text)) << text.substr(0, 200);
  }
}

TEST(DecodeMember, DecodesOnlyTheMember) {
  // Only a member of the outermost object counts, so the data inside meta or other is passed over.
  // The last case fails although its member is complete, because the rest of the text is still
  // checked: it has 19 characters, and the error is at column 20.
  const struct {
    std::string text;
    bool found;
    std::string result;  // the item encoded, or the error
  } cases[] = {
      {R"({"meta":{"data":1},"data":{"id":"a","links":[{"id":"l"}]},"next":[1]})", true,
       R"({"id":"a","priority":7,"score":0.0,"active":false,"links":[{"id":"l"}],"tags":null,"parent":null,"named":{},"meta":null})"},
      {R"({"data":null})", true, "unchanged"},
      {R"({"other":{"data":{}}})", false, "unchanged"},
      {R"(null)", false, "unchanged"},
      {R"({"data":{"id":5}})", true, R"(error: cannot decode number into field "id" of type string)"},
      {R"({"data":[]})", true, R"(error: cannot decode array into value of type object)"},
      {R"([{"data":{}}])", false, R"(error: cannot decode array into value of type object)"},
      {R"("data")", false, R"(error: cannot decode string into value of type object)"},
      {R"({"data":{"id":"a"},)", true,
       "error: invalid JSON: parse error at line 1, column 20: syntax error while parsing object key - unexpected end "
       "of input; expected string literal"},
  };
  for (const auto& c : cases) {
    Item item;
    item.ID = "before";
    // Starts as the wrong answer, so the check fails if DecodeMember does not set it.
    bool found = !c.found;
    bool null = true;
    base::Error e = DecodeMember(c.text, "data", item, &found, &null);
    EXPECT_EQ(found, c.found) << c.text;
    // Three cases are marked "unchanged", but only the one whose member is there and null may
    // report null; a missing member, or a null in place of the outer object, must not.
    EXPECT_EQ(null, c.found && c.result == "unchanged") << c.text;
    if (e) {
      EXPECT_EQ("error: " + e.Message(), c.result) << c.text;
      EXPECT_EQ(item.ID, "before") << "a failed decoding leaves the record as it was";
    } else if (c.result == "unchanged") {
      EXPECT_EQ(item.ID, "before") << c.text;
    } else {
      EXPECT_EQ(EncodeText(item), c.result) << c.text;
    }
  }
}

// A list taken an element at a time gives what decoding it whole gives:
// the same elements in order, the same errors, and after the elements a
// failure handed on, which the caller drops.
TEST(DecodeMember, AListTakenAnElementAtATime) {
  const struct {
    std::string text;
    bool found;
    std::string result;  // the ids taken, restarts marked with |, or the error
  } cases[] = {
      {R"({"data":[{"id":"a"},{"id":"b","priority":2},{"id":"c"}]})", true, "|a b c"},
      {R"({"data":[]})", true, "|"},
      {R"({"data":null})", true, ""},  // as a list it leaves alone
      {R"({"other":[{"id":"a"}]})", false, ""},
      // Text that is not UTF-8 is read again, repaired: the list starts over.
      {"{\"data\":[{\"id\":\"a\"},{\"id\":\"b\xff\"}]}", true, "|a|a b\xef\xbf\xbd"},
      {R"({"data":[{"id":"a"},{"id":7}]})", true,
       R"(error: cannot decode number into field "[1].id" of type string)"},
      {R"({"data":{"id":"a"}})", true, R"(error: cannot decode object into value of type array)"},
      {R"({"data":[{"id":"a"},)", true,
       "error: invalid JSON: parse error at line 1, column 21: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
  };
  for (const auto& c : cases) {
    std::string taken;
    // The second callback runs when a list starts, the first for each element. A restart makes
    // earlier elements void: with the broken byte, taken grows from "|a" to "|a|" and then "|a|a
    // b" plus U+FFFD. A caller that collects elements must clear them in the second callback.
    Each<Summary> each([&](Summary&& s) { taken += (taken.ends_with('|') ? "" : " ") + s.ID; }, [&] { taken += "|"; });
    bool found = !c.found;
    base::Error e = DecodeMember(c.text, "data", each, &found);
    EXPECT_EQ(found, c.found) << c.text;
    // On failure only the error is compared, since elements may already have been handed over by
    // then.
    EXPECT_EQ(e ? "error: " + e.Message() : taken, c.result) << c.text;
    std::vector<Summary> whole;
    const base::Error wholeError = DecodeMember(c.text, "data", whole, &found);
    EXPECT_EQ(e.Message(), wholeError.Message()) << c.text;
  }
}

}  // namespace
}  // namespace json
