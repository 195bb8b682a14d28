// A testing campaign as readers see it: how it stands and which results
// need attention.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/ops/quality_views.h"
#include "json/record.h"

namespace ops {

struct CampaignView {
  std::string ID;
  std::string Name;
  std::string Status;
  std::string StartsAt;
  std::string EndsAt;
  std::string Verdict;
  int64_t Total = 0;
  std::map<std::string, int64_t> Counts;  // result status to number
  std::vector<ResultView> Attention;      // failed, blocked or to be retested

  static constexpr auto Fields() {
    return json::fields(field("id", &CampaignView::ID), field("name", &CampaignView::Name),
                        field("status", &CampaignView::Status), field("starts_at", &CampaignView::StartsAt, omitempty),
                        field("ends_at", &CampaignView::EndsAt, omitempty), field("verdict", &CampaignView::Verdict),
                        field("total", &CampaignView::Total), field("counts", &CampaignView::Counts),
                        field("attention", &CampaignView::Attention, omitempty));
  }
};

// One line of the campaign list. Active marks the campaign that `utest`
// records into: the first whose status is "active".
struct CampaignSummary {
  std::string ID;
  std::string Name;
  std::string Status;
  bool Active = false;
  std::string StartsAt;
  std::string EndsAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &CampaignSummary::ID), field("name", &CampaignSummary::Name),
                        field("status", &CampaignSummary::Status), field("active", &CampaignSummary::Active),
                        field("starts_at", &CampaignSummary::StartsAt, omitempty),
                        field("ends_at", &CampaignSummary::EndsAt, omitempty));
  }
};

// The campaign, or none with a message saying why.
struct CampaignStatusView {
  std::optional<CampaignView> Campaign;
  std::string Message;

  static constexpr auto Fields() {
    return json::fields(field("campaign", &CampaignStatusView::Campaign),
                        field("message", &CampaignStatusView::Message, omitempty));
  }
};

}  // namespace ops
