// A JSON list decoded an element at a time: each element, once read
// whole, goes to a callback instead of into a vector, so a long list (an
// answer of many thousand records) is never held as records, only as
// whatever the callback keeps of each.
//
// When decoding starts over (text that is not UTF-8 is read again,
// repaired) the restart callback runs first, and the callback sees every
// element again; a decoding that fails may have handed on some elements
// before it, which the caller then drops.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "json/decode_text.h"

namespace json {

template <class T>
class Each {
 public:
  Each(std::function<void(T&&)> take, std::function<void()> restart)
      : take_(std::move(take)), restart_(std::move(restart)) {}

  // Decodes the member of the JSON object text; *found tells whether it
  // is there, *null whether it is null.
  base::Error decodeMember(std::string_view text, std::string_view member, bool* found, bool* null) {
    static constexpr detail::Copies sameObject{
        [](const void* v) -> void* { return const_cast<void*>(v); },
        [](void* v, void*) { static_cast<Each*>(v)->flush(); },
        [](void*) {},
    };
    return detail::DecodeInto(text, this, ops(), sameObject, member, found, null);
  }

 private:
  static const detail::Ops& ops() {
    static const detail::Ops list = [] {
      detail::Ops o{};
      o.what = detail::shape::list;
      o.want = detail::jsonType::array;
      o.size = [](const void* v) { return static_cast<const Each*>(v)->count_; };
      o.clear = [](void* v) { static_cast<Each*>(v)->reset(); };
      o.append = [](void* v) -> void* { return static_cast<Each*>(v)->next(); };
      o.element = &detail::opsOf<T>;
      return o;
    }();
    return list;
  }

  void reset() {
    pending_.reset();
    count_ = 0;
    restart_();
  }
  // The element before is whole once the next one begins.
  T* next() {
    flush();
    ++count_;
    return &pending_.emplace();
  }
  void flush() {
    if (pending_) take_(std::move(*pending_));
    pending_.reset();
  }

  std::function<void(T&&)> take_;
  std::function<void()> restart_;
  std::optional<T> pending_;
  size_t count_ = 0;
};

// DecodeMember for a list taken an element at a time.
template <class T>
base::Error DecodeMember(std::string_view text, std::string_view member, Each<T>& out, bool* found,
                         bool* null = nullptr) {
  return out.decodeMember(text, member, found, null);
}

}  // namespace json
