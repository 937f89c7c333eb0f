/*
 * Exports the audit report from an opened window and checks the bytes on disk, the status line and
 * the dialogs that appeared. A Session supplies the files to audit and a separate folder for the
 * reports. Each test queues the answer of the save dialog before it starts the export, since the
 * scripted prompter answers from that queue while the export runs. The cases are a written report
 * in three formats and two languages, a dismissed dialog, a cancel during the work and a target
 * that cannot be written.
 */
#include "app/settings.h"
#include "catalogue/text.h"
#include "contrast/audit.h"
#include "contrast/review_status_store.h"
#include "support/gui_session.h"
#include "support/busy_cancel.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/audit_export.h"
#include "ui/instruction_gui.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace leitkern;

namespace {

// The export folder is a temporary root of its own, so reports do not mix with the audited files
// and a listing of it shows just what the export left behind.
struct Session : GuiSession {
    TempRoot exports;

    // Three files give the three audit rows expected later. The folder names carry ';' and '&',
    // characters with a meaning of their own in some CSV dialects and in HTML.
    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"),
                        QStringLiteral("# Zentrale Regeln\n- Antworten auf Deutsch.\n"));
        root.write_text(QStringLiteral("a;b/AGENTS.md"), QStringLiteral("- Regel mit 3 Details.\n"));
        root.write_text(QStringLiteral("c&d/arbeitsregeln.md"), QStringLiteral("```\nx\n```\n"));
    }

    // Hides the start() of GuiSession. The constructor has already written the files by the time
    // the window opens.
    void start(const QString& lang) { open_window(lang); }
};

}  // namespace

class TestAuditExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writes_the_core_bytes_data();
    void writes_the_core_bytes();
    void cancel_writes_nothing();
    void cancel_while_working_writes_nothing_data();
    void cancel_while_working_writes_nothing();
    void failure_shows_error_box_data();
    void failure_shows_error_box();
};

void TestAuditExport::writes_the_core_bytes_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    const QString de_title = QStringLiteral("Prüfbericht exportieren");
    const QString en_title = QStringLiteral("Export audit report");
    // The status texts end in a colon and a blank because the test appends the target path to
    // them.
    const QString de_status = QStringLiteral("Prüfbericht exportiert: ");
    const QString en_status = QStringLiteral("Audit report exported: ");
    QTest::newRow("json, German") << "de"
                                  << "json" << de_title << de_status;
    QTest::newRow("csv, German") << "de"
                                 << "csv" << de_title << de_status;
    QTest::newRow("html, German") << "de"
                                  << "html" << de_title << de_status;
    QTest::newRow("json, English") << "en"
                                   << "json" << en_title << en_status;
    QTest::newRow("csv, English") << "en"
                                  << "csv" << en_title << en_status;
    QTest::newRow("html, English") << "en"
                                   << "html" << en_title << en_status;
}

void TestAuditExport::writes_the_core_bytes()
{
    QFETCH(QString, lang);
    QFETCH(QString, format);
    QFETCH(QString, title);
    QFETCH(QString, status);
    Session s;
    s.start(lang);
    // The review status is stored under the JSON form of the file's path. It is set after the
    // window has opened, so the export has to pick it up at that point.
    const QString key = path_to_json(s.root.file(QStringLiteral("a;b/AGENTS.md")));
    QVERIFY(ReviewStatusStore(s.root.path()).set_review_status(key, QStringLiteral("accepted")).ok());

    const QString name = QStringLiteral("leitkerne-pruefbericht.") + format;
    const QString target = s.exports.file(name);
    s.prompter.save_files.enqueue(target);
    s.gui->export_audit_report(format);

    const ScriptedPrompter::Entry* save = s.prompter.last(QStringLiteral("save"));
    QVERIFY(save);
    QCOMPARE(save->title, title);
    // The prompter logs the proposed file name behind a '|'; nothing may stand before it here.
    QCOMPARE(save->text, QLatin1Char('|') + name);
    // The expected bytes come from the same core functions, so the comparison shows that the
    // window passes the report on unchanged, not that the format itself is right.
    const QList<AuditRow> rows = audit_rows(s.gui->catalogue().records, s.root.path(), lang);
    QCOMPARE(rows.size(), 3);
    const QByteArray written = s.exports.read(name);
    QCOMPARE(written, audit_report(rows, format, lang));
    // Checks one piece of content directly: the status set above must show up in the language of
    // the report.
    QVERIFY(written.contains(lang == QLatin1String("de") ? "angenommen" : "accepted"));
    QCOMPARE(s.gui->status_text(), status + target);
    // A single entry proves that no error or info box followed the save dialog.
    QCOMPARE(s.prompter.kinds(), QStringList{"save"});
}

