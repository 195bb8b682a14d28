// How a Session operation becomes an MCP tool. A tool operation takes the
// call's context, a session of its own and the decoded input record, and
// answers with the view record and the writer of its Markdown text; the
// input and output schemas come from those two record types. The same
// view is the command's -o json output and the tool's structured result,
// and the same renderer writes the command's -o md output and the tool's
// text.
//
//   readTool<ops::DefectQuery>(c, h, Group::quality, "list_defects", "List defects", "...",
//                              [](Ctx ctx, ops::Session& s, const ops::DefectQuery& q) {
//                                return listed(s.ListDefects(ctx, q), render::Defects);
//                              });
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/io.h"
#include "cli/mcp/budget.h"
#include "cli/mcp/inputs.h"
#include "cli/mcp/server.h"
#include "cli/ops/session.h"
#include "cli/output/format.h"
#include "json/record_values.h"

namespace mcp {

using Ctx = const base::Context&;

// The groups an agent host may choose tools by, named after the commands
// whose operations their tools call; help lists them in this order.
enum class Group { context, backlog, structure, quality, campaigns, documents };
inline constexpr std::string_view kGroupNames[] = {"context", "backlog",   "structure",
                                                   "quality", "campaigns", "documents"};
static_assert(std::size(kGroupNames) == static_cast<size_t>(Group::documents) + 1);

// A tool of the catalogue with its group.
struct Entry {
  Group group;
  Tool tool;
};
// Every tool a server may offer, in the order of "tools/list".
using Catalogue = std::vector<Entry>;

// What every tool holds: how a call gets a session of its own, so calls
// running at once share no cache and see the product as it is now, and
// the result budget (0: none).
struct handlers {
  std::function<base::Result<std::shared_ptr<ops::Session>>()> newSession;
  size_t maxResultChars = kDefaultMaxResultChars;
};

// The structured result of a list tool: results must be JSON objects, so
// the list goes under "items". When the result budget leaves items out,
// the members after it say how many there are and where the next begin.
template <class T>
struct Items {
  std::vector<T> List;
  int64_t Total = 0;       // items of the whole list
  int64_t NextOffset = 0;  // the offset of the first item left out
  bool Truncated = false;
  size_t start = 0;    // where the list begins in the whole list; not serialised
  size_t matched = 0;  // the length of the whole list; not serialised

