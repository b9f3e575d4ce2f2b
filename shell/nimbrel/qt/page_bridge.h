#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "nimbrel/base/invoke.h"
#include "nimbrel/base/page_call.h"

namespace nimbrel {

class App;
class Window;

// The page side's transport object for one window (one channel per window, so the calling
// window is known from the web view, never from the page). Calls and answers cross as one JSON
// text each: {id, pageId, cmd, args} (or {id, pageId, cmd, bytes: true} for a raw bytes body)
// in, {kind: "answer", pageId, id, ok, value} out; events go out as
// {kind: "callback", pageId, id: handler, payload: {event, id, payload}}.
class PageBridge : public QObject {
    Q_OBJECT

  public:
    PageBridge(App& app, Window& window, QObject* parent);

    void emit_event(const std::string& event, const nlohmann::ordered_json& payload);

    // Sends one answer, unless the page has reloaded since the call.
    void answer(uint64_t generation, const std::string& page_id, const nlohmann::json& call_id,
                bool ok, const nlohmann::ordered_json& value);

    // Sends a payload to one of the page's callbacks, unless the page has reloaded since.
    void send_callback(uint64_t generation, const std::string& page_id, uint64_t callback_id,
                       const nlohmann::ordered_json& payload);

  public slots:
    void invoke(const QString& message);

  signals:
    void deliver(const QString& message);

  private:
    void handle_call(const QString& message);
    // The document that calls now; a new one ends the answers and listeners of the one before.
    // Qt's load signals cannot tell: a navigation that is refused reports a load as well.
    void follow_document(const std::string& page_id);
    // Answers a call at once, without running anything.
    void refuse(const CallAddress& address, std::string_view reason);

    struct Listener {
        uint64_t event_id;
        nlohmann::json handler;
        std::string page_id;
    };

    // Answers every call once: a refusal for an unknown command or operation.
    void route(Invoke& call, const std::string& page_id);
    // False when nothing offers the command.
    bool dispatch(Invoke& call, const std::string& page_id);
    bool handle_event_operation(const std::string& operation, Invoke& call,
                                const std::string& page_id);

    App& app_;
    Window& window_;
    std::string page_id_;
    uint64_t generation_ = 0;
    uint64_t next_event_id_ = 1;
    std::map<std::string, std::vector<Listener>> listeners_;
};

}  // namespace nimbrel
