#pragma once

#include <QString>

#include <stdexcept>

namespace leitkern {

// A file-system failure of a user action. `what()`/`message()` carry the operating
// system's error text, ready to be shown in an error box or on standard error.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message);
    QString message() const;
};

}  // namespace leitkern