  static constexpr auto Fields() {
    return json::fields(json::field("items", &Items::List), json::field("total", &Items::Total, json::omitempty),
                        json::field("next_offset", &Items::NextOffset, json::omitempty),
                        json::field("truncated", &Items::Truncated, json::omitempty));
  }
};

// The input of a list tool: its query with "offset" beside "limit", which
// together page through the list in the order it always has.
template <class Q>
struct Paged : Q {
  int64_t Offset = 0;
  static constexpr auto Fields() {
    return json::fields(Q::Fields(),
                        json::field("offset", &Paged::Offset, json::omitempty,
                                    "skip this many items first; with limit, pages through the list in its order"));
  }
};

// A query that has no "limit" of its own, with one.
template <class Q>
struct Limited : Q {
  int64_t Limit = 0;
  static constexpr auto Fields() {
    return json::fields(Q::Fields(), json::field("limit", &Limited::Limit, json::omitempty,
                                                 "return at most this many items; 0 for all"));
  }
};

// The query of a paged input for the whole list: the tool takes its page.
template <class Q>
Q wholeList(const Paged<Q>& p) {
  Q q = p;
  q.Limit = 0;
  return q;
}

template <class View>
struct Answer {
  View view;
  std::function<base::Error(base::Writer&, const View&)> markdown;
};

template <class View>
using Outcome = base::Result<Answer<View>>;

// The message of err, with what to do about it added for refused
// credentials (401) and a missing role (403); other errors unchanged.
base::Error toolError(base::Error err);

// A call that failed with err: its message as the text, marked as an error.
ToolResult failedCall(const base::Error& err);

namespace detail {

template <class R>
struct answerView;
template <class View>
struct answerView<Outcome<View>> {
  using type = View;
};

template <class View>
struct isItems : std::false_type {};
template <class T>
struct isItems<Items<T>> : std::true_type {};

// The longest start of the list whose result fits the budget, with the
// notice that says what was left out; at least one item, so that paging
// always moves on.
template <class T>
ToolResult fitList(std::string_view tool, const Answer<Items<T>>& a, size_t budget) {
  const Items<T>& all = a.view;
  const auto resultOf = [&](size_t shown) -> ToolResult {
    Items<T> part{.List = {all.List.begin(), all.List.begin() + static_cast<std::ptrdiff_t>(shown)},
                  .Total = static_cast<int64_t>(all.matched),
                  .NextOffset = static_cast<int64_t>(all.start + shown),
                  .Truncated = true};
    base::StringWriter text;
    if (base::Error e = a.markdown(text, part)) return failedCall(e);
    return ToolResult{.Text = text.str() + "\n" + ListNotice(tool, shown, all.matched, all.start, budget) + "\n",
                      .Structured = json::Encode(part)};
  };
  // The whole list did not fit; the result grows with every item.
  size_t fits = 0, fails = all.List.size();
  while (fails - fits > 1) {
    const size_t mid = fits + (fails - fits) / 2;
    (ResultSize(resultOf(mid)) <= budget ? fits : fails) = mid;
  }
  return resultOf(std::max<size_t>(fits, std::min<size_t>(1, all.List.size())));
}

}  // namespace detail

// Adds a tool of the group to the catalogue; every tool may reach beyond
// the server (openWorldHint).
template <class In, class Op>
void addTool(Catalogue& c, const handlers& h, Group group, std::string name, std::string title, std::string description,
             Annotations hints, Op op) {
  using View = typename detail::answerView<std::invoke_result_t<Op&, Ctx, ops::Session&, const In&>>::type;
  hints.OpenWorldHint = true;
  const std::string toolName = name;
  Tool tool{
      .Name = std::move(name),
      .Title = std::move(title),
      .Description = std::move(description),
      .InputSchema = json::Schema<In>(true),
      .OutputSchema = json::Schema<View>(false),
      .Hints = std::move(hints),
      .Call = [h, op, toolName](Ctx ctx, const json::Document& arguments) -> ToolResult {
        In in{};
        if (base::Error e = json::Decode(arguments, in)) return failedCall(e);
        base::Result<std::shared_ptr<ops::Session>> session = h.newSession();
        if (!session.ok()) return failedCall(toolError(session.error()));
        Outcome<View> answer = op(ctx, **session, in);
        if (!answer.ok()) return failedCall(toolError(answer.error()));
        base::StringWriter text;
        if (base::Error e = answer->markdown(text, answer->view)) return failedCall(e);
        ToolResult whole{.Text = text.str(), .Structured = json::Encode(answer->view)};
        if (h.maxResultChars == 0 || ResultSize(whole) <= h.maxResultChars) return whole;
        if constexpr (detail::isItems<View>::value) {
          return detail::fitList(toolName, *answer, h.maxResultChars);
        } else {
          return CutToFit(toolName, std::move(whole), h.maxResultChars);
        }
      },
  };
  c.push_back({group, std::move(tool)});
}

// Adds a tool that only reads.
template <class In, class Op>
void readTool(Catalogue& c, const handlers& h, Group group, std::string name, std::string title,
              std::string description, Op op) {
  Annotations hints{.Title = title, .ReadOnlyHint = true, .IdempotentHint = true};
  addTool<In>(c, h, group, std::move(name), std::move(title), std::move(description), std::move(hints), std::move(op));
}

// Adds a tool that changes the product; none of them deletes.
template <class In, class Op>
void writeTool(Catalogue& c, const handlers& h, Group group, std::string name, std::string title,
               std::string description, bool idempotent, Op op) {
  Annotations hints{.Title = title, .ReadOnlyHint = false, .DestructiveHint = false, .IdempotentHint = idempotent};
  addTool<In>(c, h, group, std::move(name), std::move(title), std::move(description), std::move(hints), std::move(op));
}

// The tools that show one item refuse a blank reference before any
// request; resolution, trimming included, is the operation's.
base::Error requireRef(std::string_view ref);

// A view with the renderer of its command.
template <class View>
Outcome<View> shown(base::Result<View> view, base::Error (*render)(base::Writer&, const View&)) {
  if (!view.ok()) return view.error();
  return Answer<View>{std::move(*view), render};
}
template <class View>
Outcome<View> shown(base::Result<View> view, base::Error (*render)(base::Writer&, output::Format, const View&)) {
  if (!view.ok()) return view.error();
  return Answer<View>{std::move(*view),
                      [render](base::Writer& w, const View& v) { return render(w, output::Format::md, v); }};
}

// The operation of a tool that shows one item: show(session, ctx, ref)
// with the reference given, refused when blank.
template <class Show, class Render>
auto shownByRef(Show show, Render render) {
  return [show, render](Ctx ctx, ops::Session& s, const RefInput& in) -> decltype(shown(show(s, ctx, in.Ref), render)) {
    if (base::Error e = requireRef(in.Ref)) return e;
    return shown(show(s, ctx, in.Ref), render);
  };
}

// The page of the whole list that the input's offset and limit choose,
// under "items", with the Markdown of its list command.
template <class T, class Q>
Outcome<Items<T>> paged(base::Result<std::vector<T>> list, const Paged<Q>& page,
                        base::Error (*render)(base::Writer&, output::Format, const std::vector<T>&)) {
  if (!list.ok()) return list.error();
  std::vector<T>& all = *list;
  const size_t start = page.Offset > 0 ? std::min(all.size(), static_cast<size_t>(page.Offset)) : 0;
  const size_t end =
      page.Limit > 0 ? std::min(all.size(), start + static_cast<size_t>(std::min<int64_t>(page.Limit, INT32_MAX)))
                     : all.size();
  Items<T> items{.List = {std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(start)),
                          std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(end))},
                 .start = start,
                 .matched = all.size()};
  return Answer<Items<T>>{std::move(items), [render](base::Writer& w, const Items<T>& items) {
                            return render(w, output::Format::md, items.List);
                          }};
}

}  // namespace mcp
