/*
 * Builds the content of the main window: a header, a wrapping toolbar, and a splitter with the
 * file tree on the left and the path line, tab buttons and page stack on the right. Toolbar
 * buttons call the controller, and its record_loaded signal brings the path of the open file back
 * here. Tab buttons and pages are paired in visible_tabs_, and the buttons take their look from
 * the page the stack shows, not the other way round. Pages can be added only after the constructor
 * has run, since build_panes creates the bar and the stack. Labels are chosen once while building,
 * so another language needs a new frame.
 */
#include "ui/main_frame.h"

#include "app/platform.h"
#include "ui/file_tree.h"
#include "ui/flow_frame.h"
#include "ui/instruction_gui.h"
#include "ui/look.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace leitkern {

namespace {

// A class of its own, so the accessibility factory below is asked before Qt's own one for
// push buttons (factories are asked per class name, most derived first).
class TabButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};

// The tab buttons replace a tab strip, so assistive tools should meet them as page tabs
// (selected when their page shows) rather than as check boxes, and pressing one must run
// its click like a mouse would.
class TabButtonAccessible : public QAccessibleWidget {
public:
    explicit TabButtonAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}
    // An explicitly set accessible name wins. Without one the visible label is given, because the
    // base class does not look at a button's text.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Selection mirrors the checked state, which sync_visible_tabs derives from the page
        // shown.
        state.selected = button()->isChecked();
        return state;
    }
    // Press is the one action offered, replacing the list of the base class.
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString&) const override { return button()->text(); }
    void doAction(const QString& action) override
    {
        // click() emits clicked as a mouse press does and so reaches select_visible_tab. Other
        // action names and disabled buttons are ignored.
        if (action == pressAction() && button()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor accepts nothing but a QPushButton and hands that same
    // object to the base class.
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

// Qt asks this for other objects too; null tells it to go on to the next factory.
QAccessibleInterface* tab_button_factory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<TabButton*>(object))
        return new TabButtonAccessible(button);
    return nullptr;
}
// Same value as the face colour in apply_look. Changing only one of them would make these painted
// areas stand out from the rest of the window.
const QColor FACE(QStringLiteral("#ece9d8"));
const QColor DARK_BLUE(QStringLiteral("#003c74"));

// A child widget normally lets its parent show through, so the Window colour becomes visible only
// with autoFillBackground. The widget's own palette is copied first to keep its other roles.
void paint_background(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// WindowText is the role a QLabel draws its text with; the background stays as it was.
void set_foreground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}
}  // namespace

MainFrame::MainFrame(InstructionGui& gui, QWidget* parent) : QWidget(parent), gui_(gui)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(build_header());
    layout->addWidget(build_toolbar());
    // Only the panes have a stretch factor, so extra height goes to them and not to the header or
    // toolbar.
    layout->addWidget(build_panes(), 1);

    // With `this` as context the connection ends with the frame, which matters because the
    // controller lives on when a language switch replaces the frame. If there is no current
    // record, the path line keeps its last text.
    connect(&gui_, &InstructionGui::record_loaded, this, [this] {
        if (const InstructionRecord* record = gui_.current())
            set_path_text(platform::native_path(record->path));
    });
}

