// The engine's parts that do not depend on the library under it; each
// system's engine (posix/, windows/) defines the rest.
#include "client/http.h"

#include <cstdlib>

#include "base/text.h"

namespace client {

std::string Response::header(std::string_view name) const {
  for (const Header& h : headers) {
    if (base::EqualFold(h.name, name)) return h.value;
  }
  return "";
}

Engine::Options Engine::Options::FromEnvironment(const std::function<std::string(std::string_view)>& getenv) {
  return Options{.proxy = ProxyConfig::FromEnvironment(getenv),
                 .caFile = getenv("SSL_CERT_FILE"),
                 .caDir = getenv("SSL_CERT_DIR")};
}

Engine::Engine() : Engine(Options::FromEnvironment([](std::string_view name) {
                     const char* v = std::getenv(std::string(name).c_str());
                     return std::string(v != nullptr ? v : "");
                   })) {}

std::shared_ptr<Engine> Engine::Shared() {
  // Never destroyed: clients may still run on other threads while the
  // process exits.
  static auto* engine = new std::shared_ptr<Engine>(std::make_shared<Engine>());
  return *engine;
}

}  // namespace client
