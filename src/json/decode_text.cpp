#include "json/decode_text.h"

#include <memory>
#include <vector>

#include "json/sax_guard.h"
#include "json/utf8.h"

namespace json::detail {

namespace {

// Any JSON under a field that takes it whole, built as it streams past.
struct anyValue {
  Document value;
  nlohmann::detail::json_sax_dom_parser<Document> dom{value, false};
  size_t depth = 0;  // of the containers open inside it, its own included
};

// What an object or an array of the input fills.
enum class fills : uint8_t { nothing, record, list, map, any };

// Where a value of the input goes; no ops: nowhere, it is read and dropped.
struct slot {
  void* target = nullptr;
  const Ops* ops = nullptr;
};

// An open object or array of the input.
enum class kind : uint8_t { skipped, envelope, record, list, map, any };

struct frame {
  kind what = kind::skipped;
  void* target = nullptr;
  const Ops* ops = nullptr;
  slot pending;              // record, map, envelope: the value of the key just read
  std::string_view key;      // record: the member being read
  std::string mapKey;        // map: the key being read
  size_t count = 0;          // list: elements begun
  std::unique_ptr<anyValue> any;
};

// Where a value that is not null goes: an optional takes its value then.
slot valueOf(slot s) {
  while (s.ops->what == shape::optional) s = {s.ops->emplace(s.target), &s.ops->element()};
  return s;
}

bool isJSON(const slot& s) { return s.ops->what == shape::value || s.ops->what == shape::document; }

// Sets a field that takes any JSON.
template <class V>
void setJSON(const slot& s, V&& v) {
  if (s.ops->what == shape::value) {
    *static_cast<Value*>(s.target) = std::forward<V>(v);
  } else {
    *static_cast<Document*>(s.target) = std::forward<V>(v);
  }
}

fit putNull(const slot& s) {
  switch (s.ops->what) {
    case shape::list:
    case shape::map:
    case shape::optional: s.ops->clear(s.target); break;
    case shape::value:
    case shape::document: setJSON(s, nullptr); break;
    default: break;
  }
  return fit::ok;
}

fit putBoolean(slot s, bool b) {
  s = valueOf(s);
  if (s.ops->what == shape::boolean) {
    *static_cast<bool*>(s.target) = b;
  } else if (isJSON(s)) {
    setJSON(s, b);
  } else {
    return fit::mismatch;
  }
  return fit::ok;
}

template <class N>
fit putNumber(slot s, N n, fit (*const Ops::*set)(void*, N)) {
  s = valueOf(s);
  if (s.ops->what == shape::integer || s.ops->what == shape::real) return (s.ops->*set)(s.target, n);
  if (!isJSON(s)) return fit::mismatch;
  setJSON(s, n);
  return fit::ok;
}

fit putText(slot s, std::string& v) {
  s = valueOf(s);
  if (s.ops->what == shape::text) {
    *static_cast<std::string*>(s.target) = std::move(v);
  } else if (isJSON(s)) {
    setJSON(s, std::move(v));
  } else {
    return fit::mismatch;
  }
  return fit::ok;
}

// An object (or an array) begins at s: readies the target (a list or map
// is emptied) and tells what it fills.
fills opening(const slot& s, bool object) {
  switch (s.ops->what) {
    case shape::value:
    case shape::document: return fills::any;
    case shape::list:
      if (object) return fills::nothing;
      s.ops->clear(s.target);
      return fills::list;
    case shape::map:
      if (!object) return fills::nothing;
      s.ops->clear(s.target);
      return fills::map;
    case shape::record: return object ? fills::record : fills::nothing;
    default: return fills::nothing;
  }
}

// Receives the parser's events and puts each value where it goes. After the
// first value that does not fit, the rest is only read, so that a syntax
// error further on still comes first.
class streamDecoder : public SaxGuard {
 public:
  streamDecoder(void* root, const Ops& ops, std::string_view member, bool* found, bool* null)
      : root_{root, &ops}, member_(member), found_(found), null_(null) {}

  const base::Error& error() const { return error_; }

  bool null() {
    if (anyOpen()) return frames_.back().any->dom.null();
    // A null member of the envelope leaves the target as it is.
    if (!frames_.empty() && frames_.back().what == kind::envelope) {
      if (null_ != nullptr && frames_.back().pending.ops != nullptr) *null_ = true;
      return true;
    }
    return put(jsonType::null, putNull);
  }
  bool boolean(bool v) {
    if (anyOpen()) return frames_.back().any->dom.boolean(v);
    return put(jsonType::boolean, [v](const slot& s) { return putBoolean(s, v); });
  }
  bool number_integer(number_integer_t v) {
    if (anyOpen()) return frames_.back().any->dom.number_integer(v);
    return put(jsonType::number, [v](const slot& s) { return putNumber<int64_t>(s, v, &Ops::fromInteger); });
  }
  bool number_unsigned(number_unsigned_t v) {
    if (anyOpen()) return frames_.back().any->dom.number_unsigned(v);
    return put(jsonType::number, [v](const slot& s) { return putNumber<uint64_t>(s, v, &Ops::fromNatural); });
  }
  bool number_float(number_float_t v, const string_t& text) {
    if (anyOpen()) return frames_.back().any->dom.number_float(v, text);
    return put(jsonType::number, [v](const slot& s) { return putNumber<double>(s, v, &Ops::fromReal); });
  }
  bool string(string_t& v) {
    if (anyOpen()) return frames_.back().any->dom.string(v);
    return put(jsonType::string, [&v](const slot& s) { return putText(s, v); });
  }
  bool binary(binary_t&) { return true; }  // JSON text has none

