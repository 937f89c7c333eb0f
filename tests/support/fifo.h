#pragma once

#include <QFile>
#include <QTest>

// Named pipes in the file system exist only on POSIX systems; elsewhere the case is skipped.
#ifdef _WIN32
#define LEITKERN_MAKE_FIFO(path) QSKIP("no named pipes in the file system on this platform")
#else
#include <sys/stat.h>
#define LEITKERN_MAKE_FIFO(path) QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0)
#endif
