/*
 * Defines the product command group, whose one subcommand fetches the products through a client
 * and renders them.
 */
#include "cli/app.h"
#include "cli/args.h"
#include "cli/groups.h"
#include "cli/ops/products.h"
#include "cli/render/products.h"

namespace cli {

Command productGroup() {
  return Command{
      .name = "product",
      .summary = "products on the server",
      .subs = {Command{
          .name = "product list",
          .summary = "list the products you can see, with their IDs",
          .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
            if (base::Error e = noArgs("product list", args)) return e;
            auto c = app.newClient(true);
            if (!c.ok()) return c.error();
            // The configured product is passed along with the request. It may be empty, since
            // listing products is how a user finds the ID to configure.
            auto list = ops::ListProducts(ctx, *c, app.settings.Product);
            if (!list.ok()) return list.error();
            return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::Products(w, f, *list); });
          },
      }},
  };
}

}  // namespace cli