QWidget* MainFrame::build_header()
{
    auto* header = new QFrame(this);
    // Box with a sunken shadow is Qt's etched "groove" border, two pixels wide in all.
    header->setFrameStyle(QFrame::Box | QFrame::Sunken);
    header->setLineWidth(1);
    paint_background(header, FACE);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(header->frameWidth(), header->frameWidth(), header->frameWidth(),
                            header->frameWidth());
    row->setSpacing(0);

    // The logo is optional; without it the texts take the whole row.
    if (const QImage* logo = gui_.logo_header_image()) {
        auto* picture = new QLabel(header);
        picture->setPixmap(QPixmap::fromImage(*logo));
        picture->setContentsMargins(8, 6, 8, 6);
        row->addWidget(picture, 0, Qt::AlignVCenter);
    }

    auto* texts = new QWidget(header);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    auto* title = new QLabel(pick(gui_.lang(), QStringLiteral("Ruvur-Avuridoro Duzudividuz"),
                                  QStringLiteral("Codex Leitkern Instructions")),
                             texts);
    title->setFont(role_font(FontRole::Title));
    set_foreground(title, DARK_BLUE);
    auto* subtitle = new QLabel(
        pick(gui_.lang(),
             QStringLiteral("Root-Regeln, projektlokale Regeln und Unterschiede zur Leitkerne bearbeiten"),
             QStringLiteral("Edit root rules, project-local rules, and differences to the central baseline")),
        texts);
    set_foreground(subtitle, QColor(QStringLiteral("#333333")));
    root_line_ = new QLabel(texts);
    // A folder name may contain characters that look like markup. Plain text stops QLabel from
    // guessing the format and shows the path as it is.
    root_line_->setTextFormat(Qt::PlainText);
    set_foreground(root_line_, QColor(QStringLiteral("#333333")));
    for (QLabel* label : {title, subtitle, root_line_}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Long root paths must not widen the window beyond its minimum size.
        label->setMinimumWidth(1);
        // The minimum of 1 overrides the label's own minimum hint, and Ignored makes the layout
        // disregard the width of the text. A long path is therefore cut off at the edge.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(label);
    }
    row->addWidget(texts, 1);
    return header;
}

