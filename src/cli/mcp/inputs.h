// The input records of the read tools that take no query record of an
// operation.
#pragma once

#include <string>

#include "json/record.h"

namespace mcp {

struct RefInput {
  std::string Ref;
  static constexpr auto Fields() {
    return json::fields(json::field(
        "ref", &RefInput::Ref, "identifier (FR-12, AC-3, DF-17), short ID, full ID, or name where the tool says so"));
  }
};

struct CampaignInput {
  std::string Ref;
  static constexpr auto Fields() {
    return json::fields(
        json::field("ref", &CampaignInput::Ref, json::omitempty, "campaign name or ID; omit for the active campaign"));
  }
};

// The input of the tools that take no arguments.
struct NoInput {
  static constexpr auto Fields() { return json::fields(); }
};

}  // namespace mcp
