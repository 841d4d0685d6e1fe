/*
 * Implements the loopback cash register. start() binds an httplib server to a free port and runs
 * its accept loop on a listener thread, and every GET or POST goes to serve(). serve() records the
 * request, then picks a scripted reply or the device's own answer under the mutex, and for /api
 * appends the exchange to the journal file. Tests read the requests, key and scripts from their
 * own thread, so these are touched only under the mutex.
 */
#include "support/ikkm_device_sim.h"

#include <httplib.h>
#include <signal.h>

#include <QFile>
#include <QTextStream>
#include <chrono>

#include "form_fields.h"

// Returns the first field with that name, or an empty string when there is none.
QString IkkmDeviceSim::request::field(const QString& name) const {
    for (const auto& [field_name, value] : fields) {
        if (field_name == name) {
            return value;
        }
    }
    return {};
}

QStringList IkkmDeviceSim::request::names() const {
    QStringList names;
    for (const auto& field : fields) {
        names += field.first;
    }
    return names;
}

IkkmDeviceSim::IkkmDeviceSim(QString journal_file, qint64 key)
    : journal_file_(std::move(journal_file)), key_(key) {}

IkkmDeviceSim::~IkkmDeviceSim() {
    stop();
}

bool IkkmDeviceSim::start() {
    server_ = std::make_unique<httplib::Server>();
    auto serve = [this](const httplib::Request& req, httplib::Response& res) { this->serve(req, res); };
    server_->Post(".*", serve);
    server_->Get(".*", serve);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        error_ = "cannot listen on 127.0.0.1";
        server_.reset();
        return false;
    }
    // SIGPIPE is blocked on the listener thread, so writing to a client that has hung up does not
    // end the test process.
    listener_ = std::thread([server = server_.get()] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        server->listen_after_bind();
    });
    // stop() does nothing until the accept loop runs.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void IkkmDeviceSim::stop() {
    if (!server_) {
        return;
    }
    // stop() ends listen_after_bind, so the join returns. A second call returns at once because
    // server_ has been reset.
    server_->stop();
    if (listener_.joinable()) {
        listener_.join();
    }
    server_.reset();
}

QString IkkmDeviceSim::address() const {
    return "127.0.0.1:" + QString::number(port_);
}

qint64 IkkmDeviceSim::key() const {
    std::lock_guard lock(mutex_);
    return key_;
}

void IkkmDeviceSim::script(const QString& path, std::vector<reply> replies) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier script for the path.
    scripts_[path] = std::deque<reply>(replies.begin(), replies.end());
}

int IkkmDeviceSim::request_count(const QString& path) const {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const request& received : requests_) {
        count += received.path == path ? 1 : 0;
    }
    return count;
}

std::vector<IkkmDeviceSim::request> IkkmDeviceSim::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

QStringList IkkmDeviceSim::journal() const {
    QFile file(journal_file_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // The journal ends with a newline, so split leaves an empty last entry, which is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void IkkmDeviceSim::serve(const httplib::Request& req, httplib::Response& res) {
    request received;
    received.path = QString::fromStdString(req.path);
    received.fields = form_fields::parse(req.body).pairs();
    reply answer;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(received);
        auto script = scripts_.find(received.path);
        // Replies are taken from the front, and the last one stays and repeats. A script of {500,
        // "-7"} answers every later request on that route.
        if (script != scripts_.end() && !script->second.empty()) {
            answer = script->second.front();
            if (script->second.size() > 1) {
                script->second.pop_front();
            }
        } else {
            answer = device_reply(received);
        }
    }
    // The journal is written outside the lock, and scripted /api replies are journaled too.
    if (received.path == "/api") {
        write_journal(received, answer);
    }
    res.status = answer.status;
    res.set_content(answer.body.toStdString(), "text/plain; charset=utf-8");
}

IkkmDeviceSim::reply IkkmDeviceSim::device_reply(const request& received) {
    // Unknown routes answer -8 and a wrong key answers -1, with HTTP 200 either way.
    if (received.path != "/api" && received.path != "/apicheck") {
        return {200, "-8"};
    }
    if (received.field("key") != QString::number(key_)) {
        return {200, "-1"};
    }
    if (received.path == "/apicheck") {
        return {200, "0"};
    }
    // A receipt advances the key, for example from 1001 to 1002, and the reply carries the new
    // key, so the old key is refused afterwards.
    return {200, QString::number(++key_)};
}

void IkkmDeviceSim::write_journal(const request& received, const reply& answer) const {
    QFile file(journal_file_);
    if (!file.open(QIODevice::Append)) {
        return;
    }
    QTextStream out(&file);
    // Only sale, saleReturn and cash are written, in this order whatever order they arrived in,
    // with every repeat included.
    for (const char* name : {"sale", "saleReturn", "cash"}) {
        for (const auto& [field_name, value] : received.fields) {
            if (field_name == name) {
                out << field_name << "=" << value << "\n";
            }
        }
    }
    // The print field is split on CRLF into one journal line per printed line. Without a print
    // field, one empty line is written.
    for (const QString& line : received.field("print").split("\r\n")) {
        out << line << "\n";
    }
    out << "reply=" << answer.body << "\n"
        << "----\n";
}
