/*
 * Lets a test send load requests to a real resource service and inspect afterwards what its
 * listeners were told. A request carries a new listener that writes its results and its release
 * into the test's journal, and deliveries arrive while the test drives the service's update. Files
 * can come from the fixture's own directories or from a small HTTP server that answers from an
 * in-memory map. The service must be stopped before the journal goes away, because listeners hold
 * a reference to it.
 */
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/crypto/md5_digest.h"
#include "foundation/object/ref.h"
#include "resources/service/engine_clock.h"
#include "resources/service/res_service.h"
#include "support/frames_until.h"
#include "support/loopback_http_server.h"
#include "support/temp_directory.h"

namespace quellix {

/// The engine clock the resources read in these tests.
inline std::atomic<uint32_t> g_testEngineTime = 0;

/// What the listeners of one test were told and how often they were freed. GL thread only.
struct Journal {
    struct Delivery {
        std::string listener;
        unsigned long long id = 0;
        int result = -1;
        std::string bytes;
    };
    std::vector<Delivery> deliveries;
    std::map<std::string, int> freed;

    int freedTotal() const {
        int total = 0;
        for (const auto& [name, count] : freed) total += count;
        return total;
    }
};

// Must be created with new, since Free deletes the object. The journal is held by reference and
// has to outlive the listener.
class RecordingListener final : public IResourceLoadListner {
public:
    using Then = std::function<void(unsigned long long id, ResLoadInfo& info)>;

    RecordingListener(Journal& journal, std::string name, Then then = {})
        : m_journal(journal), m_name(std::move(name)), m_then(std::move(then)) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long id, ResLoadInfo& info) override {
        // The bytes are copied, so a test can compare them after the load info is gone. Null data
        // is recorded as an empty string whatever length says.
        m_journal.deliveries.push_back(
            {m_name, id, info.result,
             std::string(reinterpret_cast<const char*>(info.data), info.data ? static_cast<size_t>(info.length) : 0)});
        // Runs after the delivery is recorded, so the callback already finds its own entry at the
        // end of the journal.
        if (m_then) m_then(id, info);
    }
    void Free() override {
        ++m_journal.freed[m_name];
        delete this;
    }

private:
    Journal& m_journal;
    std::string m_name;
    Then m_then;
};

inline std::string md5Of(std::string_view bytes) {
    MD5Digest digest;
    MD5_buffer(&digest, bytes.data(), bytes.size());
    std::string text;
    MD52String(&text, digest);
    return text;
}

/// Serves files by the path of the request's target, ignoring the query; anything else is "404 Not Found".
class FileServer {
public:
    FileServer()
        : m_server([this](ServerConnection& connection) {
              while (const auto request = connection.readRequest()) {
                  if (!connection.send(answer(*request))) return;
              }
          }) {}

    void put(const std::string& path, std::string body) {
        std::scoped_lock lock(m_mutex);
        m_files[path] = std::move(body);
    }
    std::string url(std::string_view path = "") const { return m_server.url(path); }
    /// The target of every request so far, such as "/cdn/ui/a.txt?v1=35".
    std::vector<std::string> targets() const {
        std::vector<std::string> all;
        for (const std::string& request : m_server.requests()) all.push_back(targetOf(request));
        return all;
    }

private:
    static std::string targetOf(std::string_view request) {
        // For "GET /a.txt?v=1 HTTP/1.1" the first space is at 3, so the target starts at 4 and
        // runs to the second space.
        const size_t start = request.find(' ') + 1;
        return std::string(request.substr(start, request.find(' ', start) - start));
    }
    std::string answer(const std::string& request) {
        const std::string target = targetOf(request);
        std::scoped_lock lock(m_mutex);
        // "/cdn/ui/a.txt?v1=35" is looked up as "/cdn/ui/a.txt". Without a '?' find gives npos and
        // substr keeps the whole target.
        const auto file = m_files.find(target.substr(0, target.find('?')));
        if (file == m_files.end()) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        return "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: " + std::to_string(file->second.size()) +
               "\r\n\r\n" + file->second;
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    // Declared last because its handler uses the mutex and the map: both exist before the server
    // is built and are destroyed after it.
    LoopbackHttpServer m_server;
};

/// A service with its local-load thread, its roots in a fresh directory, and the test's engine clock.
class ServiceTest : public testing::Test {
protected:
    ServiceTest() {
        // The time is a global shared by all tests in the process, so it goes back to 0 before the
        // service can read it.
        g_testEngineTime = 0;
        setResourceEngineClock([] { return g_testEngineTime.load(); });
        start();
    }
    ~ServiceTest() override {
        // Stopping here, in the destructor's body, keeps the journal alive for listeners freed on
        // the way; as the last member it would otherwise be destroyed before the service.
        stop();
        setResourceEngineClock(nullptr);
    }

    // Can be called again after stop() to get a fresh service over the same directories and
    // journal.
    void start() {
        service = makeRef<myResService>(1);
        service->SetGameRootPath(gameRoot + "/");
        service->SetGameTempRootPath(tempRoot);
        service->Start();
    }
    /// Stops and drops the service, as the director's destruction does.
    void stop() {
        // Makes a second call harmless, such as the destructor's after a test has stopped the
        // service itself.
        if (!service) return;
        service->Stop();
        service = nullptr;
    }

    /// Drives delivery, as the director's frame loop would, until `done` holds; false after 20 s without.
    bool deliverUntil(const std::function<bool()>& done) {
        return runFramesUntil([this] { service->update(0); }, done);
    }
    bool deliverCount(size_t count) {
        // Counts from the start of the test, not from this call: after two deliveries, waiting for
        // one more takes deliverCount(3).
        return deliverUntil([&] { return journal.deliveries.size() >= count; });
    }

    unsigned long long request(const std::string& name, const char* path, ResRequestType type = RRT_LOCAL_FIRST,
                               unsigned short priority = 65505, ResHttpRetryType retry = 0, std::string md5 = "",
                               RecordingListener::Then then = {}) {
        return service->myRequestAsyncLoad(path, new RecordingListener(journal, name, std::move(then)), priority, type,
                                           retry, std::move(md5));
    }

    TempDirectory directory;
    // Both roots are built from directory, so they must stay declared after it.
    const std::string gameRoot = directory / "game";
    const std::string tempRoot = directory / "tmp";
    Ref<myResService> service;
    Journal journal;
};

}  // namespace quellix
