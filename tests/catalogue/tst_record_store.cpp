/*
 * Checks how an instruction file is saved with a backup and read again, including the backup's
 * name, its folder and the final line ends of the stored text. The clock is pinned around every
 * test, so the time stamp in a backup name is known in advance. Tests that touch the disk build
 * their own temporary root, save or reload a record there, and then compare both the files and the
 * record in memory. The failure cases check that a record keeps its old contents when the file
 * cannot be written or read.
 */
#include "support/printers.h"
#include "support/temp_root.h"
#include "support/unwritable.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "catalogue/record_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace leitkern;

namespace {
// Appears in backup names as 20260605-140322.
const QDateTime PINNED(QDate(2026, 6, 5), QTime(14, 3, 22));
}

class TestRecordStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test runs this before every test function and every data row. save_record takes no
        // time argument, so the clock is the only way to fix the name it picks.
        set_clock_for_tests([] { return PINNED; });
    }
    // Runs after a failed test too, so the pinned time does not outlive the test that used it.
    void cleanup() { set_clock_for_tests({}); }

    void backup_file_name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The stamp goes between the base name and the last extension, and ".bak" is added at the
        // end.
        QTest::newRow("markdown") << "AGENTS.md"
                                  << "AGENTS-20260605-140322.md.bak";
        QTest::newRow("only the last extension") << "a.b.txt"
                                                 << "a.b-20260605-140322.txt.bak";
        QTest::newRow("no extension") << "NOTIZEN"
                                      << "NOTIZEN-20260605-140322.bak";
        QTest::newRow("leading dot is no extension") << ".regeln"
                                                     << ".regeln-20260605-140322.bak";
    }
    void backup_file_name()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The qualification is needed: inside the class the plain name finds this test function,
        // which hides the free function. The same holds for the other tests named after what they
        // call.
        QCOMPARE(leitkern::backup_file_name(name, PINNED), expected);
    }

    void backup_folder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::newRow("central file") << "AGENTS.md"
                                      << "versionierung";
        QTest::newRow("project file") << "alpha/AGENTS.md"
                                      << "alpha/versionierung";
        // However deep the file lies, the folder sits in the first directory below the root, here
        // "alpha".
        QTest::newRow("deep project file") << "alpha/docs/a/b/anweisung.md"
                                           << "alpha/versionierung";
    }
    void backup_folder()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        TempRoot root;
        // Both sides are cleaned because the paths are compared as strings, where a redundant
        // separator would count as a difference.
        QCOMPARE(QDir::cleanPath(leitkern::backup_folder(root.file(file), root.path())),
                 QDir::cleanPath(root.file(folder)));
    }

    // A file outside the root has no project directory there, so its backup folder is placed right
    // beside it.
    void backup_folder_outside_root()
    {
        TempRoot root;
        TempRoot elsewhere;
        const QString file =
            elsewhere.write_text(QStringLiteral("x/regeln-anweisung.md"), QStringLiteral("a\n"));
        QCOMPARE(QDir::cleanPath(leitkern::backup_folder(file, root.path())),
                 QDir::cleanPath(elsewhere.file(QStringLiteral("x/versionierung"))));
    }

    void saved_text_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The stored text ends in exactly one line feed: a missing one is added, surplus ones are
        // cut.
        QTest::newRow("no final line end") << "a\nb"
                                           << "a\nb\n";
        QTest::newRow("three empty lines at the end") << "a\n\n\n\n"
                                                      << "a\n";
        QTest::newRow("empty editor") << ""
                                      << "\n";
        QTest::newRow("trailing blanks stay") << "a  \n"
                                              << "a  \n";
        // The blank between the two line feeds stops the trimming, so the line holding it
        // survives.
        QTest::newRow("only line feeds are trimmed") << "a\n \n"
                                                     << "a\n \n";
    }
    void saved_text()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(leitkern::saved_text(typed), stored);
    }

    void save_backs_up_then_writes()
    {
        TempRoot root;
        // The file has CRLF while the record below holds plain line feeds, so the backup check can
        // tell a copy of the file from a copy of the record's text.
        const QString path = root.write(QStringLiteral("alpha/docs/anweisung.md"), "alt\r\n");
        {
            // The inner block closes the file before save_record works on it. The old date makes a
            // carried-over modification time distinguishable from the time of copying.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                     QFileDevice::FileModificationTime));
        }
        InstructionRecord record =
            _record(path, QStringLiteral("alpha"), QStringLiteral("Anweisung"), "alt\n");
        // The index holds normalised lines, and only the first line of the new text is in it.
        const QSet<QString> index = {normalize_line(QStringLiteral("- Immer zentral sichern"))};

        const QString backup =
            save_record(record, QStringLiteral("- Immer zentral sichern\n- Neue lokale Regel hier\n\n"),
                        index, root.path());

        QCOMPARE(QDir::cleanPath(backup), QDir::cleanPath(root.file(QStringLiteral(
                                              "alpha/versionierung/anweisung-20260605-140322.md.bak"))));
        // The CRLF is still there, so the backup has the bytes of the old file.
        QCOMPARE(root.read(QStringLiteral("alpha/versionierung/anweisung-20260605-140322.md.bak")),
                 QByteArray("alt\r\n"));
        QCOMPARE(QFileInfo(backup).lastModified(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(root.read(QStringLiteral("alpha/docs/anweisung.md")),
                 encode_text(QStringLiteral("- Immer zentral sichern\n- Neue lokale Regel hier\n")));
        // The record takes over the stored form, with one final line feed, and not the typed text
        // with two.
        QCOMPARE(record.text, QStringLiteral("- Immer zentral sichern\n- Neue lokale Regel hier\n"));
        QVERIFY(record.compare.has_value());
        QCOMPARE(record.compare->size(), 2);
        // Each entry holds whether the line is in the index, its number counted from 1, and its
        // text.
        QCOMPARE(shown_lines(record),
                 (QList<ShownLine>{{true, 1, QStringLiteral("- Immer zentral sichern")},
                                   {false, 2, QStringLiteral("- Neue lokale Regel hier")}}));
    }

    // The pinned clock gives both saves the same backup name. The first copies "eins", the second
    // copies the "zwei" written in between, and only that later copy remains.
    void second_save_in_the_same_second_replaces_the_backup()
    {
        TempRoot root;
        const QString path = root.write(QStringLiteral("AGENTS.md"), "eins\n");
        InstructionRecord record =
            _record(path, CENTRAL_PROJECT, QStringLiteral("Globale Arbeitsregeln"), "eins\n");
        save_record(record, QStringLiteral("zwei"), {}, root.path());
        const QString backup = save_record(record, QStringLiteral("drei"), {}, root.path());
        QCOMPARE(QDir(root.file(QStringLiteral("versionierung"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(root.read(QStringLiteral("versionierung/AGENTS-20260605-140322.md.bak")),
                 QByteArray("zwei\n"));
        QCOMPARE(QFileInfo(backup).fileName(), QStringLiteral("AGENTS-20260605-140322.md.bak"));
    }

    void save_of_a_missing_file_makes_no_copy()
    {
        TempRoot root;
        InstructionRecord record =
            _record(root.file(QStringLiteral("alpha/AGENTS.md")), QStringLiteral("alpha"),
                    QStringLiteral("Projekt-AGENTS"), QString());
        root.mkdir(QStringLiteral("alpha"));
        const QString backup = save_record(record, QStringLiteral("neu"), {}, root.path());
        // The returned path names where a backup would go; with no old file nothing is copied,
        // though the folder is still created.
        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(QFileInfo(root.file(QStringLiteral("alpha/versionierung"))).isDir());
        QCOMPARE(root.read(QStringLiteral("alpha/AGENTS.md")), QByteArray("neu\n"));
    }

    void failed_write_leaves_the_record_alone()
    {
        TempRoot root;
        const QString path = root.write(QStringLiteral("AGENTS.md"), "alt\n");
        InstructionRecord record =
            _record(path, CENTRAL_PROJECT, QStringLiteral("Globale Arbeitsregeln"), "alt\n");
        // Declared after the root, so it is destroyed first, while the directory still exists.
        Unwritable lock(path);
        if (!lock.ok())
            QSKIP("cannot make a file unwritable here");
        QVERIFY_THROWS_EXCEPTION(FileError, save_record(record, QStringLiteral("neu"), {}, root.path()));
        // The record may change only after the write has succeeded; otherwise it would show text
        // that is not on disk.
        QCOMPARE(record.text, QStringLiteral("alt\n"));
        QVERIFY(!record.compare.has_value());
    }

    void reload_reads_the_file_again()
    {
        TempRoot root;
        const QString path = root.write(QStringLiteral("alpha/AGENTS.md"),
                                        "- Erste Regel im Projekt\r\n- Zweite Regel im Projekt\r\n");
        // The record starts with a text that differs from the file, so the lines checked below can
        // only come from disk.
        InstructionRecord record =
            _record(path, QStringLiteral("alpha"), QStringLiteral("Projekt-AGENTS"), "x\n");
        reload_record(record, {normalize_line(QStringLiteral("- Zweite Regel im Projekt"))});
        QCOMPARE(record.text, QStringLiteral("- Erste Regel im Projekt\n- Zweite Regel im Projekt\n"));
        QCOMPARE(record.compare->size(), 2);
        QCOMPARE(record.compare->at(0).same, false);
        QCOMPARE(record.compare->at(1).same, true);
        // With the file gone the reload throws, and the text from the earlier reload must stay.
        QFile::remove(path);
        QVERIFY_THROWS_EXCEPTION(FileError, reload_record(record, {}));
        QCOMPARE(record.text, QStringLiteral("- Erste Regel im Projekt\n- Zweite Regel im Projekt\n"));
    }
};

QTEST_APPLESS_MAIN(TestRecordStore)
#include "tst_record_store.moc"
