#include "cli/agent_setup.h"

#include <optional>

#include "base/fs.h"
#include "base/text.h"
#include "cli/agent_guide.h"
#include "cli/config/repo.h"
#include "json/json.h"

namespace cli {
namespace {

// Call it only for a document that is not an object: there is no branch for one, and it would be
// reported as null.
std::string kindOf(const json::Document& j) {
  if (j.is_array()) return "an array";
  if (j.is_string()) return "a string";
  if (j.is_number()) return "a number";
  if (j.is_boolean()) return "a boolean";
  return "null";
}

}  // namespace

base::Result<agentFile> writeMCPConfig(const std::string& dir, const agentHost& host, bool force) {
  const std::string servers(host.servers);
  // Joined a piece at a time, so that the path has the system's separator
  // throughout.
  const std::string folder = host.folder.empty() ? dir : base::JoinPath(dir, std::string(host.folder));
  agentFile result{base::JoinPath(folder, std::string(host.file)), "created"};
  const auto merge = [&](const std::optional<std::string>& text) -> base::Result<std::optional<std::string>> {
    json::Document config = json::Document::object();
    if (text) {
      result.State = "updated";
      if (!base::TrimSpace(*text).empty()) {
        base::Result<json::Document> parsed = json::Parse(*text);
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
          return std::optional<std::string>();
        }
      }
    }
    // "ruvelo" from the search path, so the file works on every machine of
    // the repository; read-only, so an agent changes nothing unasked.
    json::Document entry = {{"command", "ruvelo"}, {"args", json::Document::array({"mcp", "--read-only"})}};
    if (host.typed) entry["type"] = "stdio";
    config[servers]["ruvelo"] = std::move(entry);
    return std::optional<std::string>(json::Dump(config) + "\n");
  };
  // A host named on the command line may not have its folder yet; one that
  // is a link out of the repository is refused by the update below.
  if (!host.folder.empty()) {
    if (base::Error e = base::MkdirAll(base::JoinPath(dir, std::string(host.folder)), 0755)) {
      return base::Wrap(e, "write " + result.File + ": " + e.Message());
    }
  }
  if (base::Error e = config::UpdateRepositoryFile(dir, result.File, merge)) return e;
  return result;
}

base::Result<agentFile> appendAgentGuide(const std::string& dir) {
  const std::string claude = base::JoinPath(dir, "CLAUDE.md");
  const base::Result<bool> hasClaude = base::PathExists(claude);
  agentFile result{hasClaude.ok() && *hasClaude ? claude : base::JoinPath(dir, "AGENTS.md"), "created"};
  const auto append = [&](const std::optional<std::string>& text) -> base::Result<std::optional<std::string>> {
    std::string content = text.value_or("");
    if (content.find(kAgentGuideMarker) != std::string::npos) {
      result.State = "kept";
      return std::optional<std::string>();
    }
    if (!content.empty()) {
      if (content.back() != '\n') content += '\n';
      content += '\n';
      result.State = "appended";
    }
    content.append(kAgentGuideMarker).append("\n").append(agentGuide());
    return std::optional<std::string>(std::move(content));
  };
  if (base::Error e = config::UpdateRepositoryFile(dir, result.File, append)) return e;
  return result;
}

}  // namespace cli
