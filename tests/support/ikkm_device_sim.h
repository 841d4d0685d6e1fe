#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// A network cash register on loopback for one test: the routes "/apicheck" and "/api" over plain HTTP.
//
// Left to itself it behaves as the device does: it accepts only its current key (else "-1"); a status
// check answers "0"; a receipt is written to the journal file and answered with the next key, which
// replaces the old one. A script for a route replaces that behaviour: its replies are used in order and
// the last one repeats. Every request is kept with its fields in the order they came.
//
//   IkkmDeviceSim device(dir.filePath("ikkm.journal"));
//   ASSERT_TRUE(device.start()) << device.error();
//   set_option("iKKMip", device.address(), db);
//   device.script("/api", {{500, "-7"}});
class IkkmDeviceSim {
public:
    struct reply {
        int status = 200;
        QString body;
    };
    struct request {
        QString path;
        std::vector<std::pair<QString, QString>> fields;
        QString field(const QString& name) const;
        QStringList names() const;
    };

    explicit IkkmDeviceSim(QString journal_file, qint64 key = 1001);
    ~IkkmDeviceSim();
    IkkmDeviceSim(const IkkmDeviceSim&) = delete;
    IkkmDeviceSim& operator=(const IkkmDeviceSim&) = delete;

    bool start();
    void stop();
    QString error() const { return error_; }
    // "127.0.0.1:<port>": what the option "iKKMip" holds.
    QString address() const;

    qint64 key() const;
    void script(const QString& path, std::vector<reply> replies);

    int request_count(const QString& path) const;
    std::vector<request> requests() const;
    // The journal file's lines: per receipt "sale=…" or "saleReturn=…", "cash=…", the printed lines, a
    // line "reply=…" and "----".
    QStringList journal() const;

private:
    void serve(const httplib::Request& req, httplib::Response& res);
    reply device_reply(const request& received);
    void write_journal(const request& received, const reply& answer) const;

    QString journal_file_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    int port_ = 0;
    QString error_;

    mutable std::mutex mutex_;  // everything below
    qint64 key_;
    std::map<QString, std::deque<reply>> scripts_;
    std::vector<request> requests_;
};
