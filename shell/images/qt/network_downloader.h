#pragma once

#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

#include "images/platform.h"

namespace velmora::images::qt {

// Where a download may connect: the names' addresses and the judge of each one. The program uses
// the system's resolver and the public-address rule; the tests point names at a local server.
struct Network {
    std::function<QList<QHostAddress>(const QString& host)> resolve;
    std::function<bool(const QHostAddress& address)> allowed;
};

Network system_network();

// The guarded download over QNetworkAccessManager: redirects followed by hand, each hop
// resolved here and connected to the judged address itself (no proxy), the name kept for the
// Host header and the certificate check.
std::unique_ptr<ImageDownloader> make_network_downloader(Network network = system_network());

}  // namespace velmora::images::qt
