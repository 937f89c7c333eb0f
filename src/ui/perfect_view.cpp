/*
 * Shows the perfect text of the current record and offers to copy, export or stage it. The text is
 * computed from the record on demand, and the view refreshes when the main object signals that a
 * record was loaded or saved. Staging takes a longer path: a separate preview window holds its own
 * copy of the record, and its button closes the window and hands that copy to
 * stage_perfect_record(), which checks the catalogue before it writes through the correction
 * store. Messages and file choices go through the prompter.
 */
#include "ui/perfect_view.h"

#include "app/file_error.h"
#include "app/settings.h"
#include "catalogue/text.h"
#include "contrast/perfect.h"
#include "corrections/correction_store.h"
#include "corrections/staging.h"
#include "ui/instruction_gui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace leitkern {

namespace {

const QString NO_FILE = QStringLiteral("Keine Datei ausgewaehlt.");

}  // namespace

PerfectView::PerfectView(InstructionGui& gui, QWidget* parent) : QWidget(parent), gui_(gui)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tools = new QWidget(this);
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    gui_.make_button(
        tools, QStringLiteral("Kopieren"), QStringLiteral("Copy"), [this] { copy_perfect_text(); },
        QStringLiteral("Kopiert die aktuell angezeigte perfekte Fassung in die Zwischenablage. "
                       "Die Originaldatei wird nicht geändert."),
        QStringLiteral("Copies the currently displayed perfect version to the clipboard. The "
                       "original file is not changed."));
    gui_.make_button(
        tools, QStringLiteral("Export MD"), QStringLiteral("Export MD"),
        [this] { export_perfect_text(QStringLiteral(".md")); },
        QStringLiteral("Speichert die perfekte Fassung als Markdown-Entwurf an einem von Dir "
                       "gewählten Ort."),
        QStringLiteral("Saves the perfect version as a Markdown draft to a location you choose."));
    gui_.make_button(
        tools, QStringLiteral("Export TXT"), QStringLiteral("Export TXT"),
        [this] { export_perfect_text(QStringLiteral(".txt")); },
        QStringLiteral("Speichert die perfekte Fassung als reine Textdatei, ohne die echte "
                       "Anweisungsdatei anzufassen."),
        QStringLiteral("Saves the perfect version as plain text without touching the real "
                       "instruction file."));
    gui_.make_button(
        tools, QStringLiteral("Vorschau/Vormerken"), QStringLiteral("Preview/Stage"),
        [this] { preview_stage_perfect(); },
        QStringLiteral("Zeigt Original und perfekte Fassung gemeinsam an. Erst nach Bestätigung "
                       "wird eine Vormerknotiz mit Sicherungseintrag gespeichert."),
        QStringLiteral("Shows original and perfect version together. Only after confirmation is "
                       "a staged note with backup record saved."));
    row->addStretch(1);
    column->addWidget(tools);

    perfect_ = new QPlainTextEdit(this);
    gui_.name(perfect_, QStringLiteral("Perfekte Anweisungen"), QStringLiteral("Perfect instructions"));
    perfect_->setReadOnly(true);
    perfect_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    perfect_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Until a record is loaded (and in an empty catalogue, which loads none) no file is current.
    perfect_->setPlainText(NO_FILE);
    column->addWidget(perfect_, 1);

    // Saving can change the record's text without a new selection, so both signals trigger a
    // refill.
    connect(&gui_, &InstructionGui::record_loaded, this, &PerfectView::render);
    connect(&gui_, &InstructionGui::record_saved, this, &PerfectView::render);
}

// Copy and export take their text from here and not from the widget, so the placeholder for "no
// file" cannot end up in the clipboard or in an exported file.
QString PerfectView::current_perfect_text() const
{
    const InstructionRecord* record = gui_.current();
    return record ? perfect_instruction_text(*record) : QString();
}

void PerfectView::render()
{
    const InstructionRecord* record = gui_.current();
    perfect_->setPlainText(record ? perfect_instruction_text(*record) : NO_FILE);
}

