/*
 * Controls the editor's main window: it holds the catalogue of instruction records, knows which
 * one is open and turns menu, tree and button events into loading, saving and corrections. A file
 * reaches the editor through load_record and _show_current, a freshly read folder through
 * read_catalogue and apply_catalogue, and the views learn of both by signals. _build_ui throws the
 * widgets away and builds them anew on a language switch, while catalogue, current record and view
 * state live on in the controller. Whatever replaces the editor's text on the user's request asks
 * EditSafety first.
 */
#include "ui/instruction_gui.h"

#include "app/command_line.h"
#include "app/constants.h"
#include "app/file_error.h"
#include "app/platform.h"
#include "app/settings.h"
#include "app/store_lock.h"
#include "catalogue/record_store.h"
#include "corrections/corrections.h"
#include "proposals/proposal_adoption.h"
#include "proposals/proposal_catalogue.h"
#include "repetitions/lift.h"
#include "ui/about_dialog.h"
#include "ui/audit_export.h"
#include "ui/background_pool.h"
#include "ui/busy_runner.h"
#include "ui/contradictions_view.h"
#include "ui/contrast_table.h"
#include "ui/contrast_view.h"
#include "ui/differences_tab.h"
#include "ui/edit_safety.h"
#include "ui/editor_tab.h"
#include "ui/file_tree.h"
#include "ui/flow_frame.h"
#include "ui/help_view.h"
#include "ui/look.h"
#include "ui/main_frame.h"
#include "ui/perfect_view.h"
#include "ui/proposal_instruction_tab.h"
#include "ui/proposals_view.h"
#include "ui/qt_translations.h"
#include "ui/questions_tab.h"
#include "ui/repetitions_window.h"
#include "ui/tooltip.h"
#include "ui/widget_prompter.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThreadPool>

#include <iostream>
#include <memory>
#include <utility>

namespace leitkern {

namespace {
QString path_text(const QString& path)
{
    return platform::native_path(path);
}
}  // namespace

InstructionGui::InstructionGui() : InstructionGui(Options{}) {}

// The order matters: the language is settled before any text is picked, the root folder before the
// catalogue is read from it, and the catalogue before the tree is filled. _load_first comes last
// because it needs both tree and editor.
InstructionGui::InstructionGui(const Options& options)
{
    lang_ = lang_from_value(options.lang.isEmpty() ? detect_ui_language() : options.lang);
    if (options.prompter) {
        prompter_ = options.prompter;
    } else {
        // Both lambdas read their member when they are called, so it does no harm that root_ is
        // still null here, and a later language switch reaches the prompter without further work.
        own_prompter_ = std::make_unique<WidgetPrompter>(
            [this] { return static_cast<QWidget*>(root_.get()); }, [this] { return lang_; });
        prompter_ = own_prompter_.get();
    }

    // Before the first widget exists: a font set on the application later reaches the widgets
    // that already exist only once the event loop runs, so the first window would keep the
    // platform's font while every later one gets ours.
    apply_look();
    root_ = std::make_unique<QMainWindow>();
    root_->setWindowTitle(pick(lang_, QStringLiteral("Ruvur-Avuridoro Duzudividuz - Editor"),
                               QStringLiteral("Codex Leitkern Instructions - Editor")));
    fit_window_to_screen(root_.get(), QSize(1180, 760), QSize(920, 560));
    QtTranslations::apply(lang_code(lang_));
    // Needed before _build_ui, because _build_tabs attaches each new editor to it.
    safety_ = new EditSafety(*this);
    apply_window_icon(root_.get());
    logo_header_image_ = load_header_logo();

    // Read once and kept, so the tab rebuilt after a language switch shows the same text without
    // reading it again.
    proposal_instruction_text_ = read_proposal_instruction();
    ensure_instruction_root_selected();
    _build_data();
    _build_ui();
    _load_first();
}

InstructionGui::~InstructionGui()
{
    // The tabs refer to the controller; they go before its members do.
    root_.reset();
}

// ---- language ---------------------------------------------------------------------------

Lang InstructionGui::lang() const
{
    return lang_;
}

// The tooltip lambda picks its text when it is called, whereas the accessible description is fixed
// here; it follows a language switch because _build_ui creates the widgets anew.
void InstructionGui::tip(QWidget* widget, const QString& de, const QString& en)
{
    new Tooltip(widget, [this, de, en] { return pick(lang_, de, en); });
    // The hover help is drawn by us, not by Qt, so assistive tools learn it from here.
    widget->setAccessibleDescription(pick(lang_, de, en));
}

void InstructionGui::name(QWidget* widget, const QString& de, const QString& en) const
{
    widget->setAccessibleName(pick(lang_, de, en));
}

QString InstructionGui::root_path_text() const
{
    return pick(lang_, QStringLiteral("Anweisungsordner: "), QStringLiteral("Instruction folder: ")) +
           path_text(ROOT());
}

// Edits are settled first, then the whole interface is rebuilt, and last the open record is shown
// again. The record is found by its path, and the catalogue itself is not read again.
void InstructionGui::set_language(const QString& value)
{
    const Lang language = lang_from_value(value);
    if (language == lang_)
        return;
    const InstructionRecord* shown = current();
    const QString remembered = shown ? shown->path : QString();
    if (!safety_->may_drop_edits(pick(lang_, QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
                                 pick(lang_,
                                      QStringLiteral("Änderungen verwerfen und die Sprache umschalten?"),
                                      QStringLiteral("Discard changes and switch the language?")))) {
        // The box already shows the refused language, so it is set back. Should that change lead
        // here again, the value equals lang_ and the check at the top ends it.
        if (frame_)
            frame_->language_box()->setCurrentText(lang_code(lang_));
        return;
    }
    lang_ = language;
    QtTranslations::apply(lang_code(lang_));

    _build_ui();
    // The rebuilt editor holds nothing typed yet.
    dirty_ = false;
    // An empty path would mean nothing was open; -1 then leads on to the detached record or,
    // without one, to the first record.
    const int index = remembered.isEmpty() ? -1 : catalogue_.index_of(remembered);
    if (index >= 0)
        load_record(index);
    else if (detached_current_)
        // The open file is not in the catalogue of the new root: show it again, or a save from
        // the empty rebuilt editor would overwrite it with nothing.
        _show_current();
    else
        _load_first();
    set_status(pick(lang_, QStringLiteral("Sprache umgeschaltet."), QStringLiteral("Language switched.")));
}

// ---- shared pieces ------------------------------------------------------------------------

QPushButton* InstructionGui::make_button(QWidget* parent, const QString& de, const QString& en,
                                         std::function<void()> action, const QString& tip_de,
                                         const QString& tip_en, int hspace, int vspace)
{
    // Texts are picked once at creation, so a button keeps its language until the next rebuild
    // replaces it.
    auto* button = new QPushButton(pick(lang_, de, en), parent);
    button->setAutoDefault(false);
    // The button is also the connection's context object, so the connection and the captured
    // action go when the button is deleted.
    QObject::connect(button, &QPushButton::clicked, button,
                     [this, action = std::move(action)] { run_action(action); });
    // A FlowFrame places the button itself and is the only parent for which hspace and vspace
    // count. Otherwise a box layout of the parent takes it; with any other layout, or none, the
    // caller has to place it.
    if (auto* flow = qobject_cast<FlowFrame*>(parent)) {
        flow->flow_add(button, hspace, vspace);
    } else if (parent) {
        if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()))
            box->addWidget(button);
    }
    tip(button, tip_de, tip_en);
    return button;
}

