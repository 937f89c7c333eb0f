/*
 * Creates and reads fixture files below a temporary folder, with file() resolving the relative
 * paths, and swaps APPDATA for another temporary folder. The folders disappear with their objects.
 * APPDATA belongs to the whole process, so nested TempSettings must end in reverse order to
 * restore the right value.
 */
#include "temp_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempRoot::TempRoot() = default;

QString TempRoot::file(const QString& relative) const
{
    return QDir(dir_.path()).filePath(relative);
}

QString TempRoot::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    // qFatal ends the whole test program, since checks against a missing fixture would mislead.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(target));
    f.write(bytes);
    return target;
}

QString TempRoot::write_text(const QString& relative, const QString& utf8_text) const
{
    return write(relative, utf8_text.toUtf8());
}

// A file that cannot be opened reads as empty; exists() tells a missing file from an empty one.
QByteArray TempRoot::read(const QString& relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempRoot::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

void TempRoot::mkdir(const QString& relative) const
{
    QDir().mkpath(file(relative));
}

// The old state is saved before the body overwrites it. The separate flag is needed because an
// unset and an empty variable both read as an empty array.
TempSettings::TempSettings() : old_(qgetenv("APPDATA")), had_old_(qEnvironmentVariableIsSet("APPDATA"))
{
    qputenv("APPDATA", dir_.path().toUtf8());
}

TempSettings::~TempSettings()
{
    if (had_old_)
        qputenv("APPDATA", old_);
    else
        qunsetenv("APPDATA");
}
