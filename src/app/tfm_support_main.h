#pragma once

#include <QList>
#include <QString>
#include <functional>

// The support screen: how to reach technical support, and the remote-help tools a support engineer
// asks the operator to start.
class TFM_SUPPORT_MAIN {
public:
    struct tool {
        QString caption;
        QString file;
    };

    // `start_program` starts a program file and answers whether it started.
    TFM_SUPPORT_MAIN(QString exe_dir, std::function<bool(const QString& path)> start_program);

    static constexpr const char* kCaption = "Поддержка";
    static const QList<tool>& tools();

    // The deployment's support text; the contact lines when it has none.
    QString help_text() const;
    void start_tool(int index);

private:
    QString exe_dir_;
    std::function<bool(const QString&)> start_program_;
};
