/*
 * Picks a scripted fault for a request and keeps the log of requests received. Take tries faults
 * in the order they were added and updates the counters of the one that matches, so a second call
 * for the same request uses another turn. The log numbers and times entries as they are added.
 */
#include "mock/control.h"

namespace mock {

namespace {

bool matches(const Fault& f, std::string_view method, std::string_view path, std::string_view query) {
  if (!f.Method.empty() && f.Method != "*" && f.Method != method) return false;
  if (!f.Query.empty() && f.Query != query) return false;
  if (!f.Path.empty() && f.Path.back() == '*')
    return path.substr(0, f.Path.size() - 1) == std::string_view(f.Path).substr(0, f.Path.size() - 1);
  return f.Path == path;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

std::string Fault::body() const {
  if (BodyHex.empty()) return Body;
  std::string bytes;
  // Two digits make one byte, high digit first: "c3" gives 12 * 16 + 3 = 195. A last digit without
  // a partner is left out.
  for (size_t i = 0; i + 1 < BodyHex.size(); i += 2) {
    bytes.push_back(static_cast<char>(hexDigit(BodyHex[i]) * 16 + hexDigit(BodyHex[i + 1])));
  }
  return bytes;
}

std::optional<Fault> Faults::Take(std::string_view method, std::string_view path, std::string_view query) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!matches(*it, method, path, query)) continue;
    // A skipped match ends the search, so later faults are not tried for this request. With Skip 1
    // and Times 2, the first match passes and the next two are answered.
    if (it->Skip > 0) {
      --it->Skip;
      return std::nullopt;
    }
    // The copy must come first, because erase destroys the stored fault.
    Fault f = *it;
    if (--it->Times <= 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

void RequestLog::Add(LoggedRequest r) {
  r.Seq = ++seq_;
  r.ReceivedUS =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  if (r.Body.size() > kMaxBody) {
    r.Body.resize(kMaxBody);
    r.BodyTruncated = true;
  }
  connections_.insert(r.Connection);
  if (entries_.size() == kMaxEntries) entries_.pop_front();
  entries_.push_back(std::move(r));
}

// seq_ and start_ are kept, so numbers and times go on rising after a clear.
void RequestLog::Clear() {
  entries_.clear();
  connections_.clear();
}

}  // namespace mock
