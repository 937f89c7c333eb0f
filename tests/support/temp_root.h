#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away instruction root for one test. Files are written with exact bytes.
class TempRoot {
public:
    TempRoot();

    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;  // absolute path inside the root
    // Writes bytes, creating folders; returns the absolute path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QString write_text(const QString& relative, const QString& utf8_text) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    void mkdir(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

// Points the per-user settings folder (APPDATA) at a fresh temporary folder for the
// lifetime of the object and restores it afterwards.
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_old_;
};
