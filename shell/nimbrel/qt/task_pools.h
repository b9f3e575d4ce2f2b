#pragma once

#include <QThreadPool>
#include <functional>

class QObject;

namespace nimbrel {

// The asynchronous task pool and its blocking pool (for tasks that wait long, such as a sound
// playing to its end). A task that throws ends alone.
class TaskPools {
  public:
    TaskPools();
    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> task);
    // Waits for running tasks, at most the given time per pool.
    void drain(int timeout_ms);

  private:
    QThreadPool async_;
    QThreadPool blocking_;
};

// Hands a task to the thread of the context object (the main thread for the application).
void run_on_thread_of(QObject* context, std::function<void()> task);

}  // namespace nimbrel
