#pragma once

#include "app/lang.h"
#include "app/prompter.h"
#include "catalogue/catalogue.h"
#include "corrections/rules.h"
#include "repetitions/repetitions.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMainWindow;
class QPushButton;
class QWidget;
class QLabel;

namespace leitkern {

class ContradictionsView;
class ContrastView;
class DifferencesTab;
class EditSafety;
class EditorTab;
class FileTree;
class MainFrame;
class PerfectView;
class ProposalsView;
class RepetitionsWindow;

// Keys of the nine tabs for select_tab(), in tab order.
namespace tab_key {
inline const QString EDIT = QStringLiteral("edit");
inline const QString DIFFERENCES = QStringLiteral("differences");
inline const QString CONTRADICTIONS = QStringLiteral("contradictions");
inline const QString QUESTIONS = QStringLiteral("questions");
inline const QString PERFECT = QStringLiteral("perfect");
inline const QString PROPOSALS = QStringLiteral("proposals");
inline const QString PROPOSAL_INSTRUCTION = QStringLiteral("proposal_instruction");
inline const QString HELP = QStringLiteral("help");
inline const QString SIDE_BY_SIDE = QStringLiteral("side_by_side");
}  // namespace tab_key

// The one controller of a run: owns the catalogue, the current record, the unsaved-changes
// flag, the UI language and the main window. Each tab is its own widget class that builds
// itself and renders itself when the controller's signals say what changed.
class InstructionGui : public QObject {
    Q_OBJECT

public:
    struct Options {
        Prompter* prompter = nullptr;  // null: message boxes and dialogs over the main window
        QString lang;                  // empty: detect_ui_language()
    };

    InstructionGui();
    explicit InstructionGui(const Options& options);
    ~InstructionGui() override;

    // Shows the window and runs the event loop until it is closed.
    void run();

    // Language; texts are chosen with pick(lang(), de, en).
    Lang lang() const;
    // Hover help whose text follows the language at the moment it is shown.
    void tip(QWidget* widget, const QString& de, const QString& en);
    // The name screen readers and UI automation give the widget, in the current language.
    void name(QWidget* widget, const QString& de, const QString& en) const;
    QString root_path_text() const;
    void set_language(const QString& value);

    // Shared pieces for the tab builders.
    // A push button labelled pick(lang(), de, en) running `action` guarded by run_action. Added to
    // `parent` with flow_add when it is a FlowFrame, else appended to its box layout if it has
    // one (otherwise the caller places it).
    QPushButton* make_button(QWidget* parent, const QString& de, const QString& en,
                             std::function<void()> action, const QString& tip_de, const QString& tip_en,
                             int hspace = 3, int vspace = 3);
    // Runs a user action; an unexpected failure is written to standard error and the window
    // stays usable.
    void run_action(const std::function<void()>& action) const;
    QMainWindow* window();
    Prompter& prompter();
    void set_status(const QString& text);
    QString status_text() const;
    // Shows the tab with the given tab_key and marks its button.
    void select_tab(const QString& key);
    QString current_tab() const;

    // Catalogue and current record.
    // From this size on a file chosen in the tree is prepared off the user-interface thread.
    static constexpr qsizetype OPEN_IN_BACKGROUND_CHARS = 100000;

    Catalogue& catalogue();
    const InstructionRecord* current() const;
    bool dirty() const;
    void load_record(int index);  // index into catalogue().records
    // Loads a record as a tree selection does (asking before unsaved edits are dropped,
    // unless it is the open file already) and puts the editor's cursor on `line`. False
    // when the user kept the edits.
    bool open_record_at_line(int index, int line);
    void _load_first();
    void refresh_all_data();

    // Actions of menu, toolbar and tabs.
    void choose_instruction_root();
    void save_current();
    void reload_current();
    void render_compare();
    void render_contradictions();
    void render_history();
    void render_proposals();
    void apply_selected_issue();
    void undo_last_correction();
    void apply_selected_proposal();
    // Moves a repeated rule into the central AGENTS.md (`wording` picks a "same meaning"
    // group's wording) as one correction that the undo takes back.
    void lift_repeat_row(const RepeatRow& row, const QString& wording);
    void jump_to_editor_line(int line);
    void show_help();
    void show_info();
    // Opens the repetitions window, or raises it when it is open.
    void show_repetitions();
    void export_audit_report(const QString& format);  // "json", "csv" or "html"