FlowFrame* MainFrame::build_toolbar()
{
    toolbar_ = new FlowFrame(this);
    toolbar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    toolbar_->setLineWidth(1);
    paint_background(toolbar_, FACE);

    // The button actions capture the controller through this reference and not the frame, so they
    // do not depend on a frame that a language switch replaces.
    InstructionGui& gui = gui_;
    // make_button adds the button to the toolbar itself because the parent is a FlowFrame. The
    // returned pointer is not needed, and the order of these calls is the order on screen.
    gui.make_button(
        toolbar_, QStringLiteral("Speichern"), QStringLiteral("Save"), [&gui] { gui.save_current(); },
        QStringLiteral("Speichert die aktuell geöffnete Anweisungsdatei. Vor dem Schreiben wird eine "
                       "Sicherung im passenden Versionierungsordner angelegt."),
        QStringLiteral("Saves the currently opened instruction file. A backup is created in the "
                       "appropriate versioning folder before writing."));
    gui.make_button(
        toolbar_, QStringLiteral("Ordner"), QStringLiteral("Folder"),
        [&gui] { gui.choose_instruction_root(); },
        QStringLiteral("Öffnet die Ordnerauswahl für den Anweisungsordner. Die Auswahl wird unter "
                       "%APPDATA%\\RuvurAvuridoroDuzudividuz gespeichert."),
        QStringLiteral("Opens the folder picker for the instruction folder. The selection is stored "
                       "under %APPDATA%\\RuvurAvuridoroDuzudividuz."));
    gui.make_button(
        toolbar_, QStringLiteral("Neu laden"), QStringLiteral("Reload"), [&gui] { gui.reload_current(); },
        QStringLiteral("Lädt die ausgewählte Datei erneut von der Platte. Ungespeicherte "
                       "Editoränderungen müssen vorher bestätigt oder verworfen werden."),
        QStringLiteral("Reloads the selected file from disk. Unsaved editor changes must be "
                       "confirmed or discarded first."));
    gui.make_button(
        toolbar_, QStringLiteral("Vergleich aktualisieren"), QStringLiteral("Refresh comparison"),
        [&gui] { gui.render_compare(); },
        QStringLiteral("Berechnet die Vergleichsansicht für die aktuell geöffnete Datei erneut und "
                       "zeigt gleiche sowie abweichende Regelzeilen."),
        QStringLiteral("Recalculates the comparison view for the current file and shows equal and "
                       "differing rule lines."));
    // The format passed on is a fixed key of export_audit_report, independent of the translated
    // label. The two buttons after this one differ in that key.
    gui.make_button(
        toolbar_, QStringLiteral("Prüfbericht JSON"), QStringLiteral("Audit JSON"),
        [&gui] { gui.export_audit_report(QStringLiteral("json")); },
        QStringLiteral("Exportiert einen maschinenlesbaren Prüfbericht mit Ampel, Review-Status, "
                       "Abdeckung, Lücken und Zusatzregeln für alle eingelesenen Dateien."),
        QStringLiteral("Exports a machine-readable audit report with traffic light, review status, "
                       "coverage, gaps, and added rules for all loaded files."));
    gui.make_button(
        toolbar_, QStringLiteral("CSV"), QStringLiteral("CSV"),
        [&gui] { gui.export_audit_report(QStringLiteral("csv")); },
        QStringLiteral("Exportiert den Prüfbericht als Semikolon-CSV für Tabellenprogramme oder "
                       "weitere Auswertung."),
        QStringLiteral("Exports the audit report as semicolon-separated CSV for spreadsheets or "
                       "further analysis."));
    gui.make_button(
        toolbar_, QStringLiteral("HTML"), QStringLiteral("HTML"),
        [&gui] { gui.export_audit_report(QStringLiteral("html")); },
        QStringLiteral("Exportiert den Prüfbericht als eigenständige HTML-Tabelle mit sichtbarem "
                       "Tabellenkopf und umbrechenden Zellen."),
        QStringLiteral("Exports the audit report as a standalone HTML table with a visible header "
                       "and wrapping cells."));

    auto* language_label =
        new QLabel(pick(gui.lang(), QStringLiteral("Sprache:"), QStringLiteral("Language:")), toolbar_);
    paint_background(language_label, FACE);
    toolbar_->flow_add(language_label, 12, 3);

    language_box_ = new QComboBox(toolbar_);
    gui_.name(language_box_, QStringLiteral("Sprache"), QStringLiteral("Language"));
    // The entries are language codes, not display names: they must match what lang_code returns,
    // or setCurrentText finds no entry, and the chosen text goes to set_language unchanged.
    language_box_->addItems({QStringLiteral("de"), QStringLiteral("en")});
    language_box_->setCurrentText(lang_code(gui.lang()));
    // Together with the policy below, this sets the width by ten characters instead of by the two
    // short entries.
    language_box_->setMinimumContentsLength(10);
    language_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    gui.tip(
        language_box_,
        QStringLiteral("Schaltet die GUI-Beschriftungen zwischen Deutsch und Englisch um. Beim Start wird "
                       "Deutsch nur auf deutschem Windows gewählt, sonst Englisch."),
        QStringLiteral("Switches the GUI chrome between German and English. At startup, German is selected "
                       "only on a German Windows UI, otherwise English."));
    // The switch rebuilds the window, this box included, so it runs after the box's own
    // signal has returned.
    connect(language_box_, &QComboBox::activated, this, [this, &gui](int index) {
        // The text is read now and copied into the timer's lambda, since the box may be gone when
        // the timer fires. The timer's context is the controller, which survives the rebuild.
        const QString value = language_box_->itemText(index);
        QTimer::singleShot(0, &gui,
                           [&gui, value] { gui.run_action([&gui, value] { gui.set_language(value); }); });
    });
    toolbar_->flow_add(language_box_);
    return toolbar_;
}

