// The "app" area: the application's identity from the generated configuration.
#include "app.h"
#include "core_operations.h"

namespace nimbrel {

// A match resolves the call before returning true. Any other name returns false with the responder
// untouched, so the call is still unanswered; "version" gives the configured version, while
// "nimbrel_version" gives the constant kNimbrelVersion.
bool handle_app_operation(App& app, std::string_view operation, Invoke& call) {
    const auto& config = app.context().config;
    if (operation == "version") {
        call.responder->resolve(config.version);
    } else if (operation == "name") {
        call.responder->resolve(config.product_name);
    } else if (operation == "identifier") {
        call.responder->resolve(config.identifier);
    } else if (operation == "nimbrel_version") {
        call.responder->resolve(kNimbrelVersion);
    } else {
        return false;
    }
    return true;
}

}  // namespace nimbrel
