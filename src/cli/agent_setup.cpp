#include "cli/agent_setup.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "base/fs.h"
#include "base/io.h"
#include "base/text.h"
#include "cli/agent_guide.h"
#include "json/json.h"

namespace cli {
namespace {

constexpr mode_t kRepositoryFileMode = 0644;

std::string kindOf(const json::Document& j) {
  if (j.is_array()) return "an array";
  if (j.is_string()) return "a string";
  if (j.is_number()) return "a number";
  if (j.is_boolean()) return "a boolean";
  return "null";
}

// The file's text; none when it does not exist.
base::Result<std::optional<std::string>> readIfPresent(const std::string& path) {
  base::Result<std::string> text = base::ReadFile(path);
  if (!text.ok()) {
    if (base::IsOSError(text.error(), ENOENT)) return std::optional<std::string>();
    return text.error();
  }
  return std::optional<std::string>(std::move(*text));
}

base::Error writeRepositoryFile(const std::string& path, std::string_view text) {
  if (base::Error e = base::WriteFile(path, text, kRepositoryFileMode)) {
    return base::Wrap(e, "write " + path + ": " + e.Message());
  }
  return base::Error();
}

}  // namespace

base::Result<agentFile> writeMCPConfig(const std::string& dir, const agentHost& host, bool force) {
  const std::string servers(host.servers);
  agentFile result{base::JoinPath(dir, std::string(host.file)), "created"};
  base::Result<std::optional<std::string>> text = readIfPresent(result.File);
  if (!text.ok()) return text.error();

  json::Document config = json::Document::object();
  if (*text) {
    result.State = "updated";
    if (!base::TrimSpace(**text).empty()) {
      base::Result<json::Document> parsed = json::Parse(**text);
      if (!parsed.ok()) {
        std::string why = parsed.error().Message();
        if (why.starts_with("invalid JSON: ")) why.erase(0, 14);  // said once is enough
        return base::Wrap(parsed.error(), result.File + " is not valid JSON: " + why);
      }
      if (!parsed->is_object()) {
        return base::New(result.File + " is not valid JSON: the document is " + kindOf(*parsed) + ", not an object");
      }
      config = std::move(*parsed);
    }
    // A null list of servers is no list, as for any reader of the file.
    if (config.contains(servers) && config[servers].is_null()) config.erase(servers);
    if (config.contains(servers)) {
      const json::Document& entries = config[servers];
      if (!entries.is_object()) {
        return base::New(result.File + ": " + servers + " is not an object: it is " + kindOf(entries));
      }
      if (entries.contains("ruvelo") && !force) {
        result.State = "kept";
        return result;
      }
    }
  }

  // "ruvelo" from the search path, so the file works on every machine of
  // the repository; read-only, so an agent changes nothing unasked.
  json::Document entry = {{"command", "ruvelo"}, {"args", json::Document::array({"mcp", "--read-only"})}};
  if (host.typed) entry["type"] = "stdio";
  config[servers]["ruvelo"] = std::move(entry);
  // A host named on the command line may not have its folder yet.
  if (!host.folder.empty()) {
    if (base::Error e = base::MkdirAll(base::JoinPath(dir, std::string(host.folder)), 0755)) {
      return base::Wrap(e, "write " + result.File + ": " + e.Message());
    }
  }
  if (base::Error e = writeRepositoryFile(result.File, json::Dump(config) + "\n")) return e;
  return result;
}

base::Result<agentFile> appendAgentGuide(const std::string& dir) {
  const std::string claude = base::JoinPath(dir, "CLAUDE.md");
  struct stat st {};
  agentFile result{::stat(claude.c_str(), &st) == 0 ? claude : base::JoinPath(dir, "AGENTS.md"), "created"};
  base::Result<std::optional<std::string>> text = readIfPresent(result.File);
  if (!text.ok()) return text.error();
  std::string content = text->value_or("");
  if (content.find(kAgentGuideMarker) != std::string::npos) {
    result.State = "kept";
    return result;
  }

  if (!content.empty()) {
    if (content.back() != '\n') content += '\n';
    content += '\n';
    result.State = "appended";
  }
  content.append(kAgentGuideMarker).append("\n").append(agentGuide());
  if (base::Error e = writeRepositoryFile(result.File, content)) return e;
  return result;
}

}  // namespace cli