QSplitter* MainFrame::build_panes()
{
    panes_ = new QSplitter(Qt::Horizontal, this);
    panes_->setHandleWidth(5);
    // Dragging the handle cannot shrink a pane to nothing, so the tree and the editor side both
    // stay reachable.
    panes_->setChildrenCollapsible(false);

    auto* left = new QFrame(panes_);
    left->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    left->setLineWidth(2);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(left->frameWidth(), left->frameWidth(), left->frameWidth(),
                                    left->frameWidth());
    left_layout->setSpacing(0);
    auto* files_label = new QLabel(
        pick(gui_.lang(), QStringLiteral("Anweisungsdateien"), QStringLiteral("Instruction files")), left);
    files_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    files_label->setContentsMargins(6, 6, 6, 2);
    left_layout->addWidget(files_label);
    auto* tree_box = new QWidget(left);
    auto* tree_layout = new QVBoxLayout(tree_box);
    tree_layout->setContentsMargins(6, 6, 6, 6);
    tree_ = new FileTree(tree_box);
    gui_.name(tree_, QStringLiteral("Anweisungsdateien"), QStringLiteral("Instruction files"));
    // The tree has to exist first because it makes its own filter field, but the field enters the
    // layout first and so sits above the tree.
    tree_layout->addWidget(
        tree_->make_filter_field(pick(gui_.lang(), QStringLiteral("Filter: Datei oder Projekt"),
                                      QStringLiteral("Filter: file or project")),
                                 tree_box));
    tree_layout->addWidget(tree_);
    left_layout->addWidget(tree_box, 1);

    auto* right = new QWidget(panes_);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->setSpacing(0);

    path_line_ = new QLabel(right);
    path_line_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    path_line_->setLineWidth(1);
    // Plain text for the same reason as the root line: a path must not be read as markup.
    path_line_->setTextFormat(Qt::PlainText);
    path_line_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    path_line_->setMinimumWidth(1);
    path_line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The line can be cut off in a narrow window; selecting with the mouse still lets the user
    // copy from it.
    path_line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* path_box = new QWidget(right);
    auto* path_layout = new QVBoxLayout(path_box);
    path_layout->setContentsMargins(6, 6, 6, 6);
    path_layout->addWidget(path_line_);
    right_layout->addWidget(path_box);

    tab_button_bar_ = new FlowFrame(right);
    tab_button_bar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    tab_button_bar_->setLineWidth(1);
    paint_background(tab_button_bar_, FACE);
    // The extra box carries the outer margin, which insets the bar by 6 pixels on both sides, in
    // line with the path line above and the pages below.
    auto* bar_box = new QWidget(right);
    auto* bar_layout = new QVBoxLayout(bar_box);
    bar_layout->setContentsMargins(6, 0, 6, 0);
    bar_layout->addWidget(tab_button_bar_);
    right_layout->addWidget(bar_box);

    notebook_ = new QStackedWidget(right);
    auto* notebook_box = new QWidget(right);
    auto* notebook_layout = new QVBoxLayout(notebook_box);
    notebook_layout->setContentsMargins(6, 0, 6, 6);
    notebook_layout->addWidget(notebook_);
    right_layout->addWidget(notebook_box, 1);
    // Covers page changes that do not come from a tab button, such as a call on the stack handed
    // out by notebook().
    connect(notebook_, &QStackedWidget::currentChanged, this, [this] { sync_visible_tabs(); });

    panes_->addWidget(left);
    panes_->addWidget(right);
    // When the window grows, the extra width goes to the right pane and the tree keeps its width.
    panes_->setStretchFactor(0, 0);
    panes_->setStretchFactor(1, 1);
    return panes_;
}

void MainFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The zero timer waits until the event loop runs again, when the layout has given the splitter
    // its width. Once the panes are sized, showing the window again changes nothing.
    if (!sized_)
        QTimer::singleShot(0, this, [this] { size_panes(); });
}

void MainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sizes before the first show are provisional and must not use up the single sizing.
    if (isVisible())
        size_panes();
}

void MainFrame::size_panes()
{
    // A splitter honours pane sizes only once it has its real width, so the left pane gets
    // its 320 pixels at the first layout of the shown window.
    if (sized_ || panes_->width() <= 320)
        return;
    // Set only past the width check, so a splitter that is still too narrow is tried again at the
    // next resize. After that the panes are left alone, which preserves a width the user has
    // dragged.
    sized_ = true;
    // With a splitter 1000 pixels wide and its handle of 5, the panes get 320 and 675.
    panes_->setSizes({320, panes_->width() - 320 - panes_->handleWidth()});
}

