/*
 * Broadcasts the badge count as a D-Bus signal naming the application by its desktop file. It is
 * sent without waiting for an answer.
 */
#include "launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <limits>

namespace nimbrel {

void update_launcher_count(std::optional<uint64_t> count) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/velmora/launcher_entry"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // The property is a signed 64-bit number, so a larger count is capped at its maximum instead
    // of turning negative; no count becomes 0.
    const auto shown = std::min<uint64_t>(count.value_or(0), std::numeric_limits<qint64>::max());
    const QVariantMap properties = {
        {QStringLiteral("count"), QVariant::fromValue(static_cast<qint64>(shown))},
        {QStringLiteral("count-visible"), shown > 0},
    };
    signal << QStringLiteral("application://%1.desktop").arg(QGuiApplication::desktopFileName())
           << properties;
    bus.send(signal);
}

}  // namespace nimbrel
