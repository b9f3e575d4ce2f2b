#pragma once

#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "images/platform.h"
#include "images/test_image_host.h"

namespace velmora::images::qt {

// Where a download may connect: the names' addresses and the judge of each one (for the host and
// port it stands for). The program uses the system's resolver and the public-address rule; the
// tests point names at a local server.
struct Network {
    std::function<QList<QHostAddress>(const QString& host)> resolve;
    std::function<bool(const QString& host, int port, const QHostAddress& address)> allowed;
};

// With a test host (test builds only), that one name on its port goes to 127.0.0.1.
Network system_network(const std::optional<TestImageHost>& test_host = std::nullopt);

// The guarded download over QNetworkAccessManager: redirects followed by hand, each hop
// resolved here and connected to the judged address itself (no proxy), the name kept for the
// Host header and the certificate check.
std::unique_ptr<ImageDownloader> make_network_downloader(Network network = system_network());

}  // namespace velmora::images::qt
