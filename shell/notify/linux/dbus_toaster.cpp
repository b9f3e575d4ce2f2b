/*
 * Shows toasts by calling the desktop's notification service over D-Bus and keeps a registry from
 * the server's ids to tag, group, click callback and expiry timer. show() sends the toast,
 * replacing one with the same tag and group, and registers the id from the reply. Click and close
 * signals come back with that id and are looked up in the registry; remove() and clear() go from
 * registry entries to ids and ask the server to close them. A mutex guards the registry because
 * clear() may run on any thread, while timers are handled on the main thread.
 */
#include "dbus_toaster.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "notify/toast_rules.h"
#include "notify/toasts.h"

namespace velmora::notify::linux_desktop {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

std::string error_text(const QDBusError& error) {
    // No session bus at all leaves the error empty.
    if (!error.isValid()) return "Not connected to a D-Bus session bus";
    return toast_error_text(error.message().toStdString(), error.name().toStdString());
}

// Our registry of the notifications shown: the server knows ids, the commands know tags.
struct Shown {
    std::string tag;
    std::string group;
    std::function<void()> on_activated;
    QTimer* expiry = nullptr;  // our own timer: servers may ignore an expiry
};

// The "image-data" hint's (iiibiiay): width, height, row length, alpha, bits a sample,
// channels, pixels.
QDBusArgument image_data(const nimbrel::Icon& icon) {
    QDBusArgument image;
    image.beginStructure();
    // The order of the values is the signature, so none can move. Pixels are packed at four bytes
    // each: an icon 32 wide has a row length of 128 bytes.
    image << static_cast<int>(icon.width) << static_cast<int>(icon.height)
          << static_cast<int>(icon.width * 4) << true << 8 << 4
          << QByteArray(reinterpret_cast<const char*>(icon.rgba.data()),
                        static_cast<qsizetype>(icon.rgba.size()));
    image.endStructure();
    return image;
}

}  // namespace

// QDBusContext gives the slots the message behind the signal being delivered, which from_server()
// needs to learn its sender.
class DbusToaster : public QObject, public QDBusContext, public Toaster {
    Q_OBJECT

  public:
    explicit DbusToaster(const ToastSender& sender)
        : application_name_(QString::fromStdString(sender.application_name)) {
        hints_ = {{"category", "im.received"},
                  {"suppress-sound", true},
                  {"desktop-entry", QString::fromStdString(sender.desktop_entry)}};
        if (!sender.icon.rgba.empty()) {
            hints_.insert("image-data", QVariant::fromValue(image_data(sender.icon)));
        }
    }

