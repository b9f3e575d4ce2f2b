#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace nimbrel {

// The hand-off of work to the thread that runs the event loop and owns every window.
class MainThread {
  public:
    virtual ~MainThread() = default;
    virtual bool is_current() const = 0;
    // Queues the task for the event loop; false when the loop takes no more tasks.
    virtual bool post(std::function<void()> task) = 0;
};

// Runs the task at once when called on the main thread, else hands it over. False when it could
// not be handed over (the program is ending): the task then never runs.
bool run_on_main(MainThread& main, std::function<void()> task);

// A hand-off that takes tasks until it is closed. Posting and closing exclude each other, so once
// close() has returned nothing more reaches the queue: the shut-down closes it before the event
// loop's objects go, and a worker still running then finds it closed instead of a dead loop.
class ClosableMainThread : public MainThread {
  public:
    using Queue = std::function<void(std::function<void()>)>;

    // Constructed on the main thread.
    explicit ClosableMainThread(Queue queue);

    bool is_current() const override;
    bool post(std::function<void()> task) override;
    void close();

  private:
    const std::thread::id main_;
    Queue queue_;
    std::mutex mutex_;
    bool open_ = true;
};

}  // namespace nimbrel
