#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>

// A device driver seen as an object with named properties and methods, the way the registrar, display
// and scale drivers are driven. Typed wrappers over it spell each name once; a simulator stands in for
// the device where no real driver exists.
class driver_object {
public:
    virtual ~driver_object() = default;
    virtual void set(const QString& property, const QVariant& value) = 0;
    virtual QVariant get(const QString& property) = 0;
    // The driver's return code (0 = done). A driver may throw driver_error, as a broken link does.
    virtual int call(const QString& method, const QVariantList& args = {}) = 0;
};

class driver_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes drivers by their registered names; nothing (with the reason) for a name it does not know.
class driver_factory {
public:
    virtual ~driver_factory() = default;
    virtual std::unique_ptr<driver_object> create(const QString& name, QString* error) = 0;
};