    // Widgets of the current build (replaced by a language switch).
    MainFrame* frame() const;
    FileTree* tree() const;
    EditorTab* editor() const;
    DifferencesTab* differences() const;
    ContrastView* contrast_view() const;
    PerfectView* perfect_view() const;
    ContradictionsView* contradictions_view() const;
    ProposalsView* proposals_view() const;
    RepetitionsWindow* repetitions_window() const;
    QWidget* page(const QString& key) const;
    QLabel* status_label() const;
    // The header logo, when it could be loaded.
    const QImage* logo_header_image() const;
    // Guards edits and the open file against loss (paste, changes on disk, closing).
    EditSafety* edit_safety() const;
    // Read once at start; shown by the proposal instruction tab.
    const QString& proposal_instruction_text() const;

    // View state that outlives the tabs across a language switch.
    struct ViewState {
        // The selected issue; `issue_occurrence` tells rows with the same id apart.
        QString selected_issue_id;
        int issue_occurrence = 0;
        QString proposal_sort_key = QStringLiteral("title");
        bool proposal_sort_reverse = false;
        QList<double> proposal_column_weights{2.0, 1.0, 1.0};
    };
    ViewState& view_state();
    // The contradictions of the catalogue just put in place, found off the window's thread
    // while it was read; given once, and only while the root is the one they were found for.
    std::optional<QList<ContradictionIssue>> take_prepared_issues();

Q_SIGNALS:
    // A record was loaded into the editor (tree selection, first record, refresh, language
    // switch, reload): every file-dependent view shows it now.
    void record_loaded();
    // The editor's text was saved into the current record.
    void record_saved();
    // The records in memory changed (save, reload, full refresh): the contradictions follow.
    void records_changed();
    // The correction history was written without a refresh (staging).
    void history_changed();
    // The window was built anew (start, language switch): helpers bound to its widgets rebind.
    void ui_rebuilt();

private:
    void ensure_instruction_root_selected();
    void _build_data();
    void _build_ui();
    void _build_menu();
    void _build_tabs();
    void _build_shortcuts();
    void _fill_tree();
    struct ReadCatalogue {
        Catalogue catalogue;
        QString root;
        QList<ContradictionIssue> issues;
    };
    // The catalogue of `root` and its contradictions, read off this thread; nothing when
    // the user cancelled.
    std::optional<ReadCatalogue> read_catalogue(const QString& root, bool cancellable);
    // Puts a freshly read catalogue in place and shows the open file again, or the first.
    void apply_catalogue(ReadCatalogue fresh);
    void on_select(int index);
    // load_record for the user's choice of a file: a large one is prepared off this thread.
    void open_record(int index);
    void _mark_dirty(bool modified);
    void _show_current();
    // Why a listed file was not read, in the window's language; empty when it was read.
    QString not_read_text(const InstructionRecord& record) const;
    void close_secondary_windows();
    InstructionRecord* current_mutable();
    void _reload_from_disk();

    Lang lang_ = Lang::En;
    std::unique_ptr<QMainWindow> root_;
    std::unique_ptr<Prompter> own_prompter_;
    Prompter* prompter_ = nullptr;
    std::optional<QImage> logo_header_image_;
    QString proposal_instruction_text_;
    ViewState view_state_;
    Catalogue catalogue_;
    int current_index_ = -1;
    // The record that stays current when a refresh finds an empty catalogue.
    std::optional<InstructionRecord> detached_current_;
    std::optional<std::pair<QString, QList<ContradictionIssue>>> prepared_issues_;
    bool dirty_ = false;

    EditSafety* safety_ = nullptr;
    QPointer<MainFrame> frame_;
    QPointer<EditorTab> editor_;
    QPointer<DifferencesTab> differences_;
    QPointer<ContrastView> contrast_view_;
    QPointer<PerfectView> perfect_view_;
    QPointer<ContradictionsView> contradictions_view_;
    QPointer<ProposalsView> proposals_view_;
    QPointer<RepetitionsWindow> repetitions_window_;
    QPointer<QLabel> status_label_;
    QList<QPair<QString, QPointer<QWidget>>> pages_;  // tab key -> page
};

}  // namespace leitkern
