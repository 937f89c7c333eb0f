#include "app/file_error.h"

namespace leitkern {

namespace {
// Messages are built as "{path}: {Qt's error text}", and some of Qt's texts name the path
// themselves ("Existing file ... is not writable"); the path is then shown only once.
QString without_repeated_path(const QString& message)
{
    for (qsizetype at = message.indexOf(QLatin1String(": ")); at > 0;
         at = message.indexOf(QLatin1String(": "), at + 1)) {
        const QString rest = message.mid(at + 2);
        if (rest.contains(message.left(at)))
            return rest;
    }
    return message;
}
}  // namespace

FileError::FileError(const QString& message)
    : std::runtime_error(without_repeated_path(message).toStdString())
{
}

QString FileError::message() const
{
    return QString::fromStdString(what());
}

}  // namespace leitkern