// Wraps what buttons, menu entries, shortcuts and the tree trigger, because an exception must not
// travel through Qt's event handling. It is written to stderr and the event loop goes on; whatever
// the action had changed by then stays changed.
void InstructionGui::run_action(const std::function<void()>& action) const
{
    try {
        action();
    } catch (const std::exception& failure) {
        std::cerr << "leitkern: " << failure.what() << std::endl;
    } catch (...) {
        std::cerr << "leitkern: unbekannter Fehler" << std::endl;
    }
}

QMainWindow* InstructionGui::window()
{
    return root_.get();
}

Prompter& InstructionGui::prompter()
{
    return *prompter_;
}

void InstructionGui::set_status(const QString& text)
{
    // There is no label until _build_ui has run, and the folder question at the start comes before
    // that.
    if (status_label_)
        status_label_->setText(text);
}

QString InstructionGui::status_text() const
{
    return status_label_ ? status_label_->text() : QString();
}

// An unknown key, or a call before the frame exists, leaves the shown tab as it is.
void InstructionGui::select_tab(const QString& key)
{
    QWidget* target = page(key);
    if (target && frame_)
        frame_->select_visible_tab(target);
}

// The reverse of page(): it looks for the shown widget in pages_ and returns its key, or an empty
// string when the page is not registered there.
QString InstructionGui::current_tab() const
{
    if (!frame_)
        return {};
    const QWidget* shown = frame_->current_page();
    for (const auto& [key, tab_page] : pages_) {
        if (tab_page == shown)
            return key;
    }
    return {};
}

QWidget* InstructionGui::page(const QString& key) const
{
    for (const auto& [tab_key, tab_page] : pages_) {
        if (tab_key == key)
            return tab_page;
    }
    return nullptr;
}

// ---- start ----------------------------------------------------------------------------------

void InstructionGui::ensure_instruction_root_selected()
{
    // The question is asked only when neither the command line nor the configuration names a
    // folder.
    if (ROOT_FROM_CLI() || path_from_config())
        return;
    // The question belongs over the (still empty) main window, not on a bare screen.
    root_->show();
    const QString folder = prompter_->choose_folder(
        pick(lang_, QStringLiteral("Anweisungsordner wählen"), QStringLiteral("Choose instruction folder")),
        selection_start_dir());
    if (!folder.isEmpty()) {
        // A failure to store the choice goes to stderr and does not stop the start.
        const Result<void> stored = set_instruction_root(folder, true);
        if (!stored)
            std::cerr << "leitkern: " << stored.error().toStdString() << std::endl;
        return;
    }
    // Cancelling is accepted silently if the default root scores above 0; the warning appears only
    // when nothing was recognized there either.
    if (instruction_root_score(ROOT()) == 0) {
        prompter_->warn(
            pick(lang_, QStringLiteral("Kein Anweisungsordner gewählt"),
                 QStringLiteral("No instruction folder selected")),
            pick(lang_,
                 QStringLiteral(
                     "Es wurde kein Anweisungsordner gewählt. Die App startet mit einem leeren oder "
                     "unvollständigen Ordner. Über Datei > Anweisungsordner wählen kann der Ordner "
                     "jederzeit geändert werden."),
                 QStringLiteral(
                     "No instruction folder was selected. The app starts with an empty or incomplete "
                     "folder. Use File > Choose instruction folder to change it at any time.")));
    }
}

