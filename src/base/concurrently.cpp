#include "base/concurrently.h"

#include <future>

namespace base {

Error Concurrently(std::vector<std::function<Error()>> work) {
  if (work.empty()) return Error();
  // The first piece runs on the calling thread, which would only wait.
  std::vector<std::future<Error>> rest;
  for (size_t i = 1; i < work.size(); ++i) rest.push_back(std::async(std::launch::async, std::move(work[i])));
  Error first = work[0]();
  for (std::future<Error>& f : rest) {
    Error e = f.get();
    if (!first) first = std::move(e);
  }
  return first;
}

}  // namespace base