void PerfectView::copy_perfect_text()
{
    const QString text = current_perfect_text();
    // Covers two cases: no current record, and a record whose perfect text is empty. The clipboard
    // keeps its content in both.
    if (text.isEmpty()) {
        gui_.prompter().inform(QStringLiteral("Kopieren"),
                               QStringLiteral("Keine perfekte Fassung ausgewaehlt."));
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    gui_.set_status(QStringLiteral("Perfekte Fassung in die Zwischenablage kopiert."));
}

void PerfectView::export_perfect_text(const QString& suffix)
{
    const InstructionRecord* record = gui_.current();
    if (!record) {
        gui_.prompter().inform(QStringLiteral("Export"), NO_FILE);
        return;
    }
    // The suggested name is built from the title: a slug "rules" with suffix ".md" gives
    // "rules.perfect.md", and the first filter becomes "Markdown/Text (*.md)".
    const QString base = slugify(record->title, 60);
    const QString path =
        gui_.prompter().choose_save_file(QStringLiteral("Perfekte Fassung exportieren"), QString(),
                                         base + QStringLiteral(".perfect") + suffix, suffix,
                                         {QStringLiteral("Markdown/Text (*") + suffix + QLatin1Char(')'),
                                          QStringLiteral("Alle Dateien (*.*)")});
    // An empty path means no file was chosen, so the export ends without a message.
    if (path.isEmpty())
        return;
    try {
        // A FileError leaves through the catch block, so the success status below appears only
        // after a write that did not throw.
        write_text(path, current_perfect_text());
    } catch (const FileError& e) {
        gui_.prompter().error(QStringLiteral("Export fehlgeschlagen"), e.message());
        return;
    }
    gui_.set_status(QStringLiteral("Perfekte Fassung exportiert: ") + path);
}

void PerfectView::preview_stage_perfect()
{
    const InstructionRecord* current = gui_.current();
    if (!current) {
        gui_.prompter().inform(QStringLiteral("Vormerken"), NO_FILE);
        return;
    }
    // The preview keeps the record it shows: "Vormerken" stages exactly what the user read,
    // even if another file was selected meanwhile.
    const InstructionRecord record = *current;

    // The main window is the parent and owns the preview, while the Qt::Window flag still makes it
    // a top-level window of its own.
    auto* window = new QWidget(gui_.window(), Qt::Window);
    // Closing destroys the window, whichever way it is closed. The QPointer preview_ then turns
    // null by itself, so preview_window() does not return a dangling pointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Perfekte Fassung pruefen und vormerken"));
    window->resize(900, 650);

    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    auto* text = new QPlainTextEdit(window);
    gui_.name(text, QStringLiteral("Vorschau"), QStringLiteral("Preview"));
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Built from the copied record, so both halves belong to the same state of the file.
    text->setPlainText(QStringLiteral("ORIGINAL\n========\n\n") + record.text +
                       QStringLiteral("\n\nPERFEKTE FASSUNG\n================\n\n") +
                       perfect_instruction_text(record));
    text->setReadOnly(true);
    // Object names let the widgets of this window be found with findChild(), as they have no
    // members here.
    text->setObjectName(QStringLiteral("preview_text"));
    column->addWidget(text, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), window);
    auto* stage = new QPushButton(QStringLiteral("Vormerken"), window);
    cancel->setObjectName(QStringLiteral("preview_cancel"));
    stage->setObjectName(QStringLiteral("preview_stage"));
    buttons->addWidget(cancel);
    buttons->addWidget(stage);
    column->addLayout(buttons);

    // Enter presses the focused button and Escape closes, as in a dialog.
    cancel->setAutoDefault(true);
    stage->setAutoDefault(true);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, window, &QWidget::close);
    connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    // The lambda runs long after this function has returned, so it captures the record by value;
    // the pointer from gui_.current() could be stale by then. The inner lambda takes a copy of its
    // own.
    connect(stage, &QPushButton::clicked, window, [this, window, record] {
        // The window closes before the staging prompts appear. WA_DeleteOnClose deletes it later
        // from the event loop, so the button and this running lambda survive the call.
        window->close();
        gui_.run_action([this, record] { stage_perfect_record(record); });
    });

    // Tracks the newest preview. One opened earlier stays open and usable with its own record.
    preview_ = window;
    window->show();
}

void PerfectView::stage_perfect_record(const InstructionRecord& record)
{
    // A preview can outlive its root (folder change) or its file (refresh); then there is
    // no current record to stage.
    const int index = gui_.catalogue().index_of(record.path);
    // The index serves as a membership test only; what gets staged is the passed record, not the
    // catalogue's current entry.
    if (index < 0)
        return;
    // The qualified name is needed: inside the class the plain name finds this method and hides
    // the free function.
    const ActionOutcome outcome =
        leitkern::stage_perfect_record(CorrectionStore(ROOT()), &record, gui_.prompter());
    // Emitted on behalf of the main object, before the outcome is reported, so listeners hear of a
    // changed history first.
    if (outcome.history_changed)
        Q_EMIT gui_.history_changed();
    finish_action(outcome, gui_.prompter(), {}, [this](const QString& text) { gui_.set_status(text); });
}

}  // namespace leitkern