void MainFrame::add_visible_tab(QWidget* page, const QString& de, const QString& en)
{
    const QString title = pick(gui_.lang(), de, en);
    // The stack takes over the page as its child. The first page becomes current at once, before
    // its button is in visible_tabs_, so that button is marked only by a later select_visible_tab
    // or page change.
    notebook_->addWidget(page);
    // Accessibility factories belong to the process while frames are built anew, so the static
    // installs this one on the first call only.
    static const bool accessible = [] {
        QAccessible::installFactory(tab_button_factory);
        return true;
    }();
    Q_UNUSED(accessible);
    auto* button = new TabButton(title, tab_button_bar_);
    button->setCheckable(true);
    button->setAutoDefault(false);
    // The keyboard can reach the button, but a mouse click leaves the focus where it was, for
    // example in a text field.
    button->setFocusPolicy(Qt::TabFocus);
    // A tight button: the text with 8 pixels on each side, not the style's minimum width.
    const QFontMetrics metrics(button->font());
    // A title 60 pixels wide gives 60 + 16 + 6 = 82, and a font height of 13 gives 13 + 4 + 6 = 23
    // below. Both are measured once, so a later change of font or text would not resize the
    // button.
    button->setFixedWidth(metrics.horizontalAdvance(title) + 2 * 8 + 6);
    button->setFixedHeight(metrics.height() + 2 * 2 + 6);
    connect(button, &QPushButton::clicked, this, [this, page] { select_visible_tab(page); });
    tab_button_bar_->flow_add(button, 0, 2);
    // The tip receives both languages because hover help follows the language when it is shown,
    // unlike the title picked above.
    gui_.tip(button,
             QStringLiteral("Wechselt zum Bereich \"") + de +
                 QStringLiteral("\". Die Tab-Schaltflächen brechen "
                                "automatisch in weitere Zeilen um und bleiben "
                                "vollständig sichtbar."),
             QStringLiteral("Switches to \"") + en +
                 QStringLiteral("\". Tab buttons wrap into additional rows and remain fully visible."));
    // From here on sync_visible_tabs and tab_button know the button; the order of the list is the
    // order of the calls.
    visible_tabs_.append({page, button});
}

void MainFrame::select_visible_tab(QWidget* page)
{
    // The page must have been added with add_visible_tab before, as the stack can only show its
    // own pages.
    notebook_->setCurrentWidget(page);
    // Needed although currentChanged also syncs: clicking the button of the page already shown
    // unchecks it, and the stack sends no signal because its page stays the same. This call checks
    // the button again.
    sync_visible_tabs();
}

void MainFrame::sync_visible_tabs()
{
    // Null while the stack is empty; no button counts as active then.
    const QWidget* shown = notebook_->currentWidget();
    for (const auto& [page, button] : visible_tabs_) {
        const bool active = page == shown;
        // setChecked does not emit clicked, so this cannot lead back into select_visible_tab.
        button->setChecked(active);
        // Both colours are set for active and inactive buttons alike, so the tab just left loses
        // its highlight in the same pass.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, active ? QColor(QStringLiteral("#ffffff")) : FACE);
        palette.setColor(QPalette::ButtonText, active ? DARK_BLUE : QColor(QStringLiteral("#000000")));
        button->setPalette(palette);
    }
}

const QList<QPair<QWidget*, QPushButton*>>& MainFrame::visible_tabs() const
{
    return visible_tabs_;
}

// Searches the pairs in tab order and gives null for a page that was not added as a visible tab.
QPushButton* MainFrame::tab_button(QWidget* page) const
{
    for (const auto& [tab_page, button] : visible_tabs_) {
        if (tab_page == page)
            return button;
    }
    return nullptr;
}

// Null as long as no page has been added.
QWidget* MainFrame::current_page() const
{
    return notebook_->currentWidget();
}

void MainFrame::set_root_text(const QString& text)
{
    root_line_->setText(text);
}

void MainFrame::set_path_text(const QString& text)
{
    path_line_->setText(text);
}

// The label is the only place the path is kept. The full text comes back even when the line on
// screen is cut off.
QString MainFrame::path_text() const
{
    return path_line_->text();
}

QString MainFrame::root_text() const
{
    return root_line_->text();
}

FileTree* MainFrame::tree() const
{
    return tree_;
}

// Callers may change the page directly on the stack; the currentChanged connection then updates
// the tab buttons.
QStackedWidget* MainFrame::notebook() const
{
    return notebook_;
}

FlowFrame* MainFrame::toolbar() const
{
    return toolbar_;
}

FlowFrame* MainFrame::tab_button_bar() const
{
    return tab_button_bar_;
}

QComboBox* MainFrame::language_box() const
{
    return language_box_;
}

QSplitter* MainFrame::panes() const
{
    return panes_;
}

}  // namespace leitkern

#include "main_frame.moc"
