// The guarded download against a local image server on 127.0.0.1: names point there through the
// resolver seam and the address judge lets only that server count as public.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "images/qt/network_downloader.h"

namespace velmora::images {
namespace {

// Answers each request by its path with a canned response, then closes the connection.
class ImageServer {
  public:
    // Binding with port 0 lets the system pick a free port, which getsockname then reads back. The
    // socket listens before the thread starts, so a client can connect as soon as the constructor
    // returns.
    ImageServer() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(fd_, 16);
        thread_ = std::thread([this] { serve(); });
    }
    ~ImageServer() {
        // The flag is set first, then the shutdown wakes the accept4 that the thread waits in; its
        // negative result ends the loop. The thread must be joined before the members it uses are
        // destroyed.
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }

    void route(const std::string& path, std::string response) {
        // The server thread is already running and looks routes up under the same lock. A second
        // response for a path replaces the first.
        const std::lock_guard lock(mutex_);
        routes_[path] = std::move(response);
    }
    // Returns a copy, so the caller can read it while the thread goes on adding requests.
    std::vector<std::string> requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    uint16_t port() const { return port_; }

  private:
    void serve() {
        // Clients are served one after another; the next waits in the listen queue until this one
        // is closed.
        while (!stopping_) {
            const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            // A request may arrive in pieces, so reading goes on to the blank line that ends the
            // headers. A GET has no body to wait for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // The path is the text between the first two spaces: "GET /a.png?x=1 HTTP/1.1" gives
            // "/a.png?x=1". The query belongs to it, so a route must be registered with its query.
            const auto start = request.find(' ') + 1;
            const auto path = request.substr(start, request.find(' ', start) - start);
            std::string response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            {
                // The request is stored before any byte of the response goes out, so a test that
                // has its answer will find it in requests(). The response is copied, so sending
                // needs no lock.
                const std::lock_guard lock(mutex_);
                requests_.push_back(request);
                if (const auto it = routes_.find(path); it != routes_.end()) response = it->second;
            }
            std::size_t sent = 0;
            // One send may take only part of a large body. A client that hangs up early, as with
            // an oversize image, ends the loop; MSG_NOSIGNAL keeps that from raising SIGPIPE and
            // killing the test.
            while (sent < response.size()) {
                const auto n =
                    send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            // Only the sending side is closed, then input is read until the client closes too.
            // Closing at once with unread input could reset the connection and lose the end of the
            // response.
            shutdown(client, SHUT_WR);
            while (read(client, buffer, sizeof buffer) > 0) {
            }
            close(client);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, std::string> routes_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// Without a declared length, only the closing of the connection marks the end of the body, so a
// size limit has to be kept by counting what arrives.
std::string ok(const std::string& body, bool declare_length = true) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n" +
           (declare_length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") +
           "\r\n" + body;
}

// The body lets a test see that a redirect was not followed: the answer is then this text and not
// the target's.
std::string redirect(const std::string& location, const std::string& body = "moved") {
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

std::string text_of(const DownloadResult& result) {
    if (const auto* error = std::get_if<std::string>(&result)) return "!" + *error;
    const auto& bytes = std::get<Bytes>(result);
    return {bytes.begin(), bytes.end()};
}

class ImageDownload : public ::testing::Test {
  protected:
    // Every name but "inside.test" resolves to the server; only the server's address counts as
    // public, so anything else that slipped through would fail to connect, not pass.
    qt::Network network_{[](const QString& host) {
                             // An empty list stands for a name that has no address.
                             if (host == QLatin1String("nowhere.test"))
                                 return QList<QHostAddress>{};
                             return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
                         },
                         [](const QString&, int, const QHostAddress& address) {
                             return address == QHostAddress(QHostAddress::LocalHost);
                         }};
    ImageServer server_;
    std::string base(const std::string& host = "images.test") const {
        return "http://" + host + ":" + std::to_string(server_.port());
    }
};

TEST_F(ImageDownload, AnswersTheBodyOrTheGuardsText) {
    // 20 × 1024 × 1024 bytes, the largest body accepted.
    const std::string limit_body(20'971'520, 'x');
    server_.route("/a.png", ok("PNGDATA"));
    server_.route("/empty", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    server_.route("/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!");
    server_.route("/broken", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    server_.route("/limit", ok(limit_body));
    // Two bytes are sent but one byte over the limit is declared, so the refusal must rest on the
    // header alone.
    server_.route("/declared-over",
                  "HTTP/1.1 200 OK\r\nContent-Length: 20971521\r\nConnection: close\r\n\r\nxx");
    // The reverse case: nothing is declared, and the body itself goes one byte over.
    server_.route("/sent-over", ok(limit_body + "y", false));
    // Builds a chain from /r1 to /r6 in which each stop has its own body. Starting at /r2 takes
    // four redirects to reach "sixth"; starting at /r1, the fourth leads to /r5, whose own
    // redirect would be the fifth, so its body "hop5" is the answer.
    for (int hop = 1; hop <= 5; ++hop) {
        server_.route("/r" + std::to_string(hop),
                      redirect("/r" + std::to_string(hop + 1), "hop" + std::to_string(hop)));
    }
    server_.route("/r6", ok("sixth"));
    server_.route("/r2-end", redirect(base("cdn.test") + "/a.png"));
    server_.route("/to-private", redirect("http://10.0.0.5/a.png", "refused-redirect"));
    server_.route("/to-v4-mapped", redirect("http://[::ffff:10.0.0.5]/a.png", "refused-mapped"));

    const std::pair<std::string, std::string> cases[] = {
        {" \u3000" + base() + "/a.png\u3000", "PNGDATA"},
        {base() + "/empty", ""},
        {base() + "/missing", "!图片读取失败：server replied: 404 Not Found"},
        {base() + "/broken", "!图片读取失败：server replied: 500 Internal Server Error"},
        {base() + "/declared-over", std::string("!") + kTooLarge},
        {base() + "/sent-over", std::string("!") + kTooLarge},
        {base() + "/r2", "sixth"},        // four redirects followed
        {base() + "/r1", "hop5"},         // the fifth is answered as it is
        {base() + "/r2-end", "PNGDATA"},  // a redirect to another public name
        {base() + "/to-private", "refused-redirect"},
        {base() + "/to-v4-mapped", "refused-mapped"},
        {"", std::string("!") + kInvalidAddress},
        {"/a.png", std::string("!") + kInvalidAddress},
        {"//images.test/a.png", std::string("!") + kInvalidAddress},
        {"data:image/png;base64,AAAA", std::string("!") + kUnsafeAddress},
        {"blob:nimbrel://localhost/1", std::string("!") + kUnsafeAddress},
        {"http://127.1:" + std::to_string(server_.port()) + "/a.png",
         std::string("!") + kUnsafeAddress},
        {"http://2130706433/a.png", std::string("!") + kUnsafeAddress},
        {"http://LocalHost:" + std::to_string(server_.port()) + "/a.png",
         std::string("!") + kUnsafeAddress},
        {"http://[::1]/a.png", std::string("!") + kUnsafeAddress},
    };
    const auto downloader = qt::make_network_downloader(network_);
    for (const auto& [address, expected] : cases) {
        const auto answer = text_of(downloader->download_image_bytes(address));
        // Long texts are compared by their length, so a failure doesn't print megabytes.
        EXPECT_EQ(answer.size() > 100 ? std::to_string(answer.size()) : answer,
                  expected.size() > 100 ? std::to_string(expected.size()) : expected)
            << address;
    }
    EXPECT_EQ(text_of(downloader->download_image_bytes(base() + "/limit")).size(),
              limit_body.size());
    // Only the prefix is fixed here; the words after it are left open.
    const auto no_name = text_of(downloader->download_image_bytes(base("nowhere.test") + "/a.png"));
    EXPECT_EQ(no_name.rfind(std::string("!") + kReadFailedPrefix, 0), 0u) << no_name;
}

TEST_F(ImageDownload, SendsThePlainGetUnderTheNameItJudged) {
    server_.route("/a.png?x=1", ok("PNGDATA"));
    const auto downloader = qt::make_network_downloader(network_);
    // Must hold before the next line, as back() on an empty list is undefined.
    ASSERT_EQ(text_of(downloader->download_image_bytes(base("IMAGES.test") + "/a.png?x=1")),
              "PNGDATA");
    const auto request = server_.requests().back();
    EXPECT_EQ(request.rfind("GET /a.png?x=1 HTTP/1.1\r\n", 0), 0u) << request;
    // The address was given as IMAGES.test, and the header carries the lower-case name.
    EXPECT_NE(request.find("\r\nHost: images.test:" + std::to_string(server_.port()) + "\r\n"),
              std::string::npos)
        << request;
    EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

TEST_F(ImageDownload, RefusesANameThatResolvesToTheLocalMachine) {
    server_.route("/a.png", ok("PNGDATA"));
    // The system's judge with a resolver that answers loopback, as a rebinding name would.
    qt::Network loopback{network_.resolve, qt::system_network().allowed};
    const auto downloader = qt::make_network_downloader(loopback);
    EXPECT_EQ(text_of(downloader->download_image_bytes(base() + "/a.png")),
              std::string("!") + kUnsafeAddress);
    // Refused before any request reached the server, not after reading a response.
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ImageDownload, TheTestHostReachesTheLocalServerOnlyByItsNameAndPort) {
    server_.route("/a.png", ok("PNGDATA"));
    // Same server and port, but by its numeric address: the test host's exception must not carry
    // over to it, so the redirect's own body comes back.
    server_.route("/to-loopback", redirect(base("127.0.0.1") + "/a.png", "refused-redirect"));
    // 65535 has no next port, so 1 is used then.
    const auto other_port = std::to_string(server_.port() == 65535 ? 1 : server_.port() + 1);
    const auto downloader = qt::make_network_downloader(
        qt::system_network(TestImageHost{"media.velmora.test", server_.port()}));
    const std::pair<std::string, std::string> cases[] = {
        {base("media.velmora.test") + "/a.png", "PNGDATA"},
        {base("MEDIA.Velmora.test") + "/a.png", "PNGDATA"},
        {base("media.velmora.test") + "/to-loopback", "refused-redirect"},
        {"http://media.velmora.test:" + other_port + "/a.png", std::string("!") + kUnsafeAddress},
        {base("127.0.0.1") + "/a.png", std::string("!") + kUnsafeAddress},
        {base("localhost") + "/a.png", std::string("!") + kUnsafeAddress},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(text_of(downloader->download_image_bytes(address)), expected) << address;
    }
    // The first three rows make one request each. Following the redirect would have added a
    // fourth, and the refused rows add none.
    EXPECT_EQ(server_.requests().size(), 3u);
}

}  // namespace
}  // namespace velmora::images
