#pragma once

#include <QHash>
#include <QPair>

#include "ui/interface_dictionary.h"

// A loaded dictionary with the entries a test gives, in the language it gives.
class fake_dictionary : public interface_dictionary {
public:
    explicit fake_dictionary(int language, QHash<QPair<int, int>, QString> entries = {})
        : language_(language), entries_(std::move(entries)) {}
    int language() const override { return language_; }
    QString entry(int group, int index) const override { return entries_.value({group, index}); }

private:
    int language_;
    QHash<QPair<int, int>, QString> entries_;
};
