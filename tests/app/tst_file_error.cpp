/*
 * Checks two helpers for file handling: the message of a FileError, which should name the path
 * once, and DiskSnapshot, which should notice changed content but not a changed time. The snapshot
 * test takes one file through a new time, new content and removal, comparing with the first
 * snapshot at each step.
 */
#include "app/disk_snapshot.h"
#include "app/file_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace leitkern;

class TestFileError : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_path_is_named_once_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Qt's text without the path")
            << "/r/AGENTS.md: Permission denied" << "/r/AGENTS.md: Permission denied";
        // The leading path is dropped only if the text after it names the same path again; the row
        // above keeps it.
        QTest::newRow("Qt's text naming the path")
            << "/r/AGENTS.md: Existing file /r/AGENTS.md is not writable"
            << "Existing file /r/AGENTS.md is not writable";
        // The drive's colon must not be taken for the one that ends the path.
        QTest::newRow("Windows path with a drive")
            << "C:\\r\\a.md: QSaveFile cannot open 'C:\\r\\a.md' without direct write fallback enabled."
            << "QSaveFile cannot open 'C:\\r\\a.md' without direct write fallback enabled.";
        QTest::newRow("plain message") << "Ordner fehlt" << "Ordner fehlt";
    }
    void the_path_is_named_once()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(FileError(message).message(), shown);
    }

    void snapshots_compare_content_not_time()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.md"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("eins\n");
        file.close();
        const DiskSnapshot first = DiskSnapshot::take(path);
        QVERIFY(first.exists);
        // ReadWrite keeps the content, while WriteOnly would empty the file. It has to be open for
        // its time to be set.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(first.modified.addSecs(100), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(first.same_content(DiskSnapshot::take(path)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both texts are 5 bytes long, so comparing sizes would not reveal the change.
        file.write("zwei\n");
        file.close();
        QVERIFY(!first.same_content(DiskSnapshot::take(path)));
        QVERIFY(QFile::remove(path));
        const DiskSnapshot gone = DiskSnapshot::take(path);
        QVERIFY(!gone.exists);
        QVERIFY(!first.same_content(gone));
        // Two snapshots of a missing file count as equal.
        QVERIFY(gone.same_content(DiskSnapshot::take(path)));
    }
};

QTEST_MAIN(TestFileError)
#include "tst_file_error.moc"
