#include "app/file_error.h"

namespace leitkern {

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString FileError::message() const
{
    return QString::fromStdString(what());
}

}  // namespace leitkern
