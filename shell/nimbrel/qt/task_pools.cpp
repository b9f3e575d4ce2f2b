#include "task_pools.h"

#include <QMetaObject>
#include <QObject>

namespace nimbrel {

namespace {

constexpr int kBlockingThreads = 64;

void run_guarded(const std::function<void()>& task) {
    try {
        task();
    } catch (...) {
        // A failed task answers its caller itself; it never takes a pool thread down.
    }
}

}  // namespace

TaskPools::TaskPools() {
    blocking_.setMaxThreadCount(kBlockingThreads);
}

void TaskPools::spawn(std::function<void()> task) {
    async_.start([task = std::move(task)] { run_guarded(task); });
}

void TaskPools::spawn_blocking(std::function<void()> task) {
    blocking_.start([task = std::move(task)] { run_guarded(task); });
}

void TaskPools::drain(int timeout_ms) {
    async_.waitForDone(timeout_ms);
    blocking_.waitForDone(timeout_ms);
}

void run_on_thread_of(QObject* context, std::function<void()> task) {
    // Qt's library frees the slot object after the call; the analyzer cannot see that.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
    QMetaObject::invokeMethod(
        context, [task = std::move(task)] { run_guarded(task); }, Qt::QueuedConnection);
}

}  // namespace nimbrel
