/*
 * Renders campaigns as a table of summaries or as one Markdown view. Campaigns hands its rows to
 * table(), which takes the format; Campaign builds a doc and writes it once at the end. The
 * properties come from campaignKV, which appends to a doc the caller owns and so also serves a
 * larger view.
 */
#include "cli/render/campaign.h"

#include "base/text.h"

namespace render {
namespace {

// The statuses listed in a campaign's Results line, in this order; others
// count only in the total.
constexpr const char* kListedStatuses[] = {"passed", "failed", "blocked", "retest", "pending", "skipped"};

// "start – end", trimmed of blanks and en dashes, so a campaign with one
// date shows it alone and one without dates shows nothing.
std::string planned(const ops::CampaignView& c) {
  const std::string text = datePart(c.StartsAt) + " – " + datePart(c.EndsAt);
  std::string_view v = text;
  // Passes repeat until one cuts nothing, since a cut can uncover another. With only the end date,
  // " – 2025-03-01" loses its space and dash in the first pass and the second space in the next.
  // The dash is several bytes in UTF-8, so it is matched as a string.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view cut : {std::string_view(" "), std::string_view("–")}) {
      if (v.starts_with(cut)) {
        v.remove_prefix(cut.size());
        trimmed = true;
      }
      if (v.ends_with(cut)) {
        v.remove_suffix(cut.size());
        trimmed = true;
      }
    }
  }
  return std::string(v);
}

std::string results(const ops::CampaignView& c) {
  std::vector<std::string> parts;
  for (const char* status : kListedStatuses) {
    const auto it = c.Counts.find(status);
    // A status that is missing or counted zero is left out: 9 passed and 1 failed of 12 read "12
    // total — 9 passed, 1 failed".
    if (it != c.Counts.end() && it->second > 0) parts.push_back(std::to_string(it->second) + " " + status);
  }
  return std::to_string(c.Total) + " total — " + (parts.empty() ? "-" : base::Join(parts, ", "));
}

}  // namespace

base::Error Campaigns(base::Writer& w, output::Format f, const std::vector<ops::CampaignSummary>& list) {
  std::vector<Row> rows;
  rows.reserve(list.size());
  for (const ops::CampaignSummary& c : list) {
    rows.push_back({c.Name, c.Status, c.Active ? "yes" : "no", orDash(datePart(c.StartsAt)), orDash(datePart(c.EndsAt))});
  }
  return table(w, f, "No testing campaigns.", {"Name", "Status", "Active", "Starts", "Ends"}, rows);
}

void campaignKV(doc& d, const ops::CampaignView& c) {
  d.kv("Status", c.Status);
  d.kv("Verdict", c.Verdict);
  // kv drops an empty value, so a campaign without dates has no Planned line.
  d.kv("Planned", planned(c));
  d.kv("Results", results(c));
}

base::Error Campaign(base::Writer& w, const ops::CampaignStatusView& v) {
  doc d;
  // The message is then the whole document; returning here also keeps the dereference below valid.
  if (!v.Campaign) {
    d.text(v.Message);
    return d.write(w);
  }
  const ops::CampaignView& c = *v.Campaign;
  std::vector<Row> rows;
  for (const auto& r : c.Attention) {
    std::string defect = "-";
    // The cell shows the defect's own text if there is one, else its shortened ID, and "-" when no
    // defect is linked.
    if (!r.DefectID.empty()) defect = r.Defect.empty() ? ops::shortID(r.DefectID) : r.Defect;
    rows.push_back({r.TestCase ? r.TestCase->Title : "", orDash(r.TestIdentifier), orDash(r.Environment), r.Status,
                    defect});
  }
  d.h(1, "Campaign: " + c.Name);
  campaignKV(d, c);
  // kv leaves no empty line behind it, so the gap ends the property list before the next heading.
  d.gap();
  d.h(2, "Needs attention");
  d.table({"Test case", "Test identifier", "Environment", "Result", "Defect"}, rows);
  return d.write(w);
}

}  // namespace render
