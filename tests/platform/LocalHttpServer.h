#pragma once
// A cpp-httplib server for the tests of the network services: on 127.0.0.1 at a free port,
// running on its own thread for the life of the object.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vx::test_support {

class LocalHttpServer {
public:
    /// `routes` registers the handlers; it runs before the server starts listening.
    explicit LocalHttpServer(const std::function<void(httplib::Server&)>& routes) {
        routes(m_server);
        // One request per connection: a client that keeps its connection open would otherwise hold
        // Stop() until the keep-alive timeout.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LocalHttpServer() { Stop(); }

    /// Stops listening and waits for the handlers to end; later requests find no server.
    void Stop() {
        if (!m_thread.joinable()) return;
        m_server.stop();
        m_thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace vx::test_support
