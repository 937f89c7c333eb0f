#pragma once

#include <QString>

// Makes a file impossible to replace or change for the lifetime of the object, also when
// the tests run as the superuser (who ignores permission bits): there the file gets the
// immutable flag. `ok()` is false when that is not possible here; tests then skip.
class Unwritable {
public:
    explicit Unwritable(const QString& path);
    ~Unwritable();
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
    bool immutable_ = false;
};