void InstructionGui::_build_data()
{
    // The qualified name is required: inside the class the plain name means this method, which
    // would call itself. With Deferred, the compare lines are left to _show_current, which fills
    // them in for the record it shows.
    leitkern::_build_data(catalogue_, ROOT(), CatalogueContent::Deferred);
}

void InstructionGui::close_secondary_windows()
{
    // findChildren returns a finished list, so deleting children inside the loop does not disturb
    // it. isWindow() spares embedded children such as the menu bar and the central widget.
    for (QWidget* child : root_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            child->close();
            delete child;
        }
    }
}

// Runs at the start and again on each language switch. Old windows and pages go first, then menu,
// frame, status bar and tabs are made, and only then are the tree and views filled, since the
// render methods skip a view that does not exist. The editor is left empty: loading a record is up
// to the caller.
void InstructionGui::_build_ui()
{
    // The repetitions window is built anew in the new language, where the old one was.
    std::optional<RepetitionsWindow::State> repetitions;
    // The state has to be taken before close_secondary_windows deletes the window. One that is
    // hidden is not brought back.
    if (repetitions_window_ && repetitions_window_->isVisible())
        repetitions = repetitions_window_->state();
    close_secondary_windows();
    // Emptied before the pages are deleted, so that page() and current_tab() cannot hand out
    // pointers to deleted widgets.
    pages_.clear();
    // takeCentralWidget gives up the window's ownership, so the old frame must be deleted here;
    // its tabs and shortcuts go with it.
    if (QWidget* old = root_->takeCentralWidget())
        delete old;

    root_->setWindowTitle(pick(lang_, QStringLiteral("Ruvur-Avuridoro Duzudividuz - Editor"),
                               QStringLiteral("Codex Leitkern Instructions - Editor")));
    _build_menu();

    frame_ = new MainFrame(*this);
    frame_->set_root_text(root_path_text());
    root_->setCentralWidget(frame_);

    auto* status = new QStatusBar;
    status_label_ = new QLabel(pick(lang_, QStringLiteral("Bereit."), QStringLiteral("Ready.")), status);
    status_label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Messages contain paths and file titles; without this, QLabel could take a text that looks
    // like markup for rich text.
    status_label_->setTextFormat(Qt::PlainText);
    // Together with the Ignored policy below, this keeps a long path in the status line from
    // widening the window.
    status_label_->setMinimumWidth(1);
    status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(status_label_, 1);
    root_->setStatusBar(status);

    _build_tabs();
    _build_shortcuts();

    // The frame is the context object, so the connection ends with the build it belongs to.
    QObject::connect(frame_->tree(), &FileTree::entry_selected, frame_,
                     [this](int index) { run_action([this, index] { on_select(index); }); });

    _fill_tree();
    render_proposals();
    render_contradictions();
    // From here the tabs, tree and views of this build exist, so listeners of ui_rebuilt can fetch
    // the new widgets through the accessors.
    frame_->sync_visible_tabs();
    Q_EMIT ui_rebuilt();
    if (repetitions) {
        // This creates and analyses the new window first; restore needs it to exist and then puts
        // the saved state on top.
        show_repetitions();
        repetitions_window_->restore(*repetitions);
    }
}

