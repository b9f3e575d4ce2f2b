#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace nimbrel {

// SIGTERM and SIGINT, the Linux form of the session ending, call the handler from the event
// loop (never inside the signal handler).
class UnixSignals : public QObject {
    Q_OBJECT

  public:
    explicit UnixSignals(std::function<void()> on_terminate);
    ~UnixSignals() override;

  private:
    std::function<void()> on_terminate_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nimbrel
