#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace leitkern {

class FileTree;
class FlowFrame;
class InstructionGui;

// The content of the main window below the menu: header, toolbar, the file tree at the left
// and, at the right, the path line, the wrapping bar of tab buttons and the tab pages.
class MainFrame : public QWidget {
    Q_OBJECT

public:
    MainFrame(InstructionGui& gui, QWidget* parent = nullptr);

    // Registers a page in tab order with its button (add_visible_tab).
    void add_visible_tab(QWidget* page, const QString& de, const QString& en);
    void select_visible_tab(QWidget* page);
    void sync_visible_tabs();
    const QList<QPair<QWidget*, QPushButton*>>& visible_tabs() const;
    QPushButton* tab_button(QWidget* page) const;
    QWidget* current_page() const;

    void set_root_text(const QString& text);
    void set_path_text(const QString& text);
    QString path_text() const;
    QString root_text() const;

    FileTree* tree() const;
    QStackedWidget* notebook() const;
    FlowFrame* toolbar() const;
    FlowFrame* tab_button_bar() const;
    QComboBox* language_box() const;
    QSplitter* panes() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build_header();
    FlowFrame* build_toolbar();
    QSplitter* build_panes();
    void size_panes();

    InstructionGui& gui_;
    QLabel* root_line_ = nullptr;
    QLabel* path_line_ = nullptr;
    FlowFrame* toolbar_ = nullptr;
    QComboBox* language_box_ = nullptr;
    QSplitter* panes_ = nullptr;
    FileTree* tree_ = nullptr;
    FlowFrame* tab_button_bar_ = nullptr;
    QStackedWidget* notebook_ = nullptr;
    QList<QPair<QWidget*, QPushButton*>> visible_tabs_;
    bool sized_ = false;
};

}  // namespace leitkern