// Built from scratch each time because the entries carry their text in the language of the moment.
void InstructionGui::_build_menu()
{
    auto* bar = new QMenuBar;
    QMenu* file = bar->addMenu(pick(lang_, QStringLiteral("&Datei"), QStringLiteral("&File")));
    file->setTearOffEnabled(false);
    auto add = [this](QMenu* menu, const QString& de, const QString& en, std::function<void()> action) {
        QAction* entry = menu->addAction(pick(lang_, de, en));
        // Bound on the window, so the keys work wherever the focus is; the menu shows them.
        entry->setShortcutContext(Qt::WindowShortcut);
        // The menu owns the entry and is the context too, so both disappear when the menu bar is
        // replaced.
        QObject::connect(entry, &QAction::triggered, menu,
                         [this, action = std::move(action)] { run_action(action); });
        return entry;
    };
    add(file, QStringLiteral("&Speichern"), QStringLiteral("&Save"), [this] {
        save_current();
    })->setShortcut(QKeySequence::Save);
    add(file, QStringLiteral("&Neu laden"), QStringLiteral("&Reload"), [this] {
        reload_current();
    })->setShortcut(QKeySequence(Qt::Key_F5));
    add(file, QStringLiteral("&Anweisungsordner wählen"), QStringLiteral("&Choose instruction folder"),
        [this] { choose_instruction_root(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    add(file, QStringLiteral("&Beenden"), QStringLiteral("E&xit"), [this] {
        // Closing the window takes the same route as its close button, so a handler of the close
        // event is not bypassed as it would be by quitting directly.
        root_->close();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* tools = bar->addMenu(pick(lang_, QStringLiteral("&Extras"), QStringLiteral("&Tools")));
    add(tools, QStringLiteral("&Wiederholungen…"), QStringLiteral("&Repetitions…"),
        [this] { show_repetitions(); });
    QMenu* help = bar->addMenu(pick(lang_, QStringLiteral("&Hilfe"), QStringLiteral("&Help")));
    add(help, QStringLiteral("&Ausführliche Hilfe"), QStringLiteral("&Detailed help"), [this] {
        show_help();
    })->setShortcut(QKeySequence::HelpContents);
    add(help, QStringLiteral("&Info"), QStringLiteral("&About"), [this] { show_info(); });
    // The window takes ownership and disposes of the previous bar, whose shortcuts would otherwise
    // compete with the new ones.
    root_->setMenuBar(bar);
}

// Creates the pages as children of the notebook and registers each under its key. The view members
// are set anew here, so pointers from an earlier build must not be used after it.
void InstructionGui::_build_tabs()
{
    QStackedWidget* notebook = frame_->notebook();
    auto add = [this](const QString& key, QWidget* tab_page, const QString& de, const QString& en) {
        // The widest page must not dictate the window's width: the window has to fit 920 pixels.
        tab_page->setMinimumWidth(1);
        name(tab_page, de, en);
        // This list is what select_tab, page and current_tab search; a page left out of it could
        // not be reached by key.
        pages_.append({key, tab_page});
        frame_->add_visible_tab(tab_page, de, en);
    };

    editor_ = new EditorTab(notebook);
    // Typing arrives here and sets the dirty flag through _mark_dirty.
    QObject::connect(editor_, &EditorTab::modified_changed, editor_,
                     [this](bool modified) { run_action([this, modified] { _mark_dirty(modified); }); });
    // Each build has a new editor, so the guard must be pointed at it before a record is loaded or
    // a question about unsaved edits comes up.
    safety_->attach_editor(editor_);
    add(tab_key::EDIT, editor_, QStringLiteral("Bearbeiten"), QStringLiteral("Edit"));
    differences_ = new DifferencesTab(*this, notebook);
    add(tab_key::DIFFERENCES, differences_, QStringLiteral("Unterschiede"), QStringLiteral("Differences"));
    contradictions_view_ = new ContradictionsView(*this, notebook);
    add(tab_key::CONTRADICTIONS, contradictions_view_, QStringLiteral("Widersprüche"),
        QStringLiteral("Contradictions"));
    add(tab_key::QUESTIONS, new QuestionsTab(notebook), QStringLiteral("Rückfragen"),
        QStringLiteral("Questions"));
    perfect_view_ = new PerfectView(*this, notebook);
    add(tab_key::PERFECT, perfect_view_, QStringLiteral("Perfekte Anweisungen"),
        QStringLiteral("Perfect instructions"));
    proposals_view_ = new ProposalsView(*this, notebook);
    add(tab_key::PROPOSALS, proposals_view_, QStringLiteral("Erinnerungs-Vorschläge"),
        QStringLiteral("Memory proposals"));
    add(tab_key::PROPOSAL_INSTRUCTION, new ProposalInstructionTab(proposal_instruction_text_, notebook),
        QStringLiteral("Vorschlags-Anweisung"), QStringLiteral("Proposal instruction"));
    // The help view gets the current language at creation; as a switch rebuilds the tab, its
    // set_language is not needed here.
    add(tab_key::HELP, new HelpView(lang_code(lang_), notebook), QStringLiteral("Hilfe"),
        QStringLiteral("Help"));
    contrast_view_ = new ContrastView(*this, notebook);
    add(tab_key::SIDE_BY_SIDE, contrast_view_, QStringLiteral("Gegenüberstellen"),
        QStringLiteral("Side by side"));
    frame_->select_visible_tab(editor_);
}

void InstructionGui::_build_shortcuts()
{
    auto bind = [this](const QKeySequence& keys, std::function<void()> action) {
        // The frame as parent makes the shortcuts go with the old build. Had they stayed, Qt would
        // see the same key twice in one window and report it as ambiguous instead of activating
        // either.
        auto* shortcut = new QShortcut(keys, frame_);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [this, action = std::move(action)] { run_action(action); });
    };
    // F3 steps forward through the matches with +1, Shift+F3 back with -1. The view is looked up
    // at the key press, not captured when the shortcut is bound.
    bind(QKeySequence(Qt::Key_F3), [this] {
        if (contrast_view_)
            contrast_view_->jump_contrast_match(+1);
    });
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        if (contrast_view_)
            contrast_view_->jump_contrast_match(-1);
    });
    bind(QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        if (perfect_view_)
            perfect_view_->export_perfect_text(QStringLiteral(".md"));
    });
}

void InstructionGui::run()
{
    root_->show();
    QApplication::exec();
}

// ---- catalogue and current record -------------------------------------------------------

Catalogue& InstructionGui::catalogue()
{
    return catalogue_;
}

// A detached record, one kept open although the catalogue no longer lists it, takes precedence
// over the index. The pointer leads into the catalogue or the detached copy, so it must not be
// used once either is replaced; it is null when nothing is open.
const InstructionRecord* InstructionGui::current() const
{
    if (detached_current_)
        return &*detached_current_;
    if (current_index_ >= 0 && current_index_ < catalogue_.records.size())
        return &catalogue_.records.at(current_index_);
    return nullptr;
}

InstructionRecord* InstructionGui::current_mutable()
{
    if (detached_current_)
        return &*detached_current_;
    // The non-const access makes the list detach if it shares its data with a copy, so a pointer
    // obtained earlier from current() may no longer be the record changed here.
    if (current_index_ >= 0 && current_index_ < catalogue_.records.size())
        return &catalogue_.records[current_index_];
    return nullptr;
}

bool InstructionGui::dirty() const
{
    return dirty_;
}

void InstructionGui::_fill_tree()
{
    if (frame_)
        frame_->tree()->fill(catalogue_);
}

// With an empty catalogue nothing happens, and editor and current record stay as they are.
void InstructionGui::_load_first()
{
    if (catalogue_.records.isEmpty())
        return;
    frame_->tree()->select_record(0);
    load_record(0);
}

// Handles a choice in the tree. With record 3 open and 7 clicked, refusing to drop the edits moves
// the selection back to 3 and the editor is not touched.
void InstructionGui::on_select(int index)
{
    if (index < 0 || index >= catalogue_.records.size())
        return;
    if (!safety_->may_drop_edits(QStringLiteral("Ungespeichert"), QStringLiteral("Aenderungen verwerfen?"))) {
        // The tree keeps showing the file the editor still holds.
        if (current_index_ >= 0 && !detached_current_)
            frame_->tree()->select_record(current_index_);
        else
            frame_->tree()->clearSelection();
        return;
    }
    open_record(index);
}

// Expects a valid index and settled edits, both of which on_select has checked. Either way it ends
// in load_record; the background part only prepares what the two slow views need.
void InstructionGui::open_record(int index)
{
    // Small files open at once, as before; for a large one the side-by-side contrast and the
    // perfect text take seconds and are made off this thread from a copy of the record.
    const InstructionRecord record = catalogue_.records.at(index);
    // The limit itself already counts as large: only a text shorter than it is loaded directly.
    // Without both views there would be nothing to hand the prepared results to.
    if (record.text.size() < OPEN_IN_BACKGROUND_CHARS || !contrast_view_ || !perfect_view_) {
        load_record(index);
        return;
    }
    struct Prepared {
        ContrastView::Cache contrast;
        QString perfect;
    };
    // Font and wrap length are read here because widgets may be used only on the GUI thread; the
    // work gets plain values.
    const QFont font = contrast_view_->table()->font();
    const int wrap = contrast_view_->table()->wrap_length();
    // The lambda captures record and font by reference, so both must outlive it; compute must not
    // come back while it is still running.
    std::optional<Prepared> prepared = BusyRunner::compute<Prepared>(
        root_.get(),
        pick(lang_, QStringLiteral("Datei wird geöffnet ..."), QStringLiteral("Opening the file ...")),
        pick(lang_, QStringLiteral("Abbrechen"), QStringLiteral("Cancel")),
        [&record, &font, wrap](BusyProgress& progress) {
            Prepared out;
            // Each report also asks whether to go on: when it returns false, the step after it is
            // skipped. The steps count 0, 1 and 2 of 2.
            if (progress.report(0, 2))
                out.contrast = ContrastView::prepare(record, font, wrap);
            if (progress.report(1, 2))
                out.perfect = PerfectView::prepare(record);
            progress.report(2, 2);
            return out;
        });
    // Without a result nothing has been loaded yet, so only the tree selection has to return to
    // the record still open. A detached record has no row, so there the selection is cleared.
    if (!prepared) {
        if (current_index_ >= 0 && !detached_current_)
            frame_->tree()->select_record(current_index_);
        else
            frame_->tree()->clearSelection();
        set_status(pick(lang_, QStringLiteral("Öffnen abgebrochen."), QStringLiteral("Opening cancelled.")));
        return;
    }
    // Handed over before load_record, so that listeners of its record_loaded signal find the
    // results already in the views.
    contrast_view_->adopt(std::move(prepared->contrast));
    perfect_view_->adopt(record, std::move(prepared->perfect));
    load_record(index);
}

// Returns false for an index outside the catalogue or when the user keeps the edits, true once the
// jump is made.
bool InstructionGui::open_record_at_line(int index, int line)
{
    if (index < 0 || index >= catalogue_.records.size())
        return false;
    if (index != current_index_ || detached_current_) {
        if (!safety_->may_drop_edits(QStringLiteral("Ungespeichert"),
                                     QStringLiteral("Aenderungen verwerfen?")))
            return false;
        frame_->tree()->select_record(index);
        load_record(index);
    }
    jump_to_editor_line(line);
    return true;
}

void InstructionGui::load_record(int index)
{
    if (index < 0 || index >= catalogue_.records.size())
        return;
    // current() prefers the detached record, so without this reset the newly chosen index would
    // have no effect. An index out of range returns before anything is changed.
    detached_current_.reset();
    current_index_ = index;
    _show_current();
}

// Brings the current record into the editor, whether it comes from the catalogue or is detached.
// It overwrites the editor's text without asking, so callers must have settled unsaved edits.
void InstructionGui::_show_current()
{
    // The catalogue is read without compare lines; the file shown gets its own now (before
    // `record` is taken: filling them in may detach the list from a copy another thread reads).
    if (!detached_current_)
        ensure_compare_lines(catalogue_, current_index_);
    const InstructionRecord* record = current();
    if (!record)
        return;
    // A file listed but not read (over the size limit) must not look like an empty file
    // that can be filled and saved: the editor says why it is empty and takes no typing.
    const QString not_read = not_read_text(*record);
    editor_->setReadOnly(!not_read.isEmpty());
    editor_->setPlaceholderText(not_read);
    editor_->show_text(record->text);
    // Cleared after show_text, so a modified signal raised while the text is being replaced cannot
    // leave the flag set.
    dirty_ = false;
    Q_EMIT record_loaded();
    set_status(not_read.isEmpty() ? record->title + QStringLiteral(" geladen.") : not_read);
}

// An empty result means the file was read; _show_current makes the editor read-only exactly when
// the text is not empty.
QString InstructionGui::not_read_text(const InstructionRecord& record) const
{
    if (record.not_read_reason.isEmpty())
        return {};
    // German uses the reason stored with the record. The English text is put together here, with
    // the size the file has on disk now, which may differ from the size when it was listed.
    return pick(lang_, record.not_read_reason,
                QStringLiteral("%1: the file has %2 bytes, more than the limit of %3 bytes; it is listed "
                               "but neither read nor analysed.")
                    .arg(platform::native_path(record.path))
                    .arg(QFileInfo(record.path).size())
                    .arg(CENTRAL_MAX_BYTES));
}

// Only ever sets the flag. A change to unmodified is ignored, since showing, saving and rebuilding
// clear the flag themselves.
void InstructionGui::_mark_dirty(bool modified)
{
    if (!modified)
        return;
    dirty_ = true;
    set_status(pick(lang_, QStringLiteral("Geändert, noch nicht gespeichert."),
                    QStringLiteral("Changed, not saved yet.")));
}

void InstructionGui::render_compare()
{
    // The record is null when nothing is open, so render must accept that.
    if (differences_)
        differences_->render(current());
}

void InstructionGui::refresh_all_data()
{
    // It follows a change on disk; the catalogue must not stay behind it, so it has no Cancel.
    if (std::optional<ReadCatalogue> fresh = read_catalogue(ROOT(), false))
        apply_catalogue(std::move(*fresh));
}

// Reads into a separate result and leaves catalogue_ alone, so giving up costs nothing. The root
// is a parameter because a newly chosen folder is read while ROOT() still names the old one.
std::optional<InstructionGui::ReadCatalogue> InstructionGui::read_catalogue(const QString& root,
                                                                            bool cancellable)
{
    return BusyRunner::compute<ReadCatalogue>(
        root_.get(),
        pick(lang_, QStringLiteral("Anweisungen werden eingelesen ..."),
             QStringLiteral("Reading the instructions ...")),
        cancellable ? pick(lang_, QStringLiteral("Abbrechen"), QStringLiteral("Cancel")) : QString(),
        [&root](BusyProgress& progress) {
            ReadCatalogue fresh;
            fresh.root = root;
            // The issues are built in the same background run, but only if the reading was
            // completed; a catalogue read halfway would give misleading ones.
            if (leitkern::_build_data(fresh.catalogue, root, CatalogueContent::Deferred, progress.callback()))
                fresh.issues = build_contradiction_issues(fresh.catalogue.records, root);
            return fresh;
        });
}

// Hands out the issues found while reading, at most once: the exchange empties the member even if
// the roots differ. A caller that gets nothing has to build them itself.
std::optional<QList<ContradictionIssue>> InstructionGui::take_prepared_issues()
{
    std::optional<std::pair<QString, QList<ContradictionIssue>>> prepared =
        std::exchange(prepared_issues_, {});
    // The roots are compared as text. Issues prepared for one folder are dropped if ROOT() names
    // another by now.
    if (!prepared || prepared->first != ROOT())
        return {};
    return std::move(prepared->second);
}

// Swaps in a freshly read catalogue and finds the open file again by its path, since its index may
// have moved, say from 5 to 2. Without a match the first record is shown, and with an empty
// catalogue the old record stays open detached. Typed text is not protected here: loading a record
// replaces it.
void InstructionGui::apply_catalogue(ReadCatalogue read)
{
    Catalogue& fresh = read.catalogue;
    // A full copy, because current() points into the catalogue that is about to be handed away.
    std::optional<InstructionRecord> previous;
    if (const InstructionRecord* shown = current())
        previous = *shown;
    const QString remembered = previous ? previous->path : QString();

    // Freeing the many strings of the previous catalogue takes long enough to be felt; a pool
    // thread does it.
    release_in_background(std::exchange(catalogue_, std::move(fresh)));
    // The old index means nothing in the new catalogue, so it is dropped before the tree is
    // filled.
    current_index_ = -1;
    detached_current_.reset();
    _fill_tree();

    const int index = remembered.isEmpty() ? -1 : catalogue_.index_of(remembered);
    if (index >= 0) {
        load_record(index);
    } else if (!catalogue_.records.isEmpty()) {
        _load_first();
    } else if (previous) {
        // Nothing to show instead: the open file stays current with its editor and views.
        detached_current_ = std::move(previous);
    }
    // Nothing changed the records since they were read, so the issues found then hold.
    prepared_issues_.emplace(std::move(read.root), std::move(read.issues));
    // Listeners can fetch the prepared issues during this signal only. They are discarded right
    // after it, so that a later change of the records is not answered with old issues.
    Q_EMIT records_changed();
    prepared_issues_.reset();
}

// ---- actions ----------------------------------------------------------------------------------

void InstructionGui::choose_instruction_root()
{
    if (!safety_->may_drop_edits(
            pick(lang_, QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
            pick(lang_, QStringLiteral("Änderungen verwerfen und den Anweisungsordner wechseln?"),
                 QStringLiteral("Discard changes and switch the instruction folder?"))))
        return;
    // The dialog starts in the present root if that folder exists, otherwise in the general
    // starting folder.
    const QString start = QFileInfo(ROOT()).isDir() ? ROOT() : selection_start_dir();
    const QString folder = prompter_->choose_folder(
        pick(lang_, QStringLiteral("Anweisungsordner wählen"), QStringLiteral("Choose instruction folder")),
        start);
    if (folder.isEmpty())
        return;
    // The question comes up only at a score of 0; a folder with recognized instructions is taken
    // without asking.
    if (instruction_root_score(folder) == 0 &&
        !prompter_->ask_yes_no(
            pick(lang_, QStringLiteral("Keine Anweisungen erkannt"),
                 QStringLiteral("No instructions recognized")),
            pick(lang_,
                 QStringLiteral(
                     "In diesem Ordner wurden keine typischen Anweisungsdateien wie AGENTS.md erkannt. "
                     "Trotzdem verwenden?"),
                 QStringLiteral(
                     "No typical instruction files such as AGENTS.md were recognized in this folder. "
                     "Use it anyway?"))))
        return;
    // The folder is read before it becomes the root: a cancelled reading changes nothing.
    std::optional<ReadCatalogue> fresh = read_catalogue(expand_user(folder), true);
    if (!fresh) {
        set_status(pick(lang_, QStringLiteral("Einlesen abgebrochen, der Anweisungsordner bleibt: "),
                        QStringLiteral("Reading cancelled, the instruction folder stays: ")) +
                   path_text(ROOT()));
        return;
    }
    const Result<void> stored = set_instruction_root(folder, true);
    if (!stored) {
        // The folder is in use for this run; only remembering it for the next start failed.
        prompter_->warn(pick(lang_, QStringLiteral("Einstellungen nicht gespeichert"),
                             QStringLiteral("Settings not saved")),
                        stored.error());
    }
    frame_->set_root_text(root_path_text());
    // Must follow set_instruction_root, because take_prepared_issues accepts the issues only if
    // their root equals ROOT().
    apply_catalogue(std::move(*fresh));
    // Comes last, since loading a record inside apply_catalogue writes its own status text.
    set_status(pick(lang_, QStringLiteral("Anweisungsordner gesetzt: "),
                    QStringLiteral("Instruction folder set: ")) +
               path_text(ROOT()));
}

// Writes the editor's text to the current record's file. The user's decision is taken first, then
// the lock, then a second look at the disk; only a completed write clears the dirty flag.
void InstructionGui::save_current()
{
    InstructionRecord* record = current_mutable();
    if (!record)
        return;
    // Remembered before the question, so the check under the lock can tell a change the user has
    // already decided about from a new one.
    const bool changed_before = safety_->loaded_file().changed_on_disk();
    switch (safety_->before_save()) {
    case EditSafety::SaveDecision::Write:
        break;
    case EditSafety::SaveDecision::Reload:
        _reload_from_disk();
        return;
    case EditSafety::SaveDecision::Cancel:
        return;
    }
    QString backup;
    try {
        // The same lock as every correction, so a command line run cannot write this file
        // between the check above and our write. The question is not asked under the lock:
        // a user thinking it over would block every other writer.
        const StoreLock lock(root_paths(ROOT()));
        // Stops only for a change that came after the first look. If the file had changed before
        // and the user chose to write, this is skipped, or the save could never succeed. The lock
        // is released on the return as well.
        if (!changed_before && safety_->loaded_file().changed_on_disk()) {
            prompter_->warn(
                pick(lang_, QStringLiteral("Nicht gespeichert"), QStringLiteral("Not saved")),
                pick(lang_,
                     QStringLiteral("%1 wurde eben von einem anderen Programm geändert. Nichts gespeichert; "
                                    "Ihre Änderungen bleiben im Editor. Erneut speichern, um zu entscheiden."),
                     QStringLiteral("%1 was just changed by another program. Nothing was saved; your changes "
                                    "stay in the editor. Save again to decide."))
                    .arg(platform::native_path(record->path)));
            return;
        }
        // Only a FileError is reported in a dialog here; any other exception goes on to
        // run_action. In both cases the editor keeps its text and the dirty flag.
        backup = save_record(*record, editor_->editor_text(), catalogue_.central_index, ROOT());
    } catch (const FileError& failure) {
        prompter_->error(
            pick(lang_, QStringLiteral("Speichern fehlgeschlagen"), QStringLiteral("Save failed")),
            failure.message());
        return;
    }
    editor_->set_modified(false);
    dirty_ = false;
    Q_EMIT record_saved();
    // No issues are prepared at this point, so take_prepared_issues returns nothing and listeners
    // must work from the changed records.
    Q_EMIT records_changed();
    set_status(pick(lang_, QStringLiteral("Gespeichert. Backup: "), QStringLiteral("Saved. Backup: ")) +
               path_text(backup));
}

// The record is checked first, so no question about edits appears when there is nothing to reload.
void InstructionGui::reload_current()
{
    InstructionRecord* record = current_mutable();
    if (!record)
        return;
    if (!safety_->may_drop_edits(
            pick(lang_, QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
            pick(lang_, QStringLiteral("Änderungen verwerfen?"), QStringLiteral("Discard changes?"))))
        return;
    _reload_from_disk();
}

// Asks nothing: reload_current and the Reload decision in save_current have settled the edits
// before. The record is refreshed in place, so index and tree selection stay valid.
void InstructionGui::_reload_from_disk()
{
    InstructionRecord* record = current_mutable();
    if (!record)
        return;
    try {
        reload_record(*record, catalogue_.central_index);
    } catch (const FileError& failure) {
        // Nothing changed; the status line must not go on claiming the file was loaded.
        set_status(
            pick(lang_, QStringLiteral("Neu laden fehlgeschlagen: "), QStringLiteral("Reload failed: ")) +
            failure.message());
        return;
    }
    // The editor is refilled before the signal, so listeners see editor and record in agreement.
    _show_current();
    Q_EMIT records_changed();
}

void InstructionGui::render_contradictions()
{
    if (contradictions_view_)
        contradictions_view_->render_contradictions();
}

void InstructionGui::render_history()
{
    if (contradictions_view_)
        contradictions_view_->render_history();
}

void InstructionGui::render_proposals()
{
    if (proposals_view_)
        proposals_view_->render_proposals();
}

void InstructionGui::apply_selected_issue()
{
    // The store is made for the ROOT() of this moment, so it follows a change of folder. The dirty
    // flag is passed along, so the action knows about unsaved text before it changes files.
    const ActionOutcome outcome = leitkern::apply_selected_issue(
        CorrectionStore(ROOT()), contradictions_view_ ? contradictions_view_->selected_issue() : nullptr,
        dirty_, *prompter_);
    finish_action(
        outcome, *prompter_, [this] { refresh_all_data(); },
        [this](const QString& text) { set_status(text); });
}

void InstructionGui::undo_last_correction()
{
    const ActionOutcome outcome = leitkern::undo_last_correction(CorrectionStore(ROOT()), *prompter_);
    // The outcome decides what follows; the two callbacks only offer the refresh and the status
    // line for it.
    finish_action(
        outcome, *prompter_, [this] { refresh_all_data(); },
        [this](const QString& text) { set_status(text); });
}

void InstructionGui::apply_selected_proposal()
{
    if (!proposals_view_)
        return;
    const InstructionRecord* open = current();
    // The condition reads as (dirty_ && open): the path is passed only if the open file has
    // unsaved text, and an empty string means that no file has.
    const QString unsaved_path = dirty_ && open ? open->path : QString();
    const ActionOutcome outcome =
        leitkern::apply_selected_proposal(CorrectionStore(ROOT()), proposals_view_->selected_proposal_index(),
                                          lang_code(lang_), unsaved_path, *prompter_);
    finish_action(
        outcome, *prompter_,
        [this] {
            // The refresh comes first, so proposals and history are drawn from the state after the
            // change.
            refresh_all_data();
            render_proposals();
            render_history();
        },
        [this](const QString& text) { set_status(text); });
}

void InstructionGui::lift_repeat_row(const RepeatRow& row, const QString& wording)
{
    const InstructionRecord* open = current();
    const QString unsaved_path = dirty_ && open ? open->path : QString();
    const ActionOutcome outcome = leitkern::lift_repeat_row(CorrectionStore(ROOT()), catalogue_, row, wording,
                                                            lang_code(lang_), unsaved_path, *prompter_);
    finish_action(
        outcome, *prompter_, [this] { refresh_all_data(); },
        [this](const QString& text) { set_status(text); });
    // A refresh through apply_catalogue already emits records_changed; this signal covers the case
    // where only the history changed and no refresh was wanted.
    if (outcome.history_changed && !outcome.refresh)
        Q_EMIT history_changed();
}

void InstructionGui::jump_to_editor_line(int line)
{
    // The tab is switched first, so the line is highlighted in an editor that is on show.
    select_tab(tab_key::EDIT);
    if (editor_)
        editor_->highlight_line(line);
}

void InstructionGui::show_help()
{
    select_tab(tab_key::HELP);
}

// Each call makes a new dialog. With the main window as its parent, a language switch closes it
// through close_secondary_windows.
void InstructionGui::show_info()
{
    (new AboutDialog(lang_code(lang_), root_.get()))->show();
}

// The analysis runs only when the window is created; a later call brings the existing one back
// with the results it has.
void InstructionGui::show_repetitions()
{
    if (!repetitions_window_) {
        repetitions_window_ = new RepetitionsWindow(*this, root_.get());
        repetitions_window_->show();
        repetitions_window_->analyse();
    } else {
        repetitions_window_->show();
    }
    // show() does nothing for a window that is already visible, so it is raised and activated to
    // come out from behind others.
    repetitions_window_->raise();
    repetitions_window_->activateWindow();
}

void InstructionGui::export_audit_report(const QString& format)
{
    leitkern::export_audit_report(*this, format);
}

// ---- widgets of the current build ------------------------------------------------------------

MainFrame* InstructionGui::frame() const
{
    // This and the other widget accessors return pointers of the current build; after a language
    // switch they must be fetched again. They are not set before the first build.
    return frame_;
}

FileTree* InstructionGui::tree() const
{
    return frame_ ? frame_->tree() : nullptr;
}

EditorTab* InstructionGui::editor() const
{
    return editor_;
}

DifferencesTab* InstructionGui::differences() const
{
    return differences_;
}

ContrastView* InstructionGui::contrast_view() const
{
    return contrast_view_;
}

PerfectView* InstructionGui::perfect_view() const
{
    return perfect_view_;
}

ContradictionsView* InstructionGui::contradictions_view() const
{
    return contradictions_view_;
}

ProposalsView* InstructionGui::proposals_view() const
{
    return proposals_view_;
}

RepetitionsWindow* InstructionGui::repetitions_window() const
{
    return repetitions_window_;
}

InstructionGui::ViewState& InstructionGui::view_state()
{
    // Returned by reference for the views to change; _build_ui does not touch it, so it carries
    // over to the next build.
    return view_state_;
}

QLabel* InstructionGui::status_label() const
{
    return status_label_;
}

const QString& InstructionGui::proposal_instruction_text() const
{
    return proposal_instruction_text_;
}

EditSafety* InstructionGui::edit_safety() const
{
    return safety_;
}

const QImage* InstructionGui::logo_header_image() const
{
    // The pointer leads into the controller's own member, so the caller must not delete it or keep
    // it longer than the controller; it is null if no logo was loaded.
    return logo_header_image_ ? &*logo_header_image_ : nullptr;
}

}  // namespace leitkern
