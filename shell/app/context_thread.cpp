/*
 * Runs a function on a pthread with a chosen stack size and hands its result to the waiting
 * caller. The job sits on the caller's stack and is shared by pointer; the join keeps it alive for
 * the thread and makes the result readable afterwards.
 */
#include "context_thread.h"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

#include "nimbrel/base/fatal.h"

namespace velmora::app {

namespace {

struct ThreadJob {
    const std::function<nimbrel::AppContext()>* body;
    std::optional<nimbrel::AppContext> result;
};

// The name is cut to "generated nimbr", which is what thread listings show.
void* run_job(void* argument) {
    auto* job = static_cast<ThreadJob*>(argument);
    // Linux cuts thread names to 15 bytes.
    pthread_setname_np(pthread_self(), std::string(kConfigThreadName).substr(0, 15).c_str());
    // An exception must not leave a thread's start routine, so a throw becomes an empty result,
    // which the caller turns into the fatal exit after the join.
    try {
        job->result = (*job->body)();
    } catch (...) {
        job->result.reset();
    }
    return nullptr;
}

[[noreturn]] void thread_creation_failed(int error) {
    nimbrel::fatal_exit(std::string("unable to create thread with 8MiB stack: ") +
                        std::strerror(error));
}

}  // namespace

nimbrel::AppContext build_context_on_thread(const std::function<nimbrel::AppContext()>& body,
                                            size_t stack_size) {
    ThreadJob job{&body, std::nullopt};
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) thread_creation_failed(error);
    if (const int error = pthread_attr_setstacksize(&attributes, stack_size); error != 0) {
        thread_creation_failed(error);
    }
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, run_job, &job);
    // Destroying the attributes does not affect a thread already created, so one call before the
    // error check covers both outcomes.
    pthread_attr_destroy(&attributes);
    if (error != 0) thread_creation_failed(error);
    pthread_join(thread, nullptr);
    if (!job.result)
        nimbrel::fatal_exit("the generated Nimbrel `Context` panicked during creation");
    return std::move(*job.result);
}

}  // namespace velmora::app
