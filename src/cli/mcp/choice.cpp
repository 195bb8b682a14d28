/*
 * Decides which tools of the catalogue a server offers, and lists the tools by group. Choose first
 * checks every requested name, then filters the entries in catalogue order and builds the
 * instructions from what was left out and whether a writing tool remains. Names may mean a single
 * tool or a whole group.
 */
#include "cli/mcp/choice.h"

#include <algorithm>

#include "base/text.h"
#include "cli/mcp/catalogue.h"
#include "cli/mcp/instructions.h"

namespace mcp {
namespace {

// The enum value is the index, so kGroupNames must keep the order of Group.
std::string_view groupName(const Entry& e) { return kGroupNames[static_cast<size_t>(e.group)]; }

bool isCalled(const Entry& e, std::string_view name) { return name == e.tool.Name || name == groupName(e); }

bool named(const Entry& e, const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return isCalled(e, n); });
}

// A tool without the hint counts as changing data, so read-only mode withholds it.
bool changes(const Tool& t) { return !t.Hints.ReadOnlyHint.value_or(false); }

base::Error unknown(const std::string& name, const Catalogue& all) {
  std::vector<std::string> groups, tools;
  for (std::string_view g : kGroupNames) groups.emplace_back(g);
  for (const Entry& e : all) tools.push_back(e.tool.Name);
  return base::New("unknown tool or tool group " + base::Quote(name) + "; the groups are " + base::Join(groups, ", ") +
                   "; the tools are " + base::Join(tools, ", "));
}

}  // namespace

base::Result<Offer> Choose(Catalogue all, const ToolChoice& choice) {
  // Checked before any entry is moved, so one unknown name fails the whole choice and the error
  // can still list every tool.
  for (const std::vector<std::string>* names : {&choice.only, &choice.except}) {
    for (const std::string& name : *names) {
      if (std::none_of(all.begin(), all.end(), [&](const Entry& e) { return isCalled(e, name); })) {
        return unknown(name, all);
      }
    }
  }
  Offer offer;
  std::vector<std::string> absent;
  bool writes = false;
  for (Entry& e : all) {
    // An empty only list admits everything. The except list and readOnly both win over only:
    // naming a writing tool there does not bring it back in read-only mode.
    const bool served = (choice.only.empty() || named(e, choice.only)) && !named(e, choice.except) &&
                        !(choice.readOnly && changes(e.tool));
    if (!served) {
      absent.push_back(e.tool.Name);
      continue;
    }
    // Has to come before the move below, which gives the tool away.
    writes = writes || changes(e.tool);
    offer.tools.push_back(std::move(e.tool));
  }
  offer.instructions = Instructions(absent, writes);
  return offer;
}

std::vector<GroupTools> Groups() {
  std::vector<GroupTools> groups;
  // Seeding from the names keeps their order and lets a group without tools appear too.
  for (std::string_view g : kGroupNames) groups.push_back({g, {}});
  // Default handlers are enough, since only names, groups and hints are read and no tool is
  // called.
  for (const Entry& e : Tools(handlers{})) {
    GroupTools& g = groups[static_cast<size_t>(e.group)];
    g.tools.push_back(e.tool.Name);
    if (changes(e.tool)) g.writes.push_back(e.tool.Name);
  }
  return groups;
}

}  // namespace mcp