    nimbrel::MaybeError show(ToastRequest request) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return error_text(bus.lastError());
        // Subscribed before the toast is sent, so that a quick click or close is not missed.
        listen(bus);
        // Zero when no such toast is up, which Notify takes as a request for a new one.
        const uint32_t replaced = shown_with(request.tag, request.group);
        const uint64_t now = system_now_ms();
        // The comparison keeps the unsigned subtraction from wrapping when the expiry has passed.
        // The result is then 0 and our timer closes the toast at the next turn of the event loop.
        const uint64_t left = request.expires_at_ms > now ? request.expires_at_ms - now : 0;
        // Notify takes a signed 32-bit timeout, so longer times are capped at 2147483647 ms, about
        // 24.8 days.
        const int timeout =
            static_cast<int>(std::min<uint64_t>(left, std::numeric_limits<int>::max()));
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
        const std::string body = toast_body_for_server(request.body, reads_markup(bus));
        call << application_name_ << replaced << QString() << QString::fromStdString(request.title)
             << QString::fromStdString(body) << QStringList{kDefaultAction, "打开"} << hints_
             << timeout;
        const QDBusReply<uint32_t> reply = bus.call(call);
        if (!reply.isValid()) return error_text(reply.error());
        // Read after the call, because the call itself may have started the server. Signals are
        // later checked against this owner.
        server_owner_ = bus.interface()->serviceOwner(kService).value();
        const uint32_t id = reply.value();
        // A replaced toast normally keeps its id. If toast 7 is replaced by 7, the old timer would
        // close the new toast too early, so the old entry and timer go first. The returned id is
        // cleared as well, since a restarted server can hand out a number still registered here.
        forget(replaced);
        forget(id);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { close_expired(id); });
        timer->start(std::chrono::milliseconds(left));
        std::lock_guard lock(mutex_);
        shown_[id] = {request.tag, request.group, std::move(request.on_activated), timer};
        return std::nullopt;
    }

    nimbrel::MaybeError remove(std::string_view tag, std::string_view group) override {
        std::vector<uint32_t> ids;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, shown] : shown_) {
                if (shown.tag == tag && shown.group == group) ids.push_back(id);
            }
        }
        // The lock is released by now: close() waits for the bus, and forget() takes the same
        // mutex, which is not recursive. A failure ends the loop; ids already closed are forgotten
        // and the rest stay registered for another try.
        for (const uint32_t id : ids) {
            if (auto error = close(id)) return error;
            forget(id);
        }
        return std::nullopt;
    }

    // Any thread: the bus calls are thread-safe; the registry is tidied on the main thread.
    nimbrel::MaybeError clear() override {
        std::vector<uint32_t> ids;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [id, shown] : shown_) ids.push_back(id);
        }
        for (const uint32_t id : ids) {
            if (auto error = close(id)) return error;
        }
        // Qt's library frees the slot object after the call; the analyzer cannot see that.
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
        QMetaObject::invokeMethod(this, [this, ids] {
            // Runs at once when clear() was called on this object's thread and is queued to its
            // event loop otherwise.
            for (const uint32_t id : ids) forget(id);
        });
        return std::nullopt;
    }

  private slots:
    void on_action_invoked(uint id, const QString& action) {
        if (!from_server() || action != kDefaultAction) return;
        std::function<void()> activated;
        {
            std::lock_guard lock(mutex_);
            const auto it = shown_.find(id);
            if (it == shown_.end()) return;
            // Copied under the lock and called after it, so the callback can itself show or remove
            // toasts without a deadlock. The entry stays until the toast is closed or replaced.
            activated = it->second.on_activated;
        }
        activated();
    }

    void on_closed(uint id, uint /*reason*/) {
        if (from_server()) forget(id);
    }

  private:
    void listen(QDBusConnection& bus) {
        // Subscribes once. The empty service name accepts these signals from any sender, so the
        // subscription outlasts a server restart; from_server() does the filtering.
        if (listening_) return;
        listening_ = true;
        bus.connect(QString(), kPath, kInterface, "ActionInvoked", this,
                    SLOT(on_action_invoked(uint, QString)));
        bus.connect(QString(), kPath, kInterface, "NotificationClosed", this,
                    SLOT(on_closed(uint, uint)));
    }

    // Whether the server reads markup in bodies; asked again when another process serves the
    // name (a server that was restarted or replaced). Asking starts a server that is activated
    // on demand.
    bool reads_markup(const QDBusConnection& bus) {
        const QString owner = bus.interface()->serviceOwner(kService).value();
        // An empty owner means nobody serves the name yet. The question may start a server, so the
        // owner is read again below and stored with the answer.
        if (owner.isEmpty() || owner != capabilities_owner_) {
            const QDBusReply<QStringList> capabilities = bus.call(
                QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities"));
            // A failed question counts as no markup.
            reads_markup_ = capabilities.isValid() &&
                            capabilities.value().contains(QStringLiteral("body-markup"));
            capabilities_owner_ = bus.interface()->serviceOwner(kService).value();
        }
        return reads_markup_;
    }

    // Signals count only from the unique name that owned the service when we last called it.
    bool from_server() const {
        // The sender is a unique name such as ":1.42", not the well-known service name. Before the
        // first successful Notify, server_owner_ is empty and no signal counts.
        return calledFromDBus() && !server_owner_.isEmpty() && message().service() == server_owner_;
    }

    uint32_t shown_with(const std::string& tag, const std::string& group) {
        std::lock_guard lock(mutex_);
        for (const auto& [id, shown] : shown_) {
            if (shown.tag == tag && shown.group == group) return id;
        }
        return 0;
    }

    // Uses no member, so clear() can call it from any thread.
    nimbrel::MaybeError close(uint32_t id) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
        call << id;
        const QDBusMessage reply = bus.call(call);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            return error_text(QDBusError(reply));
        }
        return std::nullopt;
    }

    void close_expired(uint32_t id) {
        (void)close(id);
        // Dropped even when closing failed: the timer is single-shot, so nothing would try again.
        forget(id);
    }

    // Main thread: drops the entry and its timer.
    void forget(uint32_t id) {
        QTimer* timer = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto it = shown_.find(id);
            // An unknown id is ignored, so the close signal and our own call may both forget the
            // same toast.
            if (it == shown_.end()) return;
            timer = it->second.expiry;
            shown_.erase(it);
        }
        // Deleted later, not here, because this can run inside the timer's own timeout by way of
        // close_expired().
        if (timer != nullptr) timer->deleteLater();
    }

    QString application_name_;
    QVariantMap hints_;
    QString server_owner_;
    // The server that reads_markup_ describes; kept apart from server_owner_, which is set only
    // after a successful Notify.
    QString capabilities_owner_;
    bool reads_markup_ = false;
    bool listening_ = false;
    // Guards shown_ alone; the other members are not to be used from other threads.
    std::mutex mutex_;
    std::map<uint32_t, Shown> shown_;
};

std::unique_ptr<Toaster> make_toaster(const ToastSender& sender) {
    return std::make_unique<DbusToaster>(sender);
}

}  // namespace velmora::notify::linux_desktop

#include "dbus_toaster.moc"
