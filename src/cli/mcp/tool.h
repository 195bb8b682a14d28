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

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/io.h"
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
// running at once share no cache and see the product as it is now.
struct handlers {
  std::function<base::Result<std::shared_ptr<ops::Session>>()> newSession;
};

// The structured result of a list tool: results must be JSON objects, so
// the list goes under "items".
template <class T>
struct Items {
  std::vector<T> List;
  static constexpr auto Fields() { return json::fields(json::field("items", &Items::List)); }
};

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

}  // namespace detail

// Adds a tool of the group to the catalogue; every tool may reach beyond
// the server (openWorldHint).
template <class In, class Op>
void addTool(Catalogue& c, const handlers& h, Group group, std::string name, std::string title, std::string description,
             Annotations hints, Op op) {
  using View = typename detail::answerView<std::invoke_result_t<Op&, Ctx, ops::Session&, const In&>>::type;
  hints.OpenWorldHint = true;
  Tool tool{
      .Name = std::move(name),
      .Title = std::move(title),
      .Description = std::move(description),
      .InputSchema = json::Schema<In>(true),
      .OutputSchema = json::Schema<View>(false),
      .Hints = std::move(hints),
      .Call = [h, op](Ctx ctx, const json::Document& arguments) -> ToolResult {
        In in{};
        if (base::Error e = json::Decode(arguments, in)) return failedCall(e);
        base::Result<std::shared_ptr<ops::Session>> session = h.newSession();
        if (!session.ok()) return failedCall(toolError(session.error()));
        Outcome<View> answer = op(ctx, **session, in);
        if (!answer.ok()) return failedCall(toolError(answer.error()));
        base::StringWriter text;
        if (base::Error e = answer->markdown(text, answer->view)) return failedCall(e);
        return ToolResult{.Text = text.str(), .Structured = json::Encode(answer->view)};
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

// A list under "items", with the Markdown of its list command.
template <class T>
Outcome<Items<T>> listed(base::Result<std::vector<T>> list,
                         base::Error (*render)(base::Writer&, output::Format, const std::vector<T>&)) {
  if (!list.ok()) return list.error();
  return Answer<Items<T>>{Items<T>{std::move(*list)}, [render](base::Writer& w, const Items<T>& items) {
                            return render(w, output::Format::md, items.List);
                          }};
}

}  // namespace mcp
