/*
 * Ends a failed start-up with one line on standard error and a fixed exit code.
 */
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace nimbrel {

void fatal_exit(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    // _Exit runs no static destructors or exit handlers, so the stream is flushed beforehand.
    std::_Exit(kFatalExitCode);
}

void fail_setup(std::string_view error) {
    fatal_exit("Failed to setup app: " + std::string(error));
}

void run_setup_hook(const std::function<MaybeError()>& hook) {
    if (!hook) return;
    if (auto error = hook()) fail_setup("error encountered during setup hook: " + *error);
}

}  // namespace nimbrel
