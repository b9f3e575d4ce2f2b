/*
 * Runs a task in place on the main thread or queues it from any other, until close makes post
 * return false.
 */
#include "main_thread.h"

namespace nimbrel {

bool run_on_main(MainThread& main, std::function<void()> task) {
    if (main.is_current()) {
        task();
        return true;
    }
    return main.post(std::move(task));
}

ClosableMainThread::ClosableMainThread(Queue queue)
    : main_(std::this_thread::get_id()), queue_(std::move(queue)) {}

bool ClosableMainThread::is_current() const {
    return std::this_thread::get_id() == main_;
}

bool ClosableMainThread::post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    if (!open_) return false;
    // Called under the lock, so the queue must not run the task in place: a task that posts would
    // lock again.
    queue_(std::move(task));
    return true;
}

void ClosableMainThread::close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
}

}  // namespace nimbrel