  bool start_object(std::size_t n) { return deeper() && open(true, n); }
  bool start_array(std::size_t n) { return deeper() && open(false, n); }
  bool end_object() {
    shallower();
    return close(true);
  }
  bool end_array() {
    shallower();
    return close(false);
  }

  bool key(string_t& k) {
    if (!error_ && !frames_.empty()) readKey(frames_.back(), k);
    return true;
  }

 private:
  slot root_;
  std::string_view member_;  // empty: the whole text is decoded
  bool* found_;
  bool* null_;
  std::vector<frame> frames_;
  base::Error error_;

  bool anyOpen() const { return !error_ && !frames_.empty() && frames_.back().what == kind::any; }

  // The place of the value that begins now.
  slot next() {
    if (frames_.empty()) return root_;
    frame& f = frames_.back();
    switch (f.what) {
      case kind::record:
      case kind::map:
      case kind::envelope:
        return f.pending;
      case kind::list:
        ++f.count;
        return {f.ops->append(f.target), &f.ops->element()};
      default:
        return {};
    }
  }

  void readKey(frame& f, string_t& k) {
    switch (f.what) {
      case kind::any:
        f.any->dom.key(k);
        return;
      case kind::envelope:
        f.pending = {};
        if (k == member_) {
          if (found_ != nullptr) *found_ = true;
          f.pending = root_;
        }
        return;
      case kind::record:
        f.pending = {};
        for (const Member& m : f.ops->members) {
          if (m.key != k) continue;
          f.key = m.key;
          f.pending = {m.at(f.target), &m.ops()};
          return;
        }
        return;
      case kind::map:
        f.mapKey = k;
        f.pending = {f.ops->entry(f.target, k), &f.ops->element()};
        return;
      default:
        return;
    }
  }

  // A value that is not an object or array.
  template <class Set>
  bool put(jsonType got, Set set) {
    if (error_) return true;
    if (frames_.empty() && !member_.empty()) {
      // Only an object holds the envelope; null holds nothing.
      if (got != jsonType::null) fail(typeMismatchOf(TypeName(got), "", TypeName(jsonType::object)));
      return true;
    }
    const slot s = next();
    if (s.ops != nullptr) settle(set(s), got, *s.ops);
    return true;
  }

  bool open(bool object, std::size_t n) {
    if (error_) return true;
    if (anyOpen()) {
      anyValue& a = *frames_.back().any;
      ++a.depth;
      return object ? a.dom.start_object(n) : a.dom.start_array(n);
    }
    if (frames_.empty() && !member_.empty()) {
      if (object) {
        frames_.push_back({.what = kind::envelope});
      } else {
        fail(typeMismatchOf(TypeName(jsonType::array), "", TypeName(jsonType::object)));
      }
      return true;
    }
    const slot s = next();
    if (s.ops == nullptr) {
      frames_.push_back({});
      return true;
    }
    const slot v = valueOf(s);
    switch (opening(v, object)) {
      case fills::nothing:
        settle(fit::mismatch, object ? jsonType::object : jsonType::array, *s.ops);
        return true;
      case fills::record:
        frames_.push_back({.what = kind::record, .target = v.target, .ops = v.ops});
        return true;
      case fills::list:
        frames_.push_back({.what = kind::list, .target = v.target, .ops = v.ops});
        return true;
      case fills::map:
        frames_.push_back({.what = kind::map, .target = v.target, .ops = v.ops});
        return true;
      case fills::any:
        frames_.push_back({.what = kind::any, .target = v.target, .ops = v.ops, .any = std::make_unique<anyValue>()});
        frames_.back().any->depth = 1;
        return object ? frames_.back().any->dom.start_object(n) : frames_.back().any->dom.start_array(n);
    }
    return true;
  }

  bool close(bool object) {
    if (error_) return true;
    frame& f = frames_.back();
    if (f.what == kind::any) {
      const bool ok = object ? f.any->dom.end_object() : f.any->dom.end_array();
      if (--f.any->depth > 0) return ok;
      setJSON({f.target, f.ops}, std::move(f.any->value));
    }
    frames_.pop_back();
    return true;
  }

  void settle(fit f, jsonType got, const Ops& ops) {
    if (f == fit::mismatch) fail(typeMismatchOf(TypeName(got), path(), TypeName(ops.want)));
    if (f == fit::outOfRange) fail(outOfRange(path()));
  }

  void fail(base::Error e) {
    if (!error_) error_ = std::move(e);
  }

  // The path of the value being read, as Decode names it.
  std::string path() const {
    std::string out;
    for (const frame& f : frames_) {
      if (f.what == kind::record) out = memberPath(out, f.key);
      if (f.what == kind::map) out = memberPath(out, f.mapKey);
      if (f.what == kind::list) out += "[" + std::to_string(f.count - 1) + "]";
    }
    return out;
  }
};

}  // namespace

base::Error DecodeStream(std::string_view text, void* target, const Ops& ops, std::string_view member, bool* found,
                         bool* null) {
  if (found != nullptr) *found = false;
  if (null != nullptr) *null = false;
  streamDecoder decoder(target, ops, member, found, null);
  if (!Document::sax_parse(text.begin(), text.end(), &decoder)) return decoder.failure();
  return decoder.error();
}

base::Error DecodeInto(std::string_view text, void* out, const Ops& ops, const Copies& copies,
                       std::string_view member, bool* found, bool* null) {
  void* work = copies.copy(out);
  base::Error e = DecodeStream(text, work, ops, member, found, null);
  if (e && !ValidUTF8(text)) {
    copies.drop(work);
    work = copies.copy(out);
    e = DecodeStream(RepairUTF8(text), work, ops, member, found, null);
  }
  if (e) {
    copies.drop(work);
    return e;
  }
  copies.keep(out, work);
  return {};
}

}  // namespace json::detail
