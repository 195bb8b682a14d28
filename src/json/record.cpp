/*
 * Walks the Ops tables made from field lists to test a value for emptiness, build a Value from it,
 * write it as text, fill it from a Document or describe its schema. Each walk switches on the
 * shape and recurses through element() for lists, maps and optionals, and through the member table
 * for records. Values arrive as a void* with the Ops of their type; the two must belong together,
 * because the casts check nothing. Encode and encodeTo must stay in step, since their output is
 * meant to agree.
 */
#include "json/record.h"

#include "json/record_values.h"
#include "json/text_sink.h"

namespace json::detail {

namespace {

// Integers and fractions both come out as number, so a message may say number for the input where
// the field's own type is named integer.
jsonType typeOf(const Document& j) {
  switch (j.type()) {
    case Document::value_t::null: return jsonType::null;
    case Document::value_t::boolean: return jsonType::boolean;
    case Document::value_t::string: return jsonType::string;
    case Document::value_t::array: return jsonType::array;
    case Document::value_t::object: return jsonType::object;
    default: return jsonType::number;
  }
}

// The path is empty at the top level, where there is no field to name.
std::string where(std::string_view path) {
  return path.empty() ? std::string("value") : "field \"" + std::string(path) + "\"";
}

base::Error typeMismatch(const Document& j, std::string_view path, const Ops& ops) {
  return typeMismatchOf(TypeName(typeOf(j)), path, TypeName(ops.want));
}

template <class T>
T& as(void* v) {
  return *static_cast<T*>(v);
}

template <class T>
const T& as(const void* v) {
  return *static_cast<const T*>(v);
}

}  // namespace

// A string decoded into the integer field a.b reads: cannot decode string into field "a.b" of type
// integer.
base::Error typeMismatchOf(std::string_view got, std::string_view path, std::string_view want) {
  return base::New("cannot decode " + std::string(got) + " into " + where(path) + " of type " + std::string(want));
}

base::Error outOfRange(std::string_view path) {
  return base::New("number out of range for " + where(path));
}

// Joins with a dot except at the top: "" and "id" give "id", "items[3]" and "id" give
// "items[3].id".
std::string memberPath(std::string_view path, std::string_view key) {
  std::string out(path);
  if (!out.empty()) out += '.';
  out.append(key);
  return out;
}

bool IsEmpty(const void* v, const Ops& ops) {
  switch (ops.what) {
    case shape::text: return as<std::string>(v).empty();
    case shape::boolean: return !as<bool>(v);
    case shape::integer: return ops.integer(v) == 0;
    case shape::real: return ops.real(v) == 0;
    case shape::list:
    case shape::map: return ops.size(v) == 0;
    // Presence alone counts: an optional holding an empty text is not empty, so it is still
    // written under omitempty.
    case shape::optional: return ops.value(v) == nullptr;
    case shape::value: return as<Value>(v).is_null();
    case shape::document: return as<Document>(v).is_null();
    case shape::record: return false;
  }
  return false;
}

Value Encode(const void* v, const Ops& ops) {
  switch (ops.what) {
    case shape::text: return Value(as<std::string>(v));
    case shape::boolean: return Value(as<bool>(v));
    case shape::integer: return Value(ops.integer(v));
    case shape::real: return Value(ops.real(v));
    case shape::list: {
      Value out = Value::array();
      const Ops& element = ops.element();
      out.get_ref<Value::array_t&>().reserve(ops.size(v));
      // The accessor takes a plain void* because decoding shares the table; the element is just
      // read here.
      for (size_t i = 0, n = ops.size(v); i < n; ++i) out.push_back(Encode(ops.at(const_cast<void*>(v), i), element));
      return out;
    }
    case shape::optional: {
      const void* value = ops.value(v);
      return value != nullptr ? Encode(value, ops.element()) : Value(nullptr);
    }
    case shape::map: {
      Value out = Value::object();
      struct target {
        Value& out;
        const Ops& element;
      } t{out, ops.element()};
      // forEach takes a plain function pointer, so the lambda cannot capture and gets its state
      // through ctx.
      ops.forEach(v, [](void* ctx, const std::string& key, const void* item) {
        auto& t = *static_cast<target*>(ctx);
        t.out[key] = Encode(item, t.element);
      }, &t);
      return out;
    }
    case shape::value: return as<Value>(v);
    case shape::document: return Value(as<Document>(v));
    case shape::record: {
      Value out = Value::object();
      // Room for every member first: an object's keys are constant, so one
      // that grows copies the members it holds, whole lists among them,
      // instead of moving them.
      out.get_ref<Value::object_t&>().reserve(ops.members.size());
      for (const Member& m : ops.members) {
        const void* member = m.at(const_cast<void*>(v));
        const Ops& memberOps = m.ops();
        if ((m.flags & omitempty) && IsEmpty(member, memberOps)) continue;
        out[std::string(m.key)] = Encode(member, memberOps);
      }
      return out;
    }
  }
  return Value();
}

namespace {

// Mirrors Encode shape by shape; a change to what one leaves out or how it orders members belongs
// in the other too.
void encodeTo(TextSink& out, const void* v, const Ops& ops) {
  switch (ops.what) {
    case shape::text: AddString(out, as<std::string>(v)); return;
    case shape::boolean: out.add(as<bool>(v) ? "true" : "false"); return;
    case shape::integer: out.add(std::to_string(ops.integer(v))); return;
    // Goes through Dump so that a real is spelled as it would be inside a dumped value.
    case shape::real: out.add(Dump(Value(ops.real(v)), false)); return;
    case shape::list: {
      out.add('[');
      const Ops& element = ops.element();
      for (size_t i = 0, n = ops.size(v); i < n; ++i) {
        if (i > 0) out.add(',');
        encodeTo(out, ops.at(const_cast<void*>(v), i), element);
      }
      out.add(']');
      return;
    }
    case shape::optional: {
      const void* value = ops.value(v);
      if (value != nullptr) {
        encodeTo(out, value, ops.element());
      } else {
        out.add("null");
      }
      return;
    }
    case shape::map: {
      out.add('{');
      struct target {
        TextSink& out;
        const Ops& element;
        bool first;
      } t{out, ops.element(), true};
      ops.forEach(v, [](void* ctx, const std::string& key, const void* item) {
        auto& t = *static_cast<target*>(ctx);
        if (!t.first) t.out.add(',');
        t.first = false;
        AddString(t.out, key);
        t.out.add(':');
        encodeTo(t.out, item, t.element);
      }, &t);
      out.add('}');
      return;
    }
    case shape::value: out.add(Dump(as<Value>(v), false)); return;
    case shape::document: out.add(Dump(as<Document>(v), false)); return;
    case shape::record: {
      out.add('{');
      // The index cannot decide the comma here, as it does for lists, because leading members may
      // be omitted.
      bool first = true;
      for (const Member& m : ops.members) {
        const void* member = m.at(const_cast<void*>(v));
        const Ops& memberOps = m.ops();
        if ((m.flags & omitempty) && IsEmpty(member, memberOps)) continue;
        if (!first) out.add(',');
        first = false;
        AddString(out, m.key);
        out.add(':');
        encodeTo(out, member, memberOps);
      }
      out.add('}');
      return;
    }
  }
}

}  // namespace

void EncodeTo(std::string& out, const void* v, const Ops& ops) {
  TextSink sink(&out);
  encodeTo(sink, v, ops);
}

// Runs the same walk as EncodeTo with a sink that has no string behind it, so the count follows
// the writer without rules of its own.
size_t EncodedSize(const void* v, const Ops& ops) {
  TextSink counter(nullptr);
  encodeTo(counter, v, ops);
  return counter.counted();
}

// Fills out in place and stops at the first error, leaving whatever was decoded before it. Null
// empties a list, map or optional but leaves a text, boolean, number or record as it was. The path
// grows with each level and serves the error messages alone.
base::Error Decode(const Document& j, void* out, const Ops& ops, std::string_view path) {
  // A number goes in through the setter of its kind.
  const auto number = [&]() -> base::Error {
    // Stays mismatch when the input is not a number at all.
    fit f = fit::mismatch;
    // Must come before the integer test, which the library also answers with true for unsigned
    // numbers: 18446744073709551615 read as int64_t would turn into -1.
    if (j.is_number_unsigned()) {
      f = ops.fromNatural(out, j.get<uint64_t>());
    } else if (j.is_number_integer()) {
      f = ops.fromInteger(out, j.get<int64_t>());
    } else if (j.is_number_float()) {
      f = ops.fromReal(out, j.get<double>());
    }
    // For an int8_t field, 300 is out of range, while 1.5 is a mismatch because it is not whole.
    if (f == fit::outOfRange) return outOfRange(path);
    if (f == fit::mismatch) return typeMismatch(j, path, ops);
    return {};
  };
  switch (ops.what) {
    case shape::text:
      if (j.is_null()) return {};
      if (!j.is_string()) return typeMismatch(j, path, ops);
      as<std::string>(out) = j.get_ref<const std::string&>();
      return {};
    case shape::boolean:
      if (j.is_null()) return {};
      if (!j.is_boolean()) return typeMismatch(j, path, ops);
      as<bool>(out) = j.get<bool>();
      return {};
    case shape::integer:
    case shape::real:
      if (j.is_null()) return {};
      return number();
    case shape::list: {
      // Emptied before anything is checked, so old elements never mix with new ones and a null
      // reads as the empty list.
      ops.clear(out);
      if (j.is_null()) return {};
      if (!j.is_array()) return typeMismatch(j, path, ops);
      const Ops& element = ops.element();
      for (size_t i = 0; i < j.size(); ++i) {
        // The pointer from append is used for this one element before the next append, which may
        // move the elements of a vector.
        if (base::Error e = Decode(j[i], ops.append(out), element, std::string(path) + "[" + std::to_string(i) + "]")) {
          return e;
        }
      }
      return {};
    }
    case shape::optional:
      // Handled before emplace: passed on, a null would leave a text field present and empty
      // instead of absent.
      if (j.is_null()) {
        ops.clear(out);
        return {};
      }
      return Decode(j, ops.emplace(out), ops.element(), path);
    case shape::map: {
      ops.clear(out);
      if (j.is_null()) return {};
      if (!j.is_object()) return typeMismatch(j, path, ops);
      const Ops& element = ops.element();
      for (const auto& [key, item] : j.items()) {
        if (base::Error e = Decode(item, ops.entry(out, key), element, memberPath(path, key))) return e;
      }
      return {};
    }
    case shape::value: as<Value>(out) = Value(j); return {};
    case shape::document: as<Document>(out) = j; return {};
    case shape::record: {
      if (j.is_null()) return {};
      if (!j.is_object()) return typeMismatch(j, path, ops);
      // Driven by the declared fields, not by the input, so errors surface in declaration order
      // and unknown keys are not looked at.
      for (const Member& m : ops.members) {
        const auto it = j.find(std::string(m.key));
        if (it == j.end()) continue;
        if (base::Error e = Decode(*it, m.at(out), m.ops(), memberPath(path, m.key))) return e;
      }
      return {};
    }
  }
  return {};
}

// Describes the type alone, with no value at hand, by recursing through the tables. The
// descriptions flag is handed down, so it holds for nested records too.
Value Schema(const Ops& ops, bool descriptions) {
  const auto type = [&] { return Value{{"type", TypeName(ops.want)}}; };
  switch (ops.what) {
    case shape::text:
    case shape::boolean:
    case shape::integer:
    case shape::real: return type();
    case shape::list:
      // Null is listed because Decode reads it as an empty list.
      return Value{{"type", Value::array({TypeName(jsonType::null), TypeName(jsonType::array)})},
                   {"items", Schema(ops.element(), descriptions)}};
    case shape::optional: {
      Value schema = Schema(ops.element(), descriptions);
      Value type = schema["type"];
      // A single name such as "string" becomes ["null", "string"]; the type of a list is already
      // an array that includes null and stays as it is.
      if (type.is_string()) schema["type"] = Value::array({TypeName(jsonType::null), type});
      return schema;
    }
    case shape::map:
      return Value{{"type", TypeName(jsonType::object)}, {"additionalProperties", Schema(ops.element(), descriptions)}};
    case shape::value:
    case shape::document: return Value::object();
    case shape::record: {
      Value properties = Value::object();
      Value required = Value::array();
      for (const Member& m : ops.members) {
        Value property = Schema(m.ops(), descriptions);
        if (descriptions && !m.description.empty()) property["description"] = std::string(m.description);
        properties[std::string(m.key)] = std::move(property);
        // Without omitempty a member is written even when empty, so the schema requires it; Decode
        // itself accepts its absence.
        if (!(m.flags & omitempty)) required.push_back(std::string(m.key));
      }
      Value out = type();
      // Properties and required are left out when they have no entries, so a record without fields
      // gives just its type and additionalProperties.
      if (!properties.empty()) out["properties"] = std::move(properties);
      if (!required.empty()) out["required"] = std::move(required);
      // Stricter than Decode, which passes over unknown keys without an error.
      out["additionalProperties"] = false;
      return out;
    }
  }
  return Value::object();
}

}  // namespace json::detail