void TestAuditExport::cancel_writes_nothing()
{
    Session s;
    s.start(QStringLiteral("de"));
    // A marker text: if it is still there at the end, the export did not touch the status line.
    s.gui->set_status(QStringLiteral("vorher"));
    // An empty path stands for a dismissed save dialog.
    s.prompter.save_files.enqueue(QString());
    export_audit_report(*s.gui, QStringLiteral("csv"));
    QCOMPARE(s.prompter.kinds(), QStringList{"save"});
    QCOMPARE(s.prompter.log[0].text, QStringLiteral("|leitkerne-pruefbericht.csv"));
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
}

void TestAuditExport::cancel_while_working_writes_nothing_data()
{
    QTest::addColumn<QString>("lang");
    // Empty bytes mean that no report exists before the export.
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QString>("status");
    QTest::newRow("no report yet, German")
        << "de" << QByteArray() << "Prüfbericht abgebrochen, nichts geschrieben.";
    QTest::newRow("earlier report kept, English")
        << "en" << QByteArray("alter Bericht\n") << "Audit report cancelled, nothing written.";
}

void TestAuditExport::cancel_while_working_writes_nothing()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, earlier);
    QFETCH(QString, status);
    Session s;
    s.start(lang);
    const QString name = QStringLiteral("leitkerne-pruefbericht.csv");
    if (!earlier.isEmpty())
        s.exports.write(name, earlier);
    s.prompter.save_files.enqueue(s.exports.file(name));
    {
        // Has to exist before the export starts, because that call returns only when the work has
        // ended. clicked() then confirms that the cancel really took place, so the checks below
        // cannot pass on an export that was never interrupted.
        CancelAtFirstReport cancel;
        s.gui->export_audit_report(QStringLiteral("csv"));
        QVERIFY(cancel.clicked());
    }
    // Hidden entries are listed too, so a temporary file left by the cancelled export would be
    // noticed.
    const QStringList left =
        QDir(s.exports.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Either the folder is still empty or it holds the earlier report alone, whose bytes are
    // compared next.
    QCOMPARE(left, earlier.isEmpty() ? QStringList() : QStringList{name});
    if (!earlier.isEmpty())
        QCOMPARE(s.exports.read(name), earlier);
    QCOMPARE(s.gui->status_text(), status);
    QCOMPARE(s.prompter.kinds(), QStringList{"save"});
}

void TestAuditExport::failure_shows_error_box_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::newRow("German") << "de"
                            << "Prüfbericht";
    QTest::newRow("English") << "en"
                             << "Audit report";
}

void TestAuditExport::failure_shows_error_box()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    Session s;
    s.start(lang);
    s.gui->set_status(QStringLiteral("vorher"));
    // The folder "fehlt" was never created under the export root, so the report cannot be written
    // there.
    s.prompter.save_files.enqueue(s.exports.file(QStringLiteral("fehlt/bericht.json")));
    export_audit_report(*s.gui, QStringLiteral("json"));
    const ScriptedPrompter::Entry* error = s.prompter.last(QStringLiteral("error"));
    QVERIFY(error);
    QCOMPARE(error->title, title);
    // Checks that a reason is given, not how it is worded.
    QVERIFY(!error->text.isEmpty());
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
}

QTEST_MAIN(TestAuditExport)
#include "tst_audit_export.moc"
